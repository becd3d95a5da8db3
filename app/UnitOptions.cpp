// The options dialog's pages, the loading of its controls from the settings, the preview that alternates
// two sample photos through the chosen effect, and OK, which stores the controls in the settings.
#include "app/UnitOptions.h"

#include <algorithm>

#include "app/AppResources.h"
#include "app/Unit1.h"
#include "app/UnitDescription.h"
#include "app/UnitSound.h"
#include "controls/ToolEdit.h"
#include "imageview/DarurId.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/MPlayer.h"
#include "platform/vcl/StdCtrls.h"
#include "transition/SlideStage.h"

// The one options dialog the rest of the program reaches through this pointer; it starts null, and
// nothing in this file assigns it.
TFormOptions* FormOptions = nullptr;

namespace {

// Creates a control of type T owned by Owner, which frees it along with itself, and places it on
// Parent at the given bounds. An empty Caption skips SetCaption, so captionless controls such as
// track bars and edits keep their own default text.
template <typename T>
T* Add(TComponent* Owner, TWinControl* Parent, int32_t X, int32_t Y, int32_t W, int32_t H,
       const std::string& Caption = "") {
    auto* c = new T(Owner);
    c->SetParent(Parent);
    c->SetBounds(X, Y, W, H);
    if (!Caption.empty()) c->SetCaption(Caption);
    return c;
}

// Every track bar made here is 32 pixels high. Max sets the top of the range and Frequency the
// tick spacing: Max 60 with Frequency 2 puts a tick at every second position.
TTrackBar* NewTrackBar(TComponent* Owner, TWinControl* Parent, int32_t X, int32_t Y, int32_t W, int32_t Max,
                       int32_t Frequency) {
    auto* bar = Add<TTrackBar>(Owner, Parent, X, Y, W, 32);
    bar->SetMax(Max);
    bar->SetFrequency(Frequency);
    bar->SetTickMarks(tmBottomRight);
    return bar;
}

} // namespace

// Builds the whole dialog in code: the frame, the three pages with their controls, the
// OK/Cancel/Help row and the two common dialogs. Each event is bound to a lambda that captures
// this and forwards to a member handler.
TFormOptions::TFormOptions(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Options");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poDesktopCenter);
    SetClientSize(415, 482);
    SetColor(clBtnFace);
    // FormCreate fills the effect list once. FormShow reloads every control from Settings each
    // time the dialog appears. FormCloseQuery halts the preview.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnShow = [this](TObject* s) { FormShow(s); };

    // The page control takes 399x428 of the 415x482 client area, which leaves the strip from y 446
    // free for the three buttons.
    PageControl1 = Add<TPageControl>(this, this, 8, 8, 399, 428);
    // Each sheet is owned by the form but joined to PageControl1, so the tabs appear in creation
    // order: Slide Show, Appearance, Caption.
    auto page = [this](const std::string& Caption) {
        auto* sheet = new TTabSheet(this);
        sheet->SetPageControl(PageControl1);
        sheet->SetCaption(Caption);
        return sheet;
    };
    TabSlideShow = page("Slide Show");
    TabAppear = page("Appearance");
    TabCaption = page("Caption");
    // The builders run only after the sheets exist, because each one uses its Tab* field as the
    // parent of its controls.
    BuildSlideShowPage();
    BuildAppearancePage();
    BuildCaptionPage();
    PageControl1->SetActivePageIndex(0);

    BtnOk = Add<TBitBtn>(this, this, 170, 446, 75, 27);
    // Kind bkOK gives the button its stock glyph and a modal result that closes the dialog;
    // BtnOkClick is what copies the controls into Settings. Cancel has no handler, so nothing is
    // stored.
    BtnOk->SetKind(bkOK);
    BtnOk->OnClick = [this](TObject* s) { BtnOkClick(s); };
    BtnCancel = Add<TBitBtn>(this, this, 251, 446, 75, 27);
    BtnCancel->SetKind(bkCancel);
    BtnHelp = Add<TBitBtn>(this, this, 332, 446, 75, 27);
    BtnHelp->SetKind(bkHelp);
    BtnHelp->OnClick = [this](TObject* s) { BtnHelpClick(s); };
    ColorDialog1 = new TColorDialog(this);
    FontDialog1 = new TFontDialog(this);
}

