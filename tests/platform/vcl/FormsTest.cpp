// Real forms on the offscreen platform: layout, keys, timers, modal loops, exceptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/QtMenu.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/Windows.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

class TStage : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
};

// The main window's shape: a tool bar of tool buttons, a caption panel under it and a stage filling
// the rest.
struct MainShape {
    TForm* form;
    TToolBar* bar;
    TToolButton* open;
    TPanel* panel;
    TStage* stage;

    MainShape() {
        form = new TForm(Application);
        form->SetBounds(0, 0, 696, 480);
        bar = new TToolBar(form);
        bar->SetParent(form);
        bar->SetHeight(42);
        bar->SetButtonWidth(39);
        bar->SetButtonHeight(38);
        bar->SetFlat(true);
        bar->SetEdgeBorders({ebTop, ebBottom});
        open = new TToolButton(form);
        open->SetParent(bar);
        auto* sep = new TToolButton(form);
        sep->SetStyle(tbsSeparator);
        sep->SetParent(bar);
        auto* next = new TToolButton(form);
        next->SetParent(bar);
        panel = new TPanel(form);
        panel->SetBounds(0, 42, 100, 31);
        panel->SetParent(form);
        panel->SetAlign(alTop);
        stage = new TStage(form);
        stage->SetParent(form);
        stage->SetAlign(alClient);
    }
    ~MainShape() { form->Free(); }
};

} // namespace

TEST(TForm, ToolBarPanelAndClientControlLayOutAsTheFrameworkDoes) {
    MainShape m;
    EXPECT_EQ(m.bar->GetBoundsRect(), Rect(0, 0, 696, 42));
    EXPECT_EQ(m.panel->GetBoundsRect(), Rect(0, 42, 696, 73));
    EXPECT_EQ(m.stage->GetBoundsRect(), Rect(0, 73, 696, 480));
    // Buttons sit inside the top edge, one after another; the separator is narrow.
    EXPECT_EQ(m.bar->GetButton(0)->GetBoundsRect(), Rect(0, 2, 39, 40));
    EXPECT_EQ(m.bar->GetButton(1)->GetBoundsRect(), Rect(39, 2, 47, 40));
    EXPECT_EQ(m.bar->GetButton(2)->GetBoundsRect(), Rect(47, 2, 86, 40));
    // Resizing the form realigns; hiding the panel gives its room to the stage.
    m.form->SetBounds(0, 0, 800, 600);
    EXPECT_EQ(m.stage->GetBoundsRect(), Rect(0, 73, 800, 600));
    m.panel->SetVisible(false);
    EXPECT_EQ(m.stage->GetBoundsRect(), Rect(0, 42, 800, 600));
    m.panel->SetVisible(true);
    EXPECT_EQ(m.panel->GetTop(), 42);
}

TEST(TWinControl, AlignOrderIsTopBottomLeftRightThenClient) {
    TForm* form = new TForm(Application);
    form->SetBounds(0, 0, 200, 100);
    struct Case {
        TAlign align;
        int32_t w, h;
        TRect expected;
    } cases[] = {
        {alClient, 10, 10, Rect(20, 10, 170, 80)}, {alTop, 10, 10, Rect(0, 0, 200, 10)},
        {alBottom, 10, 20, Rect(0, 80, 200, 100)}, {alLeft, 20, 10, Rect(0, 10, 20, 80)},
        {alRight, 30, 10, Rect(170, 10, 200, 80)},
    };
    std::vector<TControl*> made;
    for (const auto& c : cases) {
        auto* p = new TPanel(form);
        p->SetBounds(0, 0, c.w, c.h);
        p->SetParent(form);
        p->SetAlign(c.align);
        made.push_back(p);
    }
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->GetBoundsRect(), cases[i].expected) << i;
    form->Free();
}

TEST(TForm, KeysArriveAsVirtualKeyCodesWhileANoFocusToolButtonIsClicked) {
    MainShape m;
    std::vector<uint16_t> keys;
    int clicks = 0;
    m.form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { keys.push_back(key); };
    m.open->OnClick = [&](TObject*) { ++clicks; };
    m.form->Show();
    ASSERT_TRUE(PumpUntil([&] { return m.form->Focused(); }));
    TestHooks::Click(m.bar, 10, 10);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(m.form->Focused());
    for (uint16_t k : {VK_ESCAPE, VK_LEFT, VK_RIGHT, VK_DOWN, VK_F1})
        TestHooks::PressKey(k);
    EXPECT_EQ(keys, (std::vector<uint16_t>{27, 37, 39, 40, 112}));
}

TEST(TForm, MainFormsFirstActivationRaisesOnActivate) {
    TForm* form = new TForm(Application);
    int activations = 0;
    form->OnActivate = [&](TObject*) { ++activations; };
    form->Show();
    EXPECT_TRUE(PumpUntil([&] { return activations > 0; }));
    EXPECT_EQ(activations, 1);
    form->Free();
}

