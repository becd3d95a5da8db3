// Drawing layer speed: block copies of a 1920 x 1080 24-bit picture (plain, into a 32-bit frame,
// stretched 2x and 0.5x, and through a clip region of 200 rectangles). Each reports "x_memcpy": its
// fastest copy divided by the fastest memcpy of the destination's bytes, timed in turn in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Yardstick.h"
#include "platform/gdi/Gdi.h"

namespace {

using bench::RunAgainstMemcpy;

constexpr int32_t kW = 1920, kH = 1080;

struct Surface {
    HDC dc;
    HBITMAP bmp;
    uint8_t* bits = nullptr;
    size_t bytes;
    Surface(int32_t w, int32_t h, uint16_t bpp = 24) {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, bpp, BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        bytes = size_t(((w * bpp + 31) / 32) * 4) * size_t(h);
        for (size_t i = 0; i < bytes; ++i)
            bits[i] = uint8_t(i * 31 + (i >> 12));
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bmp);
    }
    ~Surface() {
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

void BM_BitBltSrcCopy24(benchmark::State& state) {
    Surface src(kW, kH), dst(kW, kH);
    RunAgainstMemcpy(state, dst.bytes, [&] { BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY); });
}
BENCHMARK(BM_BitBltSrcCopy24)->Unit(benchmark::kMillisecond);

// The slide stage's frame: the 24-bit picture copied into a 32-bit bitmap.
void BM_BitBltSrcCopy24To32(benchmark::State& state) {
    Surface src(kW, kH), dst(kW, kH, 32);
    RunAgainstMemcpy(state, dst.bytes, [&] { BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY); });
}
BENCHMARK(BM_BitBltSrcCopy24To32)->Unit(benchmark::kMillisecond);

void BM_StretchBltDouble24(benchmark::State& state) {
    Surface src(kW, kH), dst(2 * kW, 2 * kH);
    RunAgainstMemcpy(state, dst.bytes,
                     [&] { StretchBlt(dst.dc, 0, 0, 2 * kW, 2 * kH, src.dc, 0, 0, kW, kH, SRCCOPY); });
}
BENCHMARK(BM_StretchBltDouble24)->Unit(benchmark::kMillisecond);

void BM_StretchBltHalf24(benchmark::State& state) {
    Surface src(kW, kH), dst(kW / 2, kH / 2);
    RunAgainstMemcpy(state, dst.bytes,
                     [&] { StretchBlt(dst.dc, 0, 0, kW / 2, kH / 2, src.dc, 0, 0, kW, kH, SRCCOPY); });
}
BENCHMARK(BM_StretchBltHalf24)->Unit(benchmark::kMillisecond);

// 20 x 10 rectangles of 90 x 100 pixels in cells of 96 x 108, as a clip region.
void BM_BitBltClip200Rects24(benchmark::State& state) {
    Surface src(kW, kH), dst(kW, kH);
    std::vector<RECT> rects;
    for (int32_t j = 0; j < 10; ++j)
        for (int32_t i = 0; i < 20; ++i)
            rects.push_back(Bounds(i * 96 + 3, j * 108 + 4, 90, 100));
    HRGN clip = CreateRgnFromRects(rects);
    SelectClipRgn(dst.dc, clip);
    RunAgainstMemcpy(state, dst.bytes, [&] { BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY); });
    SelectClipRgn(dst.dc, nullptr);
    DeleteObject(clip);
}
BENCHMARK(BM_BitBltClip200Rects24)->Unit(benchmark::kMillisecond);

} // namespace