// Builds the Slide Show page: the sequence choice, the timed switch with its delay, the transition
// duration and live preview, and the effect list.
void TFormOptions::BuildSlideShowPage() {
    TTabSheet* p = TabSlideShow;
    Sequence = Add<TGroupBox>(this, p, 8, 8, 150, 122, "Sequence");
    Forward = Add<TRadioButton>(this, Sequence, 12, 20, 120, 17, "Forward");
    // Forward starts checked. Radio buttons in one group box exclude each other, so Reverse and
    // Random start unchecked until FormShow loads the stored choice.
    Forward->SetChecked(true);
    Reverse = Add<TRadioButton>(this, Sequence, 12, 40, 120, 17, "Reverse");
    Random = Add<TRadioButton>(this, Sequence, 12, 60, 120, 17, "Random");
    Add<TBevel>(this, Sequence, 8, 86, 134, 2)->SetShape(bsTopLine);
    Repeat = Add<TCheckBox>(this, Sequence, 12, 96, 120, 17, "Repeat");
    CheckBoxTimed = Add<TCheckBox>(this, p, 168, 10, 215, 17, "Timed (automatic) slide show");
    Delay1 = Add<TGroupBox>(this, p, 168, 36, 215, 94, "Show the next image after");
    // The delay bar counts quarter seconds, so positions 0..60 mean 0 to 15 seconds and the
    // default 10 means 2.5 s. TrackBar1Change and Edit1Change keep the bar and the seconds box in
    // step.
    TrackBar1 = NewTrackBar(this, Delay1, 6, 18, 203, 60, 2);
    TrackBar1->SetPosition(10);
    TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
    Edit1 = Add<TEdit>(this, Delay1, 12, 60, 50, 21);
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Add<TLabel>(this, Delay1, 68, 64, 60, 13, "seconds");

    GroupBox1 = Add<TGroupBox>(this, p, 8, 138, 375, 188, "Transition");
    GroupBox3 = Add<TGroupBox>(this, GroupBox1, 8, 18, 200, 76, "Duration");
    // The duration bar runs 0..20 with a default of 4, labelled slowly on the left and fast on the
    // right. BtnOkClick stores at least 1.
    TrackBar2 = NewTrackBar(this, GroupBox3, 6, 18, 188, 20, 1);
    TrackBar2->SetPosition(4);
    Add<TLabel>(this, GroupBox3, 10, 54, 40, 13, "slowly");
    auto* fast = Add<TLabel>(this, GroupBox3, 150, 54, 40, 13, "fast");
    fast->SetAlignment(taRightJustify);
    Preview = Add<TGroupBox>(this, GroupBox1, 218, 12, 145, 169, "Preview");
    // The preview stage fills the Preview box and centres its picture. OnComplete hands each
    // finished transition to SlideStage2Complete, which starts the next one, so the preview loops
    // for as long as it runs.
    SlideStage2 = new TSlideStage(this);
    SlideStage2->SetParent(Preview);
    SlideStage2->SetAlign(alClient);
    SlideStage2->SetCenter(true);
    SlideStage2->SetDelay(100);
    SlideStage2->SetStyle(0);
    SlideStage2->OnComplete = [this](TObject* s) { SlideStage2Complete(s); };

    GroupBox2 = Add<TGroupBox>(this, p, 8, 334, 375, 54, "Effect");
    Effect = Add<TComboBox>(this, GroupBox2, 12, 20, 351, 21);
    // As a drop-down list the combo only accepts listed entries, so a user's choice is always a
    // valid index. That index is the effect number, because FormCreate adds the entries in order
    // 0..127.
    Effect->SetStyle(csDropDownList);
    Effect->SetDropDownCount(16);
    Effect->OnChange = [this](TObject* s) { EffectChange(s); };
}

