// An icon as the stage's background picture: the picture class decodes it, and tiling draws it by its
// mask, so the stage's colour shows where the icon is transparent.
#include <gtest/gtest.h>

#include "tests/app/AppFixture.h"

using namespace apptest;

namespace {

class IcoBackground : public MainWindow {};

} // namespace

TEST_F(IcoBackground, AnIconIsTiledOverTheStageColour) {
    // 16 x 16: the left half transparent, the right half red.
    const std::string ico = dir.Path() + "half.ico";
    ASSERT_EQ(Shell("convert -size 16x16 xc:none -fill red -draw 'rectangle 8,0 15,15' '" + ico + "'"), 0);
    Settings.BackgroundImage = true;
    Settings.BackgroundImageMode = 0;
    Settings.BackgroundImageFile = ico;
    Open({}, 200, 150);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(form->SlideStage1->GetBgMode(), bmTiled);
    int32_t w = 0, h = 0, wrong = 0;
    const std::vector<uint32_t> pixels = TestHooks::ReadSurface(form->SlideStage1, w, h);
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 150);
    const uint32_t beneath = pixels[0] & 0xFFFFFFu;
    EXPECT_NE(beneath, 0xFF0000u);
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x)
            wrong += (pixels[size_t(y) * 200 + size_t(x)] & 0xFFFFFFu) != (x % 16 < 8 ? beneath : 0xFF0000u);
    EXPECT_EQ(wrong, 0);
}
