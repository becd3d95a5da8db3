// Frames of AVI files through the input/output component: the parameters an open and a load set, the
// frames that can't be delivered, reopening, damaged files and the video file service's start and end.
#include <gtest/gtest.h>

#include <filesystem>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "platform/rtl/Windows.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/AviFiles.h"
#include "tests/imageio/CodecFiles.h"

using avitest::Avi;

namespace {

// The component over a bitmap of the test's own, counting its finishing events.
struct Component {
    TIEBitmap bitmap;
    TDarurIdIO io{nullptr};
    int finished = 0;
    Component() {
        bitmap.SetLocation(ieMemory);
        io.SetAttachedIEBitmap(&bitmap);
        io.OnFinishWork = [this](TObject*) { ++finished; };
    }
    TIOParamsVals& Params() { return io.GetIOParams(); }
};

// The buffer's pixels as bytes, to see that a failed load left them alone.
std::vector<uint8_t> Pixels(TIEBitmap& b) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        const auto* row = static_cast<const uint8_t*>(b.GetScanLine(y));
        out.insert(out.end(), row, row + b.GetRowLen());
    }
    return out;
}

// Open descriptors of this process on the file.
int OpenDescriptorsOf(const std::string& file) {
    int n = 0;
    std::error_code ignored;
    const auto target = std::filesystem::canonical(file);
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ignored))
        n += std::filesystem::read_symlink(e.path(), ignored) == target;
    return n;
}

} // namespace

TEST(DarurIdIO_avi, OpeningSetsTheCountAndLoadingTheDelayAndTheFramesParameters) {
    struct Case {
        const char* file;
        int32_t count, delay, width, height, bits;
    };
    const Case cases[] = {{"raw24.avi", 5, 40, 64, 48, 24},
                          {"mjpeg.avi", 5, 66, 64, 48, 24},
                          {"pal8.avi", 5, 40, 64, 48, 8},
                          {"rle8.avi", 5, 40, 64, 48, 8},
                          {"mpeg4.avi", 12, 40, 64, 48, 24},
                          // A stream header's rate and scale of 0 give way to the file header's frame period.
                          {"rate0.avi", 5, 40, 66, 45, 24}};
    for (const Case& c : cases) {
        Component t;
        t.Params().AVI_FrameDelayTime = 123;
        t.Params().FileType = 3;
        t.Params().NewColorMap(4);
        EXPECT_EQ(t.io.OpenAVIFile(Avi() / c.file), c.count) << c.file;
        EXPECT_FALSE(t.io.GetAborting());
        EXPECT_EQ(t.Params().AVI_FrameCount, c.count);
        EXPECT_EQ(t.Params().AVI_FrameDelayTime, 0) << c.file;
        EXPECT_EQ(t.Params().FileName, Avi() / c.file);
        EXPECT_EQ(t.Params().FileType, 0);
        t.io.LoadFromAVI(0);
        EXPECT_FALSE(t.io.GetAborting()) << c.file;
        EXPECT_EQ(t.finished, 1);
        EXPECT_EQ(t.Params().AVI_FrameDelayTime, c.delay) << c.file;
        EXPECT_EQ(t.Params().Width, c.width);
        EXPECT_EQ(t.Params().Height, c.height);
        EXPECT_EQ(t.Params().BitsPerSample, 8);
        EXPECT_EQ(t.Params().SamplesPerPixel, c.bits == 8 ? 1 : 3) << c.file;
        EXPECT_EQ(t.Params().DpiX, gSystemDPIX);
        EXPECT_EQ(t.Params().DpiY, gSystemDPIY);
        EXPECT_EQ(t.Params().ColorMapCount, 0);
        EXPECT_EQ(t.bitmap.GetWidth(), c.width);
        EXPECT_EQ(t.bitmap.GetPixelFormat(), ie24RGB);
    }
}

