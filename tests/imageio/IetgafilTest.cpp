#include "imageio/Ietgafil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iepixel.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace codectest;
using namespace testpics;

namespace {

struct Read : DecodedWithMask {
    explicit Read(const Bytes& tga, bool Preview = false, bool IgnoreAlpha = false) {
        DecodeMasked(tga, [&](TStream* s, TProgressRec& p, TIEMask*& mask) {
            ReadTGAStream(s, &Bitmap, Params, p, Preview, mask, IgnoreAlpha);
        });
    }
};

Bytes Encode(TIEBitmap& b, TIOParamsVals& params, TIEMask* mask = nullptr, bool* aborting = nullptr) {
    return Encoded([&](TStream* s, TProgressRec& p) { WriteTGAStream(s, &b, params, p, mask); }, aborting);
}

// netpbm's reading of a file (colours at maxval 255, rounded) and, when it has one, its alpha.
Pnm Netpbm(const ScratchDir& dir, const std::string& file, bool Alpha = false) {
    RunCommand("tgatoppm --alphaout=" + dir / "alpha.pgm" + " " + file +
               " 2>/dev/null | pamdepth 255 | ppmtoppm > " + dir / "ref.ppm");
    Pnm p = ReadPnm(dir / "ref.ppm");
    if (!Alpha) return p;
    const Pnm a = ReadPnm(dir / "alpha.pgm");
    Pnm rgba = p;
    rgba.Channels = 4;
    rgba.Samples.clear();
    for (size_t i = 0; i < a.Samples.size(); ++i)
        rgba.Samples.insert(rgba.Samples.end(),
                            {p.Samples[i * 3], p.Samples[i * 3 + 1], p.Samples[i * 3 + 2], a.Samples[i]});
    return rgba;
}

// ImageMagick only tags bottom-up files as such: -auto-orient turns them upright.
Pnm Magick(const ScratchDir& dir, const std::string& file) {
    RunCommand("convert " + file + " -auto-orient -strip -depth 8 pam:" + dir / "ref.pam");
    return ReadPnm(dir / "ref.pam");
}

void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// An 18-byte header of the given type, size, depth and descriptor, then Data.
Bytes MakeTga(uint8_t type, int32_t w, int32_t h, uint8_t depth, uint8_t descriptor, const Bytes& data) {
    Bytes b(18 + data.size(), 0);
    std::copy(data.begin(), data.end(), b.begin() + 18);
    b[2] = type;
    Put16(b, 12, uint32_t(w));
    Put16(b, 14, uint32_t(h));
    b[16] = depth;
    b[17] = descriptor;
    return b;
}

void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
uint32_t Get32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// A 2 x 2 true-colour 2.0 file with an identification, a postage stamp, a colour correction table, a scan
// line table, a developer area of one tag, the extension area and the footer. Pointers receives where
// each of their offsets lies.
Bytes TgaWithAreas(const std::string& Id, std::vector<size_t>& Pointers) {
    Bytes b = MakeTga(2, 2, 2, 24, 0x20, {});
    b[0] = uint8_t(Id.size());
    b.insert(b.end(), Id.begin(), Id.end());
    const size_t rows = b.size();
    for (uint8_t v = 1; v <= 12; ++v)
        b.push_back(uint8_t(v * 20));
    const size_t stamp = b.size(), colours = stamp + 5, scanLines = colours + 8, developer = scanLines + 8,
                 directory = developer + 5, extension = directory + 12, footer = extension + 495;
    b.resize(footer + 26, 0);
    const uint8_t stampBytes[] = {1, 1, 7, 8, 9}; // 1 x 1, one pixel
    std::copy_n(stampBytes, 5, b.begin() + ptrdiff_t(stamp));
    std::fill_n(b.begin() + ptrdiff_t(colours), 8, uint8_t(0xC0));
    Put32(b, scanLines, uint32_t(rows));
    Put32(b, scanLines + 4, uint32_t(rows + 6));
    std::copy_n("devel", 5, b.begin() + ptrdiff_t(developer));
    Put16(b, directory, 1);
    Put16(b, directory + 2, 60000);
    Put32(b, directory + 4, uint32_t(developer));
    Put32(b, directory + 8, 5);
    Put16(b, extension, 495);
    std::copy_n("An author", 9, b.begin() + ptrdiff_t(extension + 2));
    Put32(b, extension + 482, uint32_t(colours));
    Put32(b, extension + 486, uint32_t(stamp));
    Put32(b, extension + 490, uint32_t(scanLines));
    Put32(b, footer, uint32_t(extension));
    Put32(b, footer + 4, uint32_t(directory));
    std::copy_n(kTgaSignature, sizeof kTgaSignature, b.begin() + ptrdiff_t(footer + 8));
    Pointers = {scanLines,       scanLines + 4,   directory + 4, extension + 482,
                extension + 486, extension + 490, footer,        footer + 4};
    return b;
}

} // namespace

