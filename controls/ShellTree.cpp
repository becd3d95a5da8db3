// TShellNode and TShellTree: the nodes' items, the tree's root, its properties and paths. Listing is in
// ShellTree_list.cpp, the change monitor in ShellTree_monitor.cpp, renaming and menus in
// ShellTree_edit.cpp, the free functions in ShellTree_support.cpp.
#include "controls/ShellTree.h"

#include <algorithm>

#include "controls/ItemProp.h"
#include "platform/os/ShellIcons.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

namespace {

// The attribute bits each TAttribute value stands for, in the enumeration's order.
constexpr uint32_t kAttributeMasks[] = {
    SFGAO_CANCOPY,
    SFGAO_CANMOVE,
    SFGAO_CANLINK,
    SFGAO_CANRENAME,
    SFGAO_CANDELETE,
    SFGAO_HASPROPSHEET,
    SFGAO_DROPTARGET,
    0x177,
    SFGAO_LINK,
    SFGAO_SHARE,
    SFGAO_READONLY,
    SFGAO_GHOSTED,
    0xF0000,
    SFGAO_FILESYSANCESTOR,
    SFGAO_FOLDER,
    SFGAO_FILESYSTEM,
    SFGAO_HASSUBFOLDER,
    SFGAO_HASSUBFOLDER,
    SFGAO_VALIDATE,
    SFGAO_REMOVABLE,
    SFGAO_COMPRESSED,
};

// Icons with soft edges go into an image list of opaque and transparent pixels: the edges are blended
// with the window colour, the faint ones left out.
void AddSystemIcon(TCustomImageList* list, const std::vector<uint32_t>& argb) {
    // A 32-bit scanline stores blue, green and red in bytes 0, 1 and 2. Alpha blending works like
    // this: red 200 at alpha 128 over a window red of 255 gives (200*128 + 255*127) / 255 = 227.
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(platform::os::kSystemIconSize, platform::os::kSystemIconSize);
    const COLORREF back = ColorToRGB(clWindow);
    for (int32_t y = 0; y < platform::os::kSystemIconSize; ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t x = 0; x < platform::os::kSystemIconSize; ++x) {
            // An empty pixel vector gives alpha 0 everywhere, so a fully transparent image is
            // still added and the list's count still grows by one.
            const uint32_t p =
                argb.empty() ? 0 : argb[static_cast<size_t>(y * platform::os::kSystemIconSize + x)];
            const uint32_t a = p >> 24;
            uint8_t* px = row + x * 4;
            if (a < 48) {
                px[0] = 0xFF, px[1] = 0x00, px[2] = 0xFF; // the transparent key
                continue;
            }
            auto mix = [a](uint32_t c, uint32_t bg) {
                return static_cast<uint8_t>((c * a + bg * (255 - a)) / 255);
            };
            px[2] = mix((p >> 16) & 0xFF, GetRValue(back));
            px[1] = mix((p >> 8) & 0xFF, GetGValue(back));
            px[0] = mix(p & 0xFF, GetBValue(back));
            // Blending can produce exactly the key colour by chance. Changing blue by one keeps
            // that pixel opaque.
            if (px[0] == 0xFF && px[1] == 0 && px[2] == 0xFF) px[0] = 0xFE; // never the key by chance
        }
    }
    // AddMasked makes every clFuchsia pixel transparent.
    list->AddMasked(&b, clFuchsia);
}

} // namespace

// Value indexes the table directly, so only the enumeration's own values may be passed.
// SpecialFolder and CreateRootPidl handle PIDL_USERDEFINED before they call this.
int32_t PidlToCsidl(TPidls Value) {
    static constexpr int32_t table[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, -1};
    return table[Value];
}

// --- TShellNode ----------------------------------------------------------------------------------------

TShellNode::TShellNode(TTreeNodes* AOwner) : TTreeNode(AOwner) {
    // Only a node whose view is a TShellTree gets an id. NodeById later finds the node through
    // that id, or returns null once the node is unregistered.
    if (TShellTree* tree = GetShellTree()) FId = tree->RegisterNode(this);
}

