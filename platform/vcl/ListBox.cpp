// TCustomListBox: rows of text drawn in the classic look, selection by mouse and keys, and the LB_*
// messages that hold its items.
#include "platform/vcl/ListBox.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ListControls.h"

namespace {
// Pixels between a row's lead area and its text.
constexpr int32_t kTextIndent = 2;
// Rows scrolled per wheel notch of 120 units.
constexpr int32_t kWheelRows = 3;
// Pixels per line step of the horizontal scroll bar.
constexpr int32_t kHorizontalLine = 8;
} // namespace

// --- TListBoxStrings -----------------------------------------------------------------------------------

int32_t TListBoxStrings::GetCount() const {
    // All item access goes through the list box's messages, so the count is the size of its entry
    // vector.
    return static_cast<int32_t>(FListBox->Perform(LB_GETCOUNT, 0, 0));
}

// Reads the text straight from the entry vector after the range check; the reference lasts only
// until entries change.
const std::string& TListBoxStrings::Get(int32_t Index) const {
    if (Index < 0 || Index >= GetCount())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return FListBox->FEntries[static_cast<size_t>(Index)].text;
}

// Replaces by delete and insert, keeping the item data. The new entry starts unselected, so when
// it was the current item SetItemIndex selects it again; in multi-select mode that call also
// clears every other selection.
void TListBoxStrings::Put(int32_t Index, const std::string& S) {
    const int32_t current = FListBox->GetItemIndex();
    TObject* data = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, data);
    if (current == Index) FListBox->SetItemIndex(Index);
}

// The item data is an LPARAM reinterpreted as the object pointer.
TObject* TListBoxStrings::GetObject(int32_t Index) const {
    const LRESULT r = FListBox->Perform(LB_GETITEMDATA, static_cast<WPARAM>(Index), 0);
    if (r == LB_ERR) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return reinterpret_cast<TObject*>(r);
}

void TListBoxStrings::PutObject(int32_t Index, TObject* AObject) {
    if (FListBox->Perform(LB_SETITEMDATA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject)) ==
        LB_ERR)
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

// LB_INSERTSTRING puts a negative index at the end, so Insert(-1) appends. Insert places at the
// given index even when Sorted is on.
void TListBoxStrings::Insert(int32_t Index, const std::string& S) {
    if (FListBox->Perform(LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str())) <
        0)
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

