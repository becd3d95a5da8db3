// The thumbnail view's painting: where a picture goes in its cell, the margins, captions and their gaps,
// the 3-D frames, the selection and border rectangles, the wallpaper and background, the drawn-thumbnail
// cache, pictures that cannot be obtained, and the progress of a pass.
#include <gtest/gtest.h>

#include <vector>

#include "tests/imagedialogs/MViewFixtures.h"
#include "tests/platform/vcl/TestUtil.h"

using namespace mviewtest;

namespace {

constexpr uint32_t kNavy = 0x000080, kYellow = 0xFFFF00, kRed = 0xFF0000;

// A flat view with navy background and yellow cells, as the geometry checks want it.
void Flat(TDarurIdMView* View) {
    View->SetStyle(iemsFlat);
    View->SetBackGround(TColor(RGB(0, 0, 0x80)));
    View->SetThumbnailsBackground(TColor(RGB(0xFF, 0xFF, 0)));
}

// The bounding box of the pixels of colour Rgb inside R (empty when there are none).
TRect BoxOf(TBitmap* Sheet, uint32_t Rgb, TRect R) {
    TRect box{R.Right, R.Bottom, R.Left, R.Top};
    for (int32_t y = R.Top; y < R.Bottom; ++y)
        for (int32_t x = R.Left; x < R.Right; ++x)
            if (PixelOf(Sheet, x, y) == Rgb) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.Right > box.Left ? box : TRect{};
}

} // namespace

TEST(TDarurIdMViewPaint, APictureIsFittedOrKeptAndCentredInItsCell) {
    struct Case {
        bool resampleOnMinor;
        int32_t w, h;
        TRect drawn; // in the cell
    } cases[] = {
        {false, 50, 20, Bounds(25, 40, 50, 20)},
        {true, 50, 20, Bounds(0, 30, 100, 40)},
        {false, 400, 100, Bounds(0, 37, 100, 25)}, // larger than the cell: always fitted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resampleOnMinor);
        View h(320, 240);
        Flat(h.View);
        h.View->SetEnableResamplingOnMinor(c.resampleOnMinor);
        AddPictures(h.View, 1, c.w, c.h, kRed);
        auto sheet = Painted(h.View);
        const TRect cell = Bounds(4, 4, 100, 100);
        const TRect red = BoxOf(sheet.get(), kRed, cell);
        EXPECT_EQ(red.Left - 4, c.drawn.Left);
        EXPECT_EQ(red.Top - 4, c.drawn.Top);
        EXPECT_EQ(red.Width(), c.drawn.Width());
        EXPECT_EQ(red.Height(), c.drawn.Height());
        // The margins take the cell colour, and everything outside the cell the background.
        EXPECT_EQ(PixelOf(sheet.get(), 4, 4), kYellow);
        EXPECT_EQ(PixelOf(sheet.get(), 103, 103), kYellow);
        EXPECT_EQ(PixelOf(sheet.get(), 3, 50), kNavy);
        EXPECT_EQ(PixelOf(sheet.get(), 200, 200), kNavy);
    }
}

// Captions widen the gaps without a relayout: above by the text height + 2, below by + 4 in the 3-D
// style (+ 2 when flat); an info caption changes no gap, and gaps never shrink.
TEST(TDarurIdMViewPaint, CaptionsWidenTheGaps) {
    View h(320, 240);
    AddPictures(h.View, 1);
    TCanvas* canvas = h.View->GetCanvas();
    canvas->SetFont(h.View->GetImageBottomText(0)->GetFont());
    ASSERT_EQ(canvas->TextHeight("Caption"), 13);
    h.View->GetImageInfoText(0)->SetCaption("info");
    EXPECT_EQ(h.View->GetUpperGap(), 0);
    EXPECT_EQ(h.View->GetBottomGap(), 0);
    h.View->GetImageBottomText(0)->SetCaption("Caption");
    EXPECT_EQ(h.View->GetBottomGap(), 17);
    h.View->GetImageTopText(0)->SetCaption("Top");
    EXPECT_EQ(h.View->GetUpperGap(), 15);
    h.View->SetBottomGap(0);
    h.View->SetStyle(iemsFlat);
    h.View->GetImageBottomText(0)->SetCaption("Caption");
    EXPECT_EQ(h.View->GetBottomGap(), 15);
    h.View->SetBottomGap(40);
    h.View->GetImageBottomText(0)->SetCaption("Caption");
    EXPECT_EQ(h.View->GetBottomGap(), 40);
}

