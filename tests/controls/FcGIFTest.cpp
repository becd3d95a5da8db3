// The GIF picture class on files built byte by byte: the reader's tolerance and its errors, decoding,
// copies that share their data, the graphic control extension kept in step on writing, progress, and the
// clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/FcCommon.h"
#include "controls/FcGIF.h"
#include "platform/qt/QtClipboard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"
#include "tests/controls/IconFixtures.h"
#include "tests/controls/IecliRun.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// A 2 x 2 frame's raster data, minimum code size 2: clear, 0, 1, 2, 3, end (pixels 0, 1, 2, 3).
const std::string kRaster0123("\x02\x03\x44\x34\x05\x00", 6);
// Clear, 0, 1, then table code 6 (= 0, 1), end: pixels 0, 1, 0, 1.
const std::string kRasterTableCode("\x02\x02\x44\x5C\x00", 5);

// Header and logical screen descriptor; a global table of 2^Bits entries (entry i = i, 2i, 3i) when
// Bits > 0; entries 0 to 3 are red, green, blue and white.
std::string Header(const std::string& Version = "GIF89a", int Bits = 2, int W = 2, int H = 2) {
    std::string s = Version;
    // Width and height go out low byte first, so a width of 300 becomes the bytes 0x2C, 0x01.
    s += char(W & 0xFF), s += char(W >> 8), s += char(H & 0xFF), s += char(H >> 8);
    // The packed byte sets the global table flag 0x80 with a size field of Bits - 1, so Bits = 2
    // gives 0x81 and four entries. Bits = 0 gives 0 and no table at all. The background index and
    // aspect bytes are always zero.
    s += char(Bits > 0 ? 0x80 | (Bits - 1) : 0), s += '\0', s += '\0';
    // The loop writes 2^Bits entries of three bytes each, so Bits = 8 writes 256 entries, or 768
    // bytes, after the 13-byte header.
    for (int i = 0; Bits > 0 && i < (1 << Bits); ++i) {
        // Only indices 0 to 3 use these fixed colours. From index 4 on, each byte is i * (c + 1)
        // masked to 8 bits, so index 100 gives 100, 200, 44.
        static const unsigned char first[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int c = 0; c < 3; ++c)
            s += char(i < 4 ? first[i][c] : (i * (c + 1)) & 0xFF);
    }
    return s;
}

// The descriptor starts with ',' and then writes Left, Top, W and H low byte first. The packed
// byte comes next, where 0x40 is the interlace flag used below. No local table bytes are written:
// the raster follows the packed byte directly.
std::string Image(const std::string& Raster = kRaster0123, int W = 2, int H = 2, int Packed = 0, int Left = 0,
                  int Top = 0) {
    std::string s = ",";
    for (int v : {Left, Top, W, H})
        s += char(v & 0xFF), s += char(v >> 8);
    s += char(Packed);
    return s + Raster;
}

// A graphic control extension: transparency flag and index, delay in hundredths, disposal.
std::string Control(bool Transparent, int Index, int Delay = 0, int Disposal = 0) {
    // This is the extension introducer, the graphic control label and its block size of 4.
    std::string s("!\xF9\x04", 3);
    // Disposal sits in bits 2 to 4 and transparency in bit 0, so disposal 2 with transparency
    // gives 0x09. The delay is written low byte first, in hundredths.
    s += char((Disposal << 2) | (Transparent ? 1 : 0)), s += char(Delay & 0xFF), s += char(Delay >> 8);
    // The transparent index comes next, and a zero block terminator closes the extension.
    s += char(Index), s += '\0';
    return s;
}

std::string Comment(const std::string& Text) {
    // The text goes out as a single sub-block whose length is one byte, so only texts of up to 255
    // bytes give a well-formed block.
    return std::string("!\xFE", 2) + char(Text.size()) + Text + std::string(1, '\0');
}

// SizeByte is normally 11, the id plus authentication code. The looping test passes 10 to see the
// reader refuse a wrong size.
std::string Loop(const std::string& Id, int Count, int SizeByte = 11) {
    std::string s("!\xFF", 2);
    // The loop sub-block is a length of 3 and the byte 1, then Count low byte first, so 0xFFFF
    // becomes FF FF. A zero terminator follows.
    s += char(SizeByte) + Id + std::string("\x03\x01", 2) + char(Count & 0xFF) + char(Count >> 8) + '\0';
    return s;
}

void Load(TGIFImage& Image, const std::string& Bytes) {
    TMemoryStream s;
    s.WriteBuffer(Bytes.data(), int32_t(Bytes.size()));
    // The stream is rewound after writing; otherwise LoadFromStream would start at its end and
    // find an empty stream.
    s.SetPosition(0);
    Image.LoadFromStream(&s);
}

// Returns the exception's message, or an empty string when F returns normally. Tests therefore
// compare against "" for success. Exceptions not derived from std::exception are not caught here.
std::string ErrorOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

