#include <gtest/gtest.h>

#include <random>

#include "tests/platform/gdi/GdiFixture.h"

namespace {

// The result of a ternary code, bit by bit: bit (p * 4 + s * 2 + d) of the code.
uint32_t Formula(uint8_t code, uint32_t p, uint32_t s, uint32_t d, int32_t bits) {
    uint32_t out = 0;
    for (int32_t b = 0; b < bits; ++b) {
        uint32_t idx = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        out |= ((code >> idx) & 1u) << b;
    }
    return out;
}

void Randomise(TestDib& d, std::mt19937& rng) {
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x)
            d.SetRaw(x, y, rng() & (d.bpp >= 32 ? 0xFFFFFFFFu : (1u << d.bpp) - 1));
}

// Runs every code through BitBlt with a pattern brush made from `pat`, and through PatBlt, and checks
// every pixel against the formula. The brush origin moves the 8 x 8 pattern.
void CheckAllCodes(int32_t bpp) {
    std::mt19937 rng{static_cast<uint32_t>(bpp)};
    const int32_t w = 19, h = 11;
    TestDib src(w, h, bpp), start(w, h, bpp), dst(w, h, bpp), pat(8, 8, bpp);
    Randomise(src, rng);
    Randomise(start, rng);
    Randomise(pat, rng);
    HBRUSH brush = CreatePatternBrush(pat.bmp);
    SelectObject(dst.dc, brush);
    SetBrushOrgEx(dst.dc, 3, 5, nullptr);
    const size_t bytes = size_t(dst.stride) * h;
    for (int code = 0; code < 256; ++code) {
        for (bool withSource : {true, false}) {
            std::memcpy(dst.bits, start.bits, bytes);
            uint32_t rop = MAKEROP3(uint8_t(code));
            bool usesSource = ((code >> 2) ^ code) & 0x33;
            if (withSource)
                ASSERT_TRUE(BitBlt(dst.dc, 0, 0, w, h, src.dc, 0, 0, rop));
            else if (!PatBlt(dst.dc, 0, 0, w, h, rop))
                continue; // PatBlt refuses codes that read a source
            ASSERT_TRUE(withSource || !usesSource);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    uint32_t p = pat.Raw(((x - 3) % 8 + 8) % 8, ((y - 5) % 8 + 8) % 8);
                    uint32_t want = Formula(uint8_t(code), p, src.Raw(x, y), start.Raw(x, y), bpp);
                    ASSERT_EQ(dst.Raw(x, y), want)
                        << "bpp " << bpp << " code 0x" << std::hex << code << std::dec << " at " << x << ","
                        << y << (withSource ? "" : " PatBlt");
                }
        }
    }
    DeleteDC(dst.dc);
    dst.dc = nullptr;
    DeleteObject(brush);
}

} // namespace

TEST(Rop3, EveryCodeFollowsItsFormulaOnMonochromeDibs) { CheckAllCodes(1); }

TEST(Rop3, EveryCodeFollowsItsFormulaOnTrueColourDibs) { CheckAllCodes(24); }

TEST(Rop3, NamedCodesAreTheirClassicTruthTables) {
    const std::pair<uint32_t, uint8_t> named[] = {
        {SRCCOPY, 0xCC},    {SRCPAINT, 0xEE},    {SRCAND, 0x88},    {SRCINVERT, 0x66},  {SRCERASE, 0x44},
        {NOTSRCCOPY, 0x33}, {NOTSRCERASE, 0x11}, {MERGECOPY, 0xC0}, {MERGEPAINT, 0xBB}, {PATCOPY, 0xF0},
        {PATPAINT, 0xFB},   {PATINVERT, 0x5A},   {DSTINVERT, 0x55}, {BLACKNESS, 0x00},  {WHITENESS, 0xFF}};
    for (auto [rop, code] : named)
        EXPECT_EQ(uint8_t(rop >> 16), code) << std::hex << rop;
}