// The identification is replaced and every byte after it moves along, the offsets that point past it
// shifted by the change of length: the pixels, the extension area and the developer area stay.
TEST(TGAReplaceDescription, ReplacesTheIdentificationAndMovesWhatFollows) {
    ScratchDir dir("tga-description");
    const struct {
        const char* what;
        std::string oldId, text, newId;
    } cases[] = {
        {"shorter", "an old identification", "new", std::string("new\0", 4)},
        {"longer", "", "a new identification", std::string("a new identification\0", 21)},
        {"emptied", std::string("old\0", 4), "", ""},
        {"cut to fit", "old", std::string(300, 'd'), std::string(254, 'd') + '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<size_t> pointers;
        const Bytes before = TgaWithAreas(c.oldId, pointers);
        TMemoryStream s;
        Fill(s, before);
        ASSERT_TRUE(TGAReplaceDescription(s, c.text));
        const Bytes after = Contents(s);
        const int64_t shift = int64_t(c.newId.size()) - int64_t(c.oldId.size());
        ASSERT_EQ(int64_t(after.size()), int64_t(before.size()) + shift);
        EXPECT_EQ(after[0], c.newId.size());
        EXPECT_EQ(std::string(after.begin() + 18, after.begin() + 18 + ptrdiff_t(c.newId.size())), c.newId);
        Bytes expected = before;
        for (size_t at : pointers)
            Put32(expected, at, uint32_t(Get32(before, at) + shift));
        expected.erase(expected.begin() + 18, expected.begin() + 18 + ptrdiff_t(c.oldId.size()));
        expected.insert(expected.begin() + 18, c.newId.begin(), c.newId.end());
        expected[0] = uint8_t(c.newId.size());
        EXPECT_TRUE(after == expected);

        Read was(before), is(after);
        ASSERT_FALSE(is.Aborting);
        EXPECT_EQ(is.Params.TGA_Descriptor, c.newId.substr(0, c.newId.find('\0')));
        EXPECT_EQ(is.Params.TGA_Author, "An author");
        EXPECT_EQ(DifferentSamples(was.Bitmap, is.Bitmap), 0);
        WriteBytes(dir / "before.tga", before);
        WriteBytes(dir / "after.tga", after);
        EXPECT_EQ(RunCommand("tgatoppm " + dir / "after.tga" + " | md5sum"),
                  RunCommand("tgatoppm " + dir / "before.tga" + " | md5sum"));
    }
}

// Offsets that point outside the file or into the header and identification can't be moved along: such
// a file is refused as it was, as is one that is no Targa file.
TEST(TGAReplaceDescription, RefusesOffsetsItCannotFollow) {
    std::vector<size_t> pointers;
    const Bytes good = TgaWithAreas("id", pointers);
    const size_t footer = good.size() - 26, extension = footer - 495, directory = extension - 12;
    auto with = [&](size_t at, uint32_t value) {
        Bytes b = good;
        Put32(b, at, value);
        return b;
    };
    Bytes longId = good;
    longId[0] = 255;
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"no Targa", MakeTga(7, 2, 2, 24, 0, Bytes(12, 0))},
        {"an identification past the end", Bytes(longId.begin(), longId.begin() + 100)},
        {"an extension area past the end", with(footer, uint32_t(footer))},
        {"an extension area in the header", with(footer, 4)},
        {"a scan line table past the end", with(extension + 490, uint32_t(good.size() - 4))},
        {"a scan line in the identification", with(pointers[0], 19)},
        {"a postage stamp past the end", with(extension + 486, 0x7FFFFFFF)},
        {"a developer tag past the end", with(directory + 4, uint32_t(good.size()))},
        {"a developer directory longer than the file", with(footer + 4, uint32_t(extension))},
        {"offsets sharing bytes", with(extension + 490, uint32_t(footer))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream s;
        Fill(s, c.file);
        EXPECT_FALSE(TGAReplaceDescription(s, "new"));
        EXPECT_TRUE(Contents(s) == c.file);
    }
}

