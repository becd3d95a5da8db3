#include "imageio/Icofilt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "tests/imageio/CodecFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

struct Read : DecodedWithMask {
    Read() = default;
    explicit Read(const Bytes& file, bool Cursor = false) { Run(file, Cursor); }
    void Run(const Bytes& file, bool Cursor = false, bool Preview = false, bool NoAlpha = false) {
        DecodeMasked(file, [&](TStream* s, TProgressRec& p, TIEMask*& mask) {
            (Cursor ? CURReadStream : ICOReadStream)(s, &Bitmap, Params, Preview, p, mask, NoAlpha);
        });
    }
};

void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

// The same file as a cursor: type 2, and the hot spot where the icon keeps planes and bit count.
Bytes AsCursor(Bytes icon, int32_t Entries) {
    if (icon.size() < 6 + 16 * size_t(Entries)) return icon;
    Put16(icon, 2, 2);
    for (int32_t i = 0; i < Entries; ++i) {
        Put16(icon, 6 + 16 * size_t(i) + 4, uint32_t(3 + i));
        Put16(icon, 6 + 16 * size_t(i) + 6, uint32_t(5 + i));
    }
    return icon;
}

// A one-entry icon: directory, a 40-byte header of Bits bits (height doubled), Palette (blue, green, red,
// 0 per entry), the XOR rows and the AND rows as given.
Bytes MakeIcon(int32_t EntryW, int32_t EntryH, int32_t HeaderW, int32_t HeaderH, int32_t Bits,
               const std::vector<TRGB>& Palette, const Bytes& Xor, const Bytes& And) {
    Bytes b(6 + 16 + 40, 0);
    Put16(b, 2, 1);
    Put16(b, 4, 1);
    b[6] = uint8_t(EntryW), b[7] = uint8_t(EntryH);
    Put16(b, 10, 1);
    Put16(b, 12, uint32_t(Bits));
    Put32(b, 18, 22);
    Put32(b, 22, 40);
    Put32(b, 26, uint32_t(HeaderW));
    Put32(b, 30, uint32_t(HeaderH * 2));
    Put16(b, 34, 1);
    Put16(b, 36, uint32_t(Bits));
    for (const TRGB& c : Palette)
        b.insert(b.end(), {c.b, c.g, c.r, 0});
    b.insert(b.end(), Xor.begin(), Xor.end());
    b.insert(b.end(), And.begin(), And.end());
    Put32(b, 14, uint32_t(b.size() - 22));
    return b;
}

// Pixels whose colour differs from the reference where the reference is not fully transparent.
int64_t DifferentVisiblePixels(TIEBitmap& b, const Pnm& ref) {
    if (b.GetWidth() != ref.Width || b.GetHeight() != ref.Height) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < ref.Height; ++y)
        for (int32_t x = 0; x < ref.Width; ++x)
            n += ref.At(x, y, 3) > 0 &&
                 !(b.GetPixels(x, y) == CreateRGB(ref.At(x, y, 0), ref.At(x, y, 1), ref.At(x, y, 2)));
    return n;
}

} // namespace

// ImageMagick's icons (4 and 8 bits with AND masks, 32 bits with alpha, PNG-compressed, a second entry)
// and cursors made from them: colours equal where ImageMagick shows a pixel, and the same alpha.
TEST(ICOReadStream, LoadsImageMagicksIconsAndCursorsMadeFromThem) {
    ScratchDir dir("ico-kinds");
    const std::string cut = PhotoPam(dir, true), soft = dir / "soft.pam";
    RunCommand("cp " + cut + " " + dir / "cut.pam");
    PhotoPam(dir);
    RunCommand("mv " + dir / "photo.pam " + soft);
    const struct {
        const char* what;
        std::string command; // makes dir/t.ico
        int32_t index, bits, width;
    } cases[] = {
        {"4 bits, odd width", "convert " + dir / "cut.pam" + " -colors 16", 0, 4, 83},
        {"8 bits", "convert " + dir / "cut.pam" + " -resize 32x32! -colors 200", 0, 8, 32},
        {"32 bits", "convert " + soft + " -resize 48x40!", 0, 8, 48},
        {"PNG", "convert " + soft + " -resize 256x256!", 0, 8, 256},
        {"second entry", "convert " + soft + " -define icon:auto-resize=48,16", 1, 8, 16},
    };
    for (const auto& c : cases)
        for (bool cursor : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (cursor ? " cursor" : " icon"));
            RunCommand(c.command + " " + dir / "t.ico");
            RunCommand("convert " + dir / "t.ico[" + std::to_string(c.index) +
                       "] -depth 8 pam:" + dir / "ref.pam");
            const Pnm ref = ReadPnm(dir / "ref.pam");
            ASSERT_EQ(ref.Channels, 4);
            Bytes file = ReadBytes(dir / "t.ico");
            if (cursor) file = AsCursor(file, file[4]);
            Read r;
            (cursor ? r.Params.CUR_ImageIndex : r.Params.ICO_ImageIndex) = c.index;
            r.Run(file, cursor);
            EXPECT_FALSE(r.Aborting);
            EXPECT_EQ(r.Bitmap.GetWidth(), c.width);
            EXPECT_EQ(DifferentVisiblePixels(r.Bitmap, ref), 0);
            ASSERT_TRUE(r.Mask);
            EXPECT_EQ(DifferentAlpha(*r.Mask, ref), 0);
            EXPECT_FALSE(r.Mask->GetFull());
            if (cursor) {
                EXPECT_EQ(r.Params.CUR_XHotSpot, 3 + c.index);
                EXPECT_EQ(r.Params.CUR_YHotSpot, 5 + c.index);
                EXPECT_EQ(r.Params.SamplesPerPixel, 1);
            } else {
                EXPECT_EQ(r.Params.BitsPerSample, c.bits);
            }
        }
}

