// Frames of AVI files through the input/output component: the parameters an open and a load set, the
// frames that can't be delivered, reopening, damaged files and the video file service's start and end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imageio/DarurIdIO.h"
#include "platform/os/Vfw.h"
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

// Writes the pictures as a Motion JPEG AVI file through the video file service, as avi-write does with
// the quality Quality (0 to 10000); false when a call fails.
bool WriteMotionJpeg(const std::string& path, std::vector<TIEBitmap>& pictures, DWORD Quality) {
    AVIFileInit();
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr, compressed = nullptr;
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = 25;
    AVICOMPRESSOPTIONS options{};
    options.fccType = streamtypeVIDEO;
    options.fccHandler = mmioFOURCC('M', 'J', 'P', 'G');
    options.dwQuality = Quality;
    bool ok = AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr) == AVIERR_OK &&
              AVIFileCreateStreamA(file, &stream, &info) == AVIERR_OK &&
              AVIMakeCompressedStream(&compressed, stream, &options, nullptr) == AVIERR_OK;
    for (size_t k = 0; ok && k < pictures.size(); ++k) {
        const std::vector<uint8_t> dib = _CopyBitmaptoDIBEx(&pictures[k], 0, 0, 0, 0);
        const LONG header = sizeof(BITMAPINFOHEADER);
        ok = (k > 0 || AVIStreamSetFormat(compressed, 0, dib.data(), header) == AVIERR_OK) &&
             AVIStreamWrite(compressed, LONG(k), 1, dib.data() + header, LONG(dib.size()) - header,
                            AVIIF_KEYFRAME, nullptr, nullptr) == AVIERR_OK;
    }
    AVIStreamRelease(compressed);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    AVIFileExit();
    return ok;
}

// Peak signal-to-noise ratio in dB of a picture against the one it stands for (infinite when equal).
double Psnr(TIEBitmap& b, const codectest::Pnm& ref) {
    if (b.GetWidth() != ref.Width || b.GetHeight() != ref.Height) return 0;
    double squares = 0;
    for (int32_t y = 0; y < ref.Height; ++y)
        for (int32_t x = 0; x < ref.Width; ++x) {
            const TRGB p = b.GetPixels(x, y);
            const int32_t d[3] = {p.r - ref.At(x, y, 0), p.g - ref.At(x, y, 1), p.b - ref.At(x, y, 2)};
            for (int32_t c : d)
                squares += double(c) * c;
        }
    if (squares == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 * 3 * ref.Width * ref.Height / squares);
}

} // namespace

TEST(DarurIdIO_avi, MotionJpegFramesOfEveryWidthReadAsWellAsFfmpegReadsThem) {
    // Two frames of every width from 1 to 70, written by the service and by ffmpeg; the decoder's planes,
    // the conversion to 24 bits and the DIB rows each have their own row padding, so every width meets a
    // different remainder. Each frame read through the component must be no further from its picture
    // than ffmpeg's decode of the same file.
    testpics::ScratchDir dir("avi-widths");
    constexpr int32_t kMaxWidth = 70, kHeight = 18, kFrames = 2;
    // One ffmpeg run writes every file and one reads them all; a thread apiece keeps 140 codecs cheap.
    const std::string ffmpeg = "ffmpeg -v error -y -filter_threads 1";
    std::string encode = ffmpeg, encodeOut, decode = ffmpeg, decodeOut;
    std::vector<std::string> files;
    for (int32_t w = 1; w <= kMaxWidth; ++w) {
        std::vector<TIEBitmap> pictures(kFrames);
        for (int32_t k = 0; k < kFrames; ++k) {
            testpics::Fill24(pictures[size_t(k)], w, kHeight, [k](int32_t x, int32_t y) {
                return CreateRGB(uint8_t(x * 37 + y * 11 + k * 50), uint8_t((x ^ y) * 23),
                                 uint8_t(255 - x * 5 - (y & 3) * 60));
            });
            testpics::WritePpm(pictures[size_t(k)],
                               dir / ("p" + std::to_string(w) + "_" + std::to_string(k + 1) + ".ppm"));
        }
        const std::string n = std::to_string(w);
        ASSERT_TRUE(WriteMotionJpeg(dir / ("ours" + n + ".avi"), pictures, 9000)) << w;
        encode += " -threads 1 -f image2 -i " + dir / ("p" + n + "_%d.ppm");
        encodeOut += " -map " + std::to_string(w - 1) + " -threads 1 -c:v mjpeg -q:v 4 " +
                     dir / ("ffmpeg" + n + ".avi");
        files.push_back("ours" + n);
        files.push_back("ffmpeg" + n);
    }
    testpics::RunCommand(encode + encodeOut);
    for (size_t i = 0; i < files.size(); ++i) {
        decode += " -threads 1 -i " + dir / (files[i] + ".avi");
        decodeOut += " -map " + std::to_string(i) + " -threads 1 " + dir / (files[i] + "_%d.ppm");
    }
    testpics::RunCommand(decode + decodeOut);
    for (const std::string& name : files) {
        const std::string w = name.substr(name.find_first_of("0123456789"));
        Component t;
        ASSERT_EQ(t.io.OpenAVIFile(dir / (name + ".avi")), kFrames) << name;
        for (int32_t k = 0; k < kFrames; ++k) {
            t.io.LoadFromAVI(k);
            ASSERT_FALSE(t.io.GetAborting()) << name << " frame " << k;
            const std::string frame = std::to_string(k + 1);
            const codectest::Pnm picture = codectest::ReadPnm(dir / ("p" + w + "_" + frame + ".ppm"));
            TIEBitmap theirs;
            testpics::ReadPpm(dir / (name + "_" + frame + ".ppm"), theirs);
            EXPECT_GE(Psnr(t.bitmap, picture), Psnr(theirs, picture) - 1) << name << " frame " << k;
        }
    }
}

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