// An out-of-range index is ignored; the LB_ERR result is discarded.
void TListBoxStrings::Delete(int32_t Index) {
    FListBox->Perform(LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
}

void TListBoxStrings::Clear() { FListBox->Perform(LB_RESETCONTENT, 0, 0); }

// LB_ADDSTRING inserts at the sorted position when Sorted is on, so the returned index can be
// before the end.
int32_t TListBoxStrings::Add(const std::string& S) {
    const LRESULT r = FListBox->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
    if (r < 0) throw EOutOfMemory("Out of memory");
    return static_cast<int32_t>(r);
}

// FUpdating nests; Changed does nothing while it is above zero.
void TListBoxStrings::BeginUpdate() {
    TStrings::BeginUpdate();
    ++FListBox->FUpdating;
}

void TListBoxStrings::EndUpdate() {
    TStrings::EndUpdate();
    // The outermost EndUpdate runs the deferred Changed once: top clamp, scroll bars, repaint.
    if (--FListBox->FUpdating == 0) FListBox->Changed();
}

// --- TCustomListBox ------------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TListBoxStrings>(this)) {
    // Opaque control that takes double-clicks and captures the mouse while a button is down.
    FControlStyle = {csSetCaption, csDoubleClicks, csOpaque, csCaptureMouse};
    FColor = clWindow;
    FParentColor = false;
    FTabStop = true;
    SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() = default;

// Serves the LB_* messages and a few window messages from the entry vector and returns true when
// handled. WParam goes through intptr_t, so -1 arrives as a negative index; valid guards every
// read by index.
bool TCustomListBox::ListMessage(TMessage& m) {
    const int32_t count = static_cast<int32_t>(FEntries.size());
    const auto index = static_cast<int32_t>(static_cast<intptr_t>(m.WParam));
    const bool valid = index >= 0 && index < count;
    switch (m.Msg) {
    // Sorted insertion uses upper_bound, so an equal text goes after its equals: adding "b" to
    // "a","b","b" lands at 3. A null text is stored as empty.
    case LB_ADDSTRING: {
        const char* text = reinterpret_cast<const char*>(m.LParam);
        int32_t at = count;
        if (FSorted) {
            const std::string s = text ? text : "";
            at = static_cast<int32_t>(std::upper_bound(FEntries.begin(), FEntries.end(), s,
                                                       [](const std::string& v, const Entry& e) {
                                                           return TStringList::CompareStrings(v, e.text) < 0;
                                                       }) -
                                      FEntries.begin());
        }
        m.Result = InsertEntry(at, text);
        return true;
    }
    case LB_INSERTSTRING:
        m.Result = InsertEntry(index < 0 ? count : index, reinterpret_cast<const char*>(m.LParam));
        return true;
    // The result is the remaining count, or LB_ERR for a bad index.
    case LB_DELETESTRING:
        m.Result = DeleteEntry(index);
        return true;
    case LB_RESETCONTENT:
        ResetContent();
        return true;
    case LB_GETCOUNT:
        m.Result = count;
        return true;
    case LB_GETTEXTLEN:
        m.Result = valid ? static_cast<LRESULT>(FEntries[size_t(index)].text.size()) : LB_ERR;
        return true;
    // Copies the text and its terminator into the caller's buffer, which must hold LB_GETTEXTLEN
    // plus one bytes.
    case LB_GETTEXT:
        m.Result = LB_ERR;
        if (valid && m.LParam) {
            const std::string& t = FEntries[size_t(index)].text;
            std::memcpy(reinterpret_cast<char*>(m.LParam), t.c_str(), t.size() + 1);
            m.Result = static_cast<LRESULT>(t.size());
        }
        return true;
    case LB_GETITEMDATA:
        m.Result = valid ? FEntries[size_t(index)].data : LB_ERR;
        return true;
    case LB_SETITEMDATA:
        m.Result = valid ? 0 : LB_ERR;
        if (valid) FEntries[size_t(index)].data = m.LParam;
        return true;
    case LB_GETSEL:
        m.Result = valid ? (FEntries[size_t(index)].selected ? 1 : 0) : LB_ERR;
        return true;
    // LParam names the item, with -1 meaning all; WParam is the new flag. Single-select lists
    // refuse it. Naming an item also moves the caret there.
    case LB_SETSEL: {
        const auto which = static_cast<int32_t>(m.LParam);
        m.Result = LB_ERR;
        if (!FMultiSelect || which >= count || which < -1) return true;
        for (int32_t i = 0; i < count; ++i)
            if (which == -1 || i == which) FEntries[size_t(i)].selected = m.WParam != 0;
        if (which >= 0) FCurrent = which;
        m.Result = 0;
        Invalidate();
        return true;
    }
    // Multi-select lists refuse it. Every flag is cleared first, so an invalid index such as -1
    // leaves nothing selected and the caret at -1, yet still returns LB_ERR.
    case LB_SETCURSEL:
        m.Result = LB_ERR;
        if (FMultiSelect) return true;
        for (Entry& e : FEntries)
            e.selected = false;
        FCurrent = valid ? index : -1;
        if (valid) {
            FEntries[size_t(index)].selected = true;
            MakeVisible(index);
            m.Result = index;
        }
        Invalidate();
        return true;
    // The current item and the caret are both FCurrent.
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
        m.Result = FCurrent;
        return true;
    case LB_SETCARETINDEX:
        m.Result = valid ? 0 : LB_ERR;
        if (valid) FCurrent = index, MakeVisible(index), Invalidate();
        return true;
    case LB_GETSELCOUNT:
        m.Result = FMultiSelect ? std::count_if(FEntries.begin(), FEntries.end(),
                                                [](const Entry& e) { return e.selected; })
                                : LB_ERR;
        return true;
    case LB_GETTOPINDEX:
        m.Result = FTop;
        return true;
    case LB_SETTOPINDEX:
        SetTopIndex(index);
        m.Result = 0;
        return true;
    case LB_GETITEMHEIGHT:
        m.Result = GetItemHeight();
        return true;
    // A negative extent is treated as 0; the extent is the scrollable text width in pixels.
    case LB_SETHORIZONTALEXTENT:
        FExtent = std::max<int32_t>(0, static_cast<int32_t>(m.WParam));
        UpdateScrollBars();
        return true;
    case LB_GETHORIZONTALEXTENT:
        m.Result = FExtent;
        return true;
    // LParam packs signed x and y. The low word of the result is the item; the high word is 1 when
    // no item is there, and then the low word is the last item (0 when empty). Five items and a
    // click below them give MAKELPARAM(4, 1).
    case LB_ITEMFROMPOINT: {
        const TPoint p{LoWordSigned(m.LParam), HiWordSigned(m.LParam)};
        const int32_t at = ItemAtPos(p, true);
        const int32_t shown = at >= 0 ? at : std::max(count - 1, 0);
        m.Result = MAKELPARAM(shown, at >= 0 ? 0 : 1);
        return true;
    }
    case LB_GETITEMRECT:
        m.Result = valid ? 0 : LB_ERR;
        if (valid && m.LParam) *reinterpret_cast<TRect*>(m.LParam) = ItemRect(index);
        return true;
    // The canvas takes the control's font so row height and text measure the same font that Paint
    // uses.
    case WM_SETFONT:
        GetCanvas()->GetFont()->Assign(GetFont());
        UpdateScrollBars();
        Invalidate();
        return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
        Scrolled(m.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(m.WParam));
        return true;
    // The wheel delta is the high word of WParam, in units of 120 per notch. A delta of +240 moves
    // the top up 6 rows; 60 rounds to 0 rows.
    case WM_MOUSEWHEEL:
        SetTopIndex(FTop - HiWordSigned(static_cast<LPARAM>(m.WParam)) / 120 * kWheelRows);
        return true;
    // Asks the dialog code to leave arrow and character keys to the list.
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    }
    return false;
}

// Only messages that ListMessage does not serve reach the inherited dispatch.
void TCustomListBox::Dispatch(TMessage& Message) {
    if (!ListMessage(Message)) TCustomControl::Dispatch(Message);
}

// An index equal to the size appends. Current, anchor and pending indexes at or after the
// insertion point move up by one so they stay on the same item; -1 stays -1.
LRESULT TCustomListBox::InsertEntry(int32_t index, const char* text) {
    if (index < 0 || index > static_cast<int32_t>(FEntries.size())) return LB_ERR;
    FEntries.insert(FEntries.begin() + index, Entry{text ? text : "", 0, false});
    for (int32_t* i : {&FCurrent, &FAnchor, &FPendingSelect})
        if (*i >= index) ++*i;
    Changed();
    return index;
}

// Indexes after the removed item move down by one. One on the removed item becomes -1, except the
// multi-select caret, which stays at the same position clamped to the new last item: with 3 items,
// deleting 2 while the caret is 2 leaves the caret at 1. Returns the remaining count.
LRESULT TCustomListBox::DeleteEntry(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(FEntries.size())) return LB_ERR;
    FEntries.erase(FEntries.begin() + index);
    const int32_t count = static_cast<int32_t>(FEntries.size());
    for (int32_t* i : {&FCurrent, &FAnchor, &FPendingSelect}) {
        if (*i > index)
            --*i;
        else if (*i == index)
            *i = FMultiSelect && i == &FCurrent ? std::min(index, count - 1) : -1;
    }
    Changed();
    return count;
}

