// Moving through the show (buttons, arrow keys, the stage's menu, the timer; forward, backward, random,
// with or without wrap-around), the Start/Stop state, full screen, the help and about commands, and
// closing, which waits for a running transition.
#include "app/Unit1.h"

#include "app/UnitAbout.h"
#include "app/UnitDescription.h"
#include "app/UnitOptions.h"
#include "app/UnitSound.h"
#include "controls/ShellTree.h"
#include "platform/vcl/MPlayer.h"

#include "platform/os/ShellOpen.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "transition/SlideStage.h"

// The main window's handlers for moving through the show, for the Start/Stop state, for full
// screen and for closing. The arrow buttons, the menu entries, the arrow keys and the timer all
// lead to ButtonRightClick, ButtonLeftClick or ShowRandomImage, which pick an index and pass it to
// ShowPictureFrom; each returns at once while SlideStage1 reports a running transition.
// Settings.Timed drives the show: ApplyShowState sets the Start button's caption and image and the
// timer from it. A close asked for during a transition is put off through ClosePending and carried
// out by SlideStage1Stop once the transition ends.
void TFormMain::ButtonRightClick(TObject*) {
    if (SlideStage1->GetBusy()) return;
    const int32_t n = ShowList->GetCount();
    // Steps on unless this is the last picture and Repeat is off. With n = 5 and CurrentIndex = 4,
    // Repeat wraps to index 0; without Repeat the timer is switched off, so a timed show halts on
    // the last picture.
    if (CurrentIndex < n - 1 || Settings.Repeat) {
        // Reached only with Repeat on, since an empty list makes CurrentIndex < n - 1 false: the
        // index is reset and nothing is shown.
        if (n < 1) {
            CurrentIndex = 0;
            return;
        }
        ShowPictureFrom(CurrentIndex < n - 1 ? CurrentIndex + 1 : 0, 1, Settings.Repeat);
    } else {
        Timer1->SetEnabled(false);
    }
}

void TFormMain::ButtonLeftClick(TObject*) {
    if (SlideStage1->GetBusy()) return;
    const int32_t n = ShowList->GetCount();
    // At the first picture without Repeat the timer stops. With Repeat, CurrentIndex = 0 and n = 5
    // step back to index 4.
    if (CurrentIndex <= 0 && !Settings.Repeat) {
        Timer1->SetEnabled(false);
        return;
    }
    if (n < 1) {
        CurrentIndex = 0;
        return;
    }
    ShowPictureFrom(CurrentIndex > 0 ? CurrentIndex - 1 : n - 1, -1, Settings.Repeat);
}

void TFormMain::ShowRandomImage() {
    const int32_t n = ShowList->GetCount();
    // The guard keeps the modulo below from dividing by zero.
    if (n < 1) return;
    // The remainder always lies in 0..n-1, and the same picture can come up twice in a row. The
    // step and wrap arguments are those of a forward move with Repeat on.
    ShowPictureFrom(Random(2147483647) % n, 1, true);
}

void TFormMain::Timer1Timer(TObject*) {
    // A tick during a transition is skipped; the next tick tries again.
    if (SlideStage1->GetBusy()) return;
    // The three modes are not exclusive here: each flag that is set makes its own move on the same
    // tick.
    if (Settings.Forward) ButtonRightClick(this);
    if (Settings.Revers) ButtonLeftClick(this);
    if (Settings.Random) ShowRandomImage();
}

void TFormMain::ButtonStartClick(TObject*) {
    const std::string caption = ButtonStart->GetCaption();
    // Any caption other than these two is ignored. "Start" means the show is to run.
    if (caption != "Start" && caption != "Stop") return;
    Settings.Timed = caption == "Start";
    ApplyShowState();
}

void TFormMain::StartStopSlideShowClick(TObject*) {
    Settings.Timed = !Settings.Timed;
    ApplyShowState();
}

void TFormMain::NextImageClick(TObject* Sender) { ButtonRightClick(Sender); }

void TFormMain::PreviousImageClick(TObject* Sender) { ButtonLeftClick(Sender); }

void TFormMain::ApplyShowState() {
    // Caption and image follow Settings.Timed, so the button always offers the opposite action.
    ButtonStart->SetCaption(Settings.Timed ? "Stop" : "Start");
    ButtonStart->SetImageIndex(Settings.Timed ? kImageStop : kImageStart);
    // A close waiting for the transition has switched the timer off for good.
    if (ShowList->GetCount() > 0 && !ClosePending) {
        if (Settings.Timed) {
            // A negative ShowDelay is clamped: -5 gives an interval of 0.
            Timer1->SetInterval(uint32_t(std::max<int32_t>(0, Settings.ShowDelay)));
            Timer1->SetEnabled(true);
        } else {
            Timer1->SetEnabled(false);
        }
    }
    // The playlist is restarted on every call, whether the show was started or stopped.
    if (FormSound) FormSound->StartPlaylist();
}

