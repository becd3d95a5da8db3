// The open dialog's preview of a selected JPEG (BENCH_PREVIEW_JPEG, from bench/preview_vs_djpeg.sh): the
// panel's own selection-change path (the file's size, the views emptied, the JPEG decoded at the reduction
// that covers the preview view, the information lines, the fit) and the fitted picture painted, against
// libjpeg decoding the same file at 1/8 in the same process, iteration by iteration. libjpeg in process is
// the fair yardstick: it does the work djpeg -scale 1/8 does without its start-up and output, which at
// about 40 ms would be lost in a process's start-up jitter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchView.h"
#include "bench/Yardstick.h"
#include "imagedialogs/IEOpenSaveDlg.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

// After the framework's headers: libjpeg's header defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace {

// The dialog with its selection change reachable, its picture panel on a form as the dialog window holds it.
struct PreviewDialog : TOpenDarurIdDialog {
    TForm* Window = new TForm(nullptr);
    PreviewDialog() : TOpenDarurIdDialog(nullptr) {
        Window->SetBounds(0, 0, 600, 400);
        PicturePanel->SetParent(Window);
        Window->Show();
        DarurIdView->HandleNeeded();
    }
    ~PreviewDialog() override {
        PicturePanel->SetParent(nullptr);
        Window->Free();
    }
    void Select(const char* Path) {
        SetFileName(Path);
        DoSelectionChange();
        DarurIdView->Invalidate();
        DarurIdView->TWinControl::Update();
    }
};

// What djpeg -scale 1/8 does short of writing its output: the whole file decoded at 1/8 into rows.
void LibjpegEighth(const char* Path) {
    FILE* file = std::fopen(Path, "rb");
    if (!file) return;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    std::vector<JSAMPLE> row(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    JSAMPROW rows[] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows, 1);
    benchmark::DoNotOptimize(row.data());
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
}

void BM_OpenDialogPreviewJpeg(benchmark::State& state) {
    const char* path = bench::BenchFile(state, "BENCH_PREVIEW_JPEG");
    if (!path) return;
    PreviewDialog dialog;
    const bench::Best best =
        bench::RunAgainst(state, "x_libjpeg", [&] { dialog.Select(path); }, [&] { LibjpegEighth(path); });
    if (dialog.DarurIdView->GetIsEmpty()) state.SkipWithError("the preview stayed empty");
    state.counters["preview_ms"] = best.Op * 1000;
    state.counters["libjpeg_ms"] = best.Yardstick * 1000;
    state.counters["decoded_width"] = dialog.DarurIdView->GetBitmap()->GetWidth();
}
BENCHMARK(BM_OpenDialogPreviewJpeg)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
