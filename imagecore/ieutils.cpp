/*
 * Gathers small helpers used across the library: a chained hash set of 32-bit keys, a growable
 * byte buffer, a stream that only counts bytes, and length-prefixed string storage. It also
 * provides 64-bit and bit-order arithmetic, block copies between a raw bottom-up buffer and bitmap
 * rows, plane geometry, and a packed CIELAB conversion. Further helpers parse numbers under either
 * decimal separator, query the file system, and check and allocate image sizes. TIEBufferedReader
 * keeps a window over its stream, described by BufferStart, Fill and Pos, that every read, skip
 * and reposition updates together.
 */
#include "imagecore/ieutils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "imagecore/iebitmap.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

// The table has 2^Bits slots, each a chain of keys; the chain to use comes from HashFunc.
THash1::THash1(int32_t Bits_) : Bits(Bits_), SlotCount(int32_t(1) << Bits_) {
    Slots.resize(size_t(SlotCount));
}

// A key already present is refused with false and leaves Count unchanged; a new key is appended to
// its chain and counted.
bool THash1::Insert(uint32_t Key) {
    auto& chain = Slots[size_t(HashFunc(Key))];
    if (std::find(chain.begin(), chain.end(), Key) != chain.end()) return false;
    chain.push_back(Key);
    ++Count;
    return true;
}

bool THash1::KeyPresent(uint32_t Key) const {
    const auto& chain = Slots[size_t(HashFunc(Key))];
    return std::find(chain.begin(), chain.end(), Key) != chain.end();
}

// A new buffer starts empty, with BlockSize zeroed bytes of capacity.
TIEByteArray::TIEByteArray() { Clear(); }

// Copies the first Keep bytes into a new zero-filled block, so Keep must not exceed either the old
// or the new capacity.
void TIEByteArray::Reallocate(int32_t NewCapacity, int32_t Keep) {
    std::vector<uint8_t> block(static_cast<size_t>(NewCapacity));
    std::memcpy(block.data(), Data.data(), size_t(Keep));
    Data.swap(block);
    Capacity = NewCapacity;
}

// A shrinking buffer keeps only the bytes that still fit: min(old size, new size).
void TIEByteArray::SetSize(int32_t n) {
    // Negative sizes become 0. Growing reallocates only past Capacity; shrinking reallocates only
    // when more than BlockSize spare bytes would remain. Either way the capacity becomes n +
    // BlockSize. When no reallocation happens, bytes between the old and the new size keep what
    // they held before.
    n = std::max(n, 0);
    if (n > Size) {
        if (n > Capacity) Reallocate(n + BlockSize, Size);
    } else if (n < Capacity - BlockSize) {
        Reallocate(n + BlockSize, n);
    }
    Size = n;
}

void TIEByteArray::AddByte(uint8_t b) {
    // The buffer grows first, so the new byte goes into the last slot of the enlarged size.
    SetSize(Size + 1);
    Data[size_t(Size - 1)] = b;
}

void TIEByteArray::Clear() {
    Size = 0;
    Capacity = BlockSize;
    Data.assign(size_t(BlockSize), 0);
}

// The buffer is grown to take Count bytes, then trimmed to what the stream actually delivered. A
// negative Read result counts as 0, and the number of bytes kept is returned.
int32_t TIEByteArray::AppendFromStream(TStream* Stream, int32_t Count) {
    const int32_t start = Size;
    SetSize(Size + Count);
    const int32_t got = std::max(Stream->Read(Data.data() + start, Count), 0);
    SetSize(start + got);
    return got;
}

// Nothing is stored: reads leave the buffer untouched, and both reads and writes only advance
// Position. Size is the furthest position reached.
int32_t TNulStream::Read(void*, int32_t Count) { return Write(nullptr, Count); }

int32_t TNulStream::Write(const void*, int32_t Count) {
    Position += Count;
    Size = std::max(Size, Position);
    return Count;
}

// With soEnd, Offset counts backwards from Size, so Offset 10 on a Size of 100 gives 90, and Size
// is not changed. The other origins extend Size when they move past it.
int64_t TNulStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning:
        Position = int32_t(Offset);
        break;
    case soCurrent:
        Position += int32_t(Offset);
        break;
    case soEnd:
        Position = Size - int32_t(Offset);
        return Position;
    }
    Size = std::max(Size, Position);
    return Position;
}

