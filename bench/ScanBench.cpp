// One scanner acquisition inside the process: the input/output component's Acquire (buffered transfer,
// no dialog) against the frame read whole into memory straight from the same SANE device with the same
// options, timed in turn. "x_sane_read" is the fastest acquisition over the fastest plain read: what
// opening the source, writing its parameters, converting the samples and filling the bitmap cost on top
// of the device's own work. bench/scan_vs_scanimage.sh sets SANE_CONFIG_DIR to its configuration and
// runs this next to its whole-process comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/Yardstick.h"
#include "imagecore/iebitmap.h"
#include "imagedialogs/IERegisterDialogs.h"
#include "imagedialogs/imscan.h"
#include "imageio/DarurIdIO.h"
#include "platform/os/Sane.h"

namespace {

// The plain read: the device opened (with the options its configuration gives), one frame read to its
// end into memory reserved for it, the device closed.
size_t ReadFrame(platform::TSaneSession& Session) {
    auto device = Session.OpenDevice("test:0");
    if (!device || device->Start() != platform::kSaneGood) return 0;
    std::vector<uint8_t> bytes;
    platform::TSaneParameters p;
    if (device->GetParameters(p) && p.Lines > 0) bytes.reserve(size_t(p.BytesPerLine) * size_t(p.Lines));
    auto reader = device->ReadFrame();
    while (reader->Next(bytes, [] {})) {
    }
    reader.reset();
    device->Cancel();
    return bytes.size();
}

void BM_ScanAcquire(benchmark::State& state) {
    if (!std::getenv("SANE_CONFIG_DIR")) {
        state.SkipWithError("SANE_CONFIG_DIR names no configuration");
        return;
    }
    IERegisterDialogs(); // the component reaches the scanner through the slots this fills
    TIEBitmap bitmap;
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&bitmap);
    TIETWainParams* params = io.GetTWainParams();
    if (!params) {
        state.SkipWithError("the component has no scanner parameters");
        return;
    }
    params->SetShowSourceDialog(false);
    double bestOurs = 1e9, bestPeer = 1e9;
    size_t bytes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!io.Acquire()) {
            state.SkipWithError("the acquisition failed");
            return;
        }
        bestOurs = std::min(bestOurs, bench::Seconds(t0));
        state.PauseTiming();
        // Each side loads and initialises SANE itself: the acquisition's manager is unloaded after it.
        params->FreeResources();
        auto t1 = std::chrono::steady_clock::now();
        auto session = platform::TSaneSession::Open();
        bytes = session ? ReadFrame(*session) : 0;
        bestPeer = std::min(bestPeer, bench::Seconds(t1));
        session.reset();
        state.ResumeTiming();
    }
    state.counters["x_sane_read"] = bestOurs / bestPeer;
    state.counters["ms"] = bestOurs * 1000;
    state.counters["peer_ms"] = bestPeer * 1000;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_ScanAcquire)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