TShellNode::~TShellNode() {
    // The children go while this node is still whole.
    DeleteChildren();
    // The monitor thread is stopped before the node leaves the tree's registry.
    DestroyMonitorThread();
    TShellTree* tree = GetShellTree();
    if (tree) tree->UnregisterNode(this);
    IMalloc* m = Malloc();
    // The lists are freed with the tree's allocator. The tree's destructor clears its items before
    // releasing that allocator.
    FreePidl(m, FRelativePidl);
    FreePidl(m, FAbsolutePidl);
}

TShellTree* TShellNode::GetShellTree() const { return dynamic_cast<TShellTree*>(GetTreeView()); }

IMalloc* TShellNode::Malloc() const {
    TShellTree* tree = GetShellTree();
    return tree ? tree->GetMalloc() : nullptr;
}

std::string TShellNode::GetNodePath() const { return GetPathFromPidl(FAbsolutePidl); }

// The result is empty for anything that is not a file-system non-folder, such as a drive or a
// virtual item.
std::string TShellNode::GetFileName() const { return GetIsFile() ? ExtractFileName(GetNodePath()) : ""; }

std::string TShellNode::GetExtension() const { return GetIsFile() ? ExtractFileExt(GetNodePath()) : ""; }

// Returns the child's parsing name relative to this node's folder. It is empty when that folder
// cannot be bound.
std::string TShellNode::GetSubPath(const ITEMIDLIST* ChildPidl) {
    std::shared_ptr<IShellFolder> folder;
    return GetShellFolder(folder)
               ? GetShellItemName(folder.get(), ChildPidl, SHGDN_INFOLDER | SHGDN_FORPARSING)
               : "";
}

// Binding is lazy. FFolderBound records that a bind was tried even when it failed, so a failure is
// not retried until FreeShellfolder resets the flag.
bool TShellNode::GetShellFolder(std::shared_ptr<IShellFolder>& Folder) {
    if (!FFolderBound) CreateShellFolder();
    Folder = FShellFolder;
    return Folder != nullptr;
}

void TShellNode::CreateShellFolder() {
    FFolderBound = true;
    FShellFolder.reset();
    if (FParentFolder && FRelativePidl && FAILED(FParentFolder->BindToObject(FRelativePidl, FShellFolder)))
        FShellFolder.reset();
}

void TShellNode::FreeShellfolder() {
    FShellFolder.reset();
    FFolderBound = false;
}

bool TShellNode::GetIsFile() const { return HasAttribute(SFGAO_FILESYSTEM) && !(FAttributes & SFGAO_FOLDER); }
bool TShellNode::GetIsFolder() const { return HasAttribute(SFGAO_FILESYSTEM | SFGAO_FOLDER); }
bool TShellNode::GetIsSysObject() const { return !(FAttributes & SFGAO_FILESYSTEM); }

// The enumeration value of each flag is its index in kAttributeMasks.
TAttributes TShellNode::GetAttributes() const {
    TAttributes set;
    for (uint8_t i = 0; i < std::size(kAttributeMasks); ++i)
        if (HasAttribute(kAttributeMasks[i])) set += static_cast<TAttribute>(i);
    return set;
}

// Attributes, parent folder and lists are refreshed. When GetAttributesOf fails, FAttributes keeps
// its old value. A null Pidl keeps the current relative list and folder binding. A new Pidl is
// taken over, and the bound folder is dropped because it belonged to the old item.
void TShellNode::UpdateNodeInfo(std::shared_ptr<IShellFolder> Folder, PItemIDList Pidl, bool Recurse) {
    IMalloc* m = Malloc();
    const ITEMIDLIST* item = Pidl ? Pidl : FRelativePidl;
    uint32_t attrs = 0xF60B0177;
    if (Folder && item && SUCCEEDED(Folder->GetAttributesOf(1, &item, &attrs))) FAttributes = attrs;
    FParentFolder = std::move(Folder);
    if (Pidl) {
        FreeShellfolder();
        // When Pidl is the list already held, it is not freed, because it is still in use.
        if (Pidl != FRelativePidl) {
            FreePidl(m, FRelativePidl);
            FRelativePidl = Pidl;
        }
    }
    FreePidl(m, FAbsolutePidl);
    // A child's absolute list is built from its parent and its relative list. The root's relative
    // list is already relative to the desktop, so it is copied.
    if (auto* parent = dynamic_cast<TShellNode*>(GetParent()))
        FAbsolutePidl = platform::detail::AppendPidl(m, parent, FRelativePidl);
    else
        FAbsolutePidl = platform::detail::CopyPidl(m, FRelativePidl);
    // With Recurse, each child is refreshed against this node's folder, which is bound here if
    // needed.
    if (!Recurse) return;
    std::shared_ptr<IShellFolder> own;
    GetShellFolder(own);
    for (int32_t i = 0; i < GetCount(); ++i)
        if (auto* child = dynamic_cast<TShellNode*>(GetItem(i)))
            child->UpdateNodeInfo(own, child->FRelativePidl, true);
}

