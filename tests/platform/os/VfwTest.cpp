// The video file service: stream information, frames as packed DIBs by sequential and random access,
// what is no AVI video, and files written back and read again. The files are made by ffmpeg at test time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/Vfw.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/FileSizeLimit.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// -y overwrites earlier outputs. A failed ASSERT here ends only this helper, not the calling test.
void Ffmpeg(const std::string& args) {
    ASSERT_EQ(std::system(("ffmpeg -v error -y " + args).c_str()), 0) << args;
}

// Writes frames of the lavfi test pattern to dir/name and returns the path. codec holds ffmpeg
// output options, and it is empty for a still such as a PNG.
std::string TestSource(const TempDir& dir, const std::string& name, const std::string& size,
                       const std::string& rate, int frames, const std::string& codec) {
    const std::string path = dir / name;
    Ffmpeg("-f lavfi -i testsrc=size=" + size + ":rate=" + rate + " -frames:v " + std::to_string(frames) +
           " " + codec + " " + path);
    return path;
}

// The service in use for one test.
struct Service {
    // AVIFileInit and AVIFileExit bracket the service for one test. WhatIsNoAviVideoDoesNotOpen
    // creates its Service late, to see an open fail before initialisation.
    Service() { AVIFileInit(); }
    ~Service() { AVIFileExit(); }
};

// A file opened for reading, its first video stream and a frame reader on it.
struct Reader {
    PAVIFILE File = nullptr;
    PAVISTREAM Stream = nullptr;
    PGETFRAME Frames = nullptr;
    AVISTREAMINFOA Info{};
    // When the file or its first video stream cannot be opened, the constructor returns early and
    // Frames stays null; tests check Frames to see whether opening worked.
    explicit Reader(const std::string& path) {
        if (AVIFileOpenA(&File, path.c_str(), OF_READ, nullptr) != AVIERR_OK ||
            AVIFileGetStream(File, &Stream, streamtypeVIDEO, 0) != AVIERR_OK)
            return;
        // Info is filled before the frame reader is opened; the tests compare its scale, rate,
        // length, handler and rcFrame.
        AVIStreamInfo(Stream, &Info, sizeof Info);
        Frames = AVIStreamGetFrameOpen(Stream, nullptr);
    }
    // Handles are given up in the reverse order of acquisition: the frame reader, then the stream,
    // then the file.
    ~Reader() {
        if (Frames) AVIStreamGetFrameClose(Frames);
        AVIStreamRelease(Stream);
        AVIFileRelease(File);
    }
    // Frame k as its bytes; empty when null.
    Bytes Frame(LONG k) const {
        size_t length = 0;
        // length receives the size of the whole packed DIB: the 40-byte header, any palette, and
        // the rows.
        const uint8_t* dib = AVIStreamGetFrame(Frames, k, &length);
        return dib ? Bytes(dib, dib + length) : Bytes();
    }
};

// A DIB shorter than a header, such as an empty frame, yields an all-zero header, so its field
// checks fail instead of reading past the end.
BITMAPINFOHEADER HeaderOf(const Bytes& dib) {
    BITMAPINFOHEADER h{};
    if (dib.size() >= sizeof h) std::memcpy(&h, dib.data(), sizeof h);
    return h;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The rows of a picture of the given depth: every byte from a formula, padding zero.
Bytes Rows(int32_t w, int32_t h, int32_t bits, int seed) {
    // Rows are padded to a multiple of 4 bytes. For w = 33 at 24 bits there are 792 bits, so (792
    // + 31) / 32 * 4 = 100 bytes per row, of which used = 99 carry data and 1 stays zero.
    const int32_t rowLen = ((w * bits + 31) / 32) * 4, used = (w * bits + 7) / 8;
    Bytes rows(size_t(rowLen) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t i = 0; i < used; ++i)
            rows[size_t(y * rowLen + i)] = uint8_t(i * 7 + y * 13 + seed * 29);
    return rows;
}

// The header is followed by the palette; biClrUsed counts its 4-byte entries, 256 for a 1024-byte
// palette. biCompression and biSizeImage stay zero, so the format is BI_RGB.
Bytes Format(int32_t w, int32_t h, int32_t bits, const Bytes& palette = {}) {
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = uint16_t(bits);
    bih.biClrUsed = uint32_t(palette.size() / 4);
    Bytes f(sizeof bih + palette.size());
    std::memcpy(f.data(), &bih, sizeof bih);
    std::copy(palette.begin(), palette.end(), f.begin() + sizeof bih);
    return f;
}

// A new file at path with a video stream of Rate frames a second; false when a call fails.
bool CreateVideo(const std::string& path, PAVIFILE& file, PAVISTREAM& stream, DWORD rate) {
    // With dwScale 1, dwRate is the number of frames per second.
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = rate;
    // The stream is made only when the open succeeded, because && short-circuits.
    return AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr) == AVIERR_OK &&
           AVIFileCreateStreamA(file, &stream, &info) == AVIERR_OK;
}

