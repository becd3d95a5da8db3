// TPageControl and TTabSheet: tabs drawn in one row along the top or bottom edge in the classic look,
// scrolled by two arrow buttons when they don't fit, the active sheet filling the framed area beside them.
#include <algorithm>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"

namespace {
constexpr int32_t kTabTop = 2;     // room outside the unselected tabs (the selected one grows into it)
constexpr int32_t kTabPad = 6;     // blank on each side of a tab's caption
constexpr int32_t kSheetInset = 4; // between the frame and the sheet

// The height of the tab row for the font selected into C.
int32_t RowHeight(TCanvas* C) { return C->TextHeight("0") + 6; }

bool HoldsFocus(const TWinControl* Control) {
    if (Control->Focused()) return true;
    for (int32_t i = 0; i < Control->GetControlCount(); ++i)
        if (const auto* w = dynamic_cast<const TWinControl*>(Control->GetControl(i)); w && HoldsFocus(w))
            return true;
    return false;
}
} // namespace

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle += csAcceptsControls;
    FVisible = false;
}

TTabSheet::~TTabSheet() {
    if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) {
    if (Value == FPageControl) return;
    if (FPageControl) FPageControl->RemovePage(this);
    FPageControl = nullptr;
    SetParent(Value);
    if (Value) Value->InsertPage(this);
}

int32_t TTabSheet::GetPageIndex() const {
    if (!FPageControl) return -1;
    const auto& pages = FPageControl->FPages;
    return static_cast<int32_t>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetTabVisible(bool Value) {
    if (Value == FTabVisible) return;
    FTabVisible = Value;
    if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::SetText(const std::string& Value) {
    TWinControl::SetText(Value);
    if (FPageControl) FPageControl->Invalidate();
}

// The mouse can pass from a tab straight onto the sheet, which the page control doesn't see as leaving.
void TTabSheet::CMMouseEnter(TMessage& Message) {
    TWinControl::CMMouseEnter(Message);
    if (FPageControl) FPageControl->SetHotTab(-1);
}

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle += csAcceptsControls;
    FTabStop = true;
    SetBounds(0, 0, 289, 193);
}

// The sheets are freed with the control's other children after this part of it is gone.
TPageControl::~TPageControl() {
    for (TTabSheet* p : FPages)
        p->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

void TPageControl::InsertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    Page->FPageControl = this;
    if (!FActivePage)
        SetActivePage(Page);
    else
        Page->SetVisible(false);
    Realign();
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
    const auto it = std::find(FPages.begin(), FPages.end(), Page);
    if (it == FPages.end()) return;
    const size_t index = static_cast<size_t>(it - FPages.begin());
    FPages.erase(it);
    Page->FPageControl = nullptr;
    if (FActivePage == Page) {
        FActivePage = nullptr;
        if (!FPages.empty()) SetActivePage(FPages[std::min(index, FPages.size() - 1)]);
    }
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* Value) {
    if (Value && Value->FPageControl != this) return;
    if (Value == FActivePage) return;
    TTabSheet* old = FActivePage;
    FActivePage = Value;
    if (Value) {
        Value->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(),
                         DisplayRect().Height());
        Value->SetVisible(true);
        Value->BringToFront();
    }
    if (old) old->SetVisible(false);
    if (Value) ScrollTabIntoView(Value->GetPageIndex());
    Invalidate();
}

int32_t TPageControl::GetActivePageIndex() const { return FActivePage ? FActivePage->GetPageIndex() : -1; }

void TPageControl::SetActivePageIndex(int32_t Value) {
    SetActivePage(Value >= 0 && Value < GetPageCount() ? FPages[static_cast<size_t>(Value)] : nullptr);
}

void TPageControl::ChangeActivePage(TTabSheet* Page) {
    if (!Page || Page == FActivePage) return;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    SetActivePage(Page);
    if (OnChange) OnChange(this);
}

