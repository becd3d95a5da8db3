// THSVBox: the square and the hue bar against a model of their formulas with the grips as inverted
// outlines, clicks and drags in the square, the bar and the gap, the setters that clamp and raise no
// OnChange, system colours, and boxes too small for their divisions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imagecore/iepixel.h"
#include "imagedialogs/HSVBox.h"
#include "imageview/DarurIdProc.h"
#include "tests/imagedialogs/BoxFixtures.h"
#include "tests/imageview/ViewFixtures.h"

namespace {

using boxtest::Surface;
using Box = viewtest::Hosted<THSVBox>;

uint32_t Hsv(int32_t Hue, int32_t Sat, int32_t Val) {
    TRGB p;
    HSV2RGB(p, Hue, Sat, Val);
    return bitmaptest::Rgb(p);
}

// Inverts the outline of the rectangle (Left, Top) - (Right, Bottom), right and bottom excluded.
void InvertOutline(std::vector<uint32_t>& Picture, int32_t W, int32_t H, int32_t Left, int32_t Top, int32_t Right,
                   int32_t Bottom) {
    for (int32_t y = std::max(Top, 0); y < std::min(Bottom, H); ++y)
        for (int32_t x = std::max(Left, 0); x < std::min(Right, W); ++x)
            if (x == Left || x == Right - 1 || y == Top || y == Bottom - 1) Picture[size_t(y) * size_t(W) + size_t(x)] ^= 0xFFFFFF;
}

// The box as its formulas give it: row k from the bottom, the square's value k x (100 / H) and
// saturation e x (100 / Q), the bar's hue k x (360 / H), each factor in single precision; the gap in the
// background; the two grips' outlines inverted.
std::vector<uint32_t> Model(int32_t W, int32_t H, int32_t Hue, int32_t Sat, int32_t Val, uint32_t Background) {
    const int32_t q = W - 5 - 20;
    const float valueStep = 100.0f / float(H), satStep = 100.0f / float(q), hueStep = 360.0f / float(H);
    std::vector<uint32_t> picture(size_t(W) * size_t(H));
    for (int32_t k = 0; k < H; ++k)
        for (int32_t x = 0; x < W; ++x) {
            uint32_t& p = picture[size_t(H - 1 - k) * size_t(W) + size_t(x)];
            if (x < q)
                p = Hsv(Hue, int32_t(std::trunc(double(x) * satStep)), int32_t(std::trunc(double(k) * valueStep)));
            else if (x < q + 5)
                p = Background;
            else
                p = Hsv(int32_t(std::trunc(double(k) * hueStep)), 99, 99);
        }
    const auto hueY = int32_t(std::nearbyint((H - 1) * (359 - Hue) / 360.0));
    InvertOutline(picture, W, H, q + 5, hueY - 2, W, hueY + 2);
    const auto x = int32_t(std::nearbyint(Sat / 99.0 * (q - 1)));
    const int32_t y = H - int32_t(std::nearbyint((H - 1) * Val / 99.0)) - 1;
    InvertOutline(picture, W, H, x - 3, y - 3, x + 3, y + 3);
    return picture;
}

struct Watched {
    Box box;
    int32_t changes = 0;
    Watched(int32_t W, int32_t H) : box(W, H) {
        box.View->OnChange = [this](TObject*) { ++changes; };
    }
    THSVBox* operator->() const { return box.View; }
    std::vector<int32_t> Values() const {
        THSVBox* b = box.View;
        return {b->GetHue(), b->GetSat(), b->GetVal(), b->GetRed(), b->GetGreen(), b->GetBlue()};
    }
};

} // namespace

// Earlier values are set first, so grips left behind by a change would show.
TEST(THSVBox, SquareBarAndInvertedGripsEqualTheModel) {
    struct Case {
        int32_t w, h, hue, sat, val;
    };
    const Case cases[] = {{105, 105, 0, 0, 0},   {105, 105, 200, 40, 70}, {160, 90, 359, 99, 99},
                          {60, 140, 17, 5, 93},  {26, 50, 90, 99, 50},   {20, 64, 300, 0, 99},
                          {105, 1, 120, 60, 60}, {33, 333, 45, 71, 12}};
    for (const Case& c : cases) {
        Watched box(c.w, c.h);
        box->SetSat(10);
        box->SetVal(90);
        box->SetHue(c.hue);
        box->SetSat(c.sat);
        box->SetVal(c.val);
        EXPECT_EQ(Surface(box.box.View).pixels, Model(c.w, c.h, c.hue, c.sat, c.val, bitmaptest::Rgb(clBtnFace)))
            << c.w << "x" << c.h << " " << c.hue << "," << c.sat << "," << c.val;
        EXPECT_EQ(box.changes, 0);
    }
}