// Counts the entries in the folder; the tests use it to show that no temporary file is left
// behind.
std::ptrdiff_t EntriesIn(const TempDir& dir) {
    return std::distance(std::filesystem::directory_iterator(dir.Path()),
                         std::filesystem::directory_iterator());
}

// Writes the frames through the service with the handler and quality, and ends the file; false when any
// call fails.
bool WriteAvi(const std::string& path, const Bytes& format, const std::vector<Bytes>& frames, DWORD handler,
              DWORD quality = ICQUALITY_HIGH, DWORD rate = 15) {
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr, compressed = nullptr;
    AVICOMPRESSOPTIONS options{};
    options.fccType = streamtypeVIDEO;
    options.fccHandler = handler;
    options.dwQuality = quality;
    // The frames go through a compressed stream made on top of the plain one with the given
    // handler and quality. Its format is the uncompressed input format, and any failure turns ok
    // false.
    bool ok = CreateVideo(path, file, stream, rate) &&
              AVIMakeCompressedStream(&compressed, stream, &options, nullptr) == AVIERR_OK &&
              AVIStreamSetFormat(compressed, 0, format.data(), LONG(format.size())) == AVIERR_OK;
    // Frame k is written at position k as a key frame. The loop stops at the first failed write,
    // and the frames written before it remain.
    for (size_t k = 0; ok && k < frames.size(); ++k)
        ok = AVIStreamWrite(compressed, LONG(k), 1, frames[k].data(), LONG(frames[k].size()), AVIIF_KEYFRAME,
                            nullptr, nullptr) == AVIERR_OK;
    // AVIFileEndWrite is what finishes the file and puts it in place. Its result is the only
    // report of a failure there, since release returns a reference count.
    ok = ok && platform::detail::AVIFileEndWrite(file) == AVIERR_OK;
    // The compressed stream is released before the stream it wraps, and the file last.
    AVIStreamRelease(compressed);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    return ok;
}

constexpr DWORD kDIB = mmioFOURCC('D', 'I', 'B', ' ');
constexpr DWORD kMJPG = mmioFOURCC('M', 'J', 'P', 'G');

} // namespace

// The stream header reports the raw source rate, so 30000/1001 arrives as dwScale 1001 and dwRate
// 30000 without rounding. Uncompressed video has handler 0, and MJPEG has the MJPG code.
TEST(Vfw, StreamInformationComesFromTheStream) {
    Service service;
    TempDir dir;
    struct Case {
        std::string name, size, rate, codec;
        int frames;
        DWORD handler, scale, rateOut, width, height;
    };
    const Case cases[] = {
        {"raw.avi", "64x48", "25", "-c:v rawvideo -pix_fmt bgr24", 5, 0, 1, 25, 64, 48},
        {"mjpeg.avi", "40x30", "15", "-c:v mjpeg", 7, kMJPG, 1, 15, 40, 30},
        {"ntsc.avi", "32x16", "30000/1001", "-c:v mjpeg", 3, kMJPG, 1001, 30000, 32, 16},
    };
    for (const Case& c : cases) {
        Reader r(TestSource(dir, c.name, c.size, c.rate, c.frames, c.codec));
        ASSERT_NE(r.Frames, nullptr) << c.name;
        EXPECT_EQ(r.Info.fccType, streamtypeVIDEO);
        EXPECT_EQ(r.Info.fccHandler, c.handler) << c.name;
        EXPECT_EQ(r.Info.dwScale, c.scale) << c.name;
        EXPECT_EQ(r.Info.dwRate, c.rateOut) << c.name;
        EXPECT_EQ(r.Info.dwLength, DWORD(c.frames)) << c.name;
        // rcFrame runs from the origin to the full picture width and height.
        EXPECT_EQ(r.Info.rcFrame, (TRect{0, 0, int32_t(c.width), int32_t(c.height)})) << c.name;
        EXPECT_GT(r.Info.dwSuggestedBufferSize, 0u) << c.name;
    }
}