// ppmtotga's and ImageMagick's files, raw and run-length coded, true colour, colour-mapped (24 and 15-bit
// maps), grey and with alpha, read as tgatoppm and ImageMagick read them, alpha included; 5-bit samples
// within a level (they round or truncate where we repeat bits). ImageMagick writes its rows top first
// under a bottom-up descriptor, so its files show upside down here as in tgatoppm.
TEST(ReadTGAStream, LoadsNetpbmAndImageMagickFiles) {
    ScratchDir dir("tga-kinds");
    const std::string photo = PhotoPpm(dir), pam = PhotoPam(dir);
    TIEBitmap few;
    Fill24(few, 37, 11, [](int32_t x, int32_t y) {
        const int32_t i = (x * 3 + y * 5 + x * y / 7) % 200;
        return CreateRGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 77));
    });
    WritePpm(few, dir / "few.ppm");
    const struct {
        const char* what;
        std::string command; // makes dir/t.tga
        int32_t bits, samples, tolerance;
        bool alpha;
    } cases[] = {
        {"ppmtotga RLE", "{ ppmtotga " + photo + " 2>/dev/null; } >", 8, 3, 0, false},
        {"ppmtotga raw", "{ ppmtotga -norle " + photo + " 2>/dev/null; } >", 8, 3, 0, false},
        {"ppmtotga grey", "{ ppmtotga -mono " + photo + " 2>/dev/null; } >", 8, 1, 0, false},
        {"ppmtotga grey raw", "{ ppmtotga -mono -norle " + photo + " 2>/dev/null; } >", 8, 1, 0, false},
        {"ppmtotga map", "{ ppmtotga -cmap " + dir / "few.ppm" + " 2>/dev/null; } >", 8, 1, 0, false},
        {"ppmtotga map raw", "{ ppmtotga -cmap -norle " + dir / "few.ppm" + " 2>/dev/null; } >", 8, 1, 0,
         false},
        {"ppmtotga 15-bit map", "{ ppmtotga -cmap16 " + dir / "few.ppm" + " 2>/dev/null; } >", 8, 1, 1,
         false},
        {"ImageMagick RLE", "convert " + photo + " -compress RLE", 8, 3, 0, false},
        {"ImageMagick raw", "convert " + photo + " -compress None", 8, 3, 0, false},
        {"ImageMagick alpha", "convert " + pam + " -compress None", 8, 4, 0, true},
        {"ImageMagick alpha RLE", "convert " + pam + " -compress RLE", 8, 4, 0, true},
        {"ImageMagick palette", "convert " + dir / "few.ppm" + " -type palette", 8, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunCommand(c.command + " " + dir / "t.tga");
        Read r(ReadBytes(dir / "t.tga"));
        EXPECT_FALSE(r.Aborting);
        const Pnm im = Magick(dir, dir / "t.tga");
        EXPECT_EQ(DifferentPixels(r.Bitmap, im, c.tolerance), 0);
        EXPECT_EQ(DifferentPixels(r.Bitmap, Netpbm(dir, dir / "t.tga"), c.tolerance), 0);
        EXPECT_EQ(r.Params.BitsPerSample, c.bits);
        EXPECT_EQ(r.Params.SamplesPerPixel, c.samples);
        EXPECT_EQ(bool(r.Mask), c.alpha);
        if (c.alpha) {
            EXPECT_EQ(DifferentAlpha(*r.Mask, im), 0);
            EXPECT_EQ(DifferentAlpha(*r.Mask, Netpbm(dir, dir / "t.tga", true)), 0);
        }
        EXPECT_EQ(r.LastPercent, 100);
    }
}