// The hidden toolbar is the mark of full screen that FullNormalScreenClick tests.
void TFormMain::ButtonFullscrClick(TObject*) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetWindowState(wsMaximized);
    ToolBar1->SetVisible(false);
    SetFocus();
    SlideStage1->SetCursor(crNone);
}

void TFormMain::NormalScreen() {
    SetBorderStyle(bsSizeable);
    SetFormStyle(fsNormal);
    SetWindowState(wsMaximized);
    SlideStage1->SetCursor(crDefault);
    ToolBar1->SetVisible(true);
    // ButtonStartClick reads the caption, so a caption of "Start" while Timed is true keeps Timed
    // true and sets the caption to "Stop"; the call only re-applies the state.
    const std::string caption = ButtonStart->GetCaption();
    if ((Settings.Timed && caption == "Start") || (!Settings.Timed && caption == "Stop"))
        ButtonStartClick(this);
}

void TFormMain::FullNormalScreenClick(TObject* Sender) {
    if (ToolBar1->GetVisible())
        ButtonFullscrClick(Sender);
    else
        NormalScreen();
}

void TFormMain::FormMainKeyDown(TObject*, uint16_t& Key, TShiftState) {
    switch (Key) {
    case VK_ESCAPE:
        NormalScreen();
        break;
    case VK_LEFT:
        ButtonLeftClick(this);
        break;
    case VK_RIGHT:
        ButtonRightClick(this);
        break;
    case VK_DOWN:
        StartStopSlideShowClick(this);
        break;
    case VK_F1:
        Content1Click(this);
        break;
    default:
        break;
    }
}

void TFormMain::ButtonOptionsClick(TObject*) {
    // The timer and the player's notification are off while the dialog is open, so neither a
    // picture nor a sound moves on behind it.
    Timer1->SetEnabled(false);
    // The playlist does not move on while the dialog is open.
    SoundChaining = false;
    if (FormSound) FormSound->MediaPlayer1->SetNotify(false);
    FormOptions->ShowModal();
    PanelDescription->SetVisible(Settings.ShowCaption);
    ApplyBackground();
    ReportBackgroundError();
    // Starts the timer again if the changed options leave the show timed.
    ApplyShowState();
    SoundChaining = true;
    if (FormSound) FormSound->MediaPlayer1->SetNotify(true);
}

void TFormMain::ButtonDescriptionClick(TObject*) {
    // Rooted at the current picture's folder (a file's path gives its folder), else at the drives.
    TShellTree* tree = FormDescription->ShellTree1;
    if (!CurrentFile.empty()) {
        tree->SetRootDir(CurrentFile);
        tree->SetRootUsePidl(false);
    } else {
        tree->SetRootUsePidl(true);
    }
    FormDescription->ShowModal();
}

void TFormMain::ButtonExitClick(TObject*) { Close(); }

// The help pages are looked up in "help/" beside the executable.
std::string HelpFolder() { return ExtractFilePath(Application->GetExeName()) + "help/"; }

namespace {
// Told on the opener's reaper thread; the message waits for the GUI thread, and is dropped when the
// program has ended its message loop by then.
void ReportOpenerFailure(const std::string& Target, const platform::os::TProgramEnd& End) {
    // The target and the end are captured by value, as the lambda runs later on the GUI thread.
    TThread::Queue(nullptr, [Target, End] {
        if (Application->GetTerminated()) return;
        ShowMessage("No program could open " + Target + ": the desktop's opener, xdg-open, ended with " +
                    platform::os::ProgramEndText(End) + ".");
    });
}
} // namespace

void OpenWithDesktop(const std::string& Target) {
    // A false answer means the opener could not be started at all; a failure after it started
    // arrives later through ReportOpenerFailure.
    if (!ShellOpen(Target, ReportOpenerFailure))
        ShowMessage("No program could be started to open " + Target +
                    ": the desktop's opener, xdg-open (package xdg-utils), is missing.");
}

void TFormMain::Content1Click(TObject*) { OpenWithDesktop(HelpFolder() + "index.htm"); }

void TFormMain::About1Click(TObject*) { FormAbout->ShowModal(); }

void TFormMain::FormCloseQuery(TObject*, bool& CanClose) {
    // The sound is stopped even when the close is then put off.
    if (FormSound && FormSound->MediaPlayer1->GetMode() == mpPlaying) FormSound->MediaPlayer1->Stop();
    if (!SlideStage1->GetBusy()) return;
    // Stopping the timer and setting ClosePending keep ApplyShowState from starting the timer
    // again; SlideStage1Stop calls Close again when the transition ends.
    CanClose = false;
    Timer1->SetEnabled(false);
    ClosePending = true;
}

void TFormMain::SlideStage1Stop(TObject*) {
    if (ClosePending) Close();
}

// The settings are written only when the window really closes, not when a close is put off.
void TFormMain::FormClose(TObject*, TCloseAction&) { SaveSettings(); }
