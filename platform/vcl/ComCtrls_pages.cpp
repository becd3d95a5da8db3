// TPageControl and TTabSheet: tabs drawn along the top edge in the classic look, the active sheet
// filling the framed area below them.
#include <algorithm>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"

namespace {
constexpr int32_t kTabTop = 2;     // room above the unselected tabs (the selected one rises into it)
constexpr int32_t kTabPad = 6;     // blank on each side of a tab's caption
constexpr int32_t kSheetInset = 4; // between the frame and the sheet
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

int32_t TPageControl::TabHeight() const {
    TBitmap scratch(1, 1);
    scratch.GetCanvas()->SetFont(FFont.get());
    return scratch.GetCanvas()->TextHeight("0") + 6;
}

TRect TPageControl::DisplayRect() const {
    const int32_t top = kTabTop + TabHeight();
    return Rect(kSheetInset, top + kSheetInset, std::max(FWidth - kSheetInset, kSheetInset),
                std::max(FHeight - kSheetInset, top + kSheetInset));
}

TRect TPageControl::TabRect(int32_t Index) const {
    TBitmap scratch(1, 1);
    TCanvas* c = scratch.GetCanvas();
    c->SetFont(FFont.get());
    int32_t x = kTabTop;
    for (int32_t i = 0; i < GetPageCount(); ++i) {
        const TTabSheet* p = FPages[static_cast<size_t>(i)];
        if (!p->GetTabVisible()) {
            if (i == Index) return {};
            continue;
        }
        const int32_t w = c->TextWidth(p->GetCaption()) + 2 * kTabPad;
        if (i == Index) return Rect(x, kTabTop, x + w, kTabTop + TabHeight());
        x += w;
    }
    return {};
}

void TPageControl::AlignControls(TControl* AControl) {
    const TRect r = DisplayRect();
    for (TTabSheet* p : FPages)
        p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    TCustomControl::AlignControls(AControl);
}

// A raised frame around the sheets; each tab a raised box open at the bottom, the active one two pixels
// larger and joined to the frame.
void TPageControl::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetColor(FColor);
    c->FillRect(GetClientRect());
    c->SetFont(FFont.get());
    const int32_t frameTop = kTabTop + TabHeight();
    TRect frame = Rect(0, frameTop, FWidth, FHeight);
    Frame3D(c, frame, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(c, frame, cl3DLight, clBtnShadow, 1);
    auto line = [c](TColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        c->GetPen()->SetColor(color);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    for (int32_t i = 0; i < GetPageCount(); ++i) {
        TRect t = TabRect(i);
        if (t.Left >= t.Right) continue;
        const bool active = FPages[static_cast<size_t>(i)] == FActivePage;
        if (active) t = Rect(t.Left - 2, t.Top - 2, t.Right + 2, t.Bottom + 1);
        c->GetBrush()->SetColor(FColor);
        c->FillRect(Rect(t.Left, t.Top, t.Right, t.Bottom));
        line(clBtnHighlight, t.Left, t.Bottom - 1, t.Left, t.Top + 2);
        line(clBtnHighlight, t.Left + 1, t.Top + 1, t.Left + 2, t.Top);
        line(clBtnHighlight, t.Left + 2, t.Top, t.Right - 2, t.Top);
        line(clBtnShadow, t.Right - 2, t.Top + 1, t.Right - 2, t.Bottom);
        line(cl3DDkShadow, t.Right - 1, t.Top + 2, t.Right - 1, t.Bottom);
        c->SetPixels(t.Right - 2, t.Top + 1, cl3DDkShadow);
        TRect text = Rect(t.Left, t.Top + (active ? 1 : 2), t.Right, t.Bottom);
        DrawText(c->GetHandle(), FPages[static_cast<size_t>(i)]->GetCaption().c_str(), -1, &text,
                 DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        if (active && Focused()) {
            TRect focus = Rect(t.Left + 3, t.Top + 3, t.Right - 3, t.Bottom - 2);
            c->DrawFocusRect(focus);
        }
    }
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button == mbLeft)
        for (int32_t i = 0; i < GetPageCount(); ++i) {
            const TRect t = TabRect(i);
            if (X >= t.Left && X < t.Right && Y >= t.Top && Y < t.Bottom) {
                if (CanFocus()) SetFocus();
                ChangeActivePage(FPages[static_cast<size_t>(i)]);
                break;
            }
        }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPageControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_TAB && Shift.contains(ssCtrl)) {
        SelectNextPage(!Shift.contains(ssShift));
        Key = 0;
    }
}
