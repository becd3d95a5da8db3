// A list box whose horizontal scroll extent follows its widest item, so that a horizontal scroll bar
// shows exactly when an item is wider than the box: the project manager's list of image paths.
#pragma once

#include <cstdint>

#include "platform/vcl/ListBox.h"

class TTextListBox : public TCustomListBox {
  public:
    using TCustomListBox::TCustomListBox;
    // The width in pixels of the widest item as last measured (0 for an empty list).
    int32_t GetWidestItemWidth() const { return FWidestItemWidth; }
    void WndProc(TMessage& Message) override;

  private:
    // The item's text with one "x" of margin, measured with the canvas (through the tab stop when
    // TabWidth is set).
    int32_t ItemWidth(int32_t Index);
    void SetHorizontalExtent();
    void ResetHorizontalExtent();

    int32_t FWidestItemWidth = 0;
};
