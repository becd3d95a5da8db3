// TCustomTreeView: rows of the shown nodes drawn in the classic look (dotted lines, boxed +/- buttons,
// state and normal images, highlighted text), scrolling, the mouse and keys, check boxes and the
// in-place editor of node texts.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ListControls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeView.h"

namespace {
// Layout adds this on both sides of the measured text, so a text 40 pixels wide gets a textW of
// 44, and PaintNodeText draws it 2 pixels in from the left of that span.
constexpr int32_t kTextPad = 2;  // on each side of a node's text, inside its highlight
constexpr int32_t kImageGap = 2; // after an image
// The button box runs from bx - 4 to bx + 4, so it is 9 pixels square. GetHitTestInfoAt accepts
// clicks up to 5 pixels from its centre.
constexpr int32_t kButtonHalf = 4;
// One wheel step of 120 scrolls this many rows.
constexpr int32_t kWheelRows = 3;
// The pixel step of one line on the horizontal scroll bar. The vertical bar steps by one row.
constexpr int32_t kHorizontalLine = 8;
// The delay between releasing a second click on the selected node's text and the start of the
// edit. A double click within it cancels the edit.
constexpr uint32_t kEditDelayMs = 500;

// The tree's own state images: 0 empty, 1 an empty check box, 2 a checked one (13 x 13 in 16 x 16).
void DrawCheckImage(TBitmap* b, int32_t index) {
    // The fuchsia fill is the mask colour StateImageList passes to AddMasked, so it ends up
    // transparent. Image 0 is therefore fully transparent.
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, 16, 16));
    if (index == 0) return;
    c->GetBrush()->SetColor(clWindow);
    c->FillRect(Rect(1, 1, 14, 14));
    c->GetBrush()->SetColor(clGrayText);
    c->FrameRect(Rect(1, 1, 14, 14));
    if (index == 1) return;
    // The tick: down from (4, 6) to (6, 8), then up to (10, 4), three pixels thick.
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t i = 0; i <= 2; ++i)
            c->SetPixels(4 + i, 6 + i + k, clWindowText);
        // Second stroke: for k = 0 it covers (7,7), (8,6), (9,5) and (10,4). Each k moves both
        // strokes one pixel down.
        for (int32_t i = 1; i <= 4; ++i)
            c->SetPixels(6 + i, 8 - i + k, clWindowText);
    }
}
} // namespace

// The in-place editor: Enter keeps the text, Escape drops it, leaving the editor keeps it.
class TTreeEdit : public TCustomEdit {
  public:
    // The tree owns the editor as a component, so it is freed with the tree. Because its parent is
    // the tree, the bounds BeginEditNode gives it are in the tree's client coordinates.
    explicit TTreeEdit(TCustomTreeView* Tree) : TCustomEdit(Tree), FTree(Tree) {
        SetVisible(false);
        SetParent(Tree);
    }

  protected:
    void Dispatch(TMessage& Message) override {
        // This claims all keys, so Enter and Escape reach KeyDown below instead of being used by
        // the form for dialog navigation.
        if (Message.Msg == WM_GETDLGCODE) {
            Message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
            return;
        }
        TCustomEdit::Dispatch(Message);
    }
    void KeyDown(uint16_t& Key, TShiftState Shift) override {
        if (Key == VK_RETURN || Key == VK_ESCAPE) {
            const bool cancel = Key == VK_ESCAPE;
            // The key is cleared first so that neither the base edit nor anything after it acts on
            // it. EndEditNode hides the editor and hands focus back to the tree.
            Key = 0;
            FTree->EndEditNode(cancel);
            return;
        }
        TCustomEdit::KeyDown(Key, Shift);
    }
    void DoExit() override {
        // When EndEditNode itself moves the focus away, FEditNode is already null, so this nested
        // call returns at once.
        TCustomEdit::DoExit();
        FTree->EndEditNode(false);
    }

  private:
    TCustomTreeView* FTree;
};

// Offsets are in content coordinates, from the left of the rows before horizontal scrolling.
// Painting adds x0 = RowArea().Left - FLeftPixel. A width of zero means the node has no state
// image or no normal image.
struct TCustomTreeView::RowLayout {
    int32_t buttonX = 0; // the node's line column (the centre of its button)
    bool column = false; // the node has a line column (not a top-level node without ShowRoot)
    int32_t stateX = 0, stateW = 0;
    int32_t imageX = 0, imageW = 0;
    int32_t textX = 0, textW = 0;
};

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
    FControlStyle = {csCaptureMouse, csDoubleClicks, csOpaque, csClickEvents};
    FColor = clWindow;
    FParentColor = false;
    FTabStop = true;
    // The edit timer is owned by the tree. It stays disabled until MouseUp arms it after a second
    // click on the selected node's text.
    FEditTimer = new TTimer(this);
    FEditTimer->SetEnabled(false);
    FEditTimer->SetInterval(kEditDelayMs);
    FEditTimer->OnTimer = [this](TObject*) { EditTimerFired(); };
    SetBounds(0, 0, 121, 97);
}

TCustomTreeView::~TCustomTreeView() {
    // csDestroying is set before Clear. NodeDeleting then raises no OnDeletion, and LayoutChanged
    // skips relayout while the nodes are freed.
    SetComponentStateItem(csDestroying, true);
    FItems->Clear();
}

TTreeNode* TCustomTreeView::CreateNode() { return new TTreeNode(FItems.get()); }

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
    bool allow = true;
    if (OnExpanding) OnExpanding(this, Node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) {
    if (OnExpanded) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
    bool allow = true;
    if (OnCollapsing) OnCollapsing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
    if (OnCollapsed) OnCollapsed(this, Node);
}

