// Listing the shell tree's folders: reading a folder's items into child nodes (filtered by the options,
// the masks and the add events), sorting them, and finding the node of an item identifier list.
#include <cstring>

#include "controls/ItemProp.h"
#include "controls/ShellTree.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Brackets a bulk change of nodes: nothing is laid out or painted until the end.
class NodeBatch {
  public:
    // EndUpdate runs in the destructor, so a return or an exception inside the batch still ends
    // the update; copying is deleted so it is never ended twice.
    explicit NodeBatch(TTreeNodes* items) : items_(items) { items_->BeginUpdate(); }
    ~NodeBatch() { items_->EndUpdate(); }
    NodeBatch(const NodeBatch&) = delete;
    NodeBatch& operator=(const NodeBatch&) = delete;

  private:
    TTreeNodes* items_;
};

// A one-item list holding the item of PIDL that starts at Item.
std::vector<uint8_t> OneItem(const ITEMIDLIST* Item) {
    // ItemIdCount gives the byte size of the first item, size field included; an item of 14 bytes
    // yields 16 bytes, the last two being the zero terminator.
    const uint16_t cb = ItemIdCount(Item);
    std::vector<uint8_t> bytes(cb + 2u, 0);
    std::memcpy(bytes.data(), Item, cb);
    return bytes;
}

const ITEMIDLIST* AsPidl(const std::vector<uint8_t>& bytes) {
    // The pointer is valid only while the vector lives, so callers keep the vector alive for the
    // whole call that uses it.
    return reinterpret_cast<const ITEMIDLIST*>(bytes.data());
}

const ITEMIDLIST* Skip(const ITEMIDLIST* p, int32_t items) {
    // Stops at the terminator, so asking for more items than the list has returns the terminator.
    for (int32_t i = 0; i < items && ItemIdCount(p); ++i)
        p = NextItemId(p);
    return p;
}

// The first Items items of PIDL as a list of their own.
std::vector<uint8_t> Prefix(const ITEMIDLIST* PIDL, int32_t Items) {
    const auto* start = reinterpret_cast<const uint8_t*>(PIDL);
    const auto* end = reinterpret_cast<const uint8_t*>(Skip(PIDL, Items));
    // For a three-item list and Items 2, the first two items' bytes are copied and a two-byte zero
    // terminator is appended.
    std::vector<uint8_t> bytes(start, end);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

} // namespace

void TShellTree::UpdateTree() {
    if (!FRootNode) return;
    NodeBatch batch(GetItems());
    // The whole tree is re-read recursively inside one batch, so it is laid out once at the end.
    UpdateSubNodes(FRootNode, true);
}

void TShellTree::UpdateNode(TShellNode* Node) {
    if (!Node) return;
    NodeBatch batch(GetItems());
    PItemIDList pidl = nullptr;
    // The node's item is looked up again from its path in its parent folder, so a changed
    // identifier is picked up; if the lookup fails the old info stays, and text and icon are
    // refreshed either way.
    if (Node->FParentFolder && GetPidlFromPath(Node->FParentFolder.get(), Node->GetNodePath(), false, pidl))
        Node->UpdateNodeInfo(Node->FParentFolder, pidl, false);
    Node->UpdateNodeText();
    Node->UpdateIcon();
}

void TShellTree::UpdateSubNodes(TShellNode* Node, bool Recurse) {
    if (!Node) return;
    EnumFolder(Node, true);
    if (!Recurse) return;
    for (int32_t i = 0; i < Node->GetCount(); ++i) {
        auto* child = dynamic_cast<TShellNode*>(Node->GetItem(i));
        if (!child) continue;
        // Expanded children with children are re-read now; every other child only has FEnumerated
        // cleared.
        if (child->GetHasChildren() && child->GetExpanded())
            UpdateSubNodes(child, true);
        else
            child->FEnumerated = false;
    }
}

void TShellTree::SortNode(TTreeNode* Node, bool Recurse) {
    // Sorting is done by the parent folder through CompareShellNodes; the lambda captures the tree
    // and ignores the extra data argument.
    const TTVCompare compare = [this](TTreeNode* a, TTreeNode* b, intptr_t) {
        return CompareShellNodes(a, b);
    };
    if (Node) Node->CustomSort(compare, 0, Recurse);
}

