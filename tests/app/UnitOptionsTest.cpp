// The options dialog end to end: each option set in the dialog, confirmed with OK, changes the show as
// its setting says; the settings file round trip; Cancel; the controls that act at once; the preview;
// the effect list; the help pages and the about box's links through the shell-open service.
#include <set>

#include "controls/ToolEdit.h"
#include "platform/os/ShellOpen.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/app/AppFixture.h"

using namespace apptest;
using vcltest::PumpUntil;

namespace {

// Fixture that adds, on top of the main-window fixture, a three-picture show and a helper that
// drives the options dialog as a modal window and ends it by OK or Cancel.
class OptionsDialog : public MainWindow {
  protected:
    // a.png, b.png and c.png, 400 x 300, in red, lime and blue; the show opens at Start.
    void OpenShow(const std::string& Start = "a.png") {
        // Only the start picture is handed to Open, yet the tests below move CurrentIndex over 0
        // to 2, so the show holds all three files of the folder.
        MakePicture(dir.Path() + "a.png", 400, 300, "red");
        MakePicture(dir.Path() + "b.png", 400, 300, "lime");
        MakePicture(dir.Path() + "c.png", 400, 300, "blue");
        Open({dir.Path() + Start});
        // The tests read FormOptions right after OpenShow, so this must run after Open and before
        // any Options call.
        OpenOtherWindows();
    }
    // Opens the options from the tool bar, lets Change set its controls, and confirms with OK.
    void Options(const std::function<void(TFormOptions*)>& Change, bool Confirm = true) {
        // The first callback opens the dialog from the tool bar; the second runs while the dialog
        // is shown, so Change sees the controls loaded from the current Settings, and its closing
        // click decides whether they are applied.
        WhileModal([&] { form->ButtonOptionsClick(form); },
                   [&] {
                       Change(FormOptions);
                       (Confirm ? FormOptions->BtnOk : FormOptions->BtnCancel)->Click();
                   });
    }
};

// Each case writes a stored delay, builds a fresh main window that reads it, checks how the dialog
// shows it, and checks what Close writes back.
TEST_F(OptionsDialog, TheDelayIsShownInQuarterSecondsAndStoredFromTheTrackBar) {
    // stored is the ShowDelay in ms, position the track bar in quarter seconds, text the seconds
    // in Edit1, and saved the value written on close. For example, 3100 gives position 12 (12.4
    // cut down), text 3 (12 / 4) and saved 3000 (12 × 250); 20000 stops at position 60, so it
    // comes back as 15000.
    struct Case {
        int stored, position;
        const char* text;
        int saved;
    } cases[] = {
        {3100, 12, "3", 3000}, {20000, 60, "15", 15000}, {2500, 10, "2.5", 2500}, {250, 1, "0.25", 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The file must exist before the form is constructed, because the new form reads its
        // settings then.
        WriteFile(dir.Path() + "slideshow.ini",
                  "[Options]\r\nShowDelay=" + std::to_string(c.stored) + "\r\n");
        form = new TFormMain(nullptr);
        form->AfterConstruction();
        FormMain = form;
        // No pictures on the command line, so the window opens with an empty show.
        form->CommandLine.clear();
        form->Show();
        OpenOtherWindows();
        Options([&](TFormOptions* o) {
            EXPECT_EQ(o->TrackBar1->GetPosition(), c.position);
            EXPECT_EQ(o->Edit1->GetText(), c.text);
        });
        // Closing writes the settings back: the delay is saved from the track bar's position, not
        // copied from the stored value.
        form->Close();
        EXPECT_NE(
            ReadFile(dir.Path() + "slideshow.ini").find("ShowDelay=" + std::to_string(c.saved) + "\r\n"),
            std::string::npos);
        // Frees the windows so the next case constructs its form from its own file.
        FreeWindows();
    }
}

TEST_F(OptionsDialog, TheEffectListHasRandomAndTheFirst127EffectsByName) {
    OpenShow();
    TStrings* items = FormOptions->Effect->GetItems();
    // Item 0 is the random choice and items 1 to 127 carry their number in front. Names can repeat
    // (18 and 33), so items are found by index.
    ASSERT_EQ(items->GetCount(), 128);
    EXPECT_EQ(items->Get(0), "0 - RANDOM");
    EXPECT_EQ(items->Get(18), "18 - Expand from bottom");
    EXPECT_EQ(items->Get(33), "33 - Expand from bottom");
    EXPECT_EQ(items->Get(127).substr(0, 6), "127 - ");
}

TEST_F(OptionsDialog, TheSequenceTheDelayAndTimedDriveTheTimer) {
    OpenShow("c.png");
    Options([](TFormOptions* o) {
        o->Reverse->SetChecked(true);
        o->CheckBoxTimed->SetChecked(true);
        // Position 1 is one quarter second, which becomes both ShowDelay and the timer interval.
        o->TrackBar1->SetPosition(1);
    });
    EXPECT_TRUE(Settings.Revers);
    EXPECT_FALSE(Settings.Forward);
    EXPECT_EQ(Settings.ShowDelay, 250);
    EXPECT_TRUE(form->Timer1->GetEnabled());
    EXPECT_EQ(form->Timer1->GetInterval(), 250u);
    EXPECT_EQ(form->ButtonStart->GetCaption(), "Stop");
    // From c.png (index 2), going in reverse every 250 ms reaches a.png after two ticks. Without
    // Repeat, the timer then turns itself off, which the wait checks as well.
    EXPECT_TRUE(PumpUntil([&] { return form->CurrentIndex == 0 && !form->Timer1->GetEnabled(); }, 2000));

    // Random, Reverse and Forward exclude one another: checking Random clears Revers.
    Options([](TFormOptions* o) {
        o->Random->SetChecked(true);
        o->Repeat->SetChecked(true);
        o->CheckBoxTimed->SetChecked(false);
    });
    EXPECT_TRUE(Settings.Random);
    EXPECT_FALSE(Settings.Revers);
    EXPECT_TRUE(Settings.Repeat);
    EXPECT_FALSE(form->Timer1->GetEnabled());
    // CurrentIndex is 0 here, so stepping left only reaches index 2 by wrapping.
    form->ButtonLeftClick(form);
    EXPECT_EQ(form->CurrentIndex, 2) << "Repeat wraps from the first to the last";
}

TEST_F(OptionsDialog, AFixedEffectOrTheRandomOneAndTheDurationReachTheStage) {
    OpenShow();
    Options([](TFormOptions* o) {
        o->Effect->SetItemIndex(25);
        o->TrackBar2->SetPosition(0);
    });
    EXPECT_EQ(Settings.Effect, 25);
    // The duration track bar at 0 is stored as 1 and becomes the stage's step.
    EXPECT_EQ(Settings.Duration, 1) << "a duration of 0 is stored as 1";
    form->SlideStage1->SetDelay(0);
    form->ButtonRightClick(form);
    EXPECT_EQ(form->SlideStage1->GetStyle(), 25);
    EXPECT_EQ(form->SlideStage1->GetStep(), 1);

    Options([](TFormOptions* o) {
        o->Effect->SetItemIndex(0);
        o->TrackBar2->SetPosition(20);
    });
    // With item 0 chosen, each transition picks its own effect. Six steps must give more than one
    // style, and never 0 or anything above 127.
    std::set<int> styles;
    for (int i = 0; i < 6; ++i) {
        form->ButtonRightClick(form);
        form->ButtonLeftClick(form);
        styles.insert(form->SlideStage1->GetStyle());
    }
    EXPECT_GT(styles.size(), 1u);
    EXPECT_GE(*styles.begin(), 1);
    EXPECT_LE(*styles.rbegin(), 127);
    EXPECT_EQ(form->SlideStage1->GetStep(), 20);
}

TEST_F(OptionsDialog, ReduceAndEnlargeFitTheNextPicture) {
    OpenShow();
    Options([](TFormOptions* o) { o->Enlarge->SetChecked(true); });
    form->ButtonRightClick(form);
    // With Enlarge, the 400 × 300 picture is scaled to the 500 pixel height with its aspect kept:
    // 400 × 500 / 300 = 666.7, cut to 666.
    EXPECT_EQ(StagePicture()->GetWidth(), 666);
    EXPECT_EQ(StagePicture()->GetHeight(), 500);
    Options([](TFormOptions* o) {
        o->Enlarge->SetChecked(false);
        o->Reduce->SetChecked(true);
    });
    EXPECT_TRUE(Settings.Reduce);
    MakePicture(dir.Path() + "d.png", 1600, 1000, "white");
    form->ShowList->Add(dir.Path() + "d.png");
    // d.png is added after the show was loaded, so its index is set by hand and the picture is
    // shown directly.
    form->CurrentIndex = 3;
    form->ShowCurrentImage();
    // With Reduce only, 1600 × 1000 is halved to fit the 500 pixel height, giving 800 × 500.
    EXPECT_EQ(StagePicture()->GetWidth(), 800);
    EXPECT_EQ(StagePicture()->GetHeight(), 500);
}

// Open with no files gives a window without a show, where the background colour is on screen at
// once.
TEST_F(OptionsDialog, TheBackgroundColourShowsAtOnceBeforeAShowAndOnlyAfterOk) {
    Open({});
    OpenOtherWindows();
    // Scripts the colour dialog to confirm with 0x336699.
    TestHooks::ScriptColorDialog(true, 0x336699);
    // false closes with Cancel, so the colour picked inside the dialog must not reach Settings.
    Options([](TFormOptions* o) { o->ButtonColor->Click(); }, false);
    EXPECT_EQ(Settings.BackgroundColor, clBtnFace) << "Cancel keeps the colour";
    TestHooks::ScriptColorDialog(true, 0x336699);
    Options([](TFormOptions* o) {
        o->RadioButtonImage->SetChecked(true);
        o->ButtonColor->Click();
        // Choosing a colour switches the radio buttons from picture to colour.
        EXPECT_TRUE(o->RadioButtonColor->GetChecked());
    });
    // The scripted colour and the screen pixel are read in RGB order, while TColor holds the bytes
    // reversed, so 0x336699 is stored as 0x996633.
    EXPECT_EQ(Settings.BackgroundColor, TColor(0x996633));
    EXPECT_EQ(form->SlideStage1->GetColor(), TColor(0x996633));
    EXPECT_EQ(ShownPixel(10, 10), 0x336699u);
}

TEST_F(OptionsDialog, ABackgroundPictureIsTiledStretchedOrCentred) {
    OpenShow();
    const std::string paper = dir.Path() + "paper.bmp";
    MakePicture(paper, 64, 48, "yellow");
    // The index into modes is the RadioGroupMode item index: 0 tiled, 1 stretched, 2 centred.
    const TBackgroundMode modes[] = {bmTiled, bmStretched, bmCentered};
    for (int mode = 0; mode < 3; ++mode) {
        Options([&](TFormOptions* o) {
            // The file name is typed only on the first pass; the later passes keep it from
            // Settings.
            if (mode == 0) {
                o->FilenameEdit1->SetText(paper);
                EXPECT_TRUE(o->RadioButtonImage->GetChecked()) << "typing a name chooses the picture";
            }
            o->RadioGroupMode->SetItemIndex(mode);
        });
        EXPECT_TRUE(Settings.BackgroundImage);
        EXPECT_EQ(Settings.BackgroundImageFile, paper);
        EXPECT_EQ(form->SlideStage1->GetBgMode(), modes[mode]);
        EXPECT_EQ(form->SlideStage1->GetBgPicture()->GetWidth(), 64);
        EXPECT_EQ(form->SlideStage1->GetColor(), clBtnFace);
    }
    // Choosing the colour drops the background picture from the stage.
    Options([](TFormOptions* o) { o->RadioButtonColor->SetChecked(true); });
    EXPECT_EQ(form->SlideStage1->GetBgMode(), bmNone);
    // Loading the picture's name into the dialog is no choice of the picture.
    Options([&](TFormOptions* o) {
        EXPECT_EQ(o->FilenameEdit1->GetFileName(), paper);
        EXPECT_TRUE(o->RadioButtonColor->GetChecked());
    });
    EXPECT_FALSE(Settings.BackgroundImage);
}

// a.jpg gets an IPTC caption; b.jpg has none, so its caption bar can only show the file name.
TEST_F(OptionsDialog, TheCaptionBarFollowsShowCaptionsAndItsSelection) {
    MakePicture(dir.Path() + "a.jpg", 40, 30);
    // exiftool writes the caption; a non-zero exit status stops the test.
    ASSERT_EQ(Shell("exiftool -q -overwrite_original '-IPTC:Caption-Abstract=Harbour lights' '" + dir.Path() +
                    "a.jpg'"),
              0);
    MakePicture(dir.Path() + "b.jpg", 40, 30);
    Open({dir.Path() + "a.jpg"});
    OpenOtherWindows();
    EXPECT_FALSE(form->PanelDescription->GetVisible());
    Options([](TFormOptions* o) {
        o->CheckBoxCaptions->SetChecked(true);
        // Item 1 shows the picture's stored caption, and item 0 (used below) its file name.
        o->Selection->SetItemIndex(1);
    });
    EXPECT_TRUE(form->PanelDescription->GetVisible());
    // Going right and back left shows a.jpg again, so its caption is read under the new settings.
    form->ButtonRightClick(form);
    form->ButtonLeftClick(form);
    EXPECT_EQ(form->PanelDescription->GetCaption(), "Harbour lights");
    Options([](TFormOptions* o) { o->Selection->SetItemIndex(0); });
    form->ButtonRightClick(form);
    EXPECT_EQ(form->PanelDescription->GetCaption(), "b.jpg");
    Options([](TFormOptions* o) { o->CheckBoxCaptions->SetChecked(false); });
    EXPECT_FALSE(form->PanelDescription->GetVisible());
}

// The font dialog applies at once: the options dialog is cancelled, yet the caption bar keeps the
// font.
TEST_F(OptionsDialog, TheCaptionFontActsAtOnceAndIsShownInTheDialog) {
    OpenShow();
    platform::qt::FontChoice choice;
    choice.Name = "DejaVu Serif";
    choice.Size = 14;
    choice.Bold = true;
    // Scripts the font dialog to confirm with DejaVu Serif, 14 point, bold.
    TestHooks::ScriptFontDialog(true, choice);
    Options([](TFormOptions* o) { o->BitBtnFont->Click(); }, false);
    TFont* font = form->PanelDescription->GetFont();
    EXPECT_EQ(font->GetName(), "DejaVu Serif");
    EXPECT_EQ(font->GetSize(), 14);
    EXPECT_TRUE(font->GetStyle().contains(fsBold));
    EXPECT_EQ(FormOptions->LabelFontName->GetCaption(), "DejaVu Serif");
    EXPECT_EQ(FormOptions->LabelFontSize->GetCaption(), "14");
}

// Each change of Edit1 converts its text at once. 1.5 seconds gives position 6 (1.5 × 4); text
// that fails the conversion shows a message and leaves the position as it was.
TEST_F(OptionsDialog, TypingInTheDelayBoxMovesTheTrackBarAndTextThatIsNoNumberRaisesTheConversionError) {
    OpenShow();
    TestHooks::ClearMessageBoxes();
    Options([](TFormOptions* o) {
        ASSERT_TRUE(TestHooks::TypeText(o->Edit1, "1.5"));
        EXPECT_EQ(o->TrackBar1->GetPosition(), 6);
        // Each of these three texts adds one message box, and the count is checked after the
        // dialog closes.
        for (const char* text : {"1,5", "abc", ""}) {
            ASSERT_TRUE(TestHooks::TypeText(o->Edit1, text));
            EXPECT_EQ(o->TrackBar1->GetPosition(), 6) << text;
        }
        // 1e30 seconds is beyond the track bar, which stops at its maximum of 60.
        ASSERT_TRUE(TestHooks::TypeText(o->Edit1, "1e30"));
        EXPECT_EQ(o->TrackBar1->GetPosition(), 60);
    });
    const auto boxes = TestHooks::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].Text, "'1,5' is not a valid integer value.");
    EXPECT_EQ(boxes[1].Text, "'abc' is not a valid integer value.");
    EXPECT_EQ(boxes[2].Text, "'' is not a valid integer value.");
    EXPECT_EQ(boxes[1].Icon, platform::qt::miStop);
    EXPECT_EQ(boxes[1].Buttons, std::vector<int32_t>{IDOK});
    // OK stores the track bar's position: 60 × 250 = 15000.
    EXPECT_EQ(Settings.ShowDelay, 15000);
}