// Where the AND mask is set a 4-bit picture shows the background colour (alpha 0); a 1-bit picture on a
// white background shows screen pixels white and inverting pixels black. Odd widths stay in the row.
TEST(ICOReadStream, TransparentPixelsTakeTheBackground) {
    const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255), red = CreateRGB(255, 0, 0);
    std::vector<TRGB> palette(16, CreateRGB(10, 200, 30));
    palette[1] = CreateRGB(1, 2, 3);
    // 3 x 1 at 4 bits: indices 1, 2, 1; the AND mask hides the middle pixel.
    Read four;
    four.Params.ICO_Background = red;
    four.Run(MakeIcon(3, 1, 3, 1, 4, palette, {0x12, 0x10, 0, 0}, {0x40, 0, 0, 0}));
    EXPECT_FALSE(four.Aborting);
    EXPECT_EQ(four.Bitmap.GetPixels(0, 0), palette[1]);
    EXPECT_EQ(four.Bitmap.GetPixels(1, 0), red);
    EXPECT_EQ(four.Bitmap.GetPixels(2, 0), palette[1]);
    ASSERT_TRUE(four.Mask);
    EXPECT_EQ(four.Mask->GetPixel(0, 0), 255);
    EXPECT_EQ(four.Mask->GetPixel(1, 0), 0);
    // 4 x 1 at 1 bit: XOR 0, 1, 0, 1 and AND 0, 0, 1, 1.
    for (const TRGB background : {white, red}) {
        Read one;
        one.Params.ICO_Background = background;
        one.Run(MakeIcon(4, 1, 4, 1, 1, {black, white}, {0x50, 0, 0, 0}, {0x30, 0, 0, 0}));
        EXPECT_FALSE(one.Aborting);
        ASSERT_EQ(one.Bitmap.GetPixelFormat(), ie1g);
        const bool onWhite = background == white;
        EXPECT_EQ(one.Bitmap.GetPixels(0, 0), black);
        EXPECT_EQ(one.Bitmap.GetPixels(1, 0), white);
        EXPECT_EQ(one.Bitmap.GetPixels(2, 0), onWhite ? white : black); // the screen
        EXPECT_EQ(one.Bitmap.GetPixels(3, 0), onWhite ? black : white); // inverted screen
        EXPECT_EQ(one.Mask->GetPixel(3, 0), 0);
    }
}

// A header that disagrees with a non-zero directory width wins when plausible; a directory byte 0 takes
// the header's side; an index outside the directory changes nothing; the preview reads only the size.
TEST(ICOReadStream, SizesIndicesAndPreview) {
    const std::vector<TRGB> bw = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
    const Bytes big = MakeIcon(32, 32, 48, 48, 1, bw, Bytes(8 * 48, 0), Bytes(8 * 48, 0));
    Read r(big);
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Bitmap.GetWidth(), 48);
    EXPECT_EQ(r.Bitmap.GetHeight(), 48);
    Read zero(MakeIcon(0, 0, 40, 20, 1, bw, Bytes(8 * 20, 0), Bytes(8 * 20, 0)));
    EXPECT_EQ(zero.Params.Width, 40);
    EXPECT_EQ(zero.Params.Height, 20);

    Read outside;
    outside.Params.ICO_ImageIndex = 1;
    Fill24(outside.Bitmap, 2, 2, [](int32_t, int32_t) { return CreateRGB(1, 2, 3); });
    outside.Run(big);
    EXPECT_FALSE(outside.Aborting);
    EXPECT_EQ(outside.Bitmap.GetWidth(), 2);
    EXPECT_EQ(outside.Params.Width, 0);

    Read preview;
    preview.Run(big, false, true, true);
    EXPECT_EQ(preview.Params.Width, 48);
    EXPECT_EQ(preview.Bitmap.GetWidth(), 0);
    EXPECT_FALSE(preview.Mask);
}

