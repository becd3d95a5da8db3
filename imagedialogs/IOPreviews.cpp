// The save-parameters dialog's form, built in code: the two views with the progress bar, the buttons and
// the lock, and one page per format with its lists, edits and track bars; the captions in the chosen
// language; the page set and which pages show.
#include "imagedialogs/IOPreviews.h"

#include <functional>
#include <initializer_list>
#include <utility>

#include "imagecore/Iewords.h"
#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagedialogs/IEMIO.h"
#include "imagecore/ieutils.h"
#include "imagedialogs/IEResources.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Names, parents and places a control in one step, and returns it with its own type so the caller
// can go on setting it. The name matters later, because FindComponent, LabelNamed and the caption
// tables find controls by it.
template <typename T> T* Put(T* Control, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top,
                             int32_t Width, int32_t Height) {
    Control->SetName(Name);
    Control->SetParent(Parent);
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
}

// 60 x 13 is only the starting box: AutoSize then fits the label to its caption, so a longer
// translated caption widens it.
TLabel* NewLabel(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top,
                 const std::string& Caption) {
    auto* l = Put(new TLabel(Owner), Parent, Name, Left, Top, 60, 13);
    l->SetAutoSize(true);
    l->SetCaption(Caption);
    return l;
}

TEdit* NewEdit(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top,
               int32_t Width, const std::string& Text = "") {
    auto* e = Put(new TEdit(Owner), Parent, Name, Left, Top, Width, 21);
    e->SetText(Text);
    return e;
}

// The list style lets the user pick only listed items, which are added in the order given, so an
// item's index is its place in Items.
TComboBox* NewCombo(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top,
                    int32_t Width, std::initializer_list<const char*> Items) {
    auto* c = Put(new TComboBox(Owner), Parent, Name, Left, Top, Width, 21);
    c->SetStyle(csDropDownList);
    for (const char* item : Items)
        c->GetItems()->Add(item);
    return c;
}

// Fixed at 120 x 17. With TextLeft the caption sits to the left of the box, as on the JPEG page's
// two options.
TCheckBox* NewCheck(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top,
                    const std::string& Caption, bool TextLeft = false) {
    auto* c = Put(new TCheckBox(Owner), Parent, Name, Left, Top, 120, 17);
    c->SetCaption(Caption);
    if (TextLeft) c->SetAlignment(taLeftJustify);
    return c;
}

// Frequency spaces the tick marks in track units; for example, Max 100 with Frequency 5 puts a
// tick every 5 units.
TTrackBar* NewTrack(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top,
                    int32_t Width, int32_t Max, int32_t Frequency) {
    auto* t = Put(new TTrackBar(Owner), Parent, Name, Left, Top, Width, 30);
    t->SetMax(Max);
    t->SetFrequency(Frequency);
    return t;
}

// The arrows sit flush against the edit's right edge at the same top. For example, Edit23 at left
// 110 and width 40 puts UpDown11 at 150. Associate ties the two, so the arrows change the edit's
// text within Max.
TUpDown* NewUpDown(TComponent* Owner, TWinControl* Parent, const std::string& Name, TEdit* Edit, int32_t Max) {
    auto* u = Put(new TUpDown(Owner), Parent, Name, Edit->GetLeft() + Edit->GetWidth(), Edit->GetTop(), 15, 21);
    u->SetMax(Max);
    u->SetAssociate(Edit);
    return u;
}

// A lowered colour swatch.
TPanel* NewSwatch(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top) {
    auto* p = Put(new TPanel(Owner), Parent, Name, Left, Top, 34, 17);
    p->SetCaption("");
    p->SetBevelOuter(bvLowered);
    return p;
}

TGroupBox* NewGroup(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top,
                    int32_t Width, int32_t Height, const std::string& Caption) {
    auto* g = Put(new TGroupBox(Owner), Parent, Name, Left, Top, Width, Height);
    g->SetCaption(Caption);
    return g;
}

// Tops of the size captions on full pages (150) and on simplified ones (61); the value labels sit
// kSizeValueBelow lower, at 166 and 77.
constexpr int32_t kSizeTopFull = 150;
constexpr int32_t kSizeTopSimplified = 61;
constexpr int32_t kSizeValueBelow = 16;

// The "Original size:" and "Compressed size:" captions side by side, each over its value label.
void NewSizeLabels(TComponent* Owner, TWinControl* Sheet, const std::string& OriginalCaption,
                   const std::string& OriginalValue, const std::string& CompressedCaption,
                   const std::string& CompressedValue, int32_t Top) {
    // The captions are placeholders that SetLanguage replaces, and "---" shows until a size is
    // written into the value labels.
    NewLabel(Owner, Sheet, OriginalCaption, 8, Top, "Original size:");
    NewLabel(Owner, Sheet, OriginalValue, 8, Top + kSizeValueBelow, "---");
    NewLabel(Owner, Sheet, CompressedCaption, 160, Top, "Compressed size:");
    NewLabel(Owner, Sheet, CompressedValue, 160, Top + kSizeValueBelow, "---");
}

// The lock's glyph: the open padlock when up, the same in grey when disabled.
void LoadLockGlyph(TSpeedButton* Button) {
    TBitmap glyph;
    IELoadResourceBitmap("IDB_LOCK", &glyph);
    Button->SetGlyph(&glyph);
    Button->SetNumGlyphs(2);
}

// How SetLanguage decorates a word: sxNone leaves it plain, sxColon appends ":", and sxBlanks pads
// it with one space on each side, as the group boxes' " Advanced " captions are written.
enum TSuffix : uint8_t { sxNone, sxColon, sxBlanks };

