// THistogramBox: the bars against a model of the plot written from the counts of the picture's pixels,
// the colour bar, the labels' room and HistogramLeft, the boxes that show only their background, design
// mode and the setters that redraw only on a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "imagedialogs/HistogramBox.h"
#include "imageview/DarurIdProc.h"
#include "tests/imagedialogs/BoxFixtures.h"
#include "tests/imageview/ViewFixtures.h"

namespace {

using boxtest::Surface;
using Box = viewtest::Hosted<THistogramBox>;

constexpr uint32_t kWhite = 0xFFFFFF;
// Red, green, blue and grey counts of each level, counted here from the pixels.
using Counts = std::array<std::array<uint32_t, 256>, 4>;

Counts CountsOf(TBitmap* Picture) {
    Counts c{};
    for (int32_t y = 0; y < Picture->GetHeight(); ++y) {
        const auto* row = static_cast<const TRGB*>(Picture->GetScanLine(y));
        for (int32_t x = 0; x < Picture->GetWidth(); ++x) {
            const TRGB p = row[x];
            ++c[0][p.r];
            ++c[1][p.g];
            ++c[2][p.b];
            ++c[3][(p.r * 21 + p.g * 71 + p.b * 8) / 100];
        }
    }
    return c;
}

// The plot of the bars alone: column x stands for level 256x / W; each selected channel, in the order
// red, green, blue, grey, covers the rows from the bottom up to H - round(count / Max x H) - 1.
std::vector<uint32_t> ModelBars(const Counts& c, THistogramKind Kind, int32_t W, int32_t H) {
    static constexpr uint32_t kColours[4] = {0xFF0000, 0x008000, 0x0000FF, 0x000000};
    const THistogramKindItem kinds[4] = {hkRed, hkGreen, hkBlue, hkGray};
    uint32_t max = 0;
    for (int32_t ch = 0; ch < 4; ++ch)
        if (Kind.contains(kinds[ch])) max = std::max(max, *std::max_element(c[ch].begin(), c[ch].end()));
    std::vector<uint32_t> plot(size_t(W) * size_t(H), kWhite);
    for (int32_t x = 0; x < W; ++x)
        for (int32_t ch = 0; ch < 4; ++ch) {
            if (!Kind.contains(kinds[ch])) continue;
            const uint32_t count = c[ch][size_t(x) * 256 / size_t(W)];
            const int32_t top = H - int32_t(std::nearbyint(double(count) / max * H)) - 1;
            for (int32_t y = std::max(top, 0); y < H; ++y)
                plot[size_t(y) * size_t(W) + size_t(x)] = kColours[ch];
        }
    return plot;
}

// A picture whose channels have uneven, overlapping histograms.
void Noise(TBitmap* Picture, int32_t W, int32_t H, uint32_t Seed) {
    std::mt19937 random(Seed);
    bitmaptest::MakePicture(Picture, W, H, [&](int32_t x, int32_t) {
        const uint32_t v = random();
        return CreateRGB(uint8_t((v & 0xFF) / 3 + x), uint8_t(v >> 8), uint8_t((v >> 16) % 7 * 30));
    });
}

// 64 x 32: the left half black, the right half white.
void HalfBlackHalfWhite(TBitmap* Picture) {
    bitmaptest::MakePicture(Picture, 64, 32, [](int32_t x, int32_t) {
        return x < 32 ? CreateRGB(0, 0, 0) : CreateRGB(255, 255, 255);
    });
}

// A box attached to a processing component that holds Picture.
struct Attached {
    Box box;
    TDarurIdProc proc{nullptr};
    Attached(TBitmap* Picture, int32_t W, int32_t H) : box(W, H) {
        proc.SetAttachedBitmap(Picture);
        box.View->SetAIEP(&proc);
    }
};

int32_t TextWidthOf(TFont* Font, const std::string& Text) {
    TBitmap b;
    b.GetCanvas()->SetFont(Font);
    return b.GetCanvas()->TextWidth(Text);
}

} // namespace