// A width of 65 forces row padding. At 24 bits a row holds 195 bytes and is padded to 196; at 8
// bits it holds 65 bytes and is padded to 68. Compressed streams decode to 24 bits.
TEST(Vfw, FramesArePackedBottomUpDibsOfTheStreamsOwnDepth) {
    Service service;
    TempDir dir;
    struct Case {
        std::string name, codec;
        int32_t bits, colours;
    };
    const Case cases[] = {{"bgr.avi", "-c:v rawvideo -pix_fmt bgr24", 24, 0},
                          {"pal.avi", "-c:v rawvideo -pix_fmt pal8", 8, 256},
                          {"mjpeg.avi", "-c:v mjpeg", 24, 0},
                          {"mpeg4.avi", "-c:v mpeg4", 24, 0}};
    for (const Case& c : cases) {
        Reader r(TestSource(dir, c.name, "65x47", "25", 3, c.codec));
        const Bytes dib = r.Frame(1);
        const BITMAPINFOHEADER h = HeaderOf(dib);
        EXPECT_EQ(h.biSize, 40u) << c.name;
        EXPECT_EQ(h.biWidth, 65) << c.name;
        EXPECT_EQ(h.biHeight, 47) << c.name;
        EXPECT_EQ(h.biBitCount, c.bits) << c.name;
        EXPECT_EQ(h.biCompression, BI_RGB) << c.name;
        const size_t rowLen = size_t((65 * c.bits + 31) / 32 * 4);
        // Expected size: 40 header bytes, 4 bytes for each palette entry (256 only for pal8), and
        // 47 padded rows.
        EXPECT_EQ(dib.size(), 40 + size_t(c.colours) * 4 + rowLen * 47) << c.name;
    }
}

// With -g 5 only frames 0, 5 and 10 are key frames, so a random read must decode from an earlier
// key frame to match the frame that sequential reading gives.
TEST(Vfw, RandomAccessGivesTheFramesThatConsecutiveReadsGive) {
    Service service;
    TempDir dir;
    // Key frames at 0, 5 and 10; the others depend on the frames before them.
    Reader r(TestSource(dir, "mpeg4.avi", "64x48", "25", 12, "-c:v mpeg4 -g 5"));
    ASSERT_EQ(r.Info.dwLength, 12u);
    std::vector<Bytes> consecutive;
    for (LONG k = 0; k < 12; ++k)
        consecutive.push_back(r.Frame(k));
    // The order jumps backwards and forwards across key frames and reads frame 6 twice in a row.
    for (LONG k : {7, 3, 11, 0, 6, 6, 9, 2, 10, 4})
        EXPECT_EQ(r.Frame(k), consecutive[size_t(k)]) << "frame " << k;
    // Adjacent frames of the pattern differ; if they did not, equal reads would prove nothing.
    EXPECT_NE(consecutive[7], consecutive[8]);
    // Indexes before the first frame or past the last one give no bytes.
    for (LONG k : {-1, 12, 1000})
        EXPECT_TRUE(r.Frame(k).empty()) << "frame " << k;
    // A valid read after the out-of-range ones still gives the right frame.
    EXPECT_EQ(r.Frame(5), consecutive[5]);
}

// A FIFO is not opened at all: a reader that opened one nobody writes to would wait for ever.
TEST(Vfw, AFifoDoesNotOpen) {
    TempDir dir;
    Service service;
    const std::string fifo = dir / "fifo.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The open runs on another thread so that a blocking open shows up as a timeout instead of
    // hanging the test.
    auto opening = std::async(std::launch::async, [&] {
        PAVIFILE file = nullptr;
        return AVIFileOpenA(&file, fifo.c_str(), OF_READ, nullptr);
    });
    // If the open is still waiting after 10 seconds, opening and closing the FIFO for writing
    // completes the reader's open, so that get() below can return.
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on the FIFO";
        ::close(::open(fifo.c_str(), O_WRONLY)); // lets it go
    }
    // get() waits for the thread; the expected result is AVIERR_FILEOPEN.
    EXPECT_EQ(opening.get(), AVIERR_FILEOPEN);
}