struct TCaptionWord {
    const char* Name;
    TMsgLanguageWords Word;
    TSuffix Suffix;
};

// One entry per captioned control, looked up by name. A word may serve several controls, and
// CheckBox1 takes IEMSG_COMPRESSION with a colon to match its "Compression:" text.
constexpr TCaptionWord kCaptions[] = {
    {"Label1", IEMSG_SOURCE, sxColon},         {"Label2", IEMSG_RESULT, sxColon},
    {"Button2", IEMSG_CANCEL, sxNone},         {"Button1", IEMSG_OK, sxNone},
    {"Button3", IEMSG_PREVIEW, sxNone},        {"Button4", IEMSG_APPLY, sxNone},
    {"Label23", IEMSG_QUALITY, sxColon},       {"Label72", IEMSG_QUALITY, sxColon},
    {"Label26", IEMSG_DCTMETHOD, sxColon},     {"Label27", IEMSG_SMOOTHINGFACTOR, sxColon},
    {"Label57", IEMSG_PHOTOMETRIC, sxColon},   {"Label71", IEMSG_PHOTOMETRIC, sxColon},
    {"Label7", IEMSG_PHOTOMETRIC, sxColon},    {"CheckBox2", IEMSG_OPTIMALHUFFMAN, sxNone},
    {"CheckBox3", IEMSG_PROGRESSIVE, sxNone},  {"GroupBox5", IEMSG_ADVANCED, sxBlanks},
    {"GroupBox2", IEMSG_ADVANCED, sxBlanks},   {"GroupBox3", IEMSG_ADVANCED, sxBlanks},
    {"Label66", IEMSG_RATE, sxColon},          {"Label5", IEMSG_COMPRESSION, sxColon},
    {"Label81", IEMSG_COMPRESSION, sxColon},   {"Label37", IEMSG_COMPRESSION, sxColon},
    {"Label43", IEMSG_COMPRESSION, sxColon},   {"Label56", IEMSG_COMPRESSION, sxColon},
    {"CheckBox1", IEMSG_COMPRESSION, sxColon}, {"Label6", IEMSG_IMAGEINDEX, sxColon},
    {"Label20", IEMSG_IMAGEINDEX, sxColon},    {"GroupBox1", IEMSG_SCANNDEDDOCUMENTINFO, sxBlanks},
    {"Label12", IEMSG_NAME, sxColon},          {"Label64", IEMSG_NAME, sxColon},
    {"Label13", IEMSG_DESCRIPTION, sxColon},   {"Label65", IEMSG_DESCRIPTION, sxColon},
    {"Label14", IEMSG_PAGENAME, sxColon},      {"Label15", IEMSG_PAGENUMBER, sxColon},
    {"Label16", IEMSG_OF, sxNone},             {"Label8", IEMSG_HORIZPOSITIONINCH, sxColon},
    {"Label10", IEMSG_VERTPOSITIONINCH, sxColon}, {"Label19", IEMSG_COLORS, sxColon},
    {"Label82", IEMSG_COLORS, sxColon},        {"Label21", IEMSG_COLORS, sxColon},
    {"Label87", IEMSG_COLORS, sxColon},        {"Label38", IEMSG_COLORS, sxColon},
    {"Label44", IEMSG_COLORS, sxColon},        {"Label49", IEMSG_COLORS, sxColon},
    {"Label62", IEMSG_COLORS, sxColon},        {"CheckBox4", IEMSG_TRANSPARENT, sxColon},
    {"Label34", IEMSG_TRANSPARENTCOLOR, sxColon}, {"CheckBox5", IEMSG_INTERLACED, sxColon},
    {"CheckBox6", IEMSG_INTERLACED, sxNone},   {"Label35", IEMSG_BACKGROUND, sxColon},
    {"Label54", IEMSG_BACKGROUND, sxColon},    {"Label63", IEMSG_BACKGROUND, sxColon},
    {"Label31", IEMSG_HORIZPOSITION, sxColon}, {"Label32", IEMSG_VERTPOSITION, sxColon},
    {"Label33", IEMSG_DELAYTIME, sxColon},     {"Label55", IEMSG_FILTER, sxColon},
};

// The size captions of the pages, in the order JPEG full, JPEG simplified, JPEG 2000, TIFF full, TIFF
// simplified, GIF full, GIF simplified, BMP, PCX, PNG, TGA.
constexpr const char* kOriginalCaptions[] = {"Label3",  "Label73", "Label67", "Label9",  "Label77", "Label22",
                                             "Label83", "Label39", "Label45", "Label50", "Label58"};
// Index i names the same page in both tables, and ShowVisiblePages moves the captions by these
// indexes, so the order of both tables must stay in step.
constexpr const char* kCompressedCaptions[] = {"Label24", "Label75", "Label69", "Label17", "Label79", "Label29",
                                               "Label85", "Label41", "Label47", "Label52", "Label60"};

} // namespace

// The handlers are set before BuildForm and AfterConstruction, since FormCreate uses DarurId1,
// DarurId2 and the track bars that BuildForm makes. Clearing fSetUp on hide makes the next
// FormActivate lay out the pages and parameters again.
TfIOPreviews::TfIOPreviews(TComponent* AOwner) : TForm(AOwner) {
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    OnHide = [this](TObject*) { fSetUp = false; };
    BuildForm();
    AfterConstruction();
}