namespace {

// Never negative, even when the position lies past the end.
int64_t BytesLeft(TStream* Stream) { return std::max<int64_t>(Stream->GetSize() - Stream->GetPosition(), 0); }

} // namespace

// The format is a 4-byte count in native byte order followed by the bytes themselves, with no
// terminator.
void SaveStringToStream(TStream* Stream, const std::string& s) {
    const int32_t n = int32_t(s.size());
    Stream->WriteBuffer(&n, 4);
    Stream->WriteBuffer(s.data(), n);
}

// A short header or a count of 0 or below leaves s empty. The length is capped at the bytes left,
// so a corrupt count cannot force a huge allocation, and the final resize trims s to what was
// actually read.
void LoadStringFromStream(TStream* Stream, std::string& s) {
    int32_t n = 0;
    s.clear();
    if (Stream->Read(&n, 4) != 4 || n <= 0) return;
    s.resize(size_t(std::min<int64_t>(n, BytesLeft(Stream))));
    s.resize(size_t(std::max(Stream->Read(s.data(), int32_t(s.size())), 0)));
}

void SaveStringListToStream(TStream* Stream, TStrings* List) {
    const int32_t n = List->GetCount();
    Stream->WriteBuffer(&n, 4);
    for (int32_t i = 0; i < n; ++i)
        SaveStringToStream(Stream, List->Get(i));
}

// Every stored string takes at least its 4 length bytes, which bounds a count read from a bad stream.
void LoadStringListFromStream(TStream* Stream, TStrings* List) {
    List->Clear();
    int32_t n = 0;
    if (Stream->Read(&n, 4) != 4 || n <= 0) return;
    // With 20 bytes left, for example, a stored count of 1000 becomes 5.
    n = int32_t(std::min<int64_t>(n, BytesLeft(Stream) / 4));
    for (int32_t i = 0; i < n; ++i) {
        std::string s;
        LoadStringFromStream(Stream, s);
        List->Add(s);
    }
}

// Only a short write sets the flag; it is never cleared here.
void SafeStreamWrite(TStream* Stream, bool& Aborting, const void* Buffer, int32_t Count) {
    if (Stream->Write(Buffer, Count) < Count) Aborting = true;
}

void SafeStreamWrite(TStream* Stream, TProgressRec& Progress, const void* Buffer, int32_t Count) {
    if (Stream->Write(Buffer, Count) < Count) IESetAborting(Progress);
}

void IEMul64(uint32_t a, uint32_t b, uint32_t& low, uint32_t& high) {
    const uint64_t p = uint64_t(a) * b;
    low = uint32_t(p);
    high = uint32_t(p >> 32);
}

// Returns the carry: the 64-bit sum wraps below a exactly when it overflows. For example, all ones
// plus 1 gives 0 in both halves and true.
bool IEAdd64(uint32_t alow, uint32_t ahigh, uint32_t blow, uint32_t bhigh, uint32_t& low, uint32_t& high) {
    const uint64_t a = (uint64_t(ahigh) << 32) | alow, b = (uint64_t(bhigh) << 32) | blow;
    const uint64_t s = a + b;
    low = uint32_t(s);
    high = uint32_t(s >> 32);
    return s < a;
}

// The halves are joined and compared as unsigned 64-bit values.
bool IEGreater64(uint32_t alow, uint32_t ahigh, uint32_t blow, uint32_t bhigh) {
    return ((uint64_t(ahigh) << 32) | alow) > ((uint64_t(bhigh) << 32) | blow);
}

uint16_t IESwapWord(uint16_t w) { return uint16_t((w >> 8) | (w << 8)); }

// Reverses the byte order, so 0x11223344 becomes 0x44332211.
uint32_t IESwapDWord(uint32_t i) {
    return (i >> 24) | ((i >> 8) & 0xFF00u) | ((i << 8) & 0xFF0000u) | (i << 24);
}

namespace {

// Built at compile time, entry v holds v with its bit order mirrored: 0x01 becomes 0x80 and 0x06
// becomes 0x60.
constexpr std::array<uint8_t, 256> kReversedBytes = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (v & (1u << bit)) r |= 0x80u >> bit;
        t[v] = uint8_t(r);
    }
    return t;
}();

} // namespace

void ReverseBitsB(uint8_t& b) { b = kReversedBytes[b]; }