std::string Saved(TGIFImage& Image) {
    TMemoryStream s;
    Image.SaveToStream(&s);
    // Takes the stream's whole memory, GetSize bytes from its start, as the written file.
    return std::string(static_cast<const char*>(s.GetMemory()), size_t(s.GetSize()));
}

} // namespace

TEST(TGIFImage, ReadsToleratedVariationsAndRefusesWhatItMust) {
    const std::string h = Header(), img = Image();
    // In these cases the version is matched without regard to case, zero bytes between blocks are
    // skipped, and a missing trailer is accepted. A stray byte after an image ends the read
    // quietly with the frames so far. After an extension, a stray byte raises a read error unless
    // it is the stream's last byte.
    struct Case {
        const char* what;
        std::string bytes;
        std::string error; // empty: loads
        // This is the frame count after the load, whether it succeeded or threw. Frames read
        // before an error remain, as in the case that fails after one image.
        int frames;
    } cases[] = {
        {"empty stream", "", "", 0},
        {"version in capitals", Header("GIF89A") + img + ";", "", 1},
        {"87a", Header("gif87a") + img + ";", "", 1},
        {"unknown version", Header("GIF90a") + img + ";", "Unknown GIF version", 0},
        {"wrong signature", Header("JIF89a") + img + ";", "Unknown GIF version", 0},
        {"zero bytes between blocks, no trailer", h + std::string(3, '\0') + img + std::string(2, '\0') + img,
         "", 2},
        {"unknown extension label", h + std::string("!\xF0\x00", 3) + img, "Unrecognized extension block: f0",
         0},
        {"stray byte after an image ends quietly", h + img + "X" + img, "", 1},
        {"stray byte after an extension", h + Control(false, 0) + "X" + img, "Stream read error", 0},
        {"stray byte after an extension, after an image", h + img + Control(false, 0) + "X" + img,
         "Stream read error", 1},
        {"stray last byte after an extension", h + img + Control(false, 0) + "X", "", 1},
        {"first frame cut short", h + Image(std::string("\x02\x0A\x44\x34", 4)), "Stream read error", 0},
    };
    for (const Case& c : cases) {
        // A fresh image for each case keeps frames from one case from counting in the next.
        TGIFImage image;
        EXPECT_EQ(ErrorOf([&] { Load(image, c.bytes); }), c.error) << c.what;
        EXPECT_EQ(image.GetFrameCount(), c.frames) << c.what;
    }
}

TEST(TGIFImage, DecodesPixelsAndInterlacedRowsAndCodesBelowTheTableSize) {
    TGIFImage image;
    Load(image, Header() + Image() + ";");
    // FrameBitmap decodes the frame's raster at this point; the load itself only parses it.
    TBitmap* b = image.GetFrame(0)->FrameBitmap();
    EXPECT_EQ(b->GetHandleType(), bmDDB) << "a decoded 2-bit frame becomes device-dependent";
    // These are Header's first four table entries: full red, full green (clLime), full blue and
    // white.
    const TColor expected[4] = {clRed, clLime, clBlue, clWhite};
    // Pixel i of the 2-wide frame sits at (i % 2, i / 2), so pixel 2 is at (0, 1) and must be
    // blue.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b->GetCanvas()->GetPixels(i % 2, i / 2), expected[i]) << i;

    // 4 rows interlaced: rows arrive in the order 0, 2, 1, 3 (pass 2 starting at 4 is skipped).
    TGIFImage inter;
    // The image is 1 pixel wide and 4 high, with packed byte 0x40 setting the interlace flag.
    Load(inter, Header("GIF89a", 2, 1, 4) + Image(kRaster0123, 1, 4, 0x40) + ";");
    TBitmap* ib = inter.GetFrame(0)->FrameBitmap();
    // The pixels 0, 1, 2, 3 land on rows 0, 2, 1, 3. Row 1 therefore gets the third pixel, blue,
    // and row 2 gets the second, lime.
    const TColor rows[4] = {clRed, clBlue, clLime, clWhite};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(ib->GetCanvas()->GetPixels(0, y), rows[y]) << y;

    // A minimum code size of 2 under a 256-entry table: code 6 is a table entry, not pixel 6.
    TGIFImage wide;
    // Header with Bits = 8 writes a 256-entry table, but the raster keeps its own minimum code
    // size of 2. That makes clear, end and the first free code 4, 5 and 6.
    Load(wide, Header("GIF89a", 8) + Image(kRasterTableCode) + ";");
    TBitmap* wb = wide.GetFrame(0)->FrameBitmap();
    // The second row comes wholly from code 6, which expands to 0, 1 and gives red then lime.
    EXPECT_EQ(wb->GetCanvas()->GetPixels(0, 1), clRed);
    EXPECT_EQ(wb->GetCanvas()->GetPixels(1, 1), clLime);

    // A 1-bit frame stays a device-independent bitmap.
    TGIFImage mono;
    Load(mono, Header("GIF89a", 1) + Image() + ";");
    EXPECT_EQ(mono.GetFrame(0)->FrameBitmap()->GetHandleType(), bmDIB);
}

