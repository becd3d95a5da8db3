// TDarurIdPaletteDialog driven while it is shown: the cells and their frames, the cell the mouse points
// at, the click that takes the cell highlighted last, counts beyond the palette, and the ways to cancel.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "imagecore/iepixel.h"
#include "imagedialogs/DarurIdPaletteDialog.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/imagedialogs/BoxFixtures.h"
#include "tests/imageview/ViewFixtures.h"

namespace {

using boxtest::Surface;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr TColor kUntouched = TColor(0x123456);

std::vector<TRGB> Palette(size_t Count) {
    std::vector<TRGB> p;
    for (size_t i = 0; i < Count; ++i)
        p.push_back(CreateRGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7 + 3)));
    return p;
}

// The cells whose top left frame pixel is black.
std::vector<int32_t> BlackFramed(const Surface& S, int32_t Count) {
    std::vector<int32_t> cells;
    for (int32_t i = 0; i < Count; ++i)
        if (S.At(16 * (i % 32) + 1, 16 * (i / 32) + 1) == 0) cells.push_back(i);
    return cells;
}

struct Outcome {
    bool executed;
    TColor chosen;
};

// Shows a dialog over Colours (Count of them) and runs Action once it is active; a dialog the action
// left open gets Esc.
Outcome Shown(const std::vector<TRGB>& Colours, int32_t Count, const std::function<void(TDarurIdPaletteDialog*)>& Action) {
    TDarurIdPaletteDialog dialog(nullptr);
    dialog.SetPalette(Colours, Count);
    dialog.ChosenColor = kUntouched;
    TestHooks::WhenModalShown([&](TCustomForm*) {
        Action(&dialog);
        if (dialog.GetModalResult() == mrNone) TestHooks::PressKey(VK_ESCAPE);
    });
    const bool executed = dialog.Execute();
    return {executed, dialog.ChosenColor};
}

} // namespace

TEST(TDarurIdPaletteDialog, IsBuiltInCodeWithItsCancelButton) {
    TDarurIdPaletteDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetWidth(), 539);
    EXPECT_EQ(dialog.GetHeight(), 199);
    EXPECT_EQ(dialog.GetBorderStyle(), bsDialog);
    EXPECT_EQ(dialog.GetCaption(), "");
    ASSERT_NE(dialog.CancelButton, nullptr);
    EXPECT_EQ(dialog.CancelButton->GetCaption(), "&Cancel");
    EXPECT_EQ(dialog.CancelButton->GetLeft(), 8);
    EXPECT_EQ(dialog.CancelButton->GetTop(), 144);
    EXPECT_TRUE(dialog.CancelButton->GetCancel());
    EXPECT_EQ(dialog.CancelButton->GetModalResult(), mrCancel);
}

// 256 colours fill 512 x 128 pixels: each cell's centre holds its entry and its frame is white, a
// one-pixel gap between cells, nothing below the last row; a hover frames its cell in black. Points
// left of and above the first cell count as its column and row; right of the 32nd column the index runs
// on into the next row; a point past the last cell leaves the current one.
TEST(TDarurIdPaletteDialog, CellsFramesAndTheCellUnderTheMouse) {
    const std::vector<TRGB> colours = Palette(256);
    Shown(colours, 256, [&](TDarurIdPaletteDialog* d) {
        const Surface before(d);
        const uint32_t face = before.At(0, 0);
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t x = 16 * (i % 32), y = 16 * (i / 32);
            ASSERT_EQ(before.At(x + 8, y + 8), bitmaptest::Rgb(colours[size_t(i)])) << i;
            ASSERT_EQ(before.At(x + 1, y + 1), kWhite) << i;
            ASSERT_EQ(before.At(x + 15, y + 15), kWhite) << i;
            ASSERT_EQ(before.At(x, y + 8), face) << i;
        }
        for (int32_t x = 0; x < 520; ++x)
            ASSERT_EQ(before.At(x, 129), face) << x;
        struct Hover {
            int32_t x, y, cell;
        };
        const Hover hovers[] = {{88, 8, 5},  {0, 0, 0},     {17, 17, 33},   {520, 5, 32},
                                {31, 120, 225}, {600, 180, 225}, {5, 130, 225}};
        for (const Hover& h : hovers) {
            TestHooks::MouseMove(d, h.x, h.y);
            EXPECT_EQ(BlackFramed(Surface(d), 256), std::vector<int32_t>{h.cell}) << h.x << "," << h.y;
        }
    });
}