void TPageControl::SelectNextPage(bool GoForward) {
    const int32_t n = GetPageCount();
    if (n == 0) return;
    int32_t i = GetActivePageIndex();
    for (int32_t step = 0; step < n; ++step) {
        i = ((GoForward ? i + 1 : i - 1) % n + n) % n;
        if (FPages[static_cast<size_t>(i)]->GetTabVisible()) {
            ChangeActivePage(FPages[static_cast<size_t>(i)]);
            return;
        }
    }
}

void TPageControl::SetTabPosition(TTabPosition Value) {
    if (Value == FTabPosition) return;
    FTabPosition = Value;
    Realign();
    Invalidate();
}

void TPageControl::SetHotTrack(bool Value) {
    FHotTrack = Value;
    SetHotTab(-1);
}

void TPageControl::SetHotTab(int32_t Index) {
    if (Index == FHotTab) return;
    FHotTab = Index;
    Invalidate();
}

int32_t TPageControl::TabHeight() const {
    TBitmap scratch(1, 1);
    scratch.GetCanvas()->SetFont(FFont.get());
    return RowHeight(scratch.GetCanvas());
}

TRect TPageControl::DisplayRect() const {
    const int32_t row = kTabTop + TabHeight();
    const int32_t top = FTabPosition == tpTop ? row : 0;
    const int32_t bottom = FHeight - (FTabPosition == tpBottom ? row : 0);
    return Rect(kSheetInset, top + kSheetInset, std::max(FWidth - kSheetInset, kSheetInset),
                std::max(bottom - kSheetInset, top + kSheetInset));
}

int32_t TPageControl::TTabRow::Find(int32_t PageIndex) const {
    const auto it = std::find(pages.begin(), pages.end(), PageIndex);
    return it == pages.end() ? -1 : static_cast<int32_t>(it - pages.begin());
}

// The row keeps kTabTop free at both ends, where the active tab grows; with the arrows it ends that far
// before them. The first tab in view never goes past the one that brings the row's end into view.
TPageControl::TTabRow TPageControl::TabRow() const {
    TTabRow row;
    TBitmap scratch(1, 1);
    TCanvas* c = scratch.GetCanvas();
    c->SetFont(FFont.get());
    row.height = RowHeight(c);
    row.top = FTabPosition == tpTop ? kTabTop : FHeight - kTabTop - row.height;
    std::vector<int32_t> widths;
    for (int32_t i = 0; i < GetPageCount(); ++i)
        if (FPages[static_cast<size_t>(i)]->GetTabVisible()) {
            row.pages.push_back(i);
            widths.push_back(c->TextWidth(FPages[static_cast<size_t>(i)]->GetCaption()) + 2 * kTabPad);
        }
    const int32_t n = static_cast<int32_t>(widths.size());
    int32_t total = 0;
    for (int32_t w : widths)
        total += w;
    row.scrolls = kTabTop + total > FWidth - kTabTop;
    row.arrows = row.scrolls ? FWidth - 2 * (row.height - 1) : FWidth;
    row.limit = row.arrows - kTabTop;
    row.lastFirst = std::max(n - 1, 0);
    for (int32_t j = n - 1, tail = 0; j >= 0; --j) {
        tail += widths[static_cast<size_t>(j)];
        if (kTabTop + tail > row.limit) break;
        row.lastFirst = j;
    }
    row.first = row.scrolls ? std::clamp(FFirstTab, 0, row.lastFirst) : 0;
    int32_t x = kTabTop;
    for (int32_t j = 0; j < row.first; ++j)
        x -= widths[static_cast<size_t>(j)];
    for (int32_t w : widths) {
        row.left.push_back(x);
        x += w;
        row.right.push_back(x);
    }
    return row;
}

TRect TPageControl::TabRect(int32_t Index) const {
    const TTabRow row = TabRow();
    const int32_t j = row.Find(Index);
    if (j < 0) return {};
    return Rect(row.left[static_cast<size_t>(j)], row.top, row.right[static_cast<size_t>(j)],
                row.top + row.height);
}

int32_t TPageControl::TabAt(const TTabRow& Row, int32_t X, int32_t Y) const {
    if (Y < Row.top || Y >= Row.top + Row.height || X >= Row.arrows) return -1;
    for (size_t j = static_cast<size_t>(Row.first); j < Row.pages.size(); ++j)
        if (X >= Row.left[j] && X < Row.right[j]) return Row.pages[j];
    return -1;
}

