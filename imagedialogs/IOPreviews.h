// TfIOPreviews, the save-parameters preview dialog: one page of save parameters per writable format, the
// picture to be saved beside what the chosen parameters make of it, and the size of the file they would
// write. It edits a working copy of a TIOParamsVals that only OK and Apply write back. The form is built
// in IOPreviews.cpp, the pages' filling and handlers are in IOPreviews_pages.cpp, the preview itself in
// IOPreviews_preview.cpp. TDarurIdIO and TDarurIdMIO open it (IERegisterDialogs, IEMIO).
#pragma once

#include <cstdint>
#include <string>

#include "imagecore/iedefs.h"
#include "imageio/DarurIdIO.h"
#include "imageio/IOParamsVals.h"
#include "platform/vcl/Forms.h"

class TBevel;
class TButton;
class TCheckBox;
class TColorDialog;
class TComboBox;
class TDarurIdProc;
class TDarurIdView;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TProgressBar;
class TSpeedButton;
class TTabSheet;
class TTrackBar;
class TUpDown;

class TDarurIdMIO;

class TfIOPreviews : public TForm {
  public:
    explicit TfIOPreviews(TComponent* AOwner);

    // Stores the pages to show; ppAUTO adds the page of the parameters' FileType. False only when ppAUTO
    // is then the whole set. The parameters must be set first.
    bool SetPreviewParams(TPreviewParams Pages);
    void SetLanguage(TMsgLanguage Language);
    // Loads the working copy of every format from the parameters.
    void ResetParameters();
    // Shows the working copy in the active page and the picture's uncompressed size.
    void ApplyParameters();
    // The preview of the active page's format into View's bitmap (IOPreviews_preview.cpp).
    void applyAct(TDarurIdView* View);
    void Progress(TObject* Sender, int32_t per);
    // The value labels under a page's "Original size:" and "Compressed size:".
    TLabel* OriginalSizeLabel(const TTabSheet* Page) const;
    TLabel* CompressedSizeLabel(const TTabSheet* Page) const;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void PageControl1Changing(TObject* Sender, bool& AllowChange);
    void PageControl1Change(TObject* Sender);
    void DarurId1ViewChange(TObject* Sender, int32_t Change);
    void SpeedButton1Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Panel1Click(TObject* Sender);
    void Panel3Click(TObject* Sender);
    void Panel4Click(TObject* Sender);
    void Panel5Click(TObject* Sender);
    void TrackBar13Change(TObject* Sender);
    void Edit22Change(TObject* Sender);
    void TrackBar2Change(TObject* Sender);
    void Edit16Change(TObject* Sender);
    void TrackBar1Change(TObject* Sender);
    void Edit15Change(TObject* Sender);
    void ComboBox2Click(TObject* Sender);
    void ComboBox16Change(TObject* Sender);
    void ComboBox5Click(TObject* Sender);
    void ComboBox18Change(TObject* Sender);
    void ComboBox6Change(TObject* Sender);
    void ComboBox8Change(TObject* Sender);
    void ComboBox10Change(TObject* Sender);
    void ComboBox14Click(TObject* Sender);

    // The working copy: one value per parameter the pages edit.
    struct TWorking {
        int32_t JpegQuality = 0, JpegColorSpace = 0, JpegDCTMethod = 0, JpegSmooth = 0;
        bool JpegOptimalHuffman = false, JpegProgressive = false;
        double J2000Rate = 0;
        int32_t J2000ColorSpace = 0;
        uint8_t TiffCompression = 0, TiffPhotometric = 0;
        int32_t TiffImageIndex = 0, TiffXPos = 0, TiffYPos = 0, TiffPageNumber = 0, TiffPageCount = 0;
        std::string TiffDocumentName, TiffImageDescription, TiffPageName;
        int32_t TiffBits = 0, TiffSamples = 0;
        TTIFFLZWDecompFunc TiffLZWDecomp = nullptr;
        TTIFFLZWCompFunc TiffLZWComp = nullptr;
        int32_t GifImageIndex = 0, GifXPos = 0, GifYPos = 0, GifDelayTime = 0, GifBits = 0;
        bool GifTransparent = false, GifInterlaced = false;
        TRGB GifTranspColor{}, GifBackground{};
        TGIFLZWDecompFunc GifLZWDecomp = nullptr;
        TGIFLZWCompFunc GifLZWComp = nullptr;
        uint8_t BmpCompression = 0, PcxCompression = 0;
        int32_t BmpColors = 0, PcxColors = 0;
        int32_t PngColors = 0, PngFilter = 0, PngCompression = 0;
        bool PngInterlaced = false;
        TRGB PngBackground{};
        int32_t TgaColors = 0;
        TRGB TgaBackground{};
        bool TgaCompressed = false;
        std::string TgaImageName, TgaDescription;
    };

