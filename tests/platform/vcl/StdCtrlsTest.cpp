// The standard controls: which events programmatic changes raise, what the user's typing and clicks
// raise, and how the drawn controls look.
#include <gtest/gtest.h>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

// Packs a colour as 0xRRGGBB, the form in which pixels from TestHooks::ReadSurface are compared;
// clBlue becomes 0x0000FF.
uint32_t Rgb(TColor c) {
    const COLORREF v = ColorToRGB(c);
    return (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v);
}

// Creates a control owned by the form and placed inside it, so freeing the form frees it too.
template <typename T> T* Place(TForm* form, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    return c;
}

} // namespace

TEST(StdCtrls, ProgrammaticChangesRaiseTheFrameworksEvents) {
    TForm* form = new TForm(Application);
    auto* edit = Place<TEdit>(form, 0, 0, 100, 21);
    auto* combo = Place<TComboBox>(form, 0, 30, 100, 21);
    auto* check = Place<TCheckBox>(form, 0, 60, 100, 17);
    auto* radioA = Place<TRadioButton>(form, 0, 80, 100, 17);
    auto* radioB = Place<TRadioButton>(form, 0, 100, 100, 17);
    int editChanges = 0, comboChanges = 0, checkClicks = 0, aClicks = 0, bClicks = 0;
    edit->OnChange = [&](TObject*) { ++editChanges; };
    combo->OnChange = [&](TObject*) { ++comboChanges; };
    check->OnClick = [&](TObject*) { ++checkClicks; };
    radioA->OnClick = [&](TObject*) { ++aClicks; };
    radioB->OnClick = [&](TObject*) { ++bClicks; };
    combo->GetItems()->Add("one");
    combo->GetItems()->Add("two");
    // The same checks run before the form is shown and again after, so the event rules must hold
    // whether or not the window is on screen.
    for (bool shown : {false, true}) {
        if (shown) form->Show();
        // Counters restart each round; the edit is emptied at the loop's end so that "3" is a real
        // change again in the second round.
        editChanges = comboChanges = checkClicks = aClicks = bClicks = 0;
        edit->SetText("3");
        edit->SetText("3");
        EXPECT_EQ(editChanges, 1);
        EXPECT_EQ(edit->GetText(), "3");
        combo->SetItemIndex(1);
        // Choosing an item from code raises no OnChange, though the text follows the item.
        EXPECT_EQ(comboChanges, 0);
        EXPECT_EQ(combo->GetText(), "two");
        // Flipping from whatever state the last round left raises one OnClick; setting the same
        // state again raises none.
        check->SetChecked(!check->GetChecked());
        check->SetChecked(check->GetChecked());
        EXPECT_EQ(checkClicks, 1);
        // Both are cleared first so each of the next two calls is a real change raising one
        // OnClick; checking B unchecks A.
        radioA->SetChecked(false);
        radioB->SetChecked(false);
        radioA->SetChecked(true);
        radioB->SetChecked(true);
        EXPECT_FALSE(radioA->GetChecked());
        EXPECT_EQ(aClicks, 1);
        EXPECT_EQ(bClicks, 1);
        edit->SetText("");
    }
    form->Free();
}

TEST(TEdit, TypingRaisesOnKeyPressAndOnChangeAndAKeyOfZeroIsSwallowed) {
    TForm* form = new TForm(Application);
    auto* edit = Place<TEdit>(form, 0, 0, 100, 21);
    std::string seen;
    int changes = 0;
    // The handler sees the typed character, lowercase as no shift is held; setting it to zero
    // drops the key.
    edit->OnKeyPress = [&](TObject*, char& key) {
        seen += key;
        if (key == 'x') key = 0;
    };
    edit->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    for (uint16_t k : {'A', 'X', 'B'})
        TestHooks::PressKey(k);
    // 'X' reached the handler but was swallowed, so the text holds only the other two letters and
    // raised two changes.
    EXPECT_EQ(seen, "axb");
    EXPECT_EQ(edit->GetText(), "ab");
    EXPECT_EQ(changes, 2);
    // Backspace removes the last letter and counts as a third change.
    TestHooks::PressKey(VK_BACK);
    EXPECT_EQ(edit->GetText(), "a");
    EXPECT_EQ(changes, 3);
    // Read-only: the user can no longer change the text, code still can.
    edit->SetReadOnly(true);
    TestHooks::PressKey('C');
    EXPECT_EQ(edit->GetText(), "a");
    edit->SetText("code");
    EXPECT_EQ(changes, 4);
    form->Free();
}

