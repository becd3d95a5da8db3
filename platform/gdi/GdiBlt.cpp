// Block transfers: BitBlt, StretchBlt, PatBlt, TransparentBlt and the DIB calls, all through one core
// that maps destination pixels to source pixels by the nearest-pixel rule, converts between formats
// and applies any of the 256 ternary raster operations.
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gdi/GdiInternal.h"

namespace platform::detail {

void ApplyRop3(uint8_t code, const uint32_t* p, const uint32_t* s, uint32_t* d, int32_t n) {
    switch (code) {
    case 0x00:
        std::fill(d, d + n, 0u);
        return;
    case 0xFF:
        std::fill(d, d + n, ~0u);
        return;
    case 0xAA:
        return;
    case 0xCC:
        std::copy(s, s + n, d);
        return;
    case 0xF0:
        std::copy(p, p + n, d);
        return;
    case 0x33:
        for (int32_t i = 0; i < n; ++i)
            d[i] = ~s[i];
        return;
    case 0x55:
        for (int32_t i = 0; i < n; ++i)
            d[i] = ~d[i];
        return;
    case 0x66:
        for (int32_t i = 0; i < n; ++i)
            d[i] ^= s[i];
        return;
    case 0x88:
        for (int32_t i = 0; i < n; ++i)
            d[i] &= s[i];
        return;
    case 0xEE:
        for (int32_t i = 0; i < n; ++i)
            d[i] |= s[i];
        return;
    case 0x5A:
        for (int32_t i = 0; i < n; ++i)
            d[i] ^= p[i];
        return;
    case 0xC0:
        for (int32_t i = 0; i < n; ++i)
            d[i] = p[i] & s[i];
        return;
    default:
        break;
    }
    // Bit m of the code is the result for pattern bit m>>2, source bit (m>>1)&1, destination bit m&1:
    // the result is the union of the minterms whose code bit is set.
    for (int32_t i = 0; i < n; ++i) {
        uint32_t P = p[i], S = s[i], D = d[i], r = 0;
        for (int m = 0; m < 8; ++m)
            if (code & (1 << m)) r |= ((m & 4) ? P : ~P) & ((m & 2) ? S : ~S) & ((m & 1) ? D : ~D);
        d[i] = r;
    }
}

uint8_t Rop2ToRop3(int32_t rop2) {
    uint32_t t = uint32_t(std::clamp(rop2, int32_t(R2_BLACK), int32_t(R2_WHITE)) - 1);
    uint8_t code = 0;
    for (int m = 0; m < 8; ++m) {
        int pBit = (m >> 2) & 1, dBit = m & 1;
        if ((t >> (2 * pBit + dBit)) & 1) code |= uint8_t(1 << m);
    }
    return code;
}

uint8_t CurrentRop3(const GdiDC* dc) { return Rop2ToRop3(dc->s.rop2); }

void Pattern::Row(int32_t y, int32_t x0, int32_t n, uint32_t* out) const {
    if (w == 1 && h == 1) {
        std::fill(out, out + n, raw[0]);
        return;
    }
    int32_t py = (y - org.Y) % h;
    if (py < 0) py += h;
    const uint32_t* row = raw.data() + size_t(py) * w;
    int32_t px = (x0 - org.X) % w;
    if (px < 0) px += w;
    for (int32_t i = 0; i < n; ++i) {
        out[i] = row[px];
        if (++px == w) px = 0;
    }
}

namespace {

bool HatchBit(int32_t hatch, int32_t x, int32_t y) {
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 4;
    case HS_VERTICAL:
        return x == 4;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x == 7 - y;
    case HS_CROSS:
        return x == 4 || y == 4;
    default:
        return x == y || x == 7 - y;
    }
}

} // namespace

Pattern SolidPattern(const BitmapImpl& dst, COLORREF color) {
    Pattern p;
    p.raw.assign(1, RgbToRaw(dst, ColorRefToRgb(color)));
    p.isBackground.assign(1, 0);
    return p;
}

