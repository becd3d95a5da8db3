// TDarurIdView painting: the client-sized frame buffer rendered only when stale and copied to the
// window, the nearest-pixel renderer in 14-bit fixed point, the filtered renderer through the image
// core's resamplers, the background styles, the pixel grid and DrawTo.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "imagecore/iedib.h"
#include "imagecore/iemask.h"
#include "imagecore/ieresample.h"
#include "imageview/DarurIdView.h"

namespace {

// Painting never lets an exception escape; what it caught goes to the debugging output.
void DebugOutput(const char* Prefix, const Exception& E) {
    // Writes the prefix and the exception text to standard error.
    std::fprintf(stderr, "%s%s\r\n", Prefix, E.Message.c_str());
}

// The lowest address of a framework bitmap's bottom-up rows, as a DIB's bits pointer.
const void* DibBits(TBitmap* Bitmap) { return Bitmap->GetScanLine(Bitmap->GetHeight() - 1); }

// 16384 times the source pixels per destination pixel, and the source index it gives at k.
uint32_t FixedStep(int32_t Source, int32_t Dest) { return uint32_t(Trunc(double(Source) / Dest * 16384)); }
// Multiplies in 64 bits so large indices do not overflow. Example: Source 100 and Dest 400 give a
// step of 4096, and k = 5 gives 20480 >> 14 = 1.
int32_t FixedIndex(uint32_t Step, int32_t k) { return int32_t((uint64_t(Step) * uint32_t(k)) >> 14); }

// d + floor((s - d) * a / 256), per channel.
inline uint8_t Blend(uint8_t d, int32_t s, int32_t a) { return uint8_t(d + (((s - d) * a) >> 8)); }

} // namespace

void TDarurIdView::Paint() {
    // Without a parent window or with a zero-sized client there is nothing to show.
    if (!HasParentWindow() || GetClientWidth() == 0 || GetClientHeight() == 0) return;
    try {
        // While painting is locked the copy is skipped, but the outline pass and OnPaint still
        // run.
        if (FLockPaint == 0) {
            if (FFullRepaint) {
                PaintRect(Rect(0, 0, GetClientWidth(), GetClientHeight()));
            } else {
                TRect r = GetCanvas()->GetClipRect();
                // A clip rectangle with a zero right or bottom edge is widened to the client's
                // size.
                if (r.Right == 0 || r.Bottom == 0)
                    r = Rect(r.Left, r.Top, GetClientWidth(), GetClientHeight());
                PaintRect(r);
            }
        }
        FFullRepaint = false;
        OutlinePass(this, false);
        if (OnPaint) OnPaint(this);
    } catch (const Exception& e) {
        DebugOutput("[Paint] ", e);
    }
}

void TDarurIdView::ResizeFrame() {
    FFrame->SetSize(GetClientWidth(), GetClientHeight());
    // Row pointers are cached for the nearest-pixel renderer. They have to be rebuilt after every
    // size change because the scan lines move, and the frame must be rendered again.
    FFrameRows.resize(size_t(FFrame->GetHeight()));
    for (int32_t y = 0; y < FFrame->GetHeight(); ++y)
        FFrameRows[y] = static_cast<uint8_t*>(FFrame->GetScanLine(y));
    FFrameStale = true;
}

