// TBitmap: a DIB of the drawing layer with a canvas over a memory context, pixel formats that convert
// keeping the picture, the resize rule, and BMP file images.
#include <algorithm>
#include <cstring>

#include "platform/gdi/DibRle.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

using platform::detail::BitmapImpl;

namespace {

// Every bitmap handle in this file is used as a BitmapImpl; a null handle casts to null, which
// SetHandle relies on to clear the bitmap.
BitmapImpl* Impl(HBITMAP h) { return static_cast<BitmapImpl*>(h); }

// Bits per pixel, whether the handle is a DIB rather than a device bitmap, and whether to set
// 5-6-5 colour masks on the new handle.
struct FormatSpec {
    int32_t bpp;
    bool dib;
    bool rgb565;
};

// pf15bit and pf16bit are both 16 bits a pixel, and only pf16bit sets masks here. pfDevice and
// every other value give a device bitmap of 1 bit when monochrome and 32 bits otherwise.
FormatSpec SpecOf(TPixelFormat pf, bool monochrome) {
    switch (pf) {
    case pf1bit:
        return {1, true, false};
    case pf4bit:
        return {4, true, false};
    case pf8bit:
        return {8, true, false};
    case pf15bit:
        return {16, true, false};
    case pf16bit:
        return {16, true, true};
    case pf24bit:
        return {24, true, false};
    case pf32bit:
        return {32, true, false};
    default:
        return {monochrome ? 1 : 32, false, false};
    }
}

// Zeroed is false where the caller writes every byte of every row at once.
HBITMAP NewHandle(const FormatSpec& f, int32_t w, int32_t h, bool zeroed = true) {
    // Throws instead of returning null, so callers never need to check the handle they get.
    BitmapImpl* b = platform::detail::NewBitmap(w, h, f.bpp, nullptr, 0, zeroed);
    if (!b) throw EOutOfMemory("Out of system resources");
    b->dib = f.dib;
    // Red in the top 5 bits, green in the middle 6 and blue in the low 5; FormatOf reads the
    // 0x07E0 green mask back as pf16bit.
    if (f.rgb565) b->masks[0] = 0xF800, b->masks[1] = 0x07E0, b->masks[2] = 0x001F;
    return b;
}

// Fills what the kept pixels (KeptWidth x KeptHeight at the top left) don't cover: the rest of the kept
// rows, then every row below them. A whole row of one colour is the same bytes in every row, so it is
// written once and copied.
void FillNewArea(BitmapImpl& b, COLORREF color, int32_t KeptWidth, int32_t KeptHeight) {
    // The colour is converted once to this bitmap's raw pixel value, so every pixel written below
    // is the same value.
    const uint32_t raw = platform::detail::RgbToRaw(b, platform::detail::ColorRefToRgb(color));
    std::vector<uint32_t> row(size_t(b.width), raw);
    // Only when the bitmap grew wider. Example: 10 x 5 kept in 20 x 8 writes columns 10 to 19 of
    // rows 0 to 4, then all of row 5, then copies row 5 into rows 6 and 7.
    if (KeptWidth < b.width)
        for (int32_t y = 0; y < KeptHeight; ++y)
            platform::detail::WriteRaw(b, y, KeptWidth, b.width - KeptWidth, row.data());
    // No rows lie below the kept ones when the height did not grow.
    if (KeptHeight >= b.height) return;
    platform::detail::WriteRaw(b, KeptHeight, 0, b.width, row.data());
    // Copying the whole stride also copies the padding bytes, so every row below ends up byte for
    // byte like this one.
    const uint8_t* first = b.Row(KeptHeight);
    for (int32_t y = KeptHeight + 1; y < b.height; ++y)
        std::memcpy(b.Row(y), first, size_t(b.stride));
}

// The old pixels at the top left of a bitmap of the same depth, colour table and masks: whole bytes
// copied as they are from 8 bits a pixel up.
void CopyTopLeft(const BitmapImpl& from, BitmapImpl& to) {
    // Only the overlap of the two sizes is copied; the rest is left to FillNewArea.
    const int32_t w = std::min(from.width, to.width), h = std::min(from.height, to.height);
    // From 8 bits up each pixel is whole bytes, so a row's pixels are w * bpp / 8 bytes (24 bits,
    // width 10: 30 bytes). Smaller depths share bytes between pixels and go through raw values
    // instead.
    if (from.bpp == to.bpp && from.bpp >= 8) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(to.Row(y), from.Row(y), size_t(w) * size_t(from.bpp / 8));
        return;
    }
    std::vector<uint32_t> row(size_t(std::max(w, 0)));
    for (int32_t y = 0; y < h; ++y) {
        platform::detail::ReadRaw(from, y, 0, w, row.data());
        platform::detail::WriteRaw(to, y, 0, w, row.data());
    }
}