void TCustomListBox::ResetContent() {
    FEntries.clear();
    FCurrent = FAnchor = FPendingSelect = -1;
    FTop = 0;
    Changed();
}

// SetTopIndex re-clamps the top, so removing rows scrolls back to keep the last page full.
void TCustomListBox::Changed() {
    if (FUpdating > 0) return;
    SetTopIndex(FTop);
    UpdateScrollBars();
    Invalidate();
}

// Row height is the height of "Wg" in the control's font, at least 1 so divisions by it cannot be
// by zero.
int32_t TCustomListBox::GetItemHeight() {
    TCanvas* c = GetCanvas();
    c->GetFont()->Assign(GetFont());
    return std::max(c->TextHeight("Wg"), 1);
}

TRect TCustomListBox::RowArea() { return platform::detail::InsideBorder(GetClientRect(), FBorderStyle); }

// Counts whole rows only, at least 1: an area 93 px high with 13 px rows gives 7.
int32_t TCustomListBox::VisibleRows() { return std::max(RowArea().Height() / GetItemHeight(), 1); }

// The thread_local flag stops a nested call on the same thread while the bars are being set. The
// horizontal offset is clamped to 0 through extent minus width before the bars are given it.
void TCustomListBox::UpdateScrollBars() {
    static thread_local bool busy = false;
    if (busy || FUpdating > 0) return;
    busy = true;
    FLeftPixel = std::clamp(FLeftPixel, 0, std::max(FExtent - RowArea().Width(), 0));
    platform::detail::SetListScrollBars(this, static_cast<int32_t>(FEntries.size()), VisibleRows(), FTop,
                                        FExtent, RowArea().Width(), FLeftPixel);
    busy = false;
}