void TDarurIdView::PaintRect(const TRect& R) {
    const int32_t cw = GetClientWidth(), ch = GetClientHeight();
    // The frame is rebuilt only when the client size changed. Otherwise the same buffer is reused
    // from paint to paint.
    if (FFrame->GetWidth() != cw || FFrame->GetHeight() != ch) ResizeFrame();
    if (FFrameStale) {
        if (FZoomFilter != rfNone || !HasParentWindow()) {
            // PaintTo draws through FHDrawDib, so the swap makes it use FHDrawDib2 for the frame
            // and leaves FHDrawDib for the copy to the window below.
            std::swap(FHDrawDib, FHDrawDib2);
            PaintTo(FFrame->GetCanvas(), FFrame.get());
            std::swap(FHDrawDib, FHDrawDib2);
        } else {
            // The nearest-pixel path renders only the rectangle R.
            PaintToEx(FFrame.get(), FFrameRows.data(), &R);
        }
        FFrameStale = false;
    }
    // Describes the frame as a client-sized 24-bit DIB again, since PaintFiltered may have left
    // the header at another size or depth.
    SetHeaderFor(cw, ch, 24);
    if (HasParentWindow() && cw > 0 && ch > 0) {
        const int32_t w = std::min(R.Width(), cw), h = std::min(R.Height(), ch);
        IEDrawDibDraw(FHDrawDib, GetCanvas()->GetHandle(), R.Left, R.Top, w, h, &FBmpInfo.Header,
                      DibBits(FFrame.get()), R.Left, R.Top, w, h, 0);
    }
    // Redraws the rubber band, which the frame copy just painted over.
    if (FPolySelecting && !FLassoSelecting) PolyDraw1();
}

void TDarurIdView::SetHeaderFor(int32_t Width, int32_t Height, int32_t BitCount) {
    BITMAPINFOHEADER& h = FBmpInfo.Header;
    h = BITMAPINFOHEADER{};
    // 40 is the size of BITMAPINFOHEADER. A positive height means bottom-up rows, matching
    // DibBits, which points at the last scan line.
    h.biSize = 40;
    h.biWidth = Width;
    h.biHeight = Height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(BitCount);
    h.biCompression = BI_RGB;
    // A black and white palette serves the 1-bit headers PaintFiltered builds.
    FBmpInfo.Palette[0] = RGBQUAD{0, 0, 0, 0};
    FBmpInfo.Palette[1] = RGBQUAD{255, 255, 255, 0};
}

void TDarurIdView::CalcPaintCoef() {
    // Example: a 1000 pixel wide bitmap zoomed to 500 gives rx = 2. With FViewX 100 and 400 pixels
    // shown, the source starts at 200 and is 800 wide. A width that rounds past the bitmap's edge
    // is trimmed by one.
    FSrcX = FSrcY = FSrcWidth = FSrcHeight = FDstWidth = FDstHeight = 0;
    const int32_t bw = FBitmap->GetWidth(), bh = FBitmap->GetHeight();
    if (FZoomedWidth != 0) {
        const double rx = double(bw) / FZoomedWidth;
        FSrcX = int32_t(Round(FViewX * rx));
        FSrcWidth = int32_t(Round(rx * FVisibleWidth));
        if (FSrcX + FSrcWidth > bw) --FSrcWidth;
    }
    if (FZoomedHeight != 0) {
        const double ry = double(bh) / FZoomedHeight;
        FSrcY = int32_t(Round(FViewY * ry));
        FSrcHeight = int32_t(Round(ry * FVisibleHeight));
        if (FSrcY + FSrcHeight > bh) --FSrcHeight;
    }
    if (FZoom <= 100) {
        FDstWidth = FVisibleWidth;
        FDstHeight = FVisibleHeight;
        return;
    }
    // Enlarging: every source pixel becomes a block; a partly shown last column or row is added and
    // cut off at the client edge.
    FDstWidth = int32_t(Trunc(FSrcWidth * FZZ));
    // Example: FZZ 3, FSrcWidth 33 and 100 pixels shown give 99. That is short, so one more column
    // gives 34 and a width of 102.
    if (FDstWidth < FVisibleWidth && FSrcX + FSrcWidth < bw) FDstWidth = int32_t(Trunc(++FSrcWidth * FZZ));
    FDstHeight = int32_t(Trunc(FSrcHeight * FZZ));
    if (FDstHeight < FVisibleHeight && FSrcY + FSrcHeight < bh)
        FDstHeight = int32_t(Trunc(++FSrcHeight * FZZ));
}

