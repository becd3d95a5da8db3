/*
 * Tests TIEBitmap together with the framework's TBitmap: encapsulating a caller's bitmap, and the
 * ieTBitmap location, where 16-bit grey is held as 8-bit grey. It also covers conversions that
 * change the framework bitmap's own depth, copies from and to framework bitmaps of each depth,
 * drawing through the canvas, RenderToTBitmap copying, scaling and alpha blending, and
 * TIEDibbitmap copies with clipping. NewBitmap returns a framework bitmap of the given format and
 * size, which the caller owns, and Row gives a byte pointer to one of its rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "platform/vcl/Graphics.h"

namespace {

TBitmap* NewBitmap(TPixelFormat f, int32_t w, int32_t h) {
    auto* b = new TBitmap;
    b->SetPixelFormat(f);
    b->SetSize(w, h);
    return b;
}

uint8_t* Row(TBitmap& b, int32_t y) { return static_cast<uint8_t*>(b.GetScanLine(y)); }

} // namespace

TEST(TIEBitmapFramework, EncapsulationWritesIntoTheCallersBitmapAndLeavesItAlive) {
    std::unique_ptr<TBitmap> lent(NewBitmap(pf24bit, 4, 3));
    {
        TIEBitmap b;
        // Encapsulating null leaves an empty picture.
        b.EncapsulateTBitmap(nullptr);
        EXPECT_EQ(b.GetWidth(), 0);
        b.EncapsulateTBitmap(lent.get());
        EXPECT_EQ(b.GetLocation(), ieTBitmap);
        EXPECT_TRUE(b.GetEncapsulated());
        EXPECT_EQ(b.GetPixelFormat(), ie24RGB);
        // The pixel goes straight into the lent bitmap's rows. Leaving the block destroys the
        // TIEBitmap but, as checked below, not the lent bitmap or its pixel.
        b.SetPixels_ie24RGB(3, 2, CreateRGB(10, 20, 30));
    }
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*lent, 2))[3], CreateRGB(10, 20, 30));
    EXPECT_EQ(lent->GetWidth(), 4);
}

TEST(TIEBitmapFramework, SixteenBitGreyIsHeldAsEightBitsOfHighBytes) {
    TIEBitmap b;
    b.SetLocation(ieTBitmap);
    // At ieTBitmap, a 16-bit grey request gives an 8-bit grey picture on a pf8bit framework
    // bitmap.
    b.Allocate(5, 2, ie16g);
    EXPECT_EQ(b.GetPixelFormat(), ie8g);
    EXPECT_EQ(b.GetBitCount(), 8);
    EXPECT_EQ(b.GetVclBitmap()->GetPixelFormat(), pf8bit);

    TIEBitmap g16;
    g16.SetLocation(ieMemory);
    g16.Allocate(5, 2, ie16g);
    g16.Fill(0x12FF);
    TIEBitmap moved;
    moved.Assign(&g16);
    // Moving the 16-bit memory picture to ieTBitmap, or assigning it into one, keeps the high
    // byte: 0x12 of 0x12FF.
    moved.SetLocation(ieTBitmap);
    EXPECT_EQ(moved.GetPixelFormat(), ie8g);
    EXPECT_EQ(moved.GetPixels_ie8(4, 1), 0x12);
    b.Assign(&g16);
    EXPECT_EQ(b.GetPixelFormat(), ie8g);
    EXPECT_EQ(b.GetPixels_ie8(4, 1), 0x12);
}

TEST(TIEBitmapFramework, ConversionsReformatTheFrameworkBitmap) {
    std::unique_ptr<TBitmap> lent(NewBitmap(pf24bit, 9, 2));
    TIEBitmap b;
    b.EncapsulateTBitmap(lent.get());
    b.Fill(0x0000FF); // red
    // Converting reformats the lent bitmap to pf8bit: 9 one-byte pixels pad to 12, and the red
    // becomes grey 255 * 21 div 100 = 53.
    b.SetPixelFormat(ie8g);
    EXPECT_EQ(lent->GetPixelFormat(), pf8bit) << "the lent bitmap now holds 8-bit rows";
    EXPECT_EQ(b.GetRowLen(), 12);
    EXPECT_EQ(Row(*lent, 1)[8], 53);
    b.SetPixelFormat(ie24RGB);
    EXPECT_EQ(lent->GetPixelFormat(), pf24bit);
    // Going back to 24 bits spreads that grey into all three channels.
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*lent, 0))[8], CreateRGB(53, 53, 53));
    b.SetPixelFormat(ie1g);
    EXPECT_EQ(lent->GetPixelFormat(), pf1bit);
    EXPECT_EQ(b.GetPixelFormat(), ie1g);
    // From 1 bit, the paletted picture gets 256 entries, with entry 1 white.
    b.SetPixelFormat(ie8p);
    EXPECT_EQ(b.GetPaletteCount(), 256);
    EXPECT_EQ(b.GetPalette(1), CreateRGB(255, 255, 255));
}

TEST(TIEBitmapFramework, CopiesFromFrameworkBitmapsOfEveryDepth) {
    TIEBitmap b;
    b.SetLocation(ieMemory);
    {
        std::unique_ptr<TBitmap> f(NewBitmap(pf16bit, 1, 1));
        // A 16-bit word of 0xFFFF holds 5, 6 and 5 bits of ones, which expand to 31 << 3 = 248, 63
        // << 2 = 252 and 248.
        Row(*f, 0)[0] = 0xFF;
        Row(*f, 0)[1] = 0xFF;
        b.CopyFromTBitmap(f.get());
        EXPECT_EQ(b.GetPixelFormat(), ie24RGB);
        EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(248, 252, 248));
    }
    {
        std::unique_ptr<TBitmap> f(NewBitmap(pf15bit, 1, 1));
        // The word 0x7C1F holds 31 in its low five bits and 31 in bits 10 to 14, with 0 between
        // them, giving 248, 0, 248.
        Row(*f, 0)[0] = 0x1F; // blue 31
        Row(*f, 0)[1] = 0x7C; // red 31
        b.CopyFromTBitmap(f.get());
        EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(248, 0, 248));
    }
    {
        std::unique_ptr<TBitmap> f(NewBitmap(pf4bit, 3, 1));
        // Four-bit pixels take the high nibble first: 0x1E gives 1, then 14, and 0x50 gives 5.
        Row(*f, 0)[0] = 0x1E;
        Row(*f, 0)[1] = 0x50;
        b.CopyFromTBitmap(f.get());
        EXPECT_EQ(b.GetPixelFormat(), ie8p);
        EXPECT_EQ(b.GetPixels_ie8(0, 0), 1);
        EXPECT_EQ(b.GetPixels_ie8(1, 0), 14);
        EXPECT_EQ(b.GetPixels_ie8(2, 0), 5);
    }
    {
        std::unique_ptr<TBitmap> f(NewBitmap(pf32bit, 2, 1));
        for (int i = 0; i < 8; ++i)
            Row(*f, 0)[i] = uint8_t(i + 1);
        b.CopyFromTBitmap(f.get());
        EXPECT_EQ(b.GetPixels_ie24RGB(1, 0), (TRGB{5, 6, 7}));
    }
    {
        std::unique_ptr<TBitmap> f(NewBitmap(pf1bit, 10, 1));
        f->SetMonochrome(true);
        f->SetPixelFormat(pf1bit);
        // 0x81 sets the first and last of the eight leftmost pixels. Pixel 0 reads white and pixel
        // 1 black, whichever format the copy chose.
        Row(*f, 0)[0] = 0x81;
        b.CopyFromTBitmap(f.get());
        EXPECT_EQ(b.GetPixelFormat(), f->GetMonochrome() ? ie1g : ie8p);
        EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(255, 255, 255));
        EXPECT_EQ(b.GetPixels(1, 0), CreateRGB(0, 0, 0));
    }
}

TEST(TIEBitmapFramework, CopyToFrameworkBitmapsKeepsPalettesAndHighBytes) {
    TIEBitmap b;
    b.Allocate(3, 2, ie8p);
    b.SetPalette(9, CreateRGB(1, 2, 3));
    b.Fill(9);
    TBitmap f;
    // Paletted pixels go to a pf8bit bitmap whose canvas shows the colour of palette entry 9.
    b.CopyToTBitmap(&f);
    EXPECT_EQ(f.GetPixelFormat(), pf8bit);
    EXPECT_EQ(f.GetCanvas()->GetPixels(2, 1), RGB2TColor(1, 2, 3));

    b.Allocate(3, 2, ie16g);
    b.Fill(0xAB01);
    b.CopyToTBitmap(&f);
    EXPECT_EQ(f.GetPixelFormat(), pf8bit);
    // 16-bit grey also goes to pf8bit, keeping the high byte 0xAB of 0xAB01.
    EXPECT_EQ(Row(f, 1)[2], 0xAB);
}

TEST(TIEBitmapFramework, GetCanvasDrawsIntoThePicture) {
    TIEBitmap b;
    b.Allocate(6, 6, ie24RGB);
    b.Fill(0);
    TCanvas* canvas = b.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // Asking for a canvas moves the picture to the ieTBitmap location.
    EXPECT_EQ(b.GetLocation(), ieTBitmap);
    canvas->GetBrush()->SetColor(0x0000FF);
    // The rectangle from (2, 2) to (4, 4) paints columns and rows 2 and 3, so (4, 4) stays black;
    // the brush value 0x0000FF reads back as r 255.
    canvas->FillRect(Rect(2, 2, 4, 4));
    EXPECT_EQ(b.GetPixels(3, 3), CreateRGB(255, 0, 0));
    EXPECT_EQ(b.GetPixels(4, 4), CreateRGB(0, 0, 0));
}

TEST(TIEBitmapFramework, RenderScalesCopiesAndBlends) {
    TIEBitmap src;
    src.Allocate(4, 30, ie24RGB);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 4; ++x)
            src.SetPixels_ie24RGB(x, y, CreateRGB(uint8_t(x), uint8_t(y), 0));
    std::unique_ptr<TBitmap> dst(NewBitmap(pf24bit, 8, 40));
    // A 4 x 20 source area at (0, 5) goes one to one into a 4 x 20 destination area at (2, 10).
    // Destination (3, 10 + k) therefore holds source (1, 5 + k), the colour (1, 5 + k, 0).
    src.RenderToTBitmap(dst.get(), nullptr, nullptr, 2, 10, 4, 20, 0, 5, 4, 20, false, false);
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*dst, 10 + k))[3], CreateRGB(1, uint8_t(5 + k), 0)) << k;

    // A caller's table of the bitmap's row addresses is indexed like the bitmap's own rows.
    std::vector<uint8_t*> rows(40);
    for (int32_t y = 0; y < 40; ++y)
        rows[size_t(y)] = Row(*dst, y);
    dst->GetCanvas()->FillRect(Rect(0, 0, 8, 40));
    // With the row table the mapping is the same. The destination area is at (0, 3) and the source
    // at (1, 7), so destination (1, 3) shows source (2, 7) and (0, 4) shows (1, 8).
    src.RenderToTBitmap(dst.get(), rows.data(), nullptr, 0, 3, 2, 2, 1, 7, 2, 2, false, false);
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*dst, 3))[1], CreateRGB(2, 7, 0));
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*dst, 4))[0], CreateRGB(1, 8, 0));

    // One bit through its alpha: a set bit moves the destination's grey up by alpha / 256 of the
    // distance to white, a clear bit down by the rounded-up share of the distance to black.
    TIEBitmap bits;
    bits.Allocate(2, 1, ie1g);
    bits.SetPixels_ie1g(0, 0, true);
    bits.SetPixels_ie1g(1, 0, false);
    bits.SetAlpha(0, 0, 128);
    bits.SetAlpha(1, 0, 128);
    std::unique_ptr<TBitmap> grey(NewBitmap(pf24bit, 2, 1));
    grey->GetCanvas()->GetBrush()->SetColor(RGB2TColor(101, 101, 101));
    grey->GetCanvas()->FillRect(Rect(0, 0, 2, 1));
    // Both bits carry alpha 128; the distance from the grey 101 to white is 255 - 101 = 154.
    bits.RenderToTBitmap(grey.get(), nullptr, nullptr, 0, 0, 2, 1, 0, 0, 2, 1, true, false);
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*grey, 0))[0], CreateRGB(178, 178, 178)); // 101 + 154 * 128 div 256
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*grey, 0))[1], CreateRGB(50, 50, 50));    // 101 - ceil(101 / 2)

    TIEBitmap one;
    one.Allocate(1, 1, ie24RGB);
    one.SetPixels_ie24RGB(0, 0, CreateRGB(7, 7, 7));
    std::unique_ptr<TBitmap> four(NewBitmap(pf24bit, 4, 4));
    // One source pixel spread over a 4 x 4 destination fills every pixel; column 3 is checked on
    // each row.
    one.RenderToTBitmap(four.get(), nullptr, nullptr, 0, 0, 4, 4, 0, 0, 1, 1, false, true);
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*four, y))[3], CreateRGB(7, 7, 7));

    // Alpha: c + floor((s - c) * a / 256), and a clip that keeps the right half untouched.
    one.SetPixels_ie24RGB(0, 0, CreateRGB(10, 20, 200));
    one.SetAlpha(0, 0, 255);
    four->GetCanvas()->GetBrush()->SetColor(RGB2TColor(20, 10, 100));
    four->GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    const TRect clip{0, 0, 1, 3};
    // With alpha 255: red is 20 + floor(-10 * 255 / 256) = 10, green is 10 + floor(10 * 255 / 256)
    // = 19, and blue is 100 + floor(100 * 255 / 256) = 199. Column 2 keeps the fill colour.
    one.RenderToTBitmap(four.get(), nullptr, &clip, 0, 0, 4, 4, 0, 0, 1, 1, true, false);
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*four, 0))[0], CreateRGB(10, 19, 199));
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*four, 3))[1], CreateRGB(10, 19, 199));
    EXPECT_EQ(reinterpret_cast<TRGB*>(Row(*four, 0))[2], CreateRGB(20, 10, 100));
}

TEST(TIEBitmapFramework, DibSectionsCopyAndMergeWithClipping) {
    TIEDibbitmap dib;
    dib.AllocateBits(10, 10, 8);
    EXPECT_EQ(dib.GetWidth(), 0) << "only 1 and 24 bits";
    dib.AllocateBits(3, 2, 24);
    ASSERT_NE(dib.GetBits(), nullptr);
    // Three 24-bit pixels are 9 bytes, padded to 12.
    EXPECT_EQ(dib.GetRowLen(), 12);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            static_cast<TRGB*>(dib.GetScanLine(y))[x] = CreateRGB(uint8_t(x), uint8_t(y), 9);
    TIEBitmap b;
    b.Allocate(4, 4, ie24RGB);
    b.Fill(0);
    // Placed at (2, 3) in a 4 x 4 picture, dib pixel (1, 0) lands on (3, 3), and column 1 stays
    // black.
    b.MergeFromTDibBitmap(&dib, 2, 3); // only 2 x 1 of it fits
    EXPECT_EQ(b.GetPixels(3, 3), CreateRGB(1, 0, 9));
    EXPECT_EQ(b.GetPixels(1, 3), CreateRGB(0, 0, 0));
    b.MergeFromTDibBitmap(&dib, 4, 0); // outside: nothing
    TIEDibbitmap out;
    out.AllocateBits(2, 2, 24);
    // out's pixel (1, 0) receives b's pixel (3, 3), so the copied area starts at (2, 3) in b.
    b.CopyToTDibBitmap(&out, 2, 3, 5, 5);
    EXPECT_EQ(static_cast<TRGB*>(out.GetScanLine(0))[1], CreateRGB(1, 0, 9));
    TIEBitmap whole;
    // CopyFromTDibBitmap takes the whole section, row 1 included.
    whole.CopyFromTDibBitmap(&dib);
    EXPECT_EQ(whole.GetPixels(2, 1), CreateRGB(2, 1, 9));

    TIEDibbitmap mono;
    mono.AllocateBits(1, 1, 1);
    // One bit pads to a 4-byte row, and the section reports ie1g.
    EXPECT_EQ(mono.GetRowLen(), 4);
    EXPECT_EQ(mono.GetPixelFormat(), ie1g);
}
