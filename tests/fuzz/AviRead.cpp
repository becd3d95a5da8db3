// Feeds arbitrary bytes, as an AVI file, to the input/output component's AVI frames over the video file
// service: it opens the file, counts the frames and loads every one in turn (up to a bound, so that a
// header claiming millions of frames does not make one input run for minutes), then a few by random
// access. It must never crash, hang or leak whatever the file holds; libav keeps its own limits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"

namespace {

constexpr int32_t kMostFrames = 64;

// The service reads files by name: each input goes to one file of this process's own.
const std::string& InputFile() {
    static const std::string path = [] {
        std::string p = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                        "/fuzz_avi_XXXXXX";
        const int fd = mkstemp(p.data());
        if (fd >= 0) close(fd);
        std::atexit([] { std::remove(InputFile().c_str()); });
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(InputFile().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&bitmap);
    const int32_t count = std::min(io.OpenAVIFile(InputFile()), kMostFrames);
    for (int32_t k = 0; k < count; ++k)
        io.LoadFromAVI(k);
    for (int32_t k : {count - 1, 0, count / 2, count})
        io.LoadFromAVI(k);
    return 0;
}
