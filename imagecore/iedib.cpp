// Bitmap copies and packed DIBs.
#include "imagecore/iedib.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "imagecore/iebitmap.h"
#include "imagecore/iedraw.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieyuv.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

void _CopyBits(uint8_t* Dest, const uint8_t* Source, int32_t DestPos, int32_t SourcePos, int32_t Count,
               int32_t SourceRowLen) {
    if (Count <= 0) return;
    Dest += DestPos / 8;
    Source += SourcePos / 8;
    const int64_t sourceLen = int64_t(SourceRowLen) - SourcePos / 8;
    const int32_t d = DestPos % 8, s = SourcePos % 8;
    auto sourceByte = [&](int64_t i) -> uint32_t { return i >= 0 && i < sourceLen ? Source[i] : 0; };
    const int64_t span = (int64_t(Count) + d + 7) / 8;
    for (int64_t k = 0; k < span; ++k) {
        // Destination byte k holds the source bits from position 8k - d + s onward.
        int64_t p = 8 * k - d + s;
        int64_t byteIndex = p >= 0 ? p / 8 : (p - 7) / 8;
        int32_t shift = int32_t(p - byteIndex * 8);
        uint32_t window = (sourceByte(byteIndex) << 8) | sourceByte(byteIndex + 1);
        auto value = uint8_t(window >> (8 - shift));
        int64_t first = std::max<int64_t>(d - 8 * k, 0);                 // first bit of the run in this byte
        int64_t last = std::min<int64_t>(d + int64_t(Count) - 8 * k, 8); // one past its last bit
        auto mask = uint8_t((0xFFu >> first) & ~(0xFFu >> last));
        Dest[k] = uint8_t((Dest[k] & ~mask) | (value & mask));
    }
}

void _CopyBGR_RGB(TRGB* Dest, const TRGB* Source, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i)
        Dest[i] = TRGB{Source[i].r, Source[i].g, Source[i].b};
}

void _BGR2RGB(TRGB* Pixels, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i)
        std::swap(Pixels[i].b, Pixels[i].r);
}

namespace {

constexpr size_t kHeaderSize = 40;
constexpr uint32_t kBitFields = 3;

uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Write32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void Write16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

int64_t DibRowLen(int64_t width, int64_t bits) { return ((width * bits + 31) / 32) * 4; }

// Row length of a framework bitmap; device-dependent bitmaps hold 32-bit pixels here.
int32_t FrameworkRowLen(TBitmap* b) {
    const int32_t bits = _Pixelformat2BitCount(b->GetPixelFormat());
    return _BitmapRowLen(b->GetWidth(), bits == 0 ? 32 : (bits == 15 ? 16 : bits));
}

// One channel of a bit-field pixel scaled to 8 bits: 5 bits give v shl 3, 6 bits v shl 2, more
// than 8 bits keep the top 8.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int32_t low = 0;
    while (!(mask & (1u << low)))
        ++low;
    int32_t n = _GetBitCount(mask);
    uint32_t v = (pixel & mask) >> low;
    return uint8_t(n >= 8 ? v >> (n - 8) : v << (8 - n));
}

struct DibLayout {
    int32_t width = 0, height = 0, bits = 0;
    uint32_t compression = 0;
    char fourcc[5] = {}; // the YUV layout of a video frame, empty for RGB rows
    bool topDown = false;
    int64_t rowLen = 0;
    TRGB palette[256] = {};
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    const uint8_t* rows = nullptr;
};

// Finds the rows: Needed bytes after Offset in the block, or at the start of the pixel data handed over
// apart. Sizes are compared in 128 bits: a claimed size must never wrap round into a small one.
bool PlaceRows(const uint8_t* dib, size_t length, uint64_t offset, const uint8_t* pixelData,
               size_t pixelDataLength, unsigned __int128 needed, DibLayout& out) {
    if (pixelData) {
        if (needed > pixelDataLength) return false;
        out.rows = pixelData;
    } else {
        if (offset + needed > length) return false;
        out.rows = dib + offset;
    }
    return true;
}

