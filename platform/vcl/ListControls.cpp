/*
 * Helpers shared by the drawn list controls. InsideBorder and PaintListFrame use the same 2-pixel
 * frame for bsSingle. ScrollTarget turns a scroll bar code into a target position and leaves any
 * clamping to the caller. SetListScrollBars sets both bars, one counted in rows and the other in
 * pixels.
 */
#include "platform/vcl/ListControls.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"

namespace platform::detail {

namespace {
constexpr int32_t kBorder = 2;
}

TRect InsideBorder(TRect Client, TBorderStyle Border) {
    TRect r = Client;
    if (Border == bsSingle)
        r = Rect(r.Left + kBorder, r.Top + kBorder, r.Right - kBorder, r.Bottom - kBorder);
    // A client area narrower than both borders would come out inside out. For example, Left 0 and
    // Right 3 become 2 and 1, and this pulls Right back to 2, so the width is 0.
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

void PaintListFrame(TCanvas* Canvas, TRect Client, TColor Color, TBorderStyle Border) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FillRect(Client);
    if (Border != bsSingle) return;
    RECT r = Client;
    DrawEdge(Canvas->GetHandle(), &r, EDGE_SUNKEN, BF_RECT);
}

bool ScrollTarget(uint16_t Code, int32_t Pos, int32_t Line, int32_t Page, const SCROLLINFO& Info,
                  int32_t& Target) {
    switch (Code) {
    case SB_LINEUP:
        // There is no clamping here: a line up from Pos 0 gives -1.
        Target = Pos - Line;
        return true;
    case SB_LINEDOWN:
        Target = Pos + Line;
        return true;
    case SB_PAGEUP:
        Target = Pos - Page;
        return true;
    case SB_PAGEDOWN:
        Target = Pos + Page;
        return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        Target = Info.nTrackPos;
        return true;
    case SB_TOP:
        Target = Info.nMin;
        return true;
    case SB_BOTTOM:
        Target = Info.nMax;
        return true;
    default:
        return false;
    }
}

void SetListScrollBars(TWinControl* Control, int32_t Rows, int32_t PageRows, int32_t Top, int32_t Width,
                       int32_t PageWidth, int32_t Left) {
    SCROLLINFO v{};
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is 0 to Rows-1. Zero rows gives nMax -1, and a negative page is set as 0.
    v.nMax = Rows - 1;
    v.nPage = static_cast<uint32_t>(std::max(PageRows, 0));
    v.nPos = Top;
    Control->SetScrollBarInfo(SB_VERT, v);
    SCROLLINFO h{};
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMax = Width - 1;
    h.nPage = static_cast<uint32_t>(std::max(PageWidth, 0));
    h.nPos = Left;
    Control->SetScrollBarInfo(SB_HORZ, h);
}

} // namespace platform::detail
