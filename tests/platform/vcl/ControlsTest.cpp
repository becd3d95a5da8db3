// The main window's controls and services: image lists, panels, menus, message and file dialogs,
// shell open and screen capture.
#include <gtest/gtest.h>

#include "platform/os/ScreenCapture.h"
#include "platform/os/ShellOpen.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtMenu.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/vcl/TestUtil.h"

namespace {

uint32_t Rgb(TColor c) {
    const COLORREF v = ColorToRGB(c);
    return (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v);
}

// Reads one canvas pixel in the same 0xRRGGBB form as Rgb, so it can be compared with literals
// such as 0xFFFFFFu.
uint32_t PixelOf(TCanvas* c, int32_t x, int32_t y) { return Rgb(c->GetPixels(x, y)); }

// A 4 x 2 image: a black left half on a key-coloured right half.
void MakeGlyph(TBitmap& b, TColor key) {
    // Columns 0 and 1 end up black and columns 2 and 3 keep the key colour. The draws below count
    // on this split: key pixels are transparent, and black pixels form the shape.
    b.SetPixelFormat(pf24bit);
    b.SetSize(4, 2);
    b.GetCanvas()->GetBrush()->SetColor(key);
    b.GetCanvas()->FillRect(Rect(0, 0, 4, 2));
    b.GetCanvas()->GetBrush()->SetColor(clBlack);
    b.GetCanvas()->FillRect(Rect(0, 0, 2, 2));
}

} // namespace