// The form is built in one fixed order: the views and progress bar, the buttons and lock, then the
// page control and its pages. The pages are made JPEG full and simplified, TIFF full and
// simplified, GIF full and simplified, then BMP, PCX, PNG, TGA and JPEG 2000; that creation order
// is the order of the tabs.
void TfIOPreviews::BuildForm() {
    SetName("fIOPreviews");
    SetCaption("Parameters preview");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetHeight(-11);
    SetClientWidth(522);
    SetClientHeight(392);

    // Holds the source view on the left, the result view on the right and one progress bar across
    // both.
    Panel2 = Put(new TPanel(this), this, "Panel2", 4, 0, 425, 168);
    Panel2->SetCaption("");
    Panel2->SetBevelOuter(bvNone);
    Label1 = NewLabel(this, Panel2, "Label1", 5, 1, "Source:");
    Label2 = NewLabel(this, Panel2, "Label2", 227, 1, "Result:");
    // Only the source view takes zoom and scroll from the mouse, and it reports view changes to
    // DarurId1ViewChange. The result view below gets no mouse interaction here.
    DarurId1 = Put(new TDarurIdView(this), Panel2, "DarurId1", 6, 17, 191, 135);
    DarurId1->SetCursor(crIEHand);
    DarurId1->SetCenter(true);
    DarurId1->SetMouseInteract(TIEMouseInteract{miZoom, miScroll});
    DarurId1->OnViewChange = [this](TObject* Sender, int32_t Change) { DarurId1ViewChange(Sender, Change); };
    DarurId2 = Put(new TDarurIdView(this), Panel2, "DarurId2", 227, 17, 191, 135);
    DarurId2->SetCursor(crIECross);
    DarurId2->SetCenter(true);
    ProgressBar1 = Put(new TProgressBar(this), Panel2, "ProgressBar1", 6, 157, 412, 10);
    ProgressBar1->SetMax(100);

    // Default makes Enter press it, and its modal result ends a modal showing with mrOk once
    // Button1Click has run. Button2's Cancel flag does the same for Escape with mrCancel.
    Button1 = Put(new TButton(this), this, "Button1", 432, 15, 87, 23);
    Button1->SetCaption("OK");
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button2 = Put(new TButton(this), this, "Button2", 432, 43, 87, 23);
    Button2->SetCaption("Cancel");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    Button3 = Put(new TButton(this), this, "Button3", 432, 76, 87, 23);
    Button3->SetCaption("&Preview");
    Button3->OnClick = [this](TObject* Sender) { Button3Click(Sender); };
    Button4 = Put(new TButton(this), this, "Button4", 432, 106, 87, 23);
    Button4->SetCaption("&Apply");
    Button4->OnClick = [this](TObject* Sender) { Button4Click(Sender); };
    // Group index 1 with AllowAllUp makes the lock a toggle that can also be up. FormActivate sets
    // its starting state, and Button3 is enabled only while the lock is up.
    SpeedButton1 = Put(new TSpeedButton(this), this, "SpeedButton1", 480, 181, 25, 25);
    SpeedButton1->SetGroupIndex(1);
    SpeedButton1->SetAllowAllUp(true);
    LoadLockGlyph(SpeedButton1);
    SpeedButton1->SetHint("Lock preview");
    SpeedButton1->SetShowHint(true);
    SpeedButton1->OnClick = [this](TObject* Sender) { SpeedButton1Click(Sender); };

    // The tabs start at the bottom; FormActivate can move them to the top.
    PageControl1 = Put(new TPageControl(this), this, "PageControl1", 8, 172, 417, 217);
    PageControl1->SetTabPosition(tpBottom);
    PageControl1->SetHotTrack(true);
    PageControl1->OnChange = [this](TObject* Sender) { PageControl1Change(Sender); };
    PageControl1->OnChanging = [this](TObject* Sender, bool& Allow) { PageControl1Changing(Sender, Allow); };
    ColorDialog1 = new TColorDialog(this);
    ColorDialog1->SetName("ColorDialog1");

    BuildJpegPages();
    BuildTiffPages();
    BuildGifPages();
    BuildOtherPages();
}

// Setting the page control appends the sheet as its last page, so page indexes follow the order of
// the NewSheet calls.
TTabSheet* TfIOPreviews::NewSheet(const std::string& Name, const std::string& Caption) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName(Name);
    sheet->SetPageControl(PageControl1);
    sheet->SetCaption(Caption);
    return sheet;
}

