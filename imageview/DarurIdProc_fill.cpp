// Three per-pixel operations: a fill in one colour, a regular grid of single dots, and a gamma curve
// through chosen colour channels.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/iepixel.h"
#include "imagecore/ieutils.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/System.h"

using namespace imageview::proc;

namespace {

// Rows y1, y1 + Spacing + 1, ... and in them columns x1, x1 + Spacing + 1, ... take the colour; progress
// after every row of the rectangle, painted or not.
void PaintMarks(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Spacing, TRGB Colour,
                TProgressRec& Progress) {
    if (!Is24(Bitmap) || Spacing < 0 || !ClipRect(Bitmap, x1, y1, x2, y2)) return;
    const int64_t step = int64_t(Spacing) + 1;
    StartRows(Progress, y1, y2);
    for (int32_t y = y1; y < y2; ++y) {
        if ((y - y1) % step == 0) {
            TRGB* row = Row24(Bitmap, y);
            for (int64_t x = x1; x < x2; x += step)
                row[x] = Colour;
        }
        IEProgressStep(Progress);
    }
}

// Maps every byte of a run through a table given for byte pairs (a pair read as a 16-bit value in the
// machine's byte order, which the table is indexed in): half the loads and stores of a byte at a time.
void MapBytePairs(uint8_t* Bytes, size_t Count, const std::vector<uint16_t>& Pairs) {
    size_t i = 0;
    for (; i + 2 <= Count; i += 2) {
        uint16_t v;
        std::memcpy(&v, Bytes + i, 2);
        std::memcpy(Bytes + i, &Pairs[v], 2);
    }
    if (i < Count) Bytes[i] = uint8_t(Pairs[Bytes[i]]);
}

} // namespace

void _Fill(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TRGB Colour,
           const TIEProgressEvent& OnProgress, TObject* Sender) {
    if (Bitmap->GetPixelFormat() == pf1bit) {
        if (!ClipRect(Bitmap, x1, y1, x2, y2)) return;
        for (int32_t y = y1; y < y2; ++y) {
            uint8_t* row = RowBytes(Bitmap, y);
            for (int32_t x = x1; x < x2; ++x)
                _SetPixelbw(row, x, Colour.r != 0);
        }
        return;
    }
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [Colour](TRGB& px) { px = Colour; });
}

void _IEGammaCorrect(TBitmap* Bitmap, double Gamma, TIEChannels Channels, const TIEProgressEvent& OnProgress,
                     TObject* Sender) {
    if (!Is24(Bitmap) || !(Gamma > 0)) return;
    std::array<uint8_t, 256> map;
    for (int32_t i = 0; i < 256; ++i)
        map[size_t(i)] = uint8_t(std::clamp<int64_t>(Round(255 * IEPower(i / 255.0L, 1.0L / Gamma)), 0, 255));
    const bool red = Channels.contains(iecRed), green = Channels.contains(iecGreen),
               blue = Channels.contains(iecBlue);
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    std::vector<uint16_t> pairs;
    if (red && green && blue) {
        pairs.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v)
            pairs[v] = uint16_t(map[v & 255] | map[v >> 8] << 8);
    }
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = RowBytes(Bitmap, y);
        if (!pairs.empty()) {
            MapBytePairs(row, size_t(w) * 3, pairs);
        } else {
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* px = row + x * 3;
                if (red) px[2] = map[px[2]];
                if (green) px[1] = map[px[1]];
                if (blue) px[0] = map[px[0]];
            }
        }
        ReportRow(progress, y, h);
    }
}

// Saved whatever the pixel format: formats the fill does not handle keep the undo copy unchanged.
void TDarurIdProc::Fill(TRGB Colour) {
    ApplyToSelection("Fill", AnyFormat,
                     [Colour](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _Fill(b, x1, y1, x2, y2, Colour, p.OnProgress, p.Sender);
                     });
}

void TDarurIdProc::PaintMark(int32_t Spacing, TRGB Colour) {
    ApplyToSelection("PaintMark", Only24Bit,
                     [&](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         PaintMarks(b, x1, y1, x2, y2, Spacing, Colour, p);
                     });
}

// A gamma of 0 or below has no curve: nothing happens and no undo copy is kept.
void TDarurIdProc::GammaCorrect(double Gamma, TIEChannels Channels) {
    if (!(Gamma > 0)) return;
    ApplyToSelection("GammaCorrect", Only24Bit,
                     [&](TBitmap* b, int32_t, int32_t, int32_t, int32_t, TProgressRec& p) {
                         _IEGammaCorrect(b, Gamma, Channels, p.OnProgress, p.Sender);
                     });
}