void TFormOptions::BuildAppearancePage() {
    TTabSheet* p = TabAppear;
    GroupBox4 = Add<TGroupBox>(this, p, 8, 8, 375, 66, "Scaling Options");
    Reduce = Add<TCheckBox>(this, GroupBox4, 12, 20, 300, 17, "Reduce large images to fit");
    Enlarge = Add<TCheckBox>(this, GroupBox4, 12, 42, 300, 17, "Enlarge small images to fit");
    Sounds = Add<TGroupBox>(this, p, 8, 82, 375, 58, "Sounds");
    SoundEnable = Add<TCheckBox>(this, Sounds, 12, 26, 100, 17, "Enable");
    SoundEnable->OnClick = [this](TObject* s) { SoundEnableClick(s); };
    ButtonSound = Add<TButton>(this, Sounds, 200, 20, 160, 25, "Sound Playback ...");
    ButtonSound->OnClick = [this](TObject* s) { ButtonSoundClick(s); };

    GroupBoxBackground = Add<TGroupBox>(this, p, 8, 148, 375, 156, "Background");
    RadioButtonColor = Add<TRadioButton>(this, GroupBoxBackground, 12, 26, 130, 17, "Background Color:");
    RadioButtonColor->SetChecked(true);
    // The panel is the colour swatch. ParentColor is false so its own Color shows, and clicking it
    // opens the same colour dialog as the Color button.
    PanelColor = Add<TPanel>(this, GroupBoxBackground, 150, 22, 25, 25);
    PanelColor->SetCaption("");
    PanelColor->SetBevelOuter(bvLowered);
    PanelColor->SetParentColor(false);
    PanelColor->SetColor(clSilver);
    PanelColor->OnClick = [this](TObject* s) { ButtonColorClick(s); };
    ButtonColor = Add<TButton>(this, GroupBoxBackground, 190, 22, 90, 25, "Color ...");
    ButtonColor->OnClick = [this](TObject* s) { ButtonColorClick(s); };
    RadioButtonImage = Add<TRadioButton>(this, GroupBoxBackground, 12, 62, 130, 17, "Background Image:");
    FilenameEdit1 = Add<TFilenameEdit>(this, GroupBoxBackground, 150, 60, 213, 21);
    FilenameEdit1->SetText("None");
    FilenameEdit1->OnChange = [this](TObject* s) { FilenameEdit1Change(s); };
    // Index 0 is Tiled, 1 Stretched and 2 Centered; the index is stored as it is in
    // Settings.BackgroundImageMode.
    RadioGroupMode = Add<TRadioGroup>(this, GroupBoxBackground, 12, 94, 351, 48, "Mode");
    RadioGroupMode->SetColumns(3);
    for (const char* mode : {"Tiled", "Stretched", "Centered"})
        RadioGroupMode->GetItems()->Add(mode);
    RadioGroupMode->SetItemIndex(0);
}

void TFormOptions::BuildCaptionPage() {
    TTabSheet* p = TabCaption;
    CheckBoxCaptions = Add<TCheckBox>(this, p, 16, 16, 200, 17, "Show Captions");
    Selection = Add<TRadioGroup>(this, p, 8, 44, 375, 70, "Selection");
    // Index 0 takes the caption from the file name and 1 from the description; the index goes to
    // Settings.CaptionSelection.
    for (const char* source : {"File name", "Description"})
        Selection->GetItems()->Add(source);
    Selection->SetItemIndex(0);
    BitBtnDescriptionManager = Add<TBitBtn>(this, p, 8, 124, 180, 27, "Description Manager");
    BitBtnDescriptionManager->OnClick = [this](TObject* s) { BitBtnDescriptionManagerClick(s); };
    GroupBoxFont = Add<TGroupBox>(this, p, 8, 164, 375, 90, "Font");
    // The name label sizes itself to its text, so long font names are not clipped; ShowCaptionFont
    // also paints it in the font's colour and style.
    LabelFontName = Add<TLabel>(this, GroupBoxFont, 16, 26, 200, 20, "FontName");
    LabelFontName->SetAutoSize(true);
    LabelFontSize = Add<TLabel>(this, GroupBoxFont, 16, 56, 200, 13, "FontSize");
    BitBtnFont = Add<TBitBtn>(this, GroupBoxFont, 270, 34, 90, 27, "Font ...");
    BitBtnFont->OnClick = [this](TObject* s) { BitBtnFontClick(s); };
}

