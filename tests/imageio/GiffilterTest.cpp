// The GIF codec against files made by ImageMagick and giflib's gifbuild, and its own files checked with
// giftopnm, gifsicle, giftext, exiftool and identify.
#include "imageio/Giffilter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "imageio/DarurIdIO.h"
#include "imageio/Giffilter_blocks.h"
#include "imageio/Giflzw.h"
#include "imageio/IOParamsVals.h"
#include "imageio/ieformats.h"
#include "platform/rtl/Classes.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"
#include "tests/imageio/GifFixtures.h"

using namespace codectest;
using namespace testpics;
using namespace giftest;

namespace {

// The LZW coders installed in the global hooks for one test, as the program does at start.
struct GifHooks {
    // The current globals are saved before the real coders go in, and the destructor puts them
    // back; tests that assert a null hook rely on every earlier GifHooks having restored it.
    GifHooks() : read(DefGIF_LZWDECOMPFUNC), write(DefGIF_LZWCOMPFUNC) {
        DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
        DefGIF_LZWCOMPFUNC = GIFLZWCompress;
    }
    ~GifHooks() {
        DefGIF_LZWDECOMPFUNC = read;
        DefGIF_LZWCOMPFUNC = write;
    }
    TGIFLZWDecompFunc read;
    TGIFLZWCompFunc write;
};

// Adds to Decoded the mask and frame count that the reader hands back; Count stays at -1 until a
// read sets it.
struct Frame : Decoded {
    std::unique_ptr<TIEMask> Mask;
    int32_t Count = -1;

    void Run(TStream* s, int32_t index, bool preview = false) {
        Params.GIF_ImageIndex = index;
        TProgressRec p = Progress();
        // The mask goes in as a raw pointer. The reader may fill one handed in or produce one
        // where none was given (later tests see both), and the unique_ptr then owns whatever comes
        // back.
        TIEMask* mask = Mask.release();
        ReadGifStream(s, &Bitmap, Count, Params, p, preview, mask, false);
        Mask.reset(mask);
    }
    void Run(const std::string& path, int32_t index, bool preview = false) {
        TFileStream f(path, fmOpenRead);
        Run(&f, index, preview);
    }
    void Run(const Bytes& gif, int32_t index, bool preview = false) {
        TMemoryStream s;
        Fill(s, gif);
        Run(&s, index, preview);
    }
};

// Writes into memory and returns the bytes; a caller that passes no flag gets a local one, so the
// abort result is simply dropped.
Bytes Write(TIEBitmap& b, TIOParamsVals& params, bool* aborting = nullptr) {
    TMemoryStream s;
    bool flag = false;
    TProgressRec p;
    p.Aborting = aborting ? aborting : &flag;
    WriteGifStream(&s, &b, params, p);
    return Contents(s);
}

// A size mismatch returns INT64_MAX, so it can never pass as zero differences; otherwise it counts
// the pixels where the mask differs from the PGM's only channel.
int64_t DifferentMask(const TIEMask& m, const Pnm& alpha) {
    if (m.GetWidth() != alpha.Width || m.GetHeight() != alpha.Height) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < alpha.Height; ++y)
        for (int32_t x = 0; x < alpha.Width; ++x)
            n += m.GetPixel(x, y) != alpha.At(x, y, 0);
    return n;
}

// What a command writes on stderr (its output is dropped); throws when it fails.
std::string Complaints(const std::string& command, const ScratchDir& dir) {
    // Only stderr is kept, by sending it to a scratch file that is read back whole.
    RunCommand(command + " >/dev/null 2>" + dir / "stderr.txt");
    const Bytes b = ReadBytes(dir / "stderr.txt");
    return std::string(b.begin(), b.end());
}

// Writes the picture to Path, which giftopnm must read without a word on stderr.
Bytes WriteChecked(TIEBitmap& b, TIOParamsVals& params, const std::string& path, const ScratchDir& dir) {
    const Bytes gif = Write(b, params);
    WriteBytes(path, gif);
    // EXPECT rather than ASSERT, so the caller goes on to check the bytes that were written.
    EXPECT_EQ(Complaints("giftopnm " + path, dir), "");
    return gif;
}

// Index of the first occurrence of Needle in Hay, or npos.
size_t Find(const Bytes& hay, const Bytes& needle, size_t from = 0) {
    // from must not exceed hay.size(); the search starts there and runs to the end.
    auto it = std::search(hay.begin() + ptrdiff_t(from), hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? std::string::npos : size_t(it - hay.begin());
}
size_t CountOf(const Bytes& hay, const Bytes& needle) {
    size_t n = 0;
    // Each search restarts one byte past the last match, so overlapping occurrences are all
    // counted.
    for (size_t at = Find(hay, needle); at != std::string::npos; at = Find(hay, needle, at + 1))
        ++n;
    return n;
}

std::vector<std::string> CommentLines(const TIOParamsVals& Params) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < Params.GIF_Comments->GetCount(); ++i)
        lines.push_back(Params.GIF_Comments->Get(i));
    return lines;
}

// The eleven bytes of the looping block's application name; counting them counts looping blocks.
const Bytes kLooping{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};

} // namespace