TEST(THistogramBox, BarsEqualTheModelOfThePicturesCountsForEveryKindAndSize) {
    struct Case {
        THistogramKind kind;
        int32_t w, h;
    };
    const Case cases[] = {{{hkGray}, 256, 105},
                          {{hkRed}, 256, 105},
                          {{hkRed, hkGray}, 300, 80},
                          {{hkRed, hkGreen, hkBlue, hkGray}, 300, 80},
                          {{hkGreen, hkBlue}, 100, 50},
                          {{hkGray}, 613, 37}};
    TBitmap picture;
    Noise(&picture, 61, 47, 7);
    const Counts counts = CountsOf(&picture);
    for (const Case& c : cases) {
        Attached a(&picture, c.w, c.h);
        a.box.View->SetLabels({});
        a.box.View->SetCompBar(false);
        a.box.View->SetHistogramKind(c.kind);
        a.box.View->Update();
        const Surface shown(a.box.View);
        EXPECT_EQ(shown.pixels, ModelBars(counts, c.kind, c.w, c.h)) << c.w << "x" << c.h;
        EXPECT_EQ(a.box.View->GetHistogramLeft(), 0);
    }
}

// A level holding Max reaches the top row; an empty one still shows the bottom row, its bar's base.
TEST(THistogramBox, HalfBlackHalfWhiteFillsTheEndColumnsAndLeavesOnlyBasesBetween) {
    TBitmap picture;
    HalfBlackHalfWhite(&picture);
    Attached a(&picture, 256, 105);
    a.box.View->SetLabels({});
    a.box.View->SetCompBar(false);
    a.box.View->Update();
    const Surface shown(a.box.View);
    for (int32_t x = 0; x < 256; ++x)
        for (int32_t y = 0; y < 105; ++y) {
            const bool black = x == 0 || x == 255 || y == 104;
            ASSERT_EQ(shown.At(x, y), black ? 0u : kWhite) << x << "," << y;
        }
}

// Column X0 + e of the bar shows level min(255, round(e / W x 256)) in the selected components, grey
// lighting all three; the bar is A = |font height| x 1.2 rows high, with two rows above it.
TEST(THistogramBox, TheColourBarRampsTheSelectedComponentsToFullIntensity) {
    struct Case {
        THistogramKind kind;
        uint32_t mask;
    };
    const Case cases[] = {{{hkGray}, 0xFFFFFF},      {{hkRed, hkGray}, 0xFFFFFF}, {{hkRed}, 0xFF0000},
                          {{hkGreen, hkBlue}, 0x00FFFF}, {{hkBlue}, 0x0000FF}};
    TBitmap picture;
    Noise(&picture, 30, 30, 3);
    for (const Case& c : cases) {
        Attached a(&picture, 512, 120);
        a.box.View->SetLabels({});
        a.box.View->SetHistogramKind(c.kind);
        a.box.View->Update();
        const Surface shown(a.box.View);
        const int32_t bar = int32_t(std::abs(a.box.View->GetFont()->GetHeight()) * 1.2);
        for (int32_t y = 120 - bar; y < 120; ++y)
            for (int32_t e = 0; e < 512; ++e) {
                const auto v = uint32_t(std::min(255.0, std::nearbyint(e / 512.0 * 256)));
                ASSERT_EQ(shown.At(e, y), (v << 16 | v << 8 | v) & c.mask) << e << "," << y;
            }
        EXPECT_EQ(shown.At(256, 119), 0x808080u & c.mask);
        EXPECT_EQ(shown.At(511, 119), c.mask);
        for (int32_t y : {120 - bar - 2, 120 - bar - 1})
            for (int32_t e = 0; e < 512; ++e)
                ASSERT_EQ(shown.At(e, y), kWhite) << e << "," << y;
    }
}

// The Max label's width and 2 pixels go to the left of the plot; the vertical axis runs down the column
// before it in the font's colour; HistogramLeft follows the control's own left.
TEST(THistogramBox, TheVerticalLabelsMoveThePlotAndHistogramLeft) {
    TBitmap picture;
    Noise(&picture, 40, 25, 11);
    const Counts counts = CountsOf(&picture);
    const uint32_t max = *std::max_element(counts[3].begin(), counts[3].end());
    struct Case {
        THistogramLabels labels;
        bool moved;
    };
    for (const Case& c : {Case{{hlVertical, hlHorizontal}, true}, Case{{hlVertical}, true},
                          Case{{hlHorizontal}, false}, Case{{}, false}}) {
        Attached a(&picture, 256, 105);
        a.box.View->SetLeft(7);
        a.box.View->SetLabels(c.labels);
        a.box.View->Update();
        const int32_t x0 = c.moved ? TextWidthOf(a.box.View->GetFont(), std::to_string(max)) + 2 : 0;
        EXPECT_EQ(a.box.View->GetHistogramLeft(), 7 + x0);
        if (c.labels.contains(hlHorizontal)) {
            const Surface shown(a.box.View);
            EXPECT_EQ(shown.At(x0 - 1, 3), c.moved ? 0u : kWhite);
            EXPECT_EQ(shown.At(x0 - 1, 30), c.moved ? 0u : kWhite);
        }
    }
}

