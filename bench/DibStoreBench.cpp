// The DIB store: 2,000 thumbnails of 160 x 120 at 24 bits added to a new store and read back, beside its
// yardstick, a memcpy of the same bytes into a block and back out, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedibstore.h"

namespace {

constexpr int32_t kThumbnails = 2000;
constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr int32_t kSources = 16;

// A few distinct pictures, added in turn.
std::vector<std::unique_ptr<TIEBitmap>> Sources() {
    std::vector<std::unique_ptr<TIEBitmap>> sources;
    for (int32_t s = 0; s < kSources; ++s) {
        auto b = std::make_unique<TIEBitmap>();
        b->SetLocation(ieMemory);
        b->Allocate(kWidth, kHeight, ie24RGB);
        for (int32_t y = 0; y < kHeight; ++y) {
            auto* row = static_cast<uint8_t*>(b->GetScanLine(y));
            for (int32_t i = 0; i < b->GetRowLen(); ++i)
                row[i] = uint8_t(i * 7 + y * 3 + s);
        }
        sources.push_back(std::move(b));
    }
    return sources;
}

// The block is made, and its pages touched, before the timing: what is timed is the copying of the bytes.
// A block made afresh every iteration would also time a page fault for every 4 KB of it, which on a
// virtual machine costs many times the copy and which the store, filling its file through the kernel,
// does not pay.
void BM_MemcpyThumbnails(benchmark::State& state) {
    const auto sources = Sources();
    const size_t bytes = size_t(sources[0]->GetRowLen()) * kHeight;
    TIEBitmap back;
    back.SetLocation(ieMemory);
    back.Allocate(kWidth, kHeight, ie24RGB);
    std::vector<uint8_t> block(bytes * kThumbnails);
    for (auto _ : state) {
        for (int32_t i = 0; i < kThumbnails; ++i)
            std::memcpy(block.data() + bytes * size_t(i),
                        sources[size_t(i % kSources)]->GetScanLine(kHeight - 1), bytes);
        for (int32_t i = 0; i < kThumbnails; ++i)
            std::memcpy(back.GetScanLine(kHeight - 1), block.data() + bytes * size_t(i), bytes);
        benchmark::DoNotOptimize(back.GetScanLine(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyThumbnails)->Unit(benchmark::kMillisecond);

void BM_DibStoreAddAndReadThumbnails(benchmark::State& state) {
    const auto sources = Sources();
    TIEBitmap back;
    back.SetLocation(ieMemory);
    for (auto _ : state) {
        TIEVirtualDIBList store;
        std::vector<TIEVirtualImageInfo*> images;
        for (int32_t i = 0; i < kThumbnails; ++i)
            images.push_back(store.AddIEBitmap(sources[size_t(i % kSources)].get()));
        for (TIEVirtualImageInfo* image : images)
            store.CopyToIEBitmap(image, &back);
        benchmark::DoNotOptimize(back.GetScanLine(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DibStoreAddAndReadThumbnails)->Unit(benchmark::kMillisecond);

} // namespace
