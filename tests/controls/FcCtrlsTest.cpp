// The glyph engine and the speed button: frames and state pictures, the shared glyph lists, the face
// layout, groups and auto-repeat.
#include <gtest/gtest.h>

#include "controls/FcCtrls.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

// A glyph of Frames frames of Size x Size on fuchsia; frame k has a black pixel at (k, 1) and a red one
// at (k, 2).
std::unique_ptr<TBitmap> Glyph(int32_t Width, int32_t Height) {
    // Frames are Height pixels wide, so frame k begins at x = k x Height, and its two marks sit at
    // offset k inside it.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(Width, Height);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, Width, Height));
    for (int32_t k = 0; k * Height < Width; ++k) {
        c->SetPixels(k * Height + k, 1, clBlack);
        c->SetPixels(k * Height + k, 2, clRed);
    }
    return b;
}

// Draws a state picture onto white and reads one pixel.
TColor StatePixel(TFcButtonGlyph& g, TButtonFaceState state, int32_t x, int32_t y) {
    // The white target makes transparent glyph pixels read back as white.
    TBitmap target(20, 20);
    target.GetCanvas()->GetBrush()->SetColor(clWhite);
    target.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
    g.DrawStateGlyph(target.GetCanvas(), 0, 0, state);
    return target.GetCanvas()->GetPixels(x, y);
}

// A speed button whose action handling a test can call as a loading action would.
struct ActionButton : TFcSpeedButton {
    using TFcSpeedButton::ActionChange;
    using TFcSpeedButton::TFcSpeedButton;
};

} // namespace

TEST(TFcButtonGlyph, AGlyphWhoseWidthIsAMultipleOfItsHeightSetsTheFrameCount) {
    struct Case {
        int32_t width, height, count;
    } cases[] = {{64, 16, 4}, {112, 16, 1}, {50, 16, 3}, {16, 16, 1}};
    for (const auto& c : cases) {
        TFcButtonGlyph g;
        g.SetGlyphCount(3);
        auto b = Glyph(c.width, c.height);
        g.SetGlyphBitmap(b.get());
        EXPECT_EQ(g.GetGlyphCount(), c.count) << c.width << "x" << c.height;
        EXPECT_EQ(g.GetTransparentColor(), clFuchsia);
    }
}