void TCustomListBox::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    UpdateScrollBars();
}

// ScrollTarget gets the current position, a line step (1 row, or 8 px horizontally) and a page
// (visible rows or area width), and returns false when nothing should move. Vertical moves go
// through SetTopIndex; horizontal ones are clamped here and set only the bar position.
void TCustomListBox::Scrolled(int32_t bar, uint16_t code) {
    SCROLLINFO info{};
    info.fMask = SIF_ALL;
    GetScrollBarInfo(bar, info);
    const bool vertical = bar == SB_VERT;
    int32_t pos = 0;
    if (!platform::detail::ScrollTarget(code, vertical ? FTop : FLeftPixel, vertical ? 1 : kHorizontalLine,
                                        vertical ? VisibleRows() : RowArea().Width(), info, pos))
        return;
    if (vertical) {
        SetTopIndex(pos);
        return;
    }
    FLeftPixel = std::clamp(pos, 0, std::max(FExtent - RowArea().Width(), 0));
    SCROLLINFO h{};
    h.fMask = SIF_POS;
    h.nPos = FLeftPixel;
    SetScrollBarInfo(SB_HORZ, h);
    Invalidate();
}

int32_t TCustomListBox::GetTopIndex() { return FTop; }

// The top is clamped so the last page stays full: 10 items with 7 visible allow at most top 3. An
// unchanged top skips the scroll bar update and the repaint.
void TCustomListBox::SetTopIndex(int32_t Value) {
    const int32_t top =
        std::clamp(Value, 0, std::max(static_cast<int32_t>(FEntries.size()) - VisibleRows(), 0));
    if (top == FTop) return;
    FTop = top;
    SCROLLINFO v{};
    v.fMask = SIF_POS;
    v.nPos = FTop;
    SetScrollBarInfo(SB_VERT, v);
    Invalidate();
}