// Descriptor bit 4 mirrors rows, bit 5 reads them top-down; 16-bit samples repeat their bits (white
// stays white); a run packet may go on into the next row; a 32-bit file without alpha bits leaves the mask.
TEST(ReadTGAStream, OrientationSixteenBitsAndPackets) {
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // 2 x 2, 24 bits, file order
    const struct {
        uint8_t descriptor;
        int32_t first; // the file pixel shown at the top left
    } orientations[] = {{0x00, 2}, {0x10, 3}, {0x20, 0}, {0x30, 1}};
    for (const auto& o : orientations) {
        Read r(MakeTga(2, 2, 2, 24, o.descriptor, pixels));
        const uint8_t* p = &pixels[size_t(o.first) * 3];
        EXPECT_EQ(r.Bitmap.GetPixels(0, 0), (TRGB{p[0], p[1], p[2]})) << int(o.descriptor);
    }
    Read white(MakeTga(2, 1, 1, 16, 0, {0xFF, 0x7F}));
    EXPECT_EQ(white.Bitmap.GetPixels(0, 0), CreateRGB(255, 255, 255));
    EXPECT_EQ(white.Params.BitsPerSample, 5);
    // 3 x 2 grey, top-down: a run of 4 crosses into the second row, then 2 raw values.
    Read packets(MakeTga(11, 3, 2, 8, 0x20, {0x83, 50, 0x01, 60, 70}));
    EXPECT_FALSE(packets.Aborting);
    EXPECT_EQ(packets.Bitmap.GetPixels(2, 0), CreateRGB(50, 50, 50));
    EXPECT_EQ(packets.Bitmap.GetPixels(0, 1), CreateRGB(50, 50, 50));
    EXPECT_EQ(packets.Bitmap.GetPixels(2, 1), CreateRGB(70, 70, 70));
    EXPECT_TRUE(packets.Params.TGA_GrayLevel);
    Read noAlphaBits(MakeTga(2, 1, 1, 32, 0, {1, 2, 3, 4}));
    EXPECT_FALSE(noAlphaBits.Mask);
}