// On the full page both edits report to Edit22Change, while the track bar, the two check boxes and
// both lists report to TrackBar13Change. The simplified page has only quality, with its own pair
// of handlers.
void TfIOPreviews::BuildJpegPages() {
    const auto edit22 = [this](TObject* Sender) { Edit22Change(Sender); };
    const auto track13 = [this](TObject* Sender) { TrackBar13Change(Sender); };
    TTabSheet* s = TabSheetJPEG1 = NewSheet("TabSheetJPEG1", "JPEG");
    NewLabel(this, s, "Label23", 8, 8, "&Quality:");
    Edit22 = NewEdit(this, s, "Edit22", 64, 4, 40, "0");
    TrackBar13 = NewTrack(this, s, "TrackBar13", 110, 2, 200, 100, 5);
    GroupBox5 = NewGroup(this, s, "GroupBox5", 8, 36, 393, 104, " Advanced ");
    NewLabel(this, GroupBox5, "Label26", 8, 20, "&DCT method:");
    ComboBox1 = NewCombo(this, GroupBox5, "ComboBox1", 110, 16, 90, {"ISLOW", "IFAST", "FLOAT"});
    NewLabel(this, GroupBox5, "Label27", 8, 48, "&Smoothing factor:");
    Edit23 = NewEdit(this, GroupBox5, "Edit23", 110, 44, 40, "0");
    // The smoothing factor runs up to 100 through the arrows.
    UpDown11 = NewUpDown(this, GroupBox5, "UpDown11", Edit23, 100);
    NewLabel(this, GroupBox5, "Label57", 8, 76, "P&hotometric:");
    ComboBox13 = NewCombo(this, GroupBox5, "ComboBox13", 110, 72, 90, {"RGB", "GrayScale", "YCbCr", "CMYK", "YCbCrK"});
    CheckBox2 = NewCheck(this, GroupBox5, "CheckBox2", 230, 18, "&Optimal Huffman", true);
    CheckBox3 = NewCheck(this, GroupBox5, "CheckBox3", 230, 46, "P&rogressive", true);
    NewSizeLabels(this, s, "Label3", "Label4", "Label24", "Label25", kSizeTopFull);
    Edit22->OnChange = edit22;
    Edit23->OnChange = edit22;
    TrackBar13->OnChange = track13;
    CheckBox2->OnClick = track13;
    ComboBox1->OnChange = track13;
    CheckBox3->OnClick = track13;
    ComboBox13->OnChange = track13;

    s = TabSheetJPEG2 = NewSheet("TabSheetJPEG2", "JPEG");
    NewLabel(this, s, "Label72", 8, 8, "&Quality:");
    Edit16 = NewEdit(this, s, "Edit16", 64, 4, 40, "0");
    TrackBar2 = NewTrack(this, s, "TrackBar2", 110, 2, 200, 100, 5);
    NewSizeLabels(this, s, "Label73", "Label74", "Label75", "Label76", kSizeTopSimplified);
    Edit16->OnChange = [this](TObject* Sender) { Edit16Change(Sender); };
    TrackBar2->OnChange = [this](TObject* Sender) { TrackBar2Change(Sender); };
}

