// Geometric workers on whole bitmaps: mirroring, quarter turns and rotation by any angle (quarter turns
// down to +-45 degrees, then three shears with optional 12-bit antialiasing; 1-bit pictures by mapping
// every destination pixel back into the source).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "imagecore/iegeom.h"

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace {

using RowFn = std::function<uint8_t*(int32_t Row)>;

RowFn RowsOf(TBitmap* b) {
    return [b](int32_t y) { return static_cast<uint8_t*>(b->GetScanLine(y)); };
}
RowFn RowsOf(TIEBitmap* b) {
    return [b](int32_t y) { return static_cast<uint8_t*>(b->GetScanLine(y)); };
}

// Pixel x of a row of Bits bits per pixel, unpacked to Bytes bytes (1-, 4- and 8-bit pixels take one).
int32_t BytesPerPixel(int32_t Bits) { return Bits < 8 ? 1 : Bits / 8; }

void UnpackRow(const uint8_t* Row, uint8_t* Out, int32_t Width, int32_t Bits) {
    if (Bits == 1)
        for (int32_t x = 0; x < Width; ++x)
            Out[x] = _GetPixelbw(Row, x) ? 1 : 0;
    else if (Bits == 4)
        for (int32_t x = 0; x < Width; ++x)
            Out[x] = (x & 1) ? Row[x >> 1] & 0x0F : Row[x >> 1] >> 4;
    else
        std::memcpy(Out, Row, size_t(Width) * size_t(Bits / 8));
}

void PackRow(const uint8_t* In, uint8_t* Row, int32_t Width, int32_t Bits) {
    if (Bits == 1)
        for (int32_t x = 0; x < Width; ++x)
            _SetPixelbw(Row, x, In[x]);
    else if (Bits == 4)
        for (int32_t x = 0; x < Width; ++x)
            Row[x >> 1] =
                (x & 1) ? uint8_t((Row[x >> 1] & 0xF0) | In[x]) : uint8_t((Row[x >> 1] & 0x0F) | In[x] << 4);
    else
        std::memcpy(Row, In, size_t(Width) * size_t(Bits / 8));
}

// A picture held top-down in memory, one or more whole bytes a pixel, so that turning it reads and
// writes the (possibly file-mapped) rows of the real bitmap one after the other.
struct Plane {
    int32_t W = 0, H = 0, Bits = 24, Bytes = 3;
    std::vector<uint8_t> Px;
    Plane() = default;
    Plane(int32_t w, int32_t h, int32_t bits) : W(w), H(h), Bits(bits), Bytes(BytesPerPixel(bits)) {
        Px.resize(size_t(w) * size_t(h) * size_t(Bytes));
    }
    uint8_t* At(int32_t x, int32_t y) {
        return Px.data() + (size_t(y) * size_t(W) + size_t(x)) * size_t(Bytes);
    }
    TRGB& Rgb(int32_t x, int32_t y) { return *reinterpret_cast<TRGB*>(At(x, y)); }
};

Plane Load(const RowFn& Row, int32_t W, int32_t H, int32_t Bits) {
    Plane p(W, H, Bits);
    for (int32_t y = 0; y < H; ++y)
        UnpackRow(Row(y), p.At(0, y), W, Bits);
    return p;
}

void Store(Plane& p, const RowFn& Row) {
    for (int32_t y = 0; y < p.H; ++y)
        PackRow(p.At(0, y), Row(y), p.W, p.Bits);
}

void StoreInto(Plane& p, TBitmap* b) {
    b->SetSize(p.W, p.H);
    Store(p, RowsOf(b));
}

void StoreInto(Plane& p, TIEBitmap* b, TIEPixelFormat Format) {
    b->Allocate(p.W, p.H, Format);
    Store(p, RowsOf(b));
}

// Counter-clockwise: destination (x, y) = source (W-1-y, x). Clockwise: destination (x, y) = source
// (y, H-1-x). Either way the sizes swap.
Plane Turn(Plane& s, bool Clockwise) {
    Plane d(s.H, s.W, s.Bits);
    for (int32_t y = 0; y < d.H; ++y)
        for (int32_t x = 0; x < d.W; ++x)
            std::memcpy(d.At(x, y), Clockwise ? s.At(y, s.H - 1 - x) : s.At(s.W - 1 - y, x), size_t(s.Bytes));
    return d;
}

Plane HalfTurn(Plane& s) {
    Plane d(s.W, s.H, s.Bits);
    for (int32_t y = 0; y < s.H; ++y)
        for (int32_t x = 0; x < s.W; ++x)
            std::memcpy(d.At(s.W - 1 - x, s.H - 1 - y), s.At(x, y), size_t(s.Bytes));
    return d;
}

// ---- mirroring ----

void MirrorRow(uint8_t* Row, std::vector<uint8_t>& Work, int32_t Width, int32_t Bits) {
    const int32_t bytes = BytesPerPixel(Bits);
    Work.resize(size_t(Width) * size_t(bytes) * 2);
    uint8_t* in = Work.data();
    uint8_t* out = in + size_t(Width) * size_t(bytes);
    UnpackRow(Row, in, Width, Bits);
    for (int32_t x = 0; x < Width; ++x)
        std::memcpy(out + size_t(Width - 1 - x) * bytes, in + size_t(x) * bytes, bytes);
    PackRow(out, Row, Width, Bits);
}

// Mirrors through row copies: each row address is used at once, as file-mapped rows require.
void FlipRows(const RowFn& Row, int32_t W, int32_t H, int32_t Bits, int32_t RowLen, TFlipDir Dir) {
    std::vector<uint8_t> a(static_cast<size_t>(RowLen)), b(static_cast<size_t>(RowLen));
    if (Dir == fdVertical) {
        for (int32_t y = 0; y < H / 2; ++y) {
            std::memcpy(a.data(), Row(y), a.size());
            std::memcpy(b.data(), Row(H - 1 - y), b.size());
            std::memcpy(Row(y), b.data(), b.size());
            std::memcpy(Row(H - 1 - y), a.data(), a.size());
        }
        return;
    }
    for (int32_t y = 0; y < H; ++y) {
        std::memcpy(a.data(), Row(y), a.size());
        MirrorRow(a.data(), b, W, Bits);
        std::memcpy(Row(y), a.data(), a.size());
    }
}

// ---- rotation of 24-bit pictures ----

TRGB Blend(TRGB p, TRGB c, int32_t g, int32_t h) {
    auto channel = [&](uint8_t a, uint8_t b) {
        return uint8_t(std::clamp<int64_t>(Round((double(a) * g + double(b) * h + 2048) / 4096), 0, 255));
    };
    return TRGB{channel(p.b, c.b), channel(p.g, c.g), channel(p.r, c.r)};
}

struct Progress {
    TProgressRec* Rec;
    int32_t Done = 0;
    double Total;
    void Line() {
        if (Rec && Rec->OnProgress) Rec->OnProgress(Rec->Sender, int32_t(Trunc(Done * 100 / (Total + 0.5))));
        ++Done;
    }
};

// Copies the N pixels of a line (Get), shifted by S, into a line of M pixels (Put) that holds Bg; with
// antialias each pixel is blended with the one before it by the weights G and 4096 - G, and the pixel
// after the last blends the last with the background. Targets outside the line are skipped.
template <typename GetFn, typename PutFn>
void ShiftLine(GetFn Get, PutFn Put, int32_t N, int32_t M, int32_t S, int32_t G, bool Antialias, TRGB Bg) {
    const int32_t h = 4096 - G;
    TRGB p = Bg;
    for (int32_t i = 0; i < N; ++i) {
        const int32_t t = S + i;
        if (t < 0 || t >= M) continue;
        const TRGB c = Get(i);
        Put(t, Antialias ? Blend(p, c, G, h) : c);
        p = c;
    }
    if (Antialias && G > 0 && S + N < M && S + N >= 0) Put(S + N, Blend(p, Bg, G, h));
}

// The picture turned by Theta (radians, -45..45 degrees) with three shears, grown so that nothing is
// cut off; uncovered pixels take Bg.
Plane Shear(Plane& Work, double Theta, bool Antialias, TRGB Bg, TProgressRec* ProgressRec) {
    const int32_t W = Work.W, H = Work.H;
    const double tH = std::fabs(std::sin(Theta / 2) / std::cos(Theta / 2)), sT = std::fabs(std::sin(Theta));
    const int32_t W1 = int32_t(Round(H * tH + W + 1));
    const int32_t off1 = int32_t(Round((W1 - W) * sT));
    int32_t H2 = int32_t(Round(W1 * sT + H + 1));
    const int32_t off2 = int32_t(Round((H2 - H - off1) * tH));
    H2 -= 2 * off1;
    const int32_t W3 = int32_t(Round(H2 * tH + W1 + 1 - 2 * off2));
    Progress progress{ProgressRec, 0, double(H) + W1 + H2};
    const bool positive = Theta > 0;
    auto filled = [&](int32_t w, int32_t h) {
        Plane p(w, h, 24);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p.Rgb(x, y) = Bg;
        return p;
    };

    Plane b1 = filled(W1, H);
    for (int32_t y = 0; y < H; ++y) {
        progress.Line();
        const double d = positive ? y * tH : (H - y) * tH;
        const int32_t s = int32_t(Round(d));
        ShiftLine([&](int32_t i) { return Work.Rgb(i, y); }, [&](int32_t t, TRGB c) { b1.Rgb(t, y) = c; }, W,
                  W1, s, int32_t(Trunc((d - s) * 4096)), Antialias, Bg);
    }
    Plane b2 = filled(W1, H2);
    for (int32_t x = 0; x < W1; ++x) {
        progress.Line();
        const double d = positive ? (W1 - x) * sT : x * sT;
        const int32_t s = int32_t(Round(d));
        ShiftLine([&](int32_t i) { return b1.Rgb(x, i); }, [&](int32_t t, TRGB c) { b2.Rgb(x, t) = c; }, H,
                  H2, s - off1, int32_t(Round((d - s) * 4096)), Antialias, Bg);
    }
    Plane out = filled(W3, H2);
    for (int32_t y = 0; y < H2; ++y) {
        progress.Line();
        const double d = positive ? y * tH : (H2 - y) * tH;
        const int32_t s = int32_t(Round(d));
        ShiftLine([&](int32_t i) { return b2.Rgb(i, y); }, [&](int32_t t, TRGB c) { out.Rgb(t, y) = c; }, W1,
                  W3, s - off2, int32_t(Round((d - s) * 4096)), Antialias, Bg);
    }
    return out;
}

// The 24-bit road: the angle is kept to 1/1000 degree modulo 360, quarter turns bring it within
// +-45 degrees, and the shears turn the rest.
Plane Rotate24(Plane& Picture, double Angle, bool Antialias, TRGB Bg, TProgressRec* ProgressRec) {
    double f = double(Trunc(Angle * 1000) % 360000) / 1000;
    int32_t turns = 0; // counter-clockwise quarter turns
    while (f > 45)
        f -= 90, ++turns;
    while (f < -45)
        f += 90, --turns;
    Plane work = std::move(Picture);
    for (; turns > 0; --turns)
        work = Turn(work, false);
    for (; turns < 0; ++turns)
        work = Turn(work, true);
    if (f == 0) return work;
    return Shear(work, f * M_PI / 180, Antialias, Bg, ProgressRec);
}

// The 1-bit road; the angle is taken as given.
Plane Rotate1(Plane& s, double Angle, int32_t FillBit, TProgressRec* ProgressRec) {
    if (Angle == 90) return Turn(s, false);
    if (Angle == -90 || Angle == 270) return Turn(s, true);
    if (Angle == 180 || Angle == -180) return HalfTurn(s);
    const int32_t W = s.W, H = s.H;
    const double r = -Angle / 57.295779513082320877;
    const double c = Trunc(std::cos(r) * 10000) / 10000.0, sn = Trunc(std::sin(r) * 10000) / 10000.0;
    const int32_t L = int32_t(Trunc(std::fabs(W * c) + std::fabs(H * sn)));
    const int32_t M = int32_t(Trunc(std::fabs(W * sn) + std::fabs(c * H)));
    Plane d(L, M, 1);
    std::vector<int32_t> px(size_t(std::max(L, 0))), py(size_t(std::max(L, 0)));
    for (int32_t j = 0; j < L; ++j) {
        const double o = j - (L / 2.0 - 0.5);
        px[j] = int32_t(Trunc(c * o));
        py[j] = int32_t(Trunc(-sn * o));
    }
    for (int32_t k = 0; k < M; ++k) {
        const double t = k - (M / 2.0 - 0.5);
        const int32_t u = int32_t(Trunc((W / 2.0 - 0.5) + sn * t));
        const int32_t v = int32_t(Trunc((H / 2.0 - 0.5) + c * t));
        for (int32_t j = 0; j < L; ++j) {
            const int32_t sx = u + px[j], sy = v + py[j];
            *d.At(j, k) = (sx >= 0 && sy >= 0 && sx < W && sy < H) ? *s.At(sx, sy) : uint8_t(FillBit);
        }
        if (ProgressRec && ProgressRec->OnProgress)
            ProgressRec->OnProgress(ProgressRec->Sender, int32_t(Trunc(k * 100.0 / M)));
    }
    return d;
}

} // namespace