// The click anywhere outside the button takes the cell highlighted last, even with the mouse off the
// cells by then; a click before any cell was highlighted chooses nothing and leaves the dialog open.
TEST(TDarurIdPaletteDialog, AClickTakesTheCellHighlightedLast) {
    const std::vector<TRGB> colours = Palette(256);
    const Outcome chosen = Shown(colours, 256, [](TDarurIdPaletteDialog* d) {
        TestHooks::MouseMove(d, 88, 8);
        TestHooks::MouseMove(d, 600, 180);
        TestHooks::Click(d, 300, 170);
    });
    EXPECT_TRUE(chosen.executed);
    EXPECT_EQ(chosen.chosen, TRGB2TColor(colours[5]));

    bool stayedOpen = false;
    const Outcome early = Shown(colours, 256, [&](TDarurIdPaletteDialog* d) {
        TestHooks::Click(d, 300, 170);
        stayedOpen = d->GetModalResult() == mrNone;
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(early.executed);
    EXPECT_EQ(early.chosen, kUntouched);
}

// With a count of 2 only two cells are drawn and pointing at a third keeps the current cell; a count
// beyond the palette's end shows the palette's cells only.
TEST(TDarurIdPaletteDialog, TheCountLimitsTheCellsAndThePaletteLimitsTheCount) {
    const std::vector<TRGB> colours = Palette(256);
    const Outcome two = Shown(colours, 2, [&](TDarurIdPaletteDialog* d) {
        const Surface shown(d);
        EXPECT_EQ(shown.At(24, 8), bitmaptest::Rgb(colours[1]));
        EXPECT_EQ(shown.At(40, 8), shown.At(0, 0));
        TestHooks::MouseMove(d, 24, 8);
        TestHooks::MouseMove(d, 40, 8);
        EXPECT_EQ(BlackFramed(Surface(d), 3), std::vector<int32_t>{1});
        TestHooks::Click(d, 300, 170);
    });
    EXPECT_EQ(two.chosen, TRGB2TColor(colours[1]));

    const std::vector<TRGB> three = Palette(3);
    const Outcome beyond = Shown(three, 256, [&](TDarurIdPaletteDialog* d) {
        const Surface shown(d);
        EXPECT_EQ(shown.At(40, 8), bitmaptest::Rgb(three[2]));
        EXPECT_EQ(shown.At(56, 8), shown.At(0, 0));
        TestHooks::MouseMove(d, 56, 8);
        TestHooks::Click(d, 300, 170);
    });
    EXPECT_FALSE(beyond.executed);
    EXPECT_EQ(beyond.chosen, kUntouched);
}

// Esc and the cancel button close the dialog without a choice, whatever was highlighted.
TEST(TDarurIdPaletteDialog, EscAndTheCancelButtonChooseNothing) {
    const std::vector<TRGB> colours = Palette(16);
    const Outcome esc = Shown(colours, 16, [](TDarurIdPaletteDialog* d) {
        TestHooks::MouseMove(d, 8, 8);
        TestHooks::PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(esc.executed);
    EXPECT_EQ(esc.chosen, kUntouched);
    const Outcome button = Shown(colours, 16, [](TDarurIdPaletteDialog* d) {
        TestHooks::MouseMove(d, 8, 8);
        TestHooks::Click(d->CancelButton, 10, 10);
        EXPECT_EQ(d->GetModalResult(), mrCancel);
    });
    EXPECT_FALSE(button.executed);
    EXPECT_EQ(button.chosen, kUntouched);
}
