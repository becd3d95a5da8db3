// The thumbnail view's selection (clicks with Shift and Ctrl, regions, drags, batches), its keys, and
// frame playback on the window's timer 1 with transitions between frames.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/TestHooks.h"
#include "tests/imagedialogs/MViewFixtures.h"

using namespace mviewtest;

namespace {

// Reads every index of the multiple selection and sorts them, so the tests compare sets without
// depending on the order in which the view stored them.
std::vector<int32_t> Selection(TDarurIdMView* View) {
    std::vector<int32_t> list;
    for (int32_t i = 0; i < View->GetMultiSelectedImagesCount(); ++i)
        list.push_back(View->GetMultiSelectedImages(i));
    std::sort(list.begin(), list.end());
    return list;
}

// The client point in the middle of image idx's cell.
TPoint Centre(TDarurIdMView* View, int32_t idx) {
    // Subtracting the scroll origin turns the image's content coordinates into client coordinates,
    // which SelectAtPos and the mouse messages take; the 50-pixel offset puts the point inside the
    // cell.
    return {View->GetImageX(idx) - View->GetViewX() + 50, View->GetImageY(idx) - View->GetViewY() + 50};
}

// Calls SelectAtPos directly, so no mouse message, drag or double-click handling is involved;
// Shift defaults to an empty set, a plain click.
void ClickAt(TDarurIdMView* View, int32_t idx, TShiftState Shift = {}) {
    const TPoint p = Centre(View, idx);
    View->SelectAtPos(p.X, p.Y, Shift);
}

// A mouse message as the window delivers it.
void Mouse(TDarurIdMView* View, uint32_t Msg, TPoint P, WPARAM Keys = 0) {
    // Perform delivers the message at once; MAKELPARAM puts X in the low word and Y in the high
    // word, and Keys carries the MK_ button flags a move needs to act as a drag.
    View->Perform(Msg, Keys, MAKELPARAM(P.X, P.Y));
}

using Timers = std::vector<std::pair<uintptr_t, uint32_t>>;

} // namespace

TEST(TDarurIdMViewSelect, ShiftAndCtrlClicksBuildAMultipleSelection) {
    View h(450, 320);
    AddPictures(h.View, 12);
    // With four columns the twelve images form rows 0-3, 4-7 and 8-11, which the region case below
    // relies on.
    h.View->SetGridWidth(4);
    h.View->SetEnableMultiSelect(true);
    std::vector<int32_t> events;
    h.View->OnImageSelect = [&](TObject*, int32_t idx) { events.push_back(idx); };
    ClickAt(h.View, 3);
    // Shift takes the linear run from the last clicked image, 3, up to 7, crossing a row boundary,
    // and makes 7 the current image.
    ClickAt(h.View, 7, TShiftState{ssShift});
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{3, 4, 5, 6, 7}));
    EXPECT_EQ(h.View->GetSelectedImage(), 7);
    ClickAt(h.View, 5, TShiftState{ssCtrl});
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{3, 4, 6, 7}));
    // Ctrl toggles 5 out; the view then has no single current image, and the select event reports
    // that as -1.
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
    EXPECT_EQ(events, (std::vector<int32_t>{3, 7, -1}));
    // A plain click starts again.
    ClickAt(h.View, 1);
    EXPECT_EQ(Selection(h.View), std::vector<int32_t>{1});
    // With iemoRegion the rows and columns between the two images are taken.
    h.View->SetMultiSelectionOptions(TIEMultiSelectionOptions{iemoRegion});
    // Anchor 1 is row 0, column 1 and image 10 is row 2, column 2, so columns 1-2 of rows 0-2 give
    // 1, 2, 5, 6, 9 and 10.
    ClickAt(h.View, 10, TShiftState{ssShift});
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{1, 2, 5, 6, 9, 10}));
    EXPECT_EQ(h.View->GetSelectedImage(), 10);
}