// ---- quarter turns and mirrors ---------------------------------------------------------------------

namespace {
void TurnBitmap(TBitmap* Source, TBitmap* Dest, bool Clockwise) {
    int32_t bits = _Pixelformat2BitCount(Source->GetPixelFormat());
    if (bits == 15) bits = 16;
    if (bits == 0) return;
    Plane s = Load(RowsOf(Source), Source->GetWidth(), Source->GetHeight(), bits);
    Plane d = Turn(s, Clockwise);
    Dest->SetPixelFormat(Source->GetPixelFormat());
    StoreInto(d, Dest);
}

void TurnIEBitmap(TIEBitmap* Source, TIEBitmap* Dest, bool Clockwise) {
    if (Source->GetPixelFormat() == ienull) return;
    Plane s = Load(RowsOf(Source), Source->GetWidth(), Source->GetHeight(), Source->GetBitCount());
    Plane d = Turn(s, Clockwise);
    StoreInto(d, Dest, Source->GetPixelFormat());
}
} // namespace

void _Rot90(TBitmap* Source, TBitmap* Dest) { TurnBitmap(Source, Dest, false); }
void _Rot90o(TBitmap* Source, TBitmap* Dest) { TurnBitmap(Source, Dest, true); }
void _Rot90Ex(TIEBitmap* Source, TIEBitmap* Dest) { TurnIEBitmap(Source, Dest, false); }
void _Rot90oEx(TIEBitmap* Source, TIEBitmap* Dest) { TurnIEBitmap(Source, Dest, true); }

