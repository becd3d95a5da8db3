// TDarurIdMView painting: the pass over the visible cells (obtaining pictures not loaded yet), one cell
// with its picture, margins, captions, frames, selection and border, the cache of pictures as last
// drawn, the wallpaper and background, and the caption objects TIEMText. Every drawn cell takes its
// rectangle out of the clipping region, so the background filled last covers only what lies between.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "imagecore/iedibstore.h"
#include "imagecore/ieresample.h"
#include "imagedialogs/IEMView.h"

using Guard = std::lock_guard<TIELibraryLock>;

namespace {

// Painting never lets an exception escape; what it caught goes to the debugging output.
void DebugOutput(const char* Prefix, const std::exception& E) {
    std::fprintf(stderr, "%s%s\r\n", Prefix, E.what());
}

// Keeps the device context's clipping region as it was before the paint.
class TClipKeeper {
  public:
    explicit TClipKeeper(HDC DC) : FDC(DC), FRegion(CreateRectRgn(0, 0, 0, 0)) {
        FHadClip = GetClipRgn(DC, FRegion) == 1;
    }
    ~TClipKeeper() {
        SelectClipRgn(FDC, FHadClip ? FRegion : nullptr);
        DeleteObject(FRegion);
    }
    void Restore() { SelectClipRgn(FDC, FHadClip ? FRegion : nullptr); }
    TClipKeeper(const TClipKeeper&) = delete;
    TClipKeeper& operator=(const TClipKeeper&) = delete;

  private:
    HDC FDC;
    HRGN FRegion;
    bool FHadClip = false;
};

void Fill(TCanvas* Canvas, TColor Color, const TRect& R) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FillRect(R);
}

constexpr TColor kGrey = 0x808080;

} // namespace

using iemview_detail::CellFit;

// --- the pass ------------------------------------------------------------------------------------------

void TDarurIdMView::Paint() {
    if (FLockPaint > 0) return;
    try {
        PaintTo(GetCanvas());
    } catch (const std::exception& e) {
        DebugOutput("[Paint] ", e);
    }
}

void TDarurIdMView::PaintTo(TCanvas* Canvas) {
    try {
        TClipKeeper clip(Canvas->GetHandle());
        while (!PaintPass(Canvas))
            clip.Restore();
    } catch (const std::exception& e) {
        DebugOutput("[PaintTo] ", e);
    }
}

// False when an entry whose picture could not be obtained was removed: the pass must start again.
bool TDarurIdMView::PaintPass(TCanvas* Canvas) {
    const int32_t count = GetImageCount();
    const int32_t n = FDisplayMode == mdSingle && count > 0 ? 1 : count;
    int32_t p = 0;
    if ((FPlaying || FDisplayMode == mdSingle) && count > 0) p = std::clamp(FVisibleFrame, 0, count - 1);
    for (int32_t k = 0; k < n; ++k) {
        if (OnDrawProgress && n > 1) OnDrawProgress(this, int32_t(Round(double(k) / n * 100)), p);
        if (IsVisible(p)) {
            bool ready;
            {
                Guard guard(FLock);
                ready = PictureReady(p);
                if (ready) {
                    const bool selected = p == FSelectedItem || (FEnableMultiSelect && IsSelected(p));
                    DrawImage(Canvas, Entry(p), p, selected && FVisibleSelection && FDisplayMode == mdGrid);
                }
            }
            if (!ready) {
                DeleteImage(p);
                return false;
            }
        }
        p = p + 1 < count ? p + 1 : 0;
    }
    DrawWallPaper(Canvas);
    if (OnDrawProgress && n > 1) OnDrawProgress(this, 100, 0);
    return true;
}

// The selected image is always obtained here, on the painting thread, never by the pool.
bool TDarurIdMView::PictureReady(int32_t p) {
    if (Entry(p)->Image) return true;
    if (p != FSelectedItem && FThreadPoolSize > 0 && ObtainImageThreaded(p)) return true;
    return ObtainImageNow(p) || !FRemoveCorrupted;
}

void TDarurIdMView::DrawWallPaper(TCanvas* Canvas) {
    const TRect client = Rect(0, 0, GetClientWidth(), GetClientHeight());
    TGraphic* paper = FWallPaper->GetGraphic();
    if (paper && !paper->GetEmpty()) {
        const int32_t w = paper->GetWidth(), h = paper->GetHeight();
        switch (FWallPaperStyle) {
        case iewoNormal:
            Canvas->Draw(0, 0, paper);
            ExcludeClipRect(Canvas->GetHandle(), 0, 0, w, h);
            break;
        case iewoStretch:
            Canvas->StretchDraw(client, paper);
            return;
        case iewoTile:
            for (int32_t y = 0; y < client.Bottom; y += h)
                for (int32_t x = 0; x < client.Right; x += w)
                    Canvas->Draw(x, y, paper);
            return;
        }
    }
    Fill(Canvas, FBackground, client);
}

