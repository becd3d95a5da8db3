// The open and save dialogs shown and driven through the test hooks: the events raised while the dialog
// is open, the OK query that keeps it open, the Advanced button and the parameters it may change.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEOpenSaveDlg.h"
#include "imageview/DarurIdView.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/imagecore/ExternalTools.h"
#include "tests/imagedialogs/MViewFixtures.h"

using TestHooks::FileDialogStep;

namespace {

// A folder holding a.ppm, b.ppm and the subfolder sub.
std::string MakeFolder() {
    const std::string dir = imagecore_test::TempPath("dir/");
    ForceDirectories(dir + "sub");
    for (const char* name : {"a.ppm", "b.ppm"})
        std::ofstream(dir + name) << "P6\n2 1\n255\n\xff\0\0\0\xff\0";
    return dir;
}

// RunStep wraps a callback as an fdRun step with empty text and a zero value; the script runs it
// while the dialog window is still up, which is the only point where the tests can read panel and
// label state.
FileDialogStep RunStep(std::function<void()> F) { return {TestHooks::fdRun, "", 0, std::move(F)}; }

// The parameters-form slot records the pages it is asked for and runs Change as the form would.
struct PreviewsSlot {
    // Asked keeps every page set in call order, so a test can compare the whole history at once.
    std::vector<TPreviewParams> Asked;
    explicit PreviewsSlot(std::function<void(TDarurIdIO*)> Change = {}) {
        // The lambda captures this, so the PreviewsSlot must outlive every Execute that can reach
        // the slot; the destructor empties the slot so no later caller reaches a destroyed object.
        IEDialogSlots().PreviewsForm = [this, Change](TDarurIdIO* IO, TPreviewParams Pages, bool& Accepted) {
            Asked.push_back(Pages);
            if (Change) Change(IO);
            // Accepted is always false and the form is always null, so Change is the only effect
            // this slot has on the component.
            Accepted = false;
            return static_cast<TCustomForm*>(nullptr);
        };
    }
    ~PreviewsSlot() { IEDialogSlots().PreviewsForm = nullptr; }
};

} // namespace

TEST(TOpenDarurIdDialogLive, OnCanCloseAnsweringFalseKeepsTheDialogOpen) {
    const std::string dir = MakeFolder();
    TOpenDarurIdDialog open(nullptr);
    open.SetInitialDir(dir);
    std::vector<std::string> asked;
    open.OnCanClose = [&](TObject*, bool& CanClose) {
        // An empty file list records an empty name, so a refused accept with nothing selected
        // would still show up in asked.
        asked.push_back(open.GetFiles()->GetCount() > 0 ? open.GetFiles()->Get(0) : "");
        // CanClose becomes true only from the second call: the first accept (a.ppm) is refused,
        // the dialog stays open, the script selects b.ppm and accepts again, so asked holds both
        // names and Execute answers true with b.ppm.
        CanClose = asked.size() > 1;
    };
    TestHooks::ScriptFileDialogSteps({{TestHooks::fdSelect, dir + "a.ppm"},
                                      {TestHooks::fdAccept, ""},
                                      {TestHooks::fdSelect, dir + "b.ppm"},
                                      {TestHooks::fdAccept, ""}});
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(asked, (std::vector<std::string>{dir + "a.ppm", dir + "b.ppm"}));
    EXPECT_EQ(open.GetFileName(), dir + "b.ppm");
}

