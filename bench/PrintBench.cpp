// Printing a camera-sized picture onto an A4 page at 300 dots per inch with a gamma correction: the
// copy into the tiled bitmap, the gamma pass and the drawing onto the page (no PDF is written).
// bench/print_vs_convert.sh sets it against ImageMagick's gamma and point sample of the same picture.
// Also the print dialog's preview of such a picture.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "imagecore/iebitmap.h"
#include "imagedialogs/ieprnform2.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/StdCtrls.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/Graphics.h"

namespace {

void FillPicture(TDarurIdIO& io, int32_t Width, int32_t Height) {
    TIEBitmap* picture = io.GetIEBitmap();
    picture->Allocate(Width, Height, ie24RGB);
    for (int32_t y = 0; y < picture->GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(picture->GetScanLine(y));
        for (int32_t i = 0; i < picture->GetRowLen(); ++i) row[i] = uint8_t(i * 7 + y);
    }
}

void BM_PrintImage6000x4000OnA4Gamma(benchmark::State& state) {
    TDarurIdIO io(nullptr);
    FillPicture(io, 6000, 4000);
    TBitmap page;
    page.SetPixelFormat(pf24bit);
    page.SetSize(2479, 3508);
    for (auto _ : state)
        io.PrintImageEx(page.GetCanvas(), 300, 300, 2479 / 300.0, 3508 / 300.0, 0, 0, 0, 0, ievpTOP, iehpLEFT,
                        iesFITTOPAGE, 0, 0, 1.8);
}
BENCHMARK(BM_PrintImage6000x4000OnA4Gamma)->Unit(benchmark::kMillisecond);

// One refresh of the print dialog's preview (what every keystroke in one of its edits costs): the page
// drawn at the preview's size from a 6000 x 4000 picture with gamma 1.5, and the view updated.
// bench/printpreview_vs_convert.sh sets it against ImageMagick's gamma and resize to 400 x 400.
void BM_PrintDialogPreview6000x4000Gamma(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TDarurIdIO io(nullptr);
    FillPicture(io, 6000, 4000);
    auto* form = new Tfieprnform2(nullptr);
    form->io = &io;
    form->Edit7->SetText("1.5");
    for (auto _ : state)
        form->printpreview(form);
    state.counters["page_width"] = form->DarurIdView1->GetBitmap()->GetWidth();
    form->Free();
}
BENCHMARK(BM_PrintDialogPreview6000x4000Gamma)->Unit(benchmark::kMillisecond);

} // namespace