bool TCustomTreeView::CanChange(TTreeNode* Node) {
    bool allow = true;
    if (OnChanging) OnChanging(this, Node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
    if (OnChange) OnChange(this, Node);
}

bool TCustomTreeView::CanEdit(TTreeNode* Node) {
    // ReadOnly refuses the edit without OnEditing being asked.
    bool allow = !FReadOnly;
    if (allow && OnEditing) OnEditing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Edit(const TTVItem& Item) {
    // A null text means the edit was cancelled, so the node keeps its text. Otherwise OnEdited
    // gets a copy it may change, and the node takes the result.
    if (!Item.pszText || !Item.hItem) return;
    std::string s = *Item.pszText;
    if (OnEdited) OnEdited(this, Item.hItem, s);
    Item.hItem->SetText(s);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
    if (OnDeletion) OnDeletion(this, Node);
}

void TCustomTreeView::GetImageIndex(TTreeNode* Node) {
    if (OnGetImageIndex) OnGetImageIndex(this, Node);
}

void TCustomTreeView::GetSelectedIndex(TTreeNode* Node) {
    if (OnGetSelectedIndex) OnGetSelectedIndex(this, Node);
}

// Called for each node being freed. It drops every pointer the tree holds to the node so that
// later paints, timers and edits never reach it. The editor is hidden without OnEdited, and a
// selected node simply becomes unselected here, with no event raised.
void TCustomTreeView::NodeDeleting(TTreeNode* Node) {
    if (FEditNode == Node) {
        FEditNode = nullptr;
        if (FEdit) FEdit->SetVisible(false);
    }
    if (FEditPending == Node) FEditPending = nullptr;
    if (FSelected == Node) FSelected = nullptr;
    if (FHotNode == Node) FHotNode = nullptr;
    if (!GetComponentState().contains(csDestroying)) Delete(Node);
    // Only marks the rows stale. The next EnsureRows rebuilds them once the node has left its
    // list.
    FRowsValid = false;
}

// --- properties ----------------------------------------------------------------------------------------

void TCustomTreeView::SetSelected(TTreeNode* Value) { SelectNode(Value); }

TTreeNode* TCustomTreeView::GetTopItem() {
    EnsureRows();
    // With no rows FTopRow is 0, so this returns null.
    return FTopRow < static_cast<int32_t>(FRows.size()) ? FRows[static_cast<size_t>(FTopRow)] : nullptr;
}

void TCustomTreeView::SetTopItem(TTreeNode* Value) {
    // Only nodes on a shown row can become the top item. ScrollRows clamps, so with 10 rows and 4
    // visible a node on row 8 ends up third, under a top row of 6.
    const int32_t row = RowOf(Value);
    if (row >= 0) ScrollRows(row - FTopRow);
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
    FImages = Value;
    // FreeNotification makes Notification clear the pointer when the list is freed. The image
    // width moves the text and can raise the row height, so layout is redone.
    if (Value) Value->FreeNotification(this);
    LayoutChanged();
}

void TCustomTreeView::SetStateImages(TCustomImageList* Value) {
    FStateImages = Value;
    if (Value) Value->FreeNotification(this);
    LayoutChanged();
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FStateImages) FStateImages = nullptr;
    // The editor and timer are owned by the tree. Clearing them here keeps the null checks in
    // MouseDown, MouseUp, ScrollRows and BeginEditNode correct while the tree is destroyed.
    if (AComponent == FEdit) FEdit = nullptr;
    if (AComponent == FEditTimer) FEditTimer = nullptr;
}

void TCustomTreeView::SetIndent(int32_t Value) {
    // The indent is at least 1 pixel.
    FIndent = std::max(Value, 1);
    LayoutChanged();
}

void TCustomTreeView::SetShowButtons(bool Value) {
    // Buttons and lines take no room in Layout, so a repaint is enough. ShowRoot, Indent and
    // BorderStyle move the rows, so they relayout.
    FShowButtons = Value;
    Invalidate();
}

void TCustomTreeView::SetShowLines(bool Value) {
    FShowLines = Value;
    Invalidate();
}

void TCustomTreeView::SetShowRoot(bool Value) {
    FShowRoot = Value;
    LayoutChanged();
}

void TCustomTreeView::SetHideSelection(bool Value) {
    FHideSelection = Value;
    Invalidate();
}

void TCustomTreeView::SetRowSelect(bool Value) {
    FRowSelect = Value;
    Invalidate();
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
    FBorderStyle = Value;
    LayoutChanged();
}

void TCustomTreeView::SetCheckBoxStyle(bool Value) {
    if (Value == FCheckBoxes) return;
    FCheckBoxes = Value;
    // Walks every node, collapsed or not. Turning the style on keeps checked nodes (2) and makes
    // all others unchecked (1). Turning it off sets every state index to -1.
    for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNext())
        n->FStateIndex = Value ? (n->FStateIndex == 2 ? 2 : 1) : -1;
    LayoutChanged();
}

TCustomImageList* TCustomTreeView::StateImageList() {
    // Assigned StateImages come before the built-in check boxes. The built-in list is made once,
    // on first need, with images 0 to 2 matching the state indices.
    if (FStateImages) return FStateImages;
    if (!FCheckBoxes) return nullptr;
    if (!FCheckImages) {
        FCheckImages = std::make_unique<TCustomImageList>(nullptr, 16, 16);
        for (int32_t i = 0; i < 3; ++i) {
            TBitmap b;
            b.SetSize(16, 16);
            DrawCheckImage(&b, i);
            FCheckImages->AddMasked(&b, clFuchsia);
        }
    }
    return FCheckImages.get();
}

// --- layout --------------------------------------------------------------------------------------------

TCanvas* TCustomTreeView::MeasureCanvas() {
    // The font is copied on each call, so a change to the tree's font takes effect at the next
    // measurement without being tracked.
    if (!FMeasure) FMeasure = std::make_unique<TBitmap>(1, 1);
    TCanvas* c = FMeasure->GetCanvas();
    c->GetFont()->Assign(GetFont());
    return c;
}

