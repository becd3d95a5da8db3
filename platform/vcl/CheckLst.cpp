// TCheckListBox: the rows' check boxes, drawn in the classic look left of the text, and the click on them.
#include "platform/vcl/CheckLst.h"

#include <algorithm>

#include "platform/vcl/ListControls.h"

namespace {
constexpr int32_t kBox = 13;
constexpr int32_t kBoxMargin = 2;
} // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

int32_t TCheckListBox::RowLeadWidth() { return kBox + 2 * kBoxMargin; }

void TCheckListBox::PaintRowLead(TCanvas* Canvas, int32_t Index, const TRect& Row) {
    // The box keeps the list's colour behind it even on a selected row, as the platform draws it.
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(GetColor());
    Canvas->FillRect(Rect(Row.Left, Row.Top, Row.Left + RowLeadWidth(), Row.Bottom));
    Canvas->GetBrush()->SetStyle(bsClear);
    const int32_t y = Row.Top + std::max((Row.Height() - kBox) / 2, 0);
    platform::detail::DrawCheckBox(Canvas, Row.Left + kBoxMargin, y,
                                   GetChecked(Index) ? cbChecked : cbUnchecked, GetEnabled(), false);
}

void TCheckListBox::ToggleCheck(int32_t Index) {
    SetChecked(Index, !GetChecked(Index));
    if (OnClickCheck) OnClickCheck(this);
    Click();
}

void TCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    const int32_t at = ItemAtPos({X, Y}, true);
    const bool onBox =
        Button == mbLeft && at >= 0 && !Shift.contains(ssDouble) && X < ItemRect(at).Left + RowLeadWidth();
    if (!onBox) {
        TCustomListBox::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (CanFocus() && !Focused()) SetFocus();
    SetItemIndex(at);
    ToggleCheck(at);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}
