// The shell tree's interactive extras: renaming an item by editing its node's text, the right-click
// menu (the shell's item menu or the application's popup menu), page scrolling with the wheel, check
// boxes, the nodes' shell commands and the find-a-node message.
#include "controls/ItemProp.h"
#include "controls/ShellTree.h"
#include "platform/vcl/Menus.h"

namespace {
// Private message routed by Dispatch to FindPidlMessage: LParam carries the item identifier list
// to find, and a nonzero WParam searches from the root instead of from the selected node.
constexpr uint32_t WM_SHELLTREE_FINDPIDL = WM_USER + 2;
// Wheel delta counted as one notch; smaller deltas stay in FWheelDelta until they add up to this.
constexpr int32_t kWheelNotch = 120;
} // namespace

// Returns false without asking the shell when the name is unchanged or the node has no tree or
// parent folder. On success the node's item info is rebuilt from the identifier the shell returns,
// so later shell calls use the renamed item. The node's text is set by the caller (Edit).
bool TShellNode::SetDisplayName(const std::string& Name) {
    TShellTree* tree = GetShellTree();
    if (Name == GetText() || !tree || !FParentFolder) return false;
    PItemIDList renamed = nullptr;
    // The tree's message handle is passed so the shell can show its own dialogs; a failed rename
    // leaves the node untouched.
    if (FAILED(
            FParentFolder->SetNameOf(tree->GetMessageHandle(), FRelativePidl, Name, SHGDN_NORMAL, &renamed)))
        return false;
    UpdateNodeInfo(FParentFolder, renamed, true);
    // Only the parent's direct children are resorted (Recurse false), because only this node's
    // place among its siblings can move.
    if (GetParent()) tree->SortNode(GetParent(), false);
    tree->Change(this);
    return true;
}

// State index 2 reads as checked; any other index, including 1 and 0, reads as unchecked.
bool TShellNode::GetChecked() const { return GetStateIndex() == 2; }

void TShellNode::SetChecked(bool Value) {
    // FCheckState holds the last reported state, so setting the same value again raises no event.
    if (Value == FCheckState) return;
    // The cache is updated before the state index, so if StateChanged runs for this change it
    // finds both equal and does not report a second time.
    FCheckState = Value;
    SetStateIndex(Value ? 2 : 1);
    if (TShellTree* tree = GetShellTree()) tree->CheckBoxChanged(this, GetChecked());
}

bool TShellNode::PerformDefaultAction() {
    TShellTree* tree = GetShellTree();
    // Runs the default command on a one-item list (count 1) of the node's relative identifier in
    // its parent folder; false when the node has no tree.
    return tree && ::PerformDefaultAction(FParentFolder.get(), &FRelativePidl, 0, tree->GetHandle(), 1);
}

bool TShellNode::PerformVerb(const std::string& Verb) {
    TShellTree* tree = GetShellTree();
    return tree && ::PerformVerb(Verb, FParentFolder.get(), &FRelativePidl, 0, tree->GetHandle(), 1);
}

bool TShellTree::CanEdit(TTreeNode* Node) {
    auto* node = dynamic_cast<TShellNode*>(Node);
    // Renaming is offered only for shell nodes whose item has SFGAO_CANRENAME, on top of the base
    // class's own check.
    return TCustomTreeView::CanEdit(Node) && node && node->HasAttribute(SFGAO_CANRENAME);
}

// The item is renamed on disc first; the node takes the new text only when the rename worked.
void TShellTree::Edit(const TTVItem& Item) {
    // No text means there is nothing to rename.
    if (!Item.pszText) return;
    TShellNode* node = GetNodeFromItem(Item);
    std::string s = *Item.pszText;
    // OnEdited runs before the rename and sees the text about to be applied.
    if (OnEdited) OnEdited(this, node, s);
    if (node && node->SetDisplayName(s)) node->SetText(s);
}

void TShellTree::StateChanged(TTreeNode* Node) {
    auto* node = dynamic_cast<TShellNode*>(Node);
    // A user click changes the state index without going through SetChecked; comparing with the
    // cache reports each real change once.
    if (!node || node->GetChecked() == node->FCheckState) return;
    node->FCheckState = node->GetChecked();
    CheckBoxChanged(node, node->FCheckState);
}

void TShellTree::CheckBoxChanged(TShellNode* Node, bool State) {
    // SetChecked and StateChanged both report through here, so OnCheckBoxChanged sees every change
    // from either path.
    if (OnCheckBoxChanged) OnCheckBoxChanged(Node, State);
}