TEST(ReadGifStream, EveryFrameOfImageMagickAndGiflibFilesMatchesGiftopnm) {
    GifHooks hooks;
    ScratchDir dir("gif-read");
    for (const GifFixture& fixture : MakeGifFixtures(dir)) {
        SCOPED_TRACE(fixture.What);
        // identify prints one line per frame, so the line count is the frame count.
        const int32_t frames = IdentifyCount(fixture.Path);
        ASSERT_GE(frames, 1);
        for (int32_t k = 0; k < frames; ++k) {
            SCOPED_TRACE(k);
            // giftopnm carries a transparent index on to later frames without a control extension of
            // their own; ImageMagick, like the format, gives each frame only its own.
            RunCommand("convert '" + fixture.Path + "[" + std::to_string(k) +
                       "]' -alpha extract +repage -strip " + dir / "a.pgm");
            Frame f;
            f.Run(fixture.Path, k);
            ASSERT_FALSE(f.Aborting);
            EXPECT_EQ(f.Count, frames);
            EXPECT_EQ(f.Params.GIF_ImageCount, frames);
            // Every pixel of frame k must equal what giftopnm decodes for it.
            EXPECT_EQ(DifferentPixels(f.Bitmap, ReadPnm(GiftopnmFrame(fixture.Path, k, dir))), 0);
            // A frame without transparent pixels comes without a mask.
            TIEMask opaque;
            // A frame read without a mask is compared as a fully opaque 8-bit mask of its own
            // size.
            opaque.AllocateBits(f.Bitmap.GetWidth(), f.Bitmap.GetHeight(), 8);
            opaque.Fill(255);
            EXPECT_EQ(DifferentMask(f.Mask ? *f.Mask : opaque, ReadPnm(dir / "a.pgm")), 0);
        }
    }
}

TEST(ReadGifStream, FillsTheParametersOfTheWantedFrame) {
    GifHooks hooks;
    ScratchDir dir("gif-params");
    GifBuild(dir / "t.gif", kThreeFrames);
    Frame f;
    // Index 1 is kThreeFrames' second image: 9 by 7 at (3, 2), interlaced, with a 2-colour local
    // table and a control extension giving delay 37 and transparent index 1.
    f.Run(dir / "t.gif", 1);
    ASSERT_FALSE(f.Aborting);
    const TIOParamsVals& p = f.Params;
    EXPECT_EQ(p.GIF_Version, "GIF89a");
    EXPECT_EQ(f.Count, 3);
    EXPECT_EQ(p.GIF_ImageCount, 3);
    EXPECT_EQ(p.GIF_WinWidth, 12);
    EXPECT_EQ(p.GIF_WinHeight, 9);
    EXPECT_EQ(p.GIF_Ratio, 49);
    // Background index 2 is looked up in the global table, giving 200, 10, 20.
    EXPECT_EQ(p.GIF_Background, CreateRGB(200, 10, 20));
    EXPECT_EQ(p.GIF_XPos, 3);
    EXPECT_EQ(p.GIF_YPos, 2);
    EXPECT_EQ(p.Width, 9);
    EXPECT_EQ(p.Height, 7);
    EXPECT_TRUE(p.GIF_Interlaced);
    EXPECT_EQ(p.GIF_DelayTime, 37);
    EXPECT_TRUE(p.GIF_FlagTranspColor);
    // Index 1 of the local table is 44, 55, 66, so the transparent colour is found in the frame's
    // own table, not in the screen map.
    EXPECT_EQ(p.GIF_TranspColor, CreateRGB(44, 55, 66)); // from the frame's own table
    // A two-colour table gives one bit per sample.
    EXPECT_EQ(p.BitsPerSample, 1);
    EXPECT_EQ(p.SamplesPerPixel, 1);
    ASSERT_EQ(p.ColorMapCount, 2);
    EXPECT_EQ(p.ColorMap[1], CreateRGB(44, 55, 66));
    // The file holds one comment extension, before the first image.
    EXPECT_EQ(p.GIF_Comments->GetCount(), 1);
    EXPECT_EQ(f.Bitmap.GetPixelFormat(), ie24RGB);
    // The frame has pixels at the transparent index, so the mask is not full.
    EXPECT_FALSE(f.Mask->GetFull());

    // A frame without a control extension: no transparency, no delay.
    Frame last;
    // Index 2 is the third image: no control extension and the 4-colour global table, so 2 bits.
    last.Run(dir / "t.gif", 2);
    EXPECT_FALSE(last.Params.GIF_FlagTranspColor);
    EXPECT_EQ(last.Params.GIF_DelayTime, 0);
    EXPECT_EQ(last.Params.BitsPerSample, 2);
    EXPECT_EQ(last.Mask, nullptr);
    // A mask handed in is made to cover the frame, opaque.
    Frame handed;
    // A 3 by 3 mask smaller than the 12 by 9 frame, to show that it is resized.
    handed.Mask = std::make_unique<TIEMask>();
    handed.Mask->AllocateBits(3, 3, 8);
    handed.Run(dir / "t.gif", 2);
    ASSERT_TRUE(handed.Mask);
    EXPECT_EQ(handed.Mask->GetWidth(), handed.Bitmap.GetWidth());
    EXPECT_EQ(handed.Mask->GetHeight(), handed.Bitmap.GetHeight());
    EXPECT_TRUE(handed.Mask->GetFull());
    EXPECT_EQ(handed.Mask->GetPixel(0, 0), 255);

    // Preview: the same parameters, no picture.
    Frame preview;
    preview.Run(dir / "t.gif", 1, true);
    EXPECT_FALSE(preview.Aborting);
    EXPECT_EQ(preview.Params.GIF_ImageCount, 3);
    EXPECT_EQ(preview.Params.GIF_XPos, 3);
    EXPECT_EQ(preview.Bitmap.GetWidth(), 0);
}

