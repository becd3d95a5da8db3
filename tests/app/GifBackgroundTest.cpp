// GIF pictures reach the slide show through the picture class registered at start: a GIF background
// picture is tiled onto the stage, and the options dialog's picture filter lists GIF files.
#include <gtest/gtest.h>

#include "controls/ToolEdit.h"
#include "tests/app/AppFixture.h"

using namespace apptest;

namespace {

class GifBackground : public MainWindow {};

} // namespace

TEST_F(GifBackground, AnInterlacedTwoFrameGifIsTiledWithItsFirstFrame) {
    // First frame: 30 x 20, its left 10 columns red and the rest blue; the second frame is all lime.
    const std::string gif = dir.Path() + "paper.gif";
    ASSERT_EQ(Shell("convert -size 30x20 xc:blue -fill red -draw 'rectangle 0,0 9,19' -size 30x20 xc:lime "
                    "-interlace GIF '" +
                    gif + "'"),
              0);
    Settings.BackgroundImage = true;
    Settings.BackgroundImageMode = 0;
    Settings.BackgroundImageFile = gif;
    Open({}, 200, 150);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(form->SlideStage1->GetBgMode(), bmTiled);
    int32_t w = 0, h = 0, red = 0, blue = 0, wrong = 0;
    const std::vector<uint32_t> pixels = TestHooks::ReadSurface(form->SlideStage1, w, h);
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 150);
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const uint32_t shown = pixels[size_t(y) * 200 + size_t(x)] & 0xFFFFFFu,
                           expected = x % 30 < 10 ? 0xFF0000u : 0x0000FFu;
            red += shown == 0xFF0000u;
            blue += shown == 0x0000FFu;
            wrong += shown != expected;
        }
    EXPECT_EQ(wrong, 0);
    // Six whole tiles and a third of one across: 70 red and 130 blue columns.
    EXPECT_EQ(red, 70 * 150);
    EXPECT_EQ(blue, 130 * 150);
}

TEST_F(GifBackground, TheOptionsDialogFilterMadeInTheProgramsOrderListsGif) {
    // As the program starts: registrations first (the fixture's), then the windows in order.
    Open({});
    OpenOtherWindows();
    const std::string filter = FormOptions->FilenameEdit1->GetFilter();
    EXPECT_NE(filter.find("|CompuServe GIF Image (*.gif)|*.gif"), std::string::npos) << filter;
    EXPECT_NE(filter.find("*.gif"), filter.find("|CompuServe")) << "GIF is among all pictures too";
}
