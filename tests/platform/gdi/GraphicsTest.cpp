/*
 * Tests the bitmap, canvas, picture, icon and metafile classes over the GDI layer, mostly by
 * drawing or loading and then reading pixels back with GetPixels. BytesStream holds saved images
 * in memory, so a SaveToStream can be rewound and fed to LoadFromStream. BmpImage builds BMP files
 * by hand for run-length and damaged-data cases. TempPath gives each process its own folder for
 * the tests that need real files. One test runs the external ImageMagick convert command and
 * compares its output with the bitmap's pixels.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"
#include "tests/controls/IconFixtures.h"
#include "tests/platform/gdi/PpmFile.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// A stream over a byte vector, for round trips without files.
class BytesStream : public TStream {
  public:
    // Both members are public, so tests fill data directly and rewind by setting pos to 0.
    std::vector<uint8_t> data;
    int64_t pos = 0;
    // Copies at most the bytes left after pos. At or past the end it returns 0 and pos does not
    // move.
    int32_t Read(void* Buffer, int32_t Count) override {
        int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>(Count, int64_t(data.size()) - pos)));
        if (n > 0) std::memcpy(Buffer, data.data() + pos, size_t(n));
        pos += n;
        return n;
    }
    // Grows data to fit the write. A write after a Seek past the end leaves zero bytes in the gap.
    int32_t Write(const void* Buffer, int32_t Count) override {
        if (pos + Count > int64_t(data.size())) data.resize(size_t(pos + Count));
        std::memcpy(data.data() + pos, Buffer, size_t(Count));
        pos += Count;
        return Count;
    }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        // The new position is the offset from the start, the current position or the end, chosen
        // by Origin.
        pos = (Origin == soBeginning ? 0 : Origin == soCurrent ? pos : int64_t(data.size())) + Offset;
        return pos;
    }
};

// A path in this process's own temporary folder: other checkouts run the same tests at the same time.
std::string TempPath(const std::string& name) {
    // The folder is created on the first call and kept for the whole process, so every call names
    // a file in it and equal names overwrite each other.
    static TempDir dir;
    return dir / name;
}

// A 13 x 7 picture of format pf with a different colour at every pixel (as near as pf allows).
void PaintSample(TBitmap& a, TPixelFormat pf) {
    // Each channel stays within 0..255: red is x*19, green y*36 and blue (x^y)*16. For example,
    // (3,2) is RGB(57,72,16), and (12,3) reaches blue 240.
    a.SetPixelFormat(pf);
    a.SetSize(13, 7);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 13; ++x)
            a.GetCanvas()->SetPixels(x, y, TColor(RGB(x * 19, y * 36, (x ^ y) * 16)));
}

// A BMP file image with a 40-byte header, 16 palette entries (entry i is Palette(i)) and Data as its pixels.
TColor Palette(int32_t i) { return TColor(RGB(10 + i * 15, 200 - i * 9, 30 + i * 4)); }
// Lays out a 14-byte file header and a 40-byte info header. The pixels start at 54 + 64 = 118, and
// the file size at offset 2 is written last, once the data is appended. Width, height, bit count,
// compression and a colour count of 16 sit at offsets 18, 22, 28, 30 and 46. Palette entries are
// stored blue, green, red, 0, taken from the COLORREF layout 0x00BBGGRR.
std::vector<uint8_t> BmpImage(int32_t w, int32_t h, int32_t bits, uint32_t compression,
                              const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b(54, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put32(10, 54 + 16 * 4);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = uint8_t(bits);
    put32(30, compression);
    put32(46, 16);
    for (int32_t i = 0; i < 16; ++i) {
        const uint32_t c = uint32_t(Palette(i));
        b.insert(b.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
    }
    b.insert(b.end(), data.begin(), data.end());
    put32(2, uint32_t(b.size()));
    return b;
}

} // namespace

TEST(TColor, SystemColoursAndColorToRGB) {
    EXPECT_EQ(clBtnFace, -2147483633);
    // System colours are special TColor values that ColorToRGB resolves through GetSysColor, while
    // plain colours come back unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
    EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
    EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFFu);
}

TEST(TBitmap, ScanLineZeroIsTheTopRowOfABottomUpBlock) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(5, 3);
    EXPECT_EQ(b.GetPixelFormat(), pf24bit);
    auto* top = static_cast<uint8_t*>(b.GetScanLine(0));
    auto* bottom = static_cast<uint8_t*>(b.GetScanLine(2));
    EXPECT_EQ(top - bottom, 2 * 16); // rows of 15 bytes padded to 16, bottom row first in memory
    // Scan lines store B, G, R, so writing 0x11, 0x22, 0x33 reads back as RGB(0x33,0x22,0x11).
    top[0] = 0x11, top[1] = 0x22, top[2] = 0x33;
    EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), TColor(RGB(0x33, 0x22, 0x11)));
    // Only rows 0 to height-1 are valid; 3 and -1 raise.
    EXPECT_THROW(b.GetScanLine(3), EInvalidGraphicOperation);
    EXPECT_THROW(b.GetScanLine(-1), EInvalidGraphicOperation);
}

// For every format, growing 4 x 4 to 6 x 5 keeps the black block with its white corner at the top
// left. The new column and row take the brush colour current at SetSize (white), not the black
// used for the earlier fill. Narrowing to width 2 keeps the remaining pixels.
TEST(TBitmap, ResizeKeepsOldPixelsTopLeftAndFillsWithTheBrushColour) {
    for (TPixelFormat pf : {pf1bit, pf8bit, pf24bit, pf32bit, pfDevice}) {
        TBitmap b;
        b.SetPixelFormat(pf);
        b.SetSize(4, 4);
        b.GetCanvas()->GetBrush()->SetColor(clBlack);
        b.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
        b.GetCanvas()->SetPixels(3, 3, clWhite);
        b.GetCanvas()->GetBrush()->SetColor(clWhite);
        b.SetSize(6, 5);
        EXPECT_EQ(b.GetPixelFormat(), pf);
        EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clBlack) << pf;
        EXPECT_EQ(b.GetCanvas()->GetPixels(3, 3), clWhite) << pf;
        EXPECT_EQ(b.GetCanvas()->GetPixels(2, 3), clBlack) << pf;
        EXPECT_EQ(b.GetCanvas()->GetPixels(5, 0), clWhite) << pf;
        EXPECT_EQ(b.GetCanvas()->GetPixels(0, 4), clWhite) << pf;
        b.SetWidth(2);
        EXPECT_EQ(b.GetWidth(), 2);
        EXPECT_EQ(b.GetCanvas()->GetPixels(1, 1), clBlack) << pf;
    }
}

TEST(TBitmap, PixelFormatChangesKeepThePicture) {
    TBitmap original;
    original.SetPixelFormat(pf24bit);
    original.SetSize(8, 2);
    const TColor colours[] = {clBlack, clWhite, clRed, clLime, clBlue, clYellow, clGray, clNavy};
    for (int32_t x = 0; x < 8; ++x)
        original.GetCanvas()->SetPixels(x, 0, colours[x]);
    // Channels of 5 or 6 bits widen 128 to 132 or 130; the 8-bit colour cube holds the first six
    // colours exactly and is not checked on the two others.
    struct Case {
        TPixelFormat pf;
        int tolerance;
        int32_t checked;
    };
    for (Case c : {Case{pf32bit, 0, 8}, Case{pf16bit, 4, 8}, Case{pf15bit, 4, 8}, Case{pf8bit, 0, 6},
                   Case{pf4bit, 0, 6}}) {
        TBitmap b;
        // Each case converts a fresh copy of the original, so losses from one format do not carry
        // into the next.
        b.Assign(&original);
        b.SetPixelFormat(c.pf);
        ASSERT_EQ(b.GetPixelFormat(), c.pf);
        b.SetPixelFormat(pf24bit);
        for (int32_t x = 0; x < c.checked; ++x) {
            COLORREF got = COLORREF(b.GetCanvas()->GetPixels(x, 0)), want = COLORREF(colours[x]);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), c.tolerance)
                    << c.pf << " x " << x;
        }
    }
    // The conversion to 1 bit chooses black or white by which is nearer.
    TBitmap mono;
    mono.Assign(&original);
    mono.SetPixelFormat(pf1bit);
    EXPECT_EQ(mono.GetCanvas()->GetPixels(0, 0), clBlack);
    EXPECT_EQ(mono.GetCanvas()->GetPixels(1, 0), clWhite);
    EXPECT_EQ(mono.GetCanvas()->GetPixels(5, 0), clWhite); // yellow is nearer white
    EXPECT_EQ(mono.GetCanvas()->GetPixels(7, 0), clBlack); // navy is nearer black
}

TEST(TBitmap, HandleTypeAndMonochrome) {
    TBitmap b;
    // A new bitmap is a device bitmap of pfDevice format, and its real depth is read with
    // GetObject.
    EXPECT_EQ(b.GetHandleType(), bmDDB);
    EXPECT_EQ(b.GetPixelFormat(), pfDevice);
    b.SetSize(3, 3);
    BITMAP info;
    ASSERT_GT(GetObject(b.GetHandle(), sizeof info, &info), 0);
    EXPECT_EQ(info.bmBitsPixel, 32); // device bitmaps have the screen's depth
    b.SetMonochrome(true);
    EXPECT_TRUE(b.GetMonochrome());
    GetObject(b.GetHandle(), sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Switching a monochrome device bitmap to a DIB gives pf1bit. A later 32-bit format ends the
    // monochrome state and keeps the DIB type.
    b.SetHandleType(bmDIB);
    EXPECT_EQ(b.GetPixelFormat(), pf1bit);
    b.SetPixelFormat(pf32bit);
    EXPECT_FALSE(b.GetMonochrome());
    EXPECT_EQ(b.GetHandleType(), bmDIB);
}

TEST(TBitmap, AssignCopiesAndRaisesForGraphicsItCannotConvert) {
    TBitmap a;
    a.SetPixelFormat(pf8bit);
    a.SetSize(3, 2);
    a.GetCanvas()->SetPixels(1, 1, clRed);
    a.SetTransparent(true);
    TBitmap b;
    // Assign takes size, format, pixels and the Transparent flag from a.
    b.Assign(&a);
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_EQ(b.GetPixelFormat(), pf8bit);
    EXPECT_EQ(b.GetCanvas()->GetPixels(1, 1), clRed);
    EXPECT_TRUE(b.GetTransparent());
    a.GetCanvas()->SetPixels(1, 1, clBlue);
    EXPECT_EQ(b.GetCanvas()->GetPixels(1, 1), clRed); // a copy, not shared pixels
    TIcon icon;
    // An icon cannot be turned into a bitmap and raises EConvertError. Assign(nullptr) leaves an
    // empty bitmap.
    EXPECT_THROW(b.Assign(&icon), EConvertError);
    b.Assign(nullptr);
    EXPECT_TRUE(b.GetEmpty());
}

TEST(TBitmap, BmpStreamsRoundTripEveryPixelFormat) {
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap a;
        // Both bitmaps' GetPixels are compared, so the colours that pf rounds when painting match
        // as long as the BMP save and load lose nothing.
        PaintSample(a, pf);
        BytesStream s;
        a.SaveToStream(&s);
        // SaveToStream leaves the position at the end, so it must be rewound before loading.
        s.pos = 0;
        TBitmap b;
        b.LoadFromStream(&s);
        ASSERT_EQ(b.GetPixelFormat(), pf);
        ASSERT_EQ(b.GetWidth(), 13);
        ASSERT_EQ(b.GetHeight(), 7);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 13; ++x)
                ASSERT_EQ(b.GetCanvas()->GetPixels(x, y), a.GetCanvas()->GetPixels(x, y))
                    << pf << " " << x << "," << y;
    }
}

// Needs an ImageMagick convert command; a nonzero exit status fails the case before any pixel is
// compared. PpmFile's At gives the R, G, B bytes of one pixel.
TEST(TBitmap, BmpFilesShowTheSamePixelsInImageMagick) {
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf24bit}) {
        TBitmap a;
        PaintSample(a, pf);
        const std::string bmp = TempPath("magick.bmp"), ppm = TempPath("magick.ppm");
        a.SaveToFile(bmp);
        const std::string cmd = "convert " + bmp + " -depth 8 " + ppm;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        PpmFile shown;
        ASSERT_TRUE(shown.Read(ppm)) << ppm;
        ASSERT_EQ(shown.width, 13);
        ASSERT_EQ(shown.height, 7);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 13; ++x) {
                const uint8_t* rgb = shown.At(x, y);
                ASSERT_EQ(TColor(RGB(rgb[0], rgb[1], rgb[2])), a.GetCanvas()->GetPixels(x, y))
                    << pf << " " << x << "," << y;
            }
    }
}

TEST(TGraphic, SaveToFileRaisesTheFileMessageAndKeepsAReadOnlyFile) {
    TempDir dir;
    TBitmap b(3, 2);
    const std::string missing = dir / "no/folder/b.bmp";
    try {
        // A missing folder raises EFCreateError carrying the full path in its message.
        b.SaveToFile(missing);
        FAIL() << "saved into a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message, "Cannot create file " + missing);
    }
    // After the failed save over the read-only file, the file still holds its old contents.
    const std::string ro = dir.Write("ro.bmp", "old");
    chmod(ro.c_str(), 0444);
    EXPECT_THROW(b.SaveToFile(ro), EFCreateError);
    EXPECT_EQ(dir.Read("ro.bmp"), "old");
}

// The good file is a 24-bit 4 x 4 image whose rows are 12 bytes with no padding. Offset 0 breaks
// the BM signature, 28 sets bit count 7 and 30 sets compression 9. Offsets 21 and 25 set the top
// bytes of width and height to 0x7F, giving dimensions of at least 0x7F000000. Cutting at 30 ends
// inside the 40-byte info header.
TEST(TBitmap, BadBmpDataRaisesEInvalidGraphic) {
    TBitmap good;
    good.SetPixelFormat(pf24bit);
    good.SetSize(4, 4);
    BytesStream s;
    good.SaveToStream(&s);
    struct Damage {
        size_t at;
        uint8_t value;
    };
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});                                                        // nothing
    bad.push_back(std::vector<uint8_t>(s.data.begin(), s.data.begin() + 30)); // cut in the header
    bad.push_back(std::vector<uint8_t>(s.data.begin(), s.data.end() - 5));    // cut in the rows
    for (Damage d : {Damage{0, 'X'}, Damage{28, 7}, Damage{30, 9}, Damage{21, 0x7F}, Damage{25, 0x7F}}) {
        bad.push_back(s.data);
        bad.back()[d.at] = d.value;
    }
    for (const auto& bytes : bad) {
        BytesStream in;
        in.data = bytes;
        TBitmap b;
        EXPECT_THROW(b.LoadFromStream(&in), EInvalidGraphic) << bytes.size();
    }
}

// Run-length coded bitmaps load as palette bitmaps of their own depth. Runs and absolute runs past the
// row's end are dropped rather than carried into the next row, a delta past the top ends the picture,
// and pixels that no code reaches (data that ends early, a delta) keep colour 0.
TEST(TBitmap, RunLengthBitmapsLoadClippedToThePicture) {
    const struct {
        const char* what;
        int32_t bits;
        uint32_t compression;
        std::vector<uint8_t> data;
        // Each row string is 4 digits plus a newline, so pixel (x, y) is at y*5 + x.
        const char* rows; // top row first, one hex digit a palette index
    } cases[] = {
        {"RLE8 runs past the row's end",
         8,
         BI_RLE8,
         {6, 1, 0, 0, 0, 5, 2, 3, 4, 5, 6, 0, 0, 1},
         "2345\n1111"},
        {"RLE4 runs past the row's end",
         4,
         BI_RLE4,
         {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1},
         "3456\n1212"},
        {"data that ends in the second row", 8, BI_RLE8, {4, 3, 0, 0, 2, 4}, "4400\n3333"},
        {"a delta past the top", 4, BI_RLE4, {1, 0x50, 0, 2, 1, 5, 9, 0x99}, "0000\n5000"},
    };
    // Traced for the first case: the bottom row comes first in the data. A run of 6 of index 1
    // writes 1111 and drops two pixels. After the end-of-line code, the absolute run 2 3 4 5 6
    // writes 2345 on the top row and drops the 6. The pad byte and the end-of-bitmap code follow.
    // In the last case, 5 is written at the bottom left, and then the delta moves 1 right and 5
    // rows up, past the 2-row top, so 9,0x99 is never drawn.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BytesStream in;
        in.data = BmpImage(4, 2, c.bits, c.compression, c.data);
        TBitmap b;
        b.LoadFromStream(&in);
        EXPECT_EQ(b.GetPixelFormat(), c.bits == 8 ? pf8bit : pf4bit);
        ASSERT_EQ(b.GetWidth(), 4);
        ASSERT_EQ(b.GetHeight(), 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(b.GetCanvas()->GetPixels(x, y), Palette(c.rows[y * 5 + x] - '0')) << x << "," << y;
    }
    // A compression the depth doesn't have, and a picture far larger than its data could describe.
    for (const auto& bytes : {BmpImage(4, 2, 4, BI_RLE8, {0, 1}), BmpImage(4, 2, 8, BI_RLE4, {0, 1}),
                              BmpImage(3000, 3000, 8, BI_RLE8, {0, 1})}) {
        BytesStream in;
        in.data = bytes;
        TBitmap b;
        EXPECT_THROW(b.LoadFromStream(&in), EInvalidGraphic);
    }
}

TEST(TBitmap, DrawCopiesStretchesAndHonoursTransparency) {
    TBitmap src;
    src.SetPixelFormat(pf24bit);
    src.SetSize(2, 2);
    src.GetCanvas()->SetPixels(0, 0, clRed);
    src.GetCanvas()->SetPixels(1, 0, clLime);
    src.GetCanvas()->SetPixels(0, 1, clBlue); // bottom-left: the automatic transparent colour
    src.GetCanvas()->SetPixels(1, 1, clBlue);
    TBitmap dst;
    dst.SetPixelFormat(pf32bit);
    dst.SetSize(4, 4);
    // Without Transparent, Draw copies all four pixels, so the blue bottom row lands at (1,2) and
    // (2,2). Pixels outside the copy keep the new bitmap's white.
    dst.GetCanvas()->Draw(1, 1, &src);
    EXPECT_EQ(dst.GetCanvas()->GetPixels(1, 1), clRed);
    EXPECT_EQ(dst.GetCanvas()->GetPixels(2, 2), clBlue);
    EXPECT_EQ(dst.GetCanvas()->GetPixels(0, 0), clWhite);
    // Stretching 2 x 2 to 4 x 4 doubles each pixel: (3,1) comes from source (1,0) and (0,3) from
    // source (0,1).
    dst.GetCanvas()->StretchDraw(Rect(0, 0, 4, 4), &src);
    EXPECT_EQ(dst.GetCanvas()->GetPixels(3, 1), clLime);
    EXPECT_EQ(dst.GetCanvas()->GetPixels(0, 3), clBlue);
    dst.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    // With Transparent on, the bottom-left blue is skipped, so (0,1) keeps the fill beneath.
    src.SetTransparent(true);
    dst.GetCanvas()->Draw(0, 0, &src);
    EXPECT_EQ(dst.GetCanvas()->GetPixels(0, 0), clRed);
    EXPECT_EQ(dst.GetCanvas()->GetPixels(0, 1), clWhite);
}

TEST(TBitmap, OnChangeFollowsCanvasDrawingAndResizing) {
    TBitmap b;
    int changes = 0;
    // Each of SetSize, a canvas FillRect and SetPixelFormat raises OnChange exactly once.
    b.OnChange = [&](TObject*) { ++changes; };
    b.SetSize(3, 3);
    EXPECT_EQ(changes, 1);
    b.GetCanvas()->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(changes, 2);
    b.SetPixelFormat(pf8bit);
    EXPECT_EQ(changes, 3);
}

TEST(TCanvas, LockIsRecursiveAndExcludesOtherThreads) {
    TBitmap b;
    b.SetSize(2, 2);
    TCanvas* c = b.GetCanvas();
    // The same thread may lock twice, and the count shows both locks. Another thread's TryLock
    // fails until both Unlocks.
    c->Lock();
    c->Lock();
    EXPECT_EQ(c->GetLockCount(), 2);
    bool otherGot = true;
    std::thread([&] { otherGot = c->TryLock(); }).join();
    EXPECT_FALSE(otherGot);
    c->Unlock();
    c->Unlock();
    std::thread([&] {
        otherGot = c->TryLock();
        // The other thread releases a lock it obtained, so the canvas is not left locked.
        if (otherGot) c->Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(TCanvas, CopyRectUsesCopyModeAndStretches) {
    TBitmap a, b;
    a.SetPixelFormat(pf24bit);
    b.SetPixelFormat(pf24bit);
    a.SetSize(2, 1);
    b.SetSize(4, 1);
    a.GetCanvas()->SetPixels(0, 0, clRed);
    a.GetCanvas()->SetPixels(1, 0, clBlue);
    // Stretching 2 x 1 to 4 x 1 gives red at x 0 and 1 and blue at x 2 and 3.
    b.GetCanvas()->CopyRect(Rect(0, 0, 4, 1), a.GetCanvas(), Rect(0, 0, 2, 1));
    EXPECT_EQ(b.GetCanvas()->GetPixels(1, 0), clRed);
    EXPECT_EQ(b.GetCanvas()->GetPixels(2, 0), clBlue);
    // cmDstInvert ignores the source and inverts the destination, so red (255,0,0) becomes
    // (0,255,255).
    b.GetCanvas()->SetCopyMode(cmDstInvert);
    b.GetCanvas()->CopyRect(Rect(0, 0, 1, 1), a.GetCanvas(), Rect(0, 0, 1, 1));
    EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), TColor(RGB(0, 255, 255)));
    // A source canvas without a surface raises, and its lock is released again.
    TCanvas bare;
    EXPECT_THROW(b.GetCanvas()->CopyRect(Rect(0, 0, 1, 1), &bare, Rect(0, 0, 1, 1)), EInvalidOperation);
    EXPECT_EQ(bare.GetLockCount(), 0);
}

TEST(TPicture, LoadFromFileChoosesTheClassByExtension) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(5, 4);
    // The upper-case .BMP extension still selects the bitmap class.
    std::string bmp = TempPath("gdi_picture.BMP");
    b.SaveToFile(bmp);
    TPicture p;
    int changes = 0;
    p.OnChange = [&](TObject*) { ++changes; };
    p.LoadFromFile(bmp);
    EXPECT_NE(dynamic_cast<TBitmap*>(p.GetGraphic()), nullptr);
    EXPECT_EQ(p.GetWidth(), 5);
    EXPECT_GE(changes, 1);
    EXPECT_THROW(p.LoadFromFile(TempPath("x.nosuchformat")), EInvalidGraphic);

    struct Custom : TBitmap {};
    bool made = false;
    // The factory runs on each load of a .cus file. Registering as CUS and unregistering as cus
    // show that the extension is matched without case.
    TPicture::RegisterFileFormat("CUS", "Custom pictures", [&] {
        made = true;
        return new Custom;
    });
    std::string cus = TempPath("gdi_picture.cus");
    b.SaveToFile(cus);
    p.LoadFromFile(cus);
    EXPECT_TRUE(made);
    EXPECT_NE(TPicture::GraphicFilter().find("*.cus"), std::string::npos);
    TPicture::UnregisterFileFormat("cus");
    EXPECT_THROW(p.LoadFromFile(cus), EInvalidGraphic);
    // A known extension on a missing file raises EFOpenError rather than EInvalidGraphic.
    EXPECT_THROW(p.LoadFromFile(TempPath("missing.bmp")), EFOpenError);
    std::remove(bmp.c_str());
    std::remove(cus.c_str());
}

TEST(TPicture, BitmapReplacesOtherGraphicsAndGraphicKeepsACopy) {
    TPicture p;
    TIcon icon;
    // SetGraphic stores a copy, so the held graphic is a different TIcon object.
    p.SetGraphic(&icon);
    EXPECT_NE(dynamic_cast<TIcon*>(p.GetGraphic()), nullptr);
    EXPECT_NE(p.GetGraphic(), &icon);
    // GetBitmap replaces the icon with a bitmap and returns the graphic now held.
    TBitmap* b = p.GetBitmap();
    EXPECT_EQ(p.GetGraphic(), b);
    b->SetSize(2, 2);
    TPicture q;
    q.Assign(&p);
    EXPECT_EQ(q.GetHeight(), 2);
    p.SetGraphic(nullptr);
    EXPECT_EQ(p.GetGraphic(), nullptr);
}

TEST(TIconAndTMetafile, KeepTheFileImageReadTheSizeAndRefuseOtherData) {
    // The size is the decoded entry's, whatever the directory says (0 there would mean 256).
    BytesStream ico;
    ico.data = icon_fixtures::Ico(48, 20, 8, 1);
    // Byte 7 is the height in the first directory entry; the test expects the size to come from
    // the decoded image even after it is changed.
    ico.data[7] = 0;
    TIcon icon;
    icon.LoadFromStream(&ico);
    EXPECT_EQ(icon.GetWidth(), 48);
    EXPECT_EQ(icon.GetHeight(), 20);
    BytesStream out;
    icon.SaveToStream(&out);
    // The saved stream is byte for byte the loaded one, including the changed directory byte.
    EXPECT_EQ(out.data, ico.data);
    // A directory without the image it points to, and junk, are refused.
    for (std::vector<uint8_t> bad :
         {std::vector<uint8_t>{0, 0, 1, 0, 1, 0, 48, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0},
          std::vector<uint8_t>{1, 2, 3}}) {
        BytesStream junk;
        junk.data = bad;
        EXPECT_THROW(icon.LoadFromStream(&junk), EInvalidGraphic);
    }
    BytesStream junk;
    junk.data = {1, 2, 3};

    // A placeable metafile header: box (0, 0)-(1440, 720) at 1440 units per inch is 96 x 48 pixels of
    // the 96-DPI screen; then the metafile header (type 1, 9 words).
    BytesStream wmf;
    // The bytes holding 0x05A0 and 0x02D0 are 1440 and 720, and the pair following them is 1440
    // units per inch.
    wmf.data = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0,  0, 0xA0, 0x05, 0xD0, 0x02, 0xA0, 0x05, 0, 0, 0, 0,
                0,    0,    1,    0,    9, 0, 0, 3, 12, 0, 0,    0,    0,    0,    3,    0,    0, 0, 0, 0};
    TMetafile meta;
    meta.LoadFromStream(&wmf);
    EXPECT_EQ(meta.GetWidth(), 96);
    EXPECT_EQ(meta.GetHeight(), 48);
    EXPECT_FALSE(meta.GetEnhanced());
    junk.pos = 0;
    EXPECT_THROW(meta.LoadFromStream(&junk), EInvalidGraphic);
}

TEST(TIconAndTMetafile, DrawTheImageADecoderHandsOver) {
    TBitmap image;
    image.SetPixelFormat(pf24bit);
    image.SetSize(2, 2);
    image.GetCanvas()->SetPixels(0, 0, clRed);
    // The icon's transparent colour is lime, so (1,1) keeps the target's white, while the metafile
    // draws the same image opaque.
    image.GetCanvas()->SetPixels(0, 1, clLime); // the icon's transparent colour (bottom left)
    image.GetCanvas()->SetPixels(1, 1, clLime);
    TIcon icon;
    icon.SetImage(&image);
    EXPECT_EQ(icon.GetWidth(), 2);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(2, 2);
    target.GetCanvas()->Draw(0, 0, &icon);
    EXPECT_EQ(target.GetCanvas()->GetPixels(0, 0), clRed);
    EXPECT_EQ(target.GetCanvas()->GetPixels(1, 1), clWhite);
    TMetafile meta;
    meta.SetImage(&image);
    target.GetCanvas()->Draw(0, 0, &meta);
    EXPECT_EQ(target.GetCanvas()->GetPixels(1, 1), clLime);
    TIcon copy;
    // An icon can copy another icon's image, but not a metafile's, which raises EConvertError.
    copy.Assign(&icon);
    EXPECT_NE(copy.GetImage(), nullptr);
    EXPECT_THROW(copy.Assign(&meta), EConvertError);
}

TEST(TIcon, DecodesEveryDibDepthAndDrawsTheMaskThenTheColours) {
    // The fixture's first two columns are masked; their colours are not black, so a masked pixel shows
    // what lies beneath XOR the colour, as the platform's icons do. A 32-bit entry whose alpha is not all
    // zero is blended by its alpha instead (0 there). Width 5 leaves padding at every row's end.
    using icon_fixtures::PaletteColor;
    const uint32_t seed = 7, beneath = 0x123456;
    for (int32_t bits : {1, 4, 8, 24, 32}) {
        BytesStream s;
        s.data = icon_fixtures::Ico(5, 3, bits, seed);
        TIcon icon;
        icon.LoadFromStream(&s);
        ASSERT_EQ(icon.GetWidth(), 5) << bits;
        ASSERT_EQ(icon.GetHeight(), 3) << bits;
        TBitmap target;
        target.SetPixelFormat(pf24bit);
        target.SetSize(5, 3);
        // TColor is 0x00BBGGRR, so 0x563412 holds red 0x12, green 0x34 and blue 0x56, which is
        // 0x123456 written as 0xRRGGBB.
        target.GetCanvas()->GetBrush()->SetColor(TColor(0x563412)); // 0xRRGGBB beneath, as a TColor
        target.GetCanvas()->FillRect(TRect{0, 0, 5, 3});
        target.GetCanvas()->Draw(0, 0, &icon);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const uint32_t v = uint32_t(x + y) + seed;
                // Indexed depths wrap the value to their palette size. For example, at 4 bits
                // (4,2) gives 13, and at 1 bit only v & 1 counts.
                const uint32_t colour = PaletteColor(bits <= 8 ? v & ((1u << bits) - 1) : v, seed);
                const uint32_t expected = x >= 2 ? colour : bits == 32 ? beneath : beneath ^ colour;
                const uint32_t shown = uint32_t(target.GetCanvas()->GetPixels(x, y));
                // Reorders GetPixels' 0x00BBGGRR into the 0xRRGGBB form of beneath.
                const uint32_t rgb = (shown & 0xFF) << 16 | (shown & 0xFF00) | (shown >> 16 & 0xFF);
                EXPECT_EQ(rgb, expected) << bits << " bits at " << x << "," << y;
            }
    }
}

TEST(TIcon, EntriesThatDoNotFitTheFileImageAreRefused) {
    using Bytes = std::vector<uint8_t>;
    const Bytes good = icon_fixtures::Ico(8, 8, 8, 1);
    // Overwrites 4 bytes little-endian at the given offset of a copy of the good 8 x 8, 8-bit
    // icon.
    const auto patched = [&](size_t at, uint32_t value) {
        Bytes b = good;
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(value >> (8 * k));
        return b;
    };
    // The image starts at 22, after the 6-byte header and the 16-byte entry whose size field is at
    // 14 and offset field at 18. The 1-bit mask of 8-pixel rows padded to 4 bytes over 8 rows
    // takes 32 bytes.
    const uint32_t size = uint32_t(good.size() - 22), maskBytes = 4 * 8;
    Bytes noMask = patched(14, size - maskBytes);
    noMask.resize(noMask.size() - maskBytes);
    Bytes junkPng = good;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::memcpy(&junkPng[22], signature, 8);
    Bytes hugePng = junkPng; // a header chunk claiming 65536 x 1
    const uint8_t header[16] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 1, 0, 0, 0, 0, 0, 1};
    // The IHDR chunk has length 13, width 0x00010000 (65536) and height 1.
    std::memcpy(&hugePng[30], header, 16);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"offset past the end", patched(18, uint32_t(good.size()))},
        {"size past the end", patched(14, size + 1)},
        {"huge offset", patched(18, 0xFFFFFFF0)},
        {"header larger than the entry", patched(22, size + 1)},
        {"width 0", patched(22 + 4, 0)},
        {"huge width", patched(22 + 4, 0x7FFFFFFF)},
        {"16 bits", patched(22 + 12, 0x100001)},
        {"compressed", patched(22 + 16, 1)},
        {"8 bits without mask", noMask},
        {"PNG that does not decode", junkPng},
        {"PNG larger than any icon", hugePng},
    };
    // Every case must fail with EInvalidGraphic carrying the same message; a load that succeeds is
    // reported as a failure.
    for (const auto& c : cases) {
        BytesStream s;
        s.data = c.file;
        TIcon icon;
        try {
            icon.LoadFromStream(&s);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Icon image is not valid") << c.what;
        }
    }
}