// Random code streams of every kind (the next free code, codes past it, clear and end codes anywhere,
// data that runs out, long strings that fill the table, interlaced rows, code sizes out of range) decode
// to the Python model's pixels, or fail where it does.
TEST(TGIFImage, DecodesRandomCodeStreamsAsTheModel) {
    // TempDir holds the generated files for this test only.
    TempDir d;
    constexpr int kCases = 150;
    // The script gets its arguments as given here, with kCases and the directory last. A non-zero
    // exit status stops the test before any file is read.
    ASSERT_EQ(iecli_run::Shell(iecli_run::Python("gif_raster.py") + " decodes 29 " + std::to_string(kCases) + " " +
                               d.Path()),
              0);
    // Each case n is a pair of files, n.gif to load and n.txt with the expected outcome.
    for (int n = 0; n < kCases; ++n) {
        const std::string name = std::to_string(n), expected = d.Read(name + ".txt");
        TGIFImage image;
        const std::string error = ErrorOf([&] { Load(image, d.Read(name + ".gif")); });
        // When the model failed, the reader must fail as well, and with the read error rather than
        // any other message.
        if (expected == "error\n") {
            EXPECT_EQ(error, "Stream read error") << name;
            continue;
        }
        ASSERT_EQ(error, "") << name;
        TBitmap* b = image.GetFrame(0)->FrameBitmap();
        // The text after its first seven characters holds two hex digits per pixel, in row order.
        const std::string hex = expected.substr(7);
        for (int32_t y = 0, k = 0; y < b->GetHeight(); ++y)
            for (int32_t x = 0; x < b->GetWidth(); ++x, ++k) {
                // k counts pixels row by row, so pixel k's digits start at offset 2k.
                const int i = std::stoi(hex.substr(size_t(k) * 2, 2), nullptr, 16);
                // This is the expected colour for palette index i: red i, green (i * 7 + 3) & 255,
                // blue 255 - i, in TColor's red-low byte order. For i = 2 that gives red 2, green
                // 17, blue 253.
                const TColor color = TColor(i | ((i * 7 + 3) & 255) << 8 | (255 - i) << 16);
                if (b->GetCanvas()->GetPixels(x, y) != color) {
                    ADD_FAILURE() << "case " << name << " differs first at " << x << "," << y;
                    // Setting y to the height ends the outer loop once the inner break runs, so
                    // each case reports only its first differing pixel.
                    y = b->GetHeight();
                    break;
                }
            }
    }
}

TEST(TGIFImage, ExtensionsGiveLoopingCommentsTransparencyAndDelays) {
    TGIFImage image;
    // The stream holds a loop block, then a control with index 2, delay 7 and disposal 2, then a
    // comment before frame 0. A control is then cut off by a plain text block (label 1, 12 bytes)
    // before frame 1, which has width and height 0. Next comes a control with index 9 before frame
    // 2, and two comments after the last frame.
    Load(image, Header() + Loop("NETSCAPE2.0", 0xFFFF) + Control(true, 2, 7, 2) + Comment("first") + Image() +
                    Control(true, 1) + std::string("!\x01\x0C", 3) + std::string(12, 'p') +
                    std::string(1, '\0') + Image(kRaster0123, 0, 0) + Control(true, 9) + Image() +
                    Comment("one") + Comment("two") + ";");
    EXPECT_TRUE(image.GetLooping());
    // A loop count of 0xFFFF reads back as 30000.
    EXPECT_EQ(image.GetRepeatCount(), 30000);
    ASSERT_EQ(image.GetFrameCount(), 3);
    TGIFFrame* f0 = image.GetFrame(0);
    // Index 2 in Header's table is blue.
    EXPECT_EQ(f0->GetTransparentColor(), clBlue);
    // A delay of 7 hundredths reads back as 70, so GetDelay is in milliseconds.
    EXPECT_EQ(f0->GetDelay(), 70);
    EXPECT_EQ(f0->GetDisposalMethod(), 2);
    // The two kept extensions are frame 0's control and its comment.
    ASSERT_EQ(f0->GetExtensions().size(), 2u) << "the loop block is not kept with the frame";
    ASSERT_NE(f0->GetComment(), nullptr);
    EXPECT_EQ(f0->GetComment()->Get(0), "first");
    TGIFFrame* f1 = image.GetFrame(1);
    EXPECT_EQ(f1->GetTransparentColor(), clNone) << "a plain text block discards the control before it";
    EXPECT_TRUE(f1->GetExtensions().empty());
    EXPECT_EQ(f1->GetImage()->Width, 2) << "a width of 0 takes the screen's";
    // Index 9 lies past Header's 4-entry table and gives no transparent colour.
    EXPECT_EQ(image.GetFrame(2)->GetTransparentColor(), clNone) << "an index beyond the table";
    // Comments after the last frame belong to the image. The "\r\n\r\n" entry between them shows
    // how two separate comment blocks are joined.
    ASSERT_EQ(image.GetComment()->GetCount(), 3);
    EXPECT_EQ(image.GetComment()->Get(0), "one");
    EXPECT_EQ(image.GetComment()->Get(1), "\r\n\r\n");
    EXPECT_EQ(image.GetComment()->Get(2), "two");

    // ANIMEXTS1.0 is accepted as a loop id. A size byte of 10, or the id NETSCAPE2.1, makes the
    // block not count as looping.
    for (const auto& [id, sizeByte, loops] : std::vector<std::tuple<std::string, int, bool>>{
             {"ANIMEXTS1.0", 11, true}, {"NETSCAPE2.0", 10, false}, {"NETSCAPE2.1", 11, false}}) {
        TGIFImage other;
        Load(other, Header() + Loop(id, 5, sizeByte) + Image() + ";");
        EXPECT_EQ(other.GetLooping(), loops) << id << " " << sizeByte;
    }
}