void TShellNode::UpdateNodeText() {
    std::string text;
    GetNodeText(text);
    SetText(text);
}

// For a root whose relative list has at least one level, the name of its last id is tried first.
// The whole list is used when that gives nothing.
void TShellNode::GetNodeText(std::string& Text) {
    Text.clear();
    if (!GetParent() && GetPIDLLevel(FRelativePidl) >= 1)
        Text = GetShellItemName(FParentFolder.get(), GetLastPidl(FRelativePidl), SHGDN_NORMAL);
    if (Text.empty()) Text = GetShellItemName(FParentFolder.get(), FRelativePidl, SHGDN_NORMAL);
}

// Folders get the open-folder icon when selected. The shared overlay outranks the link overlay;
// overlays 0 and 1 are the images RetrieveSysImageList registered. SyncSystemImages then adds any
// system images the new index may need.
void TShellNode::UpdateIcon() {
    TShellTree* tree = GetShellTree();
    if (!tree || !FAbsolutePidl) return;
    SHFILEINFO info;
    SHGetFileInfo(FAbsolutePidl, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON, info);
    SetImageIndex(info.iIcon);
    if (FAttributes & SFGAO_FOLDER) {
        SHFILEINFO open;
        SHGetFileInfo(FAbsolutePidl, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON,
                      open);
        SetSelectedIndex(open.iIcon);
    } else {
        SetSelectedIndex(info.iIcon);
    }
    if (tree->GetShowSharedOverlay() && (FAttributes & SFGAO_SHARE))
        SetOverlayIndex(0);
    else if (tree->GetShowLinkOverlay() && (FAttributes & SFGAO_LINK))
        SetOverlayIndex(1);
    else
        SetOverlayIndex(-1);
    tree->SyncSystemImages();
}

// This is the first half of a pair. FalseUpdated clears every child's flag, and DeleteFalseUpdated
// deletes the children whose flag was not set again between the two calls.
void TShellNode::FalseUpdated() {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (auto* c = dynamic_cast<TShellNode*>(GetItem(i))) c->FUpdated = false;
}

// The loop runs backwards so that a deletion does not shift children still to be visited.
void TShellNode::DeleteFalseUpdated() {
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        if (auto* c = dynamic_cast<TShellNode*>(GetItem(i)); c && !c->FUpdated) c->Delete();
}

// --- TShellTree: construction and the root -------------------------------------------------------------

TShellTree::TShellTree(TComponent* AOwner)
    : TCustomTreeView(AOwner), FMasks(std::make_unique<TStringList>()) {
    // The default mask means the mask list is never empty at the start.
    FMasks->Add("*.*");
    // Without the allocator and the desktop folder the tree cannot work, so construction fails.
    if (FAILED(SHGetMalloc(FMalloc)) || FAILED(SHGetDesktopFolder(FDesktopFolder)) || !FMalloc ||
        !FDesktopFolder)
        throw EOutOfMemory("Out of memory");
    SetHideSelection(false);
    SetBounds(GetLeft(), GetTop(), 170, 270);
    InstallShellMessages();
}

TShellTree::~TShellTree() {
    StopMountWatch();
    SetComponentStateItem(csDestroying, true);
    // The nodes free their item lists with our allocator and end their watches with our monitor.
    GetItems()->Clear();
    // The monitor is released only after the nodes that used it are gone.
    FMonitor.reset();
    IMalloc* m = FMalloc.get();
    FreePidl(m, FDesktopPidl);
    FreePidl(m, FMyComputerPidl);
    FreePidl(m, FRootUserPidl);
}