TEST(TTimer, IntervalZeroNeverFires) {
    TTimer idle(nullptr), clock(nullptr);
    idle.SetInterval(0);
    int idleTicks = 0, clockTicks = 0;
    idle.OnTimer = [&](TObject*) { ++idleTicks; };
    clock.SetInterval(5);
    clock.OnTimer = [&](TObject*) { ++clockTicks; };
    PumpUntil([&] { return clockTicks >= 10; });
    EXPECT_EQ(idleTicks, 0);
}

// A period that restarted on every same-value assignment would never run out while something keeps
// assigning it more often than it lasts.
TEST(TTimer, SettingTheSameIntervalOrEnabledAgainKeepsThePeriod) {
    for (bool viaEnabled : {false, true}) {
        TTimer timer(nullptr), poker(nullptr);
        timer.SetInterval(60);
        int fired = 0, pokes = 0;
        timer.OnTimer = [&](TObject*) { ++fired; };
        poker.SetInterval(15);
        poker.OnTimer = [&](TObject*) {
            ++pokes;
            if (viaEnabled)
                timer.SetEnabled(true);
            else
                timer.SetInterval(60);
        };
        EXPECT_TRUE(PumpUntil([&] { return fired > 0; }, 2000)) << viaEnabled;
        EXPECT_GT(pokes, 0);
    }
}

// The shape of a synchronous transition started from the show timer: the timer handler pumps
// ProcessMessages until its work is done, and a modal dialog opened from inside that loop (here by a
// second timer) runs its own loop, nests another modal, and returns its ModalResult to the pumping loop.
TEST(TForm, ModalFormInsideProcessMessagesInsideATimerHandlerReturnsItsModalResult) {
    TForm* dialog = new TForm(Application);
    TForm* inner = new TForm(Application);
    TTimer outer(nullptr), opener(nullptr), closer(nullptr);
    for (TTimer* t : {&outer, &opener, &closer})
        t->SetInterval(5);
    opener.SetEnabled(false);
    closer.SetEnabled(false);
    TModalResult got = mrNone, innerGot = mrNone;
    bool pumpingSawResult = false, outerDone = false;
    outer.OnTimer = [&](TObject*) {
        outer.SetEnabled(false);
        opener.SetEnabled(true);
        // Guard against a hang only; the loop ends as soon as the dialog has answered.
        const DWORD start = GetTickCount();
        while (got == mrNone && GetTickCount() - start < 10000)
            Application->ProcessMessages();
        pumpingSawResult = got != mrNone;
        outerDone = true;
    };
    opener.OnTimer = [&](TObject*) {
        opener.SetEnabled(false);
        closer.SetEnabled(true);
        got = dialog->ShowModal();
    };
    // The closer first opens a nested modal inside the dialog, then ends the dialog.
    int rounds = 0;
    closer.OnTimer = [&](TObject*) {
        ++rounds;
        if (rounds == 1) {
            TTimer innerCloser(nullptr);
            innerCloser.SetInterval(5);
            innerCloser.OnTimer = [&](TObject*) { inner->SetModalResult(mrYes); };
            innerGot = inner->ShowModal();
            return;
        }
        closer.SetEnabled(false);
        dialog->SetModalResult(mrOk);
    };
    EXPECT_TRUE(PumpUntil([&] { return outerDone; }, 2000));
    EXPECT_TRUE(pumpingSawResult);
    EXPECT_EQ(got, mrOk);
    EXPECT_EQ(innerGot, mrYes);
    EXPECT_FALSE(dialog->GetVisible());
    EXPECT_FALSE(inner->GetVisible());
    EXPECT_FALSE(dialog->GetFormState().contains(fsModal));
    dialog->Free();
    inner->Free();
}

TEST(TForm, CloseAsksCloseQueryAndHidesOrFrees) {
    TForm* form = new TForm(Application);
    bool allow = false;
    TCloseAction action = caHide;
    form->OnCloseQuery = [&](TObject*, bool& can) { can = allow; };
    form->OnClose = [&](TObject*, TCloseAction& a) { a = action; };
    form->Show();
    form->Close();
    EXPECT_TRUE(form->GetVisible());
    allow = true;
    form->Close();
    EXPECT_FALSE(form->GetVisible());
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    action = caFree;
    form->Show();
    form->Close();
    EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
}

