// The splash window: a run in over the desktop copy, the turn at 100 with a second style, and the run
// back out that ends on the desktop copy again.
#include <vector>

#include "app/UnitSplash.h"
#include "tests/app/AppFixture.h"

using namespace apptest;

namespace {

TEST(TFormSplash, RunsInAndBackOutWithTwoStylesAndEndsOnTheDesktopCopy) {
    auto* splash = new TFormSplash(nullptr);
    splash->AfterConstruction();
    splash->HoldMs = splash->TurnMs = 0;
    splash->SlideStage->SetDelay(0);
    EXPECT_EQ(splash->GetClientWidth(), 600);
    EXPECT_EQ(splash->GetClientHeight(), 400);
    EXPECT_EQ(splash->SlideStage->GetPicture()->GetWidth(), 600);
    EXPECT_EQ(splash->SlideStage->GetPicture()->GetHeight(), 400);
    EXPECT_EQ(splash->GetLeft(), (Screen->GetWidth() - 600) / 2);

    std::vector<int> progress;
    std::vector<int> styles;
    auto turn = splash->SlideStage->OnProgress;
    splash->SlideStage->OnProgress = [&](TObject* s) {
        progress.push_back(splash->SlideStage->GetProgress());
        styles.push_back(splash->SlideStage->GetStyle());
        turn(s);
    };
    splash->Show();
    splash->SlideStage->SetStyle(RandomRange(1, 127));
    splash->SlideStage->Execute();

    ASSERT_EQ(progress.size(), 34u);
    EXPECT_EQ(progress[0], 6);
    EXPECT_EQ(progress[16], 100);
    EXPECT_EQ(progress[17], 94);
    EXPECT_EQ(progress[33], 0);
    for (int s : {styles[0], styles[33]}) {
        EXPECT_GE(s, 1);
        EXPECT_LE(s, 126);
    }
    EXPECT_TRUE(splash->SlideStage->GetReverse());

    // The last frame shows the desktop copy (a plain window colour where the desktop can't be read).
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> shown = TestHooks::ReadSurface(splash->SlideStage, w, h);
    TBitmap* desktop = splash->SlideStage->GetBgPicture()->GetBitmap();
    ASSERT_EQ(w, 600);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{300, 200}, std::pair{599, 399}}) {
        const COLORREF c = ColorToRGB(desktop->GetCanvas()->GetPixels(x, y));
        const uint32_t rgb = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        EXPECT_EQ(shown[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu, rgb);
    }
    splash->Free();
}

} // namespace