Pattern MakePattern(const GdiDC* dc, const BrushImpl* brush, const BitmapImpl& dst) {
    if (!brush || brush->style == BS_SOLID || brush->style == BS_NULL) {
        Pattern p = SolidPattern(dst, brush ? brush->color : 0);
        p.org = dc->s.brushOrg;
        return p;
    }
    Pattern p;
    p.org = dc->s.brushOrg;
    if (brush->style == BS_HATCHED) {
        p.w = p.h = 8;
        uint32_t fg = RgbToRaw(dst, ColorRefToRgb(brush->color)),
                 bg = RgbToRaw(dst, ColorRefToRgb(dc->s.bkColor));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                bool on = HatchBit(brush->hatch, x, y);
                p.raw.push_back(on ? fg : bg);
                p.isBackground.push_back(!on);
            }
        return p;
    }
    const BitmapImpl& pat = *brush->pattern;
    p.w = pat.width, p.h = pat.height;
    // A monochrome pattern takes the text colour for 0 and the background colour for 1.
    uint32_t mono[2] = {RgbToRaw(dst, ColorRefToRgb(dc->s.textColor)),
                        RgbToRaw(dst, ColorRefToRgb(dc->s.bkColor))};
    std::vector<uint32_t> row(size_t(pat.width));
    for (int32_t y = 0; y < pat.height; ++y) {
        ReadRaw(pat, y, 0, pat.width, row.data());
        for (uint32_t v : row) {
            p.raw.push_back(pat.bpp == 1 ? mono[v & 1] : RgbToRaw(dst, RawToRgb(pat, v)));
            p.isBackground.push_back(0);
        }
    }
    return p;
}

namespace {

// Where a copy reads: bmp holds the source from (offX, offY); width x height are the source's bounds.
struct Source {
    const BitmapImpl* bmp = nullptr;
    int32_t offX = 0, offY = 0;
    int32_t width = 0, height = 0;
    COLORREF bkColor = 0xFFFFFF; // colour pixels of this colour become 1 in a monochrome destination
    bool monoFromDc = true;      // 1-bit sources take the destination's text and background colours
};

// Converts source pixel values into destination pixel values.
class Converter {
  public:
    Converter(const Source& src, const GdiDC* dc, const BitmapImpl& dst) : src_(*src.bmp), dst_(dst) {
        const BitmapImpl& s = src_;
        bkRgb_ = ColorRefToRgb(src.bkColor);
        if (s.bpp == dst.bpp && (s.bpp == 1 || SameTable(s, dst))) {
            identity_ = true;
        } else if ((s.bpp == 24 || s.bpp == 32) && (dst.bpp == 24 || dst.bpp == 32)) {
            identity_ = true;
        } else if (s.Indexed()) {
            table_.resize(s.colors.size());
            for (uint32_t i = 0; i < table_.size(); ++i) {
                if (s.bpp == 1 && src.monoFromDc)
                    table_[i] = RgbToRaw(dst, ColorRefToRgb(i ? dc->s.bkColor : dc->s.textColor));
                else
                    table_[i] = FromRgb(RawToRgb(s, i));
            }
        }
    }
    bool Identity() const { return identity_; }
    void Run(uint32_t* v, int32_t n) {
        if (identity_) return;
        if (!table_.empty()) {
            for (int32_t i = 0; i < n; ++i)
                v[i] = v[i] < table_.size() ? table_[v[i]] : 0;
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            v[i] = FromRgb(RawToRgb(src_, v[i]));
    }

  private:
    static bool SameTable(const BitmapImpl& a, const BitmapImpl& b) {
        if (a.bpp > 8) return std::equal(a.masks, a.masks + 3, b.masks);
        return a.colors.size() == b.colors.size() &&
               std::memcmp(a.colors.data(), b.colors.data(), a.colors.size() * sizeof(RGBQUAD)) == 0;
    }
    uint32_t FromRgb(uint32_t rgb) {
        if (dst_.bpp == 1) return rgb == bkRgb_ ? 1 : 0;
        if (!dst_.Indexed()) return RgbToRaw(dst_, rgb);
        auto it = cache_.find(rgb);
        if (it == cache_.end()) it = cache_.emplace(rgb, RgbToRaw(dst_, rgb)).first;
        return it->second;
    }
    const BitmapImpl& src_;
    const BitmapImpl& dst_;
    uint32_t bkRgb_ = 0;
    bool identity_ = false;
    std::vector<uint32_t> table_;
    std::unordered_map<uint32_t, uint32_t> cache_;
};

struct Blt {
    GdiDC* dc;
    Axis ax, ay;
    uint8_t rop;
    const Source* src = nullptr;
    bool transparent = false;
    uint32_t transparentRgb = 0;
};

// The part of the source a copy within one bitmap reads, when it overlaps the destination; else empty.
TRect OverlappingSource(const Blt& b, const Source& src) {
    if (src.bmp != Bmp(b.dc)) return {};
    TRect s = ClipRect64(b.ax.s0, b.ay.s0, b.ax.sn, b.ay.sn, src.bmp->Bounds());
    TRect d = ClipRect64(b.ax.d0, b.ay.d0, b.ax.dn, b.ay.dn, src.bmp->Bounds());
    return IsEmptyRect(IntersectRects(s, d)) ? TRect{} : s;
}

// An overlapping copy reads a snapshot of the source part s.
std::unique_ptr<BitmapImpl> Snapshot(Source& src, const TRect& s) {
    const BitmapImpl& o = *src.bmp;
    // Whole-byte rows are copied as they are (the padding cleared), so the snapshot needs no clearing
    // before.
    const bool bytes = o.bpp >= 8;
    std::unique_ptr<BitmapImpl> snap(
        NewBitmap(s.Width(), s.Height(), o.bpp, o.colors.data(), int32_t(o.colors.size()), !bytes));
    if (!snap) return nullptr;
    std::copy(o.masks, o.masks + 3, snap->masks);
    const size_t used = size_t(s.Width()) * size_t(o.bpp / 8);
    std::vector<uint32_t> row(bytes ? 0 : size_t(s.Width()));
    for (int32_t y = s.Top; y < s.Bottom; ++y) {
        if (bytes) {
            uint8_t* to = snap->Row(y - s.Top);
            std::memcpy(to, o.Row(y) + size_t(s.Left) * size_t(o.bpp / 8), used);
            std::memset(to + used, 0, size_t(snap->stride) - used);
        } else {
            ReadRaw(o, y, s.Left, s.Width(), row.data());
            WriteRaw(*snap, y - s.Top, 0, s.Width(), row.data());
        }
    }
    src.bmp = snap.get();
    src.offX = s.Left, src.offY = s.Top;
    return snap;
}

// What the processor offers beyond the baseline, asked once.
struct CpuFeatures {
    bool ssse3 = false, avx2 = false;
    CpuFeatures() {
#if defined(__x86_64__)
        __builtin_cpu_init();
        ssse3 = __builtin_cpu_supports("ssse3");
        avx2 = __builtin_cpu_supports("avx2");
#endif
    }
};

const CpuFeatures& Cpu() {
    static const CpuFeatures features;
    return features;
}

// Exact halving of 24-bit rows (previews and thumbnails): every other pixel of s into n pixels of d.
#if defined(__x86_64__)
__attribute__((target("ssse3"))) int32_t HalveRow24Vector(const uint8_t* s, uint8_t* d, int32_t n) {
    const __m128i first = _mm_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m128i fourth = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 6, 7, 8, -1, -1, -1, -1);
    int32_t i = 0;
    // Each block reads 28 and writes 16 bytes; six pixels left over keep both inside the rows.
    for (; i + 6 <= n; i += 4, s += 24, d += 12) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_or_si128(_mm_shuffle_epi8(a, first), _mm_shuffle_epi8(b, fourth)));
    }
    return i;
}
#endif