// Frames whose compression names a YUV layout: the frame's rows, of the size the layout needs, follow
// the header unless the caller hands them over apart. Which frame row is the picture's top depends on
// the layout and the sign of the height.
bool ParseYuvFrame(const uint8_t* dib, size_t length, const uint8_t* pixelData, size_t pixelDataLength,
                   uint32_t headerSize, DibLayout& out) {
    std::memcpy(out.fourcc, dib + 16, 4);
    const int64_t needed = IEYUVFrameSize(out.fourcc, out.width, out.height);
    if (needed <= 0 || !PlaceRows(dib, length, headerSize, pixelData, pixelDataLength, uint64_t(needed), out))
        return false;
    const bool firstRowTopWhenNegative =
        std::strcmp(out.fourcc, "cyuv") == 0 || std::strcmp(out.fourcc, "Y41P") == 0;
    out.topDown = firstRowTopWhenNegative == out.topDown;
    return true;
}

// Reads and checks the header, palette and masks of an untrusted packed DIB; false when anything
// does not fit the block or the format is one this loader does not read.
bool ParseDib(const uint8_t* dib, size_t length, const uint8_t* pixelData, size_t pixelDataLength,
              DibLayout& out) {
    if (!dib || length < kHeaderSize) return false;
    const uint32_t headerSize = Read32(dib);
    if (headerSize < kHeaderSize || headerSize > length) return false;
    const int32_t width = int32_t(Read32(dib + 4)), height = int32_t(Read32(dib + 8));
    out.bits = Read16(dib + 14);
    out.compression = Read32(dib + 16);
    const uint32_t coloursUsed = Read32(dib + 32);
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    out.width = width;
    out.height = height < 0 ? -height : height;
    out.topDown = height < 0;
    const bool bitFields = out.compression == kBitFields;
    if (out.compression > kBitFields)
        return ParseYuvFrame(dib, length, pixelData, pixelDataLength, headerSize, out);
    if (out.compression != 0 && !(bitFields && (out.bits == 16 || out.bits == 32))) return false;
    if (out.bits != 1 && out.bits != 4 && out.bits != 8 && out.bits != 16 && out.bits != 24 && out.bits != 32)
        return false;
    uint64_t offset = headerSize;
    if (bitFields) {
        // The longer headers hold the masks right after the first 40 bytes; the short one is followed
        // by them.
        const bool inHeader = headerSize >= kHeaderSize + 12;
        if (!inHeader && offset + 12 > length) return false;
        for (int i = 0; i < 3; ++i)
            out.masks[i] = Read32(dib + (inHeader ? kHeaderSize : offset) + 4 * i);
        if (!inHeader) offset += 12;
    }
    uint64_t entries = coloursUsed ? coloursUsed : (out.bits <= 8 ? (1u << out.bits) : 0);
    if (offset + entries * 4 > length) return false;
    for (uint64_t i = 0; i < std::min<uint64_t>(entries, 256); ++i) {
        const uint8_t* q = dib + offset + i * 4;
        out.palette[i] = TRGB{q[0], q[1], q[2]};
    }
    offset += entries * 4;
    out.rowLen = DibRowLen(out.width, out.bits);
    return PlaceRows(dib, length, offset, pixelData, pixelDataLength,
                     (unsigned __int128)(out.rowLen) * uint64_t(out.height), out);
}

// A 40-byte header for the checked layout, followed by its masks or its colour table.
BITMAPINFO256 CheckedHeader(const DibLayout& d) {
    BITMAPINFO256 info{};
    info.bmiHeader.biSize = kHeaderSize;
    info.bmiHeader.biWidth = d.width;
    info.bmiHeader.biHeight = d.topDown ? -d.height : d.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = uint16_t(d.bits);
    info.bmiHeader.biCompression = d.compression;
    info.bmiHeader.biSizeImage = uint32_t(d.rowLen * d.height);
    if (d.compression == kBitFields)
        std::memcpy(info.bmiColors, d.masks, sizeof d.masks);
    else
        for (int i = 0; i < 256; ++i)
            info.bmiColors[i] = RGBQUAD{d.palette[i].b, d.palette[i].g, d.palette[i].r, 0};
    return info;
}