void _FlipEx(TIEBitmap* Bitmap, TFlipDir Dir) {
    const TIEPixelFormat f = Bitmap->GetPixelFormat();
    if (f != ie24RGB && f != ie1g) return;
    FlipRows(RowsOf(Bitmap), Bitmap->GetWidth(), Bitmap->GetHeight(), Bitmap->GetBitCount(),
             Bitmap->GetRowLen(), Dir);
}

// Pixels of every depth mirror by their own size: 1-bit and 4-bit pixels by bits, the others by bytes.
void IEFlipBitmap(TBitmap* Bitmap, TFlipDir Dir) {
    int32_t bits = _Pixelformat2BitCount(Bitmap->GetPixelFormat());
    if (bits == 15) bits = 16;
    if (bits != 0 && Bitmap->GetWidth() > 0 && Bitmap->GetHeight() > 0)
        FlipRows(RowsOf(Bitmap), Bitmap->GetWidth(), Bitmap->GetHeight(), bits,
                 _BitmapRowLen(Bitmap->GetWidth(), bits), Dir);
}

// ---- rotation -------------------------------------------------------------------------------------

TIEOrientation IEOrientationOf(int32_t Orientation) {
    static const TIEOrientation kUpright[9] = {{0, false},   {0, false},  {0, true},
                                               {180, false}, {180, true}, {-90, true},
                                               {-90, false}, {90, true},  {90, false}};
    return Orientation >= 1 && Orientation <= 8 ? kUpright[Orientation] : kUpright[1];
}

