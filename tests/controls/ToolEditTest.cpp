// The file-name edit: reading and writing names, the dialog run and its events, the button's width and
// short cut, direct input, dropped files and the minimum height.
#include <gtest/gtest.h>

#include "controls/ToolEdit.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/rtl/TempDir.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

// Fixture that counts OnChange calls in changes and empties the dialog log, so FileDialogs() holds
// only the dialogs opened in the current test.
struct EditForm {
    TForm* form = new TForm(Application);
    TFilenameEdit* edit = new TFilenameEdit(form);
    int changes = 0;
    EditForm() {
        edit->SetParent(form);
        edit->SetBounds(10, 10, 177, 21);
        edit->OnChange = [this](TObject*) { ++changes; };
        TestHooks::ClearFileDialogs();
    }
    ~EditForm() { form->Free(); }
};

} // namespace

// The cases cover each reading of the text. An existing name with a blank is taken whole, and a
// missing one is cut at the blank. A quoted name is unquoted whole even when missing, and a plain
// word or empty text passes through.
TEST(TFilenameEdit, ReadFileNameTakesAnExistingFileWholeElseTheFirstToken) {
    TempDir dir;
    const std::string spaced = dir.Write("my beach.jpg", "x");
    EditForm f;
    struct Case {
        std::string text, name;
    } cases[] = {
        {spaced, spaced},
        {dir / "no beach.jpg", dir / "no"},
        {"\"" + (dir / "no beach.jpg") + "\"", dir / "no beach.jpg"},
        {"None", "None"},
        {"", ""},
    };
    for (const auto& c : cases) {
        f.edit->SetText(c.text);
        // Streaming the input text names the failing case in the report.
        EXPECT_EQ(f.edit->ReadFileName(), c.name) << c.text;
    }
}

// A name with a blank gets double quotes, and an already quoted name is not quoted again. An
// invalid name raises EComboEditError naming it and keeps the previous text.
TEST(TFilenameEdit, WriteFileNameQuotesBlanksAndRefusesInvalidNames) {
    EditForm f;
    f.edit->WriteFileName("/photos/my beach.jpg");
    EXPECT_EQ(f.edit->GetText(), "\"/photos/my beach.jpg\"");
    f.edit->WriteFileName("\"/photos/my beach.jpg\"");
    EXPECT_EQ(f.edit->GetText(), "\"/photos/my beach.jpg\"");
    f.edit->WriteFileName("");
    EXPECT_EQ(f.edit->GetText(), "");
    f.edit->WriteFileName("/photos/sea.jpg");
    try {
        f.edit->WriteFileName("/photos/a|b.jpg");
        FAIL() << "no exception";
    } catch (const EComboEditError& e) {
        EXPECT_STREQ(e.what(), "Invalid file name - /photos/a|b.jpg");
    }
    EXPECT_EQ(f.edit->GetText(), "/photos/sea.jpg");
}

TEST(TFilenameEdit, TheDialogSeedsFromTheTextAndPutsTheChosenNameBack) {
    TempDir dir;
    EditForm f;
    f.edit->SetInitialDir(dir.Path());
    std::vector<std::string> events;
    // events records the order of the three events across all runs.
    f.edit->OnButtonClick = [&](TObject*) { events.push_back("button"); };
    f.edit->OnBeforeDialog = [&](TObject*, std::string& name, bool&) { events.push_back("before " + name); };
    f.edit->OnAfterDialog = [&](TObject*, std::string& name, bool& action) {
        events.push_back(std::string("after ") + (action ? "ok " : "cancel ") + name);
    };
    f.form->Show();
    // A typed name in a folder that does not exist: the dialog opens where it was, with the name.
    f.edit->SetText("/no/such/folder/pic.jpg");
    // Resetting after SetText means only the dialog's effect is counted. A cancelled dialog must
    // leave the count at 0.
    f.changes = 0;
    // Scripts the next dialog to be cancelled with no files.
    TestHooks::ScriptFileDialog(false, {});
    TestHooks::Click(f.edit->GetButtonHolder(), 5, 5);
    ASSERT_EQ(TestHooks::FileDialogs().size(), 1u);
    // The typed folder does not exist, so the dialog starts in the configured folder. The typed
    // name is still passed through whole.
    EXPECT_EQ(TestHooks::FileDialogs()[0].InitialDir, dir.Path());
    EXPECT_EQ(TestHooks::FileDialogs()[0].FileName, "/no/such/folder/pic.jpg");
    EXPECT_EQ(TestHooks::FileDialogs()[0].Title, "Browse");
    EXPECT_EQ(f.edit->GetText(), "/no/such/folder/pic.jpg");
    EXPECT_EQ(f.changes, 0);
    // Accepted: the name (quoted, it has a blank) replaces the text and the folder is remembered.
    const std::string chosen = dir.Write("new photo.jpg", "x");
    // Scripts the next dialog to be accepted, returning chosen.
    TestHooks::ScriptFileDialog(true, {chosen});
    TestHooks::Click(f.edit->GetButtonHolder(), 5, 5);
    EXPECT_EQ(f.edit->GetText(), "\"" + chosen + "\"");
    EXPECT_EQ(f.edit->ReadFileName(), chosen);
    // The accepted name causes exactly one change.
    EXPECT_EQ(f.changes, 1);
    // chosen lies in dir, so the remembered folder equals dir.Path().
    EXPECT_EQ(f.edit->GetInitialDir(), dir.Path());
    // The second "before" still carries the typed name, because the cancelled run left the text
    // untouched.
    EXPECT_EQ(events, (std::vector<std::string>{"button", "before /no/such/folder/pic.jpg",
                                                "after cancel /no/such/folder/pic.jpg", "button",
                                                "before /no/such/folder/pic.jpg", "after ok " + chosen}));
    // OnBeforeDialog refusing: no dialog at all.
    f.edit->OnBeforeDialog = [](TObject*, std::string&, bool& action) { action = false; };
    // The log stays at two: the refusal in OnBeforeDialog stops the run before any dialog is
    // shown.
    TestHooks::Click(f.edit->GetButtonHolder(), 5, 5);
    EXPECT_EQ(TestHooks::FileDialogs().size(), 2u);
}