// The list is filled only when it is empty, so a repeated OnCreate adds no duplicates. Entry 0 is
// RANDOM; entries 1..127 take their names from the preview stage by switching it to each style and
// reading GetStyleName, so i = 5 gives "5 - " plus style 5's name. The stage is left at style 127
// until FormShow sets the stored one.
void TFormOptions::FormCreate(TObject*) {
    if (Effect->GetItems()->GetCount() == 0) {
        Effect->GetItems()->Add("0 - RANDOM");
        for (int32_t i = 1; i <= 127; ++i) {
            SlideStage2->SetStyle(i);
            Effect->GetItems()->Add(IntToStr(i) + " - " + SlideStage2->GetStyleName());
        }
    }
    // Starting at 1 makes the first preview round load photo_2.bmp.
    PreviewPhoto = 1;
    // TPicture::GraphicFilter supplies the filter of graphic formats the picture class can load,
    // for the file browse dialog.
    FilenameEdit1->WriteFilter(TPicture::GraphicFilter());
}

// Shows the live font of the main window's description panel rather than a stored setting: its
// name, colour and style on the name label, and its point size as a number.
void TFormOptions::ShowCaptionFont() {
    TFont* font = FormMain->PanelDescription->GetFont();
    LabelFontName->SetCaption(font->GetName());
    LabelFontName->GetFont()->SetColor(font->GetColor());
    LabelFontName->GetFont()->SetStyle(font->GetStyle());
    LabelFontSize->SetCaption(IntToStr(font->GetSize()));
}

// FLoading stays true while the controls are set, so SoundEnableClick and FilenameEdit1Change,
// which fire on changes made in code, neither write Settings nor force the image radio button.
void TFormOptions::FormShow(TObject*) {
    FLoading = true;
    Repeat->SetChecked(Settings.Repeat);
    // Each radio button is set from its own flag, and checking one unchecks its siblings. If more
    // than one flag is true, the last one set stays checked (Random, then Reverse, then Forward).
    Forward->SetChecked(Settings.Forward);
    Reverse->SetChecked(Settings.Revers);
    Random->SetChecked(Settings.Random);
    CheckBoxTimed->SetChecked(Settings.Timed);
    Reduce->SetChecked(Settings.Reduce);
    Enlarge->SetChecked(Settings.Enlarge);
    SoundEnable->SetChecked(Settings.SoundEnable);
    CheckBoxCaptions->SetChecked(Settings.ShowCaption);
    // Only an effect number inside the list is selected; anything else shows an empty selection.
    // The stage gets the number masked to 0..255, so 300 becomes 44 and -1 becomes 255.
    const bool listed = Settings.Effect >= 0 && Settings.Effect < Effect->GetItems()->GetCount();
    Effect->SetItemIndex(listed ? Settings.Effect : -1);
    SlideStage2->SetStyle(Settings.Effect & 0xFF);
    // ShowDelay is in milliseconds, and dividing by 250 gives quarter seconds with truncation:
    // 2500 gives 10 and 2600 also gives 10. The box then shows 10 x 0.25 = "2.5".
    TrackBar1->SetPosition(Settings.ShowDelay / 250);
    TrackBar2->SetPosition(Settings.Duration);
    // Setting this text fires Edit1Change, which converts it back: 2.5 x 4 = 10, the same
    // position, so the bar stays where FormShow put it.
    Edit1->SetText(FloatToStr(TrackBar1->GetPosition() * 0.25L));
    PanelColor->SetColor(Settings.BackgroundColor);
    (Settings.BackgroundImage ? RadioButtonImage : RadioButtonColor)->SetChecked(true);
    RadioGroupMode->SetItemIndex(Settings.BackgroundImageMode);
    try {
        FilenameEdit1->SetFileName(Settings.BackgroundImageFile);
    } catch (const Exception&) {
        // A name from the settings file that no file could have is shown as it is.
        FilenameEdit1->SetText(Settings.BackgroundImageFile);
    }
    Selection->SetItemIndex(Settings.CaptionSelection);
    ShowCaptionFont();
    FLoading = false;
    // The first transition starts only after every control is loaded, so it uses the effect just
    // selected; every completion then starts the next one.
    SlideStage2Complete(this);
}