void HalveRow24(const uint8_t* s, uint8_t* d, int32_t n) {
    int32_t i = 0;
#if defined(__x86_64__)
    if (Cpu().ssse3) i = HalveRow24Vector(s, d, n);
#endif
    for (; i < n; ++i)
        d[3 * i] = s[6 * i], d[3 * i + 1] = s[6 * i + 1], d[3 * i + 2] = s[6 * i + 2];
}

// A four-byte read at the last pixel of row y stays inside the bitmap's block.
bool WideReadsOk(const BitmapImpl& b, int32_t y) {
    const uint8_t* end = b.bits + size_t(b.stride) * b.height;
    return b.Row(y) + b.stride < end || b.stride - 3 * b.width >= 1;
}

// Copies the pixels of srow at the given columns to drow, for whole-byte formats. wideReads: four
// bytes may be read at any source pixel (the row is followed by padding or another row); step > 0:
// consecutive columns are step pixels apart.
void GatherPixels(const uint8_t* __restrict srow, const int32_t* __restrict cols, int32_t n, int32_t bytesPP,
                  uint8_t* __restrict drow, bool wideReads, int32_t step) {
    switch (bytesPP) {
    case 4:
        for (int32_t i = 0; i < n; ++i)
            std::memcpy(drow + 4 * i, srow + 4 * size_t(cols[i]), 4);
        return;
    case 3: {
        int32_t i = 0;
        if (step == 2) {
            HalveRow24(srow + 3 * size_t(cols[0]), drow, n);
            return;
        }
        if (wideReads && step > 0) {
            // An integer reduction: the source pointer moves by a fixed number of pixels.
            const uint8_t* p = srow + 3 * size_t(cols[0]);
            const size_t advance = 3 * size_t(step);
            for (; i + 1 < n; ++i, p += advance) {
                uint32_t v;
                std::memcpy(&v, p, 4);
                std::memcpy(drow + 3 * i, &v, 4);
            }
        } else if (wideReads) {
            // Four-byte moves; each one's fourth byte is overwritten by the next pixel.
            for (; i + 1 < n; ++i) {
                uint32_t v;
                std::memcpy(&v, srow + 3 * size_t(cols[i]), 4);
                std::memcpy(drow + 3 * i, &v, 4);
            }
        }
        for (; i < n; ++i) {
            const uint8_t* p = srow + 3 * size_t(cols[i]);
            drow[3 * i] = p[0], drow[3 * i + 1] = p[1], drow[3 * i + 2] = p[2];
        }
        return;
    }
    case 2:
        for (int32_t i = 0; i < n; ++i)
            std::memcpy(drow + 2 * i, srow + 2 * size_t(cols[i]), 2);
        return;
    default:
        for (int32_t i = 0; i < n; ++i)
            drow[i] = srow[cols[i]];
        return;
    }
}