TEST(TGIFImage, AFrameCutShortIsKeptCorruptedUntilDecoded) {
    TGIFImage image;
    const std::string cut = Header() + Image() + Image(std::string("\x02\x0A\x44\x34", 4));
    TMemoryStream s;
    s.WriteBuffer(cut.data(), int32_t(cut.size()));
    s.SetPosition(0);
    // With these arguments the parse does not raise for the short second frame; it is kept and
    // flagged as corrupted instead.
    image.ParseStream(s.GetSize(), &s, false);
    ASSERT_EQ(image.GetFrameCount(), 2);
    EXPECT_FALSE(image.GetFrame(0)->GetCorrupted());
    EXPECT_TRUE(image.GetFrame(1)->GetCorrupted());
    EXPECT_EQ(image.GetFrame(1)->GetImage()->ImageData->GetSize(), 1) << "the partial sub-block is left out";
    // The error appears only when the corrupted frame is decoded.
    EXPECT_EQ(ErrorOf([&] { image.GetFrame(1)->FrameBitmap(); }), "Stream read error");
    // From where the cut raster began, the output holds only what was kept of it and then the
    // trailer.
    EXPECT_EQ(Saved(image).substr(cut.size() - 4), std::string("\x02;", 2))
        << "saved again, and with the raster data as kept, although the frame cannot be decoded";
    TGIFImage copy;
    // Assign copies corrupted frames as well.
    copy.Assign(&image);
    EXPECT_EQ(copy.GetFrameCount(), 2);

    // Cut after the end code: the frame decodes and is written back as read, without a terminator.
    const std::string tail = Header() + Image(std::string("\x02\x03\x44\x34\x05\x0A\x01", 7));
    TGIFImage cutTail;
    Load(cutTail, tail);
    EXPECT_TRUE(cutTail.GetFrame(0)->GetCorrupted());
    // The pixels were complete before the data ran out, so decoding still gives every pixel.
    EXPECT_EQ(cutTail.GetFrame(0)->FrameBitmap()->GetCanvas()->GetPixels(1, 1), clWhite);
    // Offset 13 skips the 6-byte version and the 7-byte screen descriptor. The rest matches the
    // input without its last two bytes, followed by a trailer.
    EXPECT_EQ(Saved(cutTail).substr(13), tail.substr(13, tail.size() - 15) + ";");
}

TEST(TGIFImage, RefusesFramesPastTheBitmapCapAndLengthsPastTheStream) {
    TGIFImage image;
    // The second frame claims 65535 x 4097 pixels, about 268 million. The load accepts it, but
    // decoding it is refused.
    Load(image, Header() + Image() + Image(kRaster0123, 0xFFFF, 0x1001) + ";");
    EXPECT_EQ(ErrorOf([&] { image.GetFrame(1)->FrameBitmap(); }), "GIF encoded data is corrupt");

    TMemoryStream data;
    // ReadData expects a 4-byte length and then that many GIF bytes. Here 2^30 is claimed while
    // only 6 bytes follow.
    const uint32_t claimed = 1u << 30;
    data.WriteBuffer(&claimed, 4);
    data.WriteBuffer("GIF89a", 6);
    data.SetPosition(0);
    EXPECT_EQ(ErrorOf([&] { image.ReadData(&data); }), "Stream read error");
}

TEST(TGIFImage, ALengthPastTheDataIsRefusedBeforeAnythingIsReadForIt) {
    // Records the reads asked of it: a reader that trusted the length would ask for all of it.
    class TWatchedStream : public TMemoryStream {
      public:
        // The override remembers the largest Count asked for, then reads as usual.
        int32_t Read(void* Buffer, int32_t Count) override {
            Largest = std::max(Largest, Count);
            return TMemoryStream::Read(Buffer, Count);
        }
        int32_t Largest = 0;
    };
    // Each claim exceeds the 10 bytes present; 11 exceeds them by just one.
    for (uint32_t claimed : {11u, 1u << 30, 0xFFFFFFFFu}) {
        TWatchedStream data;
        data.WriteBuffer(&claimed, 4);
        data.WriteBuffer("GIF89a;xyz", 10);
        data.SetPosition(0);
        TGIFImage image;
        EXPECT_EQ(ErrorOf([&] { image.ReadData(&data); }), "Stream read error") << claimed;
        // The largest read being 4 shows that only the length itself was read. The claim was
        // refused against what remains in the stream before any buffer of that size was asked for.
        EXPECT_EQ(data.Largest, 4) << claimed;
        EXPECT_EQ(image.GetFrameCount(), 0);
    }
}