TEST(TImageList, MaskedImagesLeaveTheCanvasWhereTransparentAndDisabledOnesAreEmbossed) {
    // Each image in the list is 4 x 2. Later Add calls cut wider bitmaps into pieces of this size.
    TImageList list(nullptr, 4, 2);
    TBitmap glyph;
    MakeGlyph(glyph, clFuchsia);
    // AddMasked turns every clFuchsia pixel of the glyph into mask, and returns the index of the
    // new image: 0 in an empty list.
    ASSERT_EQ(list.AddMasked(&glyph, clFuchsia), 0);
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(8, 4);
    target.GetCanvas()->GetBrush()->SetColor(clWhite);
    target.GetCanvas()->FillRect(Rect(0, 0, 8, 4));
    // Draws image 0 enabled at (1,1), so the glyph covers x 1..4 and y 1..2 of the white target.
    list.Draw(target.GetCanvas(), 1, 1, 0, true);
    TCanvas* c = target.GetCanvas();
    // Glyph column 0 lands on x 1 and glyph column 1 lands on x 2, so both (1,1) and (2,2) are
    // black.
    EXPECT_EQ(PixelOf(c, 1, 1), 0x000000u);
    EXPECT_EQ(PixelOf(c, 2, 2), 0x000000u);
    // (3,1) is glyph column 2, a fuchsia key pixel, so the white fill stays. (0,0) on the next
    // line lies outside the glyph.
    EXPECT_EQ(PixelOf(c, 3, 1), 0xFFFFFFu); // transparent: the canvas shows through
    EXPECT_EQ(PixelOf(c, 0, 0), 0xFFFFFFu);
    // Disabled: the shape in the shadow colour, its highlight one pixel down and right.
    c->FillRect(Rect(0, 0, 8, 4));
    // The last argument false draws the image disabled, at (0,0) this time.
    list.Draw(c, 0, 0, 0, false);
    // The shape pixel (0,0) takes the shadow colour. The highlight is the shape moved by (+1,+1):
    // shape pixel (1,1) becomes highlight at (2,2).
    EXPECT_EQ(PixelOf(c, 0, 0), Rgb(clBtnShadow));
    EXPECT_EQ(PixelOf(c, 2, 2), Rgb(clBtnHighlight));
    // Column 3 is key colour, so neither the shadow nor the highlight touches it.
    EXPECT_EQ(PixelOf(c, 3, 0), 0xFFFFFFu);
    // A wide image is split into several; a mask bitmap marks transparency in white.
    TBitmap wide, mask;
    MakeGlyph(wide, clRed);
    // Widening to 8 x 2 makes the bitmap two image widths.
    wide.SetSize(8, 2);
    mask.SetPixelFormat(pf24bit);
    mask.SetSize(8, 2);
    mask.GetCanvas()->GetBrush()->SetColor(clWhite);
    mask.GetCanvas()->FillRect(Rect(0, 0, 8, 2));
    // An all-white mask marks every pixel transparent. The 8-pixel width splits into two 4-pixel
    // images, at indices 1 and 2, and Add returns the first new index.
    EXPECT_EQ(list.Add(&wide, &mask), 1);
    // One masked image plus two split images makes a count of 3.
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(TPanel, BevelsAndBorderFrameTheCaptionArea) {
    TForm* form = new TForm(Application);
    auto* panel = new TPanel(form);
    // The panel is 100 x 31. Its frame layers from the outside in are the outer bevel at pixel 0,
    // the one-pixel border at 1, and the lowered inner bevel at 2.
    panel->SetBounds(0, 0, 100, 31);
    panel->SetParent(form);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(1);
    panel->SetCaption("");
    int32_t w = 0, h = 0;
    // Fills w and h with the surface size and returns its pixels row by row. The lambda below
    // indexes them as y * w + x.
    auto px = TestHooks::ReadSurface(panel, w, h);
    ASSERT_EQ(w, 100);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
    EXPECT_EQ(at(0, 0), Rgb(clBtnHighlight)); // raised outer bevel
    // The right and bottom edges of the raised outer bevel are at x 99 and y 30.
    EXPECT_EQ(at(99, 30), Rgb(clBtnShadow));
    EXPECT_EQ(at(1, 1), Rgb(clBtnFace));   // border
    EXPECT_EQ(at(2, 2), Rgb(clBtnShadow)); // lowered inner bevel
    // The inner bevel's lower-right corner sits two pixels in from (99,30), that is at (97,28).
    // Because the bevel is lowered, that corner is highlighted.
    EXPECT_EQ(at(97, 28), Rgb(clBtnHighlight));
    EXPECT_EQ(at(50, 15), Rgb(clBtnFace));
    form->Free();
}

// A dialog that lends its panel to one window after another: taken away, the panel's window is hidden with
// its old parent; put on the next window it shows again.
TEST(TPanel, AWindowMovedToAnotherParentShowsThere) {
    // Application owns the panel, so it outlives each form freed in the loop. The second round
    // checks that a window already taken from one parent can show on a new one.
    auto* panel = new TPanel(Application);
    panel->SetBounds(0, 0, 50, 20);
    for (int round = 0; round < 2; ++round) {
        TForm* form = new TForm(Application);
        panel->SetParent(form);
        form->Show();
        // Streamed to the assertion so a failure shows which round broke.
        EXPECT_TRUE(panel->Host()->IsVisible()) << round;
        panel->SetParent(nullptr);
        EXPECT_FALSE(panel->Host()->IsVisible()) << round;
        form->Free();
    }
    panel->Free();
}

// A panel without a parent whose window a child's drawing asks for has no place to show in: its window
// must not stand alone on the desktop. Given a parent, it shows there; made visible again without one, not.
TEST(TPanel, AWindowWithoutAParentStaysOffTheDesktop) {
    auto* panel = new TPanel(Application);
    // Application owns the panel, not a form, and it has no parent yet.
    panel->SetBounds(204, 5, 169, 200);
    auto* child = new TPanel(Application);
    child->SetParent(panel);
    // Creating the child's handle forces the parentless panel to get a host window. The next line
    // asserts that this window exists.
    child->HandleNeeded();
    ASSERT_NE(panel->Host(), nullptr);
    EXPECT_FALSE(panel->Host()->IsVisible());
    TForm* form = new TForm(Application);
    panel->SetParent(form);
    form->Show();
    EXPECT_TRUE(panel->Host()->IsVisible());
    panel->SetParent(nullptr);
    // Hiding and then showing the panel while it has no parent must not put its window on the
    // desktop.
    panel->SetVisible(false);
    panel->SetVisible(true);
    EXPECT_FALSE(panel->Host()->IsVisible());
    form->Free();
    panel->Free();
}

TEST(Menus, ShortCutTextsAndKeys) {
    struct Case {
        TShortCut sc;
        const char* text;
    } cases[] = {
        {ShortCut(VK_F1, {}), "F1"},
        {ShortCut('O', {ssCtrl}), "Ctrl+O"},
        {ShortCut(VK_DELETE, {ssShift}), "Shift+Del"},
        {ShortCut(VK_LEFT, {ssAlt}), "Alt+Left"},
        {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortCutToText(c.sc), c.text);
    uint16_t key;
    TShiftState shift;
    // ShortCutToKey splits the shortcut back into its key and shift state. Ctrl+O must give 'O'
    // with ssCtrl alone.
    ShortCutToKey(ShortCut('O', {ssCtrl}), key, shift);
    EXPECT_EQ(key, 'O');
    EXPECT_TRUE(shift == TShiftState{ssCtrl});
}

TEST(TPopupMenu, RightClickPopsTheControlsMenuAndRunsTheChosenItem) {
    // Clears the recorded popups so that Popups() below counts only this test's menus.
    TestHooks::ClearPopups();
    TForm* form = new TForm(Application);
    auto* stage = new TPanel(form);
    stage->SetBounds(0, 0, 100, 100);
    stage->SetParent(form);
    auto* menu = new TPopupMenu(form);
    int next = 0;
    menu->GetItems()->Add(NewItem("Full / Normal Screen", 0, false, true, nullptr, 0, "Full"));
    // NewLine adds a separator, which shows up as the caption "-" in the recorded popup.
    menu->GetItems()->Add(NewLine());
    menu->GetItems()->Add(NewItem(
        "Next Image", 0, false, true, [&](TObject*) { ++next; }, 0, "Next"));
    stage->SetPopupMenu(menu);
    form->Show();
    // Picks the item by caption for the next popup, so the right click runs "Next Image" without
    // user input.
    TestHooks::ScriptPopupChoice("Next Image");
    // The last argument true makes this a right click, which opens stage's popup menu at (10,10).
    TestHooks::Click(stage, 10, 10, true);
    EXPECT_EQ(next, 1);
    // The menu records the control it was shown for.
    EXPECT_EQ(menu->GetPopupComponent(), stage);
    auto popups = TestHooks::Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].Captions, (std::vector<std::string>{"Full / Normal Screen", "-", "Next Image"}));
    // A drop-down tool button shows its menu from the arrow part only.
    auto* bar = new TToolBar(form);
    bar->SetParent(form);
    auto* help = new TToolButton(form);
    help->SetParent(bar);
    help->SetStyle(tbsDropDown);
    help->SetDropdownMenu(menu);
    int clicks = 0;
    help->OnClick = [&](TObject*) { ++clicks; };
    // The point width - 3 from the button's left edge falls on the drop-down arrow. It opens the
    // menu, so two popups are now recorded, and it does not fire OnClick.
    TestHooks::Click(bar, help->GetLeft() + help->GetWidth() - 3, help->GetTop() + 5);
    EXPECT_EQ(TestHooks::Popups().size(), 2u);
    EXPECT_EQ(clicks, 0);
    // Three pixels in from the left edge hits the button body. It fires OnClick and opens no menu,
    // so the popup count stays at 2.
    TestHooks::Click(bar, help->GetLeft() + 3, help->GetTop() + 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TestHooks::Popups().size(), 2u);
    form->Free();
}

