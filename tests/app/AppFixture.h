// The slide show's main window on the offscreen platform, with its settings file in a folder of the test's
// own, a stage of a chosen size, fast transitions, pictures made by ImageMagick, and helpers that read
// the window's caption and the stage's pixels.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "app/UnitAbout.h"
#include "app/UnitOptions.h"
#include "app/UnitSound.h"
#include "controls/FcCommon.h"
#include "imageview/DarurId.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/rtl/TempDir.h"
#include "tests/platform/vcl/TestUtil.h"
#include "transition/SlideStage.h"

namespace apptest {

constexpr const char* kTitle = "Plindor Photo Slide Show ";

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// A picture of the given size and colour made by ImageMagick (the format from the name's extension).
inline void MakePicture(const std::string& path, int w, int h, const std::string& colour = "red") {
    ASSERT_EQ(Shell("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:" + colour + " '" +
                    path + "'"),
              0);
}

// The texts of the message boxes shown so far.
inline std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& box : TestHooks::MessageBoxes())
        texts.push_back(box.Text);
    return texts;
}

// The main window with its settings in the test's folder, the default settings, transitions of one
// frame without pauses, and a stage of 800 x 500 unless a test sizes it otherwise.
class MainWindow : public testing::Test {
  protected:
    void SetUp() override {
        // As the program's entry does before it makes any window.
        RegisterControlResources();
        TestHooks::RecordMessageBoxes(true);
        TestHooks::ClearMessageBoxes();
        Application->SetTitle(kTitle);
        SetSettingsFileName(dir.Path() + "slideshow.ini");
        Settings = TShowSettings{};
        Settings.Duration = 100;
    }
    void TearDown() override {
        FreeWindows();
        SetSettingsFileName("");
    }

    void FreeWindows() {
        if (FormOptions) FormOptions->Free();
        if (FormAbout) FormAbout->Free();
        if (FormSound) FormSound->Free();
        FormOptions = nullptr;
        FormAbout = nullptr;
        FormSound = nullptr;
        if (form) form->Free();
        form = nullptr;
        FormMain = nullptr;
    }

    // The windows the program creates after the main window, in its order.
    void OpenOtherWindows() {
        FormOptions = new TFormOptions(nullptr);
        FormOptions->AfterConstruction();
        FormAbout = new TFormAbout(nullptr);
        FormAbout->AfterConstruction();
        FormSound = new TFormSound(nullptr);
        FormSound->AfterConstruction();
    }

    // Opens a modal window through Open and, once it is up, runs Act inside its modal loop (Act ends it).
    static void WhileModal(const std::function<void()>& Open, const std::function<void()>& Act) {
        TTimer timer(nullptr);
        timer.SetInterval(1);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            Act();
        };
        Open();
    }

    // Builds the window with this command line after writing the current settings to the settings file
    // (which the window reads as the program does); shows it, which opens the command line at its first
    // activation.
    void Open(std::vector<std::string> args, int32_t stageW = 800, int32_t stageH = 500) {
        SaveSettings();
        Start(std::move(args), stageW, stageH);
    }

    // Builds and shows the window as Open does, with the settings file as it is.
    void Start(std::vector<std::string> args, int32_t stageW = 800, int32_t stageH = 500) {
        form = new TFormMain(nullptr);
        form->AfterConstruction();
        FormMain = form;
        form->CommandLine = std::move(args);
        form->SlideStage1->SetDelay(0);
        SizeStage(stageW, stageH);
        form->Show();
        vcltest::PumpUntil([&] { return !form->SlideStage1->GetBusy(); });
        form->FormActivate(form);
        // The window system's activation of the new window arrives as an event.
        Application->ProcessMessages();
    }

    // A key pressed on the keyboard, reaching the window that has the focus.
    void Key(uint16_t VirtualKey) {
        Application->ProcessMessages();
        TestHooks::PressKey(VirtualKey);
    }

    // A click on a tool bar button through the window system, as a person makes it: what the handler
    // raises is shown in the message box, as the message loop shows it.
    void Press(TToolButton* Button) {
        TestHooks::Click(form->ToolBar1, Button->GetLeft() + Button->GetWidth() / 2,
                         Button->GetTop() + Button->GetHeight() / 2);
    }

    // Sizes the window so that the stage is w x h once it is shown.
    void SizeStage(int32_t w, int32_t h) {
        form->SetWindowState(wsNormal);
        form->PanelDescription->SetVisible(Settings.ShowCaption);
        const int32_t panel = form->PanelDescription->GetVisible() ? form->PanelDescription->GetHeight() : 0;
        form->SetClientSize(w, h + form->ToolBar1->GetHeight() + panel);
        ASSERT_EQ(form->SlideStage1->GetWidth(), w);
        ASSERT_EQ(form->SlideStage1->GetHeight(), h);
    }

    std::string Caption() const { return form->GetCaption(); }
    std::string CaptionFor(int index, int count, const std::string& path) const {
        return std::string(kTitle) + "[" + std::to_string(index) + "/" + std::to_string(count) + "] " + path;
    }
    TPicture* StagePicture() const { return form->SlideStage1->GetPicture(); }
    // What the stage shows at x, y (0xRRGGBB).
    uint32_t ShownPixel(int32_t x, int32_t y) const {
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> pixels = TestHooks::ReadSurface(form->SlideStage1, w, h);
        return x < w && y < h ? pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu : 0xFF000000u;
    }
    // The colour (0xRRGGBB) of the stage's picture at x, y.
    uint32_t StagePixel(int32_t x, int32_t y) const {
        const COLORREF c = ColorToRGB(StagePicture()->GetBitmap()->GetCanvas()->GetPixels(x, y));
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }

    TempDir dir;
    TFormMain* form = nullptr;
};

} // namespace apptest
