// The full-window print preview: a maximised form with a menu, a tool bar of margin, size, position and
// gamma controls and a large zoomable preview of the printed page. It computes and prints as the compact
// print dialog (ieprnform2) does; TDarurIdIO::DoPrintPreviewDialog opens it.
#pragma once

#include <string>

#include "imagecore/Iewords.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

class TComboBox;
class TDarurIdView;
class TEdit;
class TMainMenu;
class TMenuItem;
class TPanel;
class TPrinterSetupDialog;
class TSpeedButton;

class tfieprnform1 : public TForm {
  public:
    explicit tfieprnform1(TComponent* AOwner);

    // Set by the creator before the form is shown.
    TIEDialogsMeasureUnit DialogsMeasureUnit = ieduInches;
    TDarurIdIO* io = nullptr; // not owned
    std::string TaskName;     // the print job's title

    TDarurIdView* DarurIdView1;
    TPanel* Panel1;
    TEdit *Edit1, *Edit2, *Edit3, *Edit4;
    TUpDown *UpDown1, *UpDown2, *UpDown3, *UpDown4;
    TComboBox* ComboBox1;
    TEdit *Edit5, *Edit6;
    TUpDown *UpDown5, *UpDown6;
    TSpeedButton* PositionButtons[9]; // SpeedButton1 to SpeedButton9
    TEdit* Edit7;
    TUpDown* UpDown7;
    TSpeedButton *SpeedButton10, *SpeedButton11, *SpeedButton12;
    TMainMenu* MainMenu1;
    TMenuItem *File1, *Print1, *PrintSetup1, *N1, *Exit1;
    TPrinterSetupDialog* PrinterSetupDialog1;

    void SetLanguage(TMsgLanguage language);
    // Prints when Sender is SpeedButton11, else renders the page into the preview; nothing while the
    // form is less than 100 pixels wide or high. False when a print failed (its message has been shown).
    bool PrintPreview(TObject* Sender);
    void incdecmargins(TEdit* Edit, TUDBtnType Button);

  private:
    void FormActivate(TObject* Sender);
    void FormResize(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void UpDown7Click(TObject* Sender, TUDBtnType Button);
    void SpeedButton10Click(TObject* Sender);
    void Print1Click(TObject* Sender);
    void SpeedButton12Click(TObject* Sender);
};
