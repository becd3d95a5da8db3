// What the drawn list controls (list box, tree view) share: the sunken frame around their rows and
// the arithmetic of their scroll bars.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

namespace platform::detail {

// The classic 13 x 13 check box with its top-left corner at X, Y.
void DrawCheckBox(TCanvas* Canvas, int32_t X, int32_t Y, TCheckBoxState State, bool Enabled, bool Pressed);

// The client rectangle inside the 2-pixel sunken border of bsSingle (never inside out).
TRect InsideBorder(TRect Client, TBorderStyle Border);
// Fills the client area with Color and draws the border.
void PaintListFrame(TCanvas* Canvas, TRect Client, TColor Color, TBorderStyle Border);
// The position a scroll code moves to from Pos: Line and Page steps, the thumb's track position, the
// ends of the range in Info; false for codes that move nothing.
bool ScrollTarget(uint16_t Code, int32_t Pos, int32_t Line, int32_t Page, const SCROLLINFO& Info,
                  int32_t& Target);
// Sets the vertical bar to Rows rows with PageRows shown from Top, and the horizontal one to Width
// pixels with PageWidth shown from Left.
void SetListScrollBars(TWinControl* Control, int32_t Rows, int32_t PageRows, int32_t Top, int32_t Width,
                       int32_t PageWidth, int32_t Left);

} // namespace platform::detail