TEST(TGIFImage, CopiesShareTheirDataAndTheSizeIsFixed) {
    TGIFImage a;
    Load(a, Header() + Image() + Image() + ";");
    TGIFImage b;
    // Assign shares a's data instead of copying it: the image object and each frame's image are
    // the same pointers.
    b.Assign(&a);
    EXPECT_TRUE(b.Equals(&a));
    EXPECT_EQ(b.GetImage(), a.GetImage());
    ASSERT_EQ(b.GetFrameCount(), 2);
    EXPECT_EQ(b.GetFrame(1)->GetImage(), a.GetFrame(1)->GetImage());
    // With two holders of the shared data, the count is 2.
    EXPECT_EQ(a.GetImage()->GetRefCount(), 2);
    // ResetImage detaches b from the shared data, which brings the counts of a's image and its
    // frames back to 1.
    b.ResetImage();
    EXPECT_FALSE(b.Equals(&a));
    EXPECT_EQ(a.GetImage()->GetRefCount(), 1);
    EXPECT_EQ(a.GetFrame(1)->GetImage()->GetRefCount(), 1);

    TBitmap x(3, 2), y(3, 2), z(3, 3);
    // The bitmaps x and y are both 3 x 2 and compare equal; z differs in height.
    EXPECT_TRUE(x.Equals(&y)) << "other graphics compare by their stream";
    EXPECT_FALSE(x.Equals(&z));
    EXPECT_FALSE(x.Equals(&a));

    TPicture picture;
    picture.SetGraphic(&a);
    // SetGraphic must make a TGIFImage for the copy to compare equal to a.
    EXPECT_TRUE(picture.GetGraphic()->Equals(&a)) << "the picture copies through the class's own constructor";

    EXPECT_EQ(ErrorOf([&] { a.SetWidth(5); }), "Cannot change the Size of a GIF image");
    EXPECT_EQ(ErrorOf([&] { a.SetHeight(5); }), "Cannot change the Size of a GIF image");

    TGIFImage undecoded;
    TMemoryStream s;
    const std::string bytes = Header() + Image() + ";";
    s.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    s.SetPosition(0);
    // ParseStream leaves the frame undecoded, with no bitmap until one is asked for.
    undecoded.ParseStream(s.GetSize(), &s, false);
    EXPECT_FALSE(undecoded.GetFrame(0)->HasBitmap());
    // Emptying the raster data makes the width read 0. It also keeps the width query from creating
    // a bitmap.
    undecoded.GetFrame(0)->GetImage()->ImageData->SetSize(0);
    EXPECT_EQ(undecoded.GetWidth(), 0);
    EXPECT_FALSE(undecoded.GetFrame(0)->HasBitmap()) << "a frame without data is not decoded";
}