// Position to seconds at a quarter second per step, for example 7 gives "1.75".
void TFormOptions::TrackBar1Change(TObject*) { Edit1->SetText(FloatToStr(TrackBar1->GetPosition() * 0.25L)); }

void TFormOptions::Edit1Change(TObject*) {
    // The delay box converts its text as a variant does on the way to the track bar's whole position, so
    // text that is no number raises that conversion's error and the track bar stays where it was.
    const std::string& text = Edit1->GetText();
    long double seconds = 0;
    if (!TryStrToFloat(text, seconds)) throw EConvertError("'" + text + "' is not a valid integer value");
    // Multiplying by 4 turns seconds into quarter steps, and the clamp to plus or minus a million
    // keeps the int32 cast from overflowing. For example "1.3" gives 5.2, which rounds to 5, and
    // the bar then holds that within its own range.
    TrackBar1->SetPosition(int32_t(Round(std::clamp(seconds * 4, -1e6L, 1e6L))));
}

// The item index is masked like the stored effect in FormShow. The preview restarts at once with
// the new style instead of waiting for the running transition. For index 0 the style is set to 0
// here, and SlideStage2Complete then swaps in a random one.
void TFormOptions::EffectChange(TObject*) {
    SlideStage2->SetStyle(Effect->GetItemIndex() & 0xFF);
    SlideStage2Complete(this);
}

// With RANDOM selected, every round draws a new style from RandomEffectStyle, so the preview shows
// a different effect each time. The photos alternate: with PreviewPhoto 1 it loads photo_2.bmp and
// switches to 2, and the next round loads photo_1.bmp and switches back to 1, so each transition
// goes to the other picture.
void TFormOptions::SlideStage2Complete(TObject*) {
    if (Effect->GetItemIndex() == 0) SlideStage2->SetStyle(RandomEffectStyle());
    TBitmap photo;
    LoadResourceBitmap(PreviewPhoto == 1 ? "photo_2.bmp" : "photo_1.bmp", &photo);
    SlideStage2->GetPicture()->SetBitmap(&photo);
    PreviewPhoto = PreviewPhoto == 1 ? 2 : 1;
    SlideStage2->Execute();
}

// Stops the preview transition when the dialog is asked to close. CanClose is left unchanged, so
// the close goes ahead.
void TFormOptions::FormCloseQuery(TObject*, bool&) { SlideStage2->Stop(); }