int32_t TCustomTreeView::RowHeight() {
    TCanvas* c = MeasureCanvas();
    // For example, a text height of 13 gives 16. With 16-pixel images it becomes max(16, 17) = 17.
    int32_t h = c->TextHeight("Wg") + 3;
    if (FImages) h = std::max(h, FImages->GetHeight() + 1);
    if (TCustomImageList* s = StateImageList()) h = std::max(h, s->GetHeight() + 1);
    return h;
}

TRect TCustomTreeView::RowArea() { return platform::detail::InsideBorder(GetClientRect(), FBorderStyle); }

// At least 1, even when the area is shorter than a row, so paging and the top-row clamp always
// have a page.
int32_t TCustomTreeView::VisibleRowCount() { return std::max(RowArea().Height() / RowHeight(), 1); }

TCustomTreeView::RowLayout TCustomTreeView::Layout(const TTreeNode* Node) {
    RowLayout l;
    // With ShowRoot the level counts one extra. With FIndent 19 a top-level node gets level 1, a
    // button at 19 - 9 = 10 and its parts from x 19. Without ShowRoot it gets level 0, no line
    // column and parts from x 0.
    const int32_t level = Node->GetLevel() + (FShowRoot ? 1 : 0);
    l.column = level > 0;
    l.buttonX = level * FIndent - FIndent / 2;
    int32_t x = level * FIndent;
    // Room for a state image is made only when the node has a state index. Nodes without one have
    // their image and text further left.
    if (TCustomImageList* s = StateImageList(); s && Node->FStateIndex >= 0) {
        l.stateX = x;
        l.stateW = s->GetWidth();
        x += l.stateW;
    }
    if (FImages) {
        l.imageX = x;
        l.imageW = FImages->GetWidth();
        x += l.imageW + kImageGap;
    }
    l.textX = x;
    l.textW = MeasureCanvas()->TextWidth(Node->FText) + 2 * kTextPad;
    return l;
}

// Depth-first traversal with an explicit stack. Children are pushed in reverse so they come out in
// order. Only expanded nodes push their children, so FRows holds exactly the shown nodes, top to
// bottom.
void TCustomTreeView::EnsureRows() {
    if (FRowsValid) return;
    FRows.clear();
    FContentWidth = 0;
    std::vector<TTreeNode*> stack(FItems->FRoots.rbegin(), FItems->FRoots.rend());
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        FRows.push_back(n);
        const RowLayout l = Layout(n);
        // The content width is the widest right edge of any shown text. It sets the horizontal
        // scroll range.
        FContentWidth = std::max(FContentWidth, l.textX + l.textW);
        if (n->FExpanded) stack.insert(stack.end(), n->FChildren.rbegin(), n->FChildren.rend());
    }
    FRowsValid = true;
    // The clamp keeps the last page full. With 10 rows and 4 visible the top row is at most 6, and
    // with fewer rows than fit it is 0.
    FTopRow = std::clamp(FTopRow, 0, std::max(static_cast<int32_t>(FRows.size()) - VisibleRowCount(), 0));
}

void TCustomTreeView::LayoutChanged() {
    FRowsValid = false;
    // Between BeginUpdate and EndUpdate, or during destruction, the rows are only marked stale.
    // The next EnsureRows caller rebuilds them.
    if (FItems->FUpdateCount > 0 || GetComponentState().contains(csDestroying)) return;
    EnsureRows();
    UpdateScrollBars();
    Invalidate();
}

int32_t TCustomTreeView::RowOf(const TTreeNode* Node) {
    EnsureRows();
    auto it = std::find(FRows.begin(), FRows.end(), Node);
    // Returns -1 for a node hidden under a collapsed ancestor or not in this tree.
    return it == FRows.end() ? -1 : static_cast<int32_t>(it - FRows.begin());
}

TRect TCustomTreeView::NodeRect(const TTreeNode* Node, bool TextOnly) {
    const int32_t row = RowOf(Node);
    // A hidden node gets an empty rectangle. Rows above the top row get a top above the area.
    if (row < 0) return {};
    const TRect area = RowArea();
    const int32_t h = RowHeight();
    const int32_t top = area.Top + (row - FTopRow) * h;
    if (!TextOnly) return Rect(area.Left, top, area.Right, top + h);
    const RowLayout l = Layout(Node);
    const int32_t left = area.Left - FLeftPixel + l.textX;
    return Rect(left, top, left + l.textW, top + h);
}

void TCustomTreeView::UpdateScrollBars() {
    // A call made while one is running (WMSize also calls this) returns at once.
    static thread_local bool busy = false;
    if (busy) return;
    busy = true;
    EnsureRows();
    // The left offset may not go past the overflow of the content beyond the area width.
    FLeftPixel = std::clamp(FLeftPixel, 0, std::max(FContentWidth - RowArea().Width(), 0));
    platform::detail::SetListScrollBars(this, static_cast<int32_t>(FRows.size()), VisibleRowCount(), FTopRow,
                                        FContentWidth, RowArea().Width(), FLeftPixel);
    busy = false;
}

void TCustomTreeView::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    // A new height changes VisibleRowCount, so the rows are rebuilt and FTopRow is clamped again
    // through UpdateScrollBars.
    FRowsValid = false;
    UpdateScrollBars();
}

void TCustomTreeView::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    LayoutChanged();
}

void TCustomTreeView::ScrollRows(int32_t Rows) {
    EnsureRows();
    // The same clamp as in EnsureRows. When it leaves the top row unchanged, nothing is done.
    const int32_t top =
        std::clamp(FTopRow + Rows, 0, std::max(static_cast<int32_t>(FRows.size()) - VisibleRowCount(), 0));
    if (top == FTopRow) return;
    FTopRow = top;
    SCROLLINFO v{};
    v.fMask = SIF_POS;
    v.nPos = FTopRow;
    SetScrollBarInfo(SB_VERT, v);
    // An edit in progress ends, keeping its text, because the editor does not move with its row.
    if (FEdit && FEditNode) EndEditNode(false);
    Invalidate();
}

