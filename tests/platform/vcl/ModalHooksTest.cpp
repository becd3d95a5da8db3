// The test hooks that drive dialogs while they are shown: a hover with no button held, and actions that
// run once the next modal form is shown and active, for nested dialogs too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/TestUtil.h"

namespace {

// A dialog with an OK button that opens Inner modally when clicked (when Inner is given).
struct Dialog {
    TForm* form = new TForm(nullptr);
    TButton* button = new TButton(form);
    explicit Dialog(TForm* Inner = nullptr) {
        button->SetParent(form);
        button->SetBounds(10, 10, 75, 25);
        if (Inner) button->OnClick = [Inner](TObject*) { Inner->ShowModal(); };
        else button->SetModalResult(mrOk);
    }
    ~Dialog() { form->Free(); }
};

} // namespace

TEST(TestHooks, AModalActionRunsWhileItsFormIsShownActiveAndModal) {
    Dialog d;
    bool visible = false, active = false, modal = false;
    TCustomForm* given = nullptr;
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        given = form;
        visible = form->GetVisible();
        active = Screen->GetActiveForm() == form && form->GetActive();
        modal = form->GetFormState().contains(fsModal);
        form->SetModalResult(mrYes);
    });
    EXPECT_EQ(d.form->ShowModal(), mrYes);
    EXPECT_EQ(given, d.form);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(active);
    EXPECT_TRUE(modal);
}

// The outer action clicks the button that opens the inner dialog; the inner one, queued second, answers
// it; the outer action goes on once the inner dialog has closed.
TEST(TestHooks, NestedModalFormsTakeTheQueuedActionsInOrder) {
    Dialog inner;
    Dialog outer(inner.form);
    std::vector<std::string> steps;
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        steps.push_back(form == outer.form ? "outer" : "other");
        TestHooks::Click(outer.button, 5, 5);
        steps.push_back("outer again");
        form->SetModalResult(mrCancel);
    });
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        steps.push_back(form == inner.form ? "inner" : "other");
        TestHooks::Click(inner.button, 5, 5);
    });
    EXPECT_EQ(outer.form->ShowModal(), mrCancel);
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "outer again"}));
    EXPECT_EQ(inner.form->GetModalResult(), mrOk);
}

TEST(TestHooks, ModalActionsNotTakenCanBeDropped) {
    int runs = 0;
    TestHooks::WhenModalShown([&](TCustomForm*) { ++runs; });
    TestHooks::ClearModalActions();
    Dialog d;
    TTimer closer(nullptr);
    closer.SetInterval(5);
    closer.OnTimer = [&](TObject*) { d.form->SetModalResult(mrAbort); };
    EXPECT_EQ(d.form->ShowModal(), mrAbort);
    EXPECT_EQ(runs, 0);
}

TEST(TestHooks, MouseMoveIsAHoverWithoutButtons) {
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    form->Show();
    std::vector<TPoint> points;
    TShiftState shift{ssLeft};
    form->OnMouseMove = [&](TObject*, TShiftState s, int32_t x, int32_t y) {
        points.push_back({x, y});
        shift = s;
    };
    TestHooks::MouseMove(form, 37, 21);
    EXPECT_EQ(points, (std::vector<TPoint>{{37, 21}}));
    EXPECT_TRUE(shift.empty());
    form->Free();
}

// A form shown without a modal loop takes the oldest WhenFormShown action once it is visible; a modal
// form leaves those actions to the next such form, and one hidden before its turn drops its action.
TEST(TestHooks, AShownFormActionRunsForTheNextFormShownWithoutAModalLoop) {
    Dialog modal, first, second;
    std::vector<TCustomForm*> given;
    TestHooks::WhenFormShown([&](TCustomForm* form) { given.push_back(form); });
    TestHooks::WhenFormShown([&](TCustomForm* form) { given.push_back(form); });
    TestHooks::WhenModalShown([&](TCustomForm* form) { form->SetModalResult(mrOk); });
    EXPECT_EQ(modal.form->ShowModal(), mrOk);
    first.form->Show();
    first.form->Hide(); // before its action's turn
    second.form->Show();
    for (int i = 0; i < 10 && given.empty(); ++i)
        Application->ProcessMessages();
    EXPECT_EQ(given, std::vector<TCustomForm*>{second.form});
}
