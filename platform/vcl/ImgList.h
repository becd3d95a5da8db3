// TImageList: a row of same-sized images with transparency masks, drawn normally or greyed out
// (disabled). Tool bars and menus take their glyphs from it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Graphics.h"

enum TDrawingStyle : uint8_t { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType : uint8_t { itImage, itMask };

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    TCustomImageList(TComponent* AOwner, int32_t AWidth, int32_t AHeight);

    int32_t GetWidth() const { return FWidth; }
    void SetWidth(int32_t Value);
    int32_t GetHeight() const { return FHeight; }
    void SetHeight(int32_t Value);
    int32_t GetCount() const { return static_cast<int32_t>(FImages.size()); }
    bool GetMasked() const { return FMasked; }
    void SetMasked(bool Value) { FMasked = Value; }
    TDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value) { FDrawingStyle = Value; }
    TColor GetBkColor() const { return FBkColor; }
    void SetBkColor(TColor Value) { FBkColor = Value; }

    // Adds Image (split into Width-wide pieces when wider); Mask: a bitmap whose white pixels are
    // transparent (null: opaque). Returns the index of the first image added.
    int32_t Add(TBitmap* Image, TBitmap* Mask);
    // Pixels of MaskColor are transparent (clDefault: the colour of the bottom-left pixel).
    int32_t AddMasked(TBitmap* Image, TColor MaskColor);
    void Delete(int32_t Index);
    void Clear();
    // Replace image Index (the first Width x Height pixels of Image) as Add and AddMasked would add it.
    void Replace(int32_t Index, TBitmap* Image, TBitmap* Mask);
    void ReplaceMasked(int32_t Index, TBitmap* NewImage, TColor MaskColor);
    // Draws image Index in mask style: opaque pixels black, transparent ones white.
    void DrawMask(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index);
    // Draws image Index at X, Y: transparent pixels leave the canvas as it is; a disabled image is an
    // embossed silhouette in the button highlight and shadow colours.
    void Draw(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled = true);
    // Copies image Index onto Image, sized Width x Height, transparent pixels in the background colour.
    void GetBitmap(int32_t Index, TBitmap* Image);
    // Makes image ImageIndex overlay number Overlay (0 to 3), which views draw over another image.
    bool Overlay(int32_t ImageIndex, int32_t Overlay);
    // The image of an overlay number, -1 when none was set.
    int32_t GetOverlayImage(int32_t Overlay) const;

    TNotifyEvent OnChange;

private:
    struct Entry {
        std::vector<uint32_t> rgb;     // 0x00RRGGBB, top row first
        std::vector<uint8_t> opaque;   // 1 where the image shows
    };
    // Moves the image just added (the last one) to Index, replacing what was there.
    void MoveLastTo(int32_t Index);
    int32_t AddPieces(TBitmap* Image, const std::function<bool(int32_t x, int32_t y, uint32_t rgb)>& transparent);
    void Change();

    int32_t FWidth = 16;
    int32_t FHeight = 16;
    bool FMasked = true;
    TDrawingStyle FDrawingStyle = dsNormal;
    TColor FBkColor = clNone;
    std::vector<Entry> FImages;
    int32_t FOverlays[4] = {-1, -1, -1, -1};
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};