// A 16-bit DIB is told apart by its green mask: 0x07E0 gives pf16bit, 0x03E0 gives pf15bit,
// anything else pfCustom. Every depth not listed reads as pf32bit.
TPixelFormat FormatOf(const BitmapImpl& b) {
    if (!b.dib) return pfDevice;
    switch (b.bpp) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        return b.masks[1] == 0x07E0 ? pf16bit : b.masks[1] == 0x03E0 ? pf15bit : pfCustom;
    case 24:
        return pf24bit;
    default:
        return pf32bit;
    }
}

// Rows without padding bytes, which a pixel conversion fills completely.
bool NoPadding(const FormatSpec& f, int32_t w) {
    // Equal means every byte of a row belongs to a pixel, so SetPixelFormat can skip zeroing the
    // new handle.
    return int64_t(platform::detail::StrideOf(w, f.bpp)) * 8 == int64_t(w) * f.bpp;
}

} // namespace

// The canvas of a bitmap owns a memory context with the bitmap selected into it.
class TBitmapCanvas : public TCanvas {
  public:
    // The canvas does not own the bitmap; its memory context is made on first use in CreateHandle.
    explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
    ~TBitmapCanvas() override {
        // The canvas lets go of the context before the context is deleted.
        SetHandle(nullptr);
        if (FDC) DeleteDC(FDC);
    }
    // Selects the bitmap's current pixels (or an empty surface) into the context, if there is one.
    void Reselect() {
        // Called by Replace and ReleaseHandle after FHandle changes, before Replace deletes the
        // old pixels.
        if (FDC) SelectBitmap();
    }

  protected:
    void CreateHandle() override {
        // A memory context compatible with the screen, given the bitmap and only then handed to
        // the canvas.
        FDC = CreateCompatibleDC(nullptr);
        SelectBitmap();
        SetHandle(FDC);
    }

  private:
    void SelectBitmap() {
        if (FBitmap->FHandle) {
            SelectObject(FDC, FBitmap->FHandle);
            return;
        }
        // With no pixels, a temporary empty bitmap is selected so the context stops holding the
        // previous one.
        HBITMAP empty = CreateBitmap(0, 0, 1, 1, nullptr);
        SelectObject(FDC, empty);
        DeleteObject(empty);
    }
    // Back pointer read on every select; FDC stays null until the canvas first needs its handle.
    TBitmap* FBitmap;
    HDC FDC = nullptr;
};

TBitmap::TBitmap() = default;

// Goes through SetSize, so negative sizes become 0.
TBitmap::TBitmap(int32_t AWidth, int32_t AHeight) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() {
    // The canvas goes first so its context no longer holds the handle deleted next.
    FCanvas.reset();
    if (FHandle) DeleteObject(FHandle);
    if (FPalette) DeleteObject(FPalette);
}

TCanvas* TBitmap::GetCanvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TBitmapCanvas>(this);
        // Drawing on the canvas notifies the bitmap's own listeners.
        FCanvas->OnChange = [this](TObject*) { Changed(this); };
    }
    return FCanvas.get();
}

// Draw uses this context, with the bitmap selected, as its copy source.
HDC TBitmap::CanvasDC() { return GetCanvas()->GetHandle(); }