TEST(DarurIdIO_avi, TheFrameDelayIsTheTruncatedMillisecondsAFrameLasts) {
    struct Case {
        DWORD rate, scale;
        int32_t delay;
    };
    const Case cases[] = {{25, 1, 40},  {15, 1, 66}, {30000, 1001, 33}, {50, 1, 20},
                          {1, 2, 2000}, {0, 1, 0},   {25, 0, 0},        {3, 1, 333}};
    for (const Case& c : cases) {
        AVISTREAMINFOA info{};
        info.dwRate = c.rate;
        info.dwScale = c.scale;
        EXPECT_EQ(imageio::detail::AVIFrameDelay(info), c.delay) << c.rate << "/" << c.scale;
    }
}

TEST(DarurIdIO_avi, WhatIsNoAviVideoDoesNotOpen) {
    for (const std::string& file : {Avi() / "audio.avi", Avi() / "missing.avi", Avi() / "bottomup24_0.ppm"}) {
        Component t;
        t.Params().AVI_FrameCount = 9;
        EXPECT_EQ(t.io.OpenAVIFile(file), 0) << file;
        EXPECT_TRUE(t.io.GetAborting());
        EXPECT_EQ(t.Params().AVI_FrameCount, 0);
        EXPECT_EQ(t.Params().FileName, file);
        t.io.LoadFromAVI(0);
        EXPECT_TRUE(t.io.GetAborting()) << "no file is open";
        EXPECT_EQ(t.finished, 1);
        EXPECT_EQ(t.bitmap.GetWidth(), 0);
    }
}

TEST(DarurIdIO_avi, AFrameThatCannotBeDeliveredLeavesTheBufferAsItWas) {
    Component t;
    ASSERT_EQ(t.io.OpenAVIFile(Avi() / "raw24.avi"), 5);
    t.io.LoadFromAVI(2);
    const std::vector<uint8_t> before = Pixels(t.bitmap);
    struct Case {
        const char* file;
        int32_t index;
    };
    // Outside the stream; a codec no decoder knows; a picture larger than any file could hold.
    const Case cases[] = {
        {"raw24.avi", -1}, {"raw24.avi", 5}, {"raw24.avi", 1000}, {"zzzz.avi", 0}, {"huge.avi", 0}};
    for (const Case& c : cases) {
        if (t.Params().FileName != Avi() / c.file) {
            t.io.OpenAVIFile(Avi() / c.file);
            EXPECT_FALSE(t.io.GetAborting()) << c.file << " opens";
        }
        t.Params().AVI_FrameDelayTime = 7;
        const int finished = t.finished;
        t.io.LoadFromAVI(c.index);
        EXPECT_TRUE(t.io.GetAborting()) << c.file << " " << c.index;
        EXPECT_EQ(t.finished, finished + 1);
        EXPECT_EQ(Pixels(t.bitmap), before) << c.file << " " << c.index;
        // Inside the stream the frame count and delay are set even when the frame is missing.
        EXPECT_EQ(t.Params().AVI_FrameDelayTime, c.index >= 0 && c.index < 5 ? 40 : 7) << c.file;
    }
    EXPECT_EQ(t.Params().AVI_FrameCount, 3) << "huge.avi";
}

TEST(DarurIdIO_avi, OpeningAgainClosesTheFirstFile) {
    Component t;
    const std::string first = Avi() / "raw24.avi", second = Avi() / "bottomup24.avi";
    ASSERT_EQ(t.io.OpenAVIFile(first), 5);
    EXPECT_GT(OpenDescriptorsOf(first), 0);
    ASSERT_EQ(t.io.OpenAVIFile(second), 5);
    EXPECT_EQ(OpenDescriptorsOf(first), 0);
    t.io.LoadFromAVI(0);
    EXPECT_EQ(t.bitmap.GetWidth(), 66);
    t.io.CloseAVIFile();
    EXPECT_EQ(OpenDescriptorsOf(second), 0);
    t.io.CloseAVIFile();
    {
        TDarurIdIO io(nullptr);
        io.OpenAVIFile(first);
    }
    EXPECT_EQ(OpenDescriptorsOf(first), 0) << "the destructor closes the file";
}