TEST(Dialogs, MessageDlgCaptionsButtonsAndDefaults) {
    // Clears the recorded boxes so the three shown below are at indices 0..2.
    TestHooks::ClearMessageBoxes();
    // With no queued answer, the box returns its default button, here mbYes.
    EXPECT_EQ(MessageDlg("Save?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0), mrYes);
    // The queued answer is given by the next box shown.
    TestHooks::QueueMessageBoxAnswer(mrNo);
    EXPECT_EQ(MessageDlg("Really?", mtWarning, {mbYes, mbNo}, 0), mrNo);
    // MB_DEFBUTTON2 makes the second of Retry/Cancel the default, so the unanswered box returns
    // IDCANCEL.
    EXPECT_EQ(MessageBox(nullptr, "Gone", "Title", MB_RETRYCANCEL | MB_ICONERROR | MB_DEFBUTTON2), IDCANCEL);
    auto boxes = TestHooks::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    // MessageDlg takes its caption from the message type, while MessageBox uses the title it is
    // given.
    EXPECT_EQ(boxes[0].Caption, "Confirmation");
    EXPECT_EQ(boxes[0].Buttons, (std::vector<int32_t>{mrYes, mrNo, mrCancel}));
    EXPECT_EQ(boxes[0].Icon, platform::qt::miQuestion);
    EXPECT_EQ(boxes[1].Caption, "Warning");
    EXPECT_EQ(boxes[1].Answer, mrNo);
    EXPECT_EQ(boxes[2].Caption, "Title");
    EXPECT_EQ(boxes[2].Buttons, (std::vector<int32_t>{IDRETRY, IDCANCEL}));
    EXPECT_EQ(boxes[2].Icon, platform::qt::miStop);
}

TEST(Dialogs, OpenAndSaveDialogsTakeTheirAnswerFromTheScript) {
    TestHooks::ClearFileDialogs();
    TOpenDialog open(nullptr);
    open.SetFilter("All graphics|*.jpg;*.png|Photo Slide Show Project (KVND;TXT)|*.kvnd;*.txt| | ");
    open.SetFilterIndex(2);
    open.SetOptions({ofAllowMultiSelect, ofFileMustExist});
    open.SetTitle("Open");
    // The script answers OK with two files and filter index 1. Execute takes over both.
    TestHooks::ScriptFileDialog(true, {"/p/a.jpg", "/p/b.jpg"}, 1);
    ASSERT_TRUE(open.Execute());
    // FileName is the first of the chosen files. GetFiles holds all of them.
    EXPECT_EQ(open.GetFileName(), "/p/a.jpg");
    EXPECT_EQ(open.GetFiles()->GetCount(), 2);
    EXPECT_EQ(open.GetFilterIndex(), 1);
    auto asked = TestHooks::FileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Filters.size(), 3u);
    EXPECT_EQ(asked[0].Filters[1].second, "*.kvnd;*.txt");
    EXPECT_EQ(asked[0].FilterIndex, 2);
    EXPECT_TRUE(asked[0].MultiSelect);
    // Cancelled: nothing changes.
    TestHooks::ScriptFileDialog(false, {}, 1);
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.GetFileName(), "/p/a.jpg");
    TSaveDialog save(nullptr);
    save.SetDefaultExt("kvnd");
    save.SetOptions({ofOverwritePrompt});
    // The scripted name has no extension, so DefaultExt is appended: "/p/show" becomes
    // "/p/show.kvnd".
    TestHooks::ScriptFileDialog(true, {"/p/show"}, 1);
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.GetFileName(), "/p/show.kvnd");
    EXPECT_TRUE(TestHooks::FileDialogs().back().Save);
    EXPECT_TRUE(TestHooks::FileDialogs().back().OverwritePrompt);
}