// Plain copies between 24 and 32 bits move the three colour bytes and give a 32-bit pixel a zero fourth
// byte, which is what the general path's pixel values (0x00RRGGBB in both formats) write.
#if defined(__x86_64__)
__attribute__((target("ssse3"))) int32_t WidenRow24Vector(const uint8_t* s, uint8_t* d, int32_t n) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int32_t i = 0;
    // Each block reads 16 bytes for four pixels; six pixels left over keep the read inside the row.
    for (; i + 6 <= n; i += 4, s += 12, d += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), spread));
    return i;
}

// Eight pixels a block: the 32 bytes read are spread so that each 128-bit lane holds four pixels.
__attribute__((target("avx2"))) int32_t WidenRow24Wide(const uint8_t* s, uint8_t* d, int32_t n) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1,
                                            3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int32_t i = 0;
    // Each block reads 32 bytes for eight pixels; eleven pixels left over keep the read inside the row.
    for (; i + 11 <= n; i += 8, s += 24, d += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(v, lanes), spread));
    }
    return i;
}

__attribute__((target("ssse3"))) int32_t NarrowRow32Vector(const uint8_t* s, uint8_t* d, int32_t n) {
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t i = 0;
    // Each block writes 16 bytes for four pixels, the last four overwritten by the next block; six
    // pixels left over keep the write inside the row.
    for (; i + 6 <= n; i += 4, s += 16, d += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), pack));
    return i;
}
#endif

// n consecutive 24-bit pixels into 32 bits. A four-byte read stays inside the row at every pixel but the
// last, and at the last too when wideReads.
inline void WidenRun(const uint8_t* __restrict s, uint8_t* __restrict d, int32_t n, bool wideReads) {
    int32_t i = 0;
#if defined(__x86_64__)
    if (n >= 11 && Cpu().avx2) i = WidenRow24Wide(s, d, n);
    if (n - i >= 6 && Cpu().ssse3) i += WidenRow24Vector(s + 3 * i, d + 4 * i, n - i);
#endif
    for (; i < n - (wideReads ? 0 : 1); ++i) {
        uint32_t v;
        std::memcpy(&v, s + 3 * size_t(i), 4);
        v &= 0xFFFFFFu;
        std::memcpy(d + 4 * size_t(i), &v, 4);
    }
    if (i < n) {
        const uint8_t* p = s + 3 * size_t(i);
        d[4 * i] = p[0], d[4 * i + 1] = p[1], d[4 * i + 2] = p[2], d[4 * i + 3] = 0;
    }
}

// n consecutive 32-bit pixels into 24 bits: four-byte moves, each one's fourth byte overwritten by the
// next pixel.
inline void NarrowRun(const uint8_t* __restrict s, uint8_t* __restrict d, int32_t n) {
    int32_t i = 0;
#if defined(__x86_64__)
    if (n >= 6 && Cpu().ssse3) i = NarrowRow32Vector(s, d, n);
#endif
    for (; i + 1 < n; ++i)
        std::memcpy(d + 3 * size_t(i), s + 4 * size_t(i), 4);
    if (i < n) std::memcpy(d + 3 * size_t(i), s + 4 * size_t(i), 3);
}

// n pixels of srow at the given columns into drow, 24 to 32 bits or 32 to 24. wideReads: four bytes may
// be read at any 24-bit source pixel.
void GatherBetween24And32(const uint8_t* __restrict srow, const int32_t* __restrict cols, int32_t n,
                          int32_t srcBytesPP, uint8_t* __restrict drow, bool wideReads) {
    int32_t i = 0;
    if (srcBytesPP == 3) {
        for (; i + 1 < n && wideReads; ++i) {
            uint32_t v;
            std::memcpy(&v, srow + 3 * size_t(cols[i]), 4);
            v &= 0xFFFFFFu;
            std::memcpy(drow + 4 * i, &v, 4);
        }
        for (; i < n; ++i) {
            const uint8_t* p = srow + 3 * size_t(cols[i]);
            drow[4 * i] = p[0], drow[4 * i + 1] = p[1], drow[4 * i + 2] = p[2], drow[4 * i + 3] = 0;
        }
        return;
    }
    for (; i + 1 < n; ++i)
        std::memcpy(drow + 3 * i, srow + 4 * size_t(cols[i]), 4);
    for (; i < n; ++i)
        std::memcpy(drow + 3 * i, srow + 4 * size_t(cols[i]), 3);
}