TEST(Vfw, WhatIsNoAviVideoDoesNotOpen) {
    TempDir dir;
    const std::string raw = TestSource(dir, "raw.avi", "16x16", "25", 2, "-c:v rawvideo -pix_fmt bgr24");
    const std::string png = TestSource(dir, "still.png", "16x16", "25", 1, "");
    const std::string nut = TestSource(dir, "raw.nut", "16x16", "25", 2, "-c:v rawvideo -pix_fmt bgr24");
    Ffmpeg("-f lavfi -i sine=d=0.2 -c:a pcm_s16le " + dir / "audio.avi");
    PAVIFILE file = nullptr;
    // No Service exists yet, so even a valid uncompressed AVI fails to open.
    EXPECT_NE(AVIFileOpenA(&file, raw.c_str(), OF_READ, nullptr), AVIERR_OK) << "before AVIFileInit";
    Service service;
    // A PNG, another container, a missing file and a folder each fail with AVIERR_FILEOPEN and
    // leave file null.
    for (const std::string& f : {png, nut, dir / "missing.avi", dir.Path()}) {
        EXPECT_EQ(AVIFileOpenA(&file, f.c_str(), OF_READ, nullptr), AVIERR_FILEOPEN) << f;
        EXPECT_EQ(file, nullptr);
    }
    // An audio-only AVI opens, but it has no video stream (AVIERR_NODATA), and its audio stream
    // gives no frame reader.
    ASSERT_EQ(AVIFileOpenA(&file, (dir / "audio.avi").c_str(), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM stream = nullptr;
    EXPECT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), AVIERR_NODATA);
    ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeAUDIO, 0), AVIERR_OK);
    EXPECT_EQ(AVIStreamGetFrameOpen(stream, nullptr), nullptr);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
}

TEST(Vfw, AStreamWithoutDecoderOpensAndGivesNoFrames) {
    Service service;
    TempDir dir;
    Bytes avi = ReadFile(TestSource(dir, "raw.avi", "16x16", "25", 4, "-c:v rawvideo -pix_fmt bgr24"));
    // The handler in strh and the compression in strf become a code no decoder knows.
    const auto at = [&](const char* fourcc) {
        // Gives the offset of the first occurrence of a four-character code in the file bytes.
        // After the 4-byte id and the 4-byte size, strh holds fccType and then fccHandler, hence
        // +12. strf holds a BITMAPINFOHEADER whose biCompression sits at offset 16.
        return size_t(std::search(avi.begin(), avi.end(), fourcc, fourcc + 4) - avi.begin());
    };
    std::memcpy(&avi[at("strh") + 12], "ZZZZ", 4);
    std::memcpy(&avi[at("strf") + 8 + 16], "ZZZZ", 4);
    WriteFile(dir / "zzzz.avi", avi);
    Reader r(dir / "zzzz.avi");
    // The stream still opens, with a frame reader and its length, but every frame read from it is
    // empty.
    ASSERT_NE(r.Frames, nullptr);
    EXPECT_EQ(r.Info.dwLength, 4u);
    EXPECT_EQ(r.Info.fccHandler, mmioFOURCC('Z', 'Z', 'Z', 'Z'));
    for (LONG k = 0; k < 4; ++k)
        EXPECT_TRUE(r.Frame(k).empty());
}