// Mirrors each byte and swaps the byte order, which reverses all 32 bits, so 1 becomes 0x80000000.
// The result is written back to d and also returned.
uint32_t ReverseBits(uint32_t& d) {
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
        r |= uint32_t(kReversedBytes[(d >> (8 * i)) & 0xFF]) << (8 * (3 - i));
    d = r;
    return r;
}

// Uses square-and-multiply over the bits of |Exponent|, so exponent 5 (binary 101) gives Base
// times Base^4. Negating in unsigned arithmetic also covers INT32_MIN, and a negative exponent
// returns the reciprocal.
long double IEIntPower(long double Base, int32_t Exponent) {
    uint32_t n = Exponent < 0 ? 0u - uint32_t(Exponent) : uint32_t(Exponent);
    long double result = 1, square = Base;
    for (; n; n >>= 1) {
        if (n & 1) result *= square;
        square *= square;
    }
    return Exponent < 0 ? 1 / result : result;
}

// A zero exponent gives 1 even for base 0. Whole exponents within the int32 range go through
// IEIntPower, so negative bases work; all other exponents use exp(Exponent * log(Base)).
long double IEPower(long double Base, long double Exponent) {
    if (Exponent == 0) return 1;
    if (Base == 0 && Exponent > 0) return 0;
    if (std::trunc(Exponent) == Exponent && std::fabs(Exponent) <= 2147483647.0L)
        return IEIntPower(Base, int32_t(Exponent));
    return std::exp(Exponent * std::log(Base));
}

namespace {

// Copies Bits bits from bit From of Source to bit To of Dest, most significant bit first.
void CopyBitRun(const uint8_t* Source, uint32_t From, uint8_t* Dest, uint32_t To, uint32_t Bits) {
    // Copies bit by bit, so runs need not be byte-aligned. Each destination bit is set or cleared,
    // and bits outside the run are left alone.
    for (uint32_t k = 0; k < Bits; ++k) {
        const uint32_t s = From + k, d = To + k;
        const bool set = Source[s >> 3] & (0x80u >> (s & 7));
        if (set)
            Dest[d >> 3] |= uint8_t(0x80u >> (d & 7));
        else
            Dest[d >> 3] &= uint8_t(~(0x80u >> (d & 7)));
    }
}

// Direction 0 copies the buffer into the bitmap row and 1 copies the other way. Reading a 1-bit
// bitmap into a 24-bit buffer turns each bit into three bytes of 255 or 0. At 8 and 24 bits the
// buffer is assumed to use the bitmap's bytes per pixel. Other depths copy nothing.
void CopyTileRow(uint8_t* Buf, uint32_t BufferBitCount, uint8_t* Row, int32_t BitmapBits, uint32_t BufferX,
                 uint32_t BitmapX, uint32_t Width, int32_t Direction) {
    switch (BitmapBits) {
    case 1:
        if (Direction == 0)
            CopyBitRun(Buf, BufferX, Row, BitmapX, Width);
        else if (BufferBitCount == 24)
            for (uint32_t k = 0; k < Width; ++k) {
                const uint32_t s = BitmapX + k;
                std::memset(Buf + 3 * (BufferX + k), (Row[s >> 3] & (0x80u >> (s & 7))) ? 255 : 0, 3);
            }
        else
            CopyBitRun(Row, BitmapX, Buf, BufferX, Width);
        break;
    case 8:
    case 24: {
        const uint32_t bpp = uint32_t(BitmapBits) / 8;
        uint8_t* b = Buf + BufferX * bpp;
        uint8_t* r = Row + BitmapX * bpp;
        if (Direction == 0)
            std::memcpy(r, b, Width * bpp);
        else
            std::memcpy(b, r, Width * bpp);
        break;
    }
    default:
        break;
    }
}

// Buffer row (BufferRow + k) holds bitmap row (BitmapY + Height - 1 - k): the rectangle's rows bottom-up.
template <typename RowFn>
void MapXCopy(const void* Buffer, uint32_t BufferRowLen, uint32_t BufferBitCount, RowFn BitmapRow,
              int32_t BitmapBits, uint32_t BufferX, uint32_t BufferRow, uint32_t BitmapX, uint32_t BitmapY,
              uint32_t Width, uint32_t Height, int32_t Direction) {
    // Any other Direction copies nothing.
    if (Direction != 0 && Direction != 1) return;
    auto* buffer = static_cast<uint8_t*>(const_cast<void*>(Buffer));
    for (uint32_t k = 0; k < Height; ++k) {
        uint8_t* bufRow = buffer + size_t(BufferRow + k) * BufferRowLen;
        // Rows are taken bottom-up: with Height 3 and BitmapY 10, buffer rows BufferRow to
        // BufferRow + 2 pair with bitmap rows 12, 11 and 10.
        auto* row = static_cast<uint8_t*>(BitmapRow(int32_t(BitmapY + Height - 1 - k)));
        CopyTileRow(bufRow, BufferBitCount, row, BitmapBits, BufferX, BitmapX, Width, Direction);
    }
}

} // namespace

