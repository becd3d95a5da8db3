// The slide show's step for a camera-sized JPEG (of 3:2 or 4:3) on a full-HD stage with reducing on: load,
// fit and hand the picture to the stage, without the transition's frames (the stage runs in manual mode, so
// Execute prepares the run and returns). The file comes from bench/showstep_vs_djpeg.sh (BENCH_JPEG), which
// times djpeg on the same file in the same run and prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/Unit1.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "transition/SlideStage.h"

namespace {

void BM_ShowStepJpegOnFullHdStage(benchmark::State& state) {
    const char* path = std::getenv("BENCH_JPEG");
    if (!path) {
        state.SkipWithError("BENCH_JPEG names no file");
        return;
    }
    auto* form = new TFormMain(nullptr);
    Settings = TShowSettings{};
    Settings.Reduce = true;
    form->PanelDescription->SetVisible(false);
    form->SetWindowState(wsNormal);
    form->SetClientSize(1920, 1080 + form->ToolBar1->GetHeight());
    form->SlideStage1->SetManual(true);
    form->ShowList->Add(path);
    form->CurrentIndex = 0;
    for (auto _ : state) {
        form->ShowCurrentImage();
        state.PauseTiming();
        if (form->SlideStage1->GetPicture()->GetHeight() != 1080)
            state.SkipWithError("the picture was not fitted");
        form->SlideStage1->Stop();
        state.ResumeTiming();
    }
    form->Free();
}
BENCHMARK(BM_ShowStepJpegOnFullHdStage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
