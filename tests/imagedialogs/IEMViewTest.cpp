// The thumbnail view's entries, stored pictures, cell layout, hit tests, scrolling and Update.
#include <gtest/gtest.h>

#include <vector>

#include "imagecore/iebitmap.h"
#include "platform/vcl/TestHooks.h"
#include "tests/imagedialogs/MViewFixtures.h"

using namespace mviewtest;

TEST(TDarurIdMView, LaysCellsOutByGridWidthAndDisplayMode) {
    struct Case {
        int32_t clientWidth, gridWidth;
        TIEMDisplayMode mode;
        int32_t columns; // 0: one row
        int32_t areaWidth, areaHeight;
    } cases[] = {
        {500, 0, mdGrid, 0, 104 * 7 + 4, 108},          // the defaults: one single row
        {300, -1, mdGrid, 2, 2 * 104 + 4, 4 * 104 + 4}, // (300 - 4) div 104 columns
        {107, -1, mdGrid, 0, 104 * 7 + 4, 108},         // below 108 no column fits: one row
        {500, 3, mdGrid, 3, 3 * 104 + 4, 3 * 104 + 4},
        {500, 3, mdSingle, -1, 104, 104}, // every image at (0, 0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientWidth * 10 + c.gridWidth);
        View h(c.clientWidth, 200);
        AddPictures(h.View, 7);
        h.View->SetGridWidth(c.gridWidth);
        h.View->SetDisplayMode(c.mode);
        for (int32_t k = 0; k < 7; ++k) {
            const int32_t col = c.columns < 0 ? 0 : c.columns == 0 ? k : k % c.columns;
            const int32_t row = c.columns <= 0 ? 0 : k / c.columns;
            const int32_t edge = c.mode == mdGrid ? 4 : 0;
            EXPECT_EQ(h.View->GetImageX(k), edge + col * 104) << k;
            EXPECT_EQ(h.View->GetImageY(k), edge + row * 104) << k;
            EXPECT_EQ(h.View->GetImageCol(k), col) << k;
            EXPECT_EQ(h.View->GetImageRow(k), row) << k;
        }
        EXPECT_EQ(h.View->GetAreaWidth(), c.areaWidth);
        EXPECT_EQ(h.View->GetAreaHeight(), c.areaHeight);
    }
}