TEST(TDarurIdMViewSelect, WithoutMultipleSelectionAShiftClickSelectsTheImage) {
    View h(450, 320);
    AddPictures(h.View, 8);
    ClickAt(h.View, 1);
    ClickAt(h.View, 4, TShiftState{ssShift});
    // Without multiple selection the Shift click only moves the current image, and the
    // multi-selected list stays empty.
    EXPECT_EQ(h.View->GetSelectedImage(), 4);
    EXPECT_EQ(h.View->GetMultiSelectedImagesCount(), 0);
    EXPECT_NE(h.View->GetFBitmap(), nullptr);
}

TEST(TDarurIdMViewSelect, BatchesAndSelectAllSelectTheLastImage) {
    View h(450, 320);
    AddPictures(h.View, 5);
    h.View->SelectAll(); // needs multiple selection
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
    h.View->SetEnableMultiSelect(true);
    h.View->SelectAll();
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(h.View->GetSelectedImage(), 4);
    // Inside a batch each SetSelectedItem adds to the selection without naming a current image;
    // EndSelectImages makes the last one added current.
    h.View->BeginSelectImages();
    h.View->SetSelectedItem(1);
    h.View->SetSelectedItem(3);
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
    h.View->EndSelectImages();
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(h.View->GetSelectedImage(), 3);
    EXPECT_NE(h.View->GetFBitmap(), nullptr);
    // Taking the current image out of the selection leaves no current image, and the view reports
    // no bitmap.
    h.View->UnSelectImage(3);
    EXPECT_EQ(Selection(h.View), std::vector<int32_t>{1});
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
    EXPECT_EQ(h.View->GetFBitmap(), nullptr);
    // An empty batch adds nothing, so no current image is named.
    h.View->BeginSelectImages();
    h.View->EndSelectImages();
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
}

// Dragging with the button held selects the range from the image under the mouse-down to the one
// under the pointer.
TEST(TDarurIdMViewSelect, ADragSelectsTheRangeItCrosses) {
    View h(450, 320);
    AddPictures(h.View, 8);
    h.View->SetGridWidth(4);
    h.View->SetEnableMultiSelect(true);
    Mouse(h.View, WM_LBUTTONDOWN, Centre(h.View, 1), MK_LBUTTON);
    Mouse(h.View, WM_MOUSEMOVE, Centre(h.View, 2), MK_LBUTTON);
    Mouse(h.View, WM_MOUSEMOVE, Centre(h.View, 6), MK_LBUTTON);
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // The range is measured again from the image under the mouse-down on every move, so going back
    // from 6 to 3 shrinks it to 1..3 instead of adding to it.
    Mouse(h.View, WM_MOUSEMOVE, Centre(h.View, 3), MK_LBUTTON);
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{1, 2, 3}));
    // Releasing the button keeps the range and makes the image under the pointer current.
    Mouse(h.View, WM_LBUTTONUP, Centre(h.View, 3));
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(h.View->GetSelectedImage(), 3);
    // Without a held button the mouse selects nothing.
    Mouse(h.View, WM_MOUSEMOVE, Centre(h.View, 7));
    EXPECT_EQ(h.View->GetSelectedImage(), 3);
}

TEST(TDarurIdMViewSelect, DraggingWithMmiScrollMovesTheOrigin) {
    View h(300, 200);
    AddPictures(h.View, 10);
    // In scroll mode a drag moves the view origin by the pointer's travel instead of selecting.
    h.View->SetMouseInteract(TIEMMouseInteract{mmiScroll});
    Mouse(h.View, WM_LBUTTONDOWN, {200, 50}, MK_LBUTTON);
    Mouse(h.View, WM_MOUSEMOVE, {150, 60}, MK_LBUTTON);
    // Moving from x 200 to 150 is 50 pixels of travel to the left, so ViewX becomes 50.
    EXPECT_EQ(h.View->GetViewX(), 50);
    Mouse(h.View, WM_LBUTTONUP, {120, 60});
    // The release counts from the mouse-down again, 200 - 120 = 80, and no image is selected.
    EXPECT_EQ(h.View->GetViewX(), 80);
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
}

