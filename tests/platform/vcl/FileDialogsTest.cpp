// The open and save dialogs shown as a person meets them: opened from a modal form whose edit has the
// focus, they take the keys typed at once into their name field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// Opens Dialog from a modal form whose edit has the focus, types "ab" with no click first and returns
// the dialog's name field as it was then (the dialog is cancelled afterwards).
std::string TypedIntoShownDialog(TOpenDialog& Dialog) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(100, 100, 300, 200);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    form->SetActiveControl(edit);
    std::string typed = "(not shown)";
    TestHooks::ScriptFileDialogSteps({{TestHooks::fdRun, "", 0,
                                       [] {
                                           TestHooks::PressKey('A');
                                           TestHooks::PressKey('B');
                                       }},
                                      {TestHooks::fdRun, "", 0, [&] { typed = Dialog.GetNameText(); }}});
    TestHooks::WhenModalShown([&](TCustomForm* Form) {
        Dialog.Execute();
        Form->SetModalResult(mrCancel);
    });
    form->ShowModal();
    EXPECT_EQ(edit->GetText(), "");
    return typed;
}

} // namespace

TEST(TOpenDialog, TheShownDialogTakesTypedKeysInItsNameField) {
    TOpenDialog open(nullptr);
    EXPECT_EQ(TypedIntoShownDialog(open), "ab");
    TSaveDialog save(nullptr);
    EXPECT_EQ(TypedIntoShownDialog(save), "ab");
}

// With fsComboBox the name field offers the history's names, and Enter takes the name picked; a plain
// name field offers none.
TEST(TOpenDialog, TheComboBoxNameFieldOffersTheHistory) {
    TempDir dir;
    TStringList history;
    history.Add(dir.Write("first.jpg", "1"));
    history.Add(dir.Write("second.jpg", "2"));
    for (TFileEditStyle style : {fsEdit, fsComboBox}) {
        TOpenDialog open(nullptr);
        open.SetHistoryList(&history);
        open.SetInitialDir(dir.Path());
        open.SetFileEditStyle(style);
        TestHooks::ClearFileDialogs();
        std::string picked = "(not shown)";
        TestHooks::ScriptFileDialogSteps({{TestHooks::fdPickName, "", 2},
                                          {TestHooks::fdRun, "", 0, [&] { picked = open.GetCurrentPath(); }},
                                          {TestHooks::fdRun, "", 0, [] { TestHooks::PressKey(VK_RETURN); }}});
        const bool chosen = open.Execute();
        EXPECT_EQ(picked, style == fsComboBox ? dir / "second.jpg" : "") << int(style);
        EXPECT_EQ(chosen, style == fsComboBox);
        EXPECT_EQ(open.GetFileName(), style == fsComboBox ? dir / "second.jpg" : "");
        ASSERT_EQ(TestHooks::FileDialogs().size(), 1u);
        EXPECT_EQ(TestHooks::FileDialogs()[0].NameComboBox, style == fsComboBox);
        EXPECT_EQ(TestHooks::FileDialogs()[0].NameHistory.size(), 2u);
    }
}
