// Replacing images of an image list in place, and drawing an image's mask (for lists that hand out slots).
#include "platform/vcl/ImgList.h"

// Only an Index below the last position is moved onto; otherwise the list is left as it is. The
// last entry's arrays are moved, not copied, and then the last slot is removed.
void TCustomImageList::MoveLastTo(int32_t Index) {
    if (Index < 0 || Index >= GetCount() - 1) return;
    FImages[static_cast<size_t>(Index)] = std::move(FImages.back());
    FImages.pop_back();
    Change();
}

// Adds through Add so splitting and mask rules match, then moves the newly appended entry over
// Index. The index is checked before anything is added.
void TCustomImageList::Replace(int32_t Index, TBitmap* Image, TBitmap* Mask) {
    if (Index < 0 || Index >= GetCount() || Add(Image, Mask) < 0) return;
    MoveLastTo(Index);
}

void TCustomImageList::ReplaceMasked(int32_t Index, TBitmap* NewImage, TColor MaskColor) {
    if (Index < 0 || Index >= GetCount() || AddMasked(NewImage, MaskColor) < 0) return;
    MoveLastTo(Index);
}

// Writes pixel by pixel through SetPixels, with no work copy, so each call touches Width x Height
// canvas pixels.
void TCustomImageList::DrawMask(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index) {
    if (!Canvas || Index < 0 || Index >= GetCount()) return;
    const Entry& e = FImages[static_cast<size_t>(Index)];
    for (int32_t y = 0; y < FHeight; ++y)
        for (int32_t x = 0; x < FWidth; ++x)
            Canvas->SetPixels(X + x, Y + y,
                              e.opaque[static_cast<size_t>(y) * FWidth + x] ? clBlack : clWhite);
}