// Takes ownership of NewHandle and drops the cached palette, which was built from the old colour
// table. It does not call Changed; every caller does.
void TBitmap::Replace(HBITMAP NewHandle, int32_t W, int32_t H) {
    HBITMAP old = FHandle;
    FHandle = NewHandle;
    FWidth = W, FHeight = H;
    if (FCanvas) FCanvas->Reselect();
    if (old) DeleteObject(old);
    if (FPalette) DeleteObject(FPalette), FPalette = nullptr;
}

HBITMAP TBitmap::GetHandle() { return FHandle; }

// Takes ownership of Value. A non-null handle sets format, handle type and monochrome from itself,
// with any 1-bit handle counted as monochrome whatever its colours; null keeps those settings and
// empties the bitmap.
void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == FHandle) return;
    BitmapImpl* b = Impl(Value);
    if (b) {
        FPixelFormat = FormatOf(*b);
        FHandleType = b->dib ? bmDIB : bmDDB;
        FMonochrome = b->bpp == 1;
    }
    Replace(Value, b ? b->width : 0, b ? b->height : 0);
    Changed(this);
}

// Ownership passes to the caller: the handle is not deleted and Changed is not called.
HBITMAP TBitmap::ReleaseHandle() {
    HBITMAP h = FHandle;
    FHandle = nullptr;
    FWidth = FHeight = 0;
    if (FCanvas) FCanvas->Reselect();
    return h;
}

// Without a handle the stored format is returned, which is what the next SetSize will create.
TPixelFormat TBitmap::GetPixelFormat() const {
    if (FHandleType == bmDDB) return pfDevice;
    return FHandle ? FormatOf(*Impl(FHandle)) : FPixelFormat;
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    // pfCustom cannot be requested; it only comes from a 16-bit handle with unusual masks.
    if (Value == pfCustom || Value == GetPixelFormat()) return;
    FPixelFormat = Value;
    FHandleType = Value == pfDevice ? bmDDB : bmDIB;
    // Only a device bitmap can be monochrome, so a DIB format clears the flag.
    if (Value != pfDevice) FMonochrome = false;
    if (!FHandle) return;
    const BitmapImpl& old = *Impl(FHandle);
    const FormatSpec spec = SpecOf(Value, FMonochrome);
    // Zeroing is skipped when rows have no padding, since the conversion writes every byte.
    HBITMAP h = NewHandle(spec, FWidth, FHeight, !NoPadding(spec, FWidth));
    platform::detail::ConvertPixels(old, 0, *Impl(h), 0, FWidth, FHeight);
    Replace(h, FWidth, FHeight);
    Changed(this);
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
    if (Value == FHandleType) return;
    if (Value == bmDDB) {
        // Captured before switching so the device bitmap keeps 1 bit a pixel when the pixels are
        // monochrome.
        FMonochrome = GetMonochrome();
        SetPixelFormat(pfDevice);
        return;
    }
    // Back to a DIB: 1 bit when monochrome, 32 bits otherwise.
    SetPixelFormat(FMonochrome ? pf1bit : pf32bit);
}

bool TBitmap::GetMonochrome() const {
    if (!FHandle) return FMonochrome;
    const BitmapImpl& b = *Impl(FHandle);
    if (b.bpp != 1) return false;
    auto is = [](const RGBQUAD& q, uint8_t v) { return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v; };
    // Only a 1-bit table of pure black then pure white counts; a 1-bit bitmap coloured red and
    // white is not monochrome.
    return is(b.colors[0], 0) && is(b.colors[1], 255);
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value == GetMonochrome()) return;
    FMonochrome = Value;
    // Either way the result is a device bitmap, of 1 bit when monochrome and 32 bits otherwise.
    FPixelFormat = pfDevice;
    FHandleType = bmDDB;
    if (!FHandle) return;
    HBITMAP h = NewHandle(SpecOf(pfDevice, Value), FWidth, FHeight);
    platform::detail::ConvertPixels(*Impl(FHandle), 0, *Impl(h), 0, FWidth, FHeight);
    Replace(h, FWidth, FHeight);
    Changed(this);
}