void TCustomTreeView::Scrolled(int32_t Bar, uint16_t Code) {
    SCROLLINFO info{};
    info.fMask = SIF_ALL;
    GetScrollBarInfo(Bar, info);
    const bool vertical = Bar == SB_VERT;
    int32_t pos = 0;
    // ScrollTarget turns the scroll code into a position. The line step is one row or 8 pixels,
    // and the page is the visible rows or the area width. A false result means there is nothing to
    // do.
    if (!platform::detail::ScrollTarget(Code, vertical ? FTopRow : FLeftPixel, vertical ? 1 : kHorizontalLine,
                                        vertical ? VisibleRowCount() : RowArea().Width(), info, pos))
        return;
    if (vertical) {
        ScrollRows(pos - FTopRow);
        return;
    }
    FLeftPixel = std::clamp(pos, 0, std::max(FContentWidth - RowArea().Width(), 0));
    SCROLLINFO h{};
    h.fMask = SIF_POS;
    h.nPos = FLeftPixel;
    SetScrollBarInfo(SB_HORZ, h);
    Invalidate();
}

void TCustomTreeView::ScrollIntoView(TTreeNode* Node) {
    if (!Node) return;
    std::vector<TTreeNode*> chain;
    for (TTreeNode* p = Node->FParent; p; p = p->FParent)
        chain.push_back(p);
    // Ancestors are expanded from the top down. If OnExpanding refuses any of them, the node stays
    // hidden and nothing scrolls.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!(*it)->FExpanded && !ExpandNode(*it)) return;
    const int32_t row = RowOf(Node);
    if (row < 0) return;
    const int32_t rows = VisibleRowCount();
    // Scrolls as little as needed. With top row 0 and 5 rows visible, row 7 gives ScrollRows(3),
    // so row 7 becomes the last shown.
    if (row < FTopRow)
        ScrollRows(row - FTopRow);
    else if (row >= FTopRow + rows)
        ScrollRows(row - rows + 1 - FTopRow);
}

// --- changes -------------------------------------------------------------------------------------------

bool TCustomTreeView::SelectNode(TTreeNode* Node) {
    // Selecting the selected node again raises no events. A null node is allowed and clears the
    // selection through OnChanging and OnChange.
    if (Node == FSelected) return true;
    if (!CanChange(Node)) return false;
    FSelected = Node;
    if (Node) ScrollIntoView(Node);
    Invalidate();
    Change(Node);
    // OnChange may have selected another node. AutoExpand then leaves this one alone.
    if (Node && FAutoExpand && FSelected == Node) ExpandNode(Node);
    return true;
}

bool TCustomTreeView::ExpandNode(TTreeNode* Node) {
    if (!Node) return false;
    if (Node->FExpanded) return true;
    // With neither the button nor children there is nothing to expand, and OnExpanding is not
    // asked.
    if (!Node->FHasChildren && Node->FChildren.empty()) return false;
    if (!CanExpand(Node)) return false;
    // OnExpanding may add the children only now, so emptiness is checked again after CanExpand.
    if (Node->FChildren.empty()) {
        // Nothing to show after all: the button goes.
        Node->FHasChildren = false;
        LayoutChanged();
        return false;
    }
    // Expanded is set and the rows are rebuilt before OnExpanded, so the handler sees the new
    // rows.
    Node->FExpanded = true;
    LayoutChanged();
    Expand(Node);
    return true;
}

bool TCustomTreeView::CollapseNode(TTreeNode* Node) {
    // A node that is not expanded counts as collapsed already.
    if (!Node || !Node->FExpanded) return true;
    if (!CanCollapse(Node)) return false;
    Node->FExpanded = false;
    // A selection inside the collapsed branch moves to the collapsed node. OnChange is raised, but
    // OnChanging is not asked.
    if (FSelected && FSelected->HasAsParent(Node)) {
        FSelected = Node;
        Change(Node);
    }
    LayoutChanged();
    Collapse(Node);
    return true;
}

void TCustomTreeView::FullExpand() {
    // Iterates a copy, so handlers that add or remove top-level nodes while nodes expand do not
    // disturb the loop.
    const std::vector<TTreeNode*> roots = FItems->FRoots;
    for (TTreeNode* n : roots)
        n->Expand(true);
}

void TCustomTreeView::FullCollapse() {
    for (TTreeNode* n : FItems->FRoots)
        n->Collapse(true);
}

void TCustomTreeView::SortList(std::vector<TTreeNode*>& List, const TTVCompare& SortProc, intptr_t Data,
                               bool Recurse) {
    // SortProc comes first, then OnCompare, then AnsiCompareText, which ignores case. A handler
    // that leaves Compare untouched makes the pair equal.
    auto compare = [&](TTreeNode* a, TTreeNode* b) {
        if (SortProc) return SortProc(a, b, Data);
        int32_t r = 0;
        if (OnCompare)
            OnCompare(this, a, b, Data, r);
        else
            r = AnsiCompareText(a->FText, b->FText);
        return r;
    };
    // The stable sort keeps nodes that compare equal in their old order.
    std::stable_sort(List.begin(), List.end(), [&](TTreeNode* a, TTreeNode* b) { return compare(a, b) < 0; });
    if (Recurse)
        for (TTreeNode* n : List)
            SortList(n->FChildren, SortProc, Data, true);
    // Runs at every level of a recursive sort. Each call rebuilds the rows unless an update is in
    // progress.
    LayoutChanged();
}

bool TCustomTreeView::CustomSort(const TTVCompare& SortProc, intptr_t Data, bool Recurse) {
    SortList(FItems->FRoots, SortProc, Data, Recurse);
    return true;
}