// In the 3-D style the cell is raised (white top-left, black bottom-right) above the bottom band, the
// picture sunken (grey and white), and the bottom band sunken with the caption on its background.
TEST(TDarurIdMViewPaint, TheThreeDStyleFramesPictureCellAndBottomBand) {
    View h(320, 240);
    h.View->SetThumbnailsBackground(TColor(RGB(0xFF, 0xFF, 0)));
    AddPictures(h.View, 1, 100, 100, kRed);
    TIEMText* bottom = h.View->GetImageBottomText(0);
    bottom->SetBackground(TColor(RGB(0, 0xFF, 0)));
    bottom->SetCaption("x");
    h.View->Update();
    auto sheet = Painted(h.View);
    const int32_t t = 13, x = 4, y = 4;
    const int32_t bandTop = y + 100 - t - 1, cellBottom = y + 100 - 1 - (t + 3);
    EXPECT_EQ(PixelOf(sheet.get(), x, y), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(sheet.get(), x + 99, cellBottom), 0x000000u);
    EXPECT_EQ(PixelOf(sheet.get(), x, bandTop), 0x808080u);
    EXPECT_EQ(PixelOf(sheet.get(), x + 99, y + 99), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(sheet.get(), x + 2, bandTop + 2), 0x00FF00u);
    // The picture fills the area left above the gap (100 - 17 = 83 pixels high), framed sunken.
    const TRect picture = BoxOf(sheet.get(), kRed, Bounds(x, y, 100, 100));
    EXPECT_EQ(picture.Height(), 83 - 2);
    EXPECT_EQ(PixelOf(sheet.get(), picture.Left - 1, picture.Top + 10), 0x808080u);
    EXPECT_EQ(PixelOf(sheet.get(), picture.Right, picture.Top + 10), 0xFFFFFFu);
}

// SelectionWidth nested rectangles in SelectionColor while the view has the focus, one otherwise.
TEST(TDarurIdMViewPaint, TheSelectionIsFramedByFocus) {
    View h(320, 240);
    Flat(h.View);
    AddPictures(h.View, 2, 100, 100, 0x00FF00);
    h.View->SetSelectedItem(1);
    auto frames = [&](TBitmap* Sheet) {
        int32_t n = 0;
        while (n < 5 && PixelOf(Sheet, 108 - 1 - n, 50) == kRed)
            ++n;
        return n;
    };
    EXPECT_EQ(frames(Painted(h.View).get()), 1);
    h.Form->Show();
    h.View->SetFocus();
    ASSERT_TRUE(vcltest::PumpUntil([&] { return h.View->Focused(); }));
    EXPECT_EQ(frames(Painted(h.View).get()), 3);
    // Without a visible selection, or in the single mode, no frame.
    h.View->SetVisibleSelection(false);
    EXPECT_EQ(frames(Painted(h.View).get()), 0);
    // The border is drawn around every cell, in its own colour and width, whatever the focus.
    h.View->SetThumbnailsBorderWidth(2);
    h.View->SetThumbnailsBorderColor(TColor(RGB(0xFF, 0, 0)));
    auto sheet = Painted(h.View);
    EXPECT_EQ(PixelOf(sheet.get(), 3, 50), kRed);
    EXPECT_EQ(PixelOf(sheet.get(), 2, 50), kRed);
    EXPECT_EQ(PixelOf(sheet.get(), 1, 50), kNavy);
}

TEST(TDarurIdMViewPaint, TheWallPaperLeavesTheCellsAndTheRestToTheBackground) {
    View h(320, 240);
    Flat(h.View);
    AddPictures(h.View, 1, 100, 100, kRed);
    TPicture paper;
    auto green = Solid(150, 120, 0x00FF00);
    paper.SetBitmap(green.get());
    h.View->SetWallPaper(&paper);
    auto sheet = Painted(h.View); // iewoNormal: once at (0, 0)
    EXPECT_EQ(PixelOf(sheet.get(), 2, 2), 0x00FF00u);
    EXPECT_EQ(PixelOf(sheet.get(), 50, 50), kRed);
    EXPECT_EQ(PixelOf(sheet.get(), 149, 119), 0x00FF00u);
    EXPECT_EQ(PixelOf(sheet.get(), 150, 120), kNavy);
    h.View->SetWallPaperStyle(iewoTile);
    sheet = Painted(h.View);
    EXPECT_EQ(PixelOf(sheet.get(), 200, 200), 0x00FF00u);
    EXPECT_EQ(PixelOf(sheet.get(), 50, 50), kRed);
    h.View->SetWallPaperStyle(iewoStretch);
    sheet = Painted(h.View);
    EXPECT_EQ(PixelOf(sheet.get(), 319, 239), 0x00FF00u);
}