TEST(Rop2, PenOperationsCombinePenAndDestination) {
    // Each binary code over a destination holding 0b1100 and a pen of 0b1010 (8-bit indices).
    struct Case {
        int32_t rop2;
        uint32_t result;
    };
    const Case cases[] = {
        {R2_BLACK, 0x00},      {R2_NOTMERGEPEN, 0x01}, {R2_MASKNOTPEN, 0x04}, {R2_NOTCOPYPEN, 0x05},
        {R2_MASKPENNOT, 0x02}, {R2_NOT, 0x03},         {R2_XORPEN, 0x06},     {R2_NOTMASKPEN, 0x07},
        {R2_MASKPEN, 0x08},    {R2_NOTXORPEN, 0x09},   {R2_NOP, 0x0C},        {R2_MERGENOTPEN, 0x0D},
        {R2_COPYPEN, 0x0A},    {R2_MERGEPENNOT, 0x0B}, {R2_MERGEPEN, 0x0E},   {R2_WHITE, 0x0F}};
    // A 16-colour grey table whose entry i is i * 17, so that the pen colour 10 * 17 selects index 10.
    std::vector<RGBQUAD> greys;
    for (int i = 0; i < 16; ++i)
        greys.push_back({uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17), 0});
    for (const Case& c : cases) {
        TestDib d(4, 1, 4, greys);
        for (int32_t x = 0; x < 4; ++x)
            d.SetRaw(x, 0, 0x0C);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(170, 170, 170));
        SelectObject(d.dc, pen);
        SetROP2(d.dc, c.rop2);
        MoveToEx(d.dc, 0, 0, nullptr);
        LineTo(d.dc, 3, 0);
        EXPECT_EQ(RowText(d, 0), std::to_string(c.result & 15) + " " + std::to_string(c.result & 15) + " " +
                                     std::to_string(c.result & 15) + " 12")
            << "rop2 " << c.rop2;
        SelectObject(d.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(Conversions, MonochromeAndColourFollowTheTextAndBackgroundColours) {
    // Colour to monochrome: pixels of the source context's background colour become 1.
    TestDib colour(4, 1, 24), mono(4, 1, 1);
    const uint32_t px[4] = {0xFF0000, 0x00FF00, 0xFF0000, 0xFFFFFF}; // as 0xRRGGBB
    for (int32_t x = 0; x < 4; ++x)
        colour.SetRaw(x, 0, px[x]);
    SetBkColor(colour.dc, RGB(255, 0, 0));
    BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(RowText(mono, 0), "1 0 1 0");
    // Monochrome to colour: 0 takes the destination's text colour, 1 its background colour.
    TestDib back(4, 1, 32);
    SetTextColor(back.dc, RGB(1, 2, 3));
    SetBkColor(back.dc, RGB(9, 8, 7));
    BitBlt(back.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(back.Raw(0, 0), 0x090807u);
    EXPECT_EQ(back.Raw(1, 0), 0x010203u);
    // 8-bit with a colour table looks the colours up; a converted 32-bit pixel has its fourth byte 0.
    TestDib indexed(2, 1, 8, {{10, 20, 30, 0}, {40, 50, 60, 0}});
    indexed.SetRaw(0, 0, 1);
    TestDib wide(2, 1, 32);
    wide.SetRaw(0, 0, 0xFF000000);
    BitBlt(wide.dc, 0, 0, 2, 1, indexed.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(wide.Raw(0, 0), 0x3C3228u);
    EXPECT_EQ(wide.Raw(1, 0), 0x1E140Au);
}

TEST(Conversions, CopiesIntoTrueColourKeepTheColoursOfEveryFormat) {
    // Each source format holds a few colours it can represent exactly; a copy into 24 and 32 bits
    // shows them unchanged (the fourth byte of a 32-bit pixel 0), except monochrome, whose 0 takes the
    // destination's text colour and 1 its background colour.
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 128, 128)};
    for (int32_t srcBpp : {1, 4, 8, 16, 24, 32}) {
        TestDib src(
            4, 1, srcBpp,
            srcBpp == 8
                ? std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {128, 128, 0, 0}}
                : std::vector<RGBQUAD>{});
        for (int32_t x = 0; x < 4; ++x)
            SetPixel(src.dc, x, 0, colours[x]);
        for (int32_t dstBpp : {24, 32}) {
            TestDib dst(4, 1, dstBpp);
            for (int32_t x = 0; x < 4; ++x)
                dst.SetRaw(x, 0, dstBpp == 32 ? 0xFF000000u : 0u);
            SetTextColor(dst.dc, RGB(1, 2, 3));
            SetBkColor(dst.dc, RGB(9, 8, 7));
            ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY));
            for (int32_t x = 0; x < 4; ++x) {
                COLORREF want = GetPixel(src.dc, x, 0);
                if (srcBpp == 1) want = src.Raw(x, 0) ? RGB(9, 8, 7) : RGB(1, 2, 3);
                if (srcBpp == 16) want &= 0xF8F8F8; // five bits a channel, widened by repeating the top bits
                COLORREF got = GetPixel(dst.dc, x, 0);
                EXPECT_EQ(srcBpp == 16 ? got & 0xF8F8F8 : got, want)
                    << srcBpp << " -> " << dstBpp << " at " << x;
                EXPECT_EQ(dst.Raw(x, 0) >> 24, 0u) << srcBpp << " -> " << dstBpp;
            }
        }
    }
    // True colour to monochrome: exactly the source context's background colour becomes 1.
    for (int32_t srcBpp : {24, 32}) {
        TestDib src(4, 1, srcBpp), mono(4, 1, 1);
        for (int32_t x = 0; x < 4; ++x)
            SetPixel(src.dc, x, 0, colours[x]);
        SetBkColor(src.dc, RGB(255, 0, 0));
        BitBlt(mono.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
        EXPECT_EQ(RowText(mono, 0), "0 0 1 0") << srcBpp;
    }
}