TTreeNode* TShellTree::CreateNode() { return new TShellNode(GetItems()); }

// Ids come from a counter and are not reused until it wraps, so a stale id finds nothing rather
// than another node.
uint32_t TShellTree::RegisterNode(TShellNode* Node) {
    const uint32_t id = FNextNodeId++;
    FNodes[id] = Node;
    return id;
}

void TShellTree::UnregisterNode(TShellNode* Node) {
    FNodes.erase(Node->FId);
    // Clearing the root pointer keeps it from referring to a freed node.
    if (FRootNode == Node) FRootNode = nullptr;
}

TShellNode* TShellTree::NodeById(uint32_t Id) const {
    auto it = FNodes.find(Id);
    return it == FNodes.end() ? nullptr : it->second;
}

// The desktop and computer lists are fetched again with the new handle, and the old ones are freed
// first, since a handle can be created more than once. The tree is then rebuilt.
void TShellTree::CreateHandle() {
    TCustomTreeView::CreateHandle();
    IMalloc* m = FMalloc.get();
    FreePidl(m, FDesktopPidl);
    FreePidl(m, FMyComputerPidl);
    SHGetSpecialFolderLocation(GetHandle(), CSIDL_DESKTOP, &FDesktopPidl);
    SHGetSpecialFolderLocation(GetHandle(), CSIDL_DRIVES, &FMyComputerPidl);
    FMyComputerFolder.reset();
    if (FMyComputerPidl) FDesktopFolder->BindToObject(FMyComputerPidl, FMyComputerFolder);
    SetRootUserPidl(FDesktopPidl);
    RetrieveMessageHandle();
    StartMountWatch();
    UpdateTreeView(la_None);
}

void TShellTree::DestroyHandle() {
    StopMountWatch();
    TCustomTreeView::DestroyHandle();
}

// Shown or hidden, by itself or with a parent: the shell's owner window may be another one now, and
// what changed on disc while the tree was not watching shows when its folders are read again.
void TShellTree::CMShowingChanged(TMessage& Message) {
    TCustomTreeView::CMShowingChanged(Message);
    RetrieveMessageHandle();
    // Switching the icons off and on attaches the system images to the view again.
    if (FShowIcons) {
        SetShowIcons(false);
        SetShowIcons(true);
    }
    UpdateTree();
}

// The owner window for shell calls is the parent form, else the parent control, else the tree
// itself.
void TShellTree::RetrieveMessageHandle() {
    if (!HandleAllocated()) return;
    if (TCustomForm* form = GetParentForm(this); form && form != static_cast<TControl*>(this))
        FMessageHandle = form->GetHandle();
    else if (GetParent())
        FMessageHandle = GetParent()->GetHandle();
    else
        FMessageHandle = GetHandle();
}

// The image list is created once, with the tree as its owner. Notification clears the pointer when
// the list is freed elsewhere. Overlays 0 and 1 are the ones UpdateIcon uses.
void TShellTree::RetrieveSysImageList() {
    if (!FSysImages) {
        FSysImages = new TCustomImageList(this, platform::os::kSystemIconSize, platform::os::kSystemIconSize);
        SyncSystemImages();
        FSysImages->Overlay(platform::os::kShareOverlayIcon, 0);
        FSysImages->Overlay(platform::os::kLinkOverlayIcon, 1);
    }
    if (FShowIcons) SetImages(FSysImages);
}

void TShellTree::SyncSystemImages() {
    if (!FSysImages) return;
    // Each AddSystemIcon call adds exactly one image, even for empty pixels, so this loop ends.
    while (FSysImages->GetCount() < platform::os::SystemIconCount())
        AddSystemIcon(FSysImages, platform::os::SystemIconPixels(FSysImages->GetCount()));
}

void TShellTree::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomTreeView::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FSysImages) FSysImages = nullptr;
}