bool TShellTree::AllowPopupMenu(TShellNode* Node) {
    // A click where there is no shell node never shows a menu; OnPopupMenu can veto by setting
    // allow to false.
    if (!Node) return false;
    bool allow = true;
    if (OnPopupMenu) OnPopupMenu(Node, allow);
    return allow;
}

void TShellTree::PopupSystemContextMenu(TShellNode* Node, TPoint Pos) {
    if (!Node || !Node->FParentFolder) return;
    bool renameChosen = false;
    // Pos is in screen coordinates; FMessageHandle owns the menu.
    DisplayContextMenu(Node->FParentFolder.get(), &Node->FRelativePidl, 0, FMessageHandle, Pos, 1,
                       renameChosen);
    // The menu's Rename starts the in-place edit of the node's text.
    if (renameChosen && FNodes.count(Node->FId)) Node->EditText();
}

void TShellTree::WMContextMenu(TMessage& Message) {
    // An LParam of -1 means the menu was asked for from the keyboard, so there is no mouse
    // position.
    const bool fromKeys = Message.LParam == -1;
    TPoint p = fromKeys ? TPoint{-1, -1}
                        : ScreenToClient({LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)});
    bool handled = false;
    // A context-popup handler that sets handled takes over, and neither menu appears.
    DoContextPopup(p, handled);
    if (handled) {
        Message.Result = 1;
        return;
    }
    TShellNode* node = nullptr;
    if (fromKeys) {
        node = GetSelectedNode();
        if (!node) return;
        const TRect r = node->DisplayRect(true);
        // The keyboard menu opens a quarter of the way into the selected node's text: a rect at
        // Left 20, Top 40, 80 by 16 gives (40, 44).
        p = {r.Left + r.Width() / 4, r.Top + r.Height() / 4};
    } else {
        // May be null when the click missed every node; AllowPopupMenu then refuses and Result is
        // left as is.
        node = dynamic_cast<TShellNode*>(GetNodeAt(p.X, p.Y));
    }
    if (!AllowPopupMenu(node)) return;
    const TPoint screen = ClientToScreen(p);
    // The message counts as handled from here, even when pmm_PopupMenu mode has no popup menu
    // assigned.
    Message.Result = 1;
    // In pmm_PopupMenu mode the application's popup menu is shown; any other mode shows the
    // shell's item menu.
    if (FPopupMenuMode == pmm_PopupMenu) {
        if (TPopupMenu* menu = GetPopupMenu()) {
            menu->SetPopupComponent(this);
            menu->Popup(screen.X, screen.Y);
        }
        return;
    }
    PopupSystemContextMenu(node, screen);
}

// A page per notch of the wheel; movement short of a notch (a fine-grained wheel) adds up.
void TShellTree::WMMouseWheel(TMessage& Message) {
    // The signed wheel delta is in the high word of WParam; the leftover from earlier messages is
    // kept.
    FWheelDelta += HiWordSigned(static_cast<LPARAM>(Message.WParam));
    // Positive deltas page up: 0 plus 300 pages up twice and keeps 60; a following -100 leaves -40
    // and does nothing.
    for (; FWheelDelta >= kWheelNotch; FWheelDelta -= kWheelNotch)
        Perform(WM_VSCROLL, SB_PAGEUP, 0);
    for (; FWheelDelta <= -kWheelNotch; FWheelDelta += kWheelNotch)
        Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    Message.Result = 1;
}

void TShellTree::FindPidlMessage(TMessage& Message) {
    TShellNode* node =
        FindPidl(reinterpret_cast<const ITEMIDLIST*>(Message.LParam), true, true, Message.WParam != 0);
    Message.Result = 0;
    if (!node) return;
    SetSelected(node);
    node->MakeVisible();
    Message.Result = 1;
}

void TShellTree::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CONTEXTMENU:
        WMContextMenu(Message);
        return;
    case WM_MOUSEWHEEL:
        // At design time the wheel falls through to the base class handler.
        if (GetComponentState().contains(csDesigning)) break;
        WMMouseWheel(Message);
        return;
    case WM_SHELLTREE_FINDPIDL:
        FindPidlMessage(Message);
        return;
    case CM_SHELLFOLDERCHANGED:
        FolderChangeMessage(Message);
        return;
    case WM_DEVICECHANGE:
        DeviceChangeWndProc(Message);
        return;
    }
    TCustomTreeView::Dispatch(Message);
}