int32_t TShellTree::CompareShellNodes(TTreeNode* A, TTreeNode* B) {
    auto* a = dynamic_cast<TShellNode*>(A);
    auto* b = dynamic_cast<TShellNode*>(B);
    // Non-shell nodes, or a first node without a parent folder, compare equal.
    if (!a || !b || !a->FParentFolder) return 0;
    const bool files = a->GetIsFile() && b->GetIsFile();
    // Only a pair of two files uses FFileSortType and FFileSortOrder; folders, and a folder
    // against a file, always compare by name in ascending order.
    const intptr_t column = files ? FFileSortType : so_Name;
    const int32_t r = a->FParentFolder->CompareIDs(column, a->FRelativePidl, b->FRelativePidl);
    return files && FFileSortOrder == so_Descending ? -r : r;
}

void TShellTree::EnumFolder(TShellNode* Node, bool Full) {
    std::shared_ptr<IShellFolder> folder;
    if (!Node->GetShellFolder(folder)) return;
    NodeBatch batch(GetItems());
    TShellHourGlass hourglass;
    // The option set's bit mask is shifted up five places (times 32) to form the enumeration
    // flags.
    uint32_t flags = static_cast<uint32_t>(FOptions.mask()) * 32;
    // A node without a relative identifier always lists its folders, whatever the options.
    if (!Node->FRelativePidl) flags |= SHCONTF_FOLDERS;
    // Between FalseUpdated and DeleteFalseUpdated, AddSubfolderToNode sets FUpdated on each child
    // it keeps or adds, and children not seen again are deleted at the end.
    Node->FalseUpdated();
    std::shared_ptr<IEnumIDList> items;
    const bool listed = folder->EnumObjects(GetMessageHandle(), flags, items) == S_OK && items;
    if (listed) {
        items->Reset();
        PItemIDList item = nullptr;
        uint32_t fetched = 0;
        while (items->Next(1, &item, &fetched) == S_OK)
            if (AddSubfolderToNode(Node, item) && !Full) break;
    }
    Node->DeleteFalseUpdated();
    // An empty or unlistable folder loses its expand button here.
    Node->SetHasChildren(Node->GetCount() > 0);
    SortNode(Node, false);
    // A listed folder is watched even when nothing in it was accepted, so that its first item shows.
    if (listed && Full && Node->GetIsFolder()) Node->CreateMonitorThread();
}