// Every control on the full TIFF page (three lists and eight edits) reports to ComboBox2Click, so
// any change there takes the same path.
void TfIOPreviews::BuildTiffPages() {
    TTabSheet* s = TabSheetTIFF1 = NewSheet("TabSheetTIFF1", "TIFF");
    NewLabel(this, s, "Label5", 8, 8, "&Compression:");
    ComboBox2 = NewCombo(this, s, "ComboBox2", 96, 4, 106,
                         {"UNCOMPRESSED", "CCITT1D", "G3FAX1D", "G3FAX2D", "G4FAX", "LZW", "OLDJPEG", "JPEG", "PACKBITS"});
    NewLabel(this, s, "Label6", 8, 36, "&Image index:");
    Edit1 = NewEdit(this, s, "Edit1", 96, 32, 50, "0");
    // Image indexes go up to 1000 through the arrows; UpDown2 on the GIF page uses the same limit.
    UpDown1 = NewUpDown(this, s, "UpDown1", Edit1, 1000);
    NewLabel(this, s, "Label7", 8, 64, "P&hotometric:");
    ComboBox3 = NewCombo(this, s, "ComboBox3", 96, 60, 106,
                         {"WHITEISZERO/Gray", "BLACKISZERO/Gray", "RGB", "RGBPALETTE", "TRANSPMASK", "CMYK", "YCBCR", "CIELAB"});
    NewLabel(this, s, "Label19", 8, 92, "C&olors:");
    ComboBox4 = NewCombo(this, s, "ComboBox4", 96, 88, 106, {"B/W", "16", "256", "65536", "16M"});
    GroupBox1 = NewGroup(this, s, "GroupBox1", 206, 0, 197, 146, " Scanned document info ");
    NewLabel(this, GroupBox1, "Label12", 6, 18, "&Name:");
    Edit4 = NewEdit(this, GroupBox1, "Edit4", 104, 14, 86);
    NewLabel(this, GroupBox1, "Label13", 6, 40, "&Description:");
    Edit5 = NewEdit(this, GroupBox1, "Edit5", 104, 36, 86);
    NewLabel(this, GroupBox1, "Label14", 6, 62, "P&age name:");
    Edit6 = NewEdit(this, GroupBox1, "Edit6", 104, 58, 86);
    NewLabel(this, GroupBox1, "Label15", 6, 84, "Page N&umber:");
    Edit7 = NewEdit(this, GroupBox1, "Edit7", 104, 80, 34);
    NewLabel(this, GroupBox1, "Label16", 142, 84, "o&f");
    Edit8 = NewEdit(this, GroupBox1, "Edit8", 156, 80, 34);
    NewLabel(this, GroupBox1, "Label8", 6, 106, "H&oriz. Position (inch):");
    Edit2 = NewEdit(this, GroupBox1, "Edit2", 150, 102, 40);
    NewLabel(this, GroupBox1, "Label10", 6, 126, "&Vert. Position (inch):");
    Edit3 = NewEdit(this, GroupBox1, "Edit3", 150, 122, 40);
    NewSizeLabels(this, s, "Label9", "Label11", "Label17", "Label18", kSizeTopFull);
    const auto click = [this](TObject* Sender) { ComboBox2Click(Sender); };
    for (TComboBox* c : {ComboBox2, ComboBox3, ComboBox4})
        c->OnChange = click;
    for (TEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->OnChange = click;

    s = TabSheetTIFF2 = NewSheet("TabSheetTIFF2", "TIFF");
    NewLabel(this, s, "Label81", 8, 8, "&Compression:");
    ComboBox16 = NewCombo(this, s, "ComboBox16", 84, 4, 116,
                          {"Uncompressed", "CCITT1D", "G3Fax1D", "G3Fax2D", "G4Fax", "LZW", "PackBits"});
    NewLabel(this, s, "Label82", 8, 36, "C&olors:");
    ComboBox17 = NewCombo(this, s, "ComboBox17", 84, 32, 116, {"2", "16", "256", "16777216"});
    NewSizeLabels(this, s, "Label77", "Label78", "Label79", "Label80", kSizeTopSimplified);
    ComboBox16->OnChange = [this](TObject* Sender) { ComboBox16Change(Sender); };
    // Copies the handler just set on ComboBox16, so it must come after that assignment.
    ComboBox17->OnChange = ComboBox16->OnChange;
}

void TfIOPreviews::BuildGifPages() {
    // The same colour list fills both GIF pages, so their item indexes match.
    const std::initializer_list<const char*> colors = {"B/W", "4", "8", "16", "32", "64", "128", "256"};
    TTabSheet* s = TabSheetGIF1 = NewSheet("TabSheetGIF1", "GIF");
    NewLabel(this, s, "Label21", 8, 8, "&Colors:");
    ComboBox5 = NewCombo(this, s, "ComboBox5", 100, 4, 80, colors);
    NewLabel(this, s, "Label20", 8, 36, "&Image index:");
    Edit9 = NewEdit(this, s, "Edit9", 100, 32, 50, "0");
    UpDown2 = NewUpDown(this, s, "UpDown2", Edit9, 1000);
    CheckBox4 = NewCheck(this, s, "CheckBox4", 8, 60, "&Transparent:");
    NewLabel(this, s, "Label34", 8, 84, "T&ransparent color:");
    Panel3 = NewSwatch(this, s, "Panel3", 120, 82);
    CheckBox5 = NewCheck(this, s, "CheckBox5", 8, 106, "I&nterlaced:");
    NewLabel(this, s, "Label35", 8, 130, "&Background:");
    Panel4 = NewSwatch(this, s, "Panel4", 120, 128);
    GroupBox2 = NewGroup(this, s, "GroupBox2", 206, 0, 197, 100, " Advanced ");
    NewLabel(this, GroupBox2, "Label31", 6, 20, "&Horiz. Position:");
    Edit10 = NewEdit(this, GroupBox2, "Edit10", 100, 16, 50);
    NewLabel(this, GroupBox2, "Label32", 6, 46, "&Vert. Position:");
    Edit11 = NewEdit(this, GroupBox2, "Edit11", 100, 42, 50);
    NewLabel(this, GroupBox2, "Label33", 6, 72, "&Delay time:");
    Edit12 = NewEdit(this, GroupBox2, "Edit12", 100, 68, 50);
    NewLabel(this, GroupBox2, "Label36", 154, 72, "1/100 s");
    NewSizeLabels(this, s, "Label22", "Label28", "Label29", "Label30", kSizeTopFull);
    const auto click = [this](TObject* Sender) { ComboBox5Click(Sender); };
    ComboBox5->OnChange = click;
    CheckBox4->OnClick = click;
    CheckBox5->OnClick = click;
    for (TEdit* e : {Edit9, Edit10, Edit11, Edit12})
        e->OnChange = click;
    // The swatches are panels, so choosing a colour starts from their OnClick.
    Panel3->OnClick = [this](TObject* Sender) { Panel3Click(Sender); };
    Panel4->OnClick = [this](TObject* Sender) { Panel4Click(Sender); };

    s = TabSheetGIF2 = NewSheet("TabSheetGIF2", "GIF");
    NewLabel(this, s, "Label87", 8, 8, "&Colors:");
    ComboBox18 = NewCombo(this, s, "ComboBox18", 100, 4, 80, colors);
    NewSizeLabels(this, s, "Label83", "Label84", "Label85", "Label86", kSizeTopSimplified);
    ComboBox18->OnChange = [this](TObject* Sender) { ComboBox18Change(Sender); };
}

void TfIOPreviews::BuildOtherPages() {
    TTabSheet* s = TabSheetBMP1 = NewSheet("TabSheetBMP1", "BMP");
    NewLabel(this, s, "Label37", 8, 8, "&Compression:");
    ComboBox6 = NewCombo(this, s, "ComboBox6", 84, 4, 116, {"UNCOMPRESSED", "RLE"});
    NewLabel(this, s, "Label38", 8, 36, "C&olors:");
    ComboBox7 = NewCombo(this, s, "ComboBox7", 84, 32, 116, {"B/W", "16", "256", "65536", "16M", "16M (32bit)"});
    NewSizeLabels(this, s, "Label39", "Label40", "Label41", "Label42", kSizeTopFull);
    ComboBox6->OnChange = [this](TObject* Sender) { ComboBox6Change(Sender); };
    // As with ComboBox17, both BMP lists share one handler, and so do both PCX lists further down.
    ComboBox7->OnChange = ComboBox6->OnChange;

    s = TabSheetPCX1 = NewSheet("TabSheetPCX1", "PCX");
    NewLabel(this, s, "Label43", 8, 8, "&Compression:");
    ComboBox8 = NewCombo(this, s, "ComboBox8", 84, 4, 116, {"UNCOMPRESSED", "RLE"});
    NewLabel(this, s, "Label44", 8, 36, "C&olors:");
    ComboBox9 = NewCombo(this, s, "ComboBox9", 84, 32, 116, {"B/W", "16", "256", "16M"});
    NewSizeLabels(this, s, "Label45", "Label46", "Label47", "Label48", kSizeTopFull);
    ComboBox8->OnChange = [this](TObject* Sender) { ComboBox8Change(Sender); };
    ComboBox9->OnChange = ComboBox8->OnChange;

    s = TabSheetPNG1 = NewSheet("TabSheetPNG1", "PNG");
    NewLabel(this, s, "Label49", 8, 8, "C&olors:");
    ComboBox10 = NewCombo(this, s, "ComboBox10", 84, 4, 80, {"B/W", "256", "16M"});
    NewLabel(this, s, "Label54", 8, 36, "&Background:");
    Panel1 = NewSwatch(this, s, "Panel1", 84, 34);
    GroupBox3 = NewGroup(this, s, "GroupBox3", 206, 0, 197, 100, " Advanced ");
    NewLabel(this, GroupBox3, "Label55", 6, 20, "&Filter");
    ComboBox11 = NewCombo(this, GroupBox3, "ComboBox11", 90, 16, 90, {"None", "Sub", "Paeth"});
    CheckBox6 = NewCheck(this, GroupBox3, "CheckBox6", 6, 46, "I&nterlaced:");
    NewLabel(this, GroupBox3, "Label56", 6, 74, "Co&mpression");
    ComboBox12 = NewCombo(this, GroupBox3, "ComboBox12", 90, 70, 90,
                          {"None", "1", "2", "3", "4", "5", "6", "7", "8", "Max"});
    NewSizeLabels(this, s, "Label50", "Label51", "Label52", "Label53", kSizeTopFull);
    // The colour, filter, interlace and compression controls of the PNG page all take the
    // ComboBox10Change path.
    const auto png = [this](TObject* Sender) { ComboBox10Change(Sender); };
    ComboBox10->OnChange = png;
    ComboBox11->OnChange = png;
    CheckBox6->OnClick = png;
    ComboBox12->OnChange = png;
    Panel1->OnClick = [this](TObject* Sender) { Panel1Click(Sender); };

    s = TabSheetTGA1 = NewSheet("TabSheetTGA1", "TGA");
    NewLabel(this, s, "Label62", 8, 8, "C&olors:");
    ComboBox14 = NewCombo(this, s, "ComboBox14", 84, 4, 80, {"B/W", "256", "16M"});
    CheckBox1 = NewCheck(this, s, "CheckBox1", 8, 34, "Compression:");
    NewLabel(this, s, "Label63", 8, 62, "&Background:");
    Panel5 = NewSwatch(this, s, "Panel5", 84, 60);
    NewLabel(this, s, "Label64", 206, 8, "&Name:");
    Edit13 = NewEdit(this, s, "Edit13", 280, 4, 120);
    NewLabel(this, s, "Label65", 206, 36, "&Description:");
    Edit14 = NewEdit(this, s, "Edit14", 280, 32, 120);
    NewSizeLabels(this, s, "Label58", "Label59", "Label60", "Label61", kSizeTopFull);
    // All four TGA controls take the ComboBox14Click path. The background swatch has its own
    // handler.
    const auto tga = [this](TObject* Sender) { ComboBox14Click(Sender); };
    ComboBox14->OnChange = tga;
    CheckBox1->OnClick = tga;
    Edit13->OnChange = tga;
    Edit14->OnChange = tga;
    Panel5->OnClick = [this](TObject* Sender) { Panel5Click(Sender); };

    // Made last, so the JPEG 2000 page is the last tab, although the size tables list it third.
    s = TabSheetJ20001 = NewSheet("TabSheetJ20001", "JPEG2000");
    NewLabel(this, s, "Label66", 8, 8, "&Rate:");
    Edit15 = NewEdit(this, s, "Edit15", 64, 4, 40, "0");
    // The rate track runs to 1000 with a tick every 20, and the photometric list shares its
    // handler.
    TrackBar1 = NewTrack(this, s, "TrackBar1", 110, 2, 200, 1000, 20);
    NewLabel(this, s, "Label71", 8, 40, "P&hotometric:");
    ComboBox15 = NewCombo(this, s, "ComboBox15", 84, 36, 90, {"GrayScale", "RGB", "YCbCr"});
    NewSizeLabels(this, s, "Label67", "Label68", "Label69", "Label70", kSizeTopFull);
    Edit15->OnChange = [this](TObject* Sender) { Edit15Change(Sender); };
    TrackBar1->OnChange = [this](TObject* Sender) { TrackBar1Change(Sender); };
    ComboBox15->OnChange = TrackBar1->OnChange;
}

// The cast gives null for a component that is not a label. Every name this form's tables pass in
// belongs to a label made by NewLabel or NewSizeLabels.
TLabel* TfIOPreviews::LabelNamed(const std::string& Name) const {
    return dynamic_cast<TLabel*>(FindComponent(Name));
}

namespace {
// The value labels of each page: under "Original size:", under "Compressed size:".
struct TSizeLabels {
    // A pointer to member, so one constant table serves every form and is read against this one.
    TTabSheet* TfIOPreviews::*Page;
    const char* Original;
    const char* Compressed;
};
// Listed in the same page order as kOriginalCaptions and kCompressedCaptions.
constexpr TSizeLabels kSizeLabels[] = {
    {&TfIOPreviews::TabSheetJPEG1, "Label4", "Label25"},   {&TfIOPreviews::TabSheetJPEG2, "Label74", "Label76"},
    {&TfIOPreviews::TabSheetJ20001, "Label68", "Label70"}, {&TfIOPreviews::TabSheetTIFF1, "Label11", "Label18"},
    {&TfIOPreviews::TabSheetTIFF2, "Label78", "Label80"},  {&TfIOPreviews::TabSheetGIF1, "Label28", "Label30"},
    {&TfIOPreviews::TabSheetGIF2, "Label84", "Label86"},   {&TfIOPreviews::TabSheetBMP1, "Label40", "Label42"},
    {&TfIOPreviews::TabSheetPCX1, "Label46", "Label48"},   {&TfIOPreviews::TabSheetPNG1, "Label51", "Label53"},
    {&TfIOPreviews::TabSheetTGA1, "Label59", "Label61"}};
} // namespace

// A linear search of kSizeLabels. A page not in the table, such as a null page, finds no entry and
// gets nullptr; CompressedSizeLabel works the same way.
TLabel* TfIOPreviews::OriginalSizeLabel(const TTabSheet* Page) const {
    for (const TSizeLabels& l : kSizeLabels)
        if (this->*l.Page == Page) return LabelNamed(l.Original);
    return nullptr;
}

TLabel* TfIOPreviews::CompressedSizeLabel(const TTabSheet* Page) const {
    for (const TSizeLabels& l : kSizeLabels)
        if (this->*l.Page == Page) return LabelNamed(l.Compressed);
    return nullptr;
}

// Both views' preview fonts get the same face and height that BuildForm gives the form. fPreviewIO
// writes no stream headers, fCancelCaption holds English until SetLanguage rewrites it, and the
// Apply button starts disabled.
void TfIOPreviews::FormCreate(TObject*) {
    TFont font;
    font.SetCharset(1);
    font.SetColor(clWindowText);
    font.SetHeight(-11);
    font.SetName("MS Sans Serif");
    font.SetStyle({});
    DarurId1->GetDarurIdIO()->SetPreviewFont(&font);
    DarurId2->GetDarurIdIO()->SetPreviewFont(&font);
    fPreviewIO = new TDarurIdIO(this);
    fPreviewIO->OnProgress = [this](TObject* Sender, int32_t per) { Progress(Sender, per); };
    fPreviewIO->SetStreamHeaders(false);
    fPreviewProc = new TDarurIdProc(this);
    fCancelCaption = "&Cancel";
    for (TTrackBar* t : {TrackBar1, TrackBar2, TrackBar13})
        t->SetThumbLength(10);
    Button4->SetEnabled(false);
}

// FreeAndNil leaves both fields null after freeing them.
void TfIOPreviews::FormDestroy(TObject*) {
    FreeAndNil(fPreviewIO);
    FreeAndNil(fPreviewProc);
}

// Each table entry gets its word plus suffix. For example, IEMSG_QUALITY with sxColon becomes
// "word:", and IEMSG_ADVANCED with sxBlanks becomes " word ". All eleven pages' size captions get
// the two size words with a colon, and the stored cancel caption gets "&" in front for its
// accelerator.
void TfIOPreviews::SetLanguage(TMsgLanguage Language) {
    SetCaption(iemsg(IEMSG_PARAMETERSPREVIEW, Language));
    for (const TCaptionWord& c : kCaptions) {
        const std::string word = iemsg(c.Word, Language);
        const std::string text = c.Suffix == sxColon ? word + ":" : c.Suffix == sxBlanks ? " " + word + " " : word;
        if (auto* control = dynamic_cast<TControl*>(FindComponent(c.Name))) control->SetCaption(text);
    }
    for (const char* name : kOriginalCaptions)
        LabelNamed(name)->SetCaption(iemsg(IEMSG_ORIGINALSIZE, Language) + ":");
    for (const char* name : kCompressedCaptions)
        LabelNamed(name)->SetCaption(iemsg(IEMSG_COMPRESSEDSIZE, Language) + ":");
    SpeedButton1->SetHint(iemsg(IEMSG_LOCKPREVIEW, Language));
    fCancelCaption = "&" + iemsg(IEMSG_CANCEL, Language);
}

// Without ppAUTO the set is kept as given. With it, the parameters' FileType adds one page, for
// example FileType 3 adds ppJPEG, and 13 or 14 add ppJ2000. A type not listed adds nothing. The
// result is false only when the set ends up exactly {ppAUTO}. fParams must be set first.
bool TfIOPreviews::SetPreviewParams(TPreviewParams Pages) {
    fPreviewParams = Pages;
    if (Pages.contains(ppAUTO)) {
        switch (fParams->FileType) {
        case 1: fPreviewParams = fPreviewParams + ppTIFF; break;
        case 2: fPreviewParams = fPreviewParams + ppGIF; break;
        case 3: fPreviewParams = fPreviewParams + ppJPEG; break;
        case 4: fPreviewParams = fPreviewParams + ppPCX; break;
        case 5: fPreviewParams = fPreviewParams + ppBMP; break;
        case 8: fPreviewParams = fPreviewParams + ppPNG; break;
        case 11: fPreviewParams = fPreviewParams + ppTGA; break;
        case 13:
        case 14: fPreviewParams = fPreviewParams + ppJ2000; break;
        default: break;
        }
    }
    return fPreviewParams != TPreviewParams{ppAUTO};
}

// The page control stays hidden while every tab is switched off and then turned back on per
// format. A format chosen, or ppALL, shows its simplified sheet when fSimplified is set and its
// full sheet otherwise.
void TfIOPreviews::ShowVisiblePages() {
    PageControl1->SetVisible(false);
    for (int32_t i = 0; i < PageControl1->GetPageCount(); ++i)
        PageControl1->GetPage(i)->SetTabVisible(false);
    const bool all = fPreviewParams.contains(ppALL);
    const auto show = [&](TTabSheet* Sheet, TPreviewParamsItems Member) {
        Sheet->SetTabVisible(all || fPreviewParams.contains(Member));
    };
    show(fSimplified ? TabSheetJPEG2 : TabSheetJPEG1, ppJPEG);
    show(fSimplified ? TabSheetTIFF2 : TabSheetTIFF1, ppTIFF);
    show(fSimplified ? TabSheetGIF2 : TabSheetGIF1, ppGIF);
    show(TabSheetBMP1, ppBMP);
    show(TabSheetPCX1, ppPCX);
    show(TabSheetPNG1, ppPNG);
    show(TabSheetTGA1, ppTGA);
    show(TabSheetJ20001, ppJ2000);
    // The simplified layout shrinks the page control and the form. Pages with only a full version
    // get their size labels raised to the simplified tops, and controls that would fall below the
    // new height are hidden.
    if (fSimplified) {
        PageControl1->SetHeight(122);
        SetHeight(330);
        // The BMP, PCX, PNG, TGA and JPEG 2000 pages: the last four and the third of the size tables.
        for (size_t i : {size_t(2), size_t(7), size_t(8), size_t(9), size_t(10)})
            for (const char* name : {kOriginalCaptions[i], kCompressedCaptions[i]})
                LabelNamed(name)->SetTop(kSizeTopSimplified);
        // The value labels of those same five pages, raised to 77.
        for (const char* name : {"Label40", "Label42", "Label46", "Label48", "Label51", "Label53", "Label59",
                                 "Label61", "Label68", "Label70"})
            LabelNamed(name)->SetTop(kSizeTopSimplified + kSizeValueBelow);
        // These hidden controls are the PNG background and advanced group, the TGA background,
        // name and description, and the JPEG 2000 photometric list.
        for (const char* name : {"Label54", "Panel1", "GroupBox3", "Label63", "Panel5", "Label64", "Edit13",
                                 "Label65", "Edit14", "Label71", "ComboBox15"})
            dynamic_cast<TControl*>(FindComponent(name))->SetVisible(false);
    }
    // The first visible page in page order; the pages were made in that order.
    TTabSheet* first = nullptr;
    // When no tab is visible, first stays null and no page is made active.
    for (int32_t i = 0; i < PageControl1->GetPageCount() && !first; ++i)
        if (PageControl1->GetPage(i)->GetTabVisible()) first = PageControl1->GetPage(i);
    PageControl1->SetActivePage(first);
    PageControl1->SetVisible(true);
}

// Runs on every activation, but because fSetUp is cleared on hide, the steps after the guard run
// once per showing. The lock's state is set before Button3 reads it, and the pages are laid out
// before ResetParameters and ApplyParameters. Queued messages are processed before
// PageControl1Change runs for the active page.
void TfIOPreviews::FormActivate(TObject*) {
    // The form puts the tabs at the bottom; with the newer look they move to the top.
    if (IEIs_XP()) PageControl1->SetTabPosition(tpTop);
    if (fSetUp) return;
    fSetUp = true;
    fReady = true;
    SpeedButton1->SetDown(fDefaultLockPreview);
    Button3->SetEnabled(!SpeedButton1->GetDown());
    ShowVisiblePages();
    ResetParameters();
    ApplyParameters();
    DarurId1->Fit();
    Application->ProcessMessages();
    PageControl1Change(PageControl1);
}

namespace {

// What both openers prepare: the lock, the parameters edited in place, the language, the font and the
// picture; the page set last, as it needs the parameters.
TfIOPreviews* NewPreviews(TComponent* Owner, TIOPreviewsParams Options, TIOParamsVals* Params, bool Simplified,
                          TMsgLanguage Language, TFont* Font, const std::function<void(TBitmap*)>& CopyPicture,
                          TPreviewParams Pages, bool& Accepted) {
    // Owner becomes the form's owner. The parameters are taken by pointer, so edits on the form
    // change the caller's set, and Accepted receives SetPreviewParams's answer.
    auto* form = new TfIOPreviews(Owner);
    form->fDefaultLockPreview = Options.contains(ioppDefaultLockPreview);
    form->fParams = Params;
    form->fSimplified = Simplified;
    form->SetLanguage(Language);
    form->SetFont(Font);
    // The picture is copied into the source view's bitmap, and Update then makes the view take it
    // up.
    CopyPicture(form->DarurId1->GetBitmap());
    form->DarurId1->Update();
    Accepted = form->SetPreviewParams(Pages);
    return form;
}

} // namespace

// Options, parameters, simplified flag, language and font all come from IO. The Apply button shows
// only when IO's options hold ioppApplyButton.
TfIOPreviews* IENewIOPreviews(TDarurIdIO* IO, TPreviewParams Pages, bool& Accepted) {
    TfIOPreviews* form =
        NewPreviews(IO, IO->GetPreviewsParams(), &IO->GetIOParams(), IO->GetSimplifiedParamsDialogs(),
                    IO->GetMsgLanguage(), IO->GetPreviewFont(),
                    [IO](TBitmap* Bitmap) { IO->GetIEBitmap()->CopyToTBitmap(Bitmap); }, Pages, Accepted);
    form->Button4->SetVisible(IO->GetPreviewsParams().contains(ioppApplyButton));
    return form;
}

// Never simplified, and the Apply button keeps the visibility BuildForm gave it. The picture given
// is copied with IECopyBitmap rather than taken from an IO's own bitmap.
TfIOPreviews* IENewMIOPreviews(TDarurIdMIO* MIO, TBitmap* Picture, TIOParamsVals* Params, TPreviewParams Pages,
                               bool& Accepted) {
    return NewPreviews(MIO, MIO->GetPreviewsParams(), Params, false, MIO->GetMsgLanguage(), MIO->GetPreviewFont(),
                       [Picture](TBitmap* Bitmap) { IECopyBitmap(Picture, Bitmap); }, Pages, Accepted);
}