void TCustomTreeView::ToggleState(TTreeNode* Node) {
    if (!FCheckBoxes || !Node) return;
    // Every state other than 2 becomes 2 (checked), and 2 becomes 1.
    Node->FStateIndex = Node->FStateIndex == 2 ? 1 : 2;
    Invalidate();
    StateChanged(Node);
}

// --- hit tests, mouse and keys -------------------------------------------------------------------------

THitTests TCustomTreeView::GetHitTestInfoAt(int32_t X, int32_t Y) {
    const TRect area = RowArea();
    // The area checks come first, in the order above, below, left, right, so a corner point
    // reports above or below.
    if (Y < area.Top) return {htAbove};
    if (Y >= area.Bottom) return {htBelow};
    if (X < area.Left) return {htToLeft};
    if (X >= area.Right) return {htToRight};
    TTreeNode* node = GetNodeAt(X, Y);
    if (!node) return {htNowhere};
    const RowLayout l = Layout(node);
    // cx is the content x, so the parts of Layout compare directly. The button is tested before
    // the state image, image and text.
    const int32_t cx = X - area.Left + FLeftPixel;
    // With buttonX 10, any cx from 5 to 15 hits the button.
    if (l.column && FShowButtons && node->FHasChildren && std::abs(cx - l.buttonX) <= kButtonHalf + 1)
        return {htOnButton};
    if (l.stateW && cx >= l.stateX && cx < l.stateX + l.stateW) return {htOnStateIcon, htOnItem};
    if (l.imageW && cx >= l.imageX && cx < l.imageX + l.imageW) return {htOnIcon, htOnItem};
    if (cx >= l.textX && cx < l.textX + l.textW) return {htOnLabel, htOnItem};
    if (cx >= l.textX + l.textW) return {htOnRight};
    return {htOnIndent};
}

// Only Y is used. Any X inside the area picks the node of that row.
TTreeNode* TCustomTreeView::GetNodeAt(int32_t X, int32_t Y) {
    const TRect area = RowArea();
    if (Y < area.Top || Y >= area.Bottom) return nullptr;
    EnsureRows();
    // With area.Top 2, row height 17 and Y 42, this is FTopRow + 2.
    const int32_t row = FTopRow + (Y - area.Top) / RowHeight();
    return row < static_cast<int32_t>(FRows.size()) ? FRows[static_cast<size_t>(row)] : nullptr;
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TTreeNode* node = GetNodeAt(X, Y);
    const THitTests hit = GetHitTestInfoAt(X, Y);
    if (Button == mbLeft) {
        // Read before the click takes the focus, so the click that focuses the tree never arms an
        // edit.
        const bool wasSelected = node && node == FSelected && Focused();
        if (CanFocus() && !Focused()) SetFocus();
        // Any left press drops an armed edit. Only a press that arms it again leads to editing.
        FEditPending = nullptr;
        if (FEditTimer) FEditTimer->SetEnabled(false);
        if (node && hit.contains(htOnButton)) {
            node->FExpanded ? CollapseNode(node) : ExpandNode(node);
        } else if (node && hit.contains(htOnStateIcon) && !Shift.contains(ssDouble)) {
            // Only the first press of a double click toggles, so the box changes once.
            ToggleState(node);
        } else if (node && (hit.contains(htOnItem) || FRowSelect)) {
            if (Shift.contains(ssDouble)) {
                // The double click (OnDblClick came first) opens or closes the node.
                node->FExpanded ? CollapseNode(node) : ExpandNode(node);
            } else {
                SelectNode(node);
                // A second click on the label of the node that was already selected and focused
                // arms the edit. MouseUp starts the timer.
                if (wasSelected && hit.contains(htOnLabel)) FEditPending = node;
            }
        }
    } else if (Button == mbRight && node && FRightClickSelect) {
        // With RightClickSelect a right press selects before the base MouseDown and any context
        // menu.
        SelectNode(node);
    }
    // The base handler runs last, so OnMouseDown sees the new selection or expansion.
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // The delay counts from the release of the second click.
    if (Button == mbLeft && FEditPending && FEditTimer) FEditTimer->SetEnabled(true);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomTreeView::DblClick() {
    FEditPending = nullptr;
    if (FEditTimer) FEditTimer->SetEnabled(false);
    TCustomControl::DblClick();
}

void TCustomTreeView::EditTimerFired() {
    FEditTimer->SetEnabled(false);
    TTreeNode* node = FEditPending;
    FEditPending = nullptr;
    // The edit starts only if the armed node is still selected.
    if (node && node == FSelected) BeginEditNode(node);
}

void TCustomTreeView::KeyDown(uint16_t& Key, TShiftState Shift) {
    // The base handler runs first, so OnKeyDown can set Key to 0 and stop the built-in handling.
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0) return;
    EnsureRows();
    TTreeNode* sel = FSelected;
    TTreeNode* to = nullptr;
    const int32_t row = sel ? RowOf(sel) : -1;
    const int32_t last = static_cast<int32_t>(FRows.size()) - 1;
    auto rowNode = [&](int32_t r) {
        // Clamps to the shown rows and returns null when there are none. With nothing selected,
        // row is -1 and the page keys go to row 0.
        return last < 0 ? nullptr : FRows[static_cast<size_t>(std::clamp(r, 0, last))];
    };
    switch (Key) {
    case VK_UP:
        to = sel ? sel->GetPrevVisible() : rowNode(0);
        break;
    case VK_DOWN:
        to = sel ? sel->GetNextVisible() : rowNode(0);
        break;
    case VK_HOME:
        to = rowNode(0);
        break;
    case VK_END:
        to = rowNode(last);
        break;
    case VK_PRIOR:
        // Moves one page less one row. From row 10 with 5 rows visible this selects row 6. VK_NEXT
        // goes the same distance down.
        to = rowNode(row - VisibleRowCount() + 1);
        break;
    case VK_NEXT:
        to = rowNode(row + VisibleRowCount() - 1);
        break;
    case VK_LEFT:
        // Left collapses an expanded node; otherwise it selects the parent. A top-level node has
        // none, so the selection stays.
        if (sel && sel->FExpanded)
            CollapseNode(sel);
        else if (sel)
            to = sel->FParent;
        break;
    case VK_RIGHT:
        // Right expands a collapsed node; otherwise it selects the first child, if there is one.
        if (sel && !sel->FExpanded)
            ExpandNode(sel);
        else if (sel)
            to = sel->GetFirstChild();
        break;
    case VK_ADD:
        ExpandNode(sel);
        break;
    case VK_SUBTRACT:
        CollapseNode(sel);
        break;
    case VK_MULTIPLY:
        // Expands the whole branch under the selection, through the node's Expand.
        if (sel) sel->Expand(true);
        break;
    case VK_F2:
        BeginEditNode(sel);
        break;
    case VK_SPACE:
        ToggleState(sel);
        break;
    case VK_APPS:
        // An LParam of -1 marks a menu asked for from the keyboard. Dispatch places it at the
        // selected node.
        Perform(WM_CONTEXTMENU, 0, -1);
        break;
    case VK_F10:
        // Only Shift+F10 opens the menu. A plain F10 is left unconsumed.
        if (!Shift.contains(ssShift)) return;
        Perform(WM_CONTEXTMENU, 0, -1);
        break;
    default:
        // Keys the tree does not handle are left unconsumed.
        return;
    }
    // Keys that name a target select it through SelectNode, which OnChanging may refuse. The key
    // counts as used either way.
    if (to) SelectNode(to);
    Key = 0;
}