void TDarurIdView::PaintToEx(TBitmap* ABitmap, uint8_t** Rows, const TRect* Clip) {
    CalcPaintCoef();
    std::vector<uint8_t*> ownRows;
    // Callers that pass no row table get one built here from the bitmap's scan lines.
    if (!Rows) {
        ownRows.resize(size_t(ABitmap->GetHeight()));
        for (int32_t y = 0; y < ABitmap->GetHeight(); ++y)
            ownRows[y] = static_cast<uint8_t*>(ABitmap->GetScanLine(y));
        Rows = ownRows.data();
    }
    const bool alphaShown = FEnableAlphaChannel && FAlphaChannel && !FAlphaChannel->GetFull();
    // The background is painted only where the picture leaves room, or when alpha blending needs
    // something to blend onto.
    if (FOffsetX > 0 || FOffsetY > 0 || FDstWidth < ABitmap->GetWidth() ||
        FDstHeight < ABitmap->GetHeight() || alphaShown) {
        TCanvas* c = ABitmap->GetCanvas();
        HDC dc = c->GetHandle();
        // The clip rectangle is treated as inclusive, as in RenderPixels, hence the +1 on the
        // right and bottom.
        if (Clip) IntersectClipRect(dc, Clip->Left, Clip->Top, Clip->Right + 1, Clip->Bottom + 1);
        PaintBackground(c, FOffsetX, FOffsetY, FOffsetX + FDstWidth, FOffsetY + FDstHeight,
                        ABitmap->GetWidth(), ABitmap->GetHeight());
        SelectClipRgn(dc, nullptr);
    }
    const int32_t bw = FBitmap->GetWidth(), bh = FBitmap->GetHeight();
    // A 1 x 1 or empty bitmap, or an alpha mask of a different size, leaves only the background.
    const bool drawable =
        !(bw == 1 && bh == 1) && bw != 0 && bh != 0 &&
        !(FAlphaChannel && (FAlphaChannel->GetWidth() != bw || FAlphaChannel->GetHeight() != bh));
    if (drawable && FDstWidth != 0 && FDstHeight != 0) {
        // A failure while rendering leaves the background painted and is swallowed.
        try {
            RenderPixels(ABitmap, Rows, Clip);
        } catch (...) {
        }
    }
    if (FSelectionOptions.contains(iesoFilled) && FSelPoly && FSelPoly->Visible)
        PaintFilledSelection(ABitmap->GetCanvas());
    PaintGrid(ABitmap->GetCanvas());
}