bool TShellTree::AddSubfolderToNode(TShellNode* Node, PItemIDList PIDL) {
    // PIDL is freed here when the item is rejected; when it is accepted it is handed to
    // UpdateNodeInfo.
    bool allow = true;
    std::shared_ptr<IShellFolder> folder;
    Node->GetShellFolder(folder);
    TShellNode* existing = nullptr;
    for (int32_t i = 0; i < Node->GetCount() && !existing; ++i) {
        auto* c = dynamic_cast<TShellNode*>(Node->GetItem(i));
        // Only children not yet claimed in this pass (FUpdated false) are reused, so two equal
        // items map to two distinct nodes.
        if (c && !c->FUpdated && platform::detail::SamePidlItem(0, c->FRelativePidl, PIDL)) existing = c;
    }
    if (existing) existing->FUpdated = true;
    // attrs starts as the set of attributes asked for; a missing folder or a failed query makes it
    // 0.
    uint32_t attrs = 0xF60B0177;
    const ITEMIDLIST* one = PIDL;
    if (!folder || FAILED(folder->GetAttributesOf(1, &one, &attrs))) attrs = 0;
    // Items that are neither in the file system nor above it are dropped unless virtual folders
    // are shown.
    if (!FShowVirtualFolders && !(attrs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) allow = false;
    const bool designing = GetComponentState().contains(csDesigning);
    // Masks and the add events apply only to file-system items; a virtual item that got through is
    // accepted without them, and at design time no event is raised.
    if (allow && (attrs & SFGAO_FILESYSTEM)) {
        const std::string name = GetShellItemName(folder.get(), PIDL, SHGDN_FORPARSING);
        if (!(attrs & SFGAO_FOLDER) && FOptions.contains(TF_NONFOLDERS)) {
            // For files the mask decides first; OnFileAdd is asked only about names the masks let
            // through.
            if (FFileMaskUse && !ShellTree_cmpMultiMask(ExtractFileName(name), FMasks.get()))
                allow = false;
            else if (OnFileAdd && !designing)
                OnFileAdd(name, attrs, allow);
        } else if (OnDirAdd && !designing) {
            OnDirAdd(name, attrs, allow);
        }
    }
    if (!allow) {
        FreePidl(FMalloc.get(), PIDL);
        // A reused node that is now rejected gets FUpdated cleared, so the sweep in EnumFolder
        // deletes it.
        if (existing) existing->FUpdated = false;
        return false;
    }
    TShellNode* child = existing ? existing : static_cast<TShellNode*>(GetItems()->AddChild(Node, ""));
    child->UpdateNodeInfo(folder, PIDL, false);
    child->UpdateNodeText();
    if (!existing) child->FEnumerated = false;
    Node->CreateMonitorThread();
    child->FUpdated = true;
    child->FAttributes = attrs;
    const bool hasChildren = ChildHasChildren(child);
    // A child without children loses any stale child nodes, and a folder is still watched so that
    // items appearing later are noticed.
    if (!hasChildren) {
        child->FEnumerated = false;
        child->DeleteChildren();
        if (child->GetIsFolder()) child->CreateMonitorThread();
    }
    child->SetHasChildren(hasChildren);
    child->UpdateIcon();
    return true;
}

bool TShellTree::ChildHasChildren(TShellNode* Child) {
    // SFGAO_HASSUBFOLDER settles it; otherwise files count only when they are shown and the child
    // is a folder with a shell folder.
    if (Child->FAttributes & SFGAO_HASSUBFOLDER) return true;
    std::shared_ptr<IShellFolder> own;
    if (!FOptions.contains(TF_NONFOLDERS) || !Child->GetIsFolder() || !Child->GetShellFolder(own))
        return false;
    if (Child->GetExpanded()) return true;
    // The partial listing adds at most the first accepted item as a child node, which is then
    // counted.
    EnumFolder(Child, false);
    return Child->GetCount() > 0;
}

TShellNode* TShellTree::FindPidl(const ITEMIDLIST* PIDL, bool Expand, bool Exact, bool FromRoot) {
    TShellNode* start = FromRoot ? FRootNode : GetSelectedNode();
    if (!start || !PIDL) return nullptr;
    // Levels count items: a root one item deep and a three-item list leave two items to walk.
    const int32_t level = GetPIDLLevel(PIDL), startLevel = start->GetNodePidlLevel();
    TShellNode* result = nullptr;
    // The start itself answers only at the same depth and when the desktop folder compares both
    // lists equal.
    if (level == startLevel && FDesktopFolder->CompareIDs(0, PIDL, start->FAbsolutePidl) == 0) result = start;
    const ITEMIDLIST* item = PIDL;
    if (FromRoot) {
        // A list no deeper than the start can only match the start itself.
        if (startLevel >= level) return result;
        // An item below the root starts with the root's own items.
        if (FDesktopFolder->CompareIDs(0, AsPidl(Prefix(PIDL, startLevel)), start->FAbsolutePidl) != 0)
            return nullptr;
        item = Skip(PIDL, startLevel);
    }
    TShellNode* current = start;
    while (ItemIdCount(item)) {
        if (Expand && !current->GetExpanded()) current->Expand(false);
        std::shared_ptr<IShellFolder> folder;
        if (!current->GetShellFolder(folder)) break;
        // Each step compares one item against the children of the current folder.
        const std::vector<uint8_t> one = OneItem(item);
        TShellNode* match = nullptr;
        for (int32_t i = 0; i < current->GetCount() && !match; ++i) {
            auto* c = dynamic_cast<TShellNode*>(current->GetItem(i));
            if (c && folder->CompareIDs(0, AsPidl(one), c->FRelativePidl) == 0) match = c;
        }
        if (!match) break;
        current = match;
        item = NextItemId(item);
        if (!ItemIdCount(item)) break;
        if (Expand && !current->GetExpanded()) current->Expand(false);
        // A collapsed node that may not be expanded ends the search with null, even without Exact.
        if (!current->GetExpanded()) return nullptr;
    }
    // With Exact only the node of the whole list answers; otherwise the deepest node reached.
    if (Exact && ItemIdCount(item)) return nullptr;
    return current;
}
