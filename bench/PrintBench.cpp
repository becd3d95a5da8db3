// Printing a camera-sized picture onto an A4 page at 300 dots per inch with a gamma correction: the
// copy into the tiled bitmap, the gamma pass and the drawing onto the page (no PDF is written).
// bench/print_vs_convert.sh sets it against ImageMagick's gamma and point sample of the same picture.
#include <benchmark/benchmark.h>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/Graphics.h"

namespace {

void BM_PrintImage6000x4000OnA4Gamma(benchmark::State& state) {
    TDarurIdIO io(nullptr);
    TIEBitmap* picture = io.GetIEBitmap();
    picture->Allocate(6000, 4000, ie24RGB);
    for (int32_t y = 0; y < picture->GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(picture->GetScanLine(y));
        for (int32_t i = 0; i < picture->GetRowLen(); ++i) row[i] = uint8_t(i * 7 + y);
    }
    TBitmap page;
    page.SetPixelFormat(pf24bit);
    page.SetSize(2479, 3508);
    for (auto _ : state)
        io.PrintImageEx(page.GetCanvas(), 300, 300, 2479 / 300.0, 3508 / 300.0, 0, 0, 0, 0, ievpTOP, iehpLEFT,
                        iesFITTOPAGE, 0, 0, 1.8);
}
BENCHMARK(BM_PrintImage6000x4000OnA4Gamma)->Unit(benchmark::kMillisecond);

} // namespace