// The nearest-pixel loop: destination rows and columns map to source ones through 14-bit fixed-point
// steps; a row that maps to the same source row as the one before is copied (solid background only).
void TDarurIdView::RenderPixels(TBitmap* ABitmap, uint8_t** Rows, const TRect* Clip) {
    // IE1or24BitRows supplies a bitmap with 1-bit or 24-bit rows and may hand ownership of a
    // converted copy to converted.
    std::unique_ptr<TBitmap> converted;
    TBitmap* source = IE1or24BitRows(FBitmap.get(), converted);
    const bool oneBit = source->GetPixelFormat() == pf1bit;
    const int32_t bw = source->GetWidth(), bh = source->GetHeight();
    // Example: 100 source columns over 200 destination columns give a step of 8192. Destination
    // column FOffsetX + 3 then maps to (8192 * 3) >> 14 = 1, i.e. source column FSrcX + 1.
    const uint32_t stepY = FixedStep(FSrcHeight, FDstHeight), stepX = FixedStep(FSrcWidth, FDstWidth);
    const int32_t yFirst = FOffsetY, yLast = std::min(FOffsetY + FDstHeight - 1, ABitmap->GetHeight() - 1);
    int32_t xFirst = FOffsetX, xLast = std::min(FOffsetX + FDstWidth - 1, ABitmap->GetWidth() - 1);
    const bool alphaShown = FEnableAlphaChannel && FAlphaChannel && !FAlphaChannel->GetFull();
    // At exactly 1:1, with no 1-bit source and no alpha, each row is copied in one block.
    const bool straightCopy = !oneBit && !alphaShown && stepX == 16384 && stepY == 16384;
    // The straight copy and the 1-bit path keep the full width. Only the other paths narrow to the
    // clip.
    if (Clip && !oneBit && !straightCopy) {
        xFirst = std::max(xFirst, int32_t(Clip->Left));
        xLast = std::min(xLast, int32_t(Clip->Right));
    }
    if (xFirst > xLast) return;
    std::vector<int32_t> columns(size_t(xLast - xFirst + 1));
    // Source columns are computed once for all rows and capped at the bitmap's last column.
    for (int32_t x = xFirst; x <= xLast; ++x)
        columns[x - xFirst] = std::min(FixedIndex(stepX, x - FOffsetX) + FSrcX, bw - 1);
    // The padded length of a 24-bit row as wide as the target.
    const size_t rowBytes = size_t(_BitmapRowLen(ABitmap->GetWidth(), 24));
    int32_t lastSource = -1;
    uint8_t* lastRow = nullptr;
    for (int32_t i = yFirst; i <= yLast; ++i) {
        if (Clip && (i < Clip->Top || i > Clip->Bottom)) continue;
        const int32_t sy = std::min(FixedIndex(stepY, i - FOffsetY) + FSrcY, bh - 1);
        uint8_t* dst = Rows[i];
        // The copied row includes the background on both sides, which is the same on every row
        // only for a solid fill.
        if (sy == lastSource && lastRow && FBackgroundStyle == iebsSolid) {
            std::memcpy(dst, lastRow, rowBytes);
            // The copy becomes the row to copy from next, so a run of repeated rows chains.
            lastRow = dst;
            continue;
        }
        const auto* src = static_cast<const uint8_t*>(source->GetScanLine(sy));
        const uint8_t* alpha = alphaShown ? FAlphaChannel->GetScanLine(sy) : nullptr;
        if (straightCopy) {
            std::memcpy(dst + xFirst * 3, src + int64_t(FSrcX) * 3, size_t(xLast - xFirst + 1) * 3);
        } else {
            for (int32_t x = xFirst; x <= xLast; ++x) {
                const int32_t sx = columns[x - xFirst];
                uint8_t* d = dst + x * 3;
                if (oneBit) {
                    // iebitmask1 picks pixel sx's bit within its byte. A set bit is white, a clear
                    // one black.
                    const uint8_t t = (src[sx >> 3] & iebitmask1[sx & 7]) ? 255 : 0;
                    if (alpha) {
                        // The blend is taken against the third byte already there, and the result
                        // is written to all three bytes as grey.
                        const uint8_t r = Blend(d[2], t, alpha[sx]);
                        d[0] = d[1] = d[2] = r;
                    } else {
                        d[0] = d[1] = d[2] = t;
                    }
                } else if (alpha) {
                    // Each channel moves toward the source by alpha / 256. Example: d 0, s 200 and
                    // alpha 128 give 100.
                    const uint8_t* s = src + sx * 3;
                    for (int32_t k = 0; k < 3; ++k)
                        d[k] = Blend(d[k], s[k], alpha[sx]);
                } else {
                    std::memcpy(d, src + sx * 3, 3);
                }
            }
        }
        lastSource = sy;
        lastRow = dst;
    }
}

void TDarurIdView::PaintFilledSelection(TCanvas* Canvas) {
    // The selection mask inverts its area on the canvas, mapped through the same source and
    // destination rectangles as the picture.
    FSelectionMask->InvertCanvas(Canvas, FOffsetX, FOffsetY, FDstWidth, FDstHeight, FSrcX, FSrcY, FSrcWidth,
                                 FSrcHeight);
}