// The identification is read up to its first NUL and written with one, so it never grows; the extension
// area keeps author, job name, date, key colour, aspect and gamma.
TEST(WriteTGAStream, DescriptionAndExtensionAreaRoundTrip) {
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    params.TGA_Descriptor = "abc";
    params.TGA_Author = "An author";
    params.TGA_ImageName = std::string(60, 'j');
    TryEncodeDate(2024, 2, 29, params.TGA_Date);
    double time = 0;
    TryEncodeTime(13, 14, 15, 0, time);
    params.TGA_Date += time;
    params.TGA_Background = CreateRGB(10, 20, 30);
    params.TGA_Gamma = 2.2;
    params.TGA_AspectRatio = 0.5;
    const Bytes file = Encode(photo, params);
    EXPECT_EQ(file[0], 4);
    EXPECT_EQ(std::string(file.begin() + 18, file.begin() + 22), std::string("abc\0", 4));
    const size_t ext = file.size() - 26 - 495;
    EXPECT_EQ(file[ext + 470], 0);
    EXPECT_EQ(file[ext + 471], 10); // red, green, blue
    EXPECT_EQ(file[ext + 478] | file[ext + 479] << 8, 22000);
    EXPECT_EQ(file[ext + 480] | file[ext + 481] << 8, 10000);
    Read back(file);
    EXPECT_FALSE(back.Aborting);
    EXPECT_EQ(back.Params.TGA_Descriptor, "abc");
    EXPECT_EQ(back.Params.TGA_Author, "An author");
    EXPECT_EQ(back.Params.TGA_ImageName, std::string(40, 'j'));
    EXPECT_DOUBLE_EQ(back.Params.TGA_Date, params.TGA_Date);
    EXPECT_EQ(back.Params.TGA_Background, CreateRGB(10, 20, 30));
    EXPECT_DOUBLE_EQ(back.Params.TGA_Gamma, 2.2);
    EXPECT_DOUBLE_EQ(back.Params.TGA_AspectRatio, 0.5);
    EXPECT_EQ(Encode(back.Bitmap, back.Params).size(), file.size()); // saved again: the same size

    params.TGA_Descriptor = std::string(300, 'd');
    const Bytes longer = Encode(photo, params);
    EXPECT_EQ(longer[0], 255);
    EXPECT_EQ(Read(longer).Params.TGA_Descriptor, std::string(254, 'd'));
    // A UTF-8 text is cut between characters: 84 of the 100 three-byte suns fit.
    std::string suns;
    for (int i = 0; i < 100; ++i)
        suns += "☀";
    params.TGA_Descriptor = suns;
    EXPECT_EQ(Read(Encode(photo, params)).Params.TGA_Descriptor, suns.substr(0, 252));
}

