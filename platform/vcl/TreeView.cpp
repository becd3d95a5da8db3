// TTreeNode and TTreeNodes: the node tree, its order and its changes. The control's drawing, mouse,
// keys and in-place editing are in TreeView_control.cpp.
#include "platform/vcl/TreeView.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

// --- TTreeNode -----------------------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}

TTreeNode::~TTreeNode() {
    // A node freed with delete rather than Delete still leaves the tree whole.
    FDeleting = true;
    // FDeleting is set first so a Delete on this node while it goes returns at once; children go
    // from the last one back, each through Delete.
    while (!FChildren.empty())
        FChildren.back()->Delete();
    // OnDeletion is announced here only for nodes that Delete has not announced already.
    if (TCustomTreeView* tv = GetTreeView(); tv && !FAnnounced) tv->NodeDeleting(this);
    auto& siblings = FOwner->SiblingsOf(this);
    // The node leaves its sibling list, either the roots or its parent's children.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // When the last child leaves, the parent is collapsed and its HasChildren is cleared.
    if (FParent && FParent->FChildren.empty()) {
        FParent->FHasChildren = false;
        FParent->FExpanded = false;
    }
    if (TCustomTreeView* tv = GetTreeView()) tv->LayoutChanged();
}

void TTreeNode::Delete() {
    // A node that is already going ignores a second Delete.
    if (FDeleting) return;
    if (TCustomTreeView* tv = GetTreeView()) {
        // The selection leaves the subtree once, before any of it goes.
        if (tv->FSelected && (tv->FSelected == this || tv->FSelected->HasAsParent(this))) {
            // The selection moves to the next sibling, else the previous one, else the parent:
            // deleting B of A, B, C selects C, and deleting an only root selects nothing.
            TTreeNode* next = GetNextSibling();
            if (!next) next = GetPrevSibling();
            if (!next) next = FParent;
            tv->FSelected = next;
            // No Change is sent while the whole list is cleared or while the view is being
            // destroyed.
            if (!FOwner->FClearing && !tv->GetComponentState().contains(csDestroying)) tv->Change(next);
        }
    }
    FDeleting = true;
    // Children go before the node announces itself, so OnDeletion reports descendants before their
    // ancestors.
    DeleteChildren();
    // Announced while the node is whole: derived nodes are still themselves in OnDeletion.
    if (TCustomTreeView* tv = GetTreeView()) tv->NodeDeleting(this);
    FAnnounced = true;
    // The node must have been made with new; FAnnounced keeps the destructor from announcing it a
    // second time.
    delete this;
}

void TTreeNode::DeleteChildren() {
    // The bracket holds back the layout until the outermost EndUpdate.
    FOwner->BeginUpdate();
    while (!FChildren.empty())
        FChildren.back()->Delete();
    FOwner->EndUpdate();
}

// Null when the node list belongs to no view; every view-side operation below then does nothing.
TCustomTreeView* TTreeNode::GetTreeView() const { return FOwner->FOwner; }

void TTreeNode::Changed() {
    if (TCustomTreeView* tv = GetTreeView()) tv->LayoutChanged();
}

void TTreeNode::SetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    Changed();
}

void TTreeNode::SetImageIndex(int32_t Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Changed();
}

void TTreeNode::SetSelectedIndex(int32_t Value) {
    if (Value == FSelectedIndex) return;
    FSelectedIndex = Value;
    Changed();
}

void TTreeNode::SetOverlayIndex(int32_t Value) {
    if (Value == FOverlayIndex) return;
    FOverlayIndex = Value;
    Changed();
}

void TTreeNode::SetStateIndex(int32_t Value) {
    if (Value == FStateIndex) return;
    FStateIndex = Value;
    Changed();
}

void TTreeNode::SetHasChildren(bool Value) {
    if (Value == FHasChildren) return;
    FHasChildren = Value;
    // Losing its children also collapses the node.
    if (!Value) FExpanded = false;
    Changed();
}