// No component, a component without a picture, a picture that is not 24-bit (whose histogram the
// component leaves as it finds it) or one with no pixels to count: the background alone, no labels.
TEST(THistogramBox, ShowsOnlyItsBackgroundWhenThereIsNothingToCount) {
    TBitmap oneBit;
    oneBit.SetPixelFormat(pf1bit);
    oneBit.SetSize(20, 20);
    TBitmap empty;
    empty.SetPixelFormat(pf24bit);
    TBitmap* pictures[] = {nullptr, &oneBit, &empty};
    for (TBitmap* picture : pictures) {
        Attached a(picture, 120, 60);
        a.box.View->SetBackground(0x563412);
        const Surface shown(a.box.View);
        EXPECT_TRUE(std::all_of(shown.pixels.begin(), shown.pixels.end(), [](uint32_t p) { return p == 0x123456; }));
    }
    Box alone(120, 60);
    const Surface shown(alone.View);
    EXPECT_TRUE(std::all_of(shown.pixels.begin(), shown.pixels.end(), [](uint32_t p) { return p == kWhite; }));
}

// Labels that take every column leave no plot: nothing more is drawn and nothing divides by its width.
TEST(THistogramBox, ABoxNarrowerThanItsLabelsDrawsOnlyTheLabels) {
    TBitmap picture;
    Noise(&picture, 300, 300, 5);
    Attached a(&picture, 12, 105);
    a.box.View->Update();
    const Surface shown(a.box.View);
    EXPECT_EQ(shown.width, 12);
}

TEST(THistogramBox, DesignModeShowsRandomBarsWithoutAPicture) {
    viewtest::Hosted<boxtest::Designing<THistogramBox>> designed(256, 105);
    designed.View->SetLabels({});
    designed.View->SetCompBar(false);
    designed.View->Update();
    const Surface shown(designed.View);
    const auto dark = std::count(shown.pixels.begin(), shown.pixels.end(), 0u);
    EXPECT_GT(dark, 256 * 105 / 4);
    EXPECT_LT(dark, 256 * 105);
}

// Kind, labels, colour bar and style redraw only when they change; the background always redraws. The
// picture is changed behind the box's back to see whether a setter redrew.
TEST(THistogramBox, SettersRedrawOnlyOnAChangeExceptTheBackground) {
    TBitmap picture;
    Noise(&picture, 50, 50, 1);
    Attached a(&picture, 256, 105);
    THistogramBox* box = a.box.View;
    box->SetLabels({});
    box->SetCompBar(false);
    const std::vector<uint32_t> before = boxtest::Painted(box);
    Noise(&picture, 50, 50, 2);
    box->SetHistogramKind({hkGray});
    box->SetLabels({});
    box->SetCompBar(false);
    box->SetHistogramStyle(hsBars);
    EXPECT_EQ(boxtest::Painted(box), before);
    box->SetBackground(kWhite);
    const std::vector<uint32_t> after = boxtest::Painted(box);
    EXPECT_NE(after, before);
    Noise(&picture, 50, 50, 1);
    box->SetHistogramKind({hkRed});
    box->SetHistogramKind({hkGray});
    EXPECT_EQ(boxtest::Painted(box), before);
}

// Lines start at the bottom row and rise to each level's height: a half black, half white picture
// gives a full-height first column, the bottom row between and no bar in the middle columns.
TEST(THistogramBox, LinesRunAlongTheBottomBetweenTheTwoFullLevels) {
    TBitmap picture;
    HalfBlackHalfWhite(&picture);
    Attached a(&picture, 256, 105);
    a.box.View->SetLabels({});
    a.box.View->SetCompBar(false);
    a.box.View->SetHistogramStyle(hsLines);
    const Surface shown(a.box.View);
    for (int32_t y = 0; y < 105; ++y)
        ASSERT_EQ(shown.At(0, y), 0u) << y;
    for (int32_t x = 2; x < 254; ++x) {
        ASSERT_EQ(shown.At(x, 104), 0u) << x;
        ASSERT_EQ(shown.At(x, 50), kWhite) << x;
    }
}