void TCustomTreeView::DoEnter() {
    // The highlight colours depend on the focus, so entering and leaving repaint.
    Invalidate();
    TCustomControl::DoEnter();
}

void TCustomTreeView::DoExit() {
    Invalidate();
    TCustomControl::DoExit();
}

void TCustomTreeView::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        Scrolled(Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(Message.WParam));
        return;
    case WM_MOUSEWHEEL:
        // A positive delta scrolls up. A delta of -240 gives 240 / 120 * 3 = 6 rows down. Integer
        // division drops deltas under 120.
        ScrollRows(-HiWordSigned(static_cast<LPARAM>(Message.WParam)) / 120 * kWheelRows);
        return;
    case WM_GETDLGCODE:
        // Asks for the arrow keys and characters, so they reach KeyDown instead of moving the
        // focus.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_CONTEXTMENU:
        if (Message.LParam == -1) {
            // From the keyboard: the menu opens at the selected node.
            if (!FSelected) return;
            // The menu opens a quarter of the way into the selected node's text. Without a
            // selection, no menu opens.
            const TRect r = FSelected->DisplayRect(true);
            const TPoint s = ClientToScreen({r.Left + r.Width() / 4, r.Top + r.Height() / 4});
            Message.LParam = MAKELPARAM(s.X, s.Y);
        }
        break;
    }
    TCustomControl::Dispatch(Message);
}

// --- editing -------------------------------------------------------------------------------------------

bool TCustomTreeView::IsEditing() const { return FEditNode != nullptr; }

bool TCustomTreeView::BeginEditNode(TTreeNode* Node) {
    // Editing the node already being edited counts as success. A null node returns false.
    if (!Node || FEditNode == Node) return FEditNode == Node && Node;
    // An edit of another node ends first and keeps its text.
    EndEditNode(false);
    if (!CanEdit(Node)) return false;
    ScrollIntoView(Node);
    if (!FEdit) FEdit = new TTreeEdit(this);
    const TRect r = Node->DisplayRect(true);
    // A zero height means there is no shown row to put the editor on.
    if (r.Height() == 0) return false;
    FEdit->SetFont(GetFont());
    // The width is the text plus 24, at least 60, but no more than the room left to the area's
    // right edge (at least 20). A textW of 44 gives 68; with r.Left 150 and the right edge at 200
    // it gives 50.
    const int32_t width = std::min(std::max(r.Width() + 24, 60), std::max(RowArea().Right - r.Left, 20));
    FEdit->SetBounds(r.Left, r.Top - 1, width, r.Height() + 2);
    FEdit->SetText(Node->FText);
    // Set before the editor is shown, so PaintNode from here on leaves this node's text to the
    // editor.
    FEditNode = Node;
    FEdit->SetVisible(true);
    FEdit->SetFocus();
    FEdit->SelectAll();
    return true;
}

void TCustomTreeView::EndEditNode(bool Cancel) {
    TTreeNode* node = FEditNode;
    if (!node) return;
    // Cleared before focus moves, so the DoExit of the editor calls back into a function that
    // returns at once.
    FEditNode = nullptr;
    // The text is read while the editor still holds it. Without an editor the node's own text is
    // used.
    const std::string text = FEdit ? FEdit->GetText() : node->FText;
    if (FEdit) FEdit->SetVisible(false);
    if (CanFocus() && GetShowing()) SetFocus();
    // A cancelled edit passes a null text, so Edit leaves the node unchanged.
    Edit(TTVItem{node, Cancel ? nullptr : &text});
    Invalidate();
}

// --- painting ------------------------------------------------------------------------------------------