// Full-width rows that follow each other in both bitmaps form one block of memory: a single copy.
bool CopyWholeBlock(BitmapImpl& dst, const BitmapImpl& src, const TRect& piece, int32_t firstCol,
                    int32_t firstRow, int32_t lastRow) {
    int32_t rows = piece.Height();
    if (firstRow == INT32_MIN || lastRow == INT32_MIN) return false;
    bool whole = piece.Left == 0 && piece.Width() == dst.width && firstCol == 0 && src.width == dst.width &&
                 src.stride == dst.stride && src.topDown == dst.topDown && lastRow - firstRow == rows - 1;
    if (!whole) return false;
    const int32_t top = dst.topDown ? piece.Top : piece.Bottom - 1, srcTop = src.topDown ? firstRow : lastRow;
    std::memcpy(dst.Row(top), src.Row(srcTop), size_t(dst.stride) * size_t(rows));
    return true;
}

// One block transfer: the maps from destination to source pixels, the conversion, the pattern, and
// the rows of every visible piece.
class BlockTransfer {
  public:
    explicit BlockTransfer(Blt& b) : b_(b), dst_(*Bmp(b.dc)) {}

    void Run() {
        if (b_.ax.dn == 0 || b_.ay.dn == 0 || (b_.src && (b_.ax.sn == 0 || b_.ay.sn == 0))) return;
        visible_ = ClipRect64(b_.ax.d0, b_.ay.d0, b_.ax.dn, b_.ay.dn, dst_.Bounds());
        if (IsEmptyRect(visible_)) return;
        if (b_.src) {
            src_ = *b_.src;
            const TRect overlap = OverlappingSource(b_, src_);
            if (!IsEmptyRect(overlap) && ReadsOnlyOwnRows()) {
                ownRows_ = overlap;
                src_.offX = overlap.Left;
            } else if (!IsEmptyRect(overlap)) {
                snapshot_ = Snapshot(src_, overlap);
            }
        }
        if (!MapSource()) return;
        Prepare();
        // The pieces of one band of the clip region are copied together.
        ForEachClipRect(b_.dc, area_, [&](const TRect& piece) {
            if (!band_.empty() && (piece.Top != band_[0].Top || piece.Bottom != band_[0].Bottom)) CopyBand();
            band_.push_back(piece);
        });
        if (!band_.empty()) CopyBand();
    }

  private:
    static constexpr int32_t kNoRow = INT32_MIN;

    // A plain byte copy within one bitmap whose every row reads only the same row (a push along the
    // rows, a squeeze across them) needs no snapshot of the source: each row's source is kept just
    // before the row is written.
    bool ReadsOnlyOwnRows() const {
        return b_.rop == 0xCC && !b_.transparent && dst_.bpp >= 8 && !b_.ay.mirror && b_.ay.sn == b_.ay.dn &&
               b_.ay.s0 == b_.ay.d0;
    }

    // Column and row maps over the visible destination; valid columns form one run because the map
    // is monotonic. False when no destination pixel reads a source pixel.
    bool MapSource() {
        area_ = visible_;
        if (!b_.src) return true;
        cols_.resize(size_t(visible_.Width()));
        int32_t vx0 = visible_.Right, vx1 = visible_.Left;
        for (int32_t x = visible_.Left; x < visible_.Right; ++x) {
            const int64_t sx = b_.ax.Map(x);
            const bool inside = sx >= 0 && sx < src_.width;
            cols_[size_t(x - visible_.Left)] = inside ? int32_t(sx) - src_.offX : 0;
            if (inside) vx0 = std::min(vx0, x), vx1 = std::max(vx1, x + 1);
        }
        rows_.resize(size_t(visible_.Height()));
        for (int32_t y = visible_.Top; y < visible_.Bottom; ++y) {
            const int64_t sy = b_.ay.Map(y);
            rows_[size_t(y - visible_.Top)] = sy >= 0 && sy < src_.height ? int32_t(sy) - src_.offY : kNoRow;
        }
        area_ = {vx0, visible_.Top, vx1, visible_.Bottom};
        return vx0 < vx1;
    }