// Scrolls as little as needed; an item below the view becomes the last visible row: item 12 with 7
// visible rows sets top 6.
void TCustomListBox::MakeVisible(int32_t index) {
    if (index < 0) return;
    if (index < FTop)
        SetTopIndex(index);
    else if (index >= FTop + VisibleRows())
        SetTopIndex(index - VisibleRows() + 1);
}

// Returns FCurrent, which in multi-select mode is the caret rather than a selection.
int32_t TCustomListBox::GetItemIndex() { return static_cast<int32_t>(Perform(LB_GETCURSEL, 0, 0)); }

// In multi-select mode every flag is cleared, then only Value is selected and it becomes the
// anchor for later Shift ranges; -1 just clears.
void TCustomListBox::SetItemIndex(int32_t Value) {
    if (!FMultiSelect) {
        Perform(LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
        return;
    }
    Perform(LB_SETSEL, 0, -1);
    if (Value >= 0 && Value < GetCount()) {
        Perform(LB_SETSEL, 1, Value);
        FAnchor = Value;
        MakeVisible(Value);
    }
}

bool TCustomListBox::GetSelected(int32_t Index) {
    const LRESULT r = Perform(LB_GETSEL, static_cast<WPARAM>(Index), 0);
    if (r == LB_ERR) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return r != 0;
}

// In single-select mode, false deselects only when Index is the current item.
void TCustomListBox::SetSelected(int32_t Index, bool Value) {
    if (Index < 0 || Index >= GetCount())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    if (FMultiSelect)
        Perform(LB_SETSEL, Value ? 1 : 0, Index);
    else if (Value)
        SetItemIndex(Index);
    else if (GetItemIndex() == Index)
        SetItemIndex(-1);
}

// Gives LB_ERR, that is -1, in single-select mode.
int32_t TCustomListBox::GetSelCount() { return static_cast<int32_t>(Perform(LB_GETSELCOUNT, 0, 0)); }

// Switching mode clears every flag, the caret and the anchor.
void TCustomListBox::SetMultiSelect(bool Value) {
    if (Value == FMultiSelect) return;
    FMultiSelect = Value;
    for (Entry& e : FEntries)
        e.selected = false;
    FCurrent = FAnchor = -1;
    Invalidate();
}

// Turning sorting off keeps the present order. Turning it on does a stable sort, with selection
// flags travelling with their entries; the caret and anchor reset, and a single-select list takes
// its caret back from the selected entry.
void TCustomListBox::SetSorted(bool Value) {
    if (Value == FSorted) return;
    FSorted = Value;
    if (!Value) return;
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const Entry& a, const Entry& b) {
        return TStringList::CompareStrings(a.text, b.text) < 0;
    });
    FCurrent = FAnchor = -1;
    if (!FMultiSelect)
        for (size_t i = 0; i < FEntries.size(); ++i)
            if (FEntries[i].selected) FCurrent = static_cast<int32_t>(i);
    Changed();
}

// Tab stops are measured in quarters of the width of "0" (see Paint); a negative value becomes 0.
void TCustomListBox::SetTabWidth(int32_t Value) {
    FTabWidth = std::max(Value, 0);
    Invalidate();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    Changed();
}

void TCustomListBox::ClearSelection() {
    if (FMultiSelect)
        Perform(LB_SETSEL, 0, -1);
    else
        SetItemIndex(-1);
}

void TCustomListBox::SelectAll() {
    if (FMultiSelect) Perform(LB_SETSEL, 1, -1);
}

// Walks from the end so deleting does not shift the indexes still to visit. The update bracket
// makes it one Changed.
void TCustomListBox::DeleteSelected() {
    FItems->BeginUpdate();
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        if (FEntries[size_t(i)].selected) FItems->Delete(i);
    FItems->EndUpdate();
}

// An out-of-range index reads as unmarked instead of throwing.
bool TCustomListBox::GetItemMark(int32_t Index) const {
    return Index >= 0 && Index < int32_t(FEntries.size()) && FEntries[size_t(Index)].mark;
}