// Every depth the writer makes is read by tgatoppm and ImageMagick as we read it back; 24 and 32-bit
// pictures, the alpha and the 1-bit and two-colour pictures come back exactly.
TEST(WriteTGAStream, NetpbmAndImageMagickReadOurFilesAsWeDo) {
    ScratchDir dir("tga-write");
    TIEBitmap photo, two, mono, twelve;
    Photo(photo);
    TwoColours(two);
    Fill24(twelve, 29, 7, [](int32_t x, int32_t y) {
        const int32_t i = (x + y * 3) % 12;
        return CreateRGB(uint8_t(i * 32 % 256), uint8_t(i / 4 * 64), uint8_t(224 - i % 4 * 32));
    });
    OneBitPicture(mono);
    TIEMask alpha;
    FillMask(alpha, 83, 61, [](int32_t x, int32_t y) { return (x * 3 + y) % 256; });
    TIEMask full;
    full.AllocateBits(83, 61, 8);
    full.Fill(255);
    full.SetFull(true);
    const struct {
        const char* what;
        TIEBitmap* picture;
        int32_t bits, samples;
        bool compressed, grey;
        TIEMask* mask;
        int32_t depth, type;
        bool exact;
    } cases[] = {
        {"24 bits RLE", &photo, 8, 3, true, false, nullptr, 24, 10, true},
        {"24 bits raw", &photo, 8, 3, false, false, nullptr, 24, 2, true},
        {"a full mask stays 24 bits", &photo, 8, 3, true, false, &full, 24, 10, true},
        {"32 bits with alpha", &photo, 8, 3, true, false, &alpha, 32, 2, true},
        {"8 bits mapped RLE", &photo, 8, 1, true, false, nullptr, 8, 9, false},
        {"8 bits mapped raw", &photo, 8, 1, false, false, nullptr, 8, 1, false},
        {"8 bits grey", &photo, 8, 1, true, true, nullptr, 8, 11, false},
        {"4 bits", &photo, 4, 1, true, false, nullptr, 4, 1, false},
        {"4 bits, 12 colours, odd width", &twelve, 4, 1, true, false, nullptr, 4, 1, true},
        {"two colours as 1 bit", &two, 1, 1, true, false, nullptr, 1, 3, false},
        {"1-bit picture", &mono, 1, 1, false, false, nullptr, 1, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIOParamsVals params;
        params.BitsPerSample = c.bits;
        params.SamplesPerPixel = c.samples;
        params.TGA_Compressed = c.compressed;
        params.TGA_GrayLevel = c.grey;
        const Bytes file = Encode(*c.picture, params, c.mask);
        ASSERT_GT(file.size(), 18u);
        EXPECT_EQ(file[2], c.type);
        EXPECT_EQ(file[16], c.depth);
        EXPECT_EQ(file[17], c.depth == 32 ? 0x28 : 0x20);
        WriteBytes(dir / "t.tga", file);
        Read back(file);
        EXPECT_FALSE(back.Aborting);
        // neither reads 1 and 4-bit files
        if (c.depth >= 8) {
            EXPECT_EQ(DifferentPixels(back.Bitmap, Netpbm(dir, dir / "t.tga", c.depth == 32)), 0);
            EXPECT_EQ(DifferentPixels(back.Bitmap, Magick(dir, dir / "t.tga")), 0);
        }
        if (c.exact) {
            EXPECT_EQ(DifferentColours(back.Bitmap, *c.picture), 0);
        }
        if (c.depth == 32) {
            ASSERT_TRUE(back.Mask);
            EXPECT_EQ(DifferentAlpha(*back.Mask, Magick(dir, dir / "t.tga")), 0);
            for (int32_t y = 0; y < 61; y += 7)
                EXPECT_EQ(back.Mask->GetPixel(40, y), alpha.GetPixel(40, y));
        }
    }
}

// The packets of one coded 24-bit row: raw packets hold at most 127 values, and the row's last value
// joins the raw packet that reaches it.
TEST(WriteTGAStream, RawPacketsHoldAtMost127ValuesAndTheLastValueJoinsTheirPacket) {
    auto distinct = [](int32_t x) { return CreateRGB(uint8_t(x), uint8_t(x >> 8), 7); };
    const struct {
        const char* what;
        int32_t width;
        std::function<TRGB(int32_t)> value;
        std::vector<int32_t> packets; // raw packets as their count, runs as minus their count
    } cases[] = {
        {"300 distinct", 300, distinct, {127, 127, 46}},
        {"128 distinct", 128, distinct, {127, 1}},
        {"127 distinct", 127, distinct, {127}},
        {"129 equal", 129, [](int32_t) { return CreateRGB(1, 2, 3); }, {-128, 1}},
        {"two, then a run", 4, [&](int32_t x) { return distinct(x < 2 ? x : 2); }, {2, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIEBitmap row;
        Fill24(row, c.width, 1, [&](int32_t x, int32_t) { return c.value(x); });
        TIOParamsVals params;
        params.TGA_Compressed = true;
        const Bytes file = Encode(row, params);
        std::vector<int32_t> packets;
        size_t at = 18 + file[0];
        for (int32_t done = 0; done < c.width && at < file.size();) {
            const uint8_t header = file[at];
            const int32_t count = header >= 128 ? header - 127 : header + 1;
            packets.push_back(header >= 128 ? -count : count);
            at += 1 + size_t(header >= 128 ? 1 : count) * 3;
            done += count;
        }
        EXPECT_EQ(packets, c.packets);
        Read back(file);
        EXPECT_EQ(DifferentColours(back.Bitmap, row), 0);
    }
}

// An 8-bit grey file holds the grey of each pixel's colour in the quantized palette.
TEST(WriteTGAStream, GreyPixelsAreTheGreysOfTheirPaletteColours) {
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 1;
    params.TGA_Compressed = false;
    params.TGA_GrayLevel = true;
    const Bytes file = Encode(photo, params);
    EXPECT_EQ(file[1], 0) << "no colour map";
    ASSERT_EQ(params.ColorMapCount, 256);
    std::vector<bool> paletteGrey(256);
    for (int32_t i = 0; i < 256; ++i)
        paletteGrey[size_t(_RGBToGray(params.ColorMap[i]))] = true;
    const size_t pixels = size_t(photo.GetWidth()) * size_t(photo.GetHeight());
    int64_t fromPalette = 0;
    for (size_t i = 0; i < pixels; ++i)
        fromPalette += paletteGrey[file[18 + file[0] + i]];
    EXPECT_EQ(fromPalette, int64_t(pixels));
}

// Saving a picture that is neither 24 nor 1-bit, or into a stream that takes fewer bytes, sets the abort
// flag.
TEST(WriteTGAStream, FailuresSetTheAbortFlag) {
    TIEBitmap grey;
    grey.Allocate(4, 4, ie8g);
    TIOParamsVals params;
    bool aborting = false;
    EXPECT_TRUE(Encode(grey, params, nullptr, &aborting).empty());
    EXPECT_TRUE(aborting);
    TIEBitmap photo;
    Photo(photo);
    aborting = false;
    Encoded(
        [&](TStream* s, TProgressRec& p) {
            iotest::FailingStream cut(s, 1000);
            WriteTGAStream(&cut, &photo, params, p, nullptr);
        },
        &aborting);
    EXPECT_TRUE(aborting);
}

TEST(TryTGA, KnownTypesAndDepthsButNoAnymap) {
    const struct {
        std::string start;
        bool tga;
    } cases[] = {{std::string("\0\0\x02", 3), true},
                 {std::string("\0\0\x04", 3), false},
                 {"P6\n", false},
                 {"P6\x0a", false},
                 {"P6\x0b", true},
                 {"P5\x0a", false}};
    for (const auto& c : cases) {
        Bytes b(30, 0);
        std::copy(c.start.begin(), c.start.end(), b.begin() + 2);
        b[2 + 16] = 24;
        TMemoryStream s;
        Fill(s, b);
        s.SetPosition(2);
        EXPECT_EQ(TryTGA(&s), c.tga) << c.start;
        EXPECT_EQ(s.GetPosition(), 2);
    }
}

// Bad types and depths, data cut short (raw and coded) and sizes the data can't hold set the abort flag;
// the rows before the damage stay, the rest is black.
TEST(ReadTGAStream, DamagedFilesSetTheAbortFlag) {
    ScratchDir dir("tga-bad");
    const std::string photo = PhotoPpm(dir);
    RunCommand("pamscale 3 " + photo + " > " + dir / "big.ppm");
    RunCommand("{ ppmtotga -norle " + dir / "big.ppm" + " 2>/dev/null; } > " + dir / "raw.tga");
    RunCommand("{ ppmtotga " + dir / "big.ppm" + " 2>/dev/null; } > " + dir / "rle.tga");
    const Bytes raw = ReadBytes(dir / "raw.tga"), rle = ReadBytes(dir / "rle.tga");
    auto half = [](const Bytes& b) { return Bytes(b.begin(), b.begin() + ptrdiff_t(b.size() / 2)); };
    Bytes huge = MakeTga(2, 65535, 65535, 24, 0, Bytes(100, 0));
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {{"raw cut in half", half(raw)},
                 {"coded cut in half", half(rle)},
                 {"65535 x 65535", huge},
                 {"type 4", MakeTga(4, 1, 1, 24, 0, Bytes(3, 0))},
                 {"depth 12", MakeTga(2, 1, 1, 12, 0, Bytes(3, 0))},
                 {"header only", Bytes(raw.begin(), raw.begin() + 10)},
                 {"empty", {}}};
    for (const auto& c : cases) {
        Read r(c.data);
        EXPECT_TRUE(r.Aborting) << c.what;
        EXPECT_LE(int64_t(r.Bitmap.GetWidth()) * r.Bitmap.GetHeight(), 249 * 183) << c.what;
    }
    Read cut(half(raw));
    TIEBitmap whole;
    ReadPpm(dir / "big.ppm", whole);
    EXPECT_EQ(cut.Bitmap.GetPixels(0, 182),
              whole.GetPixels(0, 182)); // the file's first rows are the bottom ones
    EXPECT_EQ(cut.Bitmap.GetPixels(0, 0), CreateRGB(0, 0, 0));
}