TEST(ShellOpen, RequestsAreRecordedUnderTheTestHooks) {
    TestHooks::RecordShellOpen(true);
    TestHooks::ClearShellOpenRequests();
    // A return above 32 means success, following the ShellExecute convention.
    EXPECT_GT(ShellExecute(nullptr, "open", "/opt/show/slideshow.chm", "", "", SW_SHOWNORMAL), 32);
    EXPECT_TRUE(ShellOpen("https://example.org/"));
    EXPECT_EQ(TestHooks::ShellOpenRequests(),
              (std::vector<std::string>{"/opt/show/slideshow.chm", "https://example.org/"}));
    // The "print" verb is refused: it returns 32 or less and is not added to the recorded list.
    EXPECT_LE(ShellExecute(nullptr, "print", "/x", "", "", SW_SHOWNORMAL), 32);
    TestHooks::RecordShellOpen(false);
}

TEST(ScreenCapture, OffscreenGivesThePlainFallbackColour) {
    TForm* form = new TForm(Application); // makes sure the Qt application exists
    // Rect takes left, top, right and bottom, so this asks for 600 x 400 pixels. Offscreen nothing
    // is captured, and every pixel takes the fallback colour 0xD4D0C8.
    const TScreenPixels shot = CaptureScreenRect(Rect(-10, -10, 590, 390), 0xD4D0C8);
    EXPECT_FALSE(shot.Captured);
    EXPECT_EQ(shot.Width, 600);
    EXPECT_EQ(shot.Height, 400);
    ASSERT_EQ(shot.Pixels.size(), 600u * 400u);
    EXPECT_EQ(shot.Pixels.front(), 0xD4D0C8u);
    EXPECT_EQ(shot.Pixels.back(), 0xD4D0C8u);
    // A rectangle whose right and bottom lie before its left and top gives no pixels at all.
    EXPECT_TRUE(CaptureScreenRect(Rect(5, 5, 0, 0), 0).Pixels.empty());
    form->Free();
}