void ConvertDibRow(const DibLayout& d, const uint8_t* src, uint8_t* dst, int32_t dstLen) {
    auto* out = reinterpret_cast<TRGB*>(dst);
    switch (d.bits) {
    case 1:
        std::memcpy(dst, src, size_t(std::min<int64_t>(d.rowLen, dstLen)));
        break;
    case 4:
        for (int32_t x = 0; x < d.width; ++x)
            out[x] = d.palette[(x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4];
        break;
    case 8:
        for (int32_t x = 0; x < d.width; ++x)
            out[x] = d.palette[src[x]];
        break;
    case 16:
        for (int32_t x = 0; x < d.width; ++x) {
            uint32_t p = Read16(src + 2 * x);
            out[x] = TRGB{MaskedChannel(p, d.masks[2]), MaskedChannel(p, d.masks[1]),
                          MaskedChannel(p, d.masks[0])};
        }
        break;
    case 24:
        std::memcpy(dst, src, size_t(d.width) * 3);
        break;
    case 32:
        for (int32_t x = 0; x < d.width; ++x)
            out[x] = TRGB{src[4 * x], src[4 * x + 1], src[4 * x + 2]};
        break;
    }
}

} // namespace

int32_t _CopyDIB2BitmapEx(const uint8_t* Dib, size_t Length, TIEBaseBitmap* Bitmap, const uint8_t* PixelData,
                          size_t PixelDataLength) {
    DibLayout d;
    if (!Bitmap || !ParseDib(Dib, Length, PixelData, PixelDataLength, d)) return 0;
    if (!Bitmap->Allocate(d.width, d.height, d.bits == 1 && !d.fourcc[0] ? ie1g : ie24RGB)) return 0;
    if (d.fourcc[0]) {
        IECopyYUVToBitmap(d.fourcc, d.rows, Bitmap, d.topDown);
        return d.bits;
    }
    // A palette whose brighter colour is at index 0 stores white as 0; the library's 1-bit pictures
    // hold white as 1, so such bits are inverted.
    const bool invert = d.bits == 1 && _RGBToGray(d.palette[0]) > _RGBToGray(d.palette[1]);
    const int32_t rowLen = Bitmap->GetRowLen();
    for (int32_t i = 0; i < d.height; ++i) {
        auto* dst = static_cast<uint8_t*>(Bitmap->GetScanLine(d.topDown ? i : d.height - 1 - i));
        ConvertDibRow(d, d.rows + int64_t(i) * d.rowLen, dst, rowLen);
        if (invert)
            for (int32_t k = 0; k < rowLen; ++k)
                dst[k] = uint8_t(~dst[k]);
    }
    return d.bits;
}

int32_t _IECopyDIB2Bitmap2Ex(const uint8_t* Dib, size_t Length, TIEDibbitmap* Bitmap,
                             const uint8_t* PixelData, size_t PixelDataLength) {
    DibLayout d;
    // The drawing layer draws RGB rows only; video frames go through _CopyDIB2BitmapEx.
    if (!Bitmap || !ParseDib(Dib, Length, PixelData, PixelDataLength, d) || d.fourcc[0]) return 0;
    Bitmap->AllocateBits(d.width, d.height, d.bits == 1 ? 1 : 24);
    if (!Bitmap->GetBits() || Bitmap->GetWidth() != d.width || Bitmap->GetHeight() != d.height) return 0;
    // The drawing layer converts the depth. It gets a header of our own making that says what was
    // checked (never the block's own, whose longer forms place masks and colours elsewhere) and the
    // rows where ParseDib found them.
    BITMAPINFO256 info = CheckedHeader(d);
    HDRAWDIB context = IEDrawDibOpen();
    IEDrawDibDraw(context, Bitmap->GetDC(), 0, 0, d.width, d.height, &info.bmiHeader, d.rows, 0, 0, d.width,
                  d.height, 0);
    IEDrawDibClose(context);
    return d.bits;
}

void _CopyBitmaptoDIBEx(TIEBaseBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        std::vector<uint8_t>& Dib) {
    const int32_t width = Bitmap->GetWidth(), height = Bitmap->GetHeight();
    if (x2 == 0 || x2 > width) x2 = width;
    if (y2 == 0 || y2 > height) y2 = height;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    const int32_t w = std::max(x2 - x1, 0), h = std::max(y2 - y1, 0);
    const TIEPixelFormat format = Bitmap->GetPixelFormat();
    const int32_t bits = format == ie24RGB ? 24 : (format == ie1g ? 1 : 0);
    const int64_t rowLen = DibRowLen(w, bits);
    const size_t paletteBytes = bits == 1 ? 8 : 0;
    const size_t header = kHeaderSize + paletteBytes, rowBytes = size_t(rowLen) * size_t(h);
    // Every byte is written below, so a block that already has the size is reused as it stands rather
    // than cleared first.
    Dib.resize(header + rowBytes + 4);
    std::memset(Dib.data(), 0, header);
    Write32(&Dib[0], 40);
    Write32(&Dib[4], uint32_t(w));
    Write32(&Dib[8], uint32_t(h));
    Write16(&Dib[12], 1);
    Write16(&Dib[14], uint16_t(bits));
    std::memset(Dib.data() + header + rowBytes, 0, 4);
    if (bits == 0) return;
    if (bits == 1) Write32(&Dib[kHeaderSize + 4], 0xFFFFFFFF);
    uint8_t* out = Dib.data() + header;
    const size_t used = bits == 24 ? size_t(w) * 3 : (size_t(w) + 7) / 8;
    for (int32_t y = y2 - 1; y >= y1; --y, out += rowLen) {
        auto* src = static_cast<const uint8_t*>(Bitmap->GetScanLine(y));
        std::memset(out + used, 0, size_t(rowLen) - used);
        if (bits == 24) {
            std::memcpy(out, src + int64_t(x1) * 3, size_t(w) * 3);
        } else {
            std::memset(out, 0, used);
            _CopyBits(out, src, 0, x1, w, Bitmap->GetRowLen());
        }
    }
}