    // Source copies between equal formats, and plain copies between 24 and 32 bits, move bytes: whole
    // rows when the columns map one to one, else gathered pixels; a destination row that reads the same
    // source row as the row above it (an enlarged picture) is a copy of that row. Rows never overlap here: an
    // overlapping copy within one bitmap reads its snapshot.
    void Prepare() {
        if (b_.src) conv_.emplace(src_, b_.dc, dst_);
        if (RopUsesPattern(b_.rop)) pat_ = MakePattern(b_.dc, b_.dc->s.brush.get(), dst_);
        usesDst_ = RopUsesDest(b_.rop) || b_.transparent;
        const bool plain = b_.src && b_.rop == 0xCC && !b_.transparent && conv_->Identity();
        const int32_t sbpp = b_.src ? src_.bmp->bpp : 0;
        const bool colour = (sbpp == 24 || sbpp == 32) && (dst_.bpp == 24 || dst_.bpp == 32);
        if (plain && ((sbpp == dst_.bpp && dst_.bpp >= 8) || colour))
            kind_ = b_.ax.sn == b_.ax.dn && !b_.ax.mirror ? kRows : kGather;
        bytesPP_ = dst_.bpp / 8;
        srcBytesPP_ = sbpp / 8;
        step_ = !b_.ax.mirror && b_.ax.sn % b_.ax.dn == 0 ? int32_t(std::min<int64_t>(b_.ax.sn / b_.ax.dn, INT32_MAX)) : 0;
        S_.resize(size_t(visible_.Width())), P_.resize(S_.size()), D_.resize(S_.size()), M_.resize(S_.size());
    }

    int32_t SourceRow(int32_t y) const { return b_.src ? rows_[size_t(y - visible_.Top)] : 0; }
    const int32_t* Cols(const TRect& piece) const {
        return b_.src ? cols_.data() + (piece.Left - visible_.Left) : nullptr;
    }

    // Pieces are copied one by one, each from its top row down, except a band of narrow pieces (the
    // slats of a blind), which is copied row by row across them: each row's addresses are then worked
    // out once for all its pieces and its memory is passed once. Wide pieces were measured faster one
    // by one.
    void CopyBand() {
        int64_t width = 0;
        for (const TRect& piece : band_)
            width += piece.Width();
        // Reading each row's own source needs its pieces written after it was kept.
        if (band_.size() > 1 && (!IsEmptyRect(ownRows_) || width < kNarrowPiece * int64_t(band_.size()))) {
            CopyRows(band_.data(), band_.size(), band_[0].Top, band_[0].Bottom);
        } else {
            for (const TRect& piece : band_)
                CopyPiece(piece);
        }
        band_.clear();
    }
    static constexpr int32_t kNarrowPiece = 64;

    void CopyPiece(const TRect& piece) {
        if (kind_ == kRows && srcBytesPP_ == bytesPP_ && IsEmptyRect(ownRows_) &&
            CopyWholeBlock(dst_, *src_.bmp, piece, Cols(piece)[0], SourceRow(piece.Top),
                           SourceRow(piece.Bottom - 1)))
            return;
        CopyRows(&piece, 1, piece.Top, piece.Bottom);
    }

    void CopyRows(const TRect* pieces, size_t count, int32_t top, int32_t bottom) {
        int32_t prevSy = kNoRow; // the source row of the row above, if that row was drawn
        for (int32_t y = top; y < bottom; ++y) {
            const int32_t sy = SourceRow(y);
            if (sy != kNoRow && kind_ == kGeneral) {
                for (size_t k = 0; k < count; ++k)
                    GeneralRow(pieces[k], y, sy);
            } else if (sy != kNoRow) {
                const RowBases bases = BasesOf(y, sy, sy == prevSy);
                for (size_t k = 0; k < count; ++k)
                    ByteRow(pieces[k], bases);
            }
            prevSy = sy;
        }
    }

    // Where the byte copies of destination row y find their rows: the source row, or the row above
    // when it read the same source row (an enlarged picture).
    struct RowBases {
        uint8_t* dst;
        const uint8_t* above;
        const uint8_t* src;
        bool wideReads;
    };
    RowBases BasesOf(int32_t y, int32_t sy, bool sameAsAbove) {
        const BitmapImpl& s = *src_.bmp;
        if (!IsEmptyRect(ownRows_)) {
            // The row's source part, with room for a four-byte read at its last pixel.
            const size_t bytes = size_t(ownRows_.Width()) * size_t(srcBytesPP_);
            ownRow_.resize(bytes + 4);
            std::memcpy(ownRow_.data(), s.Row(sy) + size_t(ownRows_.Left) * size_t(srcBytesPP_), bytes);
            return {dst_.Row(y), nullptr, ownRow_.data(), true};
        }
        return {dst_.Row(y), sameAsAbove ? dst_.Row(y - 1) : nullptr, s.Row(sy),
                s.bpp == 24 && WideReadsOk(s, sy)};
    }