TEST(TOpenDarurIdDialogLive, SelectionAndFolderChangesFireWhileOpen) {
    const std::string dir = MakeFolder();
    TOpenDarurIdDialog open(nullptr);
    open.SetInitialDir(dir);
    std::vector<std::string> selected;
    int32_t folders = 0;
    TRect area{};
    open.OnSelectionChange = [&](TObject*) { selected.push_back(open.GetFileName()); };
    open.OnFolderChange = [&](TObject*) {
        ++folders;
        area = open.GetStaticRect();
    };
    // OnShow zeroes the counter, so only folder changes from the moment the window appears are
    // counted.
    open.OnShow = [&](TObject*) { folders = 0; };
    // The script ends without an accept, so Execute answers false; the events must still have
    // fired during the steps.
    TestHooks::ScriptFileDialogSteps({{TestHooks::fdSelect, dir + "b.ppm"}, {TestHooks::fdOpenFolder, dir + "sub"}});
    EXPECT_FALSE(open.Execute());
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.front(), dir + "b.ppm");
    EXPECT_GE(folders, 1);
    EXPECT_GT(area.Width(), 0) << "the file area is known while the dialog is open";
    // After Execute returns, the file area has width 0, unlike the value captured inside
    // OnFolderChange.
    EXPECT_EQ(open.GetStaticRect().Width(), 0);
    // The panel leaves the dialog window with it.
    EXPECT_EQ(open.PicturePanel->GetParent(), nullptr);
}

// The main window keeps one dialog: every new dialog window shows the same panels again.
TEST(TOpenDarurIdDialogLive, ThePanelsShowInEveryDialogWindowOfTheSameObject) {
    const std::string dir = MakeFolder();
    TOpenDarurIdDialog open(nullptr);
    open.SetInitialDir(dir);
    // Both rounds use the same dialog object, so the second Execute shows the panels in a fresh
    // window.
    for (int round = 0; round < 2; ++round) {
        bool picture = false, info = false;
        // The run step comes after the select and reads visibility while the window still exists.
        TestHooks::ScriptFileDialogSteps({{TestHooks::fdSelect, dir + "a.ppm"}, RunStep([&] {
                                              picture = open.PicturePanel->Host()->IsVisible();
                                              info = open.InfoPanel->Host()->IsVisible();
                                          })});
        EXPECT_FALSE(open.Execute());
        EXPECT_TRUE(picture) << round;
        EXPECT_TRUE(info) << round;
    }
}

// A click makes its item current before the dialog copies it into the name field: the panel must still
// show the file clicked, after one click, after clicks one turn of the event loop apart, and after a burst
// of clicks with no turn between them.
TEST(TOpenDarurIdDialogLive, ThePanelPreviewsTheFileClickedLast) {
    const std::string dir = imagecore_test::TempPath("clicks/");
    ForceDirectories(dir);
    const std::vector<std::string> names{"a.ppm", "b.ppm", "c.ppm", "d.ppm", "e.ppm", "f.ppm"};
    // File i is (i + 1) x 1 pixels, so the size caption names the file the panel loaded: b.ppm
    // gives "2 x 1 pixel" and f.ppm gives "6 x 1 pixel".
    for (size_t i = 0; i < names.size(); ++i)
        std::ofstream(dir + names[i]) << "P6\n" << i + 1 << " 1\n255\n" << std::string(3 * (i + 1), '\x40');
    struct Case {
        std::vector<std::string> clicks;
        bool burst;
        const char* shown;
    } cases[] = {
        {{"a.ppm", "b.ppm"}, false, "2 x 1 pixel"},
        {{"a.ppm", "b.ppm", "c.ppm", "d.ppm", "e.ppm", "f.ppm"}, false, "6 x 1 pixel"},
        {{"a.ppm", "f.ppm", "e.ppm", "d.ppm", "c.ppm", "b.ppm"}, true, "2 x 1 pixel"},
    };
    for (const Case& c : cases) {
        TOpenDarurIdDialog open(nullptr);
        open.SetInitialDir(dir);
        std::string reported, shown;
        open.OnSelectionChange = [&](TObject*) { reported = ExtractFileName(open.GetFileName()); };
        // A burst is one step whose text names every file, one per line.
        std::vector<FileDialogStep> steps;
        std::string burst;
        // The burst text is built on every pass but only pushed as a step when c.burst is set;
        // otherwise each click is a step of its own.
        for (const std::string& name : c.clicks) {
            if (!c.burst) steps.push_back({TestHooks::fdClick, dir + name});
            burst += dir + name + "\n";
        }
        if (c.burst) steps.push_back({TestHooks::fdClick, burst});
        // The caption is read in a step after the last click, so it reflects the final state, not
        // an intermediate one.
        steps.push_back(RunStep([&] { shown = open.PicLabel1->GetCaption(); }));
        TestHooks::ScriptFileDialogSteps(std::move(steps));
        EXPECT_FALSE(open.Execute());
        EXPECT_EQ(shown, c.shown) << c.clicks.back();
        // The name reported through OnSelectionChange must agree with the file the panel shows.
        EXPECT_EQ(reported, c.clicks.back());
    }
}