void* TBitmap::GetScanLine(int32_t Row) {
    // With no handle there is no row at all, so every index throws.
    if (!FHandle || Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
    return Impl(FHandle)->Row(Row);
}

void TBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
    // Negative sizes become 0. A zero side drops the pixels but keeps the size, so SetSize(5, 0)
    // leaves FWidth 5 with no handle.
    AWidth = std::max(AWidth, 0), AHeight = std::max(AHeight, 0);
    if (AWidth == FWidth && AHeight == FHeight) return;
    if (AWidth == 0 || AHeight == 0) {
        Replace(nullptr, AWidth, AHeight);
        Changed(this);
        return;
    }
    // Resizing keeps the old depth and kind; rgb565 is false because the masks are copied from the
    // old handle below.
    FormatSpec spec = FHandle ? FormatSpec{Impl(FHandle)->bpp, Impl(FHandle)->dib, false}
                              : SpecOf(FHandleType == bmDDB ? pfDevice : FPixelFormat, FMonochrome);
    HBITMAP h = NewHandle(spec, AWidth, AHeight);
    if (FHandle) {
        // Colours and masks are set before any pixel is copied or filled so raw values mean the
        // same colours in both handles.
        Impl(h)->colors = Impl(FHandle)->colors;
        std::copy(Impl(FHandle)->masks, Impl(FHandle)->masks + 3, Impl(h)->masks);
    }
    // New area takes the canvas brush colour, or white when no canvas has been made yet.
    TColor fill = FCanvas ? FCanvas->GetBrush()->GetColor() : clWhite;
    if (FHandle) CopyTopLeft(*Impl(FHandle), *Impl(h));
    // Example: 4 x 3 grown to 6 x 5 keeps the 4 x 3 pixels, fills columns 4 and 5 of rows 0 to 2,
    // then rows 3 and 4. With no old handle the kept area is 0 x 0 and everything is filled.
    FillNewArea(*Impl(h), ColorToRGB(fill), FHandle ? std::min(FWidth, AWidth) : 0,
                FHandle ? std::min(FHeight, AHeight) : 0);
    Replace(h, AWidth, AHeight);
    Changed(this);
}