    // The components, by their names on the form.
    TPanel* Panel2 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr;
    TDarurIdView *DarurId1 = nullptr, *DarurId2 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    TButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TColorDialog* ColorDialog1 = nullptr;
    TTabSheet *TabSheetJPEG1 = nullptr, *TabSheetJPEG2 = nullptr, *TabSheetTIFF1 = nullptr,
              *TabSheetTIFF2 = nullptr, *TabSheetGIF1 = nullptr, *TabSheetGIF2 = nullptr,
              *TabSheetBMP1 = nullptr, *TabSheetPCX1 = nullptr, *TabSheetPNG1 = nullptr,
              *TabSheetTGA1 = nullptr, *TabSheetJ20001 = nullptr;
    TEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
          *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr,
          *Edit11 = nullptr, *Edit12 = nullptr, *Edit13 = nullptr, *Edit14 = nullptr, *Edit15 = nullptr,
          *Edit16 = nullptr, *Edit22 = nullptr, *Edit23 = nullptr;
    TComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox4 = nullptr,
              *ComboBox5 = nullptr, *ComboBox6 = nullptr, *ComboBox7 = nullptr, *ComboBox8 = nullptr,
              *ComboBox9 = nullptr, *ComboBox10 = nullptr, *ComboBox11 = nullptr, *ComboBox12 = nullptr,
              *ComboBox13 = nullptr, *ComboBox14 = nullptr, *ComboBox15 = nullptr, *ComboBox16 = nullptr,
              *ComboBox17 = nullptr, *ComboBox18 = nullptr;
    TCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
              *CheckBox5 = nullptr, *CheckBox6 = nullptr;
    TTrackBar *TrackBar1 = nullptr, *TrackBar2 = nullptr, *TrackBar13 = nullptr;
    TUpDown *UpDown1 = nullptr, *UpDown2 = nullptr, *UpDown11 = nullptr;
    TPanel *Panel1 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr;
    TGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox5 = nullptr;

    // Fields, in this order: the page set, the palette dialog's cancel caption, the ready flag, the
    // preview companions, the simplified flag, the parameters edited (not owned), the working copy, the
    // default lock and the progress offset and divisor.
    TPreviewParams fPreviewParams;
    std::string fCancelCaption;
    bool fReady = false;
    TDarurIdIO* fPreviewIO = nullptr;
    TDarurIdProc* fPreviewProc = nullptr;
    bool fSimplified = false;
    TIOParamsVals* fParams = nullptr;
    TWorking fWork;
    bool fDefaultLockPreview = false;
    int32_t fProgressOffset = 0;
    int32_t fProgressDivisor = 1;
    // Activation has set the dialog up for this showing: the form is activated again when a palette or
    // colour dialog it opened closes, which must not reset the page and drop the colour just chosen.
    bool fSetUp = false;

  private:
    void BuildForm();
    void BuildJpegPages();
    void BuildTiffPages();
    void BuildGifPages();
    void BuildOtherPages();
    TTabSheet* NewSheet(const std::string& Name, const std::string& Caption);
    // The label of a component by name (the form's labels are many; only the size labels are reached).
    TLabel* LabelNamed(const std::string& Name) const;
    // The locked preview step: with the lock down, the preview runs and the result view paints.
    void LockedPreview();
    // applyAct on DarurId2; an error of a writer or reader is shown, the dialog stays open.
    void Preview();
    // Writes the working copy of the active page's format into the parameters (OK and Apply).
    void WriteParameters();
    // The JPEG fields of the working copy into P (OK, Apply and the preview).
    void WriteJpeg(TIOParamsVals& P) const;
    // Stores the TIFF coding and runs the locked preview step when any of the four differs.
    void StoreTiffCoding(int32_t Compression, int32_t Photometric, int32_t Bits, int32_t Samples);
    void ShowVisiblePages();
    void ApplyTiffColors();
    void ApplyTiffSimplified();
    // A palette dialog over the preview parameters' palette (at most NumCol entries); the colour dialog
    // when there is no palette. The panel takes the colour chosen.
    void PickPanelColor(TPanel* Panel, int32_t NumCol);

};

// The dialog over IO's picture (24-bit or 1-bit) and parameters, owned by IO and ready to show; Accepted
// tells whether SetPreviewParams accepted Pages. The slot that TDarurIdIO::DoPreviews opens.
TfIOPreviews* IENewIOPreviews(TDarurIdIO* IO, TPreviewParams Pages, bool& Accepted);
// The dialog over Picture and the parameters Params, with MIO's lock, language and font, owned by MIO;
// Apply visible, the full pages. Accepted as above.
TfIOPreviews* IENewMIOPreviews(TDarurIdMIO* MIO, TBitmap* Picture, TIOParamsVals* Params, TPreviewParams Pages,
                               bool& Accepted);