// Clicked after a picture, an empty file or a text file named as a picture leaves nothing of that picture
// on the panel: the information lines are empty and the view shows its white background.
TEST(TOpenDarurIdDialogLive, ClickingAFileThatCannotBeReadAfterAPictureEmptiesThePanel) {
    const std::string dir = imagecore_test::TempPath("unreadable/");
    ForceDirectories(dir);
    std::string red;
    for (int i = 0; i < 40 * 30; ++i)
        red += std::string("\xff\0\0", 3);
    std::ofstream(dir + "red.ppm", std::ios::binary) << "P6\n40 30\n255\n" << red;
    // empty.ppm has zero length and notes.ppm starts with text that is not a PPM header, so
    // neither can be read.
    std::ofstream(dir + "empty.ppm");
    std::ofstream(dir + "notes.ppm") << "not a picture\n";
    TOpenDarurIdDialog open(nullptr);
    TSaveDarurIdDialog save(nullptr);
    // The save dialog is passed as its base type, so the same checks run on both dialog classes.
    for (TOpenDarurIdDialog* dialog : {&open, static_cast<TOpenDarurIdDialog*>(&save)}) {
        dialog->SetInitialDir(dir);
        dialog->SetAutoSetFilter(false);
        dialog->SetFilter("Pictures|*.ppm");
        for (const char* unreadable : {"empty.ppm", "notes.ppm"}) {
            struct Shown {
                std::string size, type;
                uint32_t centre = 0;
            } picture, after;
            // look reads the size label, the four other information labels joined (empty only if
            // all four are empty) and the view's centre pixel.
            auto look = [dialog](Shown& s) {
                s.size = dialog->PicLabel1->GetCaption();
                s.type = dialog->InfoLabel1->GetCaption() + dialog->InfoLabel2->GetCaption() +
                         dialog->PicLabel2->GetCaption() + dialog->PicLabel3->GetCaption();
                int32_t w = 0, h = 0;
                const std::vector<uint32_t> pixels = TestHooks::ReadSurface(dialog->DarurIdView, w, h);
                // An empty surface gives 0, so the white 0xFFFFFF expected afterwards cannot come
                // from an empty read; for 40 x 30 the index is 15 * 40 + 20 = 620.
                s.centre = pixels.empty() ? 0 : pixels[size_t(h / 2) * w + w / 2];
            };
            TestHooks::ScriptFileDialogSteps({{TestHooks::fdClick, dir + "red.ppm"},
                                              RunStep([&] { look(picture); }),
                                              {TestHooks::fdClick, dir + unreadable},
                                              RunStep([&] { look(after); })});
            EXPECT_FALSE(dialog->Execute());
            EXPECT_EQ(picture.size, "40 x 30 pixel") << unreadable;
            EXPECT_EQ(picture.centre, 0xFF0000u) << unreadable;
            EXPECT_EQ(after.size, "") << unreadable;
            EXPECT_EQ(after.type, "") << unreadable;
            EXPECT_EQ(after.centre, 0xFFFFFFu) << unreadable;
        }
    }
}