// Rebuilds the tree. The selected path and the root directory are saved before the nodes are
// cleared. Expanding is blocked until CreateRootNode allows it again. A path that SetPath stored
// before a handle existed is selected after EndUpdate.
void TShellTree::UpdateTreeView(TLastAction Action) {
    TTreeNodes* items = GetItems();
    items->BeginUpdate();
    try {
        if (!FInitialized) {
            FInitialized = true;
            RetrieveSysImageList();
        }
        const std::string path = GetPath(), rootDir = FRootDir;
        FRootNode = nullptr;
        FExpandAllowed = false;
        items->Clear();
        CreateRootPidl();
        // A new root directory selects the old selection again when it lies within the new root.
        if (Action == la_RootDir) SetPath(path);
        if (rootDir.size() > 1 && Action != la_RootDir) SetRootDir(rootDir);
    } catch (...) {
        items->EndUpdate();
        throw;
    }
    items->EndUpdate();
    if (!FPendingPath.empty() && HandleAllocated()) {
        const std::string pending = FPendingPath;
        FPendingPath.clear();
        SetPath(pending);
    }
}

// With FRootUsePIDL, the root is the user's list or a special folder, falling back to the desktop.
// Otherwise it is FRootDir, falling back to "/". Without a list, no root node is made and the tree
// stays empty.
void TShellTree::CreateRootPidl() {
    PItemIDList pidl = nullptr;
    if (FRootUsePIDL) {
        if (FRootPIDL == PIDL_USERDEFINED)
            pidl = platform::detail::CopyPidl(FMalloc.get(), FRootUserPidl);
        else if (FAILED(SHGetSpecialFolderLocation(GetMessageHandle(), PidlToCsidl(FRootPIDL), &pidl)))
            SHGetSpecialFolderLocation(GetMessageHandle(), CSIDL_DESKTOP, &pidl);
    } else if (!GetPidlFromPath(FDesktopFolder.get(), FRootDir, true, pidl)) {
        GetPidlFromPath(FDesktopFolder.get(), "/", true, pidl);
    }
    if (pidl) CreateRootNode(pidl);
}

// The node takes ownership of PIDL. HasChildren shows the expand button before anything is listed.
// FExpandAllowed is set before Expand so that CanExpand lets the first listing through. FRootDir
// is then rewritten from the node's own path.
void TShellTree::CreateRootNode(PItemIDList PIDL) {
    auto* node = static_cast<TShellNode*>(GetItems()->Add(nullptr, ""));
    node->UpdateNodeInfo(FDesktopFolder, PIDL, false);
    node->UpdateNodeText();
    node->SetHasChildren(true);
    node->UpdateIcon();
    FExpandAllowed = true;
    FRootNode = node;
    node->Expand(false);
    SetSelected(node);
    if (!FRootUsePIDL) FRootDir = GetPathFromPidl(node->GetRelativePidl());
}

// OnExpanding may veto. A node is listed only the first time it is expanded, unless FUpdAuto lists
// it every time; FUpdAutoRec is passed as the recursion flag.
bool TShellTree::CanExpand(TTreeNode* Node) {
    bool allow = FExpandAllowed;
    if (OnExpanding) OnExpanding(this, Node, allow);
    auto* node = dynamic_cast<TShellNode*>(Node);
    if (allow && node && (FUpdAuto || !node->FEnumerated)) {
        UpdateSubNodes(node, FUpdAutoRec);
        node->FEnumerated = true;
    }
    return allow;
}

bool TShellTree::CanCollapse(TTreeNode* Node) {
    const bool allow = TCustomTreeView::CanCollapse(Node);
    // The sub-monitors are stopped only when the base class allows the collapse.
    if (auto* node = dynamic_cast<TShellNode*>(Node); allow && node) node->DestroySubMonitorThreads(true);
    return allow;
}

// --- paths ---------------------------------------------------------------------------------------------

TShellNode* TShellTree::GetSelectedNode() const { return dynamic_cast<TShellNode*>(GetSelected()); }

std::string TShellTree::GetPath() {
    TShellNode* node = GetSelectedNode();
    return node ? GetPathFromPidl(node->GetAbsolutePidl()) : "";
}

void TShellTree::SetPath(const std::string& Value) {
    // Without a handle there are no nodes yet, so the path is kept for UpdateTreeView to select
    // once the tree is built.
    if (Value == GetPath()) return;
    if (HandleAllocated())
        SelectPath(Value);
    else
        FPendingPath = Value;
}