void TFormOptions::BtnOkClick(TObject*) {
    Settings.Repeat = Repeat->GetChecked();
    Settings.Forward = Forward->GetChecked();
    Settings.Revers = Reverse->GetChecked();
    Settings.Random = Random->GetChecked();
    // The index is stored as it is, so -1 (nothing selected) comes back in FormShow as no
    // selection with stage style 255.
    Settings.Effect = Effect->GetItemIndex();
    Settings.Timed = CheckBoxTimed->GetChecked();
    // Quarter steps back to milliseconds: position 10 gives 2500.
    Settings.ShowDelay = TrackBar1->GetPosition() * 250;
    // A duration bar left at 0 is stored as 1.
    Settings.Duration = std::max(1, TrackBar2->GetPosition());
    Settings.Reduce = Reduce->GetChecked();
    Settings.Enlarge = Enlarge->GetChecked();
    Settings.BackgroundColor = PanelColor->GetColor();
    // The new colour goes to the main window's image view and slide stage at once, not only into
    // Settings.
    FormMain->DarurId1->SetBackGround(Settings.BackgroundColor);
    FormMain->SlideStage1->SetColor(Settings.BackgroundColor);
    // Without a show yet, the stage shows only its colour: cleared, the new one shows at once.
    if (!FormMain->ButtonRight->GetEnabled()) FormMain->SlideStage1->Clear();
    Settings.SoundEnable = SoundEnable->GetChecked();
    // FormSound is checked for null first. Playing sound is closed only when the switch ends up
    // off.
    if (FormSound && FormSound->MediaPlayer1->GetMode() == mpPlaying && !Settings.SoundEnable)
        FormSound->MediaPlayer1->Close();
    // Both tests are needed because neither button may be checked. In that case BackgroundImage
    // keeps its earlier value.
    if (RadioButtonImage->GetChecked()) Settings.BackgroundImage = true;
    if (RadioButtonColor->GetChecked()) Settings.BackgroundImage = false;
    Settings.BackgroundImageMode = RadioGroupMode->GetItemIndex();
    Settings.BackgroundImageFile = FilenameEdit1->GetFileName();
    Settings.ShowCaption = CheckBoxCaptions->GetChecked();
    Settings.CaptionSelection = Selection->GetItemIndex();
}

// Opens options_dialog_box.htm from the help folder with the desktop's handler for that file type.
void TFormOptions::BtnHelpClick(TObject*) { OpenWithDesktop(HelpFolder() + "options_dialog_box.htm"); }

// Outside loading, the switch is written to Settings at once, so Cancel does not undo it, and
// SoundIndex is reset to -1.
void TFormOptions::SoundEnableClick(TObject*) {
    if (FLoading) return;
    Settings.SoundEnable = SoundEnable->GetChecked();
    SoundIndex = -1;
}

// Outside loading, choosing a file stores its name at once and selects the image background. The
// BackgroundImage flag itself changes only on OK.
void TFormOptions::FilenameEdit1Change(TObject*) {
    if (FLoading) return;
    Settings.BackgroundImageFile = FilenameEdit1->GetFileName();
    RadioButtonImage->SetChecked(true);
}

// The font dialog opens on the panel's current font. On OK that font is assigned straight to the
// panel, so the change takes effect immediately and the options dialog's Cancel does not revert
// it.
void TFormOptions::BitBtnFontClick(TObject*) {
    TFont* font = FormMain->PanelDescription->GetFont();
    FontDialog1->SetFont(font);
    if (!FontDialog1->Execute()) return;
    font->Assign(FontDialog1->GetFont());
    ShowCaptionFont();
}

// The colour dialog opens on the swatch's colour. A chosen colour only repaints the swatch and
// selects the colour background; Settings receives it on OK.
void TFormOptions::ButtonColorClick(TObject*) {
    ColorDialog1->SetColor(PanelColor->GetColor());
    if (!ColorDialog1->Execute()) return;
    PanelColor->SetColor(ColorDialog1->GetColor());
    RadioButtonColor->SetChecked(true);
}

// Opens the sound playback dialog modally on top of this one.
void TFormOptions::ButtonSoundClick(TObject*) { FormSound->ShowModal(); }

// The description manager opens with its tree as it was left.
void TFormOptions::BitBtnDescriptionManagerClick(TObject*) { FormDescription->ShowModal(); }