// The mouse-down of a double click is ignored; the click selects once.
TEST(TDarurIdMViewSelect, ADoubleClickSelectsOnce) {
    View h(450, 320);
    AddPictures(h.View, 8);
    int32_t selects = 0;
    h.View->OnImageSelect = [&](TObject*, int32_t) { ++selects; };
    const TPoint p = Centre(h.View, 2);
    Mouse(h.View, WM_LBUTTONDOWN, p, MK_LBUTTON);
    Mouse(h.View, WM_LBUTTONUP, p);
    // The second press arrives as WM_LBUTTONDBLCLK; the mouse-up after it must not count as
    // another click, so the handler fires only once.
    Mouse(h.View, WM_LBUTTONDBLCLK, p, MK_LBUTTON);
    Mouse(h.View, WM_LBUTTONUP, p);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(h.View->GetSelectedImage(), 2);
    // The flag is spent: the next press is seen.
    h.View->SetMouseInteract(TIEMMouseInteract{mmiScroll});
    // This press is handled as a scroll drag: 300 - 200 gives ViewX 100.
    Mouse(h.View, WM_LBUTTONDOWN, {300, 10}, MK_LBUTTON);
    Mouse(h.View, WM_MOUSEMOVE, {200, 10}, MK_LBUTTON);
    EXPECT_EQ(h.View->GetViewX(), 100);
}

TEST(TDarurIdMViewSelect, KeysMoveTheSelectionByTheirSteps) {
    // With grid width 0, Up and Down move by one image and Page Up and Page Down do not move; with
    // 4 columns Up and Down move a row and clamp (2 to 0, 17 to 19), while a page of two rows (8
    // images) that would pass the end, 13 to 21, leaves the selection where it is.
    struct Case {
        int32_t gridWidth, selected;
        uint16_t key;
        int32_t after;
    } cases[] = {
        {0, 3, VK_UP, 2},     {0, 3, VK_DOWN, 4},   {0, 3, VK_PRIOR, 3},  {0, 3, VK_NEXT, 3},
        {0, -1, VK_RIGHT, 0}, {0, -1, VK_LEFT, -1}, {0, 5, VK_HOME, 0},   {0, 2, VK_END, 19},
        {4, 5, VK_UP, 1},     {4, 2, VK_UP, 0},     {4, 5, VK_DOWN, 9},   {4, 17, VK_DOWN, 19},
        {4, 1, VK_NEXT, 9},   {4, 13, VK_NEXT, 13}, {4, 13, VK_PRIOR, 5}, {0, 19, VK_RIGHT, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gridWidth) + " " + std::to_string(c.selected) + " " +
                     std::to_string(c.key));
        View h(430, 220); // two rows a page
        AddPictures(h.View, 20);
        h.View->SetGridWidth(c.gridWidth);
        // A selection of -1 starts with nothing selected: Right then picks image 0 and Left keeps
        // -1.
        h.View->SetSelectedItem(c.selected);
        uint16_t key = c.key;
        h.View->Perform(WM_KEYDOWN, key, 0);
        EXPECT_EQ(h.View->GetSelectedImage(), c.after);
        // The selected cell is brought wholly into view.
        if (c.after >= 0) EXPECT_EQ(h.View->GetImageVisibility(c.after), 2);
    }
}

TEST(TDarurIdMViewSelect, TheViewWantsTheMovementKeys) {
    // Key codes 33 to 40 are VK_PRIOR through VK_DOWN; answering 1 claims them for the view, while
    // Tab and Return, answered 0, stay with the form.
    View h(300, 200);
    for (uint16_t key = 33; key <= 40; ++key)
        EXPECT_EQ(h.View->Perform(CM_WANTSPECIALKEY, key, 0), 1) << key;
    EXPECT_EQ(h.View->Perform(CM_WANTSPECIALKEY, VK_TAB, 0), 0);
    EXPECT_EQ(h.View->Perform(CM_WANTSPECIALKEY, VK_RETURN, 0), 0);
}