void IEBitmapMapXCopyEx(const void* Buffer, uint32_t BufferRowLen, uint32_t BufferBitCount,
                        TIEBaseBitmap* Bitmap, uint32_t BufferX, uint32_t BufferRow, uint32_t BitmapX,
                        uint32_t BitmapY, uint32_t Width, uint32_t Height, int32_t Direction) {
    // The ie16g format counts as 16 bits; every other format uses its own bit count.
    const int32_t bits = Bitmap->GetPixelFormat() == ie16g ? 16 : Bitmap->GetBitCount();
    MapXCopy(
        Buffer, BufferRowLen, BufferBitCount, [&](int32_t y) { return Bitmap->GetScanLine(y); }, bits,
        BufferX, BufferRow, BitmapX, BitmapY, Width, Height, Direction);
}

void IEBitmapMapXCopy(const void* Buffer, uint32_t BufferRowLen, uint32_t BufferBitCount, TBitmap* Bitmap,
                      uint32_t BufferX, uint32_t BufferRow, uint32_t BitmapX, uint32_t BitmapY,
                      uint32_t Width, uint32_t Height, int32_t Direction) {
    const TPixelFormat f = Bitmap->GetPixelFormat();
    // Framework formats other than 1, 8 and 24 bits map to 0, for which nothing is copied.
    const int32_t bits = f == pf1bit ? 1 : f == pf8bit ? 8 : f == pf24bit ? 24 : 0;
    MapXCopy(
        Buffer, BufferRowLen, BufferBitCount, [&](int32_t y) { return Bitmap->GetScanLine(y); }, bits,
        BufferX, BufferRow, BitmapX, BitmapY, Width, Height, Direction);
}