// Cells of 100 x 100 with borders of 4: the cell of image k spans 4 + 104 k .. 103 + 104 k.
TEST(TDarurIdMView, HitTestsKeepTheLastPixelOfACellAndNothingOfTheGaps) {
    View h(400, 240);
    AddPictures(h.View, 11);
    h.View->SetGridWidth(3);
    struct Case {
        int32_t x, y, image;
    } cases[] = {{4, 4, 0},      {103, 103, 0}, {104, 50, -1}, {50, 104, -1}, {108, 4, 1},   {207, 207, 4},
                 {208, 108, -1}, {3, 3, -1},    {320, 4, -1},  {4, 316, 9},   {212, 316, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(h.View->ImageAtPos(c.x, c.y), c.image) << c.x << "," << c.y;
    EXPECT_EQ(h.View->ImageAtGridPos(2, 1), 7);
    // Where a dropped image would go: before the image under the point, never past the count or a row.
    EXPECT_EQ(h.View->InsertingPoint(110, 10), 1);
    EXPECT_EQ(h.View->InsertingPoint(399, 10), 3);
    EXPECT_EQ(h.View->InsertingPoint(300, 330), 11);
    // The origin moves the cells; the visibility of a cell counts its corners in the client area.
    h.View->SetViewY(104);
    EXPECT_EQ(h.View->ImageAtPos(4, 4), 3);
    EXPECT_EQ(h.View->GetImageVisibility(3), 2);
    EXPECT_EQ(h.View->GetImageVisibility(0), 0);
    EXPECT_FALSE(h.View->IsVisible(0));
    h.View->SetViewY(50);
    EXPECT_EQ(h.View->GetImageVisibility(0), 1);
    EXPECT_TRUE(h.View->IsVisible(0));
}

TEST(TDarurIdMView, StoresPicturesFittedToTheCellWithThumbStore) {
    struct Case {
        int32_t w, h, storedW, storedH;
    } cases[] = {{400, 100, 100, 25},
                 {1, 1000, 1, 100},
                 {50, 20, 100, 40},
                 {100, 100, 100, 100},
                 {300, 300, 100, 100}};
    View h(300, 200);
    h.View->SetStoreType(ietThumb);
    for (const Case& c : cases) {
        auto b = Solid(c.w, c.h, 0x00FF00);
        const int32_t idx = h.View->AppendImage();
        h.View->SetImageEx(idx, b.get());
        EXPECT_EQ(h.View->GetImageWidth(idx), c.storedW) << c.w << "x" << c.h;
        EXPECT_EQ(h.View->GetImageHeight(idx), c.storedH) << c.w << "x" << c.h;
        EXPECT_EQ(h.View->GetImageOriginalWidth(idx), c.w);
        EXPECT_EQ(h.View->GetImageOriginalHeight(idx), c.h);
        EXPECT_EQ(h.View->GetImageBitCount(idx), 24);
    }
    // A full-size store keeps the picture, 1-bit pictures as 1-bit ones.
    h.View->SetStoreType(ietNormal);
    TBitmap mono;
    mono.SetPixelFormat(pf1bit);
    mono.SetSize(400, 100);
    h.View->SetImageEx(0, &mono);
    EXPECT_EQ(h.View->GetImageWidth(0), 400);
    EXPECT_EQ(h.View->GetImageBitCount(0), 1);
}

TEST(TDarurIdMView, InsertingSelectsAndRecordsTheLastOperation) {
    View h(300, 200);
    AddPictures(h.View, 3);
    h.View->InsertImage(10); // past the end: appended
    EXPECT_EQ(h.View->GetImageCount(), 4);
    EXPECT_EQ(h.View->GetSelectedImage(), 3);
    EXPECT_EQ(h.View->GetLastOp(), 1);
    EXPECT_EQ(h.View->GetLastOpIdx(), 3);
    EXPECT_EQ(h.View->GetLastOp(), 0); // read once
    h.View->SetSelectedItem(1);
    h.View->InsertImageEx(0);
    EXPECT_EQ(h.View->GetSelectedImage(), 1);
    EXPECT_EQ(h.View->GetLastOpIdx(), 0);
    h.View->InsertImage(2);
    EXPECT_EQ(h.View->GetSelectedImage(), 2);
    EXPECT_EQ(h.View->GetLastOpIdx(), 2);
}

TEST(TDarurIdMView, DeletingMovesTheSelectionByItsRules) {
    struct Case {
        int32_t selected, deleted, after;
    } cases[] = {
        {4, 4, 3},   // the selected last image: the new last
        {2, 0, 1},   // an image before the selection shifts it down
        {-1, 2, -1}, // no selection stays none
        {2, 2, 2},   // the selected image, not the last: the one that takes its place
        {1, 3, 1},   // an image after the selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        View h(300, 200);
        AddPictures(h.View, 5);
        h.View->SetSelectedItem(c.selected);
        EXPECT_TRUE(h.View->DeleteImageNU(c.deleted));
        EXPECT_EQ(h.View->GetSelectedImage(), c.after);
        EXPECT_EQ(h.View->GetImageCount(), 4);
        EXPECT_EQ(h.View->GetLastOp(), 2);
        EXPECT_EQ(h.View->GetLastOpIdx(), c.deleted);
        EXPECT_EQ(h.View->GetFBitmap() != nullptr, c.after >= 0);
    }
    View h(300, 200);
    AddPictures(h.View, 2);
    EXPECT_FALSE(h.View->DeleteImageNU(2));
    EXPECT_FALSE(h.View->DeleteImageNU(-1));
    EXPECT_EQ(h.View->GetImageCount(), 2);
}

TEST(TDarurIdMView, AFileNameAndAnIDExcludeEachOther) {
    View h(300, 200);
    h.View->AppendImage();
    h.View->SetImageFileName(0, "a.png");
    EXPECT_EQ(h.View->GetImageID(0), -1);
    h.View->SetImageID(0, 7);
    EXPECT_EQ(h.View->GetImageID(0), 7);
    EXPECT_EQ(h.View->GetImageFileName(0), "");
    h.View->SetImageFileName(0, "b.png");
    EXPECT_EQ(h.View->GetImageID(0), -1);
    // Outside the list getters answer nothing and setters change nothing.
    EXPECT_EQ(h.View->GetImageID(5), -1);
    EXPECT_EQ(h.View->GetImageFileName(-1), "");
    EXPECT_EQ(h.View->GetImageTopText(1), nullptr);
    h.View->SetImageDelayTime(3, 50);
    EXPECT_EQ(h.View->GetImageDelayTime(3), 0);
}

TEST(TDarurIdMView, MovingAnEntryTakesItsSelectionAlong) {
    View h(300, 200);
    AddPictures(h.View, 4);
    h.View->SetImageFileName(1, "one.png");
    h.View->SetSelectedItem(1);
    h.View->MoveImage(1, 3);
    EXPECT_EQ(h.View->GetImageFileName(3), "one.png");
    EXPECT_EQ(h.View->GetSelectedImage(), 3);
    h.View->MoveImage(3, 99); // past the end: to the end
    EXPECT_EQ(h.View->GetImageFileName(3), "one.png");
    h.View->SetSelectedItem(0);
    h.View->MoveImage(3, 1);
    EXPECT_EQ(h.View->GetImageFileName(1), "one.png");
    EXPECT_EQ(h.View->GetSelectedImage(), 0);
}

TEST(TDarurIdMView, ClearEmptiesTheViewAndItsStores) {
    View h(300, 200);
    AddPictures(h.View, 5, 200, 200);
    h.View->SetSelectedItem(2);
    h.View->Clear();
    EXPECT_EQ(h.View->GetImageCount(), 0);
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
    EXPECT_EQ(h.View->GetFBitmap(), nullptr);
    AddPictures(h.View, 1, 30, 20);
    EXPECT_EQ(h.View->GetImageWidth(0), 30);
}

// The origin is clamped to the area; Update pulls it back when the content shrinks and says so.
TEST(TDarurIdMView, UpdateClampsTheOriginAndReportsTheChange) {
    View h(300, 200);
    AddPictures(h.View, 10);
    std::vector<int32_t> changes;
    h.View->OnViewChange = [&](TObject*, int32_t Change) { changes.push_back(Change); };
    h.View->SetViewX(100000);
    EXPECT_EQ(h.View->GetViewX(), 104 * 10 + 4 - 300);
    EXPECT_TRUE(changes.empty());
    for (int32_t i = 0; i < 6; ++i)
        h.View->DeleteImageNU(0);
    h.View->Update();
    EXPECT_EQ(h.View->GetViewX(), 104 * 4 + 4 - 300);
    EXPECT_EQ(changes, std::vector<int32_t>{0});
    h.View->LockPaint();
    h.View->DeleteImageNU(0);
    h.View->Update(); // locked: nothing
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(h.View->UnLockPaint(), 0);
    EXPECT_EQ(h.View->GetViewX(), 104 * 3 + 4 - 300);
    EXPECT_EQ(changes.size(), 2u);
}

TEST(TDarurIdMView, ScrollBarsCount65536UnitsOverTheArea) {
    View h(300, 200);
    AddPictures(h.View, 10);
    h.View->SetScrollBars(ssBoth);
    h.View->HandleNeeded();
    ASSERT_TRUE(h.View->ScrollBarVisible(SB_HORZ));
    EXPECT_FALSE(h.View->ScrollBarVisible(SB_VERT));
    const int32_t max = h.View->GetMaximumViewX();
    const double scale = (h.View->GetClientWidth() + max - 1) / 65536.0;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(h.View->GetScrollBarInfo(SB_HORZ, info));
    EXPECT_EQ(info.nMax, 65535);
    EXPECT_EQ(int32_t(info.nPage), int32_t(Round(h.View->GetClientWidth() / scale)));
    h.View->SetViewX(200);
    h.View->GetScrollBarInfo(SB_HORZ, info);
    EXPECT_EQ(info.nPos, int32_t(Round(200 / scale)));
    // Always visible: a bar with nothing to scroll stays, disabled.
    h.View->SetScrollBarsAlwaysVisible(true);
    EXPECT_TRUE(h.View->ScrollBarVisible(SB_VERT));
    h.View->SetScrollBars(ssNone);
    EXPECT_FALSE(h.View->ScrollBarVisible(SB_HORZ));
    EXPECT_FALSE(h.View->ScrollBarVisible(SB_VERT));
}

// A vertical bar that comes with the layout narrows the client area: the cells are laid out again for
// the columns that still fit, so that where they are drawn and what the hit tests find agree.
TEST(TDarurIdMView, TheLayoutFollowsAScrollBarThatNarrowsTheClientArea) {
    View h(316, 200);
    AddPictures(h.View, 9);
    h.View->SetGridWidth(-1);
    h.View->SetScrollBars(ssVertical);
    h.View->HandleNeeded();
    ASSERT_TRUE(h.View->ScrollBarVisible(SB_VERT));
    ASSERT_EQ(h.View->GetColumns(), 2);
    EXPECT_EQ(h.View->GetImageCol(2), 0);
    EXPECT_EQ(h.View->GetImageRow(2), 1);
    EXPECT_EQ(h.View->ImageAtPos(50, 150), 2);
    EXPECT_EQ(h.View->GetAreaHeight(), 5 * 104 + 4);
}

TEST(TDarurIdMView, ScrollMessagesAndTheWheelMoveTheOrigin) {
    View h(250, 250);
    AddPictures(h.View, 30);
    h.View->SetGridWidth(2);
    h.View->SetScrollBars(ssVertical);
    h.View->HandleNeeded();
    const int32_t max = h.View->GetMaximumViewY();
    const int32_t page = h.View->GetClientHeight();
    struct Case {
        uint16_t code;
        int32_t from, to;
    } cases[] = {{SB_LINEDOWN, 0, 104},  {SB_LINEUP, 300, 196}, {SB_PAGEDOWN, 10, 10 + page},
                 {SB_PAGEUP, 10, 0},     {SB_BOTTOM, 0, max},   {SB_TOP, 500, 0},
                 {SB_ENDSCROLL, 40, 40}, {SB_LINEUP, 0, 0}};
    for (const Case& c : cases) {
        h.View->SetViewY(c.from);
        h.View->Perform(WM_VSCROLL, c.code, 0);
        EXPECT_EQ(h.View->GetViewY(), c.to) << c.code;
    }
    // Explicit steps, and the thumb in bar units.
    h.View->GetVScrollBarParams()->LineAmount = 7;
    h.View->SetViewY(0);
    h.View->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(h.View->GetViewY(), 7);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    h.View->GetScrollBarInfo(SB_VERT, info);
    const double scale = (page + max - 1) / 65536.0;
    h.View->Perform(WM_VSCROLL, SB_THUMBTRACK | (WPARAM(32768) << 16), 0);
    EXPECT_EQ(h.View->GetViewY(), int32_t(Round(32768 * scale)));
    h.View->GetVScrollBarParams()->ThumbTracking = false;
    h.View->Perform(WM_VSCROLL, SB_THUMBTRACK | (WPARAM(0) << 16), 0);
    EXPECT_EQ(h.View->GetViewY(), int32_t(Round(32768 * scale)));
    h.View->Perform(WM_VSCROLL, SB_THUMBPOSITION | (WPARAM(0) << 16), 0);
    EXPECT_EQ(h.View->GetViewY(), 0);
    // The wheel moves one row: up for a positive delta, down otherwise.
    h.View->SetViewY(300);
    h.View->Perform(WM_MOUSEWHEEL, WPARAM(uint16_t(120)) << 16, 0);
    EXPECT_EQ(h.View->GetViewY(), 196);
    h.View->Perform(WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, 0);
    EXPECT_EQ(h.View->GetViewY(), 300);
}

// A lent bitmap goes back with its changes; copies come from the store.
TEST(TDarurIdMView, ALentBitmapIsWrittenBackWhenReleased) {
    View h(300, 200);
    AddPictures(h.View, 2, 40, 30, 0xFF0000);
    TBitmap* lent = h.View->GetBitmap(1);
    ASSERT_NE(lent, nullptr);
    lent->GetCanvas()->GetBrush()->SetColor(clBlue);
    lent->GetCanvas()->FillRect(Rect(0, 0, 40, 30));
    h.View->ReleaseBitmap(1);
    TIEBitmap copy;
    h.View->CopyToIEBitmap(1, &copy);
    EXPECT_EQ(copy.GetWidth(), 40);
    EXPECT_EQ(Rgb(copy.GetPixels(5, 5)), 0x0000FFu);
    h.View->CopyToIEBitmap(0, &copy);
    EXPECT_EQ(Rgb(copy.GetPixels(5, 5)), 0xFF0000u);
}