namespace {
// Fills its whole client area; anything outside it on the parent's surface must stay untouched.
class TSwatch : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    // Counts MouseDown calls, so the tests can see which control took a press.
    int downs = 0;

  protected:
    void Paint() override {
        GetCanvas()->GetBrush()->SetColor(clRed);
        // The fill reaches 5 pixels past every edge. The tests then check that only the control's
        // own rectangle on the parent's surface turns red.
        GetCanvas()->FillRect(Rect(-5, -5, GetWidth() + 5, GetHeight() + 5));
    }
    void MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) override {
        ++downs;
        // Coordinates arrive relative to the control's own origin. A panel click at (12,8) on a
        // swatch at (10,5) arrives as (2,3), and so does each form press in the next test.
        EXPECT_EQ(X, 2);
        EXPECT_EQ(Y, 3);
    }
};
} // namespace

TEST(TGraphicControl, PaintsOnItsParentsSurfaceAtItsOwnOriginAndGetsTheMouseByHitTest) {
    TForm* form = new TForm(Application);
    auto* panel = new TPanel(form);
    panel->SetBounds(0, 0, 40, 30);
    panel->SetBevelOuter(bvNone);
    panel->SetParent(form);
    auto* swatch = new TSwatch(form);
    // The swatch is 8 x 6 at (10,5), so it covers x 10..17 and y 5..10 of the panel.
    swatch->SetBounds(10, 5, 8, 6);
    swatch->SetParent(panel);
    int32_t w = 0, h = 0;
    auto px = TestHooks::ReadSurface(panel, w, h);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
    // The swatch's red is read back as 0xFF0000.
    EXPECT_EQ(at(10, 5), 0xFF0000u);
    EXPECT_EQ(at(17, 10), 0xFF0000u);
    // (9,5), (18,10) and (12,11) are each one pixel outside the swatch, so they keep the button
    // face colour.
    EXPECT_EQ(at(9, 5), Rgb(clBtnFace));
    EXPECT_EQ(at(18, 10), Rgb(clBtnFace));
    EXPECT_EQ(at(12, 11), Rgb(clBtnFace));
    form->Show();
    TestHooks::Click(panel, 12, 8);
    EXPECT_EQ(swatch->downs, 1);
    // (30,20) misses the swatch, so its press count stays at 1.
    TestHooks::Click(panel, 30, 20);
    EXPECT_EQ(swatch->downs, 1);
    form->Free();
}

TEST(TGraphicControl, APressWhoseReleaseNeverCameLeavesTheNextPressToTheControlUnderTheMouse) {
    TForm* form = new TForm(Application);
    form->SetBounds(0, 0, 60, 40);
    auto* a = new TSwatch(form);
    a->SetBounds(0, 0, 20, 20);
    a->SetParent(form);
    auto* b = new TSwatch(form);
    b->SetBounds(30, 0, 20, 20);
    b->SetParent(form);
    form->Show();
    // The release of the first press went to a menu that the press opened.
    form->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 3));
    // (32,3) lies on b, whose left edge is at 30. The second press must reach b, not a that took
    // the unreleased first press.
    form->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(32, 3));
    EXPECT_EQ(a->downs, 1);
    EXPECT_EQ(b->downs, 1);
    form->Free();
}

TEST(GetDC, TheScreenContextCopiesFromAPlainWindowColouredDesktopOffscreen) {
    TForm* form = new TForm(Application);
    // GetDC(nullptr) gives a context over the whole screen. Offscreen, that screen reads as plain
    // clWindow.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    TBitmap copy;
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(60, 40);
    // Copies a 60 x 40 block from screen point (100,50). The corners checked below must both be
    // clWindow.
    EXPECT_TRUE(BitBlt(copy.GetCanvas()->GetHandle(), 0, 0, 60, 40, screen, 100, 50, SRCCOPY));
    // Releasing a screen context returns 1.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(PixelOf(copy.GetCanvas(), 0, 0), Rgb(clWindow));
    EXPECT_EQ(PixelOf(copy.GetCanvas(), 59, 39), Rgb(clWindow));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), Screen->GetWidth());
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), ScrollBarSize);
    form->Free();
}