// The preview stage runs one transition after another in its own thread, taking turns between two
// photos, until the dialog closes.
TEST_F(OptionsDialog, ThePreviewAlternatesThePhotosAndStopsWhenTheDialogCloses) {
    OpenShow();
    std::vector<int32_t> shown; // the photo each new run shows
    Options([&](TFormOptions* o) {
        EXPECT_TRUE(o->SlideStage2->GetThreaded());
        o->SlideStage2->SetDelay(1);
        auto complete = o->SlideStage2->OnComplete;
        // The original handler is called first, so the preview goes on to its next run; the width
        // then tells which photo that run showed.
        o->SlideStage2->OnComplete = [&](TObject* s) {
            complete(s);
            shown.push_back(o->SlideStage2->GetPicture()->GetWidth());
            EXPECT_EQ(o->SlideStage2->GetStyle(), 7);
        };
        o->Effect->SetItemIndex(7);
        // The change handler is called by hand after setting the index, so the preview runs with
        // effect 7.
        o->EffectChange(o);
        EXPECT_TRUE(PumpUntil([&] { return shown.size() >= 3; }, 2000));
    });
    ASSERT_GE(shown.size(), 3u);
    // The two photos have widths 185 and 228; neighbouring runs must differ, so they take turns.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(shown[i] == 185 || shown[i] == 228);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    const size_t after = shown.size();
    EXPECT_FALSE(FormOptions->SlideStage2->GetBusy());
    // Pumps for 20 ms after closing, to show that no further run completes.
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(shown.size(), after) << "no run starts once the dialog has closed";
}