// With the preview panels beside the file area, keys typed at once still go into the name field.
TEST(TOpenDarurIdDialogLive, KeysTypedWhenItOpensGoIntoTheNameField) {
    const std::string dir = MakeFolder();
    TOpenDarurIdDialog open(nullptr);
    open.SetInitialDir(dir);
    TSaveDarurIdDialog save(nullptr);
    save.SetInitialDir(dir);
    for (TOpenDarurIdDialog* dialog : {&open, static_cast<TOpenDarurIdDialog*>(&save)}) {
        std::string typed;
        // The keys are pressed in one step and the name field is read in the next, so the field is
        // checked only after the key step has finished.
        TestHooks::ScriptFileDialogSteps({RunStep([] {
                                              TestHooks::PressKey('A');
                                              TestHooks::PressKey('B');
                                          }),
                                          RunStep([&] { typed = dialog->GetFileName2(); })});
        EXPECT_FALSE(dialog->Execute());
        EXPECT_EQ(typed, "ab");
    }
}

TEST(TSaveDarurIdDialogLive, AdvancedOpensThePagesOfTheNamesExtensionAndACancelRestores) {
    const std::string dir = MakeFolder();
    // Change sets the compression to 1 on whichever component the parameters form is opened for.
    PreviewsSlot slot([](TDarurIdIO* IO) { IO->GetIOParams().PNG_Compression = 1; });
    TDarurIdIO io(nullptr);
    // 7 is the value before the dialog; the step inside the dialog must see 1, and after the
    // cancel 7 must be back.
    io.GetIOParams().PNG_Compression = 7;
    TSaveDarurIdDialog save(nullptr);
    save.SetInitialDir(dir);
    save.SetAttachedDarurIdIO(&io);
    std::string caption;
    bool visible = false;
    // The name is typed before Advanced is clicked, so the page set asked for is ppPNG, taken from
    // the .png extension.
    TestHooks::ScriptFileDialogSteps({{TestHooks::fdTypeName, "picture.png"}, RunStep([&] {
                                          caption = save.AdvancedButton->GetCaption();
                                          visible = save.AdvancedButton->GetVisible();
                                          save.AdvancedButton->Click();
                                      }),
                                      RunStep([&] { EXPECT_EQ(io.GetIOParams().PNG_Compression, 1); }),
                                      {TestHooks::fdCancel, ""}});
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(caption, "Advanced...");
    EXPECT_TRUE(visible);
    EXPECT_EQ(slot.Asked, std::vector<TPreviewParams>{TPreviewParams{ppPNG}});
    EXPECT_EQ(io.GetIOParams().PNG_Compression, 7);
}

TEST(TSaveDarurIdDialogLive, AMultiImageAttachmentBacksUpFrameZeroOrAnswersFalseWithoutFrames) {
    const std::string dir = MakeFolder();
    mviewtest::View h(300, 200);
    TDarurIdMIO mio(nullptr);
    mio.SetAttachedMView(h.View);
    TSaveDarurIdDialog save(nullptr);
    save.SetInitialDir(dir);
    save.SetAttachedDarurIdIO(&mio);
    EXPECT_EQ(save.GetAttachedDarurIdIO(), &mio);
    // The record is cleared first, so an empty FileDialogs() proves no dialog was requested while
    // the view had no frames.
    TestHooks::ClearFileDialogs();
    EXPECT_FALSE(save.Execute());
    EXPECT_TRUE(TestHooks::FileDialogs().empty()) << "no frames: nothing is shown";

    mviewtest::AddPictures(h.View, 2);
    // Frame 0 holds 60 before the dialog; the step raises it to 95 and opens Advanced, and after
    // the cancel 60 must be back, with exactly one dialog recorded.
    mio.GetParams(0)->JPEG_Quality = 60;
    TestHooks::ScriptFileDialogSteps({{TestHooks::fdTypeName, "movie.jpg"}, RunStep([&] {
                                          mio.GetParams(0)->JPEG_Quality = 95;
                                          save.DoAdvanced();
                                      }),
                                      {TestHooks::fdCancel, ""}});
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(TestHooks::FileDialogs().size(), 1u);
    EXPECT_EQ(mio.GetParams(0)->JPEG_Quality, 60);
}