TEST(TGIFImage, WritingKeepsTheControlExtensionInStep) {
    TBitmap mono;
    mono.SetPixelFormat(pf1bit);
    // This is a 1-bit, 3 x 2 bitmap, so the frame's table has two entries.
    mono.SetSize(3, 2);
    TGIFImage image;
    // AppendFrame returns the new frame's index.
    TGIFFrame* f = image.GetFrame(image.AppendFrame(&mono));
    f->SetDelay(25);
    f->SetTransparentColor(clRed); // not in a black and white table
    f->GetComment(true)->Add(std::string(300, 'c'));
    f->GetComment(true)->Add("");
    // Before saving, the version reads 1; the saved header is nonetheless 89a because the frame
    // has extensions.
    EXPECT_EQ(image.GetVersion(), 1);
    const std::string gif = Saved(image);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a") << "a frame with extensions makes the file 89a";
    // Offset 10 is the screen's packed byte, after the 6-byte version and 4 size bytes. 0x80 sets
    // the table flag with a size field of 0, giving 2 entries.
    EXPECT_EQ(uint8_t(gif[10]), 0x80) << "a global table of 2 entries, 1 bit";
    // Offset 19 is 13 header bytes plus the 2-entry table of 6 bytes. The comment's first
    // sub-block has length 0xFF.
    EXPECT_EQ(gif.substr(19, 4), std::string("!\xFE\xFF"
                                             "c",
                                             4))
        << "a comment line cut to 255 bytes";
    // The 255 data bytes run from offset 22 to 276, so offset 277 is the block terminator. No
    // sub-block is written for the empty line.
    EXPECT_EQ(uint8_t(gif[23 + 254]), 0) << "the empty line is dropped";
    // The control block follows at 278. 25 ms divided by 10 is 2.5, and the fraction is dropped,
    // giving 2 hundredths.
    EXPECT_EQ(gif.substr(278, 8), std::string("!\xF9\x04\x00\x02\x00\x00\x00", 8))
        << "delay 25 ms as 2 hundredths, transparency flag clear";
    // The control takes 8 bytes up to 285 and the image descriptor 10 from 286, so offset 296 is
    // the minimum code size. GIF allows no minimum below 2.
    EXPECT_EQ(uint8_t(gif[286 + 10]), 2) << "1 bit codes from a minimum code size of 2";
    EXPECT_EQ(image.GetFrame(0)->GetImage()->BitsPerPixel, 1);

    f->SetTransparentColor(clWhite);
    f->SetDisposalMethod(3);
    const std::string again = Saved(image);
    // The packed byte 0x0D is disposal 3 shifted by 2 (12) plus the transparency flag. White is
    // written as index 1 of the two-entry table.
    EXPECT_EQ(again.substr(278, 8), std::string("!\xF9\x04\x0D\x02\x00\x01\x00", 8));

    TBitmap deep;
    // An 8-bit 4 x 4 bitmap, appended twice below, gives two frames with 256-entry tables.
    deep.SetPixelFormat(pf8bit);
    deep.SetSize(4, 4);
    TGIFImage two;
    two.AppendFrame(&deep);
    two.AppendFrame(&deep);
    two.SetLooping(true);
    two.SetRepeatCount(0x0102);
    const std::string both = Saved(two);
    EXPECT_FALSE(two.GetFrame(0)->GetLocalColors()) << "the first frame encoded defines the global table";
    EXPECT_TRUE(two.GetFrame(1)->GetLocalColors());
    EXPECT_EQ(two.GetFrame(1)->GetImage()->ColorTable.Count, 256);
    // The repeat count 0x0102 goes out low byte first, as 02 01, after the sub-block's 03 01.
    EXPECT_NE(both.find(std::string("NETSCAPE2.0\x03\x01\x02\x01", 15)), std::string::npos);

    TGIFImage one;
    one.AppendFrame(&deep);
    one.SetLooping(true);
    // Looping is set, but with one frame no loop block is written.
    EXPECT_EQ(Saved(one).find("NETSCAPE"), std::string::npos) << "one frame writes no loop block";
    TGIFImage none;
    // An image with no frames refuses to save.
    EXPECT_EQ(ErrorOf([&] { Saved(none); }), "No GIF Data to write");
}

TEST(TGIFImage, DataPropertyRoundTripsWithItsLength) {
    TGIFImage a;
    Load(a, Header() + Image() + ";");
    TMemoryStream data;
    // WriteData puts a 4-byte length in front of the GIF bytes.
    a.WriteData(&data);
    uint32_t length = 0;
    data.SetPosition(0);
    data.ReadBuffer(&length, 4);
    // The length counts only the bytes after itself.
    EXPECT_EQ(int64_t(length) + 4, data.GetSize());
    data.SetPosition(0);
    TGIFImage b;
    b.ReadData(&data);
    ASSERT_EQ(b.GetFrameCount(), 1);
    EXPECT_EQ(b.GetFrame(0)->FrameBitmap()->GetCanvas()->GetPixels(1, 1), clWhite);
}

TEST(TGIFImage, ReportsDecodingProgressAndItsFailure) {
    struct Report {
        TProgressStage stage;
        int percent;
        std::string msg;
    };
    std::vector<Report> reports;
    TGIFImage image;
    // Every report must come from the image and none asks for a redraw; each report is kept for
    // the checks below.
    image.OnProgress = [&](TObject* Sender, TProgressStage Stage, uint8_t Percent, bool Redraw, const TRect&,
                           const std::string& Msg) {
        EXPECT_EQ(Sender, &image);
        EXPECT_FALSE(Redraw);
        reports.push_back({Stage, Percent, Msg});
    };
    Load(image, Header() + Image() + ";");
    // A good load reports at least starting, one running step and ending, with the ending at 100
    // percent.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().stage, psStarting);
    EXPECT_EQ(reports[1].stage, psRunning);
    EXPECT_EQ(reports.back().stage, psEnding);
    EXPECT_EQ(reports.back().percent, 100);

    reports.clear();
    // The failed load still ends its reports, with 0 percent and the error's message.
    EXPECT_EQ(ErrorOf([&] { Load(image, Header() + Image(std::string("\x02\x0A\x44\x34", 4))); }),
              "Stream read error");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().stage, psEnding);
    EXPECT_EQ(reports.back().percent, 0);
    EXPECT_EQ(reports.back().msg, "Stream read error");
}