TEST(DarurIdIO_avi, DamagedFilesLoadWhatTheyHoldAndNothingElse) {
    // The frames of the whole file, to compare what a damaged copy still gives.
    Component whole;
    whole.io.OpenAVIFile(Avi() / "bottomup24.avi");
    std::vector<std::vector<uint8_t>> frames;
    for (int32_t k = 0; k < 5; ++k) {
        whole.io.LoadFromAVI(k);
        frames.push_back(Pixels(whole.bitmap));
    }
    const codectest::Bytes file = codectest::ReadBytes(Avi() / "bottomup24.avi");
    testpics::ScratchDir dir("avi-damaged");
    // Cut copies of the whole file give its frames or nothing; the others must only not crash.
    std::vector<std::pair<std::string, bool>> damaged;
    for (size_t cut : {size_t(100), size_t(2000), file.size() / 2, file.size() - 100}) {
        damaged.emplace_back(dir / ("cut" + std::to_string(cut) + ".avi"), true);
        codectest::WriteBytes(damaged.back().first,
                              codectest::Bytes(file.begin(), file.begin() + std::ptrdiff_t(cut)));
    }
    // A chunk that claims more than the file: the demuxer skips to the next chunk, as ffmpeg shows it.
    damaged.emplace_back(Avi() / "chunk_past_parent.avi", false);
    damaged.emplace_back(Avi() / "rle8_past_end.avi", false);
    // Found by fuzzing: a picture size whose decoder bound overflowed 64 bits.
    damaged.emplace_back(testpics::SourceDir() + "/tests/imageio/data/avi_huge_declared_size.avi", false);
    int32_t loaded = 0;
    for (const auto& [f, compare] : damaged) {
        Component t;
        const int32_t count = t.io.OpenAVIFile(f);
        for (int32_t k = 0; k < std::min(count, 50); ++k) {
            t.bitmap.FreeImage();
            t.io.LoadFromAVI(k);
            if (t.io.GetAborting() || !compare) continue;
            ++loaded;
            EXPECT_EQ(Pixels(t.bitmap), frames[size_t(k)]) << f << " frame " << k;
        }
    }
    EXPECT_GT(loaded, 5);
}

TEST(DarurIdIO_avi, TheServiceStartsOnceAndEndsWithTheLibrary) {
    IEInitAVIFile();
    IEInitAVIFile();
    EXPECT_TRUE(gAVIFILEinit);
    IEExitAVIFile();
    EXPECT_FALSE(gAVIFILEinit);
    PAVIFILE file = nullptr;
    EXPECT_NE(AVIFileOpenA(&file, (Avi() / "raw24.avi").c_str(), OF_READ, nullptr), AVIERR_OK)
        << "a single exit ends the service";
    Component t;
    EXPECT_EQ(t.io.OpenAVIFile(Avi() / "raw24.avi"), 5);
    EXPECT_TRUE(gAVIFILEinit);
}

TEST(DarurIdIO_avi, AnAsynchronousLoadRunsOnItsOwnThread) {
    TIEBitmap external;
    bool aborting = true;
    int32_t delay = 0;
    DWORD thread = GetCurrentThreadId();
    {
        TDarurIdIO io(nullptr);
        io.SetAttachedIEBitmap(&external);
        ASSERT_EQ(io.OpenAVIFile(Avi() / "mjpeg.avi"), 5);
        io.SetAsyncMode(true);
        io.OnFinishWork = [&](TObject*) {
            aborting = io.GetAborting();
            delay = io.GetIOParams().AVI_FrameDelayTime;
            thread = GetCurrentThreadId();
        };
        io.LoadFromAVI(4);
    } // the destructor waits for the load
    EXPECT_NE(thread, GetCurrentThreadId());
    EXPECT_FALSE(aborting);
    EXPECT_EQ(delay, 66);
    EXPECT_EQ(external.GetWidth(), 64);
}