TEST(Vfw, UncompressedFramesReadBackAsWritten) {
    Service service;
    TempDir dir;
    // Every fourth byte, the reserved one of each entry, is zero; the others are i * 3 taken
    // modulo 256.
    Bytes palette(256 * 4);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = (i % 4 == 3) ? 0 : uint8_t(i * 3);
    struct Case {
        int32_t w, h, bits;
        Bytes palette;
    };
    // 33 pixels at 24 bits gives padded rows, and 30 pixels at 8 bits comes with a full 256-entry
    // palette.
    const Case cases[] = {{33, 21, 24, {}}, {30, 20, 8, palette}};
    for (const Case& c : cases) {
        std::vector<Bytes> frames;
        for (int k = 0; k < 3; ++k)
            frames.push_back(Rows(c.w, c.h, c.bits, k));
        const std::string path = dir / ("rows" + std::to_string(c.bits) + ".avi");
        ASSERT_TRUE(WriteAvi(path, Format(c.w, c.h, c.bits, c.palette), frames, kDIB)) << c.bits;
        Reader r(path);
        ASSERT_EQ(r.Info.dwLength, 3u);
        EXPECT_EQ(r.Info.dwRate, 15u);
        EXPECT_EQ(r.Info.dwScale, 1u);
        // The frames are read out of order to show that each index maps to its own written frame.
        for (LONG k : {2, 0, 1}) {
            const Bytes dib = r.Frame(k);
            const Bytes head = Format(c.w, c.h, c.bits);
            ASSERT_EQ(HeaderOf(dib).biBitCount, c.bits);
            // The palette follows the 40-byte header; for the 24-bit case c.palette is empty, so
            // this check holds trivially.
            EXPECT_TRUE(std::equal(c.palette.begin(), c.palette.end(), dib.begin() + 40)) << c.bits;
            // The written rows must be the last bytes of the DIB, byte for byte.
            EXPECT_TRUE(std::equal(frames[size_t(k)].begin(), frames[size_t(k)].end(),
                                   dib.end() - std::ptrdiff_t(frames[size_t(k)].size())))
                << c.bits << " bits, frame " << k;
        }
    }
}

TEST(Vfw, OneBitFramesAreStoredAsBlackAndWhiteColour) {
    Service service;
    TempDir dir;
    // Bits alternate in columns: 1 is white with the default colours of a header without palette.
    Bytes rows(size_t(4) * 8, 0);
    for (size_t y = 0; y < 8; ++y)
        rows[y * 4] = 0xAA;
    ASSERT_TRUE(WriteAvi(dir / "bits.avi", Format(8, 8, 1), {rows}, kDIB));
    Reader r(dir / "bits.avi");
    const Bytes dib = r.Frame(0);
    // The frame reads back at 24 bits; 40 + x * 3 is the first byte of pixel x in the first stored
    // row, and all rows are the same.
    ASSERT_EQ(HeaderOf(dib).biBitCount, 24);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dib[size_t(40 + x * 3)], x % 2 ? 0 : 255) << x;
}