TEST(TApplication, ExceptionInAClickHandlerBecomesAStopBoxCaptionedWithTheTitle) {
    TestHooks::ClearMessageBoxes();
    Application->SetTitle("Plindor Photo Slide Show ");
    MainShape m;
    m.open->OnClick = [](TObject*) { throw EInvalidOperation("Cannot open file x.jpg"); };
    m.form->Show();
    TestHooks::Click(m.bar, 10, 10);
    auto boxes = TestHooks::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "Plindor Photo Slide Show ");
    EXPECT_EQ(boxes[0].Text, "Cannot open file x.jpg.");
    EXPECT_EQ(boxes[0].Icon, platform::qt::miStop);
    // EAbort is the silent exception.
    m.open->OnClick = [](TObject*) { throw EAbort("quiet"); };
    TestHooks::Click(m.bar, 10, 10);
    EXPECT_EQ(TestHooks::MessageBoxes().size(), 1u);
}

// Showing and activation are messages too: what their handlers raise is shown, and the window is shown.
TEST(TApplication, ExceptionsInOnShowAndOnActivateAreShownAndTheWindowStillComesUp) {
    TestHooks::ClearMessageBoxes();
    TForm* form = new TForm(Application);
    form->OnShow = [](TObject*) { throw EInvalidGraphic("Bitmap image is not valid"); };
    form->OnActivate = [](TObject*) { throw EFOpenError("Cannot open file a.jpg"); };
    EXPECT_NO_THROW(form->Show());
    EXPECT_TRUE(form->GetVisible());
    EXPECT_TRUE(form->GetActive());
    std::vector<std::string> texts;
    for (const auto& box : TestHooks::MessageBoxes())
        texts.push_back(box.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Bitmap image is not valid.", "Cannot open file a.jpg."}));
    form->Free();
}

// A handler that waits in a modal loop (a message box raised from the tick, say) does not stop its timer.
TEST(TTimer, GoesOnTickingWhileItsOwnHandlerWaitsInAModalLoop) {
    TTimer timer(nullptr);
    timer.SetInterval(5);
    int ticks = 0;
    bool ticksWhileWaiting = false;
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 1) ticksWhileWaiting = PumpUntil([&] { return ticks >= 4; }, 200);
    };
    PumpUntil([&] { return ticks >= 4; });
    EXPECT_TRUE(ticksWhileWaiting);
}

// A timer driven by the hook runs as the clock runs it: only while enabled, its errors shown.
TEST(TTimer, AnElapsedPeriodRunsOnTimerOnlyWhileTheTimerRuns) {
    TestHooks::ClearMessageBoxes();
    TTimer timer(nullptr);
    timer.SetInterval(60000);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 2) throw EFOpenError("Cannot open file b.jpg");
    };
    for (int i = 0; i < 3; ++i)
        TestHooks::ElapseTimer(&timer);
    timer.SetEnabled(false);
    TestHooks::ElapseTimer(&timer);
    EXPECT_EQ(ticks, 3);
    ASSERT_EQ(TestHooks::MessageBoxes().size(), 1u);
    EXPECT_EQ(TestHooks::MessageBoxes()[0].Text, "Cannot open file b.jpg.");
}

TEST(TApplication, OnExceptionReplacesTheMessageBox) {
    TestHooks::ClearMessageBoxes();
    std::string seen;
    Application->OnException = [&](TObject*, Exception& e) { seen = e.Message; };
    try {
        throw Exception("handled elsewhere");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "handled elsewhere");
    EXPECT_TRUE(TestHooks::MessageBoxes().empty());
}

TEST(TForm, BorderlessMaximisedIsFullScreenAndTheLayoutFollows) {
    MainShape m;
    m.form->Show();
    m.form->SetBorderStyle(bsNone);
    m.form->SetFormStyle(fsStayOnTop);
    m.form->SetWindowState(wsMaximized);
    m.bar->SetVisible(false);
    EXPECT_TRUE(m.form->IsFullScreen());
    EXPECT_EQ(m.form->GetBoundsRect(), Rect(0, 0, Screen->GetWidth(), Screen->GetHeight()));
    EXPECT_EQ(m.panel->GetTop(), 0);
    EXPECT_EQ(m.stage->GetBoundsRect(), Rect(0, 31, Screen->GetWidth(), Screen->GetHeight()));
    // Back to normal screen: a sizeable frame, still maximised, the tool bar on top again.
    m.form->SetBorderStyle(bsSizeable);
    m.form->SetFormStyle(fsNormal);
    m.form->SetWindowState(wsMaximized);
    m.bar->SetVisible(true);
    EXPECT_FALSE(m.form->IsFullScreen());
    EXPECT_EQ(m.bar->GetTop(), 0);
    EXPECT_EQ(m.panel->GetTop(), 42);
}

TEST(TForm, BoundsSetAfterARestoreSurviveTheShow) {
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 200);
    form->SetWindowState(wsMaximized);
    form->SetWindowState(wsNormal);
    EXPECT_EQ(form->GetBoundsRect(), Rect(0, 0, 300, 200));
    form->SetBounds(10, 20, 500, 400);
    form->Show();
    EXPECT_EQ(form->GetBoundsRect(), Rect(10, 20, 510, 420));
    form->Free();
}