// A line at every pixel boundary from 400 % up, drawn by inverting the screen.
void TDarurIdView::PaintGrid(TCanvas* Canvas) {
    // The grid appears only from 400 % up, when cells are at least four pixels wide.
    if (!FDisplayGrid || FZoom < 400) return;
    Canvas->GetPen()->SetMode(pmNot);
    Canvas->GetPen()->SetStyle(psSolid);
    // Lines run from the first to one past the last shown row, so n rows get n + 1 lines. The same
    // holds for columns below.
    for (int32_t y = FSrcY; y <= FSrcY + FSrcHeight; ++y) {
        Canvas->MoveTo(XBmp2Scr(FSrcX), YBmp2Scr(y));
        Canvas->LineTo(XBmp2Scr(FSrcX + FSrcWidth), YBmp2Scr(y));
    }
    for (int32_t x = FSrcX; x <= FSrcX + FSrcWidth; ++x) {
        Canvas->MoveTo(XBmp2Scr(x), YBmp2Scr(FSrcY));
        Canvas->LineTo(XBmp2Scr(x), YBmp2Scr(FSrcY + FSrcHeight));
    }
    Canvas->GetPen()->SetMode(pmCopy);
}

bool TDarurIdView::UseZoomFilter() const {
    // Filtering is skipped at 100 %, while FDelayTimer is 1 or more, and for very small bitmaps or
    // source areas.
    return FZoomFilter != rfNone && FDelayTimer < 1 && FZoom != 100 && FBitmap->GetWidth() >= 2 &&
           FBitmap->GetHeight() >= 2 && FSrcWidth >= 4 && FSrcHeight >= 4;
}

void TDarurIdView::PaintTo(TCanvas* ACanvas, TBitmap* ABitmap) {
    try {
        const int32_t cw = GetClientWidth(), ch = GetClientHeight();
        // An empty bitmap gets background over the whole client.
        if (FBitmap->GetWidth() == 0 || FBitmap->GetHeight() == 0) {
            PaintBackground(ACanvas, 0, 0, 0, 0, cw, ch);
            return;
        }
        CalcPaintCoef();
        HDC dc = ACanvas->GetHandle();
        const TRect image = Bounds(FOffsetX, FOffsetY, FDstWidth, FDstHeight);
        // The picture's rectangle is excluded from the clip, so the background never paints where
        // the picture will go.
        if (FCenter || FDstWidth < cw || FDstHeight < ch) {
            ExcludeClipRect(dc, image.Left, image.Top, image.Right, image.Bottom);
            PaintBackground(ACanvas, image.Left, image.Top, image.Right, image.Bottom, cw, ch);
            SelectClipRgn(dc, nullptr);
        }
        PaintFiltered(dc);
        if (FSelectionOptions.contains(iesoFilled) && FSelPoly && FSelPoly->Visible)
            PaintFilledSelection(ACanvas);
        PaintGrid(ACanvas);
    } catch (const Exception& e) {
        DebugOutput("[PaintTo] ", e);
    }
}

void TDarurIdView::PaintFiltered(HDC dc) {
    const bool oneBit = FBitmap->GetPixelFormat() == pf1bit;
    // Unfiltered: the source rows are stretched directly from the source rectangle to the
    // destination one.
    if (!UseZoomFilter()) {
        std::unique_ptr<TBitmap> converted;
        TBitmap* source = IE1or24BitRows(FBitmap.get(), converted);
        SetHeaderFor(source->GetWidth(), source->GetHeight(), oneBit ? 1 : 24);
        try {
            IEDrawDibDraw(FHDrawDib, dc, FOffsetX, FOffsetY, FDstWidth, FDstHeight, &FBmpInfo.Header,
                          DibBits(source), FSrcX, FSrcY, FSrcWidth, FSrcHeight, 0);
        } catch (...) {
        }
        return;
    }
    // Enlarging, or any non-1-bit source: the shown part is copied and resampled to the
    // destination size with the chosen filter.
    if (FZoom > 100 || !oneBit) {
        TBitmap part, zoomed;
        _CopyBitmapRect(FBitmap.get(), &part, FSrcX, FSrcY, FSrcX + FSrcWidth, FSrcY + FSrcHeight);
        zoomed.SetPixelFormat(pf24bit);
        zoomed.SetSize(FDstWidth, FDstHeight);
        if (oneBit)
            _Resample1bit(&part, &zoomed, FZoomFilter);
        else
            _Resample(&part, &zoomed, FZoomFilter, nullptr, nullptr);
        SetHeaderFor(FDstWidth, FDstHeight, 24);
        IEDrawDibDraw(FHDrawDib, dc, FOffsetX, FOffsetY, FDstWidth, FDstHeight, &FBmpInfo.Header,
                      DibBits(&zoomed), 0, 0, FDstWidth, FDstHeight, 0);
        return;
    }
    // Reducing a 1-bit picture: the filtered subsampler yields 24-bit rows. An empty result draws
    // nothing.
    std::vector<uint8_t> reduced = _SubResample1bitFilteredDIB(
        static_cast<const uint8_t*>(DibBits(FBitmap.get())), FBitmap->GetWidth(), FBitmap->GetHeight(), FSrcX,
        FSrcY, FSrcX + FSrcWidth - 1, FSrcY + FSrcHeight - 1, FDstWidth, FDstHeight);
    if (reduced.empty()) return;
    SetHeaderFor(FDstWidth, FDstHeight, 24);
    IEDrawDibDraw(FHDrawDib, dc, FOffsetX, FOffsetY, FDstWidth, FDstHeight, &FBmpInfo.Header, reduced.data(),
                  0, 0, FDstWidth - 1, FDstHeight - 1, 0);
}