void TCustomTreeView::Paint() {
    TCanvas* c = GetCanvas();
    // The frame paints the background first. A pre-paint handler that sets DefaultDraw false skips
    // the rows and the post-paint stage.
    platform::detail::PaintListFrame(c, GetClientRect(), FColor, FBorderStyle);
    EnsureRows();
    if (!TreeStage(c, cdPrePaint)) return;
    const TRect area = RowArea();
    HDC dc = c->GetHandle();
    const int32_t saved = SaveDC(dc);
    // Clipping keeps partly shown rows and wide texts off the border.
    IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
    try {
        const int32_t h = RowHeight();
        for (int32_t row = FTopRow; row < static_cast<int32_t>(FRows.size()); ++row) {
            // Painting stops at the first row that starts below the area. The last row may be cut
            // off by the clip.
            if (area.Top + (row - FTopRow) * h >= area.Bottom) break;
            PaintNode(c, FRows[static_cast<size_t>(row)], row);
        }
    } catch (...) {
        // A handler that throws must not leave the surface clipped for the paints that follow.
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
    TreeStage(c, cdPostPaint);
}

bool TCustomTreeView::TreeStage(TCanvas* Canvas, TCustomDrawStage Stage) {
    if (!IsCustomDrawn(dtControl, Stage)) return true;
    // Handlers start from the tree's font and a solid brush of its background colour.
    Canvas->GetFont()->Assign(GetFont());
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(FColor);
    return CustomDraw(GetClientRect(), Stage);
}

bool TCustomTreeView::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) {
    switch (Target) {
    case dtControl:
        // The plain events have only a pre-paint stage. The advanced ones take both stages.
        return OnAdvancedCustomDraw || (Stage == cdPrePaint && OnCustomDraw);
    case dtItem:
        return OnAdvancedCustomDrawItem || (Stage == cdPrePaint && OnCustomDrawItem);
    default:
        return false;
    }
}

bool TCustomTreeView::CustomDraw(const TRect& ARect, TCustomDrawStage Stage) {
    bool defaultDraw = true;
    // Both handlers share one flag, so the advanced handler sees what the plain one left.
    if (Stage == cdPrePaint && OnCustomDraw) OnCustomDraw(this, ARect, defaultDraw);
    if (OnAdvancedCustomDraw) OnAdvancedCustomDraw(this, ARect, Stage, defaultDraw);
    return defaultDraw;
}

bool TCustomTreeView::CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                                     bool& PaintImages) {
    bool defaultDraw = true;
    // Reset on each call, so a node left without images by one stage starts with images at the
    // next.
    PaintImages = true;
    if (Stage == cdPrePaint && OnCustomDrawItem) OnCustomDrawItem(this, Node, State, defaultDraw);
    if (OnAdvancedCustomDrawItem)
        OnAdvancedCustomDrawItem(this, Node, State, Stage, PaintImages, defaultDraw);
    return defaultDraw;
}

// Focus in the editor counts, so the node being edited keeps its focused highlight.
bool TCustomTreeView::ShowsFocus() { return Focused() || (FEdit && FEdit->Focused()); }

TCustomDrawState TCustomTreeView::NodeState(const TTreeNode* Node) {
    TCustomDrawState state;
    if (Node == FSelected) state += cdsSelected;
    if (Node == FSelected && ShowsFocus()) state += cdsFocused;
    if (!FEnabled) state += cdsDisabled;
    if (Node == FHotNode) state += cdsHot;
    if (FCheckBoxes && Node->FStateIndex == 2) state += cdsChecked;
    return state;
}

void TCustomTreeView::PrepareItemCanvas(TCanvas* Canvas, const TTreeNode* Node) {
    const bool focused = ShowsFocus();
    // The highlight shows while the tree has the focus, or always when HideSelection is off.
    // Without focus it is drawn in clBtnFace with the normal text colour.
    const bool highlight = Node == FSelected && (focused || !FHideSelection);
    Canvas->GetFont()->Assign(GetFont());
    if (!FEnabled) Canvas->GetFont()->SetColor(clGrayText);
    if (highlight && focused) Canvas->GetFont()->SetColor(clHighlightText);
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(!highlight ? FColor : focused ? clHighlight : clBtnFace);
}

void TCustomTreeView::PaintLines(TCanvas* Canvas, TTreeNode* Node, const RowLayout& L, const TRect& Row) {
    HDC dc = Canvas->GetHandle();
    const COLORREF grey = ColorToRGB(clGrayText);
    // x0 is the left of the content, shifted by the horizontal scroll.
    const int32_t x0 = RowArea().Left - FLeftPixel;
    const int32_t mid = Row.Top + Row.Height() / 2;
    // Dotted: every other pixel, on a grid fixed to the content so scrolling keeps the pattern.
    auto dotH = [&](int32_t xa, int32_t xb, int32_t y) {
        // Parity counts from x0, so the dots stay put while scrolling. With x0 2, x 10 and y 5 the
        // sum is odd and the pixel is skipped.
        for (int32_t x = xa; x < xb; ++x)
            if (((x - x0) + y) % 2 == 0) SetPixel(dc, x, y, grey);
    };
    auto dotV = [&](int32_t x, int32_t ya, int32_t yb) {
        for (int32_t y = ya; y < yb; ++y)
            if (((x - x0) + y) % 2 == 0) SetPixel(dc, x, y, grey);
    };
    const int32_t bx = x0 + L.buttonX;
    // The horizontal line runs from the button column to the first part the node shows.
    dotH(bx, x0 + (L.stateW ? L.stateX : L.imageW ? L.imageX : L.textX), mid);
    const bool firstRoot = !Node->FParent && Node->GetIndex() == 0;
    // The first top-level node starts its vertical line at the middle. A last sibling ends it just
    // below the middle.
    dotV(bx, firstRoot ? mid : Row.Top, Node->GetNextSibling() ? Row.Bottom : mid + 1);
    // The lines of the ancestors that have siblings still to come pass through this row.
    for (TTreeNode* a = Node->FParent; a; a = a->FParent) {
        const RowLayout la = Layout(a);
        // Ancestors without a line column, that is, top-level ones without ShowRoot, draw no line.
        if (la.column && a->GetNextSibling()) dotV(x0 + la.buttonX, Row.Top, Row.Bottom);
    }
}