    void ByteRow(const TRect& piece, const RowBases& r) {
        const size_t offset = size_t(piece.Left) * bytesPP_, n = size_t(piece.Width());
        uint8_t* drow = r.dst + offset;
        const int32_t* cols = Cols(piece);
        if (r.above)
            std::memcpy(drow, r.above + offset, n * bytesPP_);
        else if (srcBytesPP_ == 3 && bytesPP_ == 4 && kind_ == kRows)
            WidenRun(r.src + size_t(cols[0]) * 3, drow, int32_t(n), r.wideReads);
        else if (srcBytesPP_ == 4 && bytesPP_ == 3 && kind_ == kRows)
            NarrowRun(r.src + size_t(cols[0]) * 4, drow, int32_t(n));
        else if (srcBytesPP_ != bytesPP_)
            GatherBetween24And32(r.src, cols, int32_t(n), srcBytesPP_, drow, r.wideReads);
        else if (kind_ == kRows)
            std::memcpy(drow, r.src + size_t(cols[0]) * bytesPP_, n * bytesPP_);
        else
            GatherPixels(r.src, cols, int32_t(n), bytesPP_, drow, r.wideReads, step_);
    }

    // Any code, any formats: source values converted to the destination's, then the raster operation.
    void GeneralRow(const TRect& piece, int32_t y, int32_t sy) {
        int32_t n = piece.Width();
        if (b_.src) {
            ReadRawMapped(*src_.bmp, sy, Cols(piece), n, S_.data());
            for (int32_t i = 0; b_.transparent && i < n; ++i)
                M_[i] = RawToRgb(*src_.bmp, S_[i]) == b_.transparentRgb;
            conv_->Run(S_.data(), n);
        }
        if (RopUsesPattern(b_.rop)) pat_.Row(y, piece.Left, n, P_.data());
        if (usesDst_) ReadRaw(dst_, y, piece.Left, n, D_.data());
        if (b_.transparent) keep_.assign(D_.begin(), D_.begin() + n);
        ApplyRop3(b_.rop, P_.data(), S_.data(), D_.data(), n);
        for (int32_t i = 0; b_.transparent && i < n; ++i)
            if (M_[i]) D_[i] = keep_[i];
        WriteRaw(dst_, y, piece.Left, n, D_.data());
    }

    Blt& b_;
    BitmapImpl& dst_;
    TRect visible_{}, area_{};
    Source src_;
    std::unique_ptr<BitmapImpl> snapshot_;
    TRect ownRows_{};             // the source part when each row reads only itself
    std::vector<uint8_t> ownRow_; // one row of it, kept before the row is written
    std::vector<int32_t> cols_, rows_;
    std::optional<Converter> conv_;
    Pattern pat_;
    bool usesDst_ = false;
    enum { kGeneral, kRows, kGather } kind_ = kGeneral;
    int32_t bytesPP_ = 0, srcBytesPP_ = 0, step_ = 0;
    std::vector<uint32_t> S_, P_, D_, M_, keep_;
    std::vector<TRect> band_;
};

Source SourceOf(HDC src) {
    Source s;
    s.bmp = Bmp(src);
    s.width = s.bmp->width, s.height = s.bmp->height;
    s.bkColor = src->s.bkColor;
    return s;
}

// Source coordinates are 64-bit: a bottom-up DIB's rows counted from its top may lie beyond the 32-bit
// range for a hostile record.
bool StretchCore(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, const Source* src, int64_t xs,
                 int64_t ys, int32_t cxs, int32_t cys, uint32_t rop, bool transparent = false,
                 COLORREF key = 0) {
    if (!dst) return false;
    uint8_t code = uint8_t(rop >> 16);
    if (RopUsesSource(code) && !src) return false;
    const int64_t dx = int64_t(x) + dst->s.viewport.X, dy = int64_t(y) + dst->s.viewport.Y;
    Blt b{dst, Axis(dx, cx, xs, cxs), Axis(dy, cy, ys, cys), code};
    b.src = RopUsesSource(code) ? src : nullptr;
    b.transparent = transparent;
    b.transparentRgb = ColorRefToRgb(key);
    BlockTransfer(b).Run();
    return true;
}

} // namespace

namespace {

// Fills device rectangles that are already clipped.
class PatternFill {
  public:
    PatternFill(BitmapImpl& dst, const Pattern& pat, uint8_t rop3, bool skipBackground)
        : dst_(dst), pat_(pat), rop3_(rop3), skip_(skipBackground),
          usesDst_(RopUsesDest(rop3) || skipBackground) {}
    void operator()(const TRect& piece) {
        int32_t n = piece.Width();
        P_.resize(size_t(n)), D_.resize(size_t(n));
        for (int32_t y = piece.Top; y < piece.Bottom; ++y) {
            pat_.Row(y, piece.Left, n, P_.data());
            if (usesDst_) ReadRaw(dst_, y, piece.Left, n, D_.data());
            if (skip_) keep_ = D_;
            ApplyRop3(rop3_, P_.data(), P_.data(), D_.data(), n);
            if (skip_) KeepBackground(y, piece.Left, n);
            WriteRaw(dst_, y, piece.Left, n, D_.data());
        }
    }

