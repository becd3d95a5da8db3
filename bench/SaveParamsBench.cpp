// One preview of the save-parameters dialog's JPEG page for a 4000 x 3000 picture: written to memory at
// quality 75, its size shown, and read back into the result view. The picture comes from
// bench/saveparams_vs_cjpeg.sh (BENCH_PPM), which times cjpeg piped into djpeg on the same picture in the
// same run and prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IOPreviews.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/ComCtrls.h"

namespace {

void BM_SaveParamsJpegPreview(benchmark::State& state) {
    const char* path = std::getenv("BENCH_PPM");
    if (!path) {
        state.SkipWithError("BENCH_PPM names no file");
        return;
    }
    TIEBitmap picture;
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&picture);
    io.LoadFromFile(path);
    io.GetIOParams().JPEG_Quality = 75;
    io.SetSimplifiedParamsDialogs(false);
    bool accepted = false;
    TfIOPreviews* form = IENewIOPreviews(&io, TPreviewParams{ppJPEG}, accepted);
    form->PageControl1->SetActivePage(form->TabSheetJPEG1);
    form->ResetParameters();
    for (auto _ : state)
        form->applyAct(form->DarurId2);
    if (form->DarurId2->GetBitmap()->GetWidth() != picture.GetWidth()) state.SkipWithError("no result");
    form->Free();
}
BENCHMARK(BM_SaveParamsJpegPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
