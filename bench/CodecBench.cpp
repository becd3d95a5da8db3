// Loading a camera-sized JPEG, a large PNG, a 2000 x 2000 GIF and 4000 x 3000 BMP, PNM, PCX and Targa files
// through the input/output component, timed in process. The files come from bench/codecs_vs_peers.sh
// (BENCH_JPEG, BENCH_PNG, BENCH_GIF, BENCH_BMP, BENCH_PNM, BENCH_PCX, BENCH_TGA), which times djpeg,
// pngtopnm, giftopnm, bmptopnm, pnmtopnm, pcxtoppm and tgatoppm on the same files in the same run and
// prints the ratios; without the variable the benchmark reports an error. Likewise a JP2 load and a
// lossless quarter turn of a JPEG file (BENCH_JP2, BENCH_TURN_JPEG) for bench/j2k_transform_vs_peers.sh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/BenchView.h"
#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "imageio/Giflzw.h"
#include "imageio/Tiflzw.h"
#include "imageio/ieformats.h"
#include "platform/rtl/SysUtils.h"

namespace {

void LoadFile(benchmark::State& state, const char* Variable) {
    const char* path = bench::BenchFile(state, Variable);
    if (!path) return;
    for (auto _ : state) {
        TDarurIdIO io(nullptr);
        io.LoadFromFile(path);
        if (io.GetAborting()) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(io.GetIEBitmap()->GetScanLine(0));
    }
}

void BM_LoadJpegFile(benchmark::State& state) { LoadFile(state, "BENCH_JPEG"); }
BENCHMARK(BM_LoadJpegFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadPngFile(benchmark::State& state) { LoadFile(state, "BENCH_PNG"); }
BENCHMARK(BM_LoadPngFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The TIFF files of bench/tiff_vs_libtiff.sh: a 4000 x 3000 LZW photo (with the LZW hook installed as
// the application installs it) and an A4 300-dpi G4 page.
void BM_LoadTiffLzwFile(benchmark::State& state) {
    DefTIFF_LZWDECOMPFUNC = TIFFLZWDecompress;
    LoadFile(state, "BENCH_TIFF_LZW");
}
BENCHMARK(BM_LoadTiffLzwFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadTiffG4File(benchmark::State& state) { LoadFile(state, "BENCH_TIFF_G4"); }
BENCHMARK(BM_LoadTiffG4File)->Unit(benchmark::kMillisecond)->Iterations(3);

// The picture of BENCH_TIFF_PLAIN (loaded once) saved as an LZW TIFF beside it, with the encoder hook as
// the application installs it.
void BM_SaveTiffLzwFile(benchmark::State& state) {
    const char* path = bench::BenchFile(state, "BENCH_TIFF_PLAIN");
    if (!path) return;
    DefTIFF_LZWCOMPFUNC = TIFFLZWCompress;
    TDarurIdIO io(nullptr);
    io.LoadFromFile(path);
    io.GetIOParams().TIFF_Compression = ioTIFF_LZW;
    const std::string out = ExtractFilePath(path) + "saved.tif";
    for (auto _ : state) {
        io.SaveToFile(out);
        if (io.GetAborting()) state.SkipWithError("the file was not written");
    }
}
BENCHMARK(BM_SaveTiffLzwFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// GIF frames are decoded through the LZW hook, which the program fills at start.
void BM_LoadGifFile(benchmark::State& state) {
    DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
    LoadFile(state, "BENCH_GIF");
}
BENCHMARK(BM_LoadGifFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadBmpFile(benchmark::State& state) { LoadFile(state, "BENCH_BMP"); }
BENCHMARK(BM_LoadBmpFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadPnmFile(benchmark::State& state) { LoadFile(state, "BENCH_PNM"); }
BENCHMARK(BM_LoadPnmFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadPcxFile(benchmark::State& state) { LoadFile(state, "BENCH_PCX"); }
BENCHMARK(BM_LoadPcxFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadTgaFile(benchmark::State& state) { LoadFile(state, "BENCH_TGA"); }
BENCHMARK(BM_LoadTgaFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadJp2File(benchmark::State& state) { LoadFile(state, "BENCH_JP2"); }
BENCHMARK(BM_LoadJp2File)->Unit(benchmark::kMillisecond)->Iterations(3);

// File to file, as an application turns a photo: read, rearrange, write a temporary file, rename.
void BM_TurnJpegFile(benchmark::State& state) {
    const char* path = bench::BenchFile(state, "BENCH_TURN_JPEG");
    if (!path) return;
    const std::string out = ExtractFilePath(path) + "turned.jpg";
    for (auto _ : state)
        if (!JpegLosslessTransform(path, out, jtRotate90, false, jcCopyNone, {}))
            state.SkipWithError("the transform failed");
}
BENCHMARK(BM_TurnJpegFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