void TDarurIdMView::PaintNow() {
    Paint();
    if (!HandleAllocated()) return;
    ShowSurface();
    ValidateRect(nullptr);
}

// --- one cell ------------------------------------------------------------------------------------------

void TDarurIdMView::DrawImage(TCanvas* Canvas, TIEImageInfo* Info, int32_t idx, bool Selected) {
    Guard guard(FLock);
    const int32_t x = Info->X - FViewX, y = Info->Y - FViewY;
    if (OnBeforeImageDraw) OnBeforeImageDraw(this, idx, x, y, Canvas);
    int32_t infoHeight = 0;
    if (!Info->InfoText->GetCaption().empty()) {
        Canvas->SetFont(Info->InfoText->GetFont());
        infoHeight = Canvas->TextHeight(Info->InfoText->GetCaption());
    }
    const int32_t available = FThumbHeight - FBottomGap - FUpperGap - infoHeight;
    const bool acdLook = Selected && FSelectionStyle == iessACD;
    TRect picture{};
    if (Info->Image) {
        const TColor cell = acdLook                ? clHighlight
                            : FDrawImageBackground ? Info->Background
                                                   : FThumbnailsBackground;
        picture = DrawPicture(Canvas, *Info, x, y, available, cell);
    } else {
        Fill(Canvas, acdLook ? clHighlight : FThumbnailsBackground, Bounds(x, y, FThumbWidth, FThumbHeight));
    }
    int32_t bottomHeight = -1;
    DrawCaptions(Canvas, *Info, x, y, infoHeight, acdLook, bottomHeight);
    if (FStyle == iemsACD) {
        const int32_t b = bottomHeight >= 0 ? bottomHeight + 3 : 0;
        if (picture.Right > picture.Left)
            IEDraw3DRect(Canvas, picture.Left, picture.Top, picture.Right - 1, picture.Bottom - 1, kGrey,
                         clWhite);
        if (FBottomGap + FUpperGap > 0 || !Info->InfoText->GetCaption().empty())
            IEDraw3DRect(Canvas, x, y, x + FThumbWidth - 1, y + FThumbHeight - 1 - b, clWhite, clBlack);
        if (bottomHeight >= 0)
            IEDraw3DRect(Canvas, x, y + FThumbHeight - bottomHeight - 1, x + FThumbWidth - 1,
                         y + FThumbHeight - 1, kGrey, clWhite);
    }
    if (OnImageDraw) OnImageDraw(this, idx, x, y, Canvas);
    if (Selected && FSelectionStyle == iessAround)
        DrawFrames(Canvas, x, y, Focused() ? FSelectionWidth : 1, FSelectionColor);
    DrawFrames(Canvas, x, y, FThumbnailsBorderWidth, FThumbnailsBorderColor);
}

// The picture: the cached drawing as it is, or the stored picture fitted (or at its size), cached when
// caching is on; then the margins around it in the cell colour. Answers where the picture went.
TRect TDarurIdMView::DrawPicture(TCanvas* Canvas, TIEImageInfo& Info, int32_t x, int32_t y, int32_t Available,
                                 TColor CellColor) {
    const HDC dc = Canvas->GetHandle();
    int32_t w0 = 0, h0 = 0, w, h;
    if (Info.CacheImage) {
        w = FCacheList->GetImageWidth(Info.CacheImage);
        h = FCacheList->GetImageHeight(Info.CacheImage);
    } else {
        w0 = FImageList->GetImageWidth(Info.Image);
        h0 = FImageList->GetImageHeight(Info.Image);
        // A picture whose data cannot be mapped has no pixels: the cell is filled and nothing is cached.
        if (w0 <= 0 || h0 <= 0) {
            Fill(Canvas, CellColor, Bounds(x, y, FThumbWidth, FThumbHeight));
            return {};
        }
        const TSize fitted = CellFit(w0, h0, FThumbWidth, Available);
        const bool fit = FEnableResamplingOnMinor || w0 > FThumbWidth || h0 > FThumbHeight;
        w = fit ? fitted.cx : w0;
        h = fit ? fitted.cy : h0;
    }
    const int32_t px = x + std::abs(FThumbWidth - w) / 2, py = y + FUpperGap + std::abs(Available - h) / 2;
    if (!Info.CacheImage) {
        // A reduced 1-bit picture is filtered into 24 bits first; anything else DrawDib stretches.
        const bool filtered1bit = FImageList->GetImageBitCount(Info.Image) == 1 && (w < w0 || h < h0);
        std::vector<uint8_t> rows;
        BITMAPINFOHEADER header{};
        if (filtered1bit) {
            rows =
                _SubResample1bitFilteredDIB(static_cast<const uint8_t*>(FImageList->GetImageBits(Info.Image)),
                                            w0, h0, 0, 0, w0 - 1, h0 - 1, w, h);
            header = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, 0, 0, 0, 0, 0, 0};
        }
        auto render = [&](HDC Target, int32_t X, int32_t Y) {
            if (filtered1bit)
                IEDrawDibDraw(FHDrawDib, Target, X, Y, w, h, &header, rows.data(), 0, 0, w, h, 0);
            else
                IEDrawDibDraw(FHDrawDib, Target, X, Y, w, h, FImageList->GetImageInfoHeader(Info.Image),
                              FImageList->GetImageBits(Info.Image), 0, 0, w0, h0, 0);
        };
        if (FEnableImageCaching) {
            TBitmap drawn;
            drawn.SetPixelFormat(pf24bit);
            drawn.SetSize(w, h);
            render(drawn.GetCanvas()->GetHandle(), 0, 0);
            Info.CacheImage = FCacheList->AddBitmap(&drawn);
        }
        if (!Info.CacheImage) render(dc, px, py);
    }
    if (Info.CacheImage) FCacheList->RenderTo(Info.CacheImage, Canvas, FHDrawDib, px, py, w, h, 0, 0, w, h);
    Fill(Canvas, CellColor, Rect(x, y, px, y + FThumbHeight));
    Fill(Canvas, CellColor, Rect(px + w, y, x + FThumbWidth, y + FThumbHeight));
    Fill(Canvas, CellColor, Rect(px, y, px + w, py));
    Fill(Canvas, CellColor, Rect(px, py + h, px + w, y + FThumbHeight));
    return Bounds(px, py, w, h);
}

