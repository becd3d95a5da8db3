// TfPreviews, the processing component's preview dialog: the picture to process ("Source", DarurId1)
// beside a live preview of one operation ("Result", DarurId2), one page per operation. Previews.cpp holds
// the working values, the pages' defaults and handlers; Previews_form.cpp builds the form and sets its
// captions; Previews_engine.cpp is the engine (the preview pass, the re-preview, applyAct). The dialog
// is opened by TDarurIdProc::DoPreviews through the slot that IERegisterDialogs fills.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "imagecore/iedefs.h"
#include "imageview/DarurIdProc.h"
#include "platform/vcl/Forms.h"

class TButton;
class TCheckBox;
class TCheckListBox;
class TDarurIdView;
class TEdit;
class TGroupBox;
class THistogramBox;
class THSVBox;
class TLabel;
class TListBox;
class TOpenDialog;
class TPageControl;
class TPanel;
class TProgressBar;
class TRulerBox;
class TSaveDialog;
class TSpeedButton;
class TTabSheet;
class TTrackBar;
class TUpDown;

// The pages in the order of their initialised flags.
enum TPreviewsPage : uint8_t {
    ppContrast,
    ppHSL,
    ppRGB,
    ppUserFilter,
    ppHSV,
    ppEqualization,
    ppBumpMap,
    ppLens,
    ppWave,
    ppMorph,
    ppRotate,
    ppFFT,
    ppCount
};

class TfPreviews : public TForm {
  public:
    explicit TfPreviews(TComponent* AOwner);
    ~TfPreviews() override;

    void SetLanguage(TMsgLanguage Language);
    void ResetParameters(bool All);
    // Runs the active page's operation on View's bitmap: DarurId2 for previews, DarurId1 for OK and "<<".
    void applyAct(TDarurIdView* View);
    // The preview pass: DarurId2 captures what DarurId1 shows, keeps it as its undo copy, and runs the page.
    void CopyOrg();
    void CopyModToOrg();
    void LoadFilt();