// Help from the dialog, the Contents menu, F1 and both links of the about box each send one target
// to the shell-open service, in that order.
TEST_F(OptionsDialog, TheHelpPagesAndTheAboutLinksOpenThroughTheShell) {
    OpenShow();
    // Requests are recorded instead of being opened, until recording is turned off below.
    TestHooks::RecordShellOpen(true);
    TestHooks::ClearShellOpenRequests();
    Options([](TFormOptions* o) { o->BtnHelp->Click(); }, false);
    form->Content1Click(form);
    Key(VK_F1);
    WhileModal([&] { form->About1Click(form); },
               [] {
                   FormAbout->Label7->OnClick(FormAbout->Label7);
                   FormAbout->Label9->OnClick(FormAbout->Label9);
                   FormAbout->BitBtnOk->Click();
               });
    TestHooks::RecordShellOpen(false);
    const std::string help = HelpFolder();
    // BtnHelp opens the options page; Contents, F1 and Label7 each open the index; Label9 opens
    // the mail link, for five requests in all.
    EXPECT_EQ(TestHooks::ShellOpenRequests(),
              (std::vector<std::string>{help + "options_dialog_box.htm", help + "index.htm",
                                        help + "index.htm", help + "index.htm", "mailto:"}));
    EXPECT_EQ(FormAbout->Label7->GetCaption(), "help/index.htm");
    EXPECT_EQ(FormAbout->Label9->GetCaption(), "mailto:");
    // The help page must also exist next to the executable, as the help folder's files are opened
    // from there.
    EXPECT_TRUE(FileExists(ExtractFilePath(Application->GetExeName()) + "help/options_dialog_box.htm"));
}

// Without the desktop's opener on the PATH, every help command and link says so instead of doing nothing.
TEST_F(OptionsDialog, WithoutTheDesktopsOpenerTheHelpCommandsSaySo) {
    OpenShow();
    const std::string path = std::getenv("PATH");
    // The temporary folder holds no opener, so each lookup through PATH fails and a message is
    // shown.
    setenv("PATH", dir.Path().c_str(), 1);
    Options([](TFormOptions* o) { o->BtnHelp->Click(); }, false);
    Key(VK_F1);
    WhileModal([&] { form->About1Click(form); },
               [] {
                   FormAbout->Label9->OnClick(FormAbout->Label9);
                   FormAbout->BitBtnOk->Click();
               });
    // PATH is restored before the checks, so a failed expectation does not leave it changed for
    // later tests.
    setenv("PATH", path.c_str(), 1);
    const std::string help = HelpFolder();
    // Builds the expected message for one target: the options page, the index and the mail link.
    const auto missing = [](const std::string& target) {
        return "No program could be started to open " + target +
               ": the desktop's opener, xdg-open (package xdg-utils), is missing.";
    };
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{missing(help + "options_dialog_box.htm"),
                                                        missing(help + "index.htm"), missing("mailto:")}));
}

} // namespace