TColor TBitmap::GetTransparentColor() {
    // A fixed colour wins; otherwise it is derived: clDefault when empty, white when monochrome,
    // else the bottom-left pixel.
    if (FTransparentColor != clDefault && FTransparentMode == tmFixed) return FTransparentColor;
    if (GetEmpty()) return clDefault;
    if (GetMonochrome()) return clWhite;
    return GetCanvas()->GetPixels(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) return;
    FTransparentColor = Value;
    // clDefault means derive the colour; any other value fixes it.
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    if (Value == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(GetTransparentColor());
}

HPALETTE TBitmap::GetPalette() const {
    // Only bitmaps with a colour table have a palette.
    if (!FHandle || !Impl(FHandle)->Indexed()) return nullptr;
    // Cached in FPalette until Replace or SetPalette drops it; version 0x300 with one entry per
    // table colour and flags 0.
    if (!FPalette) {
        const auto& colors = Impl(FHandle)->colors;
        std::vector<uint8_t> buf(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = uint16_t(colors.size());
        for (size_t i = 0; i < colors.size(); ++i)
            lp->palPalEntry[i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
        FPalette = CreatePalette(lp);
    }
    return FPalette;
}

void TBitmap::SetPalette(HPALETTE Value) {
    // Ignored when there is no table to write into; the palette is only read, not owned.
    if (!FHandle || !Value || !Impl(FHandle)->Indexed()) return;
    auto& colors = Impl(FHandle)->colors;
    std::vector<PALETTEENTRY> entries(colors.size());
    // At most the table's size is read; table entries past the count returned keep their colours.
    uint32_t n = GetPaletteEntries(Value, 0, uint32_t(entries.size()), entries.data());
    for (uint32_t i = 0; i < n; ++i)
        colors[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    if (FPalette) DeleteObject(FPalette), FPalette = nullptr;
    Changed(this);
}

void TBitmap::Assign(const TPersistent* Source) {
    // Self-assignment is a no-op; a null source empties the bitmap.
    if (Source == this) return;
    if (!Source) {
        Replace(nullptr, 0, 0);
        Changed(this);
        return;
    }
    auto* src = dynamic_cast<const TBitmap*>(Source);
    if (!src) {
        TGraphic::Assign(Source);
        return;
    }
    HBITMAP h = nullptr;
    if (src->FHandle) {
        const BitmapImpl& s = *Impl(src->FHandle);
        // Not zeroed, since every byte of every row is copied below.
        h = NewHandle({s.bpp, s.dib, false}, s.width, s.height, false);
        Impl(h)->colors = s.colors;
        std::copy(s.masks, s.masks + 3, Impl(h)->masks);
        // Same row order allows one block copy; otherwise Row(y) maps logical row y in each
        // handle, so the picture stays upright.
        if (s.topDown == Impl(h)->topDown)
            std::memcpy(Impl(h)->bits, s.bits, size_t(s.stride) * size_t(s.height));
        else
            for (int32_t y = 0; y < s.height; ++y)
                std::memcpy(Impl(h)->Row(y), s.Row(y), size_t(s.stride));
    }
    // Format and transparency settings come across even when the source has no pixels.
    FPixelFormat = src->FPixelFormat;
    FHandleType = src->FHandleType;
    FMonochrome = src->FMonochrome;
    FTransparent = src->FTransparent;
    FTransparentColor = src->FTransparentColor;
    FTransparentMode = src->FTransparentMode;
    Replace(h, src->FWidth, src->FHeight);
    Changed(this);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    // The whole bitmap is stretched into Rect.
    HDC dst = ACanvas->GetHandle(), src = CanvasDC();
    // A 1-bit bitmap shows its own two colours (black and white when monochrome) whatever the
    // destination's text colours are: the drawing layer copies 1-bit pixels in those colours.
    const bool mono = FHandle && Impl(FHandle)->bpp == 1;
    // The destination's colours are saved here and put back after the copy.
    COLORREF oldText = 0, oldBk = 0;
    if (mono) {
        const auto& c = Impl(FHandle)->colors;
        oldText = SetTextColor(dst, RGB(c[0].rgbRed, c[0].rgbGreen, c[0].rgbBlue));
        oldBk = SetBkColor(dst, RGB(c[1].rgbRed, c[1].rgbGreen, c[1].rgbBlue));
    }
    // Transparent drawing keys on the current transparent colour; otherwise the canvas copy mode
    // applies.
    if (GetTransparent())
        TransparentBlt(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight,
                       ColorToRGB(GetTransparentColor()));
    else
        StretchBlt(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight,
                   uint32_t(ACanvas->GetCopyMode()));
    if (mono) SetTextColor(dst, oldText), SetBkColor(dst, oldBk);
}

// BMP file images.

namespace {

// The file-header type every image must carry; anything else is rejected.
constexpr uint16_t kBM = 0x4D42;

[[noreturn]] void BadBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// A short read becomes the invalid-image error rather than a stream error.
template <typename T> T ReadValue(TStream* s) {
    T v;
    if (s->Read(&v, int32_t(sizeof v)) != int32_t(sizeof v)) BadBitmap();
    return v;
}

// Size bytes of run-length coded indices into a zeroed DIB of 4 or 8 bits: pixels the data doesn't reach
// (skipped by a delta, or after the data ends early) keep colour 0.
void ReadRle(TStream* Stream, int32_t Size, BitmapImpl& b, bool TopDown) {
    // All Size bytes are read first; a short stream ends in LoadFromStream's EReadError handler.
    std::vector<uint8_t> data(static_cast<size_t>(Size));
    Stream->ReadBuffer(data.data(), Size);
    const bool rle8 = b.bpp == 8;
    // y counts rows in file order, so a bottom-up file puts its first row at the bottom. In 4 bits
    // an even x is the high nibble: x = 5 writes the low nibble of byte 2.
    auto put = [&](int32_t x, int32_t y, uint8_t Index) {
        uint8_t* row = b.Row(TopDown ? y : b.height - 1 - y);
        if (rle8)
            row[x] = Index;
        else if (x & 1)
            row[x / 2] = uint8_t((row[x / 2] & 0xF0) | Index);
        else
            row[x / 2] = uint8_t((row[x / 2] & 0x0F) | (Index << 4));
    };
    platform::detail::ExpandRle(data.data(), data.size(), rle8, b.width, b.height, put, [] { return true; });
}

} // namespace

void TBitmap::LoadFromStream(TStream* Stream) {
    // size is the bytes from the image start to the stream end, the bound for every offset below.
    int64_t start = Stream->GetPosition(), size = Stream->GetSize() - start;
    BITMAPFILEHEADER fh = ReadValue<BITMAPFILEHEADER>(Stream);
    if (fh.bfType != kBM) BadBitmap();
    uint32_t hsize = ReadValue<uint32_t>(Stream);
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    // A core header is four 16-bit fields, turned into an info header so the rest reads one
    // layout.
    bool core = hsize == sizeof(BITMAPCOREHEADER);
    if (core) {
        uint16_t v[4];
        for (uint16_t& x : v)
            x = ReadValue<uint16_t>(Stream);
        ih.biWidth = v[0], ih.biHeight = v[1], ih.biPlanes = v[2], ih.biBitCount = v[3];
    } else {
        // Info headers from 40 to 1024 bytes; after the 4 size bytes already read, extra bytes of
        // a longer header are skipped.
        if (hsize < sizeof ih || hsize > 1024) BadBitmap();
        if (Stream->Read(reinterpret_cast<uint8_t*>(&ih) + 4, int32_t(sizeof ih) - 4) !=
            int32_t(sizeof ih) - 4)
            BadBitmap();
        Stream->Seek(int64_t(hsize) - int64_t(sizeof ih), soCurrent);
    }
    int32_t bpp = ih.biBitCount, w = ih.biWidth;
    // A negative height marks rows stored top-down.
    int64_t h = ih.biHeight < 0 ? -int64_t(ih.biHeight) : ih.biHeight;
    bool validBpp = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    // kMaxPixels bounds the pixel count before any allocation.
    if (!validBpp || w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels) BadBitmap();
    // Bit fields only at 16 or 32 bits, RLE8 only at 8 bits, RLE4 only at 4 bits; any other
    // compression throws.
    bool fields = ih.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32);
    bool rle = (ih.biCompression == BI_RLE8 && bpp == 8) || (ih.biCompression == BI_RLE4 && bpp == 4);
    if (ih.biCompression != BI_RGB && !fields && !rle)
        throw EInvalidGraphic("Compressed bitmaps are not supported here");
    uint32_t masks[3] = {0, 0, 0};
    if (fields) {
        // Version 4 and 5 headers hold the masks; a plain info header is followed by them.
        if (hsize == sizeof ih) {
            for (uint32_t& m : masks)
                m = ReadValue<uint32_t>(Stream);
        } else {
            int64_t here = Stream->GetPosition();
            // In longer headers the masks follow the 40 info bytes after the 14-byte file header.
            Stream->SetPosition(start + 14 + 40);
            for (uint32_t& m : masks)
                m = ReadValue<uint32_t>(Stream);
            Stream->SetPosition(here);
        }
        if (!masks[0] || !masks[1] || !masks[2]) BadBitmap();
    }
    std::vector<RGBQUAD> colors;
    if (bpp <= 8) {
        // biClrUsed counts only when it is nonzero and below the full size: an 8-bit file saying
        // 16 reads 16 entries, one saying 0 or 300 reads 256.
        uint32_t n = ih.biClrUsed && ih.biClrUsed < (1u << bpp) ? ih.biClrUsed : (1u << bpp);
        for (uint32_t i = 0; i < n; ++i) {
            if (core) {
                RGBTRIPLE t = ReadValue<RGBTRIPLE>(Stream);
                colors.push_back({t.rgbtBlue, t.rgbtGreen, t.rgbtRed, 0});
            } else {
                colors.push_back(ReadValue<RGBQUAD>(Stream));
            }
        }
    }
    int32_t stride = platform::detail::StrideOf(w, bpp);
    // The pixel offset is used only when it lies past the headers and inside the stream; otherwise
    // pixels follow the colour table.
    if (fh.bfOffBits >= 14 + hsize && fh.bfOffBits < size) Stream->SetPosition(start + fh.bfOffBits);
    const int64_t headers = Stream->GetPosition() - start;
    const int64_t data =
        rle ? platform::detail::RleDataLength(fh.bfSize, headers, ih.biSizeImage, size - headers)
            : size - headers;
    // The image must fit the bytes left, allowing for RLE expansion: 100 rows of stride 400 need
    // 40000 bytes, so uncompressed data of 30000 bytes is rejected.
    if (int64_t(stride) * h > data * (rle ? platform::detail::kMaxRleExpansion : 1) ||
        (rle && data > INT32_MAX))
        BadBitmap();

    FormatSpec spec{bpp, true, false};
    // Only RLE images start zeroed, since runs may not reach every pixel; uncompressed reads fill
    // each row whole.
    HBITMAP handle = NewHandle(spec, w, int32_t(h), rle);
    BitmapImpl& b = *Impl(handle);
    for (size_t i = 0; i < colors.size(); ++i)
        b.colors[i] = colors[i];
    // Masks are stored only at 16 bits; 32-bit masks are read only to be checked.
    if (fields && bpp == 16) std::copy(masks, masks + 3, b.masks);
    try {
        if (rle)
            ReadRle(Stream, int32_t(data), b, ih.biHeight < 0);
        else
            for (int32_t row = 0; row < int32_t(h); ++row) {
                // A bottom-up file stores the bottom row first.
                int32_t y = ih.biHeight < 0 ? row : int32_t(h) - 1 - row;
                Stream->ReadBuffer(b.Row(y), stride);
            }
    } catch (const EReadError&) {
        // The unfinished handle is deleted before the invalid-image error is thrown.
        DeleteObject(handle);
        BadBitmap();
    }
    FHandleType = bmDIB;
    // A loaded image is a DIB and never monochrome, even at 1 bit.
    FMonochrome = false;
    FPixelFormat = FormatOf(b);
    Replace(handle, w, int32_t(h));
    Changed(this);
}

void TBitmap::SaveToStream(TStream* Stream) {
    if (!FHandle) {
        // An empty bitmap writes a valid 0 x 0 image.
        BITMAPFILEHEADER fh{kBM, 54, 0, 0, 54};
        BITMAPINFOHEADER ih{40, 0, 0, 1, 24, BI_RGB, 0, 3780, 3780, 0, 0};
        Stream->WriteBuffer(&fh, sizeof fh);
        Stream->WriteBuffer(&ih, sizeof ih);
        return;
    }
    const BitmapImpl& b = *Impl(FHandle);
    // 16-bit pixels are saved with bit fields unless their green mask is 0x03E0, the 5-5-5 layout
    // plain 16-bit files assume.
    bool fields = b.bpp == 16 && b.masks[1] != 0x03E0;
    // An 8-bit table of 256 colours is 1024 bytes, putting pixels at 1078; bit fields add 12 bytes
    // of masks.
    uint32_t tableBytes = b.Indexed() ? uint32_t(b.colors.size() * sizeof(RGBQUAD)) : fields ? 12 : 0;
    uint32_t imageBytes = uint32_t(b.stride) * uint32_t(b.height);
    uint32_t offBits = 14 + 40 + tableBytes;
    BITMAPFILEHEADER fh{kBM, offBits + imageBytes, 0, 0, offBits};
    BITMAPINFOHEADER ih{
        40,   b.width, b.height, 1, uint16_t(b.bpp), fields ? BI_BITFIELDS : BI_RGB, imageBytes,
        3780, 3780,    0,        0};
    Stream->WriteBuffer(&fh, sizeof fh);
    Stream->WriteBuffer(&ih, sizeof ih);
    if (b.Indexed()) Stream->WriteBuffer(b.colors.data(), int32_t(tableBytes));
    if (fields) Stream->WriteBuffer(b.masks, 12);
    // Written bottom row first, matching the positive height in the header.
    for (int32_t row = 0; row < b.height; ++row)
        Stream->WriteBuffer(b.Row(b.height - 1 - row), b.stride);
}