TEST(TDarurIdMViewSelect, ShiftWithAKeyExtendsAMultipleSelection) {
    View h(450, 220);
    AddPictures(h.View, 10);
    h.View->SetEnableMultiSelect(true);
    h.View->SetSelectedItem(2);
    // Each key message has bit 25 of lParam set, and with it each Right press extends the multiple
    // selection from image 2 by one image.
    h.View->Perform(WM_KEYDOWN, VK_RIGHT, LPARAM(1) << 25);
    h.View->Perform(WM_KEYDOWN, VK_RIGHT, LPARAM(1) << 25);
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{2, 3, 4}));
    h.View->Perform(WM_KEYDOWN, VK_LEFT, LPARAM(1) << 25); // kept, not taken out
    EXPECT_EQ(Selection(h.View), (std::vector<int32_t>{2, 3, 4}));
    // The current image still follows the Left key to 3 even though nothing is removed.
    EXPECT_EQ(h.View->GetSelectedImage(), 3);
}

// Each frame shows for its own delay, at least 10 ms, on timer 1 of the view's window.
TEST(TDarurIdMViewPlayback, FramesAdvanceOnTimerOneForTheirDelays) {
    View h(300, 200);
    AddPictures(h.View, 3);
    h.View->SetImageDelayTime(0, 0);
    h.View->SetImageDelayTime(1, 70);
    h.View->SetImageDelayTime(2, 25);
    int32_t wraps = 0;
    h.View->RegisterBitmapChangeEvent([&](TObject*, bool) { ++wraps; });
    h.View->SetSelectedItem(1);
    // Starting playback switches to single display, gives up the current image and arms timer 1 of
    // the window at 10 ms, showing frame 1, the one selected before.
    h.View->SetPlaying(true);
    EXPECT_EQ(h.View->GetDisplayMode(), mdSingle);
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
    EXPECT_EQ(TestHooks::WindowTimers(h.View), (Timers{{1, 10}}));
    EXPECT_EQ(h.View->GetVisibleFrame(), 1);
    ASSERT_TRUE(TestHooks::ElapseWindowTimer(h.View, 1));
    EXPECT_EQ(TestHooks::WindowTimers(h.View), (Timers{{1, 70}}));
    // The counter is cleared so only the wrap of the next tick is counted, not any change event
    // raised earlier.
    wraps = 0;
    ASSERT_TRUE(TestHooks::ElapseWindowTimer(h.View, 1));
    EXPECT_EQ(TestHooks::WindowTimers(h.View), (Timers{{1, 25}}));
    EXPECT_EQ(h.View->GetVisibleFrame(), 0); // after the last frame: the first again
    EXPECT_EQ(wraps, 1);
    // While playing the selection, keys and the display mode wait for the end.
    h.View->SetSelectedItem(2);
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
    h.View->SetDisplayMode(mdGrid);
    EXPECT_EQ(h.View->GetDisplayMode(), mdSingle);
    // Stopping kills timer 1, then applies the grid mode asked for meanwhile and restores
    // selection 1 from before playback; the 2 asked for while playing is dropped.
    h.View->SetPlaying(false);
    EXPECT_TRUE(TestHooks::WindowTimers(h.View).empty());
    EXPECT_EQ(h.View->GetDisplayMode(), mdGrid);
    EXPECT_EQ(h.View->GetSelectedImage(), 1);
}

TEST(TDarurIdMViewPlayback, StoppingRestoresTheModeAndSelectionOfBefore) {
    View h(300, 200);
    AddPictures(h.View, 3);
    // Setting single and then grid makes grid the mode in force when playback starts, so the
    // restore below shows a real earlier value.
    h.View->SetDisplayMode(mdSingle);
    h.View->SetDisplayMode(mdGrid);
    h.View->SetSelectedItem(2);
    h.View->SetPlaying(true);
    h.View->SetPlaying(false);
    EXPECT_EQ(h.View->GetDisplayMode(), mdGrid);
    EXPECT_EQ(h.View->GetSelectedImage(), 2);
    // Inserting an image stops playback.
    h.View->SetPlaying(true);
    h.View->AppendImage();
    EXPECT_FALSE(h.View->GetPlaying());
    EXPECT_TRUE(TestHooks::WindowTimers(h.View).empty());
}