std::vector<uint8_t> _CopyBitmaptoDIBEx(TIEBaseBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2,
                                        int32_t y2) {
    std::vector<uint8_t> dib;
    _CopyBitmaptoDIBEx(Bitmap, x1, y1, x2, y2, dib);
    return dib;
}

TBitmap* IECloneBitmap(TBitmap* Source) {
    auto* copy = new TBitmap;
    IECopyBitmap(Source, copy);
    return copy;
}

TBitmap* IE1or24BitRows(TBitmap* Source, std::unique_ptr<TBitmap>& Copy) {
    const TPixelFormat format = Source->GetPixelFormat();
    if (format == pf1bit || format == pf24bit) return Source;
    Copy.reset(IECloneBitmap(Source));
    Copy->SetPixelFormat(pf24bit);
    return Copy.get();
}

void IECopyBitmap(TBitmap* Source, TBitmap* Destination) {
    Destination->SetSize(1, 1);
    Destination->SetPixelFormat(Source->GetPixelFormat());
    const int32_t w = Source->GetWidth(), h = Source->GetHeight();
    if (w <= 0 || h <= 0) return;
    IESetSizeUnfilled(Destination, w, h);
    RGBQUAD table[256];
    uint32_t n = GetDIBColorTable(Source->GetCanvas()->GetHandle(), 0, 256, table);
    if (n) SetDIBColorTable(Destination->GetCanvas()->GetHandle(), 0, n, table);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(Destination->GetScanLine(y), Source->GetScanLine(y), size_t(FrameworkRowLen(Source)));
}

void IESetSizeUnfilled(TBitmap* Bitmap, int32_t Width, int32_t Height) {
    // Device-dependent bitmaps keep the framework's own resize.
    if (Width <= 0 || Height <= 0 || Bitmap->GetHandleType() == bmDDB) return Bitmap->SetSize(Width, Height);
    // A bitmap without pixels takes its format on 1 x 1 first.
    if (!Bitmap->GetHandle()) Bitmap->SetSize(1, 1);
    struct {
        BITMAPINFOHEADER Header;
        RGBQUAD Colors[256];
    } info{};
    info.Header.biSize = sizeof(BITMAPINFOHEADER);
    auto* header = reinterpret_cast<BITMAPINFO*>(&info);
    GetDIBits(nullptr, Bitmap->GetHandle(), 0, 0, nullptr, header, DIB_RGB_COLORS);
    info.Header.biWidth = Width;
    info.Header.biHeight = Height;
    HBITMAP dib = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!dib) throw EOutOfMemory("Out of system resources");
    Bitmap->SetHandle(dib);
}

void _CopyBitmapRect(TBitmap* Source, TBitmap* Destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t width = Source->GetWidth(), height = Source->GetHeight();
    if (x2 == 0 || x2 > width) x2 = width;
    if (y2 == 0 || y2 > height) y2 = height;
    x1 = std::clamp(x1, 0, x2);
    y1 = std::clamp(y1, 0, y2);
    const TPixelFormat f = Source->GetPixelFormat();
    Destination->SetSize(1, 1);
    Destination->SetPixelFormat(f);
    Destination->SetSize(x2 - x1, y2 - y1);
    if (x2 <= x1 || y2 <= y1) return;
    for (int32_t k = 0; k < y2 - y1; ++k) {
        auto* src = static_cast<const uint8_t*>(Source->GetScanLine(y1 + k));
        auto* dst = static_cast<uint8_t*>(Destination->GetScanLine(k));
        if (f == pf24bit)
            std::memcpy(dst, src + int64_t(x1) * 3, size_t(x2 - x1) * 3);
        else if (f == pf1bit)
            _CopyBits(dst, src, 0, x1, x2 - x1, FrameworkRowLen(Source));
    }
}