TEST(TFcButtonGlyph, StatePicturesComeFromTheirFramesOrAreMadeFromTheFirst) {
    TFcButtonGlyph one;
    auto b1 = Glyph(16, 16);
    one.SetGlyphBitmap(b1.get());
    // One frame: up shows it, transparent pixels stay; disabled is the black pixel embossed.
    EXPECT_EQ(StatePixel(one, bfsUp, 0, 1), clBlack);
    EXPECT_EQ(StatePixel(one, bfsUp, 5, 5), clWhite);
    // Compared through ColorToRGB because clBtnShadow and clBtnHighlight are system colours, not
    // RGB values. (1, 2) lies one pixel right of and one pixel below the black mark.
    EXPECT_EQ(ColorToRGB(StatePixel(one, bfsDisabled, 0, 1)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(ColorToRGB(StatePixel(one, bfsDisabled, 1, 2)), ColorToRGB(clBtnHighlight));
    // Fewer than three frames: down is up; fewer than five: inactive is the first frame in grey.
    EXPECT_EQ(one.StateGlyph(bfsDown), one.StateGlyph(bfsUp));
    // The red pixel at (0, 2) turns grey at red's weight: 77 x 255 >> 8 = 76.
    const uint8_t grey = uint8_t((77 * 255) >> 8);
    EXPECT_EQ(StatePixel(one, bfsInactive, 0, 2), TColor(RGB(grey, grey, grey)));
    // Two frames: disabled is the second frame itself.
    TFcButtonGlyph two;
    auto b2 = Glyph(32, 16);
    two.SetGlyphBitmap(b2.get());
    // The second frame's black pixel sits at its own (1, 1), and its (0, 1) is transparent. So the
    // disabled picture is that frame itself, not an embossed first frame.
    EXPECT_EQ(StatePixel(two, bfsDisabled, 1, 1), clBlack);
    EXPECT_EQ(StatePixel(two, bfsDisabled, 0, 1), clWhite);
    // Five frames: inactive is the fifth.
    TFcButtonGlyph five;
    auto b5 = Glyph(80, 16);
    five.SetGlyphBitmap(b5.get());
    // Frame 4's red pixel is at its own (4, 2). With five frames, down also gets a picture of its
    // own.
    EXPECT_EQ(StatePixel(five, bfsInactive, 4, 2), clRed);
    EXPECT_NE(five.StateGlyph(bfsDown), five.StateGlyph(bfsUp));
}

TEST(TGlyphCache, EqualSizedGlyphsShareOneListWhoseFreedSlotsAreReused) {
    {
        // a and b take the same 16 x 16 bitmap and land in the cache's one list for that size, but
        // in different slots. After a releases its pictures, c's up picture fills a's freed slot.
        // Leaving the block destroys every glyph, and the cache itself goes away with them.
        TFcButtonGlyph a, b;
        auto g = Glyph(16, 16);
        a.SetGlyphBitmap(g.get());
        b.SetGlyphBitmap(g.get());
        const int32_t sa = a.StateGlyph(bfsUp), sb = b.StateGlyph(bfsUp);
        ASSERT_NE(gGlyphCache, nullptr);
        EXPECT_EQ(a.GetGlyphList(), b.GetGlyphList());
        EXPECT_NE(sa, sb);
        EXPECT_EQ(gGlyphCache->GetCount(), 1);
        a.ReleaseStateGlyphs();
        TFcButtonGlyph c;
        c.SetGlyphBitmap(g.get());
        EXPECT_EQ(c.StateGlyph(bfsUp), sa);
    }
    EXPECT_EQ(gGlyphCache, nullptr);
}

TEST(TFcButtonGlyph, AutomaticMarginAndSpacingShareTheFreeRoomInThree) {
    TFcButtonGlyph g;
    auto b = Glyph(16, 16);
    g.SetGlyphBitmap(b.get());
    TBitmap scratch(1, 1);
    TCanvas* c = scratch.GetCanvas();
    std::string caption = "Open";
    const int32_t tw = c->TextWidth(caption);
    TPoint glyph;
    TRect text;
    g.LayoutFace(c, Rect(0, 0, 75, 25), caption, blGlyphLeft, -1, -1, false, glyph, text, DT_CENTER, nullptr,
                 -1);
    // With -1 margin and spacing, the room beside glyph and text is split in three, so the glyph
    // starts at one share and the text one share after the glyph. Vertically the glyph is centred:
    // 12 - 8 = 4.
    const int32_t margin = (75 - (16 + tw)) / 3;
    EXPECT_EQ(glyph.X, margin);
    EXPECT_EQ(text.Left, margin + 16 + margin);
    EXPECT_EQ(glyph.Y, 25 / 2 - 16 / 2);
    // A caption wider than the room is shortened to a prefix and "...", down to "..." alone.
    std::string wide = "A caption far too wide for this button";
    // A margin and spacing of 2 leave 75 - 16 - 4 = 55 pixels for the text, and the caption string
    // is rewritten in place to fit. At 20 wide, 20 - 16 - 4 = 0, so only "..." remains.
    g.LayoutFace(c, Rect(0, 0, 75, 25), wide, blGlyphLeft, 2, 2, false, glyph, text, DT_CENTER, nullptr, -1);
    EXPECT_EQ(wide.substr(wide.size() - 3), "...");
    EXPECT_LE(c->TextWidth(wide), 75 - 16 - 4);
    std::string tiny = "Caption";
    g.LayoutFace(c, Rect(0, 0, 20, 25), tiny, blGlyphLeft, 2, 2, false, glyph, text, DT_CENTER, nullptr, -1);
    EXPECT_EQ(tiny, "...");
}

TEST(TFcSpeedButton, AGroupKeepsOneButtonDownAndADownButtonStaysDownUnlessAllowAllUp) {
    TForm* form = new TForm(Application);
    TFcSpeedButton* b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = new TFcSpeedButton(form);
        b[i]->SetParent(form);
        b[i]->SetBounds(i * 30, 0, 25, 25);
        b[i]->SetGroupIndex(1);
    }
    auto* loose = new TFcSpeedButton(form);
    loose->SetParent(form);
    loose->SetBounds(100, 0, 25, 25);
    int clicks = 0;
    b[0]->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    // Clicks go through the form at points inside a button: (5, 5) hits b[0] at 0..25, and (35, 5)
    // hits b[1] at 30..55.
    TestHooks::Click(form, 5, 5);
    EXPECT_TRUE(b[0]->GetDown());
    EXPECT_EQ(clicks, 1);
    TestHooks::Click(form, 35, 5);
    EXPECT_TRUE(b[1]->GetDown());
    EXPECT_FALSE(b[0]->GetDown());
    // Clicking a group's down button again keeps it down; once AllowAllUp is set, the next click
    // raises it.
    TestHooks::Click(form, 35, 5);
    EXPECT_TRUE(b[1]->GetDown());
    b[1]->SetAllowAllUp(true);
    TestHooks::Click(form, 35, 5);
    EXPECT_FALSE(b[1]->GetDown());
    // A button never given a group index cannot stay down.
    loose->SetDown(true);
    EXPECT_FALSE(loose->GetDown());
    form->Free();
}

TEST(TFcSpeedButton, HeldDownWithAllowTimerItRepeatsUntilTheMouseLeavesIt) {
    TForm* form = new TForm(Application);
    auto* b = new TFcSpeedButton(form);
    b->SetParent(form);
    b->SetBounds(10, 10, 25, 25);
    b->SetAllowTimer(true);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    // Messages go straight to the form's window procedure, and (20, 20) lies inside the button at
    // 10..35. The press shows the down face, but clicks come only from the repeat timer.
    form->MainWndProc(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(b->GetFaceState(), bfsDown);
    EXPECT_EQ(clicks, 0);
    ASSERT_TRUE(PumpUntil([&] { return clicks >= 3; }));
    // Moving to (100, 100), outside the button, raises the face and stops the repeats. Pumping for
    // 30 ms with no new clicks confirms it.
    form->MainWndProc(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(b->GetFaceState(), bfsUp);
    const int held = clicks;
    PumpUntil([] { return false; }, 30);
    EXPECT_EQ(clicks, held);
    form->MainWndProc(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(clicks, held); // released outside: no click
    form->Free();
}

TEST(TFcSpeedButton, ClickSetsTheFormsModalResult) {
    TForm* form = new TForm(Application);
    auto* b = new TFcSpeedButton(form);
    b->SetParent(form);
    b->SetModalResult(mrOk);
    // The button's Click puts its modal result on the form that owns it.
    b->Click();
    EXPECT_EQ(form->GetModalResult(), mrOk);
    form->Free();
}

TEST(TFcSpeedButton, AGroupedButtonIsDownAsItsActionIsChecked) {
    TForm* form = new TForm(Application);
    auto* action = new TAction(form);
    action->SetChecked(true);
    auto* grouped = new ActionButton(form);
    grouped->SetGroupIndex(1);
    grouped->SetAllowAllUp(true);
    auto* loose = new TFcSpeedButton(form);
    grouped->SetAction(action);
    loose->SetAction(action);
    // The grouped button follows the action's Checked; the loose one ignores it.
    EXPECT_TRUE(grouped->GetDown());
    EXPECT_FALSE(loose->GetDown());
    action->SetChecked(false);
    EXPECT_FALSE(grouped->GetDown());
    // While an action loads, only a button that is up takes its Checked.
    struct Case {
        bool down, checked, after;
    } cases[] = {{false, true, true}, {true, false, true}, {false, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        // Setting Checked drives the grouped button's Down through its action link, so Down is set
        // again afterwards. This restores the starting state before ActionChange is called with
        // its loading flag true.
        grouped->SetDown(c.down);
        action->SetChecked(c.checked);
        grouped->SetDown(c.down);
        grouped->ActionChange(action, true);
        EXPECT_EQ(grouped->GetDown(), c.after) << c.down << c.checked;
    }
    form->Free();
}

TEST(TFcSpeedButton, AnEmptyGlyphTakesTheActionsImageOverFuchsia) {
    TForm* form = new TForm(Application);
    auto* images = new TImageList(form, 16, 16);
    auto entry = Glyph(16, 16);
    entry->GetCanvas()->SetPixels(5, 5, clBlue);
    // Two identical entries, so index 1 is valid and index 2 is one past the end.
    images->AddMasked(entry.get(), clFuchsia);
    images->AddMasked(entry.get(), clFuchsia);
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetImageIndex(1);
    auto* empty = new TFcSpeedButton(form);
    auto* own = new TFcSpeedButton(form);
    auto mine = Glyph(32, 16);
    own->SetGlyph(mine.get());
    empty->SetAction(action);
    own->SetAction(action);
    // With no images on the list yet, there is nothing to copy.
    EXPECT_TRUE(empty->GetGlyph()->GetEmpty()); // the list has no images yet
    list->SetImages(images);
    // The copied glyph is the 16 x 16 list image, with fuchsia kept as its transparent colour and
    // the marks drawn on it: black at (0, 1) and blue at (5, 5).
    TBitmap* g = empty->GetGlyph();
    ASSERT_EQ(g->GetWidth(), 16);
    ASSERT_EQ(g->GetHeight(), 16);
    EXPECT_EQ(g->GetTransparentColor(), clFuchsia);
    EXPECT_EQ(g->GetCanvas()->GetPixels(0, 1), clBlack);
    EXPECT_EQ(g->GetCanvas()->GetPixels(5, 5), clBlue);
    EXPECT_EQ(g->GetCanvas()->GetPixels(9, 9), clFuchsia);
    EXPECT_EQ(empty->GetNumGlyphs(), 1);
    // A button with its own 32-wide glyph keeps that glyph.
    EXPECT_EQ(own->GetGlyph()->GetWidth(), 32);
    // An index outside the list leaves an empty glyph empty.
    auto* outside = new TFcSpeedButton(form);
    action->SetImageIndex(2);
    outside->SetAction(action);
    EXPECT_TRUE(outside->GetGlyph()->GetEmpty());
    form->Free();
}
