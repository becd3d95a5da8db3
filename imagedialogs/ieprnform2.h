// The compact print dialog: margins, position, size mode, gamma correction and measure unit beside a
// live preview of the printed page; OK prints the picture of a TDarurIdIO on the process's printer.
// TDarurIdIO::DoPrintPreviewDialog opens it; the full-window preview (ieprnform1) computes and prints
// through the helpers declared at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "imagecore/Iewords.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

class TBitmap;
class TButton;
class TComboBox;
class TDarurIdView;
class TEdit;
class TGroupBox;
class TLabel;
class TPrinterSetupDialog;
class TSpeedButton;

class Tfieprnform2 : public TForm {
  public:
    explicit Tfieprnform2(TComponent* AOwner);

    // Set by the creator before the form is shown.
    TDarurIdIO* io = nullptr; // not owned
    TIEDialogsMeasureUnit DialogsMeasureUnit = ieduInches;
    TMsgLanguage Language = msSystem; // kept by SetLanguage
    std::string TaskName;             // the print job's title

    TGroupBox* GroupBox1;
    TLabel *Label1, *Label2, *Label3, *Label4;
    TEdit *Edit1, *Edit2, *Edit3, *Edit4;
    TUpDown *UpDown1, *UpDown2, *UpDown3, *UpDown4;
    TGroupBox* GroupBox2;
    TSpeedButton* PositionButtons[9]; // SpeedButton1 to SpeedButton9, the top row first
    TGroupBox* GroupBox3;
    TComboBox* ComboBox1;
    TLabel *Label5, *Label6, *Label7, *Label8;
    TEdit *Edit5, *Edit6;
    TUpDown *UpDown5, *UpDown6;
    TGroupBox* GroupBox4;
    TLabel* Label9;
    TEdit* Edit7;
    TUpDown* UpDown7;
    TGroupBox* GroupBox6;
    TLabel* Label10;
    TComboBox* ComboBox2;
    TGroupBox* GroupBox5;
    TDarurIdView* DarurIdView1;
    TButton *Button1, *Button2, *Button4;
    TPrinterSetupDialog* PrinterSetupDialog1;

    void SetLanguage(TMsgLanguage language);
    void SetLanguage_units();
    // Prints when Sender is the OK button, else renders the page into the preview; false when a print
    // failed (its message has been shown).
    bool printpreview(TObject* Sender);
    void incdecmargins(TEdit* Edit, TUDBtnType Button);

  private:
    void FormActivate(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void UpDown7Click(TObject* Sender, TUDBtnType Button);
    void Button1Click(TObject* Sender);
    void Button4Click(TObject* Sender);
};

// What the print forms hand to the printing component, lengths in inches.
struct TIEPrintChoice {
    TIEVerticalPos VerticalPos = ievpCENTER;
    TIEHorizontalPos HorizontalPos = iehpCENTER;
    TIESize Size = iesFITTOPAGE;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width = 1, Height = 1;
    double Gamma = 1;
};

// The edits a print form reads its lengths and its gamma from.
struct TIEPrintEdits {
    const TEdit *Left, *Top, *Right, *Bottom, *Width, *Height, *Gamma;
};
// The choice the form's controls show: the placement of the position button that is down (nine, the
// top row first; none down counts as the centre), the size mode of the size list's item (no selection
// counts as "Fit to page"), and the numbers of the edits (lengths in Unit, made inches; a text that is
// no number counts as 0 for a margin and 1 for a size and the gamma).
TIEPrintChoice IEReadPrintChoice(TSpeedButton* const (&Buttons)[9], int32_t SizeIndex,
                                 TIEDialogsMeasureUnit Unit, const TIEPrintEdits& Edits);
// The edit's number (commas and points both read as decimal separators), else Default.
double IEPrintNumber(const TEdit* Edit, double Default);
bool IEIsCm(TIEDialogsMeasureUnit Unit);
// Steps the edit's number by Step up or down, never below 0, and writes it back (which previews again).
void IEStepEdit(TEdit* Edit, double Step, TUDBtnType Button);
// Prints the picture on the process's printer as one document titled Title. A failure is shown in a
// message box (the document is dropped) and answered with false.
bool IEPrintPage(TDarurIdIO* IO, const std::string& Title, const TIEPrintChoice& Choice);
// Renders the printed page into the view's bitmap, limited to the view's size, and shows it.
void IEPreviewPage(TDarurIdIO* IO, TDarurIdView* View, const TIEPrintChoice& Choice);
// Binds a print form's seven edits (four margins, width, height, gamma) and their up-downs: every edit's
// change runs Preview, the six length arrows run Step with their edit, the gamma's runs GammaClick.
void IEBindPrintEdits(TEdit* const (&Edits)[7], TUpDown* const (&Arrows)[7], const TNotifyEvent& Preview,
                      const std::function<void(TEdit* Edit, TUDBtnType Button)>& Step,
                      const TUDClickEvent& GammaClick);
// Glyph Index (0 to 8) of the position buttons: a page with a block at that place.
void IEPositionGlyph(TBitmap* Glyph, int32_t Index);
// The nine position buttons of a print form, grouped, the centre one down, each running Click.
void IECreatePositionButtons(TForm* Form, TWinControl* Parent, TSpeedButton* (&Buttons)[9],
                             const TNotifyEvent& Click);
