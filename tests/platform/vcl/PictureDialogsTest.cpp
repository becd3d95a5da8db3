// The open and save picture dialogs shown and driven as a person would: the picture panel beside the file
// area describes the file clicked, and its button shows the picture at full size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

TestHooks::FileDialogStep RunStep(std::function<void()> F) { return {TestHooks::fdRun, "", 0, std::move(F)}; }

void WriteBitmap(const std::string& Path, int32_t Width, int32_t Height) {
    TBitmap b(Width, Height);
    b.SaveToFile(Path);
}

} // namespace

TEST(TOpenPictureDialog, TheFilterStartsWithEveryPictureClass) {
    TOpenPictureDialog open(nullptr);
    TSavePictureDialog save(nullptr);
    EXPECT_EQ(open.GetFilter(), TPicture::GraphicFilter());
    EXPECT_EQ(save.GetFilter(), TPicture::GraphicFilter());
}

// The label follows every click: a picture's size, "(None)" for a file no picture class reads (whatever its
// extension says) and for one of no registered kind; the panel sits beside the file area while the dialog
// is open and leaves with it.
TEST(TOpenPictureDialog, ThePanelDescribesTheFileClicked) {
    TempDir dir;
    WriteBitmap(dir / "wide.bmp", 40, 30);
    WriteBitmap(dir / "tall.bmp", 7, 90);
    dir.Write("broken.bmp", "not a bitmap");
    dir.Write("notes.txt", "text");
    const struct {
        const char* file;
        const char* label;
        bool button;
    } cases[] = {
        {"wide.bmp", "40 x 30", true},  {"broken.bmp", "(None)", false}, {"tall.bmp", "7 x 90", true},
        {"notes.txt", "(None)", false}, {"wide.bmp", "40 x 30", true},
    };
    for (bool saving : {false, true}) {
        std::unique_ptr<TOpenPictureDialog> dialog(saving ? new TSavePictureDialog(nullptr)
                                                          : new TOpenPictureDialog(nullptr));
        dialog->SetFilter("All files|*");
        dialog->SetInitialDir(dir.Path());
        std::vector<std::string> seen;
        TRect area{}, panel{};
        std::vector<TestHooks::FileDialogStep> steps;
        for (const auto& c : cases) {
            steps.push_back({TestHooks::fdClick, dir / c.file});
            steps.push_back(RunStep([&] {
                seen.push_back(dialog->PictureLabel->GetCaption() +
                               (dialog->PreviewButton->GetEnabled() ? " button" : ""));
            }));
        }
        steps.push_back(RunStep([&] {
            area = dialog->GetFileAreaRect();
            panel = dialog->PicturePanel->GetBoundsRect();
            EXPECT_EQ(dialog->PicturePanel->GetParent(), dialog->GetDialogWindow());
        }));
        TestHooks::ScriptFileDialogSteps(std::move(steps));
        EXPECT_FALSE(dialog->Execute());
        std::vector<std::string> expected;
        for (const auto& c : cases)
            expected.push_back(std::string(c.label) + (c.button ? " button" : ""));
        EXPECT_EQ(seen, expected) << saving;
        EXPECT_GE(panel.Left, area.Right) << "beside the file area";
        EXPECT_GT(panel.Width(), 100);
        EXPECT_EQ(dialog->PicturePanel->GetParent(), nullptr);
    }
}

// The picture is shrunk to fit the panel, keeping its proportions; the preview window shows it whole at
// its own size and closes with Esc.
TEST(TOpenPictureDialog, ThePreviewButtonShowsThePictureAtFullSize) {
    TempDir dir;
    WriteBitmap(dir / "big.bmp", 600, 300);
    TOpenPictureDialog dialog(nullptr);
    dialog.SetInitialDir(dir.Path());
    TRect fitted{};
    int32_t clientWidth = 0, clientHeight = 0, shownWidth = 0;
    bool closed = false;
    TestHooks::ScriptFileDialogSteps(
        {{TestHooks::fdClick, dir / "big.bmp"}, RunStep([&] {
             fitted = dialog.ImageCtrl->DestRect();
             TestHooks::WhenModalShown([&](TCustomForm* Form) {
                 clientWidth = Form->GetClientWidth();
                 clientHeight = Form->GetClientHeight();
                 auto* image = dynamic_cast<TImage*>(Form->FindComponent("ImageCtrl"));
                 if (image) shownWidth = image->GetPicture()->GetWidth();
                 TestHooks::PressKey(VK_ESCAPE);
                 closed = Form->GetModalResult() != mrNone;
             });
             TestHooks::Click(dialog.PicturePanel, dialog.PreviewButton->GetLeft() + 5, 5);
         })});
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(fitted.Width(), dialog.ImageCtrl->GetWidth());
    EXPECT_NEAR(fitted.Height() * 2, fitted.Width(), 2);
    EXPECT_EQ(clientWidth, 600);
    EXPECT_EQ(clientHeight, 300);
    EXPECT_EQ(shownWidth, 600);
    EXPECT_TRUE(closed);
}
