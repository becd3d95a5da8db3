// One preview pass of the processing preview dialog (CopyOrg on the Contrast page) over a large source,
// timed in process: the capture of the fitted source view, the 128-pixel frequency copy and its
// transform, and the contrast on the capture. The picture comes from bench/previews_vs_convert.sh
// (BENCH_PREVIEWS_BIG), which times ImageMagick's sample to the fitted view's size on the same file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchView.h"
#include "imagedialogs/Previews.h"
#include "platform/vcl/Forms.h"

namespace {

void BM_PreviewsCopyOrg(benchmark::State& state) {
    const std::unique_ptr<TDarurId> loaded = bench::LoadView(state, "BENCH_PREVIEWS_BIG");
    if (!loaded) return;
    TDarurId& view = *loaded;
    TDarurIdProc* proc = view.GetDarurIdProc();
    TForm* form = NewProcPreviews(proc, {peContrast},
                                  Rect(0, 0, view.GetBitmap()->GetWidth(), view.GetBitmap()->GetHeight()));
    auto* dialog = static_cast<TfPreviews*>(form);
    dialog->FormActivate(dialog);
    for (auto _ : state)
        dialog->CopyOrg();
    state.counters["capture_width"] = dialog->DarurId2->GetBitmap()->GetWidth();
    form->Free();
}
BENCHMARK(BM_PreviewsCopyOrg)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