void TDarurIdView::DrawTo(TCanvas* ACanvas) {
    try {
        // Unlike CalcPaintCoef, the source rectangle here is not trimmed at the bitmap's edge. The
        // result is drawn at (0,0) at the shown size, ignoring the offset.
        const int32_t bw = FBitmap->GetWidth(), bh = FBitmap->GetHeight();
        if (bh == 0) return;
        int32_t sx = 0, sw = 0, sy = 0, sh = 0;
        if (FZoomedWidth != 0) {
            const double rx = double(bw) / FZoomedWidth;
            sx = int32_t(Round(rx * FViewX));
            sw = int32_t(Round(rx * FVisibleWidth));
        }
        if (FZoomedHeight != 0) {
            const double ry = double(bh) / FZoomedHeight;
            sy = int32_t(Round(ry * FViewY));
            sh = int32_t(Round(ry * FVisibleHeight));
        }
        // With a filter and a zoom other than 100 %, the shown part is resampled. Otherwise
        // CopyRect stretches it.
        if (FZoomFilter != rfNone && FZoom != 100) {
            TBitmap part, zoomed;
            _CopyBitmapRect(FBitmap.get(), &part, sx, sy, sx + sw, sy + sh);
            part.SetPixelFormat(pf24bit);
            zoomed.SetPixelFormat(pf24bit);
            zoomed.SetSize(FVisibleWidth, FVisibleHeight);
            _Resample(&part, &zoomed, FZoomFilter, nullptr, nullptr);
            SetHeaderFor(FVisibleWidth, FVisibleHeight, 24);
            IEDrawDibDraw(FHDrawDib, ACanvas->GetHandle(), 0, 0, FVisibleWidth, FVisibleHeight,
                          &FBmpInfo.Header, DibBits(&zoomed), 0, 0, FVisibleWidth, FVisibleHeight, 0);
        } else {
            ACanvas->CopyRect(Rect(0, 0, FVisibleWidth, FVisibleHeight), FBitmap->GetCanvas(),
                              Rect(sx, sy, sx + sw, sy + sh));
        }
    } catch (const Exception& e) {
        DebugOutput("[DrawTo] ", e);
    }
}

// ---- background -----------------------------------------------------------------------------------

namespace {

// The order follows the hatched styles starting at iebsHorizontal, so a style's index is its value
// minus iebsHorizontal.
constexpr TBrushStyle kHatches[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};

void FillSolid(TCanvas* Canvas, TColor Color, const TRect& R) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FillRect(R);
}

} // namespace