TEST(ReadGifStream, TwoColourFramesAreOneBitOnlyWhenBlackThenWhite) {
    GifHooks hooks;
    ScratchDir dir("gif-1bit");
    // Nine pixels per row: at one bit each, a row needs two bytes.
    const std::string rows = "image bits 9 by 2\n100000001\n011111110\n";
    for (bool blackFirst : {true, false}) {
        GifBuild(dir / "t.gif", std::string("screen width 9\nscreen height 2\nscreen colors 2\n"
                                            "screen background 0\npixel aspect byte 0\n\nscreen map\n") +
                                    (blackFirst ? "rgb 0 0 0 is 0\nrgb 255 255 255 is 1\n"
                                                : "rgb 255 255 255 is 0\nrgb 0 0 0 is 1\n") +
                                    "end\n\nimage # 1\nimage left 0\nimage top 0\n" + rows);
        Frame f;
        f.Run(dir / "t.gif", 0);
        ASSERT_FALSE(f.Aborting);
        // ie1g only when index 0 is black and index 1 white; white before black keeps the colours
        // in a 24-bit picture.
        EXPECT_EQ(f.Bitmap.GetPixelFormat(), blackFirst ? ie1g : ie24RGB);
        EXPECT_EQ(DifferentPixels(f.Bitmap, ReadPnm(GiftopnmFrame(dir / "t.gif", 0, dir))), 0);
        if (blackFirst) {
            // The ninth pixel lies in the high bit of each row's second byte.
            const auto* row0 = static_cast<const uint8_t*>(f.Bitmap.GetScanLine(0));
            const auto* row1 = static_cast<const uint8_t*>(f.Bitmap.GetScanLine(1));
            // Row 0 is 1 0 0 0 0 0 0 0 1: pixel 0 sets the high bit of byte 0 (0x80) and pixel 8
            // the high bit of byte 1 (0x80). Row 1 is 0 1 1 1 1 1 1 1 0: 0x7F, then 0x00.
            EXPECT_EQ(row0[0], 0x80);
            EXPECT_EQ(row0[1], 0x80);
            EXPECT_EQ(row1[0], 0x7F);
            EXPECT_EQ(row1[1], 0x00);
        }
    }
}

// Files built byte by byte around frames coded by our own encoder.
namespace {

// A 13-byte header whose flag byte 0x80 | (bits - 1) announces a global table of 2^bits entries,
// or 0 when the table is empty; background and aspect are zero. With kRedGreen at 1 bit the table
// follows at byte 13 and the first block at byte 19.
Bytes Header(int32_t w, int32_t h, const Bytes& table, int32_t tableBits, const char* version = "GIF89a") {
    Bytes b(version, version + 6);
    b.insert(b.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)});
    b.push_back(uint8_t(table.empty() ? 0 : 0x80 | (tableBits - 1)));
    b.insert(b.end(), {0, 0});
    b.insert(b.end(), table.begin(), table.end());
    return b;
}

Bytes ImageBlock(int32_t w, int32_t h, Bytes pixels, int32_t bits) {
    // A 10-byte descriptor at (0, 0) with no local table and no interlace, followed by what
    // GIFLZWCompress writes.
    Bytes b{0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0};
    TMemoryStream s;
    GIFLZWCompress(&s, h, w, false, pixels.data(), bits);
    const Bytes data = Contents(s);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Two entries, red then green: the 6 bytes of a 1-bit table.
const Bytes kRedGreen{255, 0, 0, 0, 255, 0};

} // namespace