TEST(TComboBox, PickingWithTheKeyboardRaisesOnChangeThenOnSelect) {
    TForm* form = new TForm(Application);
    auto* combo = Place<TComboBox>(form, 0, 0, 120, 21);
    // A drop-down list, whose text is always one of its items.
    combo->SetStyle(csDropDownList);
    for (const char* s : {"0 - RANDOM", "1 - first", "2 - second"})
        combo->GetItems()->Add(s);
    combo->SetItemIndex(0);
    std::vector<std::string> events;
    // The logged index shows that OnChange runs after the index has already moved.
    combo->OnChange = [&](TObject*) { events.push_back("change " + std::to_string(combo->GetItemIndex())); };
    combo->OnSelect = [&](TObject*) { events.push_back("select"); };
    form->Show();
    combo->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return combo->Focused(); }));
    // Down moves from item 0 to item 1, raising OnChange before OnSelect.
    TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(events, (std::vector<std::string>{"change 1", "select"}));
    EXPECT_EQ(combo->GetText(), "1 - first");
    // Items changing keep the index while it still names an item.
    combo->GetItems()->Add("3 - third");
    EXPECT_EQ(combo->GetItemIndex(), 1);
    combo->GetItems()->Clear();
    // Clearing leaves no item to name, so the index becomes -1; neither change to the items raises
    // an event.
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(events.size(), 2u);
    form->Free();
}

TEST(TButton, EnterClicksTheDefaultButtonAndEscapeTheCancelButtonOfAModalForm) {
    struct Case {
        uint16_t key;
        TModalResult expected;
    } cases[] = {{VK_RETURN, mrOk}, {VK_ESCAPE, mrCancel}};
    for (const auto& c : cases) {
        TForm* form = new TForm(Application);
        auto* ok = Place<TButton>(form, 10, 10, 75, 25);
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        auto* cancel = Place<TButton>(form, 90, 10, 75, 25);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        auto* edit = Place<TEdit>(form, 10, 40, 100, 21);
        int okClicks = 0;
        ok->OnClick = [&](TObject*) { ++okClicks; };
        // The timer ticks inside ShowModal's loop: its first ticks move focus to the edit so the
        // key does not land on a button, then it stops itself and presses the key once.
        TTimer t(nullptr);
        t.SetInterval(20);
        t.OnTimer = [&](TObject*) {
            if (!edit->Focused()) {
                edit->SetFocus();
                return;
            }
            t.SetEnabled(false);
            TestHooks::PressKey(c.key);
        };
        EXPECT_EQ(form->ShowModal(), c.expected);
        // Enter clicks the default button, raising its OnClick; Escape closes with the cancel
        // button's result and no click on OK.
        EXPECT_EQ(okClicks, c.expected == mrOk ? 1 : 0);
        form->Free();
    }
}

TEST(TCheckBox, ClickingTogglesAndTheBoxShowsTheMark) {
    TForm* form = new TForm(Application);
    form->SetColor(clBtnFace);
    auto* check = Place<TCheckBox>(form, 0, 0, 100, 17);
    check->SetCaption("Repeat");
    int clicks = 0;
    check->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    int32_t w = 0, h = 0;
    auto px = TestHooks::ReadSurface(check, w, h);
    // The box is 13 x 13, centred vertically: its white inside at (2, 4) .. (10, 12).
    const int32_t top = (17 - 13) / 2;
    // at reads px and w by reference, so it sees the surface read again after the click.
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
    // The box's top-left pixel is the shadow colour, and the inside is the window colour while
    // unchecked.
    EXPECT_EQ(at(0, top), Rgb(clBtnShadow));
    EXPECT_EQ(at(3 + 6, top + 3), Rgb(clWindow));
    // The click lands on the caption, right of the box, and still toggles it.
    TestHooks::Click(check, 50, 8);
    EXPECT_TRUE(check->GetChecked());
    EXPECT_EQ(clicks, 1);
    px = TestHooks::ReadSurface(check, w, h);
    EXPECT_EQ(at(3 + 6, top + 3), Rgb(clWindowText)); // the tip of the check mark
    // Left of the mark's tip the box keeps the window colour.
    EXPECT_EQ(at(3, top + 3), Rgb(clWindow));
    TestHooks::Click(check, 50, 8);
    EXPECT_FALSE(check->GetChecked());
    EXPECT_EQ(clicks, 2);
    form->Free();
}

