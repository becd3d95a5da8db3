/*
 * Converts raw YUV video frames, named by a four-character code, into rows of TRGB pixels in a
 * bitmap. A table maps each code and its aliases to a copy routine and to the group or block
 * geometry that IEYUVFrameSize uses to size a frame. IECopyYUVToBitmap looks the code up and calls
 * that routine. Packed layouts go through CopyPacked, driven by a table of per-pixel byte offsets
 * or, for CLJR, by bit fields. Planar layouts go through CopyPlanar. The bitmap's width and height
 * set the frame size, and TopDown says whether frame row 0 is the bitmap's first or last scanline.
 */
#include "imagecore/ieyuv.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "imagecore/iepixel.h"
#include "platform/rtl/System.h"

namespace {

// A packed layout: a group of Pixels pixels in Bytes bytes, and where each pixel's Y, U and V are.
struct PackedLayout {
    // Y, U and V give, for pixel k of a group, the byte offset of that sample within the group.
    // Eight entries fit the largest group, which is Y41P's.
    int32_t Pixels;
    int32_t Bytes;
    int8_t Y[8], U[8], V[8];
};

// Example: in a UYVY group, pixel 1 takes Y from byte 3, U from byte 0 and V from byte 2, so it
// shares its chroma with pixel 0.
constexpr PackedLayout kUYVY{2, 4, {1, 3}, {0, 0}, {2, 2}};
constexpr PackedLayout kYUY2{2, 4, {0, 2}, {1, 1}, {3, 3}};
constexpr PackedLayout kYVYU{2, 4, {0, 2}, {3, 3}, {1, 1}};
constexpr PackedLayout kY211{4, 4, {0, 0, 2, 2}, {1, 1, 1, 1}, {3, 3, 3, 3}};
constexpr PackedLayout kIYU1{4, 6, {1, 2, 4, 5}, {0, 0, 0, 0}, {3, 3, 3, 3}};
constexpr PackedLayout kIYU2{1, 3, {1}, {0}, {2}};
constexpr PackedLayout kY41P{
    8, 12, {1, 3, 5, 7, 8, 9, 10, 11}, {0, 0, 0, 0, 4, 4, 4, 4}, {2, 2, 2, 2, 6, 6, 6, 6}};

// With bottom-up storage and height 480, frame row 0 goes to scanline 479.
TRGB* Row(TIEBaseBitmap* Bitmap, int32_t FrameRow, bool TopDown) {
    return static_cast<TRGB*>(Bitmap->GetScanLine(TopDown ? FrameRow : Bitmap->GetHeight() - 1 - FrameRow));
}

// Groups follow one another along a row and rows follow one another; every pixel of a row is
// converted, none beyond its width.
template <typename DecodeFn>
void CopyPacked(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown, int32_t Pixels, int32_t Bytes,
                DecodeFn Decode) {
    // A partial last group still consumes all of its bytes: width 5 with 2-pixel groups reads 3
    // groups, 12 bytes a row, and skips the last group's second pixel.
    const int32_t w = Bitmap->GetWidth();
    for (int32_t y = 0; y < Bitmap->GetHeight(); ++y) {
        TRGB* out = Row(Bitmap, y, TopDown);
        for (int32_t x = 0; x < w; x += Pixels, Data += Bytes)
            for (int32_t k = 0; k < Pixels && x + k < w; ++k)
                Decode(Data, k, out[x + k]);
    }
}

void CopyLayout(const PackedLayout& L, const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyPacked(Data, Bitmap, TopDown, L.Pixels, L.Bytes,
               [&](const uint8_t* g, int32_t k, TRGB& px) { YUV2RGB(g[L.Y[k]], g[L.U[k]], g[L.V[k]], px); });
}

// Planar layouts: the Y plane, then two chroma planes of one sample per Block x Block pixels.
void CopyPlanar(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown, int32_t Block, bool VFirst) {
    // Chroma dimensions round down, and pixels past the last full block reuse the last chroma
    // column or row. Example: w 5 and Block 2 give cw 2, so x 4 uses chroma column min(2, 1) = 1.
    // A frame narrower or shorter than one block writes nothing.
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    const int32_t cw = w / Block, ch = h / Block;
    if (cw == 0 || ch == 0) return;
    // Plane offsets are taken in 64 bits so that w x h cannot overflow 32 bits.
    const uint8_t* first = Data + int64_t(w) * h;
    const uint8_t* second = first + int64_t(cw) * ch;
    // VFirst (YV12, YVU9) puts the V plane before the U plane, while I420 keeps U first.
    const uint8_t* u = VFirst ? second : first;
    const uint8_t* v = VFirst ? first : second;
    for (int32_t y = 0; y < h; ++y) {
        TRGB* out = Row(Bitmap, y, TopDown);
        const uint8_t* luma = Data + int64_t(w) * y;
        const int64_t c = int64_t(cw) * std::min(y / Block, ch - 1);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t cx = std::min(x / Block, cw - 1);
            YUV2RGB(luma[x], u[c + cx], v[c + cx], out[x]);
        }
    }
}

// CLJR carries 5-bit luma and 6-bit chroma; both are widened to 8 bits by repeating their top bits,
// so that 0 stays 0 and the largest value becomes 255.
uint8_t Widen(uint32_t v, int bits) { return uint8_t((v << (8 - bits)) | (v >> (2 * bits - 8))); }