void TCustomListBox::SetItemMark(int32_t Index, bool Value) {
    if (Index < 0 || Index >= int32_t(FEntries.size())) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    FEntries[size_t(Index)].mark = Value;
    Invalidate();
}

// Row under a point: area top 2, row height 13, top 4 and y 30 give 4 + 28/13 = 6. Above the rows
// or past the last item, Existing gives -1; otherwise it gives the top row or the count.
int32_t TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
    const TRect area = RowArea();
    const int32_t count = GetCount();
    if (Pos.Y < area.Top) return Existing ? -1 : FTop;
    const int32_t at = FTop + (Pos.Y - area.Top) / GetItemHeight();
    if (at < count) return at;
    return Existing ? -1 : count;
}

// Not limited to the visible rows: an item above the top gets a rectangle above the area.
TRect TCustomListBox::ItemRect(int32_t Index) {
    const TRect area = RowArea();
    const int32_t h = GetItemHeight();
    const int32_t top = area.Top + (Index - FTop) * h;
    return Rect(area.Left, top, area.Right, top + h);
}

// Selects from..to inclusive in either order and clears all others unless keepOthers is set.
// Returns whether any flag changed, which decides Click.
bool TCustomListBox::SelectRange(int32_t from, int32_t to, bool keepOthers) {
    if (from > to) std::swap(from, to);
    bool changed = false;
    for (int32_t i = 0; i < static_cast<int32_t>(FEntries.size()); ++i) {
        const bool in = i >= from && i <= to;
        const bool want = in || (keepOthers && FEntries[size_t(i)].selected);
        changed = changed || want != FEntries[size_t(i)].selected;
        FEntries[size_t(i)].selected = want;
    }
    return changed;
}

// Single-select: only index is selected, and it counts as a change only when the caret moves.
// Plain multi-select or Ctrl: a click toggles and a key only moves the caret, and both set the
// anchor. Shift with an anchor: the range from the anchor replaces the selection. Otherwise only
// index is selected and becomes the anchor.
bool TCustomListBox::SelectAt(int32_t index, TShiftState shift, bool fromKey) {
    if (index < 0 || index >= GetCount()) return false;
    bool changed = false;
    if (!FMultiSelect) {
        changed = index != FCurrent;
        for (size_t i = 0; i < FEntries.size(); ++i)
            FEntries[i].selected = int32_t(i) == index;
        FCurrent = index;
    } else if (!FExtendedSelect || shift.contains(ssCtrl)) {
        // Keys only move the caret; a click toggles the item.
        if (!fromKey) {
            FEntries[size_t(index)].selected = !FEntries[size_t(index)].selected;
            changed = true;
        }
        FCurrent = FAnchor = index;
    } else if (shift.contains(ssShift) && FAnchor >= 0) {
        changed = SelectRange(FAnchor, index, false);
        FCurrent = index;
    } else {
        changed = SelectRange(index, index, false);
        FCurrent = FAnchor = index;
    }
    MakeVisible(FCurrent);
    Invalidate();
    return changed;
}