bool TPageControl::IsTabShown(int32_t Index) const {
    const TTabRow row = TabRow();
    const int32_t j = row.Find(Index);
    return j >= row.first && row.right[static_cast<size_t>(j)] <= row.limit;
}

TRect TPageControl::ScrollButtonRect(bool GoForward) const { return ScrollButtonRect(TabRow(), GoForward); }

TRect TPageControl::ScrollButtonRect(const TTabRow& Row, bool GoForward) const {
    if (!Row.scrolls) return {};
    // Square buttons on the row's outer side, clear of the frame's line next to the row.
    const int32_t side = Row.height - 1;
    const int32_t left = Row.arrows + (GoForward ? side : 0);
    const int32_t top = Row.top + (FTabPosition == tpBottom ? 1 : 0);
    return Rect(left, top, left + side, top + side);
}

void TPageControl::ScrollTabs(int32_t First) {
    if (First == FFirstTab) return;
    FFirstTab = First;
    Invalidate();
}

// Scrolls the least that shows the whole tab, or puts it first where it is wider than the shown part.
void TPageControl::ScrollTabIntoView(int32_t Index) {
    const TTabRow row = TabRow();
    const int32_t j = row.Find(Index);
    if (j < 0 || !row.scrolls) return;
    int32_t first = std::min(row.first, j);
    const auto at = [&row](int32_t k) { return row.left[static_cast<size_t>(k)]; };
    while (first < j && row.right[static_cast<size_t>(j)] - (at(first) - at(row.first)) > row.limit)
        ++first;
    ScrollTabs(first);
}

void TPageControl::AlignControls(TControl* AControl) {
    const TRect r = DisplayRect();
    for (TTabSheet* p : FPages)
        p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    TCustomControl::AlignControls(AControl);
}