// An icon file that is a BMP loads through the BMP reader.
TEST(ICOReadStream, ABitmapFileLoadsAsABitmap) {
    ScratchDir dir("ico-bmp");
    RunCommand("convert " + PhotoPpm(dir) + " BMP3:" + dir / "t.bmp");
    Read r(ReadBytes(dir / "t.bmp"));
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(DifferentPixels(r.Bitmap, ReadPnm(dir / "photo.ppm")), 0);
    EXPECT_EQ(r.Params.BMP_Version, ioBMP_BM3);
}

TEST(ICOReadStream, DamagedFilesSetTheAbortFlag) {
    ScratchDir dir("ico-bad");
    RunCommand("convert " + PhotoPam(dir) + " -resize 64x64! " + dir / "t.ico");
    RunCommand("convert " + PhotoPam(dir) + " -resize 256x256! " + dir / "png.ico");
    const Bytes ico = ReadBytes(dir / "t.ico"), png = ReadBytes(dir / "png.ico");
    Bytes noBits = MakeIcon(2, 2, 2, 2, 0, {}, Bytes(8, 0), Bytes(8, 0));
    Bytes huge = MakeIcon(0, 0, 1 << 20, 1 << 20, 1, {}, {}, {});
    Bytes hugePng = png;
    Put32(hugePng, 22 + 16, 0x00100000); // the IHDR's width, its CRC now wrong
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {{"cut in half", Bytes(ico.begin(), ico.begin() + ptrdiff_t(ico.size() / 2))},
                 {"PNG cut in half", Bytes(png.begin(), png.begin() + ptrdiff_t(png.size() / 2))},
                 {"no bit count", noBits},
                 {"a million pixels square", huge},
                 {"a damaged PNG header", hugePng},
                 {"header only", Bytes(ico.begin(), ico.begin() + 30)},
                 {"16 bits", MakeIcon(2, 2, 2, 2, 16, {}, Bytes(8, 0), Bytes(8, 0))},
                 {"empty", {}}};
    for (const auto& c : cases)
        for (bool cursor : {false, true}) {
            Read r(cursor ? AsCursor(c.data, 1) : c.data, cursor);
            EXPECT_TRUE(r.Aborting) << c.what << (cursor ? " cursor" : "");
            EXPECT_LE(int64_t(r.Bitmap.GetWidth()) * r.Bitmap.GetHeight(), 256 * 256) << c.what;
        }
}

TEST(ICOTryStream, ChecksTheDirectoryAndLeavesThePosition) {
    const std::vector<TRGB> bw = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
    const Bytes icon = MakeIcon(8, 2, 8, 2, 1, bw, Bytes(8, 0), Bytes(8, 0));
    Bytes early = icon;
    Put32(early, 18, 21); // the image would start inside the directory
    Bytes reserved = icon;
    reserved[9] = 1;
    const struct {
        const char* what;
        Bytes data;
        bool icon, cursor;
    } cases[] = {{"icon", icon, true, false},
                 {"cursor", AsCursor(icon, 1), false, true},
                 {"image inside the directory", early, false, false},
                 {"reserved byte set", reserved, false, false},
                 {"22 bytes", Bytes(icon.begin(), icon.begin() + 22), false, false}};
    for (const auto& c : cases) {
        TMemoryStream s;
        Bytes data = {9, 9};
        data.insert(data.end(), c.data.begin(), c.data.end());
        Fill(s, data);
        s.SetPosition(2);
        EXPECT_EQ(ICOTryStream(&s), c.icon) << c.what;
        EXPECT_EQ(s.GetPosition(), 2);
        EXPECT_EQ(CURTryStream(&s), c.cursor) << c.what;
        EXPECT_EQ(s.GetPosition(), 2);
    }
}