  private:
    // A transparent hatch leaves the pixels under its background alone.
    void KeepBackground(int32_t y, int32_t x0, int32_t n) {
        int32_t py = ((y - pat_.org.Y) % pat_.h + pat_.h) % pat_.h;
        for (int32_t i = 0; i < n; ++i) {
            int32_t px = ((x0 + i - pat_.org.X) % pat_.w + pat_.w) % pat_.w;
            if (pat_.isBackground[size_t(py) * pat_.w + px]) D_[i] = keep_[i];
        }
    }
    BitmapImpl& dst_;
    const Pattern& pat_;
    uint8_t rop3_;
    bool skip_, usesDst_;
    std::vector<uint32_t> P_, D_, keep_;
};

} // namespace

void FillDeviceRect(GdiDC* dc, const TRect& r, const Pattern& pat, uint8_t rop3, bool skipBackground) {
    ForEachClipRect(dc, r, PatternFill(*Bmp(dc), pat, rop3, skipBackground));
}

// The region is cut to the clip region once, so a complex fill under a complex clip costs the sum of
// their sizes.
void FillDeviceRegion(GdiDC* dc, const Region& rgn, const Pattern& pat, uint8_t rop3, bool skipBackground) {
    BitmapImpl& dst = *Bmp(dc);
    Region visible = dc->s.hasClip ? Region::Combine(rgn, dc->s.clip, Region::And) : rgn;
    PatternFill fill(dst, pat, rop3, skipBackground);
    for (const TRect& r : visible.Rects()) {
        TRect piece = IntersectRects(r, dst.Bounds());
        if (!IsEmptyRect(piece)) fill(piece);
    }
}

} // namespace platform::detail

using namespace platform::detail;

bool BitBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xs, int32_t ys,
            uint32_t rop) {
    return StretchBlt(dst, x, y, cx, cy, src, xs, ys, cx, cy, rop);
}

bool StretchBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xs, int32_t ys,
                int32_t cxs, int32_t cys, uint32_t rop) {
    if (!src) return StretchCore(dst, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop);
    Source s = SourceOf(src);
    TPoint sp = ToDevice(src, xs, ys);
    return StretchCore(dst, x, y, cx, cy, &s, sp.X, sp.Y, cxs, cys, rop);
}

bool PatBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t rop) {
    if (RopUsesSource(uint8_t(rop >> 16))) return false;
    return StretchCore(dst, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop);
}

bool TransparentBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xs, int32_t ys,
                    int32_t cxs, int32_t cys, COLORREF transparent) {
    if (!src) return false;
    Source s = SourceOf(src);
    TPoint sp = ToDevice(src, xs, ys);
    return StretchCore(dst, x, y, cx, cy, &s, sp.X, sp.Y, cxs, cys, SRCCOPY, true, transparent);
}

namespace {

// The DIB calls count source rows from the bottom of a bottom-up DIB; this turns (ys, cys) into top-down
// coordinates of the same rows, keeping the direction of the extent.
int64_t TopDownY(const BitmapImpl& b, int64_t ys, int64_t cys) {
    return b.topDown ? ys : b.height - ys - cys;
}

} // namespace

int32_t StretchDIBits(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xs, int32_t ys,
                      int32_t cxs, int32_t cys, const void* bits, const BITMAPINFO* info, uint32_t usage,
                      uint32_t rop) {
    std::unique_ptr<BitmapImpl> wrap = WrapBits(info, bits, usage);
    if (!dst || !wrap) return 0;
    Source s;
    s.bmp = wrap.get();
    s.width = wrap->width, s.height = wrap->height;
    s.monoFromDc = false;
    if (!StretchCore(dst, x, y, cx, cy, &s, xs, TopDownY(*wrap, ys, cys), cxs, cys, rop)) return 0;
    return cys == INT32_MIN ? INT32_MAX : std::abs(cys);
}

int32_t SetDIBitsToDevice(HDC dst, int32_t x, int32_t y, uint32_t cx, uint32_t cy, int32_t xs, int32_t ys,
                          uint32_t startScan, uint32_t lines, const void* bits, const BITMAPINFO* info,
                          uint32_t usage) {
    std::unique_ptr<BitmapImpl> wrap = WrapBits(info, bits, usage);
    if (!dst || !wrap || startScan > uint32_t(wrap->height)) return 0;
    // The bits hold `lines` scan lines starting at scan line startScan of the whole DIB.
    int32_t full = wrap->height;
    wrap->height = int32_t(std::min<uint32_t>(lines, uint32_t(full) - startScan));
    Source s;
    s.bmp = wrap.get();
    s.width = wrap->width, s.height = wrap->height;
    s.monoFromDc = false;
    const int64_t sy = TopDownY(*wrap, int64_t(ys) - int64_t(startScan), int64_t(cy));
    StretchCore(dst, x, y, int32_t(cx), int32_t(cy), &s, xs, sy, int32_t(cx), int32_t(cy), SRCCOPY);
    return wrap->height;
}