void _RotateEx(TIEBitmap* Bitmap, double Angle, bool Antialias, TRGB Background) {
    if (Angle == 0 || Bitmap->GetPixelFormat() == ienull) return;
    TProgressRec progress;
    if (Bitmap->GetPixelFormat() == ie1g) {
        _rotate1bitEx(Bitmap, Angle, Background.r && Background.g && Background.b ? 1 : 0, progress);
        return;
    }
    // Grey and palette pictures turn as colour pictures rather than being misread as 1-bit rows.
    if (Bitmap->GetPixelFormat() != ie24RGB) Bitmap->ConvertToPixelFormat(ie24RGB);
    Plane p = Load(RowsOf(Bitmap), Bitmap->GetWidth(), Bitmap->GetHeight(), 24);
    Plane r = Rotate24(p, Angle, Antialias, Background, nullptr);
    StoreInto(r, Bitmap, ie24RGB);
}

void _rotate1bitEx(TIEBitmap* Bitmap, double Angle, int32_t FillBit, TProgressRec& Progress) {
    Plane s = Load(RowsOf(Bitmap), Bitmap->GetWidth(), Bitmap->GetHeight(), 1);
    Plane r = Rotate1(s, Angle, FillBit, &Progress);
    StoreInto(r, Bitmap, ie1g);
}

void _rotate1bit(TBitmap* Bitmap, double Angle, int32_t FillBit, TProgressRec& Progress) {
    Plane s = Load(RowsOf(Bitmap), Bitmap->GetWidth(), Bitmap->GetHeight(), 1);
    Plane r = Rotate1(s, Angle, FillBit, &Progress);
    StoreInto(r, Bitmap);
}

void IERotateBitmap(TBitmap* Bitmap, double Angle, bool Antialias, TRGB Background, TProgressRec& Progress) {
    if (Bitmap->GetPixelFormat() != pf24bit) Bitmap->SetPixelFormat(pf24bit);
    Plane p = Load(RowsOf(Bitmap), Bitmap->GetWidth(), Bitmap->GetHeight(), 24);
    Plane r = Rotate24(p, Angle, Antialias, Background, &Progress);
    StoreInto(r, Bitmap);
}