TEST(TGIFImage, FramesFromOtherGraphicsAndBackToBitmaps) {
    // A bitmap cannot copy an icon: it is drawn over magenta instead, which shows where its mask hides
    // the first two columns.
    TIcon icon;
    const icon_fixtures::Bytes ico = icon_fixtures::Ico(5, 3, 32, 1);
    TMemoryStream s;
    s.WriteBuffer(ico.data(), int32_t(ico.size()));
    s.SetPosition(0);
    // The 5 x 3 icon loads from fixture bytes.
    icon.LoadFromStream(&s);
    TGIFImage image;
    TGIFFrame* f = image.GetFrame(image.AppendFrame(&icon));
    TBitmap* b = f->FrameBitmap();
    EXPECT_EQ(b->GetWidth(), 5);
    // Pixel (0, 1) is in a masked column, so it shows the magenta the icon was drawn over.
    EXPECT_EQ(b->GetCanvas()->GetPixels(0, 1), clFuchsia);
    // The frame takes magenta as its transparent colour.
    EXPECT_EQ(f->GetTransparentColor(), clFuchsia);
    EXPECT_EQ(image.GetScreenWidth(), 5) << "the screen follows the frames";

    TBitmap back;
    // Assigning the GIF to a bitmap carries over the transparency and its colour.
    back.Assign(&image);
    EXPECT_EQ(back.GetWidth(), 5);
    EXPECT_TRUE(back.GetTransparent());
    EXPECT_EQ(back.GetTransparentColor(), clFuchsia);
}

TEST(TGIFImage, IsRegisteredForGifFilesAndTheClipboardFormat) {
    // The registrations have to be made before the format, filter and clipboard lookups below can
    // find the class.
    RegisterControlResources();
    EXPECT_TRUE(TPicture::FileFormatClass("GIF") == TGraphicClass::Of<TGIFImage>());
    EXPECT_NE(TPicture::GraphicFilter().find("|CompuServe GIF Image (*.gif)|*.gif"), std::string::npos);
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_GIF()));
}

namespace {

// The clipboard for one step of a test, closed again however the step ends.
struct OpenedClipboard {
    // The result is checked with EXPECT, so a failed open is reported without ending the test.
    OpenedClipboard() { EXPECT_TRUE(OpenClipboard(nullptr)); }
    // The destructor closes the clipboard however the step ends, including when an exception
    // leaves it.
    ~OpenedClipboard() { CloseClipboard(); }
};

// Copies Graphic as a program does: the clipboard emptied, the graphic's own item placed.
UINT Copy(TGraphic& Graphic) {
    OpenedClipboard open;
    EmptyClipboard();
    UINT format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    // SaveToClipboardFormat fills in the format, handle and palette. It may leave data null, as it
    // does for an image without frames.
    Graphic.SaveToClipboardFormat(format, data, palette);
    // The handle is placed only when there is one; once placed, under the Windows clipboard rules,
    // it is owned by the clipboard.
    if (data) SetClipboardData(format, data);
    return format;
}

void Paste(TGraphic& Graphic) {
    OpenedClipboard open;
    // Only CF_DIB is asked for here. The tests show that GIF data on the clipboard is read
    // alongside it.
    Graphic.LoadFromClipboardFormat(CF_DIB, GetClipboardData(CF_DIB), nullptr);
}

std::string ClipboardGif() {
    // This reads the raw bytes the clipboard holds under the image/gif MIME type.
    const std::vector<uint8_t> bytes = platform::qt::ClipboardBytes("image/gif");
    return std::string(bytes.begin(), bytes.end());
}

std::vector<TColor> Pixels(TGIFFrame* Frame) {
    std::vector<TColor> pixels;
    // FrameBitmap decodes the frame when it has no bitmap yet, so this also checks frames that
    // were left undecoded.
    TBitmap* b = Frame->FrameBitmap();
    for (int32_t y = 0; y < b->GetHeight(); ++y)
        for (int32_t x = 0; x < b->GetWidth(); ++x)
            pixels.push_back(b->GetCanvas()->GetPixels(x, y));
    return pixels;
}

// A bitmap's packed DIB, as the clipboard holds it.
std::vector<uint8_t> DibOf(TBitmap& Bitmap) {
    UINT format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    Bitmap.SaveToClipboardFormat(format, data, palette);
    // The handle is never placed on the clipboard, so after copying its GlobalSize bytes it is
    // freed here.
    const auto* p = static_cast<const uint8_t*>(GlobalLock(data));
    std::vector<uint8_t> dib(p, p + GlobalSize(data));
    GlobalUnlock(data);
    GlobalFree(data);
    return dib;
}

// kFrame1 is kRasterTableCode's pixels 0, 1, 0, 1 in Header's colours.
const std::vector<TColor> kFrame0{clRed, clLime, clBlue, clWhite}, kFrame1{clRed, clLime, clRed, clLime};

} // namespace

