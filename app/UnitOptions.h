// The options dialog: the show's settings on three pages (the show with a live preview of the chosen
// transition, the appearance, the caption bar). OK copies the controls into the settings; Cancel keeps
// them, except for the sound switch and the caption font, which act at once.
#pragma once

#include "platform/vcl/Forms.h"

class TPageControl;
class TTabSheet;
class TGroupBox;
class TRadioButton;
class TCheckBox;
class TTrackBar;
class TEdit;
class TComboBox;
class TSlideStage;
class TPanel;
class TButton;
class TBitBtn;
class TFilenameEdit;
class TRadioGroup;
class TLabel;
class TColorDialog;
class TFontDialog;

class TFormOptions : public TForm {
  public:
    explicit TFormOptions(TComponent* AOwner);

    TPageControl* PageControl1;
    TTabSheet* TabSlideShow;
    TTabSheet* TabAppear;
    TTabSheet* TabCaption;
    // Slide Show.
    TGroupBox* Sequence;
    TRadioButton* Forward;
    TRadioButton* Reverse;
    TRadioButton* Random;
    TCheckBox* Repeat;
    TCheckBox* CheckBoxTimed;
    TGroupBox* Delay1;
    TTrackBar* TrackBar1;
    TEdit* Edit1;
    TGroupBox* GroupBox1;
    TGroupBox* GroupBox3;
    TTrackBar* TrackBar2;
    TGroupBox* Preview;
    TSlideStage* SlideStage2;
    TGroupBox* GroupBox2;
    TComboBox* Effect;
    // Appearance.
    TGroupBox* GroupBox4;
    TCheckBox* Reduce;
    TCheckBox* Enlarge;
    TGroupBox* Sounds;
    TCheckBox* SoundEnable;
    TButton* ButtonSound;
    TGroupBox* GroupBoxBackground;
    TRadioButton* RadioButtonColor;
    TPanel* PanelColor;
    TButton* ButtonColor;
    TRadioButton* RadioButtonImage;
    TFilenameEdit* FilenameEdit1;
    TRadioGroup* RadioGroupMode;
    // Caption.
    TCheckBox* CheckBoxCaptions;
    TRadioGroup* Selection;
    TBitBtn* BitBtnDescriptionManager;
    TGroupBox* GroupBoxFont;
    TLabel* LabelFontName;
    TLabel* LabelFontSize;
    TBitBtn* BitBtnFont;
    // Below the pages.
    TBitBtn* BtnOk;
    TBitBtn* BtnCancel;
    TBitBtn* BtnHelp;
    TColorDialog* ColorDialog1;
    TFontDialog* FontDialog1;

    void FormCreate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // Loads the controls from the settings and starts the preview, each time the dialog shows.
    void FormShow(TObject* Sender);
    void BtnOkClick(TObject* Sender);
    void BtnHelpClick(TObject* Sender);
    void TrackBar1Change(TObject* Sender);
    void Edit1Change(TObject* Sender);
    void EffectChange(TObject* Sender);
    void SlideStage2Complete(TObject* Sender);
    void SoundEnableClick(TObject* Sender);
    void FilenameEdit1Change(TObject* Sender);
    void BitBtnFontClick(TObject* Sender);
    void ButtonColorClick(TObject* Sender);
    void ButtonSoundClick(TObject* Sender);
    void BitBtnDescriptionManagerClick(TObject* Sender);

    // Which sample photo the preview shows next (1 or 2).
    int32_t PreviewPhoto = 1;

  private:
    void BuildSlideShowPage();
    void BuildAppearancePage();
    void BuildCaptionPage();
    void ShowCaptionFont();
    // The controls are being loaded from the settings: not a change made by the user.
    bool FLoading = false;
};

extern TFormOptions* FormOptions;