void TCustomTreeView::PaintNode(TCanvas* Canvas, TTreeNode* Node, int32_t Row) {
    const TRect area = RowArea();
    const int32_t h = RowHeight();
    const TRect row =
        Rect(area.Left, area.Top + (Row - FTopRow) * h, area.Right, area.Top + (Row - FTopRow + 1) * h);
    // The state is taken before the canvas is prepared. A pre-paint result of false skips the
    // node's default painting and its post-paint stage.
    const TCustomDrawState state = NodeState(Node);
    PrepareItemCanvas(Canvas, Node);
    bool paintImages = true;
    if (IsCustomDrawn(dtItem, cdPrePaint) && !CustomDrawItem(Node, state, cdPrePaint, paintImages)) return;
    // The text takes the font and brush the handlers left on the canvas; the buttons change the brush.
    TFont font;
    TBrush brush;
    font.Assign(Canvas->GetFont());
    brush.Assign(Canvas->GetBrush());
    const RowLayout l = Layout(Node);
    PaintNodeGlyphs(Canvas, Node, l, row, paintImages);
    // The editor covers the node being edited, so its text is left out.
    if (Node != FEditNode) {
        Canvas->GetFont()->Assign(&font);
        Canvas->GetBrush()->Assign(&brush);
        PaintNodeText(Canvas, Node, l, row);
    }
    if (!IsCustomDrawn(dtItem, cdPostPaint)) return;
    // The post-paint handler again starts from the default font and brush, not from what the
    // glyphs left.
    PrepareItemCanvas(Canvas, Node);
    CustomDrawItem(Node, state, cdPostPaint, paintImages);
}

void TCustomTreeView::PaintNodeGlyphs(TCanvas* Canvas, TTreeNode* Node, const RowLayout& L, const TRect& Row,
                                      bool PaintImages) {
    const int32_t h = Row.Height();
    const int32_t x0 = RowArea().Left - FLeftPixel;
    const int32_t mid = Row.Top + h / 2;
    if (FShowLines && L.column) PaintLines(Canvas, Node, L, Row);
    // With bx 10 and mid 8 the box is Rect(6, 4, 15, 13). The minus runs from x 8 to 12, since
    // LineTo leaves out the end point. A collapsed node adds the upright stroke of the plus.
    if (FShowButtons && L.column && Node->FHasChildren) {
        const int32_t bx = x0 + L.buttonX;
        const TRect box =
            Rect(bx - kButtonHalf, mid - kButtonHalf, bx + kButtonHalf + 1, mid + kButtonHalf + 1);
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clWindow);
        Canvas->FillRect(box);
        Canvas->GetBrush()->SetColor(clGrayText);
        Canvas->FrameRect(box);
        Canvas->GetPen()->SetColor(clWindowText);
        Canvas->MoveTo(bx - 2, mid);
        Canvas->LineTo(bx + 3, mid);
        if (!Node->FExpanded) {
            Canvas->MoveTo(bx, mid - 2);
            Canvas->LineTo(bx, mid + 3);
        }
    }
    if (TCustomImageList* states = StateImageList(); states && L.stateW)
        states->Draw(Canvas, x0 + L.stateX, Row.Top + (h - states->GetHeight()) / 2, Node->FStateIndex,
                     FEnabled);
    if (!FImages || !PaintImages) return;
    const bool selected = Node == FSelected;
    // Asked on every paint before the index is read, so handlers can set the node's image index
    // just in time.
    if (OnGetImageIndex) GetImageIndex(Node);
    if (selected && OnGetSelectedIndex) GetSelectedIndex(Node);
    const int32_t index = selected ? Node->FSelectedIndex : Node->FImageIndex;
    const int32_t y = Row.Top + (h - FImages->GetHeight()) / 2;
    FImages->Draw(Canvas, x0 + L.imageX, y, index, FEnabled);
    // The overlay is drawn on top of the image, at the same place.
    if (Node->FOverlayIndex >= 0)
        FImages->Draw(Canvas, x0 + L.imageX, y, FImages->GetOverlayImage(Node->FOverlayIndex), FEnabled);
}

// A solid brush fills the text's highlight (the whole rest of the row with RowSelect); with the
// tree's own colour that leaves the row as it was.
void TCustomTreeView::PaintNodeText(TCanvas* Canvas, TTreeNode* Node, const RowLayout& L, const TRect& Row) {
    const int32_t x0 = RowArea().Left - FLeftPixel;
    const TRect text =
        Rect(x0 + L.textX, Row.Top, FRowSelect ? Row.Right : x0 + L.textX + L.textW, Row.Bottom);
    // A clear brush left by a handler keeps whatever is under the text. The brush is then made
    // clear so the text is drawn without a background box.
    if (Canvas->GetBrush()->GetStyle() != bsClear) Canvas->FillRect(text);
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->TextOut(text.Left + kTextPad, Row.Top + (Row.Height() - Canvas->TextHeight("Wg")) / 2,
                    Node->FText);
    // The focus rectangle shows only while the tree itself has the focus, not the editor.
    if (Node == FSelected && Focused()) Canvas->DrawFocusRect(text);
}

void TCustomTreeView::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    TTreeNode* node = nullptr;
    // Only the node's image, state image or text makes it hot, or its whole row with RowSelect.
    if (FHotTrack && (FRowSelect || GetHitTestInfoAt(X, Y).contains(htOnItem))) node = GetNodeAt(X, Y);
    SetHotNode(node);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomTreeView::CMMouseLeave(TMessage& Message) {
    SetHotNode(nullptr);
    TCustomControl::CMMouseLeave(Message);
}

// Only custom drawing shows which node is hot (cdsHot).
void TCustomTreeView::SetHotNode(TTreeNode* Node) {
    if (Node == FHotNode) return;
    FHotNode = Node;
    // Only custom-draw item handlers show hot nodes, so the tree repaints just when one is
    // assigned.
    if (IsCustomDrawn(dtItem, cdPrePaint)) Invalidate();
}
