// The main window of the slide show: its tool bar, caption bar and stage, the hidden combined view that
// decodes and fits each picture, the show list with its position, the show step, navigation by
// buttons, keys, menu and timer, full screen, closing, and the settings that steer all of it (read at
// start, written at exit).
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"

class TToolBar;
class TToolButton;
class TPanel;
class TSlideStage;
class TDarurId;
class TImageList;
class TOpenDarurIdDialog;
class TTimer;
class TPopupMenu;
class TMenuItem;
class TStringList;

// The show's settings, each named after its key in the settings file.
struct TShowSettings {
    bool Repeat = false;
    bool Forward = true;
    bool Revers = false;
    bool Random = false;
    int32_t Effect = 0;
    int32_t Duration = 5;
    bool Timed = false;
    int32_t ShowDelay = 3000;
    bool Reduce = false;
    bool Enlarge = false;
    int32_t BackgroundColor = -2147483633; // clBtnFace
    bool ShowCaption = false;
    int32_t CaptionSelection = 0;
    bool SoundEnable = false;
    bool BackgroundImage = false;
    int32_t BackgroundImageMode = 0;
    std::string BackgroundImageFile = "None";
};
extern TShowSettings Settings;

// The playlist's position (-1: not started) and whether the end of a sound may start the next one.
extern int32_t SoundIndex;
extern bool SoundChaining;

// The settings file: the program's name with ".ini", beside the program when its folder is writable,
// else in $XDG_CONFIG_HOME/slideshow/ (or ~/.config/slideshow/). SetSettingsFileName overrides it (tests;
// empty: the default).
std::string SettingsFileName();
void SetSettingsFileName(const std::string& FileName);
// The settings file of the program at ExeName, by the rule above.
std::string SettingsFileOf(const std::string& ExeName);
// Reads every key; never fails (a missing or unreadable file, a missing key, or a value that is no number,
// gives the default).
void LoadSettings();
// Writes every key in order; the first refused write shows "Error saving INI file or INI file have
// Read only attribute!" once and ends the writing.
void SaveSettings();

class TFormMain : public TForm {
  public:
    explicit TFormMain(TComponent* AOwner);
    ~TFormMain() override;

    // Layout.
    TToolBar* ToolBar1;
    TToolButton* ButtonOpen;
    TToolButton* ButtonOptions;
    TToolButton* ButtonManager;
    TToolButton* ButtonDescription;
    TToolButton* ButtonLeft;
    TToolButton* ButtonStart;
    TToolButton* ButtonRight;
    TToolButton* ButtonFullscr;
    TToolButton* ToolButton1;
    TToolButton* ButtonExit;
    TPanel* PanelDescription;
    TSlideStage* SlideStage1;
    TDarurId* DarurId1;
    TImageList* ImageList1;
    TOpenDarurIdDialog* OpenDialog1;
    TTimer* Timer1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Content1;
    TMenuItem* About1;
    TPopupMenu* PopupMenu2;
    TMenuItem* FullNormalScreen;
    TMenuItem* NextImage;
    TMenuItem* PreviousImage;
    TMenuItem* StartStopSlideShow;

    // Building a show and the show step.
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void ButtonOpenClick(TObject* Sender);
    void ButtonManagerClick(TObject* Sender);
    // The show step for the entry at CurrentIndex (passing over, forward, entries that can't be shown).
    void ShowCurrentImage();
    void ApplyBackground();
    void UpdateDescriptionPanel(const std::string& Path);