// A path that is not found leaves the selection unchanged. A found node is expanded, selected and
// scrolled into view.
void TShellTree::SelectPath(const std::string& Path) {
    TShellNode* node = GetNodeFromPath(Path);
    if (!node) return;
    node->Expand(false);
    SetSelected(node);
    node->MakeVisible();
}

TShellNode* TShellTree::GetNodeFromPath(const std::string& Path) {
    // The item itself when it is listed (else the deepest folder shown on its way); a path that does
    // not exist stands for the nearest folder above it.
    PItemIDList pidl = nullptr;
    // The path is parsed exactly as given first, then in its normalised form.
    if (!GetPidlFromPath(FDesktopFolder.get(), Path, false, pidl) &&
        !GetPidlFromPath(FDesktopFolder.get(), Path, true, pidl))
        return nullptr;
    TShellNode* node = GetNodeFromIDList(pidl);
    FreePidl(FMalloc.get(), pidl);
    return node;
}

TShellNode* TShellTree::GetNodeFromIDList(const ITEMIDLIST* PIDL) {
    // The view's updates are held during the search and released even when an exception escapes.
    GetItems()->BeginUpdate();
    TShellNode* node = nullptr;
    try {
        node = FindPidl(PIDL, true, false, true);
    } catch (...) {
        GetItems()->EndUpdate();
        throw;
    }
    GetItems()->EndUpdate();
    return node;
}

bool TShellTree::GetPidlFromPath(IShellFolder* Folder, const std::string& Path, bool Normalize,
                                 PItemIDList& PIDL) {
    PIDL = nullptr;
    const std::string p = Normalize ? NormalizeDirPath(Path) : Path;
    if (p.empty() || !Folder) return false;
    // SFGAO_VALIDATE asks the shell to check that the item exists. Only S_OK counts as success,
    // and on any other result a returned list is freed.
    uint32_t attrs = SFGAO_VALIDATE;
    if (Folder->ParseDisplayName(GetMessageHandle(), p, &PIDL, &attrs) == S_OK) return true;
    FreePidl(FMalloc.get(), PIDL);
    return false;
}

TShellNode* TShellTree::SelectSpecialFolder(TPidls Value) {
    TShellNode* node = SpecialFolder(Value, true);
    if (node) {
        SetSelected(node);
        node->MakeVisible();
    }
    return node;
}

TShellNode* TShellTree::SpecialFolder(TPidls Value) { return SpecialFolder(Value, false); }

TShellNode* TShellTree::SpecialFolder(TPidls Value, bool Expand) {
    // The user-defined root has no special folder, so null is returned.
    if (Value == PIDL_USERDEFINED) return nullptr;
    PItemIDList pidl = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(GetMessageHandle(), PidlToCsidl(Value), &pidl))) return nullptr;
    TShellNode* node = FindPidl(pidl, Expand, true, true);
    FreePidl(FMalloc.get(), pidl);
    return node;
}

PItemIDList TShellTree::GetRelativePidl() const {
    TShellNode* n = GetSelectedNode();
    return n ? n->GetRelativePidl() : nullptr;
}

PItemIDList TShellTree::GetAbsolutePidl() const {
    TShellNode* n = GetSelectedNode();
    return n ? n->GetAbsolutePidl() : nullptr;
}

void TShellTree::GetShellFolder(std::shared_ptr<IShellFolder>& Folder) {
    Folder.reset();
    if (TShellNode* n = GetSelectedNode()) n->GetShellFolder(Folder);
}

void TShellTree::SetRootUserPidl(const ITEMIDLIST* PIDL) {
    // Null stands for the desktop. An equal list, where CompareIDs gives 0, is ignored so that the
    // tree is not rebuilt needlessly. A rebuild happens only when the user-defined root is in use
    // and a handle exists.
    if (!PIDL) PIDL = FDesktopPidl;
    if (FRootUserPidl && PIDL && FDesktopFolder->CompareIDs(0, FRootUserPidl, PIDL) == 0) return;
    FreePidl(FMalloc.get(), FRootUserPidl);
    FRootUserPidl = platform::detail::CopyPidl(FMalloc.get(), PIDL);
    if (FRootPIDL == PIDL_USERDEFINED && FRootUsePIDL && HandleAllocated()) UpdateTreeView(la_RootPidl);
}