TEST(TGIFImage, CopiedThroughTheClipboardAsThePlainFileAndFrameZerosBitmap) {
    const std::string file = Header() + Image() + Image(kRasterTableCode) + ";";
    TGIFImage source;
    Load(source, file);
    // The format returned is CF_DIB, while the GIF file is placed under image/gif as well.
    EXPECT_EQ(Copy(source), CF_DIB) << "the arguments carry frame 0's bitmap";
    EXPECT_EQ(ClipboardGif(), Saved(source)) << "other programs get the GIF file, no length in front";
    EXPECT_EQ(ClipboardGif().substr(0, 6), "GIF89a");

    TGIFImage pasted;
    Paste(pasted);
    ASSERT_EQ(pasted.GetFrameCount(), 2);
    EXPECT_EQ(pasted.GetCurrentFrame(), 0);
    // Frame 0 gets its bitmap straight from the clipboard's DIB, without decoding.
    EXPECT_TRUE(pasted.GetFrame(0)->HasBitmap()) << "frame 0 takes the clipboard's bitmap";
    EXPECT_FALSE(pasted.GetFrame(1)->HasBitmap()) << "the others are not decoded";
    EXPECT_EQ(Pixels(pasted.GetFrame(0)), kFrame0);
    EXPECT_EQ(Pixels(pasted.GetFrame(1)), kFrame1);
    // Saving the pasted image gives the source's bytes exactly, so nothing is lost through the
    // clipboard.
    EXPECT_EQ(Saved(pasted), Saved(source));

    // A GIF file that another program placed, without any picture beside it.
    platform::qt::SetClipboardContents({{"image/gif", std::vector<uint8_t>(file.begin(), file.end())}}, {});
    TGIFImage other;
    Paste(other);
    ASSERT_EQ(other.GetFrameCount(), 2);
    // Without a DIB beside the file, frame 0 has no bitmap until it is decoded.
    EXPECT_FALSE(other.GetFrame(0)->HasBitmap());
    EXPECT_EQ(Pixels(other.GetFrame(0)), kFrame0);
    EXPECT_EQ(Pixels(other.GetFrame(1)), kFrame1);

    // Another program offers the picture as shown beside the file: the screen around a smaller frame, or a
    // transparent frame's pixels filled. Frame 0 is decoded from its data then.
    TBitmap shown(4, 3);
    // The shown picture is a 4 x 3 gray DIB, as big as the screen but unlike frame 0's 2 x 2
    // pixels.
    shown.GetCanvas()->GetBrush()->SetColor(clGray);
    shown.GetCanvas()->FillRect({0, 0, 4, 3});
    const std::vector<uint8_t> shownDib = DibOf(shown);
    TBitmap sameSize(2, 2);
    const struct {
        const char* what;
        std::string file;
        std::vector<uint8_t> dib;
    } shownBeside[] = {
        {"frame smaller than the screen", Header("GIF89a", 2, 4, 3) + Image() + ";", shownDib},
        {"transparent frame", Header() + Control(true, 3) + Image() + ";", DibOf(sameSize)},
    };
    // In both cases the DIB does not match the frame, so frame 0 is left undecoded and its pixels
    // come from its raster.
    for (const auto& c : shownBeside) {
        platform::qt::SetClipboardContents(
            {{"image/gif", std::vector<uint8_t>(c.file.begin(), c.file.end())}}, c.dib);
        TGIFImage shownImage;
        Paste(shownImage);
        ASSERT_EQ(shownImage.GetFrameCount(), 1) << c.what;
        EXPECT_FALSE(shownImage.GetFrame(0)->HasBitmap()) << c.what;
        EXPECT_EQ(Pixels(shownImage.GetFrame(0)), kFrame0) << c.what;
    }

    // A file that fails to read leaves the read error and no frames.
    const std::string cut = file.substr(0, 10);
    platform::qt::SetClipboardContents({{"image/gif", std::vector<uint8_t>(cut.begin(), cut.end())}}, {});
    TGIFImage broken;
    // The read error propagates out of Paste.
    EXPECT_EQ(ErrorOf([&] { Paste(broken); }), "Stream read error");
    EXPECT_EQ(broken.GetFrameCount(), 0);
}

TEST(TGIFImage, ClipboardWithoutGifDataAndFramesWithoutRasterData) {
    // Frames made from bitmaps hold no raster data yet: only the bitmap goes to the clipboard.
    TBitmap bitmap(3, 2);
    bitmap.GetCanvas()->GetBrush()->SetColor(clYellow);
    // The frame is a solid yellow 3 x 2 bitmap.
    bitmap.GetCanvas()->FillRect({0, 0, 3, 2});
    TGIFImage made;
    made.AppendFrame(&bitmap);
    EXPECT_EQ(Copy(made), CF_DIB);
    // With no raster data to save, no GIF bytes are offered.
    EXPECT_FALSE(platform::qt::ClipboardHasMimeType("image/gif"));

    // Without GIF data the clipboard's bitmap becomes the image's one frame.
    TGIFImage pasted;
    Paste(pasted);
    // Pasting from the DIB alone gives a single frame with the bitmap's size.
    ASSERT_EQ(pasted.GetFrameCount(), 1);
    EXPECT_EQ(pasted.GetWidth(), 3);
    EXPECT_EQ(pasted.GetFrame(0)->FrameBitmap()->GetCanvas()->GetPixels(2, 1), clYellow);

    // An image without frames places nothing and leaves the arguments as they were.
    TGIFImage empty;
    // 1234 marks the format, so that it can be seen to stay untouched.
    UINT format = 1234;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    empty.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, 1234u);
    EXPECT_EQ(data, nullptr);
}