// Bounds are inclusive and expect x1 <= x2 and y1 <= y2; _InRectO below accepts the corners in
// either order.
bool _InRect(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

bool _InRectO(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return _InRect(x, y, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// The corners of a may come in either order, while b must be ordered. Rectangles that only touch
// at an edge count as overlapping.
bool _RectXRect(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                int32_t by2) {
    return std::max(ax1, ax2) >= bx1 && std::min(ax1, ax2) <= bx2 && std::max(ay1, ay2) >= by1 &&
           std::min(ay1, ay2) <= by2;
}

// Expects a ordered. Returns 2 when both corners of b lie inside a, and 1 when only some of b's
// edges do. For a = (0,0)-(10,10): b = (2,2)-(8,8) gives 2, b = (5,5)-(20,20) gives 1, and b =
// (-5,-5)-(20,20), which encloses a, gives 0.
int32_t _RectPRect(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                   int32_t by2) {
    const bool x1in = ax1 <= bx1 && bx1 <= ax2, x2in = ax1 <= bx2 && bx2 <= ax2;
    const bool y1in = ay1 <= by1 && by1 <= ay2, y2in = ay1 <= by2 && by2 <= ay2;
    if ((x1in != x2in) && (y1in || y2in)) return 1;
    if ((x1in || x2in) && (y1in != y2in)) return 1;
    if (x1in && x2in && y1in && y2in) return 2;
    return 0;
}

// Truncation moves toward zero, so negative fractions step down one more: -2.5 truncates to -2 and
// returns -3, while 2.5 returns 2.
int32_t IEFloor(long double x) {
    const long double t = std::trunc(x);
    return int32_t(t) - (x - t < 0 ? 1 : 0);
}

double _DistPoint2Point(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Differences are taken in 64 bits so that far-apart points cannot overflow when squared.
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    return std::sqrt(double(dx * dx + dy * dy));
}

// Gives the distance to the infinite line through both points; _DistPoint2Seg handles coincident
// points before it calls this.
double _DistPoint2Line(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double a = double(y1) - y2, b = double(x2) - x1;
    return std::fabs(a * x + b * y + double(x1) * y2 - double(x2) * y1) / std::sqrt(a * a + b * b);
}

double _DistPoint2Seg(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    constexpr double kFar = 1000000;
    if (x1 == x2 && y1 == y2) return _DistPoint2Point(x, y, x1, y1);
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    // t is the projection onto the segment, 0 at the first point and 1 at the second; outside that
    // range the nearest endpoint is used. For the segment (0,0)-(10,0) and the point (15,3), t is
    // 1.5, so the distance is to (10,0), about 5.83.
    const double t = ((double(x) - x1) * dx + (double(y) - y1) * dy) / (dx * dx + dy * dy);
    auto toEnd = [&](int32_t ex, int32_t ey) {
        // An endpoint more than 45000 away on either axis yields kFar instead of the exact
        // distance.
        if (std::abs(int64_t(x) - ex) > 45000 || std::abs(int64_t(y) - ey) > 45000) return kFar;
        return _DistPoint2Point(x, y, ex, ey);
    };
    if (t > 1) return toEnd(x2, y2);
    if (t < 0) return toEnd(x1, y1);
    return _DistPoint2Line(x, y, x1, y1, x2, y2);
}

double _DistPoint2Polyline(int32_t x, int32_t y, const TPoint* Points, int32_t Count, int32_t OriginX,
                           int32_t OriginY, int32_t OffsetX, int32_t OffsetY, double ScaleX, double ScaleY) {
    double best = 1000000;
    // Each vertex is mapped as (p - Origin) * Scale + Offset and rounded: (10,20) with origin
    // (0,0), scale 2 and offset (5,5) becomes (25,45).
    auto map = [&](const TPoint& p) {
        return TPoint{int32_t(Round((long double)(p.X - OriginX) * ScaleX + OffsetX)),
                      int32_t(Round((long double)(p.Y - OriginY) * ScaleY + OffsetY))};
    };
    // The minimum is taken over consecutive segments; fewer than two points leave the value at
    // 1000000.
    for (int32_t i = 1; i < Count; ++i) {
        const TPoint a = map(Points[i - 1]), b = map(Points[i]);
        best = std::min(best, _DistPoint2Seg(x, y, a.X, a.Y, b.X, b.Y));
    }
    return best;
}

// Snaps (x, y) relative to (x0, y0). A gap of more than 30 between the vertical and horizontal
// distances makes the line vertical or horizontal; otherwise the point moves onto the diagonal.
// From (0,0), the point (20,-10) has d 10 and moves to (20,-20).
void _CastPolySelCC(int32_t x0, int32_t y0, int32_t& x, int32_t& y) {
    const int32_t dx = x0 - x, dy = y0 - y;
    const int32_t adx = std::abs(dx), ady = std::abs(dy);
    if (ady > adx + 30) {
        x = x0;
        return;
    }
    if (ady < adx - 30) {
        y = y0;
        return;
    }
    const int32_t d = std::abs(adx - ady);
    const bool tall = ady > adx;
    if (dx < 0 && dy < 0)
        (tall ? x : y) += d;
    else if (dx > 0 && dy > 0)
        (tall ? y : x) += d;
    else if (dx > 0)
        tall ? x -= d : y += d;
    else if (dy > 0)
        tall ? x += d : y -= d;
}

namespace {

// Uses the cube root above 0.008856 and a linear segment below it.
long double LabF(long double t) { return t > 0.008856L ? std::cbrt(t) : 7.787L * t + 16.0L / 116.0L; }

// Inverts the sRGB transfer curve and scales the result to 0..100.
long double Linear(uint8_t v) {
    const long double c = v / 255.0L;
    return (c <= 0.03928L ? c / 12.92L : IEPower((c + 0.055L) / 1.055L, 2.4L)) * 100;
}

// Clamps to the int8 range, truncating toward zero inside it.
int8_t ClampSigned(long double v) {
    return v < -128 ? int8_t(-128) : v > 127 ? int8_t(127) : int8_t(Trunc(v));
}

uint8_t LabChannel(long double v) {
    if (v <= 0) return 0;
    if (v >= 1) return 255;
    return uint8_t(std::min<int64_t>(Trunc(std::sqrt(v) * 256), 255));
}

} // namespace

TIELAB IERGB2CIELAB(TRGB Colour) {
    const long double R = Linear(Colour.r), G = Linear(Colour.g), B = Linear(Colour.b);
    const long double X = 0.4124L * R + 0.3576L * G + 0.1805L * B;
    const long double Y = 0.2126L * R + 0.7152L * G + 0.0722L * B;
    const long double Z = 0.0193L * R + 0.1192L * G + 0.9505L * B;
    const long double fx = LabF(X), fy = LabF(Y), fz = LabF(Z);
    // L is packed into a byte after dividing by 550; a and b are scaled by 128 and clamped to
    // -128..127.
    const long double L = (116 * fy - 16) / 550 * 255;
    TIELAB lab;
    lab.l = L < 0 ? 0 : L > 255 ? 255 : uint8_t(Trunc(L));
    lab.a = ClampSigned((fx - fy) * 500 / 200 * 128);
    lab.b = ClampSigned((fy - fz) * 200 / 500 * 128);
    return lab;
}

TRGB IECIELAB2RGB(const TIELAB& Colour) {
    const long double L = Colour.l / 255.0L * 100;
    // Spreads a and b over about -100..100: -127 gives -100, 0 gives about -0.4, and -128 is read
    // as 128, giving 100.
    auto span = [](int8_t v) { return ((v == -128 ? 128 : v) + 127) / 255.0L * 200 - 100; };
    const long double A = span(Colour.a), B = span(Colour.b);
    const long double fy = (L + 16) / 116;
    long double x, y, z;
    // Below this lightness the linear branch is used in place of the cubes.
    if (L < 7.9996L) {
        y = L / 903.3L;
        x = A / 3893.5L + y;
        z = y - B / 1557.4L;
    } else {
        x = std::pow(A / 500 + fy, 3.0L);
        y = fy * fy * fy;
        z = std::pow(fy - B / 200, 3.0L);
    }
    TRGB rgb;
    rgb.r = LabChannel(2.69L * x - 1.276L * y - 0.414L * z);
    rgb.g = LabChannel(-1.022L * x + 1.978L * y + 0.044L * z);
    rgb.b = LabChannel(0.061L * x - 0.224L * y + 1.163L * z);
    return rgb;
}

// The framework's conversion reads '.' as the decimal separator whatever the locale; a ',' in its place
// is tried next, so a number written under either convention reads the same.
long double IEStrToFloatDef(const std::string& Text, long double Default) {
    // Only the first separator is swapped: "1,5" becomes "1.5", and "1.5" becomes "1,5" when the
    // first attempt failed.
    long double v;
    if (TryStrToFloat(Text, v)) return v;
    std::string other = Text;
    auto comma = other.find(',');
    if (comma != std::string::npos)
        other[comma] = '.';
    else if (auto dot = other.find('.'); dot != std::string::npos)
        other[dot] = ',';
    return TryStrToFloat(other, v) ? v : Default;
}

// These version checks give fixed answers.
bool IEIs_Win2000_ME_XP() { return true; }
bool IEIs_XP() { return true; }
bool IEIs_98() { return false; }

// Returns -1 when the path is not a regular file or its size cannot be read.
int32_t _getfilesize(const std::string& FileName) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return -1;
    const auto size = std::filesystem::file_size(FileName, ec);
    return ec ? -1 : int32_t(uint32_t(size));
}

// Walks the owner chain to the first windowed control. It returns null when there is none or when
// its handle has not been created, and it never creates the handle.
HWND IEFindHandle(TComponent* Component) {
    while (Component && !dynamic_cast<TWinControl*>(Component))
        Component = Component->GetOwner();
    auto* control = static_cast<TWinControl*>(Component);
    return control && control->HandleAllocated() ? control->GetHandle() : nullptr;
}

// Zero row bytes or a height of 0 or below are accepted. Otherwise the rows must fit within the
// larger of 16 MiB and AvailableBytes * MaxExpansion, with available clamped so the product stays
// within 2^50. For example, 3000-byte rows with 1000 bytes available and expansion 10 allow
// 16777216 / 3000 = 5592 rows.
bool IEDeclaredSizeFits(int32_t Width, int32_t Height, int32_t BitCount, int64_t AvailableBytes,
                        int64_t MaxExpansion) {
    constexpr int64_t AlwaysAccepted = int64_t(1) << 24, Most = int64_t(1) << 50;
    const int64_t rowBytes = IERowLen64(Width, BitCount);
    if (rowBytes <= 0 || Height <= 0) return true;
    const int64_t available =
        std::clamp<int64_t>(AvailableBytes, 0, Most / std::max<int64_t>(MaxExpansion, 1));
    return Height <= std::max(AlwaysAccepted, available * MaxExpansion) / rowBytes;
}

bool IEAllocateForReading(TIEBaseBitmap* Bitmap, int32_t Width, int32_t Height, TIEPixelFormat Format,
                          bool Uncleared) {
    try {
        // Uncleared allocation applies only to TIEBitmap; other bitmap types allocate normally.
        auto* own = Uncleared ? dynamic_cast<TIEBitmap*>(Bitmap) : nullptr;
        const bool made =
            own ? own->AllocateUncleared(Width, Height, Format) : Bitmap->Allocate(Width, Height, Format);
        // Success also requires a readable first row. Out-of-memory exceptions become false, while
        // other exceptions propagate.
        return made && Bitmap->GetScanLine(0) != nullptr;
    } catch (const EOutOfMemory&) {
        return false;
    }
}

void IEClearRows(TIEBaseBitmap* Bitmap, int32_t First, int32_t Last) {
    // Clamps the range to existing rows; First greater than Last clears nothing.
    for (int32_t y = std::max(First, 0); y <= Last && y < Bitmap->GetHeight(); ++y)
        std::memset(Bitmap->GetScanLine(y), 0, size_t(Bitmap->GetRowLen()));
}

// The buffer holds at least 16 bytes, and the window starts at the stream's current position.
TIEBufferedReader::TIEBufferedReader(TStream* AStream, int32_t BufferSize)
    : Stream(AStream), Buffer(size_t(std::max(BufferSize, 16))), BufferStart(AStream->GetPosition()) {}

// The stream is placed before every read, so that others may move it between reads.
bool TIEBufferedReader::Refill() {
    // The next window begins where the last one ended. It returns false when the stream yields
    // nothing.
    BufferStart += Fill;
    Pos = 0;
    Stream->SetPosition(BufferStart);
    Fill = std::max(Stream->Read(Buffer.data(), int32_t(Buffer.size())), 0);
    return Fill > 0;
}

// Copies from the window, refilling it as needed. When data runs short, the rest of the
// destination is zero-filled, Short is set (and not cleared here) and false is returned.
bool TIEBufferedReader::Read(void* Destination, int64_t Count) {
    auto* out = static_cast<uint8_t*>(Destination);
    while (Count > 0) {
        if (Pos == Fill) {
            // Large blocks go straight from the stream into the destination.
            if (Count >= std::min<int64_t>(int64_t(Buffer.size()), 4096)) {
                const int32_t want = int32_t(std::min<int64_t>(Count, INT32_MAX));
                Stream->SetPosition(BufferStart + Fill);
                const int32_t got = std::max(Stream->Read(out, want), 0);
                // After a direct read the window is empty and starts just past the bytes
                // delivered.
                BufferStart += Fill + got;
                Pos = Fill = 0;
                out += got;
                Count -= got;
                if (got < want) break;
                continue;
            }
            if (!Refill()) break;
        }
        const int32_t n = int32_t(std::min<int64_t>(Count, Fill - Pos));
        std::memcpy(out, Buffer.data() + Pos, size_t(n));
        Pos += n;
        out += n;
        Count -= n;
    }
    if (Count == 0) return true;
    std::memset(out, 0, size_t(Count));
    Short = true;
    return false;
}

void TIEBufferedReader::Skip(int64_t Count) {
    // A skip within the buffered bytes only moves Pos; longer skips reposition through
    // SetPosition.
    if (Count <= Fill - Pos) {
        Pos += int32_t(Count);
        return;
    }
    SetPosition(GetPosition() + Count);
}

void TIEBufferedReader::SetPosition(int64_t Position) {
    // A position inside the window, including its end, only moves Pos. Anything else empties the
    // window, so the next Read refills it from Position.
    if (Position >= BufferStart && Position <= BufferStart + Fill) {
        Pos = int32_t(Position - BufferStart);
        return;
    }
    BufferStart = Position;
    Pos = Fill = 0;
}