TEST(TForm, TheActiveFormKeepsTheKeysWhenItsBorderChanges) {
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 200);
    int keys = 0;
    form->OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { ++keys; };
    form->Show();
    Application->ProcessMessages();
    TestHooks::PressKey(VK_UP);
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    TestHooks::PressKey(VK_UP);
    form->SetBorderStyle(bsSizeable);
    TestHooks::PressKey(VK_UP);
    EXPECT_EQ(keys, 3);
    form->Free();
}

namespace {
// A focused control that wants the arrow keys for itself.
class TArrowTaker : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    bool wantArrows = false;
    void WndProc(TMessage& m) override {
        if (m.Msg == CM_WANTSPECIALKEY && wantArrows && (m.WParam == VK_LEFT || m.WParam == VK_RIGHT)) {
            m.Result = 1;
            return;
        }
        TCustomControl::WndProc(m);
    }
};
} // namespace

TEST(TForm, KeyPreviewSeesKeysFirstAndArrowsMoveFocusUnlessTheControlWantsThem) {
    TForm* form = new TForm(Application);
    auto* a = new TArrowTaker(form);
    a->SetParent(form);
    a->SetTabStop(true);
    auto* b = new TArrowTaker(form);
    b->SetParent(form);
    b->SetTabStop(true);
    std::vector<std::string> order;
    form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        order.push_back("form");
        if (key == 'X') key = 0;
    };
    a->OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { order.push_back("a"); };
    b->OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { order.push_back("b"); };
    form->Show();
    form->SetActiveControl(a);
    ASSERT_TRUE(PumpUntil([&] { return a->Focused(); }));
    form->SetKeyPreview(true);
    TestHooks::PressKey('X');
    TestHooks::PressKey('Y');
    EXPECT_EQ(order, (std::vector<std::string>{"form", "form", "a"}));
    // Right arrow: a does not want it, so the form moves the focus on.
    TestHooks::PressKey(VK_RIGHT);
    EXPECT_EQ(form->GetActiveControl(), b);
    ASSERT_TRUE(PumpUntil([&] { return b->Focused(); }));
    b->wantArrows = true;
    order.clear();
    form->SetKeyPreview(false);
    TestHooks::PressKey(VK_RIGHT);
    EXPECT_EQ(form->GetActiveControl(), b);
    EXPECT_EQ(order, std::vector<std::string>{"b"});
    form->Free();
}

// The menu takes a strip along the top of the window: aligned controls start below it, and an item
// chosen on the bar runs its OnClick; a disabled item can't be chosen.
TEST(TForm, AMainMenuShowsAsABarAboveTheAlignedControls) {
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&File");
    menu->GetItems()->Add(file);
    std::vector<std::string> clicked;
    for (const char* caption : {"&Print...", "-", "&Close"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        item->OnClick = [&clicked, caption](TObject*) { clicked.push_back(caption); };
        file->Add(item);
    }
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetAlign(alClient);
    form->SetMenu(menu);
    EXPECT_EQ(panel->GetTop(), 0); // no bar before the window shows
    form->Show();
    const int32_t bar = panel->GetTop();
    EXPECT_GT(bar, 10);
    EXPECT_EQ(panel->GetBoundsRect(), Rect(0, bar, form->GetClientWidth(), form->GetClientHeight()));
    EXPECT_TRUE(TestHooks::ChooseMenuBarItem(form, {0, 2}));
    EXPECT_TRUE(TestHooks::ChooseMenuBarItem(form, {0, 0}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Close", "&Print..."}));
    file->GetItem(0)->SetEnabled(false);
    form->Hide();
    form->Show(); // the items are read again when the form shows
    EXPECT_FALSE(TestHooks::ChooseMenuBarItem(form, {0, 0}));
    EXPECT_FALSE(TestHooks::ChooseMenuBarItem(form, {0, 1})); // a separator
    EXPECT_EQ(clicked.size(), 2u);
    form->SetMenu(nullptr);
    EXPECT_EQ(panel->GetTop(), 0);
    EXPECT_FALSE(TestHooks::ChooseMenuBarItem(form, {0, 2}));
    form->Free();
}

TEST(TForm, AMaximisedModalFormCoversTheScreen) {
    TForm* form = new TForm(nullptr);
    form->SetBounds(10, 10, 300, 200);
    form->SetWindowState(wsMaximized);
    TRect shown;
    TestHooks::WhenModalShown([&](TCustomForm* f) {
        shown = f->GetBoundsRect();
        f->Close(); // the window frame's close button
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(shown, Rect(0, 0, Screen->GetWidth(), Screen->GetHeight()));
    form->Free();
}