// The selection changes on the press, except for a double-click press. In an extended multi-select
// list that drags automatically, a plain press on a selected item is held in FPendingSelect until
// release, so a drag can start with the whole selection.
void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        FPendingSelect = -1;
        const int32_t at = ItemAtPos({X, Y}, true);
        const bool plain = !Shift.contains(ssShift) && !Shift.contains(ssCtrl);
        if (at >= 0 && !Shift.contains(ssDouble)) {
            // A press on a selected item of a dragged list keeps the selection for the drag.
            if (FMultiSelect && FExtendedSelect && plain && FEntries[size_t(at)].selected &&
                FDragMode == dmAutomatic) {
                FPendingSelect = at;
                FCurrent = FAnchor = at;
                Invalidate();
            } else if (SelectAt(at, Shift, false)) {
                Click();
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// A deferred press with no drag in between selects only that item, as a plain click would have.
void TCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button == mbLeft && FPendingSelect >= 0) {
        const int32_t at = FPendingSelect;
        FPendingSelect = -1;
        if (SelectAt(at, {}, false)) Click();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// The inherited handler runs first and may zero Key. With no caret, Up and Down both reach row 0.
// Page Down from row 2 with 7 visible goes to 8. Navigation keys are consumed; Space toggles the
// caret item in multi-select mode without consuming the key.
void TCustomListBox::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    const int32_t count = GetCount();
    if (Key == 0 || count == 0) return;
    int32_t at = FCurrent;
    switch (Key) {
    case VK_UP:
        at = std::max(at - 1, 0);
        break;
    case VK_DOWN:
        at = std::min(at + 1, count - 1);
        break;
    case VK_HOME:
        at = 0;
        break;
    case VK_END:
        at = count - 1;
        break;
    case VK_PRIOR:
        at = std::max(at - VisibleRows() + 1, 0);
        break;
    case VK_NEXT:
        at = std::min(std::max(at, 0) + VisibleRows() - 1, count - 1);
        break;
    case VK_SPACE:
        if (FMultiSelect && FCurrent >= 0) {
            FEntries[size_t(FCurrent)].selected = !FEntries[size_t(FCurrent)].selected;
            Invalidate();
            Click();
        }
        return;
    default:
        return;
    }
    if (SelectAt(at, Shift, true)) Click();
    Key = 0;
}

// Forwarded as WM_SETFONT so the canvas font, scroll bars and paint follow the new font.
void TCustomListBox::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    Perform(WM_SETFONT, 0, 1);
}

// The focus rectangle depends on Focused, so the rows repaint on entering and on leaving.
void TCustomListBox::DoEnter() {
    Invalidate();
    TCustomControl::DoEnter();
}

void TCustomListBox::DoExit() {
    Invalidate();
    TCustomControl::DoExit();
}

// Clipping to the row area keeps rows and horizontally scrolled text off the border. The tab stop
// is FTabWidth quarters of the width of "0": 32 with a 7 px "0" gives 56 px. Rows paint from the
// top until one starts below the area. Text shifts left by the horizontal offset, and the current
// row gets a focus rectangle while focused.
void TCustomListBox::Paint() {
    TCanvas* c = GetCanvas();
    platform::detail::PaintListFrame(c, GetClientRect(), FColor, FBorderStyle);
    const TRect area = RowArea();
    HDC dc = c->GetHandle();
    const int32_t saved = SaveDC(dc);
    IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
    c->GetFont()->Assign(GetFont());
    const int32_t tab = static_cast<int32_t>(Round(FTabWidth * c->TextWidth("0") * 0.25));
    c->GetBrush()->SetStyle(bsClear);
    for (int32_t i = FTop; i < GetCount(); ++i) {
        const TRect row = ItemRect(i);
        if (row.Top >= area.Bottom) break;
        const Entry& e = FEntries[size_t(i)];
        TColor text = FEnabled ? GetFont()->GetColor() : clGrayText;
        if (e.selected) {
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(clHighlight);
            c->FillRect(row);
            c->GetBrush()->SetStyle(bsClear);
            text = clHighlightText;
        }
        c->GetFont()->SetColor(text);
        PaintRowLead(c, i, row);
        const int32_t x = row.Left + RowLeadWidth() + kTextIndent - FLeftPixel;
        if (FTabWidth > 0)
            TabbedTextOut(dc, x, row.Top, e.text.c_str(), int32_t(e.text.size()), 1, &tab, x);
        else
            c->TextOut(x, row.Top, e.text);
        if (i == FCurrent && Focused()) c->DrawFocusRect(row);
    }
    // Restores the clip region saved before the rows were drawn.
    RestoreDC(dc, saved);
}