TEST(THSVBox, AClickSetsTheColourUnderItAndRaisesOnChangeOnce) {
    struct Case {
        int32_t x, y;
        std::vector<int32_t> values;  // hue, sat, val, red, green, blue
    };
    // The square spans columns 0 to 79, the bar 85 to 104; 52 / 104 x 99 = 49.5 rounds to 50 and
    // 52 / 104 x 359 = 179.5 to 180 (halves to even).
    const Case cases[] = {{79, 0, {0, 99, 99, 255, 0, 0}},   {0, 104, {0, 0, 0, 0, 0, 0}},
                          {40, 52, {0, 50, 49, 126, 64, 64}}, {85, 104, {0, 0, 0, 0, 0, 0}},
                          {104, 0, {359, 0, 0, 0, 0, 0}},    {95, 52, {179, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        Watched box(105, 105);
        TestHooks::Click(box.box.View, c.x, c.y);
        EXPECT_EQ(box.Values(), c.values) << c.x << "," << c.y;
        EXPECT_EQ(box.changes, 1);
        EXPECT_EQ(Surface(box.box.View).pixels,
                  Model(105, 105, c.values[0], c.values[1], c.values[2], bitmaptest::Rgb(clBtnFace)));
    }
}

TEST(THSVBox, ADragFromTheSquareFarToTheRightStopsAtItsEdgeAndKeepsTheHue) {
    Watched box(105, 105);
    box->SetHue(120);
    TestHooks::MouseDrag(box.box.View, 40, 20, box.box.View, 400, 20);
    EXPECT_EQ(box->GetHue(), 120);
    EXPECT_EQ(box->GetSat(), 99);
    EXPECT_EQ(box->GetVal(), 80);
    EXPECT_GT(box.changes, 1);
}

TEST(THSVBox, APressInTheGapChangesNothingAndTheDragAfterItNeither) {
    Watched box(105, 105);
    box->SetHue(30);
    box->SetSat(50);
    const std::vector<uint32_t> before = boxtest::Painted(box.box.View);
    const std::vector<int32_t> values = box.Values();
    TestHooks::MouseDrag(box.box.View, 82, 50, box.box.View, 10, 10);
    TestHooks::MouseDrag(box.box.View, 82, 50, box.box.View, 95, 10);
    EXPECT_EQ(box.Values(), values);
    EXPECT_EQ(box.changes, 0);
    EXPECT_EQ(boxtest::Painted(box.box.View), before);
}

TEST(THSVBox, SettersClampAndNeverRaiseOnChange) {
    Watched box(105, 105);
    box->SetHue(400);
    EXPECT_EQ(box->GetHue(), 359);
    box->SetHue(-3);
    EXPECT_EQ(box->GetHue(), 0);
    box->SetSat(-5);
    EXPECT_EQ(box->GetSat(), 0);
    box->SetSat(100);
    EXPECT_EQ(box->GetSat(), 99);
    box->SetVal(250);
    EXPECT_EQ(box->GetVal(), 99);
    box->SetRGB(10, 200, 30);
    box->SetColor(clRed);
    EXPECT_EQ(box.changes, 0);
}

// A system colour stays in Color; Red, Green, Blue and the HSV values come from its resolved value.
TEST(THSVBox, SetColorKeepsASystemColourAndResolvesItsComponents) {
    Watched box(105, 105);
    box->SetColor(clBtnFace);
    EXPECT_EQ(box->GetColor(), clBtnFace);
    const TRGB resolved = TColor2TRGB(clBtnFace);
    int32_t h, s, v;
    RGB2HSV(resolved, h, s, v);
    EXPECT_EQ(box.Values(), (std::vector<int32_t>{h, s, v, resolved.r, resolved.g, resolved.b}));
    box->SetRGB(10, 200, 30);
    EXPECT_EQ(box->GetColor(), 0x1EC80A);
    RGB2HSV(CreateRGB(10, 200, 30), h, s, v);
    EXPECT_EQ(box.Values(), (std::vector<int32_t>{h, s, v, 10, 200, 30}));
    EXPECT_EQ(Surface(box.box.View).pixels, Model(105, 105, h, s, v, bitmaptest::Rgb(clBtnFace)));
}

// A square one pixel wide has no width to divide: saturation 0; a box one pixel high: value 99 and hue
// 359. A box narrower than its bar and gap has no square at all.
TEST(THSVBox, BoxesTooSmallToDivideGiveTheEdgeValues) {
    Watched narrow(26, 50);
    TestHooks::Click(narrow.box.View, 0, 10);
    EXPECT_EQ(narrow->GetSat(), 0);
    Watched flat(105, 1);
    TestHooks::Click(flat.box.View, 40, 0);
    EXPECT_EQ(flat->GetVal(), 99);
    TestHooks::Click(flat.box.View, 90, 0);
    EXPECT_EQ(flat->GetHue(), 359);
    EXPECT_EQ(flat.changes, 2);
    Watched barOnly(20, 40);
    TestHooks::Click(barOnly.box.View, 3, 0);
    EXPECT_EQ(barOnly->GetHue(), 359);
}

// A handler that sets the colour again when the mouse changed it leaves whole grips behind.
TEST(THSVBox, AnOnChangeHandlerThatSetsValuesKeepsTheGripsWhole) {
    Watched box(105, 105);
    box->OnChange = [&](TObject*) { box->SetSat(20); };
    TestHooks::Click(box.box.View, 40, 52);
    EXPECT_EQ(box->GetSat(), 20);
    EXPECT_EQ(Surface(box.box.View).pixels, Model(105, 105, 0, 20, 49, bitmaptest::Rgb(clBtnFace)));
}
