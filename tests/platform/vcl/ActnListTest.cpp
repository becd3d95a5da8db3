// Actions and their links to controls: what a linked control takes from its action and when, the click
// that runs the action, unlinking when either side is freed, the list's images, shortcuts and the idle
// update.
#include <gtest/gtest.h>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::Host;
using vcltest::PumpUntil;

namespace {

TAction* NewAction(TComponent* Owner, int32_t& Runs) {
    auto* action = new TAction(Owner);
    action->SetCaption("Go");
    action->SetHint("Run it");
    action->OnExecute = [&Runs](TObject*) { ++Runs; };
    return action;
}

} // namespace

TEST(TAction, ALinkedControlShowsTheActionAndHearsItsLaterChanges) {
    Host h;
    auto* button = h.Add<TButton>();
    button->SetCaption("Old");
    int32_t runs = 0;
    TAction* action = NewAction(h.form, runs);
    action->SetEnabled(false);
    action->SetVisible(false);
    button->SetAction(action);
    EXPECT_EQ(button->GetAction(), action);
    EXPECT_EQ(button->GetCaption(), "Go");
    EXPECT_EQ(button->GetHint(), "Run it");
    EXPECT_FALSE(button->GetEnabled());
    EXPECT_FALSE(button->GetVisible());
    action->SetEnabled(true);
    action->SetVisible(true);
    action->SetCaption("Stop");
    action->SetHint("Stop it");
    EXPECT_TRUE(button->GetEnabled());
    EXPECT_TRUE(button->GetVisible());
    EXPECT_EQ(button->GetCaption(), "Stop");
    EXPECT_EQ(button->GetHint(), "Stop it");
}

TEST(TAction, AClickRunsTheActionForTheControlUnlessItHasAnOnClickOrTheActionIsDisabled) {
    Host h;
    auto* button = h.Add<TButton>();
    int32_t runs = 0;
    TAction* action = NewAction(h.form, runs);
    TComponent* during = nullptr;
    TObject* sender = nullptr;
    action->OnExecute = [&](TObject* s) {
        ++runs;
        sender = s;
        during = action->GetActionComponent();
    };
    button->SetAction(action);
    TestHooks::Click(button, 5, 5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sender, action);
    EXPECT_EQ(during, button);
    EXPECT_EQ(action->GetActionComponent(), nullptr);
    // An action that its OnUpdate disables does not run, even when asked directly.
    action->OnUpdate = [&](TObject*) { action->SetEnabled(false); };
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(runs, 1);
    action->OnUpdate = nullptr;
    action->SetEnabled(true);
    int32_t clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    TestHooks::Click(button, 5, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(runs, 1);
}

TEST(TAction, FreeingEitherSideUnlinks) {
    Host h;
    int32_t runs = 0;
    TAction* action = NewAction(h.form, runs);
    auto* first = h.Add<TButton>();
    auto* second = h.Add<TButton>();
    first->SetAction(action);
    second->SetAction(action);
    // The freed control is no client any more: the action's changes reach only the other one.
    first->Free();
    action->SetCaption("Later");
    EXPECT_EQ(second->GetCaption(), "Later");
    // The freed action leaves the control working, unlinked, with what it last showed.
    action->Free();
    EXPECT_EQ(second->GetAction(), nullptr);
    EXPECT_EQ(second->GetCaption(), "Later");
    int32_t clicks = 0;
    second->OnClick = [&](TObject*) { ++clicks; };
    TestHooks::Click(second, 5, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(runs, 0);
    // Unlinking by hand: the action's changes no longer reach the control.
    TAction* other = NewAction(h.form, runs);
    second->SetAction(other);
    second->SetAction(nullptr);
    other->SetCaption("Elsewhere");
    EXPECT_EQ(second->GetCaption(), "Go");
}

TEST(TActionList, HoldsItsActionsAndImagesAndLetsGoOfWhatIsFreed) {
    Host h;
    auto* list = new TActionList(h.form);
    auto* images = new TImageList(h.form);
    int32_t runs = 0;
    TAction* a = NewAction(h.form, runs);
    TAction* b = NewAction(h.form, runs);
    a->SetActionList(list);
    b->SetActionList(list);
    EXPECT_EQ(list->GetActionCount(), 2);
    EXPECT_EQ(b->GetIndex(), 1);
    list->SetImages(images);
    // A change of the list's images reaches the actions' clients, which take the action over again.
    auto* button = h.Add<TButton>();
    button->SetAction(a);
    button->SetCaption("Mine");
    images->Free();
    EXPECT_EQ(list->GetImages(), nullptr);
    EXPECT_EQ(button->GetCaption(), "Go");
    a->Free();
    EXPECT_EQ(list->GetActionCount(), 1);
    EXPECT_EQ(list->GetAction(0), b);
    list->Free();
    EXPECT_EQ(b->GetActionList(), nullptr);
    EXPECT_EQ(b->GetIndex(), -1);
}

TEST(TActionList, AShortCutOfTheFormsListRunsItsEnabledAction) {
    Host h;
    auto* list = new TActionList(h.form);
    int32_t runs = 0;
    TAction* action = NewAction(h.form, runs);
    action->SetActionList(list);
    action->SetShortCut(ShortCut('G', TShiftState{ssCtrl}));
    auto* edit = h.Add<TEdit>();
    std::vector<uint16_t> keys;
    edit->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) { keys.push_back(Key); };
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    TestHooks::PressKey('G', 2);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(keys.empty());
    action->SetEnabled(false);
    TestHooks::PressKey('G', 2);
    EXPECT_EQ(runs, 1);
    ASSERT_FALSE(keys.empty()); // not taken: the key goes on to the edit
    EXPECT_EQ(keys[0], 'G');
}

TEST(TAction, TheApplicationUpdatesTheActionsOfShownFormsWhileIdle) {
    Host h;
    auto* button = h.Add<TButton>();
    int32_t runs = 0;
    TAction* action = NewAction(h.form, runs);
    bool allowed = false;
    action->OnUpdate = [&](TObject*) { action->SetEnabled(allowed); };
    button->SetAction(action);
    ASSERT_TRUE(PumpUntil([&] { return !button->GetEnabled(); }));
    allowed = true;
    ASSERT_TRUE(PumpUntil([&] { return button->GetEnabled(); }));
}