TEST(TDarurIdMViewPlayback, WithoutLoopPlaybackEndsAfterTheLastFrame) {
    View h(300, 200);
    AddPictures(h.View, 2);
    h.View->SetLoopPlayback(false);
    h.View->SetSelectedItem(0);
    h.View->SetPlaying(true);
    // With two frames and the loop off, one tick passes the last frame, which ends playback and
    // kills the timer.
    TestHooks::ElapseWindowTimer(h.View, 1);
    EXPECT_FALSE(h.View->GetPlaying());
    EXPECT_TRUE(TestHooks::WindowTimers(h.View).empty());
    // Nothing is restored this way.
    EXPECT_EQ(h.View->GetDisplayMode(), mdSingle);
    EXPECT_EQ(h.View->GetSelectedImage(), -1);
}

TEST(TDarurIdMViewPlayback, AnEmptyViewPlaysNothingUntilItHasImages) {
    View h(300, 200);
    // With no images Playing turns on but no timer is armed.
    h.View->SetPlaying(true);
    EXPECT_TRUE(h.View->GetPlaying());
    EXPECT_TRUE(TestHooks::WindowTimers(h.View).empty());
    AddPictures(h.View, 2);
    // Calling SetPlaying(true) again once images exist arms timer 1 at 10 ms.
    h.View->SetPlaying(true);
    EXPECT_EQ(TestHooks::WindowTimers(h.View), (Timers{{1, 10}}));
}

// A transition paints the view as it is into the engine's source picture and with the new frame into
// its target, then runs.
TEST(TDarurIdMViewPlayback, AFrameChangeWithATransitionPaintsBothFramesForTheEngine) {
    View h(300, 200);
    h.View->SetStyle(iemsFlat);
    // Solid colours make a single sample at 50, 50 enough to tell which frame was painted into
    // each picture.
    auto red = Solid(100, 100, 0xFF0000), blue = Solid(100, 100, 0x0000FF);
    h.View->SetImageEx(h.View->AppendImage(), red.get());
    h.View->SetImageEx(h.View->AppendImage(), blue.get());
    h.View->Deselect();
    h.View->SetDisplayMode(mdSingle);
    h.View->SetTransitionEffect(iettCrossDissolve);
    // With a transition set, SetVisibleFrame starts the engine and records frame 1 at once, while
    // painting stays locked (count 1) until the engine stops.
    h.View->SetVisibleFrame(1);
    ASSERT_TRUE(h.View->GetTransitionRunning());
    EXPECT_EQ(h.View->GetVisibleFrame(), 1);
    TIETransitionEffects* engine = h.View->GetTransitionEngine();
    // The source picture is 100 pixels wide, not the view's 300, and holds red; the target holds
    // blue.
    EXPECT_EQ(engine->GetSourceBitmap()->GetWidth(), 100);
    EXPECT_EQ(PixelOf(engine->GetSourceBitmap(), 50, 50), 0xFF0000u);
    EXPECT_EQ(PixelOf(engine->GetTargetBitmap(), 50, 50), 0x0000FFu);
    EXPECT_EQ(h.View->GetLockPaintCount(), 1);
    engine->Stop();
    EXPECT_EQ(h.View->GetLockPaintCount(), 0);
    // Without a transition the frame just changes.
    h.View->SetTransitionEffect(iettNone);
    h.View->SetVisibleFrame(0);
    EXPECT_FALSE(h.View->GetTransitionRunning());
    EXPECT_EQ(h.View->GetVisibleFrame(), 0);
}