// Fills (0, 0, Width, Height) in the background style; (x1, y1, x2, y2) is where the picture goes.
void TDarurIdView::PaintBackground(TCanvas* Canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   int32_t Width, int32_t Height) {
    const TRect all = Rect(0, 0, Width, Height);
    // The chessboard and the diagonals invert the colour's 24 bits after resolving a system colour.
    const COLORREF rgb = ColorToRGB(FBackground);
    // Example: 0xC0C0C0 gives 0x3F3F3F.
    const TColor complement = TColor(~rgb & 0xFFFFFF);
    switch (FBackgroundStyle) {
    case iebsSolid:
        FillSolid(Canvas, FBackground, all);
        break;
    case iebsHorizontal:
    case iebsVertical:
    case iebsFDiagonal:
    case iebsBDiagonal:
    case iebsCross:
    case iebsDiagCross:
        // A hatch leaves its gaps alone; white gaps keep old frames from showing through them.
        FillSolid(Canvas, clWhite, all);
        Canvas->GetBrush()->SetColor(FBackground);
        Canvas->GetBrush()->SetStyle(kHatches[FBackgroundStyle - iebsHorizontal]);
        Canvas->FillRect(all);
        break;
    case iebsChessboard: {
        // A size of at least 1 keeps the loops moving.
        const int32_t size = std::max(FChessboardSize, 1);
        Canvas->GetBrush()->SetStyle(FChessboardBrushStyle);
        for (int32_t row = 0, y = 0; y < Height; ++row, y += size)
            for (int32_t col = 0, x = 0; x < Width; ++col, x += size) {
                // Cells where row + col is even, including the top-left one, take the complement.
                // The others take the background colour.
                Canvas->GetBrush()->SetColor((row + col) % 2 == 0 ? complement : TColor(rgb));
                Canvas->FillRect(Rect(x, y, x + size, y + size));
            }
        Canvas->GetBrush()->SetStyle(bsSolid);
        break;
    }
    case iebsDiagonals:
        FillSolid(Canvas, FBackground, all);
        Canvas->GetPen()->SetStyle(psSolid);
        Canvas->GetPen()->SetMode(pmCopy);
        Canvas->GetPen()->SetColor(complement);
        Canvas->MoveTo(0, 0);
        Canvas->LineTo(Width, Height);
        Canvas->MoveTo(Width, 0);
        Canvas->LineTo(0, Height);
        break;
    case iebsCropped: {
        FillSolid(Canvas, clBtnFace, all);
        // The sunken frame needs a picture at least 2 pixels in each direction, and it is drawn
        // gEdgeX and gEdgeY outside the picture.
        if (x2 - x1 >= 2 && y2 - y1 >= 2) {
            RECT r = Rect(x1 - gEdgeX, y1 - gEdgeY, x2 + gEdgeX, y2 + gEdgeY);
            DrawEdge(Canvas->GetHandle(), &r, EDGE_SUNKEN, BF_RECT);
        }
        break;
    }
    case iebsCropShadow:
        FillSolid(Canvas, clBtnFace, all);
        if (x2 - x1 >= 2 && y2 - y1 >= 2) {
            // Smooth shadows along the right and bottom edges of the picture.
            IERightShadow(Canvas, x2, y1, x2 + 5, y2 + 3, iestSmooth1);
            IEBottomShadow(Canvas, x1, y2, x2 + 4, y2 + 5, iestSmooth1);
        }
        break;
    }
}

void TDarurIdView::SetZoomFilter(TResampleFilter Value) {
    // The request is always recorded, even when unchanged, because MouseUp restores FZoomFilter
    // from it after a drag switched filtering off.
    FActualZoomFilter = Value;
    if (Value == FZoomFilter) return;
    FZoomFilter = Value;
    Update();
}

void TDarurIdView::SetBackgroundStyle(TIEBackgroundStyle Value) {
    FBackgroundStyle = Value;
    Invalidate();
    Update();
}

void TDarurIdView::SetChessboardStyle(int32_t Size, TBrushStyle BrushStyle) {
    // No repaint is requested here, so the new chessboard shows at the next paint.
    FChessboardSize = Size;
    FChessboardBrushStyle = BrushStyle;
}

void TDarurIdView::SetDisplayGrid(bool Value) {
    // Toggling the grid repaints at once. The grid shows only from 400 % up.
    FDisplayGrid = Value;
    Update();
}