TEST(ReadGifStream, BadAndHostileFilesSetTheAbortFlag) {
    GifHooks hooks;
    const Bytes image = ImageBlock(2, 2, {0, 1, 1, 0}, 1);
    const Bytes good = Join({Header(2, 2, kRedGreen, 1), image, {0x3B}});
    Bytes hugeFrame = Join({Header(2, 2, kRedGreen, 1), image, {0x3B}});
    // The descriptor starts at 13 + 6; its bytes 5 to 8 hold width and height, and setting all
    // four to 0xFF claims a 65535 by 65535 frame.
    hugeFrame[13 + 6 + 5] = 0xFF, hugeFrame[13 + 6 + 6] = 0xFF; // 65535 x 65535 from a few bytes
    hugeFrame[13 + 6 + 7] = 0xFF, hugeFrame[13 + 6 + 8] = 0xFF;
    Bytes corrupt = good;
    // 13 + 6 + 10 is the first byte after the descriptor, the LZW minimum code size.
    corrupt[13 + 6 + 10] = 10; // minimum code size 10
    const struct {
        const char* what;
        Bytes gif;
        int32_t index;
        bool aborts;
    } cases[] = {
        {"a good file", good, 0, false},
        {"not a GIF", Join({Bytes{'G', 'I', 'X'}, Bytes(good.begin() + 3, good.end())}), 0, true},
        {"only a header", Header(2, 2, {}, 1), 0, true},
        {"a frame index at the frame count", good, 1, true},
        {"a negative frame index", good, -1, true},
        {"a frame larger than its data could be", hugeFrame, 0, true},
        {"a code size the decoder refuses", corrupt, 0, true},
        {"cut inside the image data", Bytes(good.begin(), good.end() - 4), 0, false},
        {"cut inside the descriptor", Bytes(good.begin(), good.begin() + 13 + 6 + 5), 0, true},
        {"a zero-sized frame", Join({Header(2, 2, kRedGreen, 1), ImageBlock(0, 0, {}, 1), {0x3B}}), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.Run(c.gif, c.index);
        EXPECT_EQ(f.Aborting, c.aborts);
    }
}

TEST(ReadGifStream, IndicesPastTheColourTableAreBlack) {
    GifHooks hooks;
    Frame f;
    // Two-bit indices 0 to 3 against a 2-entry table: indices 2 and 3 lie past it.
    f.Run(Join({Header(4, 1, kRedGreen, 1), ImageBlock(4, 1, {0, 1, 2, 3}, 2), {0x3B}}), 0);
    ASSERT_FALSE(f.Aborting);
    EXPECT_EQ(f.Bitmap.GetPixels(0, 0), CreateRGB(255, 0, 0));
    EXPECT_EQ(f.Bitmap.GetPixels(1, 0), CreateRGB(0, 255, 0));
    EXPECT_EQ(f.Bitmap.GetPixels(2, 0), CreateRGB(0, 0, 0));
    EXPECT_EQ(f.Bitmap.GetPixels(3, 0), CreateRGB(0, 0, 0));

    // No colour table at all: every index is black.
    Frame none;
    none.Run(Join({Header(2, 1, {}, 1), ImageBlock(2, 1, {1, 0}, 1), {0x3B}}), 0);
    ASSERT_FALSE(none.Aborting);
    EXPECT_EQ(none.Bitmap.GetPixels(0, 0), CreateRGB(0, 0, 0));
}

TEST(ReadGifStream, WithoutTheDecoderHookTheFrameIsNotRead) {
    const Bytes gif = Join({Header(2, 2, kRedGreen, 1), ImageBlock(2, 2, {0, 1, 1, 0}, 1), {0x3B}});
    Frame f;
    // Both hooks are null: the parameters' copy is cleared here, and the global is null because
    // this test installs no GifHooks.
    f.Params.GIF_LZWDecompFunc = nullptr;
    ASSERT_EQ(DefGIF_LZWDECOMPFUNC, nullptr);
    f.Run(gif, 0);
    EXPECT_TRUE(f.Aborting);
    // The parameters' own copy of the hook is enough.
    Frame g;
    g.Params.GIF_LZWDecompFunc = GIFLZWDecompress;
    g.Run(gif, 0);
    EXPECT_FALSE(g.Aborting);
}

TEST(ReadGifStream, LongCommentsComeBackWholeAndEmptySubBlocksAddNothing) {
    GifHooks hooks;
    const std::string long300(300, 'x');
    // Builds a comment extension: 0x21 0xFE, then each text with its length byte, then a zero
    // terminator.
    auto comment = [](std::initializer_list<std::string> blocks) {
        Bytes b{0x21, 0xFE};
        for (const std::string& s : blocks) {
            b.push_back(uint8_t(s.size()));
            b.insert(b.end(), s.begin(), s.end());
        }
        b.push_back(0);
        return b;
    };
    // 300 x's split 255 + 45 come back as one line, so a full 255-byte sub-block continues its
    // line; "a" and "b\0c" come back as two lines, the second cut at its NUL; the empty extension
    // adds none.
    const Bytes gif = Join({Header(2, 2, kRedGreen, 1),
                            comment({long300.substr(0, 255), long300.substr(255)}),
                            comment({"a", std::string("b\0c", 3)}),
                            comment({}),
                            ImageBlock(2, 2, {0, 1, 1, 0}, 1),
                            {0x3B}});
    Frame f;
    f.Run(gif, 0);
    ASSERT_FALSE(f.Aborting);
    ASSERT_EQ(f.Params.GIF_Comments->GetCount(), 3);
    EXPECT_EQ(f.Params.GIF_Comments->Get(0), long300);
    EXPECT_EQ(f.Params.GIF_Comments->Get(1), "a");
    EXPECT_EQ(f.Params.GIF_Comments->Get(2), "b");
}

TEST(WriteGifStream, FilesPassTheReferenceToolsAndReadBack) {
    GifHooks hooks;
    ScratchDir dir("gif-write");
    TIEBitmap photo;
    Photo(photo);
    const struct {
        const char* what;
        int32_t bits;
        bool interlaced;
        bool transparent;
    } cases[] = {{"8 bits", 8, false, false},
                 {"interlaced", 8, true, false},
                 {"transparent", 4, false, true},
                 {"1 bit", 1, false, false},
                 {"past 8 bits", 24, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIOParamsVals p;
        // 24 bits asks past the format; the header check below expects it clipped to 8.
        p.BitsPerSample = c.bits;
        p.GIF_Interlaced = c.interlaced;
        p.GIF_FlagTranspColor = c.transparent;
        // The colour of pixel (0, 0), so the transparent colour is one the picture really uses.
        p.GIF_TranspColor = photo.GetPixels(0, 0);
        p.GIF_DelayTime = 12;
        p.GIF_Comments->Add("one line");
        bool aborting = false;
        const Bytes gif = Write(photo, p, &aborting);
        ASSERT_FALSE(aborting);
        WriteBytes(dir / "w.gif", gif);
        EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
        const int32_t bits = std::min(c.bits, 8);
        // Byte 10 packs the global-table flag, colour resolution bits - 1 in bits 4 to 6 and table
        // size bits - 1 in bits 0 to 2; at 4 bits, 0x80 | 0x30 | 0x03 = 0xB3.
        EXPECT_EQ(gif[10], 0x80 | (bits - 1) << 4 | (bits - 1));
        const size_t gce = Find(gif, {0x21, 0xF9, 0x04});
        ASSERT_NE(gce, std::string::npos);
        // gce + 3 is the control extension's packed byte, just after 0x21 0xF9 and the length 4.
        EXPECT_EQ((gif[gce + 3] >> 2) & 7, 2); // disposal: restore to background
        EXPECT_EQ(gif[gce + 3] & 1, c.transparent ? 1 : 0);
        EXPECT_EQ(CountOf(gif, {0x21, 0xFE}), 1u);
        EXPECT_EQ(gif.back(), 0x3B);

        // giftopnm and gifsicle read it without a word on stderr.
        EXPECT_EQ(Complaints("giftopnm " + dir / "w.gif", dir), "");
        const std::string info = RunCommand("gifsicle --info " + dir / "w.gif");
        EXPECT_EQ(info.find("warning"), std::string::npos) << info;
        EXPECT_NE(info.find("one line"), std::string::npos) << info;
        // grep -c exits with failure when it counts nothing, and RunCommand throws on failure; ||
        // true keeps the "0" result.
        EXPECT_EQ(RunCommand("identify -verbose " + dir / "w.gif | grep -c 'Interlace: GIF' || true"),
                  c.interlaced ? "1\n" : "0\n");

        Frame back;
        back.Run(gif, 0);
        ASSERT_FALSE(back.Aborting);
        EXPECT_EQ(DifferentPixels(back.Bitmap, ReadPnm(GiftopnmFrame(dir / "w.gif", 0, dir))), 0);
        EXPECT_EQ(back.Params.GIF_DelayTime, 12);
        EXPECT_EQ(back.Params.GIF_Interlaced, c.interlaced);
        EXPECT_EQ(back.Params.GIF_FlagTranspColor, c.transparent);
        ASSERT_EQ(back.Params.GIF_Comments->GetCount(), 1);
        EXPECT_EQ(back.Params.GIF_Comments->Get(0), "one line");
    }
}

TEST(WriteGifStream, CommentLinesSurviveTheReferenceToolsAndOurOwnReading) {
    GifHooks hooks;
    ScratchDir dir("gif-comments");
    TIEBitmap b;
    Photo(b, 8, 8);
    const std::string long300(300, 'y'), long255(255, 'z');
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> readBack;
    } cases[] = {
        {"none", {}, {}},
        {"an empty description", {""}, {}},
        {"one line", {"Sunset over the bay"}, {"Sunset over the bay"}},
        {"three lines and an empty one", {"first", "", "second", "third"}, {"first", "second", "third"}},
        {"300 characters", {long300}, {long300}},
        {"exactly 255 characters, then another line", {long255, "next"}, {long255, "next"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIOParamsVals p;
        // Lines are added in order; the expected readBack shows empty lines dropped and an empty
        // description writing no comment.
        for (const std::string& line : c.lines)
            p.GIF_Comments->Add(line);
        const Bytes gif = WriteChecked(b, p, dir / "c.gif", dir);
        Frame back;
        back.Run(gif, 0);
        ASSERT_FALSE(back.Aborting);
        EXPECT_EQ(CommentLines(back.Params), c.readBack);
        // Saved again from what was read, nothing grows.
        EXPECT_EQ(Write(b, back.Params), gif);
    }

    TIOParamsVals one;
    one.GIF_Comments->Add("A single line");
    WriteBytes(dir / "one.gif", Write(b, one));
    EXPECT_EQ(RunCommand("exiftool -s3 -Comment " + dir / "one.gif"), "A single line\n");

    // The reference tools join the sub-blocks of a comment into one text; the lines are ours to tell apart.
    TIOParamsVals several;
    for (const char* line : {"alpha", "beta", "gamma"})
        several.GIF_Comments->Add(line);
    WriteBytes(dir / "several.gif", Write(b, several));
    // The three lines appear joined as one text in gifsicle's output.
    EXPECT_NE(RunCommand("gifsicle --info " + dir / "several.gif").find("comment alphabetagamma"),
              std::string::npos);
}

TEST(WriteGifStream, TwoColourPictureAtOneBitKeepsItsColours) {
    GifHooks hooks;
    TIEBitmap b;
    Fill24(b, 10, 3,
           [](int32_t x, int32_t) { return x < 4 ? CreateRGB(200, 30, 30) : CreateRGB(20, 40, 220); });
    TIOParamsVals p;
    p.BitsPerSample = 1;
    Frame back;
    back.Run(Write(b, p), 0);
    ASSERT_FALSE(back.Aborting);
    EXPECT_EQ(back.Params.BitsPerSample, 1);
    EXPECT_EQ(back.Bitmap.GetPixels(0, 0), CreateRGB(200, 30, 30));
    EXPECT_EQ(back.Bitmap.GetPixels(9, 2), CreateRGB(20, 40, 220));
}

TEST(WriteGifStream, FailuresSetTheAbortFlag) {
    TIEBitmap b;
    Photo(b, 8, 8);
    TIOParamsVals p;
    bool aborting = false;
    // No GifHooks has run yet in this test, so the write finds no encoder.
    ASSERT_EQ(DefGIF_LZWCOMPFUNC, nullptr);
    Write(b, p, &aborting);
    EXPECT_TRUE(aborting) << "without an encoder";

    GifHooks hooks;
    TMemoryStream target;
    iotest::FailingStream shortStream(&target, 20);
    bool shortWrite = false;
    TProgressRec progress;
    progress.Aborting = &shortWrite;
    WriteGifStream(&shortStream, &b, p, progress);
    EXPECT_TRUE(shortWrite) << "a stream that takes fewer bytes";

    // A bitmap never allocated, so there is nothing to write.
    TIEBitmap empty;
    aborting = false;
    Write(empty, p, &aborting);
    EXPECT_TRUE(aborting) << "an empty picture";
}

namespace {

// A three-frame animation made by ImageMagick, with its looping block.
std::string Animation(const ScratchDir& dir, const std::string& name = "anim.gif") {
    // Three 20 by 10 frames, red, lime and blue, looping for ever.
    RunCommand("convert -size 20x10 xc:red xc:lime xc:blue -loop 0 -delay 10 " + dir / name);
    return dir / name;
}

// The colour at the middle of frame k.
TRGB FrameColour(const std::string& path, int32_t k) {
    Frame f;
    f.Run(path, k);
    // An unreadable frame gives a colour the tests never expect, so the comparison fails.
    if (f.Aborting) return TRGB{1, 2, 3};
    return f.Bitmap.GetPixels(f.Bitmap.GetWidth() / 2, f.Bitmap.GetHeight() / 2);
}

struct Inserted {
    int32_t Frames = 0;
    bool Aborting = false;
};

Inserted Insert(const std::string& path, TRGB colour, int32_t index,
                TGIFLZWCompFunc encoder = GIFLZWCompress) {
    TIEBitmap b;
    Fill24(b, 20, 10, [&](int32_t, int32_t) { return colour; });
    TIOParamsVals p;
    p.GIF_ImageIndex = index;
    p.GIF_LZWCompFunc = encoder;
    Inserted r;
    TProgressRec progress;
    progress.Aborting = &r.Aborting;
    // _InsertGifIm returns the frame count after the insertion.
    r.Frames = _InsertGifIm(path, &b, p, progress);
    return r;
}

const TRGB kRed = CreateRGB(255, 0, 0), kLime = CreateRGB(0, 255, 0), kBlue = CreateRGB(0, 0, 255),
           kGrey = CreateRGB(128, 128, 128);

} // namespace

TEST(InsertGifIm, PutsTheNewFrameAtItsIndexAndTheToolsCountIt) {
    GifHooks hooks;
    ScratchDir dir("gif-insert");
    const struct {
        int32_t index;
        std::vector<TRGB> order;
    } cases[] = {
        {0, {kGrey, kRed, kLime, kBlue}}, {1, {kRed, kGrey, kLime, kBlue}}, {3, {kRed, kLime, kBlue, kGrey}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string path = Animation(dir);
        const Inserted r = Insert(path, kGrey, c.index);
        EXPECT_FALSE(r.Aborting);
        EXPECT_EQ(r.Frames, 4);
        // identify, EnumGifIm and the returned count must all agree on four frames.
        EXPECT_EQ(IdentifyCount(path), 4);
        EXPECT_EQ(EnumGifIm(path), 4);
        EXPECT_EQ(Complaints("giftopnm -image=all " + path, dir), "");
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(FrameColour(path, k), c.order[size_t(k)]) << k;
        EXPECT_TRUE(CheckAniGif(path)); // the looping block stays at the head
    }
}

TEST(InsertGifIm, AFailedInsertionLeavesTheFileAsItWas) {
    GifHooks hooks;
    ScratchDir dir("gif-insert-fail");
    const std::string path = Animation(dir);
    const Bytes before = ReadBytes(path);
    Bytes truncated = before;
    truncated.resize(truncated.size() - 5);
    WriteBytes(dir / "cut.gif", truncated);
    WriteBytes(dir / "not.gif", Bytes{'P', '6', '\n'});

    const struct {
        const char* what;
        std::string path;
        int32_t index;
        TGIFLZWCompFunc encoder;
    } cases[] = {
        {"an index past the end", path, 4, GIFLZWCompress},
        {"a negative index", path, -1, GIFLZWCompress},
        {"no encoder", path, 1, nullptr},
        {"cut inside the image data", dir / "cut.gif", 3, GIFLZWCompress},
        {"not a GIF", dir / "not.gif", 0, GIFLZWCompress},
    };
    // The global encoder is cleared so that the "no encoder" case has neither the parameters' copy
    // nor the global; GifHooks restores it when the test ends.
    DefGIF_LZWCOMPFUNC = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes old = ReadBytes(c.path);
        const Inserted r = Insert(c.path, kGrey, c.index, c.encoder);
        EXPECT_TRUE(r.Aborting);
        EXPECT_EQ(ReadBytes(c.path), old);
    }
    // A missing file throws instead of setting the flag.
    EXPECT_THROW(Insert(dir / "missing.gif", kGrey, 0), EFOpenError);
}

TEST(DeleteGifIm, RemovesOneFrameAndCountsWithoutTouchingTheFile) {
    GifHooks hooks;
    ScratchDir dir("gif-delete");
    const std::string path = Animation(dir);
    const Bytes before = ReadBytes(path);
    // With false, _DeleteGifIm only counts: index -1 gives the current 3, and index 1 the 2 a
    // deletion would leave, without writing the file.
    EXPECT_EQ(_DeleteGifIm(path, -1, false), 3);
    EXPECT_EQ(_DeleteGifIm(path, 1, false), 2);
    EXPECT_EQ(ReadBytes(path), before);

    EXPECT_EQ(DeleteGifIm(path, 1), 2);
    EXPECT_EQ(IdentifyCount(path), 2);
    EXPECT_EQ(FrameColour(path, 0), kRed);
    EXPECT_EQ(FrameColour(path, 1), kBlue);
    EXPECT_EQ(Complaints("giftopnm -image=all " + path, dir), "");

    // "GIX" is no GIF signature, so no frames are counted.
    WriteBytes(dir / "not.gif", Bytes{'G', 'I', 'X', '8', '9', 'a'});
    EXPECT_EQ(EnumGifIm(dir / "not.gif"), 0);
    EXPECT_EQ(EnumGifIm(dir / "missing.gif"), 0);
    EXPECT_FALSE(CheckAniGif(dir / "missing.gif"));
    EXPECT_THROW(DeleteGifIm(dir / "missing.gif", 0), EFOpenError);

    // A file cut inside its last frame: the frames before it stay readable after a deletion.
    Bytes cut = ReadBytes(Animation(dir, "cut.gif"));
    cut.resize(cut.size() - 5);
    WriteBytes(dir / "cut.gif", cut);
    // The cut file loses frame 0; lime moves to index 0, and the cut blue frame, now index 1,
    // still reads without the flag.
    EXPECT_EQ(DeleteGifIm(dir / "cut.gif", 0), 2);
    EXPECT_EQ(FrameColour(dir / "cut.gif", 0), kLime);
    Frame last;
    last.Run(dir / "cut.gif", 1);
    EXPECT_FALSE(last.Aborting);
}

TEST(GifMakeAnimate, WritesOneLoopingBlockWithTheScreenSize) {
    GifHooks hooks;
    ScratchDir dir("gif-animate");
    TIEBitmap b;
    Photo(b, 8, 8);
    TIOParamsVals p;
    WriteBytes(dir / "a.gif", Write(b, p));
    EXPECT_FALSE(CheckAniGif(dir / "a.gif"));
    // The second call passes a width of 0x10000 + 30; only the low 16 bits, 30, end up in the
    // header, and it must not add a second looping block.
    _GifMakeAnimate(dir / "a.gif", 5, 30, 40);
    _GifMakeAnimate(dir / "a.gif", 0, 0x10000 + 30, 40);
    EXPECT_TRUE(CheckAniGif(dir / "a.gif"));
    const Bytes gif = ReadBytes(dir / "a.gif");
    EXPECT_EQ(CountOf(gif, kLooping), 1u);
    EXPECT_EQ(gif[6] | gif[7] << 8, 30);
    EXPECT_EQ(gif[8] | gif[9] << 8, 40);
    const std::string info = RunCommand("gifsicle --info " + dir / "a.gif");
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;

    // A looping block with a sub-block more than usual is replaced whole, not by its first 19 bytes.
    Bytes odd = ReadBytes(Animation(dir, "odd.gif"));
    const size_t at = Find(odd, kLooping);
    ASSERT_NE(at, std::string::npos);
    // at + 11 is the first sub-block's length byte; 4 bytes on lies the terminator, before which a
    // 2-byte sub-block, 7 7, is inserted.
    odd.insert(odd.begin() + ptrdiff_t(at + 11 + 4), {2, 7, 7});
    WriteBytes(dir / "odd.gif", odd);
    _GifMakeAnimate(dir / "odd.gif", 3, 20, 10);
    const Bytes fixed = ReadBytes(dir / "odd.gif");
    EXPECT_EQ(CountOf(fixed, kLooping), 1u);
    EXPECT_EQ(IdentifyCount(dir / "odd.gif"), 3);
    EXPECT_EQ(Complaints("giftopnm -image=all " + dir / "odd.gif", dir), "");
}

// The bytes of comment extensions holding Lines.
Bytes Comments(std::initializer_list<const char*> Lines) {
    TStringList list;
    for (const char* line : Lines)
        list.Add(line);
    // The library's own CommentExtensions gives the expected bytes, so the cases below build files
    // without hand-counting sub-blocks.
    return imageio::gif::CommentExtensions(list);
}

Bytes Replaced(Bytes File, size_t At, size_t Count, const Bytes& With) {
    File.erase(File.begin() + ptrdiff_t(At), File.begin() + ptrdiff_t(At + Count));
    File.insert(File.begin() + ptrdiff_t(At), With.begin(), With.end());
    return File;
}

// The edit of File's description to Text; false when it was refused.
bool Describe(Bytes& File, const std::string& Text) {
    TMemoryStream s;
    Fill(s, File);
    // The stream is copied back even when the edit is refused, so the caller can check that
    // nothing changed.
    const bool done = GIFReplaceDescription(s, Text);
    File = Contents(s);
    return done;
}

// The edit changes the first comment line and nothing else: a new extension goes before the first image
// and its control extension, the first extension holding a line has that line replaced (its other lines
// and later comments kept), and an empty description leaves no empty extension behind.
TEST(GIFReplaceDescription, ChangesTheFirstCommentLineAndNoOtherByte) {
    GifHooks hooks;
    ScratchDir dir("gif-description");
    const Bytes anim = ReadBytes(Animation(dir));
    // In the ImageMagick animation, a new comment goes just before the first control extension.
    const size_t firstControl = Find(anim, {0x21, 0xF9, 0x04});
    GifBuild(dir / "built.gif", kThreeFrames);
    const Bytes built = ReadBytes(dir / "built.gif");
    const Bytes builtComment = Comments({"first line"});
    const size_t builtAt = Find(built, builtComment);
    ASSERT_NE(builtAt, std::string::npos);
    const Bytes twoLines = Replaced(built, builtAt, builtComment.size(), Comments({"A", "B"}));
    const size_t twoAt = builtAt;
    // The single comment becomes an empty extension, 0x21 0xFE 0x00, three bytes long.
    const Bytes empty = Replaced(built, builtAt, builtComment.size(), {0x21, 0xFE, 0});

    const struct Case {
        const char* what;
        Bytes before;
        std::string text;
        Bytes after;
        std::vector<std::string> lines;
    } cases[] = {
        {"a new comment",
         anim,
         "Harbour",
         Replaced(anim, firstControl, 0, Comments({"Harbour"})),
         {"Harbour"}},
        {"no new empty comment", anim, "", anim, {}},
        {"the only line",
         built,
         std::string(300, 'w'),
         Replaced(built, builtAt, builtComment.size(), Comments({std::string(300, 'w').c_str()})),
         {std::string(300, 'w')}},
        {"the first of two",
         twoLines,
         "C",
         Replaced(twoLines, twoAt, Comments({"A", "B"}).size(), Comments({"C", "B"})),
         {"C", "B"}},
        {"emptied", built, "", Replaced(built, builtAt, builtComment.size(), {}), {}},
        {"an empty extension", empty, "D", Replaced(empty, builtAt, 3, Comments({"D"})), {"D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = c.before;
        ASSERT_TRUE(Describe(file, c.text));
        EXPECT_TRUE(file == c.after);
        Frame f;
        // Reading frame 2 walks the whole file, so Count 3 shows that the edit broke no later
        // frame.
        f.Run(file, 2);
        ASSERT_FALSE(f.Aborting);
        EXPECT_EQ(CommentLines(f.Params), c.lines);
        EXPECT_EQ(f.Count, 3);
        WriteBytes(dir / "t.gif", file);
        EXPECT_EQ(Complaints("giftopnm -image=all " + dir / "t.gif", dir), "");
    }
}

// Extensions came with GIF89a: a GIF87a file given a comment says so; a file that is no GIF, or that ends
// in its colour table, is refused as it was.
TEST(GIFReplaceDescription, UpgradesGif87aAndRefusesWhatItCannotFollow) {
    GifHooks hooks;
    ScratchDir dir("gif-description-87a");
    RunCommand("convert -size 4x4 xc:red " + dir / "a.gif");
    Bytes old = ReadBytes(dir / "a.gif");
    // Overwrites the version so the same ImageMagick file becomes GIF87a.
    std::copy_n("GIF87a", 6, old.begin());
    Bytes file = old;
    ASSERT_TRUE(Describe(file, "Old"));
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    WriteBytes(dir / "b.gif", file);
    EXPECT_EQ(RunCommand("exiftool -s3 -Comment " + dir / "b.gif"), "Old\n");

    // A single byte is no GIF at all; the first 16 bytes end inside the colour table.
    for (const Bytes& refused : {Bytes{'x'}, Bytes(old.begin(), old.begin() + 16)}) {
        Bytes edited = refused;
        EXPECT_FALSE(Describe(edited, "Old"));
        EXPECT_TRUE(edited == refused);
    }
}

TEST(TDarurIdIO, InsertToFileGifEnlargesTheScreenAndLoops) {
    GifHooks hooks;
    ScratchDir dir("gif-component");
    TIEBitmap b;
    Fill24(b, 100, 80, [](int32_t x, int32_t) { return x < 50 ? kRed : kBlue; });
    TIOParamsVals p;
    WriteBytes(dir / "a.gif", Write(b, p));

    TDarurIdIO io(nullptr);
    io.GetIEBitmap()->Assign(&b);
    TIOParamsVals& params = io.GetIOParams();
    // A 100 by 80 frame at (20, 10) needs a 120 by 90 screen, which the header must show after the
    // insertion.
    params.GIF_WinWidth = 100;
    params.GIF_WinHeight = 80;
    params.GIF_XPos = 20;
    params.GIF_YPos = 10;
    // The file holds one frame, so index 1 appends the new one.
    params.GIF_ImageIndex = 1;
    EXPECT_EQ(io.InsertToFileGif(dir / "a.gif"), 2);
    EXPECT_FALSE(io.GetAborting());
    const Bytes gif = ReadBytes(dir / "a.gif");
    EXPECT_EQ(gif[6] | gif[7] << 8, 120);
    EXPECT_EQ(gif[8] | gif[9] << 8, 90);
    EXPECT_TRUE(CheckAniGif(dir / "a.gif"));
    EXPECT_EQ(IdentifyCount(dir / "a.gif"), 2);

    // Index 5 lies past the two frames now in the file, so the insertion is refused.
    params.GIF_ImageIndex = 5;
    const Bytes before = ReadBytes(dir / "a.gif");
    io.InsertToFileGif(dir / "a.gif");
    EXPECT_TRUE(io.GetAborting());
    EXPECT_EQ(ReadBytes(dir / "a.gif"), before);

    params.GIF_ImageIndex = 1;
    io.LoadFromFile(dir / "a.gif");
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(io.GetIOParams().GIF_ImageCount, 2);
    EXPECT_GE(io.GetIEBitmap()->GetPixels(0, 0).r, 250); // the quantizer's red
}

TEST(WriteGif, ReplacesTheFileOnlyWhenTheWholeGifWasWritten) {
    ScratchDir dir("gif-writefile");
    TIEBitmap b;
    Photo(b, 8, 8);
    TIOParamsVals p;
    WriteBytes(dir / "a.gif", Bytes{'o', 'l', 'd'});
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    // GifHooks is not yet installed, so the write fails and the old three bytes must remain.
    WriteGif(dir / "a.gif", &b, p, progress); // no encoder
    EXPECT_TRUE(aborting);
    EXPECT_EQ(ReadBytes(dir / "a.gif"), (Bytes{'o', 'l', 'd'}));

    GifHooks hooks;
    aborting = false;
    WriteGif(dir / "a.gif", &b, p, progress);
    EXPECT_FALSE(aborting);
    Frame back;
    TIEMask* mask = nullptr;
    ReadGif(dir / "a.gif", &back.Bitmap, back.Count, back.Params, progress, mask, true);
    EXPECT_FALSE(aborting);
    // The picture has no transparency, so no mask is produced.
    EXPECT_EQ(mask, nullptr);
    EXPECT_EQ(back.Bitmap.GetWidth(), 8);
}

// The run-length coder is not installed anywhere; a file written with it must still read everywhere.
TEST(GIFNONLZWCompress, FilesWrittenWithItReadAsGiftopnmReadsThem) {
    GifHooks hooks;
    ScratchDir dir("gif-runs");
    TIEBitmap b;
    Fill24(b, 301, 67, [](int32_t x, int32_t y) {
        // The top 20 rows are one colour, giving long runs; below them, 20-pixel bands of changing
        // colour alternate with bands of masked x ^ y values.
        return y < 20        ? CreateRGB(10, 20, 30)
               : x % 37 < 20 ? CreateRGB(uint8_t(x * 5), uint8_t(y * 3), 99)
                             : CreateRGB(200, 200, uint8_t((x ^ y) & 0xF0));
    });
    // Odd depths such as 3 and 5 are covered, each plain and interlaced.
    for (int32_t bits : {1, 2, 3, 5, 8})
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, interlaced " << interlaced);
            TIOParamsVals p;
            p.BitsPerSample = bits;
            p.GIF_Interlaced = interlaced;
            // The parameters' encoder, the run-length coder, is used in place of the LZW one
            // GifHooks installed.
            p.GIF_LZWCompFunc = GIFNONLZWCompress;
            const Bytes gif = WriteChecked(b, p, dir / "r.gif", dir);
            Frame back;
            back.Run(gif, 0);
            ASSERT_FALSE(back.Aborting);
            EXPECT_EQ(DifferentPixels(back.Bitmap, ReadPnm(GiftopnmFrame(dir / "r.gif", 0, dir))), 0);
        }
}