TEST(TFilenameEdit, AltDownOpensTheDialogUnlessTheButtonHasNoWidth) {
    EditForm f;
    f.form->Show();
    f.edit->SetFocus();
    // Focus arrives through the message loop, and key presses go to the focused control, so the
    // test waits until the edit has focus.
    ASSERT_TRUE(PumpUntil([&] { return f.edit->Focused(); }));
    TestHooks::PressKey(VK_DOWN, 4);
    EXPECT_EQ(TestHooks::FileDialogs().size(), 1u);
    // A width of 1 already hides the holder. After the width is set to 0, the short cut must open
    // nothing, so the count stays at 1.
    f.edit->SetButtonWidth(1);
    EXPECT_FALSE(f.edit->GetButtonHolder()->GetVisible());
    f.edit->SetButtonWidth(0);
    TestHooks::PressKey(VK_DOWN, 4);
    EXPECT_EQ(TestHooks::FileDialogs().size(), 1u);
}

TEST(TFilenameEdit, WithoutDirectInputOnlyCodeAndTheDialogChangeTheText) {
    EditForm f;
    f.form->Show();
    f.edit->SetText("None");
    f.edit->SetDirectInput(false);
    f.edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return f.edit->Focused(); }));
    // With direct input off, neither a character nor backspace changes the text.
    TestHooks::PressKey('X');
    TestHooks::PressKey(VK_BACK);
    EXPECT_EQ(f.edit->GetText(), "None");
    f.edit->SetDirectInput(true);
    // End puts the caret after "None", so the next key appends. 'X' is pressed without shift and
    // types a lowercase letter, giving "Nonex".
    TestHooks::PressKey(VK_END);
    TestHooks::PressKey('X');
    EXPECT_EQ(f.edit->GetText(), "Nonex");
}