// The picture as last drawn is kept; giving the selected image's bitmap back drops it, so an edited
// picture is drawn again from the store.
TEST(TDarurIdMViewPaint, AnEditedSelectedPictureIsDrawnAgain) {
    for (bool caching : {true, false}) {
        SCOPED_TRACE(caching);
        View h(320, 240);
        Flat(h.View);
        h.View->SetEnableImageCaching(caching);
        AddPictures(h.View, 1, 100, 100, kRed);
        h.View->SetSelectedItem(0);
        h.View->SetVisibleSelection(false);
        EXPECT_EQ(PixelOf(Painted(h.View).get(), 50, 50), kRed);
        TBitmap* selected = h.View->GetFBitmap();
        ASSERT_NE(selected, nullptr);
        selected->GetCanvas()->GetBrush()->SetColor(clBlue);
        selected->GetCanvas()->FillRect(Rect(0, 0, 100, 100));
        h.View->Deselect();
        EXPECT_EQ(PixelOf(Painted(h.View).get(), 50, 50), 0x0000FFu);
    }
}

// A file that cannot be read (bad data, or no file at all) leaves an empty cell, or no cell under
// RemoveCorrupted; the pass then starts again so that the cells after it are drawn where they now are.
// In the single mode the unreadable visible frame is the one removed.
TEST(TDarurIdMViewPaint, AnUnreadableFileIsAnEmptyCellOrRemoved) {
    const std::string good = PictureFile("good.png", "-size 100x100 xc:red");
    const std::string bad = TempPath("bad.png");
    ASSERT_EQ(Shell("head -c 500 /dev/urandom > " + bad), 0);
    for (const std::string& unreadable : {bad, TempPath("missing.png")})
        for (bool remove : {false, true}) {
            SCOPED_TRACE(unreadable + (remove ? " removed" : ""));
            View h(320, 240);
            Flat(h.View);
            h.View->SetThreadPoolSize(0);
            h.View->SetRemoveCorrupted(remove);
            for (const std::string& f : {good, unreadable, good})
                h.View->SetImageFileName(h.View->AppendImage(), f);
            h.View->Deselect();
            auto sheet = Painted(h.View);
            EXPECT_EQ(h.View->GetImageCount(), remove ? 2 : 3);
            EXPECT_EQ(PixelOf(sheet.get(), 150, 50), remove ? kRed : kYellow);
            EXPECT_EQ(PixelOf(sheet.get(), 250, 50), remove ? kNavy : kRed);
            // Nothing is read twice: the failure stays until the entry gets a new source.
            if (!remove) {
                h.View->SetImageFileName(1, good);
                EXPECT_EQ(PixelOf(Painted(h.View).get(), 150, 50), kRed);
            }
        }
    View h(320, 240);
    h.View->SetThreadPoolSize(0);
    h.View->SetRemoveCorrupted(true);
    for (const std::string& f : {good, bad, good})
        h.View->SetImageFileName(h.View->AppendImage(), f);
    h.View->Deselect();
    h.View->SetDisplayMode(mdSingle);
    h.View->SetVisibleFrame(1);
    Painted(h.View);
    EXPECT_EQ(h.View->GetImageCount(), 2);
    EXPECT_EQ(h.View->GetImageFileName(1), good);
}

// OnImageIDRequest gives the picture of an ID; a nil bitmap is a failure; an ID without a handler is an
// empty cell.
TEST(TDarurIdMViewPaint, PicturesOfIDsComeFromTheEvent) {
    View h(320, 240);
    Flat(h.View);
    auto blue = Solid(100, 100, 0x0000FF);
    std::vector<int32_t> asked;
    for (int32_t id : {5, 6})
        h.View->SetImageID(h.View->AppendImage(), id);
    h.View->Deselect();
    auto sheet = Painted(h.View);
    EXPECT_EQ(PixelOf(sheet.get(), 50, 50), kYellow);
    h.View->OnImageIDRequest = [&](TObject*, int32_t ID, TBitmap*& Bitmap) {
        asked.push_back(ID);
        Bitmap = ID == 5 ? blue.get() : nullptr;
    };
    h.View->SetImageID(0, 5);
    h.View->SetImageID(1, 6);
    h.View->SetRemoveCorrupted(true);
    sheet = Painted(h.View);
    EXPECT_EQ(PixelOf(sheet.get(), 50, 50), 0x0000FFu);
    EXPECT_EQ(h.View->GetImageCount(), 1);
    EXPECT_EQ(asked, (std::vector<int32_t>{5, 6}));
}

TEST(TDarurIdMViewPaint, DrawProgressCountsTheCellsOfAPass) {
    View h(320, 240);
    AddPictures(h.View, 4);
    std::vector<std::pair<int32_t, int32_t>> seen;
    h.View->OnDrawProgress = [&](TObject*, int32_t per, int32_t idx) { seen.emplace_back(per, idx); };
    Painted(h.View);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {25, 1}, {50, 2}, {75, 3}, {100, 0}}));
    seen.clear();
    h.View->SetDisplayMode(mdSingle);
    Painted(h.View);
    EXPECT_TRUE(seen.empty());
}
