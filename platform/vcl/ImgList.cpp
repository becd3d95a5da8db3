/*
 * Stores each image as two arrays, one of colours and one of opacity flags. AddPieces fills them
 * from a source bitmap cut into Width-wide pieces, and Add (mask bitmap) or AddMasked (key colour)
 * decides which pixels are transparent. Draw copies the target area into a 32-bit Patch and writes
 * only opaque pixels, or an embossed silhouette when disabled, then blits the patch back in one
 * step. Changing Width or Height clears every image, because the arrays are laid out by those
 * sizes. Every change to the set of images fires OnChange.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"

namespace {

// COLORREF keeps red in its low byte, so the channels are reordered into 0x00RRGGBB: red 0x12,
// green 0x34, blue 0x56 gives 0x123456. Stored pixels and mask keys then compare in one layout.
uint32_t ToRgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Pixel of a bitmap as 0x00RRGGBB through the canvas (any pixel format).
uint32_t PixelRgb(TBitmap* b, int32_t x, int32_t y) {
    return ToRgb(ColorToRGB(b->GetCanvas()->GetPixels(x, y)));
}

// A 32-bit work copy of a canvas area: drawing composes pixels here and copies them back in one blit.
struct Patch {
    // The copy taken in the constructor gives pixels that are never Put the canvas's current
    // content, which is how transparent pixels leave the canvas unchanged.
    TBitmap bmp;
    Patch(TCanvas* dst, int32_t x, int32_t y, int32_t w, int32_t h) {
        bmp.SetPixelFormat(pf32bit);
        bmp.SetSize(w, h);
        BitBlt(bmp.GetCanvas()->GetHandle(), 0, 0, w, h, dst->GetHandle(), x, y, SRCCOPY);
    }
    // A 32-bit scan line holds 4 bytes per pixel, so pixel x starts at byte x*4.
    uint8_t* Px(int32_t x, int32_t y) { return static_cast<uint8_t*>(bmp.GetScanLine(y)) + x * 4; }
    // Writes the bytes blue, green, red: 0x123456 gives p[0]=0x56, p[1]=0x34, p[2]=0x12. The
    // fourth byte keeps what the copy brought.
    void Put(int32_t x, int32_t y, uint32_t rgb) {
        uint8_t* p = Px(x, y);
        p[0] = rgb & 0xFF;
        p[1] = (rgb >> 8) & 0xFF;
        p[2] = (rgb >> 16) & 0xFF;
    }
    void Back(TCanvas* dst, int32_t x, int32_t y) {
        BitBlt(dst->GetHandle(), x, y, bmp.GetWidth(), bmp.GetHeight(), bmp.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    }
};

// Integer brightness weighted 30/59/11 percent: white gives 255, pure red (0xFF0000) gives 76.
int32_t Luma(uint32_t rgb) { return (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100; }

}  // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(TComponent* AOwner, int32_t AWidth, int32_t AHeight)
    : TComponent(AOwner), FWidth(AWidth), FHeight(AHeight) {}

// Any stored arrays are sized by the old width, so a real change discards every image; setting the
// same value keeps them.
void TCustomImageList::SetWidth(int32_t Value) {
    if (Value == FWidth) return;
    FWidth = Value;
    Clear();
}

void TCustomImageList::SetHeight(int32_t Value) {
    if (Value == FHeight) return;
    FHeight = Value;
    Clear();
}

void TCustomImageList::Change() {
    if (OnChange) OnChange(this);
}

// Returns -1 without a bitmap or with a non-positive size, otherwise the index of the first new
// image. Piece count is the source width divided by Width, at least 1: 40 px with Width 16 gives 2
// pieces and drops the last 8 columns. The transparency callback gets source coordinates, so a
// mask lines up with the whole strip.
int32_t TCustomImageList::AddPieces(TBitmap* Image,
                                    const std::function<bool(int32_t, int32_t, uint32_t)>& transparent) {
    if (!Image || FWidth <= 0 || FHeight <= 0) return -1;
    const int32_t first = GetCount();
    const int32_t pieces = std::max(1, Image->GetWidth() / FWidth);
    for (int32_t p = 0; p < pieces; ++p) {
        Entry e;
        // Zero-filled, so pixels past the source's width or height stay black and transparent.
        e.rgb.assign(static_cast<size_t>(FWidth) * FHeight, 0);
        e.opaque.assign(e.rgb.size(), 0);
        for (int32_t y = 0; y < FHeight && y < Image->GetHeight(); ++y)
            for (int32_t x = 0; x < FWidth && p * FWidth + x < Image->GetWidth(); ++x) {
                const uint32_t rgb = PixelRgb(Image, p * FWidth + x, y);
                const size_t i = static_cast<size_t>(y) * FWidth + x;
                e.rgb[i] = rgb;
                e.opaque[i] = transparent(p * FWidth + x, y, rgb) ? 0 : 1;
            }
        FImages.push_back(std::move(e));
    }
    // Fires once per call, however many pieces were added.
    Change();
    return first;
}

int32_t TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    return AddPieces(Image, [Mask](int32_t x, int32_t y, uint32_t) {
        // A mask pixel that is not black makes the image pixel transparent; with no mask, or
        // outside its size, pixels are opaque.
        return Mask && x < Mask->GetWidth() && y < Mask->GetHeight() && (PixelRgb(Mask, x, y) & 0xFFFFFF) != 0;
    });
}

int32_t TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image) return -1;
    // With clDefault the key is the bottom-left pixel of the whole strip and applies to every
    // piece. Matching is exact colour equality.
    uint32_t key = MaskColor == clDefault && Image->GetHeight() > 0 ? PixelRgb(Image, 0, Image->GetHeight() - 1)
                                                                    : ToRgb(ColorToRGB(MaskColor));
    return AddPieces(Image, [key](int32_t, int32_t, uint32_t rgb) { return rgb == key; });
}

void TCustomImageList::Delete(int32_t Index) {
    if (Index < 0 || Index >= GetCount()) return;
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    FImages.clear();
    Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled) {
    if (!Canvas || Index < 0 || Index >= GetCount()) return;
    const Entry& e = FImages[static_cast<size_t>(Index)];
    // One pixel wider and higher: the disabled emboss reaches there.
    Patch patch(Canvas, X, Y, FWidth + 1, FHeight + 1);
    // With masking off every pixel is written, transparent ones in their stored colour (black
    // where the source had none).
    const bool masked = FMasked;
    if (Enabled) {
        for (int32_t y = 0; y < FHeight; ++y)
            for (int32_t x = 0; x < FWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * FWidth + x;
                if (!masked || e.opaque[i]) patch.Put(x, y, e.rgb[i]);
            }
    } else {
        // The shape is the opaque pixels that are not light: highlight below right, then shadow on top.
        const uint32_t hi = ToRgb(ColorToRGB(clBtnHighlight));
        const uint32_t lo = ToRgb(ColorToRGB(clBtnShadow));
        auto shape = [&](int32_t x, int32_t y) {
            const size_t i = static_cast<size_t>(y) * FWidth + x;
            // The silhouette is the opaque pixels darker than luma 192; light pixels drop out of
            // the disabled look.
            return (!masked || e.opaque[i]) && Luma(e.rgb[i]) < 192;
        };
        // The highlight pass goes first and is offset by one pixel down and right. The shadow pass
        // then covers it wherever the shape overlaps, so highlight shows only on the lower-right
        // edges: a lone shape pixel at 0,0 gives shadow at 0,0 and highlight at 1,1.
        for (int32_t y = 0; y < FHeight; ++y)
            for (int32_t x = 0; x < FWidth; ++x)
                if (shape(x, y)) patch.Put(x + 1, y + 1, hi);
        for (int32_t y = 0; y < FHeight; ++y)
            for (int32_t x = 0; x < FWidth; ++x)
                if (shape(x, y)) patch.Put(x, y, lo);
    }
    patch.Back(Canvas, X, Y);
}

// Only slots 0 to 3 and existing image indexes are accepted; the slot stores the index number.
bool TCustomImageList::Overlay(int32_t ImageIndex, int32_t Overlay) {
    if (Overlay < 0 || Overlay > 3 || ImageIndex < 0 || ImageIndex >= GetCount()) return false;
    FOverlays[Overlay] = ImageIndex;
    return true;
}

int32_t TCustomImageList::GetOverlayImage(int32_t Overlay) const {
    return Overlay < 0 || Overlay > 3 ? -1 : FOverlays[Overlay];
}

// Makes Image a 32-bit Width x Height bitmap and fills it with the background colour, or clBtnFace
// when that is clNone. It then draws enabled, so transparent pixels show the fill when Masked is
// on.
void TCustomImageList::GetBitmap(int32_t Index, TBitmap* Image) {
    if (!Image || Index < 0 || Index >= GetCount()) return;
    Image->SetPixelFormat(pf32bit);
    Image->SetSize(FWidth, FHeight);
    TCanvas* c = Image->GetCanvas();
    c->GetBrush()->SetColor(FBkColor == clNone ? clBtnFace : FBkColor);
    c->FillRect(Rect(0, 0, FWidth, FHeight));
    Draw(c, 0, 0, Index, true);
}