TEST(TFilenameEdit, DroppedFilesTakeTheFirstUnlessSeveralMayBeChosen) {
    EditForm f;
    int drops = 0;
    f.edit->OnDropFiles = [&](TObject*) { ++drops; };
    // Without multi-select only the first name reaches the text and the dialog's file list stays
    // empty. With ofAllowMultiSelect all three are stored, and OnDropFiles fires once per drop.
    f.edit->DropFiles({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
    EXPECT_EQ(f.edit->GetText(), "/p/a.jpg");
    EXPECT_EQ(f.edit->GetDialog()->GetFiles()->GetCount(), 0);
    f.edit->SetDialogOptions({ofHideReadOnly, ofAllowMultiSelect});
    f.edit->DropFiles({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
    EXPECT_EQ(f.edit->GetDialog()->GetFiles()->GetCount(), 3);
    EXPECT_EQ(drops, 2);
}

// Each kind of dialog replaces the one before and takes over every setting of it; the name field's
// style and history reach the dialog that is shown.
TEST(TFilenameEdit, AnotherDialogKindKeepsEverySettingOfTheDialog) {
    EditForm f;
    TStringList history;
    history.Add("/p/a.jpg");
    history.Add("/p/b.jpg");
    f.edit->SetFileEditStyle(fsComboBox);
    f.edit->SetHistoryList(&history);
    f.edit->WriteFilter("Pictures|*.jpg;*.bmp|Text|*.txt");
    f.edit->SetFilterIndex(2);
    f.edit->SetDefaultExt("jpg");
    f.edit->SetInitialDir("/p");
    f.edit->SetDialogTitle("Pick one");
    f.edit->SetDialogOptions({ofAllowMultiSelect, ofFileMustExist});
    // With multi-select on, the two dropped names fill the dialog's file list, which must survive
    // every change of kind.
    f.edit->DropFiles({"/p/a.jpg", "/p/b.jpg"});
    const struct {
        TFileDialogKind kind;
        const char* className;
    } kinds[] = {{dkOpenPicture, "TOpenPictureDialog"},
                 {dkSavePicture, "TSavePictureDialog"},
                 {dkSave, "TSaveDialog"},
                 {dkOpen, "TOpenDialog"}};
    // dkOpen comes last, so the edit ends with a TOpenDialog.
    for (const auto& k : kinds) {
        TOpenDialog* before = f.edit->GetDialog();
        f.edit->SetDialogKind(k.kind);
        TOpenDialog* d = f.edit->GetDialog();
        // A different pointer shows the dialog was replaced, not reconfigured in place.
        EXPECT_NE(d, before);
        EXPECT_EQ(d->ClassName(), k.className);
        EXPECT_EQ(d->GetOwner(), f.edit);
        EXPECT_EQ(f.edit->GetFileEditStyle(), fsComboBox);
        EXPECT_EQ(f.edit->GetHistoryList()->GetText(), history.GetText());
        EXPECT_EQ(d->GetFilter(), "Pictures|*.jpg;*.bmp|Text|*.txt");
        EXPECT_EQ(d->GetFilterIndex(), 2);
        EXPECT_EQ(d->GetDefaultExt(), "jpg");
        EXPECT_EQ(d->GetInitialDir(), "/p");
        EXPECT_EQ(d->GetTitle(), "Pick one");
        EXPECT_EQ(d->GetOptions(), TOpenOptions({ofAllowMultiSelect, ofFileMustExist}));
        EXPECT_EQ(d->GetFiles()->GetCount(), 2);
    }
    // A cancelled run is enough to inspect the name field's style and history as the dialog
    // received them.
    TestHooks::ScriptFileDialog(false, {});
    TestHooks::Click(f.edit->GetButtonHolder(), 5, 5);
    ASSERT_EQ(TestHooks::FileDialogs().size(), 1u);
    EXPECT_TRUE(TestHooks::FileDialogs()[0].NameComboBox);
    EXPECT_EQ(TestHooks::FileDialogs()[0].NameHistory, (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
}

TEST(TFilenameEdit, DefaultGlyphButtonAndMinimumHeight) {
    EditForm f;
    EXPECT_EQ(f.edit->GetGlyphKind(), gkDefault);
    ASSERT_NE(f.edit->GetGlyph(), nullptr);
    EXPECT_EQ(f.edit->GetGlyph()->GetWidth(), 14);
    EXPECT_EQ(f.edit->GetGlyph()->GetHeight(), 12);
    EXPECT_EQ(f.edit->GetButtonWidth(), 21);
    // A height below the minimum is raised to MinHeight.
    f.edit->SetHeight(5);
    EXPECT_EQ(f.edit->GetHeight(), f.edit->MinHeight());
    EXPECT_GT(f.edit->MinHeight(), 10);
    // A larger font may grow the minimum, but the height must never fall below it.
    f.edit->GetFont()->SetHeight(-24);
    EXPECT_GE(f.edit->GetHeight(), f.edit->MinHeight());
    // The button sits inside the edit's right end, as high as the text area.
    const TRect holder = f.edit->GetButtonHolder()->GetBoundsRect();
    // The holder ends two pixels inside the edit's right edge.
    EXPECT_EQ(holder.Right, f.edit->GetWidth() - 2);
    EXPECT_EQ(f.edit->GetButton()->GetHeight(), holder.Height());
}

TEST(TCustomComboEdit, EllipsisGlyphHasThreeDotsSpreadOverTheButton) {
    // For a 21-pixel button the glyph is 15 by 4. Row 1 shows three two-pixel dots with
    // three-pixel gaps and two-pixel margins.
    auto g = TCustomComboEdit::EllipsisGlyph(21);
    ASSERT_EQ(g->GetWidth(), 15);
    ASSERT_EQ(g->GetHeight(), 4);
    std::string row;
    for (int32_t x = 0; x < 15; ++x)
        row += g->GetCanvas()->GetPixels(x, 1) == clBlack ? 'x' : '.';
    EXPECT_EQ(row, ".xx...xx...xx..");
}