    // Handlers, bound where the form is built.
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void PageControl1Change(TObject* Sender);
    void DarurId1ViewChange(TObject* Sender, int32_t Change);
    void DarurId2MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void Button1Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void TrackBar1Change(TObject* Sender);
    void Edit1Change(TObject* Sender);
    void TrackBar2Change(TObject* Sender);
    void Edit4Change(TObject* Sender);
    void TrackBar6Change(TObject* Sender);
    void Edit7Change(TObject* Sender);
    void TrackBar9Change(TObject* Sender);
    void Edit19Change(TObject* Sender);
    void HSVBox3Change(TObject* Sender);
    void Edit8Change(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void CheckListBox1Click(TObject* Sender);
    void RulerBox1RulerPosChange(TObject* Sender, int32_t Grip);
    void RulerBox2RulerPosChange(TObject* Sender, int32_t Grip);
    void SpeedButton3Click(TObject* Sender);
    void Edit22Change(TObject* Sender);
    void HSVBox2Change(TObject* Sender);
    void Edit27Change(TObject* Sender);
    void Edit32Change(TObject* Sender);
    void Edit35Change(TObject* Sender);
    void TrackBarRotateChange(TObject* Sender);
    void EditRotateChange(TObject* Sender);
    void SpeedButtonFlipHorClick(TObject* Sender);
    void ClearClick(TObject* Sender);
    void Button7Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void DarurIdProc2Progress(TObject* Sender, int32_t per);

    // The working values, in the dialog's order.
    int32_t ContrastMeanR = 0, ContrastMeanG = 0, ContrastMeanB = 0;
    bool FilterReady = false;
    bool Ready = false;
    bool FinalRun = false;
    int32_t Contrast = 0, Brightness = 0;
    int32_t HSLHue = 0, HSLSat = 0, HSLLum = 0;
    int32_t HSVHue = 0, HSVSat = 0, HSVVal = 0;
    int32_t Red = 0, Green = 0, Blue = 0;
    TGraphFilter UserFilter;
    TRGB ThresholdLow{}, ThresholdHigh{};
    TRGB EqualizeLow{}, EqualizeHigh{};
    int32_t LightLeft = 0, LightTop = 0, LightWidth = 0, LightHeight = 0;
    TRGB LightColor{};
    int32_t SourceQuantity = 0;
    int32_t LensLeft = 0, LensTop = 0, LensWidth = 0, LensHeight = 0;
    double Refraction = 0;
    int32_t Amplitude = 0, WaveLength = 0, Phase = 0;
    bool Reflective = false;
    int32_t MorphFilter = 0, MorphWindow = 0;
    double Angle = 0;
    std::unique_ptr<TIEFtImage> FrequencyImage;
    TPreviewEffects PageSet;
    // The opener's progress handler and Sender; reported only by the final run.
    TProgressRec CallerProgress;
    bool DefaultLock = false;
    std::array<bool, ppCount> PageInitialised{};
    TTabSheet* InitialPage = nullptr;

    // Components.
    TLabel *Label1, *Label2;
    TDarurIdView *DarurId1, *DarurId2;
    TButton *Button6, *Button1, *Button2, *Button3;
    TSpeedButton* SpeedButton1;
    TPageControl* PageControl1;
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;
    TDarurIdProc* DarurIdProc2;
    TTabSheet *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5, *TabSheet6, *TabSheet7, *TabSheet8,
        *TabSheet9, *TabSheet10, *TabSheet11, *TabSheet12;
    // Contrast.
    TLabel *Label3, *Label22;
    TEdit *Edit1, *Edit21;
    TTrackBar *TrackBar1, *TrackBar12;
    // HSV.
    TLabel *Label10, *Label11, *Label12, *Label13, *Label14;
    TEdit *Edit19, *Edit18, *Edit17;
    TTrackBar *TrackBar9, *TrackBar10, *TrackBar11;
    TPanel *Panel3, *Panel1;
    THSVBox *HSVBox3, *HSVBox1;
    // HSL.
    TLabel *Label4, *Label5, *Label6;
    TEdit *Edit4, *Edit2, *Edit3;
    TTrackBar *TrackBar2, *TrackBar3, *TrackBar5;
    // RGB.
    TLabel *Label7, *Label8, *Label9;
    TEdit *Edit7, *Edit6, *Edit5;
    TTrackBar *TrackBar6, *TrackBar7, *TrackBar8;
    // User filter: the coefficient edits by Tag (0 to 8), then the divisor (9).
    TGroupBox *GroupBox1, *GroupBox3;
    TEdit *Edit8, *Edit9, *Edit10, *Edit11, *Edit12, *Edit13, *Edit14, *Edit15, *Edit16, *Edit20;
    std::array<TEdit*, 10> FilterEdits{};
    TLabel* Label15;
    TButton *Button4, *Button5;
    TListBox* ListBox1;
    // Equalization.
    TPanel* Panel4;
    TRulerBox *RulerBox2, *RulerBox1;
    THistogramBox* HistogramBox1;
    TLabel *Label16, *Label17, *Label18, *Label19, *Label20, *Label21;
    TGroupBox* GroupBox4;
    TCheckListBox* CheckListBox1;
    TSpeedButton* SpeedButton3;
    // Bump map.
    TGroupBox* GroupBox2;
    TLabel *Label27, *Label28, *Label23, *Label24, *Label26, *Label25;
    TEdit *Edit22, *Edit23, *Edit24, *Edit25, *Edit26;
    TPanel* Panel2;
    THSVBox* HSVBox2;
    // Lens.
    TGroupBox* GroupBox5;
    TLabel *Label32, *Label33, *Label29, *Label30, *Label31;
    TEdit *Edit27, *Edit28, *Edit29, *Edit30, *Edit31;
    // Wave.
    TGroupBox* GroupBox6;
    TLabel *Label34, *Label35, *Label36;
    TEdit *Edit32, *Edit33, *Edit34;
    TCheckBox* CheckBox2;
    // Morph filters.
    TGroupBox* GroupBox7;
    TLabel *Label37, *Label38;
    TListBox* ListBox2;
    TEdit* Edit35;
    // Rotate.
    TLabel *LabelRotate, *LabelFlip;
    TEdit* EditRotate;
    TTrackBar* TrackBarRotate;
    TSpeedButton *SpeedButtonFlipHor, *SpeedButtonFlipVer;
    // FFT.
    TGroupBox* GroupBox8;
    TDarurIdView* DarurIdView1;
    TProgressBar* ProgressBar1;
    TButton *Clear, *Button7;
    TCheckBox* CheckBox1;

  private:
    void BuildForm();
    void BuildContrastPage();
    void BuildHSVPage();
    void BuildHSLPage();
    void BuildRGBPage();
    void BuildUserFilterPage();
    void BuildEqualizationPage();
    void BuildBumpMapPage();
    void BuildLensPage();
    void BuildWavePage();
    void BuildMorphPage();
    void BuildRotatePage();
    void BuildFFTPage();
    void SetPageDefaults(TPreviewsPage Page);
    // The page that is active, by its Tag.
    int32_t ActiveTag() const;
    // miZoom on the source view for the pages that leave it, off (and the view fitted) for the pages
    // that place things in picture coordinates.
    void SetSourceMouseMode();
    // Restores DarurId2's undo copy, runs the page on it and paints it.
    void Repreview();
    // The re-preview, only while the lock is down.
    void LockedPreview();
    // The reduced copy of the source and its transform.
    void BuildFrequencyImage();
    void ApplyFFT(TDarurIdView* View);
    // The Tag of a page: its place in the order of the initialised flags, plus 1.
    int32_t PageTag(TTabSheet* Page) const;
    // A slider group's change: when a position differs from its value, the values take the positions,
    // the edits (those given) show them, and the locked preview step follows.
    void SliderGroupChange(TTrackBar* const (&Bars)[3], int32_t* const (&Values)[3],
                           TEdit* const (&Edits)[3]);
    // Positions the threshold ruler under the histogram's plotting area.
    void PlaceThresholdRuler();
    // One ruler's grips: the pushed grip first, the moved one's label, then the limits of the checked
    // channels.
    void RulerPosChange(TRulerBox* Ruler, int32_t Grip, TLabel* Low, TLabel* High, TRGB& LowLimit,
                        TRGB& HighLimit);
};

// The dialog for the processing component's DoPreviews, owned by Proc and prepared from it: Rect of its
// picture copied into DarurId1, the pages of Effects, Proc's lock default, language, font, progress and
// background.
TForm* NewProcPreviews(TDarurIdProc* Proc, TPreviewEffects Effects, const TRect& Rect);