TEST(GetForegroundWindow, WithoutAWindowManagerItIsOurActiveFormWhoseScreenCannotBeRead) {
    TForm* form = new TForm(Application);
    form->SetBounds(30, 20, 200, 100);
    form->Show();
    // With no window manager, the foreground window is the active form itself.
    const HWND active = GetForegroundWindow();
    EXPECT_EQ(active, form->GetHandle());
    TRect r;
    ASSERT_TRUE(GetClientRect(active, &r));
    // The client rectangle matches the 200 x 100 given to SetBounds.
    EXPECT_EQ(r, Rect(0, 0, 200, 100));
    TPoint p{5, 6};
    ASSERT_TRUE(ClientToScreen(active, &p));
    EXPECT_EQ(p, form->ClientToScreen(TPoint{5, 6}));
    // The window's rectangle is the client area with the frame around it.
    ASSERT_TRUE(GetWindowRect(active, &r));
    int32_t l, t, rt, b;
    // FrameExtents gives the frame thickness on the left, top, right and bottom. The window
    // rectangle is the client rectangle grown by these amounts.
    form->Host()->FrameExtents(l, t, rt, b);
    const TPoint o = form->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(r, Rect(o.X - l, o.Y - t, o.X + 200 + rt, o.Y + 100 + b));
    EXPECT_FALSE(IsZoomed(active));
    // Maximizing the form is what makes IsZoomed true.
    form->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(active));
    // Offscreen nothing of the screen can be read: no context over it.
    EXPECT_EQ(GetWindowDC(active), nullptr);
    EXPECT_EQ(GetWindowDC(GetDesktopWindow()), nullptr);
    EXPECT_EQ(GetDC(GetDesktopWindow()), nullptr);
    form->Free();
    // Once the form is freed, its handle no longer resolves, so GetWindowRect fails.
    EXPECT_FALSE(GetWindowRect(active, &r));
}

TEST(GetSystemMetrics, TheVirtualScreenHoldsThePrimaryScreen) {
    TForm* form = new TForm(Application);
    // The virtual screen starts at or before the origin and is at least as large as the primary
    // screen.
    EXPECT_LE(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_LE(GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
    EXPECT_GE(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(GetSystemMetrics(SM_CYVIRTUALSCREEN), GetSystemMetrics(SM_CYSCREEN));
    TRect desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    // The desktop window's rectangle is as wide as the virtual screen.
    EXPECT_EQ(desktop.Width(), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    form->Free();
}

TEST(DrawIconEx, TheArrowCursorIsOursAndPointsWithItsHotSpot) {
    HCURSOR arrow = Screen->GetCursors(crArrow);
    ASSERT_NE(arrow, nullptr);
    // The arrow cursor is as wide as SM_CXCURSOR, and its hot spot is at (1,1).
    EXPECT_EQ(arrow->Width, GetSystemMetrics(SM_CXCURSOR));
    EXPECT_EQ(arrow->HotX, 1);
    EXPECT_EQ(arrow->HotY, 1);
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(40, 40);
    b.GetCanvas()->GetBrush()->SetColor(clLime);
    b.GetCanvas()->FillRect(Rect(0, 0, 40, 40));
    ASSERT_TRUE(
        DrawIconEx(b.GetCanvas()->GetHandle(), 5, 5, arrow, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE));
    // The tip (the hot spot) is black and its border white inside; the mask keeps the rest.
    EXPECT_EQ(PixelOf(b.GetCanvas(), 6, 6), 0x000000u);
    EXPECT_EQ(PixelOf(b.GetCanvas(), 7, 9), 0xFFFFFFu);
    // (5,5) is the cursor's top-left pixel. It lies outside the arrow, so the mask keeps the lime
    // background there, as it does at (30,7) far to the right.
    EXPECT_EQ(PixelOf(b.GetCanvas(), 5, 5), Rgb(clLime));
    EXPECT_EQ(PixelOf(b.GetCanvas(), 30, 7), Rgb(clLime));
}