TEST(TRadioGroup, ItemsBecomeButtonsInColumnsAndChoosingOneRaisesOnClick) {
    TForm* form = new TForm(Application);
    auto* group = Place<TRadioGroup>(form, 0, 0, 310, 45);
    group->SetCaption("Mode");
    group->SetColumns(3);
    for (const char* s : {"Tiled", "Stretched", "Centered"})
        group->GetItems()->Add(s);
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    // Three items in three columns make one row: the buttons share a top and run left to right.
    ASSERT_EQ(group->GetButtonCount(), 3);
    EXPECT_EQ(group->GetButton(0)->GetTop(), group->GetButton(2)->GetTop());
    EXPECT_LT(group->GetButton(0)->GetLeft(), group->GetButton(1)->GetLeft());
    // Setting the index from code raises OnClick, even before the form is shown.
    group->SetItemIndex(0);
    EXPECT_EQ(clicks, 1);
    form->Show();
    TestHooks::Click(group->GetButton(2), 5, 5);
    EXPECT_EQ(group->GetItemIndex(), 2);
    EXPECT_FALSE(group->GetButton(0)->GetChecked());
    EXPECT_EQ(clicks, 2);
    TestHooks::Click(group->GetButton(2), 5, 5); // already chosen: nothing changes
    EXPECT_EQ(clicks, 2);
    form->Free();
}

TEST(TLabel, AutoSizeFollowsTheCaptionAndRightAlignmentKeepsTheRightEdge) {
    TForm* form = new TForm(Application);
    // The 10 × 10 bounds are replaced by AutoSize, which fits the caption.
    auto* label = Place<TLabel>(form, 100, 10, 10, 10);
    label->SetCaption("seconds");
    const int32_t w = label->GetWidth();
    EXPECT_GT(w, 20);
    EXPECT_GT(label->GetHeight(), 8);
    label->SetAlignment(taRightJustify);
    // With right alignment, a shorter caption moves the left edge so the right edge stays where it
    // was.
    const int32_t right = label->GetLeft() + label->GetWidth();
    label->SetCaption("s");
    EXPECT_LT(label->GetWidth(), w);
    EXPECT_EQ(label->GetLeft() + label->GetWidth(), right);
    form->Free();
}

TEST(TLabel, ALinkLabelIsClickedThroughItsParentsWindow) {
    TForm* form = new TForm(Application);
    auto* link = Place<TLabel>(form, 20, 20, 10, 10);
    link->SetCaption("help/index.htm");
    link->GetFont()->SetColor(clBlue);
    link->GetFont()->SetStyle({fsBold, fsUnderline});
    link->SetCursor(crHandPoint);
    int clicks = 0;
    link->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    // (25, 25) lies inside the label placed at (20, 20), and the click reaches it through the
    // form; (5, 5) misses it.
    TestHooks::Click(form, 25, 25);
    TestHooks::Click(form, 5, 5); // beside the label
    EXPECT_EQ(clicks, 1);
    int32_t w = 0, h = 0;
    auto px = TestHooks::ReadSurface(form, w, h);
    bool blue = false;
    // At least one pixel inside the label's bounds must be pure blue, from its font colour.
    for (int32_t y = 20; y < 20 + link->GetHeight(); ++y)
        for (int32_t x = 20; x < 20 + link->GetWidth(); ++x)
            blue |= px[static_cast<size_t>(y * w + x)] == 0x0000FFu;
    EXPECT_TRUE(blue);
    form->Free();
}