void TTreeNode::SetExpanded(bool Value) {
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

bool TTreeNode::GetSelected() const { return GetTreeView() && GetTreeView()->FSelected == this; }

void TTreeNode::SetSelected(bool Value) {
    TCustomTreeView* tv = GetTreeView();
    if (!tv) return;
    if (Value)
        tv->SetSelected(this);
    else if (tv->FSelected == this)
        tv->SetSelected(nullptr);
}

TTreeNode* TTreeNode::GetItem(int32_t Index) const {
    // An index out of range throws EListError naming the index.
    if (Index < 0 || Index >= GetCount())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return FChildren[static_cast<size_t>(Index)];
}

int32_t TTreeNode::GetIndex() const {
    const auto& siblings = FOwner->SiblingsOf(const_cast<TTreeNode*>(this));
    // A linear search among the siblings.
    return static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

int32_t TTreeNode::GetLevel() const {
    int32_t level = 0;
    for (const TTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

int32_t TTreeNode::GetAbsoluteIndex() const {
    int32_t i = 0;
    // Counts nodes in GetNext order from the first root and gives -1 when the node is not in the
    // list; each call walks the tree.
    for (TTreeNode* n = FOwner->GetFirstNode(); n; n = n->GetNext(), ++i)
        if (n == this) return i;
    return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
    const auto& s = FOwner->SiblingsOf(const_cast<TTreeNode*>(this));
    const int32_t i = GetIndex();
    return i + 1 < static_cast<int32_t>(s.size()) ? s[static_cast<size_t>(i + 1)] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    const auto& s = FOwner->SiblingsOf(const_cast<TTreeNode*>(this));
    const int32_t i = GetIndex();
    return i > 0 && i <= static_cast<int32_t>(s.size()) ? s[static_cast<size_t>(i - 1)] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
    // Depth-first order: the first child, else the nearest next sibling of the node or of an
    // ancestor, so in A(B, C), D the node after C is D.
    if (!FChildren.empty()) return FChildren.front();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

TTreeNode* TTreeNode::GetNextVisible() const {
    // Like GetNext, but it enters the children only of an expanded node.
    if (FExpanded && !FChildren.empty()) return FChildren.front();
    for (const TTreeNode* n = this; n; n = n->FParent)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
    TTreeNode* p = GetPrevSibling();
    if (!p) return FParent;
    // Descends through the last child of each expanded node to reach the row shown directly above
    // this one.
    while (p->FExpanded && !p->FChildren.empty())
        p = p->FChildren.back();
    return p;
}

bool TTreeNode::HasAsParent(const TTreeNode* Value) const {
    for (const TTreeNode* p = FParent; p; p = p->FParent)
        if (p == Value) return true;
    return false;
}

bool TTreeNode::IsVisible() const {
    // True when every ancestor is expanded; scrolling is not taken into account.
    for (const TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded) return false;
    return true;
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
    TCustomTreeView* tv = GetTreeView();
    return tv ? tv->NodeRect(this, TextOnly) : TRect{};
}

void TTreeNode::Expand(bool Recurse) {
    TCustomTreeView* tv = GetTreeView();
    if (!tv) return;
    tv->ExpandNode(this);
    if (!Recurse) return;
    // Iterates over a copy, so children added or removed while expanding do not disturb the loop.
    const std::vector<TTreeNode*> children = FChildren;
    for (TTreeNode* c : children)
        c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
    TCustomTreeView* tv = GetTreeView();
    if (!tv) return;
    // Descendants collapse before the node itself.
    if (Recurse)
        for (TTreeNode* c : FChildren)
            c->Collapse(true);
    tv->CollapseNode(this);
}

void TTreeNode::MakeVisible() {
    if (TCustomTreeView* tv = GetTreeView()) tv->ScrollIntoView(this);
}

bool TTreeNode::EditText() {
    TCustomTreeView* tv = GetTreeView();
    return tv && tv->BeginEditNode(this);
}

void TTreeNode::EndEdit(bool Cancel) {
    TCustomTreeView* tv = GetTreeView();
    if (tv && tv->FEditNode == this) tv->EndEditNode(Cancel);
}

bool TTreeNode::CustomSort(const TTVCompare& SortProc, intptr_t Data, bool Recurse) {
    TCustomTreeView* tv = GetTreeView();
    if (tv) tv->SortList(FChildren, SortProc, Data, Recurse);
    // Returns true even when there is no view and nothing was sorted.
    return true;
}

// --- TTreeNodes ----------------------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() { Clear(); }

int32_t TTreeNodes::GetCount() const {
    int32_t n = 0;
    // Walks every node, so the count costs a full pass.
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        ++n;
    return n;
}

TTreeNode* TTreeNodes::GetItem(int32_t Index) const {
    int32_t i = 0;
    // The index counts in GetNext order across the whole tree.
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext(), ++i)
        if (i == Index) return node;
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* Parent, int32_t Index, const std::string& S, void* Data) {
    // The view creates the node, so a view can supply its own node type; without a view a plain
    // TTreeNode is made.
    TTreeNode* node = FOwner ? FOwner->CreateNode() : new TTreeNode(this);
    node->FParent = Parent;
    node->FText = S;
    node->FData = Data;
    // With CheckBoxes on, new nodes start with state index 1.
    if (FOwner && FOwner->FCheckBoxes) node->FStateIndex = 1;
    auto& list = Parent ? Parent->FChildren : FRoots;
    // The position is clamped: with 3 siblings, 10 appends at 3 and -2 inserts at 0.
    Index = std::clamp(Index, 0, static_cast<int32_t>(list.size()));
    list.insert(list.begin() + Index, node);
    if (Parent) Parent->FHasChildren = true;
    if (FOwner) FOwner->LayoutChanged();
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
    return AddObject(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Data) {
    TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
    // The new node is appended after the last sibling of Sibling; a null Sibling adds a root.
    return InsertNode(parent, static_cast<int32_t>((parent ? parent->FChildren : FRoots).size()), S, Data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const std::string& S) {
    return InsertNode(Sibling ? Sibling->FParent : nullptr, 0, S, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) {
    return AddChildObject(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Data) {
    return InsertNode(Parent, static_cast<int32_t>((Parent ? Parent->FChildren : FRoots).size()), S, Data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const std::string& S) {
    return InsertNode(Parent, 0, S, nullptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const std::string& S) {
    if (!Sibling) return Add(nullptr, S);
    // The new node takes Sibling's index, so it goes just before Sibling.
    return InsertNode(Sibling->FParent, Sibling->GetIndex(), S, nullptr);
}

void TTreeNodes::Clear() {
    if (FRoots.empty()) return;
    BeginUpdate();
    FClearing = true;
    // The selection is dropped up front so Delete does not move it from node to node.
    if (FOwner) FOwner->FSelected = nullptr;
    while (!FRoots.empty())
        FRoots.back()->Delete();
    FClearing = false;
    EndUpdate();
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }

void TTreeNodes::EndUpdate() {
    // Brackets nest by count, and only the outermost EndUpdate refreshes the layout.
    if (--FUpdateCount == 0 && FOwner) FOwner->LayoutChanged();
}