// --- properties ----------------------------------------------------------------------------------------

void TShellTree::SetRootDir(const std::string& Value) {
    // The value is normalised before comparing, so another spelling of the same directory does not
    // rebuild the tree.
    const std::string dir = NormalizeDirPath(Value);
    if (dir.empty() || dir == FRootDir) return;
    FRootDir = dir;
    if (HandleAllocated() && !FRootUsePIDL) UpdateTreeView(la_RootDir);
}

void TShellTree::SetRootPidl(TPidls Value) {
    if (Value == FRootPIDL) return;
    FRootPIDL = Value;
    if (HandleAllocated() && FRootUsePIDL) UpdateTreeView(la_RootPidl);
}

void TShellTree::SetRootUsePidl(bool Value) {
    if (Value == FRootUsePIDL) return;
    FRootUsePIDL = Value;
    if (HandleAllocated()) UpdateTreeView(la_None);
}

void TShellTree::SetOptions(TVisOptions Value) {
    // The monitor filter is recomputed on every call, and the monitor is told only when the filter
    // changes, whether or not the options themselves changed.
    uint32_t filter = 4;
    if (Value.contains(TF_FOLDERS)) filter += 2;
    if (Value.contains(TF_NONFOLDERS)) filter += 1;
    if (filter != FMonitorFilter) {
        FMonitorFilter = filter;
        DiscMonitorFiltersChange();
    }
    if (Value == FOptions) return;
    FOptions = Value;
    if (HandleAllocated()) UpdateTree();
}

// For example, the masks "*.txt" and "*.log" give "*.txt;*.log".
std::string TShellTree::GetFileMask() const {
    std::string s;
    for (int32_t i = 0; i < FMasks->GetCount(); ++i)
        s += (i ? ";" : "") + FMasks->Get(i);
    return s;
}

void TShellTree::SetFileMask(const std::string& Value) {
    // The value is split on ';', each piece is trimmed and empty pieces are dropped. For example,
    // " *.txt ; ;*.log" gives "*.txt" and "*.log". A blank value becomes "*.*". The condition at
    // <= size lets the last piece be read.
    const std::string value = Trim(Value).empty() ? "*.*" : Value;
    FMasks->Clear();
    size_t at = 0;
    while (at <= value.size()) {
        size_t end = value.find(';', at);
        if (end == std::string::npos) end = value.size();
        const std::string piece = Trim(value.substr(at, end - at));
        if (!piece.empty()) FMasks->Add(piece);
        at = end + 1;
    }
    // Masks apply only to non-folders, so the tree is refreshed only when those are shown.
    if (FOptions.contains(TF_NONFOLDERS)) UpdateTree();
}

void TShellTree::SetFileMaskUse(bool Value) {
    if (Value == FFileMaskUse) return;
    FFileMaskUse = Value;
    if (FOptions.contains(TF_NONFOLDERS)) UpdateTree();
}

void TShellTree::SetFileSortType(TFileSortType Value) {
    if (Value == FFileSortType) return;
    FFileSortType = Value;
    // The whole tree is sorted again from the root.
    SortNode(FRootNode, true);
}

void TShellTree::SetFileSortOrder(TFileSortOrder Value) {
    if (Value == FFileSortOrder) return;
    FFileSortOrder = Value;
    SortNode(FRootNode, true);
}

void TShellTree::SetShowSharedOverlay(bool Value) {
    if (Value == FShowSharedOverlay) return;
    FShowSharedOverlay = Value;
    UpdateTree();
}

void TShellTree::SetShowLinkOverlay(bool Value) {
    if (Value == FShowLinkOverlay) return;
    FShowLinkOverlay = Value;
    UpdateTree();
}

void TShellTree::SetShowVirtualFolders(bool Value) {
    if (Value == FShowVirtualFolders) return;
    FShowVirtualFolders = Value;
    UpdateTree();
}

void TShellTree::SetShowIcons(bool Value) {
    if (Value == FShowIcons) return;
    FShowIcons = Value;
    // Before the first UpdateTreeView, FSysImages is still null; RetrieveSysImageList attaches the
    // list later.
    SetImages(Value ? FSysImages : nullptr);
}