std::vector<uint8_t> _CopyBitmaptoDIB(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    TIEBitmap wrapper;
    wrapper.EncapsulateTBitmap(Bitmap);
    return _CopyBitmaptoDIBEx(&wrapper, x1, y1, x2, y2);
}

int32_t _CopyDIB2Bitmap(const uint8_t* Dib, size_t Length, TBitmap* Bitmap, const uint8_t* PixelData,
                        size_t PixelDataLength) {
    TIEBitmap wrapper;
    wrapper.EncapsulateTBitmap(Bitmap);
    return _CopyDIB2BitmapEx(Dib, Length, &wrapper, PixelData, PixelDataLength);
}

namespace {

// The bounding box of the points, separators left out.
TRect PolygonBox(const TPoint* points, int32_t count) {
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t i = 0; i < count; ++i) {
        if (points[i].X == IEPolygonSeparator) continue;
        box.Left = std::min(box.Left, points[i].X);
        box.Top = std::min(box.Top, points[i].Y);
        box.Right = std::max(box.Right, points[i].X);
        box.Bottom = std::max(box.Bottom, points[i].Y);
    }
    return box;
}

void GrowTo(TBitmap* b, int32_t width, int32_t height) {
    if (b->GetWidth() < width || b->GetHeight() < height)
        b->SetSize(std::max(b->GetWidth(), width), std::max(b->GetHeight(), height));
}

} // namespace

void IEForEachPolygonClipped(TBitmap* Dest, const TPoint* Points, int32_t Count,
                             const std::function<void()>& Draw) {
    HDC dc = Dest->GetCanvas()->GetHandle();
    IEForEachPolygon(Points, Count, [&](const TPoint* p, int32_t n) {
        // Fewer than three points enclose nothing; no region must never mean no clip.
        if (n < 3) return;
        HRGN region = CreatePolygonRgn(p, n, ALTERNATE);
        SelectClipRgn(dc, region);
        Draw();
        SelectClipRgn(dc, nullptr);
        DeleteObject(region);
    });
}

void _CopyPolygonToPoint(TBitmap* Source, const TPoint* Points, int32_t Count, TBitmap* Dest, TPoint Origin) {
    if (Count < 3) return;
    const TRect box = PolygonBox(Points, Count);
    const int32_t w = box.Right - box.Left, h = box.Bottom - box.Top;
    std::vector<TPoint> moved(Points, Points + Count);
    for (TPoint& p : moved)
        if (p.X != IEPolygonSeparator) p = TPoint{p.X - box.Left + Origin.X, p.Y - box.Top + Origin.Y};
    GrowTo(Dest, w + Origin.X + 1, h + Origin.Y + 1);
    IEForEachPolygonClipped(Dest, moved.data(), Count, [&] {
        Dest->GetCanvas()->CopyRect(Rect(Origin.X, Origin.Y, Origin.X + w, Origin.Y + h), Source->GetCanvas(),
                                    box);
    });
}

void _CopyPointToPolygon(TBitmap* Source, const TPoint* Points, int32_t Count, TBitmap* Dest, TPoint Origin) {
    if (Count < 3) return;
    const TRect box = PolygonBox(Points, Count);
    const int32_t w = box.Right - box.Left, h = box.Bottom - box.Top;
    GrowTo(Dest, box.Right, box.Bottom);
    IEForEachPolygonClipped(Dest, Points, Count, [&] {
        Dest->GetCanvas()->CopyRect(box, Source->GetCanvas(),
                                    Rect(Origin.X, Origin.Y, Origin.X + w, Origin.Y + h));
    });
}

void _CopyPolygonBitmap(TBitmap* Dest, TBitmap* Source, int32_t x, int32_t y, const TPoint* Points,
                        int32_t Count) {
    IEForEachPolygonClipped(Dest, Points, Count, [&] {
        SetPolyFillMode(Dest->GetCanvas()->GetHandle(), ALTERNATE);
        Dest->GetCanvas()->Draw(x, y, Source);
    });
}
