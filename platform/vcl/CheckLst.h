// TCheckListBox: the framework's list box with a check box at the start of every row. A click on a
// row's box toggles its check and raises OnClickCheck, then OnClick; Checked[i] set from code raises
// nothing.
#pragma once

#include <cstdint>

#include "platform/vcl/ListBox.h"

class TCheckListBox : public TCustomListBox {
  public:
    explicit TCheckListBox(TComponent* AOwner);
    bool GetChecked(int32_t Index) const { return GetItemMark(Index); }
    void SetChecked(int32_t Index, bool Value) { SetItemMark(Index, Value); }
    // Toggles row Index as a click on its box does: the check changes, then OnClickCheck and OnClick.
    void ToggleCheck(int32_t Index);

    TNotifyEvent OnClickCheck;

  protected:
    int32_t RowLeadWidth() override;
    void PaintRowLead(TCanvas* Canvas, int32_t Index, const TRect& Row) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
};