// Each caption that is not empty, written with its background filled; BottomHeight becomes the text
// height of a drawn bottom caption.
void TDarurIdMView::DrawCaptions(TCanvas* Canvas, TIEImageInfo& Info, int32_t x, int32_t y,
                                 int32_t InfoHeight, bool SelectedLook, int32_t& BottomHeight) {
    auto use = [&](TIEMText& Text) {
        Canvas->SetFont(Text.GetFont());
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(SelectedLook ? clHighlight : Text.GetBackground());
        if (SelectedLook) Canvas->GetFont()->SetColor(clHighlightText);
    };
    if (const std::string& top = Info.TopText->GetCaption(); !top.empty()) {
        use(*Info.TopText);
        Canvas->TextOut(x + (FThumbWidth - Canvas->TextWidth(top)) / 2, y, top);
    }
    if (const std::string& info = Info.InfoText->GetCaption(); !info.empty()) {
        use(*Info.InfoText);
        Canvas->TextOut(x + (FThumbWidth - Canvas->TextWidth(info)) / 2,
                        y + FThumbHeight - FBottomGap - InfoHeight, info);
    }
    if (const std::string& bottom = Info.BottomText->GetCaption(); !bottom.empty()) {
        use(*Info.BottomText);
        const int32_t t = Canvas->TextHeight(bottom);
        Canvas->FillRect(Rect(x, y + FThumbHeight - t - 1, x + FThumbWidth, y + FThumbHeight));
        Canvas->TextOut(x + (FThumbWidth - Canvas->TextWidth(bottom) - 2) / 2 + 1, y + FThumbHeight - t - 1,
                        bottom);
        BottomHeight = t;
    }
}

// s nested one-pixel rectangles around the cell in Color, then the cell with them leaves the clipping
// region (also for s = 0).
void TDarurIdMView::DrawFrames(TCanvas* Canvas, int32_t x, int32_t y, int32_t s, TColor Color) {
    Canvas->GetPen()->SetStyle(psSolid);
    Canvas->GetPen()->SetWidth(1);
    Canvas->GetPen()->SetColor(Color);
    Canvas->GetBrush()->SetStyle(bsClear);
    for (int32_t j = 1; j <= s; ++j)
        Canvas->Rectangle(x - j, y - j, x + FThumbWidth + j, y + FThumbHeight + j);
    ExcludeClipRect(Canvas->GetHandle(), x - s, y - s, x + FThumbWidth + s, y + FThumbHeight + s);
}

// --- captions ------------------------------------------------------------------------------------------

TIEMText::TIEMText(TComponent* Owner, TIEMTextPos Position)
    : FFont(std::make_unique<TFont>()), FBackground(clBtnFace), FOwner(Owner), FPosition(Position) {
    if (auto* view = dynamic_cast<TDarurIdMView*>(Owner)) {
        FBackground = view->GetBackground();
        FFont->Assign(view->GetFont());
    }
}

TIEMText::~TIEMText() = default;

void TIEMText::SetCaption(const std::string& Value) {
    if (auto* view = dynamic_cast<TDarurIdMView*>(FOwner)) {
        TCanvas* canvas = view->GetCanvas();
        canvas->SetFont(FFont.get());
        const int32_t t = canvas->TextHeight(Value), a = t + 2;
        if (FPosition == iemtpTop && view->FUpperGap < a) view->FUpperGap = a;
        if (FPosition == iemtpBottom && view->FBottomGap < a)
            view->FBottomGap = view->FStyle == iemsACD ? t + 4 : a;
    }
    FCaption = Value;
}