// Quality 0 to 100 maps to the coarsest scale, 31. 5000 gives 16, 7500 gives 8 and 9000 gives 4,
// while 10000 and anything above it clamp to 1.
TEST(Vfw, MotionJpegQualityMapsOntoTheQuantiserScale) {
    struct Case {
        DWORD quality;
        int32_t qscale;
    };
    const Case cases[] = {{0, 31}, {100, 31}, {5000, 16}, {7500, 8}, {9000, 4}, {10000, 1}, {0xFFFFFFFF, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::detail::AVIQualityToQScale(c.quality), c.qscale) << c.quality;

    Service service;
    TempDir dir;
    const Bytes noise = Rows(64, 48, 24, 5);
    // The same noisy frame at quality 9500 and at 1000 must differ in file size by more than 1000
    // bytes, so quality reaches the encoder.
    ASSERT_TRUE(WriteAvi(dir / "fine.avi", Format(64, 48, 24), {noise}, kMJPG, 9500));
    ASSERT_TRUE(WriteAvi(dir / "coarse.avi", Format(64, 48, 24), {noise}, kMJPG, 1000));
    EXPECT_GT(FileSize(dir / "fine.avi"), FileSize(dir / "coarse.avi") + 1000);
    Reader r(dir / "fine.avi");
    EXPECT_EQ(r.Info.fccHandler, kMJPG);
    EXPECT_EQ(HeaderOf(r.Frame(0)).biBitCount, 24);
}

TEST(Vfw, WritingRefusesWhatItCannotDo) {
    Service service;
    TempDir dir;
    WriteFile(dir / "plain", {1, 2, 3});
    PAVIFILE file = nullptr;
    // A path below a plain file cannot be created, and file stays null.
    EXPECT_EQ(AVIFileOpenA(&file, (dir / "plain/under.avi").c_str(), OF_WRITE | OF_CREATE, nullptr),
              AVIERR_FILEOPEN);
    EXPECT_EQ(file, nullptr);
    // The H264 handler is refused for writing, and so is a 4-bit format with 16 palette entries
    // (64 bytes) under the DIB handler.
    EXPECT_FALSE(
        WriteAvi(dir / "h264.avi", Format(8, 8, 24), {Rows(8, 8, 24, 0)}, mmioFOURCC('H', '2', '6', '4')));
    EXPECT_FALSE(WriteAvi(dir / "rle.avi", Format(8, 8, 4, Bytes(64)), {Rows(8, 8, 4, 0)}, kDIB));
    // A frame shorter than the format says is refused; the frames written before it are kept.
    EXPECT_FALSE(WriteAvi(dir / "short.avi", Format(8, 8, 24), {Rows(8, 8, 24, 0), Bytes(10)}, kDIB));
    // The first frame was written before the short one was refused, so the file ends with length
    // 1.
    EXPECT_EQ(Reader(dir / "short.avi").Info.dwLength, 1u);
}

TEST(Vfw, AFileIsPutInPlaceOnlyWhenItsStreamWasMade) {
    Service service;
    TempDir dir;
    WriteFile(dir / "old.avi", {7, 7, 7});
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr;
    // The stream is opened over an existing old.avi; the old contents must stay until the file is
    // ended.
    ASSERT_TRUE(CreateVideo(dir / "old.avi", file, stream, 10));
    // The stream holds the file: releasing the caller's reference first closes nothing yet.
    EXPECT_EQ(AVIFileRelease(file), 1u);
    EXPECT_EQ(AVIStreamRelease(stream), 0u);
    // Without AVIFileEndWrite the file is never put in place: the old bytes stay, and the
    // temporary file is removed.
    EXPECT_EQ(ReadFile(dir / "old.avi"), (Bytes{7, 7, 7}));
    EXPECT_EQ(EntriesIn(dir), 1) << "no temporary file is left";
}

TEST(Vfw, EndingAFileSaysWhetherItWasPutInPlace) {
    Service service;
    TempDir dir;
    const Bytes old{7, 7, 7};
    // Two small frames stay in the muxer's buffer until the file ends, so the limit is met only there: at
    // the index, the flush and the close that a release used to do without a result.
    for (DWORD handler : {kDIB, kMJPG}) {
        // The old file is written again each round, since each round checks that it survived.
        WriteFile(dir / "old.avi", old);
        {
            // The limit is scoped so that it is lifted before the checks below, and WriteAvi must
            // report false for both handlers.
            FileSizeLimit limit(6 * 1024);
            EXPECT_FALSE(WriteAvi(dir / "old.avi", Format(64, 48, 24),
                                  {Rows(64, 48, 24, 1), Rows(64, 48, 24, 2)}, handler, 10000))
                << handler;
        }
        EXPECT_EQ(ReadFile(dir / "old.avi"), old) << handler;
        EXPECT_EQ(EntriesIn(dir), 1) << "no temporary file is left";
    }
    // A file ended well is in place before its handles go, and takes no more frames.
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr;
    const Bytes format = Format(8, 8, 24), rows = Rows(8, 8, 24, 3);
    // Frames are written straight to the plain stream, with no compressed stream on top.
    ASSERT_TRUE(CreateVideo(dir / "old.avi", file, stream, 10));
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, format.data(), LONG(format.size())), AVIERR_OK);
    ASSERT_EQ(AVIStreamWrite(stream, 0, 1, rows.data(), LONG(rows.size()), AVIIF_KEYFRAME, nullptr, nullptr),
              AVIERR_OK);
    // After a successful end, the file can be read in place while its handles are still open, and
    // a further write fails with AVIERR_FILEWRITE.
    EXPECT_EQ(platform::detail::AVIFileEndWrite(file), AVIERR_OK);
    EXPECT_EQ(Reader(dir / "old.avi").Info.dwLength, 1u);
    EXPECT_EQ(AVIStreamWrite(stream, 1, 1, rows.data(), LONG(rows.size()), AVIIF_KEYFRAME, nullptr, nullptr),
              AVIERR_FILEWRITE);
    // Ending a file a second time still returns AVIERR_OK.
    EXPECT_EQ(platform::detail::AVIFileEndWrite(file), AVIERR_OK);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    // Releasing the handles after the end leaves the finished file unchanged, with one entry in
    // the folder.
    EXPECT_EQ(Reader(dir / "old.avi").Info.dwLength, 1u);
    EXPECT_EQ(EntriesIn(dir), 1);
}