// Unused code slots are null. Packed entries set Pixels and Bytes and leave Block 0, planar
// entries do the reverse, and IEYUVFrameSize chooses its formula by whether Pixels is above 0.
struct CodeEntry {
    const char* Codes[3];
    void (*Copy)(const uint8_t*, TIEBaseBitmap*, bool);
    int32_t Pixels, Bytes; // packed: pixels and bytes of a group
    int32_t Block;         // planar: pixels per chroma sample along each axis
};

constexpr CodeEntry kCodes[] = {
    {{"UYVY", "UYNV", "cyuv"}, _CopyUYVYToBitmap, 2, 4, 0},
    {{"YUY2", "YUNV"}, _CopyYUY2ToBitmap, 2, 4, 0},
    {{"YVYU"}, _CopyYVYUToBitmap, 2, 4, 0},
    {{"Y211"}, _CopyY211ToBitmap, 4, 4, 0},
    {{"IYU1"}, _CopyIYU1ToBitmap, 4, 6, 0},
    {{"IYU2"}, _CopyIYU2ToBitmap, 1, 3, 0},
    {{"Y41P"}, _CopyY41PToBitmap, 8, 12, 0},
    {{"CLJR"}, _CopyCLJRToBitmap, 4, 4, 0},
    {{"I420", "IYUV"}, _CopyI420ToBitmap, 0, 0, 2},
    {{"YV12"}, _CopyYV12ToBitmap, 0, 0, 2},
    {{"YVU9"}, _CopyYVU9ToBitmap, 0, 0, 4},
};

// Compares at most four characters, case-sensitively, so "cyuv" matches only in lower case. Null
// slots are skipped, and the first match in table order wins.
const CodeEntry* Find(const char* FourCC) {
    for (const auto& c : kCodes)
        for (const char* code : c.Codes)
            if (code && std::strncmp(code, FourCC, 4) == 0) return &c;
    return nullptr;
}

} // namespace

void YUV2RGB(int32_t Y, int32_t U, int32_t V, TRGB& Pixel) {
    // Luma is scaled from 16 upward: 16 gives 0 and 235 gives 254.9, which rounds to 255. U and V
    // are taken as offsets from 128, and each channel is rounded and passed through blimit.
    const long double y = 1.164L * (Y - 16);
    Pixel.b = blimit(int32_t(Round(y + 2.018L * (U - 128))));
    Pixel.g = blimit(int32_t(Round(y - 0.813L * (V - 128) - 0.391L * (U - 128))));
    Pixel.r = blimit(int32_t(Round(y + 1.596L * (V - 128))));
}

void _CopyUYVYToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyLayout(kUYVY, Data, Bitmap, TopDown);
}
void _CopyYUY2ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyLayout(kYUY2, Data, Bitmap, TopDown);
}
void _CopyYVYUToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyLayout(kYVYU, Data, Bitmap, TopDown);
}
void _CopyY211ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyLayout(kY211, Data, Bitmap, TopDown);
}
void _CopyIYU1ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyLayout(kIYU1, Data, Bitmap, TopDown);
}
void _CopyIYU2ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyLayout(kIYU2, Data, Bitmap, TopDown);
}
void _CopyY41PToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyLayout(kY41P, Data, Bitmap, TopDown);
}

void _CopyCLJRToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyPacked(Data, Bitmap, TopDown, 4, 4, [](const uint8_t* g, int32_t k, TRGB& px) {
        const uint32_t word =
            uint32_t(g[0]) | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16 | uint32_t(g[3]) << 24;
        // The 32-bit group is read little-endian. V is bits 0-5 and U is bits 6-11. Pixel k's luma
        // is the 5 bits starting at bit 12 + 5k, so pixel 3 uses bits 27-31.
        const uint32_t luma = (word >> (12 + 5 * k)) & 31;
        YUV2RGB(Widen(luma, 5), Widen((word >> 6) & 63, 6), Widen(word & 63, 6), px);
    });
}

void _CopyI420ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyPlanar(Data, Bitmap, TopDown, 2, false);
}
void _CopyYV12ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyPlanar(Data, Bitmap, TopDown, 2, true);
}
void _CopyYVU9ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    CopyPlanar(Data, Bitmap, TopDown, 4, true);
}

int64_t IEYUVFrameSize(const char* FourCC, int32_t Width, int32_t Height) {
    const auto* c = Find(FourCC);
    // An unknown code and a non-positive size both give 0.
    if (!c) return 0;
    if (Width <= 0 || Height <= 0) return 0;
    // Sizes a header may claim overflow 64 bits; any size that large stands for "more than any frame".
    using Wide = unsigned __int128;
    // Examples: YUY2 at 5 x 2 gives (5 + 1) / 2 = 3 groups x 4 bytes x 2 rows = 24. I420 at 640 x
    // 480 gives 307200 + 2 x 320 x 240 = 460800. Both count the bytes the matching copy routine
    // steps through.
    const Wide bytes =
        c->Pixels > 0 ? Wide((int64_t(Width) + c->Pixels - 1) / c->Pixels) * Wide(c->Bytes) * Wide(Height)
                      : Wide(Width) * Wide(Height) + 2 * Wide(Width / c->Block) * Wide(Height / c->Block);
    return int64_t(std::min<Wide>(bytes, INT64_MAX));
}

bool IECopyYUVToBitmap(const char* FourCC, const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown) {
    // Returns false only for an unknown code. Otherwise the routine converts the whole bitmap,
    // taking the frame's width and height from it.
    const auto* c = Find(FourCC);
    if (!c) return false;
    c->Copy(Data, Bitmap, TopDown);
    return true;
}
