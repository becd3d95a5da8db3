// TDarurIdView alpha channel (an 8-bit mask beside the picture, 255 opaque) and the hooks that run
// the view's own transitions from its current look to a new one.
#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"
#include "imageview/DarurIdView.h"

// Creates the mask on first use at the bitmap's current size, 8 bits deep and filled with 255, so
// every caller gets a usable mask. Its size is fixed here. PaintToEx skips drawing the picture
// whenever the mask's size no longer matches the bitmap's.
TIEMask* TDarurIdView::GetAlphaChannel() {
    if (!FAlphaChannel) {
        FAlphaChannel = std::make_unique<TIEMask>();
        FAlphaChannel->AllocateBits(FBitmap->GetWidth(), FBitmap->GetHeight(), 8);
        FAlphaChannel->Fill(255);
    }
    return FAlphaChannel.get();
}

// Takes ownership of Mask and deletes the previous mask. Without the same-pointer check, reset
// would delete the very mask it had just been handed. Passing null drops the channel, as
// RemoveAlphaChannel does.
void TDarurIdView::SetAlphaChannel(TIEMask* Mask) {
    if (Mask == FAlphaChannel.get()) return;
    FAlphaChannel.reset(Mask);
}

// With no channel, SetAlphaRangePixelsColor and CopyToBitmapWithAlpha do nothing, and the next
// GetAlphaChannel builds a fresh opaque mask.
void TDarurIdView::RemoveAlphaChannel() { FAlphaChannel.reset(); }

void TDarurIdView::SetEnableAlphaChannel(bool Value) {
    // Painting blends with the mask only while this flag is set and the mask is not full
    // (GetFull).
    FEnableAlphaChannel = Value;
    Update();
}

void TDarurIdView::SetSelectedAreaAlpha(uint8_t Alpha) {
    TIEMask* alpha = GetAlphaChannel();
    // An empty selection means the whole picture. Otherwise only set mask pixels inside the
    // selection's inclusive bounding box get the new alpha.
    if (FSelectionMask->IsEmpty()) {
        alpha->Fill(Alpha);
    } else {
        for (int32_t y = FSelectionMask->GetY1(); y <= FSelectionMask->GetY2(); ++y)
            for (int32_t x = FSelectionMask->GetX1(); x <= FSelectionMask->GetX2(); ++x)
                if (FSelectionMask->GetPixel(x, y)) alpha->SetPixel(x, y, Alpha);
    }
    Update();
}

void TDarurIdView::SetAlphaRangePixelsColor(int32_t Low, int32_t High, TRGB Color) {
    if (!FAlphaChannel) return;
    // Only 24-bit bitmaps are recoloured. Rows and columns are limited to the overlap of the
    // bitmap and the mask. Low and High are inclusive: Low 0 and High 0 recolour just the fully
    // transparent pixels.
    if (FBitmap->GetPixelFormat() == pf24bit)
        for (int32_t y = 0; y < FBitmap->GetHeight() && y < FAlphaChannel->GetHeight(); ++y) {
            auto* row = static_cast<TRGB*>(FBitmap->GetScanLine(y));
            const uint8_t* a = FAlphaChannel->GetScanLine(y);
            for (int32_t x = 0; x < FBitmap->GetWidth() && x < FAlphaChannel->GetWidth(); ++x)
                if (a[x] >= Low && a[x] <= High) row[x] = Color;
        }
    Update();
}

void TDarurIdView::CopyToBitmapWithAlpha(TBitmap* Bitmap, int32_t x, int32_t y) {
    // The target is switched to 24-bit even when there is no alpha channel to draw.
    if (Bitmap->GetPixelFormat() != pf24bit) Bitmap->SetPixelFormat(pf24bit);
    if (!FAlphaChannel) return;
    TIEBitmap copy;
    copy.CopyFromTBitmap(FBitmap.get());
    copy.SetPixelFormat(ie24RGB);
    copy.GetAlphaChannel()->CopyFromTIEMask(FAlphaChannel.get());
    const int32_t w = copy.GetWidth(), h = copy.GetHeight();
    // The whole copy is rendered into Bitmap at (x, y) at its own size, with the alpha carried
    // over from the view's mask.
    copy.RenderToTBitmap(Bitmap, nullptr, nullptr, x, y, w, h, 0, 0, w, h, true, false);
}

void TDarurIdView::PrepareTransition() {
    const int32_t cw = GetClientWidth(), ch = GetClientHeight();
    // A zero-sized client has nothing to capture.
    if (cw == 0 || ch == 0) return;
    FTransition->SetSizes(cw, ch);
    // Captures the current look as the transition's source. It must run before RunTransition,
    // which paints the new look as the target and then starts the effect.
    PaintToEx(FTransition->GetSourceBitmap(), nullptr, nullptr);
}

void TDarurIdView::RunTransition(TIETransitionType Effect, int32_t Duration) {
    const int32_t cw = GetClientWidth(), ch = GetClientHeight();
    if (cw == 0 || ch == 0) return;
    FTransition->FTransition = Effect;
    FTransition->FDuration = Duration;
    PaintToEx(FTransition->GetTargetBitmap(), nullptr, nullptr);
    FTransition->Run(true);
}

bool TDarurIdView::GetTransitionRunning() const { return FTransition->GetRunning(); }