namespace {
// A raised box for a tab, open towards the sheets (at the bottom for a top tab, else at the top), its
// outer corners cut.
void DrawTabBox(TCanvas* c, const TRect& t, bool AtBottom) {
    auto line = [c](TColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        c->GetPen()->SetColor(color);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    if (!AtBottom) {
        line(clBtnHighlight, t.Left, t.Bottom - 1, t.Left, t.Top + 2);
        line(clBtnHighlight, t.Left + 1, t.Top + 1, t.Left + 2, t.Top);
        line(clBtnHighlight, t.Left + 2, t.Top, t.Right - 2, t.Top);
        line(clBtnShadow, t.Right - 2, t.Top + 1, t.Right - 2, t.Bottom);
        line(cl3DDkShadow, t.Right - 1, t.Top + 2, t.Right - 1, t.Bottom);
        c->SetPixels(t.Right - 2, t.Top + 1, cl3DDkShadow);
        return;
    }
    line(clBtnHighlight, t.Left, t.Top, t.Left, t.Bottom - 2);
    c->SetPixels(t.Left + 1, t.Bottom - 2, clBtnHighlight);
    line(clBtnShadow, t.Left + 2, t.Bottom - 2, t.Right - 2, t.Bottom - 2);
    line(cl3DDkShadow, t.Left + 2, t.Bottom - 1, t.Right - 2, t.Bottom - 1);
    line(clBtnShadow, t.Right - 2, t.Top, t.Right - 2, t.Bottom - 2);
    line(cl3DDkShadow, t.Right - 1, t.Top, t.Right - 1, t.Bottom - 2);
    c->SetPixels(t.Right - 2, t.Bottom - 2, cl3DDkShadow);
}
} // namespace

// A raised frame around the sheets; each tab a raised box open towards them, the active one two pixels
// larger and joined to the frame (at the bottom it covers both lines of the frame's lower edge). A tab
// only partly in view is cut off at the arrow buttons.
void TPageControl::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetColor(FColor);
    c->FillRect(GetClientRect());
    c->SetFont(FFont.get());
    const TTabRow row = TabRow();
    const bool atBottom = FTabPosition == tpBottom;
    const int32_t rowBottom = row.top + row.height;
    TRect frame = atBottom ? Rect(0, 0, FWidth, row.top) : Rect(0, rowBottom, FWidth, FHeight);
    Frame3D(c, frame, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(c, frame, cl3DLight, clBtnShadow, 1);
    for (size_t j = static_cast<size_t>(row.first); j < row.pages.size() && row.left[j] < row.arrows; ++j) {
        const TTabSheet* page = FPages[static_cast<size_t>(row.pages[j])];
        TRect t = Rect(row.left[j], row.top, row.right[j], rowBottom);
        const bool active = page == FActivePage;
        if (active) t = Rect(t.Left - 2, t.Top - 2, t.Right + 2, t.Bottom + (atBottom ? 2 : 1));
        c->GetBrush()->SetColor(FColor);
        c->FillRect(Rect(t.Left, t.Top, t.Right, t.Bottom));
        DrawTabBox(c, t, atBottom);
        TRect text = atBottom ? Rect(t.Left, t.Top + (active ? 1 : 0), t.Right, t.Bottom - (active ? 1 : 2))
                              : Rect(t.Left, t.Top + (active ? 1 : 2), t.Right, t.Bottom);
        const bool hot = FHotTrack && row.pages[j] == FHotTab;
        c->GetFont()->SetColor(hot ? clHotLight : FFont->GetColor());
        DrawText(c->GetHandle(), page->GetCaption().c_str(), -1, &text,
                 DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        if (active && Focused()) {
            TRect focus = atBottom ? Rect(t.Left + 3, t.Top + 2, t.Right - 3, t.Bottom - 3)
                                   : Rect(t.Left + 3, t.Top + 3, t.Right - 3, t.Bottom - 2);
            c->DrawFocusRect(focus);
        }
    }
    c->GetFont()->SetColor(FFont->GetColor());
    if (!row.scrolls) return;
    c->GetBrush()->SetColor(FColor);
    c->FillRect(atBottom ? Rect(row.arrows, row.top, FWidth, FHeight)
                         : Rect(row.arrows, 0, FWidth, rowBottom));
    using namespace platform::detail;
    DrawArrowButton(c, ScrollButtonRect(row, false), adLeft, FPressedArrow == 0, row.first > 0);
    DrawArrowButton(c, ScrollButtonRect(row, true), adRight, FPressedArrow == 1, row.first < row.lastFirst);
}

// A press on an arrow scrolls the row without taking the focus; a press on a tab (on the part in view)
// activates its page.
void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    const TTabRow row = TabRow();
    const TRect forward = ScrollButtonRect(row, true);
    const bool onArrows = row.scrolls && X >= row.arrows && Y >= forward.Top && Y < forward.Bottom;
    if (Button == mbLeft && onArrows) {
        FPressedArrow = X >= forward.Left ? 1 : 0;
        ScrollTabs(std::clamp(row.first + (FPressedArrow == 1 ? 1 : -1), 0, row.lastFirst));
        Invalidate();
    } else if (const int32_t index = TabAt(row, X, Y); Button == mbLeft && index >= 0) {
        if (CanFocus()) SetFocus();
        ChangeActivePage(FPages[static_cast<size_t>(index)]);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPageControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (FHotTrack) SetHotTab(TabAt(TabRow(), X, Y));
    TCustomControl::MouseMove(Shift, X, Y);
}

void TPageControl::CMMouseLeave(TMessage& Message) {
    SetHotTab(-1);
    TCustomControl::CMMouseLeave(Message);
}

void TPageControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (FPressedArrow >= 0) {
        FPressedArrow = -1;
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TPageControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_TAB && Shift.contains(ssCtrl)) {
        SelectNextPage(!Shift.contains(ssShift));
        Key = 0;
    }
}

// Ctrl+Tab turns the pages wherever the focus is inside the control (an edit on a sheet), not only
// while the control itself has it: the form hands the key to its children as a dialog key.
void TPageControl::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGKEY && Message.WParam == VK_TAB) {
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        if (shift.contains(ssCtrl) && GetShowing() && HoldsFocus(this)) {
            SelectNextPage(!shift.contains(ssShift));
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::Dispatch(Message);
}
