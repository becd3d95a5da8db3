// One preview of the save-parameters dialog's JPEG page for a 4000 x 3000 picture: written to memory at
// quality 75, its size shown, and read back into the result view. The picture comes from
// bench/saveparams_vs_cjpeg.sh (BENCH_PPM), which also times cjpeg and djpeg on the same picture in the
// same run. The yardstick here, iteration by iteration, is libjpeg in process doing what cjpeg -quality 75
// and djpeg do with their default settings: the same rows encoded into memory and decoded back into rows,
// without the processes' start-up, the PPM's parsing and the output's writing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/BenchView.h"
#include "bench/Yardstick.h"
#include "imagecore/iebitmap.h"
#include "imagedialogs/IOPreviews.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/ComCtrls.h"

// After the framework's headers: libjpeg's header defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace {

// The picture's rows, packed, as cjpeg would have read them from the PPM.
std::vector<uint8_t> PackedRows(TIEBitmap& Picture) {
    const size_t stride = size_t(Picture.GetWidth()) * 3;
    std::vector<uint8_t> rows(stride * size_t(Picture.GetHeight()));
    for (int32_t y = 0; y < Picture.GetHeight(); ++y) {
        const auto* row = static_cast<const uint8_t*>(Picture.GetScanLine(y));
        std::copy(row, row + stride, rows.data() + stride * size_t(y));
    }
    return rows;
}

// cjpeg -quality 75 into memory, then djpeg's decode into rows; the defaults of both tools.
void LibjpegRoundTrip(const std::vector<uint8_t>& Rows, std::vector<uint8_t>& Out, int32_t Width,
                      int32_t Height) {
    jpeg_error_mgr err;
    jpeg_compress_struct enc{};
    enc.err = jpeg_std_error(&err);
    jpeg_create_compress(&enc);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&enc, &jpeg, &size);
    enc.image_width = JDIMENSION(Width);
    enc.image_height = JDIMENSION(Height);
    enc.input_components = 3;
    enc.in_color_space = JCS_RGB;
    jpeg_set_defaults(&enc);
    jpeg_set_quality(&enc, 75, TRUE);
    jpeg_start_compress(&enc, TRUE);
    const size_t stride = size_t(Width) * 3;
    while (enc.next_scanline < enc.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(Rows.data() + stride * enc.next_scanline);
        jpeg_write_scanlines(&enc, &row, 1);
    }
    jpeg_finish_compress(&enc);
    jpeg_destroy_compress(&enc);

    jpeg_decompress_struct dec{};
    dec.err = jpeg_std_error(&err);
    jpeg_create_decompress(&dec);
    jpeg_mem_src(&dec, jpeg, size);
    jpeg_read_header(&dec, TRUE);
    jpeg_start_decompress(&dec);
    while (dec.output_scanline < dec.output_height) {
        JSAMPROW row = Out.data() + stride * dec.output_scanline;
        jpeg_read_scanlines(&dec, &row, 1);
    }
    jpeg_finish_decompress(&dec);
    jpeg_destroy_decompress(&dec);
    std::free(jpeg);
}

void BM_SaveParamsJpegPreview(benchmark::State& state) {
    const char* path = bench::BenchFile(state, "BENCH_PPM");
    if (!path) return;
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
    const std::vector<uint8_t> rows = PackedRows(picture);
    std::vector<uint8_t> decoded(rows.size());
    const bench::Best best = bench::RunAgainst(
        state, "x_libjpeg", [&] { form->applyAct(form->DarurId2); },
        [&] { LibjpegRoundTrip(rows, decoded, picture.GetWidth(), picture.GetHeight()); });
    if (form->DarurId2->GetBitmap()->GetWidth() != picture.GetWidth()) state.SkipWithError("no result");
    state.counters["preview_ms"] = best.Op * 1000;
    state.counters["libjpeg_ms"] = best.Yardstick * 1000;
    form->Free();
}
BENCHMARK(BM_SaveParamsJpegPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