    // Navigation, timer, keys, full screen and closing.
    void ButtonRightClick(TObject* Sender);
    void ButtonLeftClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void ButtonStartClick(TObject* Sender);
    void StartStopSlideShowClick(TObject* Sender);
    void NextImageClick(TObject* Sender);
    void PreviousImageClick(TObject* Sender);
    void ButtonFullscrClick(TObject* Sender);
    void FullNormalScreenClick(TObject* Sender);
    void FormMainKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ButtonOptionsClick(TObject* Sender);
    void ButtonDescriptionClick(TObject* Sender);
    void ButtonExitClick(TObject* Sender);
    void Content1Click(TObject* Sender);
    void About1Click(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void SlideStage1Stop(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ShowRandomImage();
    void ApplyShowState();

    // The show: full paths, sorted (case-insensitively, keeping names that differ only in case).
    std::unique_ptr<TStringList> ShowList;
    int32_t CurrentIndex = -1;
    std::string CurrentFile;
    std::string OpenedPath;
    std::string ShowFolder;
    int32_t StageWidth = 0, StageHeight = 0;
    int32_t ImageWidth = 0, ImageHeight = 0;
    double FitRatio = 0;
    bool ClosePending = false;

    // The arguments FormActivate opens (the program's command line unless set otherwise).
    std::vector<std::string> CommandLine;

  private:
    void BuildLayout();
    void BuildToolBar();
    void BuildMenus();
    void LoadGlyphs();
    TToolButton* AddButton(const std::string& Caption, const std::string& Hint, int32_t ImageIndex,
                           TNotifyEvent OnClick);
    void AddSeparator();
    // Loads Path into the hidden view, sized to the stage; false when its extension is not known or the
    // library could not decode it (nothing is then to be shown). A file that can't be opened raises.
    bool LoadPicture(const std::string& Path);
    // Asks the JPEG reader for the largest DCT reduction that still covers the size Reduce will fit a
    // JPEG at Path to; every other picture is decoded at full size.
    void ChooseJpegReduction(const std::string& Path);
    // Turns and mirrors the loaded picture upright as its orientation says; ImageWidth and ImageHeight
    // become the upright picture's.
    void TurnUpright();
    // Turns the loaded picture upright, then reduces or enlarges it to the stage as the settings ask, and
    // sets the stage's cursor for a picture left larger than the stage.
    void FitToStage();
    // Shows the loaded picture as the first of a new list: fitted, but with the stage's style and step
    // as they are and its current frame kept.
    void HandOver();
    void TakeStageSize();
    void LoadProject(const std::string& Path);
    // Adds every known picture file of ShowFolder; the entry of OpenedPath becomes current (else 0, or -1
    // when none was found).
    void ScanFolder();
    // Enables the navigation buttons for a list with entries, then the caption and the caption bar. When
    // the list has pictures but none of them could be shown, keeps the error that says so for
    // ReportLoadError; Source names where they came from ("the folder ...").
    void FinishBuild(const std::string& Source);
    // Where the pictures of a show built from OpenedPath came from: its project, or the folder scanned.
    std::string OpenedSource() const;
    void SetShowCaption(const std::string& Path);
    void NormalScreen();
    // Keeps the error being handled for ReportLoadError, unless an earlier one is kept already.
    void KeepLoadError();
    // Loads Path into the hidden view; false when it can't be shown. An error opening it is kept for
    // ReportLoadError (the first only: the others are met again when the show reaches them).
    bool TryLoadPicture(const std::string& Path);
    // Loads and hands over Path as the first picture of a new list; false when it could not be shown.
    bool ShowFirstPicture(const std::string& Path);
    // Shows the first picture of ShowList that can be shown, from the entry From on and around the end,
    // and makes it current; with none, CurrentIndex is -1 and the stage is left empty.
    void ShowFirstOfList(int32_t From);
    // Shows the first picture that can be shown from CurrentIndex on, and makes it OpenedPath.
    void ShowFromOpened();
    // The show step from the entry Index on: an entry that can't be opened or decoded is passed over for
    // the next one in Direction (1 or -1), around the end of the list only with Wrap, so that the position
    // and the captions always name the picture shown. When none can be shown the position stays and the
    // timer stops. The first error opening an entry is raised once the step is done.
    void ShowPictureFrom(int32_t Index, int32_t Direction, bool Wrap);
    // Fits the loaded picture of the current entry and runs the transition to it, with the captions.
    void PresentLoaded();
    // Raises the error kept while pictures were loaded, once the build or the step is complete.
    void ReportLoadError();
    // Loads the background picture file into the stage; false when it can't be read. The error is kept
    // for ReportBackgroundError, and the file is not tried again in this run.
    bool LoadBackgroundPicture();
    // Shows the error kept by LoadBackgroundPicture, once.
    void ReportBackgroundError();
    bool FFirstActivation = true;
    std::exception_ptr FLoadError;
    std::string FUnreadableBackground;
    std::exception_ptr FBackgroundError;
};

extern TFormMain* FormMain;

// The Start/Stop button's glyphs in the tool bar's image list.
inline constexpr int32_t kImageStop = 9;
inline constexpr int32_t kImageStart = 10;

// The folder of the help pages, beside the program ("help/" with a trailing delimiter).
std::string HelpFolder();
// Opens a help page or a link with the desktop's handler; a message says so when none can be started,
// or when the handler ends with a failure (then later, from the event loop).
void OpenWithDesktop(const std::string& Target);
// A style from 1 to 127 drawn from the shared generator, as the random effect setting asks.
int32_t RandomEffectStyle();
// ".kvnd" and ".txt" files are project files.
bool IsProjectFile(const std::string& Path);
