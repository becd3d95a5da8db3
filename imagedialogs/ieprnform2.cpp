// The compact print dialog, laid out in code, and the computing and printing both print forms share.
#include "imagedialogs/ieprnform2.h"

#include <cmath>
#include <limits>

#include "imagecore/ieutils.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/StdCtrls.h"

namespace {

template <typename T>
T* Place(TForm* Form, TWinControl* Parent, const char* Name, int32_t Left, int32_t Top, int32_t Width,
         int32_t Height) {
    auto* c = new T(Form);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(Left, Top, Width, Height);
    return c;
}

TLabel* NewLabel(TForm* Form, TWinControl* Parent, const char* Name, const char* Caption, int32_t Left,
                 int32_t Top) {
    auto* l = Place<TLabel>(Form, Parent, Name, Left, Top, 40, 13);
    l->SetCaption(Caption);
    return l;
}

TEdit* NewEdit(TForm* Form, TWinControl* Parent, const char* Name, const char* Text, int32_t Left,
               int32_t Top) {
    auto* e = Place<TEdit>(Form, Parent, Name, Left, Top, 41, 21);
    e->SetText(Text);
    return e;
}

// An up-down beside its edit, not bound to it unless the form binds it: its arrows step the edit's own
// number.
TUpDown* NewUpDown(TForm* Form, TEdit* Edit, const char* Name, int32_t Position) {
    // Each up-down sits against its edit's right edge with the same top and height, so an edit at
    // Left 84 and Width 41 gets its arrows at Left 125. The range of -10000 to 10000 only bounds
    // the up-down's own position, not the edit's number.
    auto* u = Place<TUpDown>(Form, Edit->GetParent(), Name, Edit->GetLeft() + Edit->GetWidth(), Edit->GetTop(),
                             15, Edit->GetHeight());
    u->SetMin(-10000);
    u->SetMax(10000);
    u->SetPosition(Position);
    return u;
}

// Group boxes are always parented to the form itself, which gives them their positions in form
// coordinates.
TGroupBox* NewGroup(TForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Top,
                    int32_t Width, int32_t Height) {
    auto* g = Place<TGroupBox>(Form, Form, Name, Left, Top, Width, Height);
    g->SetCaption(Caption);
    return g;
}

// Every button goes in the right-hand column at x 568. Only its Top differs, spacing them 32
// pixels apart.
TButton* NewButton(TForm* Form, const char* Name, const char* Caption, int32_t Top) {
    auto* b = Place<TButton>(Form, Form, Name, 568, Top, 89, 25);
    b->SetCaption(Caption);
    return b;
}

// The drop-down-list style lets the user pick only the listed items and never type one. Code
// relies on this by reading item indexes, not text.
TComboBox* NewList(TForm* Form, TWinControl* Parent, const char* Name, int32_t Left, int32_t Top,
                   int32_t Width, std::initializer_list<const char*> Items) {
    auto* c = Place<TComboBox>(Form, Parent, Name, Left, Top, Width, 21);
    c->SetStyle(csDropDownList);
    for (const char* item : Items)
        c->GetItems()->Add(item);
    return c;
}

// Group captions are padded with a space on each side, matching the literal captions the
// constructor gives them.
std::string Blanked(const std::string& Text) { return " " + Text + " "; }

} // namespace

Tfieprnform2::Tfieprnform2(TComponent* AOwner) : TForm(AOwner) {
    SetName("fieprnform2");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption("Print");
    SetPosition(poScreenCenter);
    GetFont()->SetName("MS Sans Serif");
    SetClientSize(664, 356);

    // All four margins start at 1 and their up-downs at position 1. The group caption names inches
    // until SetLanguage_units rewrites it for the chosen unit.
    GroupBox1 = NewGroup(this, "GroupBox1", " Margins (inches) ", 8, 4, 225, 121);
    Label1 = NewLabel(this, GroupBox1, "Label1", "Top", 92, 16);
    Edit1 = NewEdit(this, GroupBox1, "Edit1", "1", 84, 30);
    Label2 = NewLabel(this, GroupBox1, "Label2", "Left", 8, 44);
    Edit2 = NewEdit(this, GroupBox1, "Edit2", "1", 8, 58);
    Label3 = NewLabel(this, GroupBox1, "Label3", "Right", 160, 44);
    Edit3 = NewEdit(this, GroupBox1, "Edit3", "1", 160, 58);
    Label4 = NewLabel(this, GroupBox1, "Label4", "Bottom", 92, 72);
    Edit4 = NewEdit(this, GroupBox1, "Edit4", "1", 84, 86);
    UpDown1 = NewUpDown(this, Edit1, "UpDown1", 1);
    UpDown2 = NewUpDown(this, Edit2, "UpDown2", 1);
    // The left margin's arrows write their own whole position into the edit before the step applies.
    UpDown2->SetAssociate(Edit2);
    UpDown3 = NewUpDown(this, Edit3, "UpDown3", 1);
    UpDown4 = NewUpDown(this, Edit4, "UpDown4", 1);

    GroupBox2 = NewGroup(this, "GroupBox2", " Position ", 8, 128, 89, 101);
    IECreatePositionButtons(this, GroupBox2, PositionButtons, [this](TObject* s) { printpreview(s); });
    // The nine buttons form a 3 x 3 grid of 25-pixel squares: index i goes to column i % 3 and row
    // i / 3. For example, i = 5 gives column 2, row 1, so Left 57 and Top 43.
    for (int32_t i = 0; i < 9; ++i)
        PositionButtons[i]->SetBounds(7 + 25 * (i % 3), 18 + 25 * (i / 3), 25, 25);

    GroupBox4 = NewGroup(this, "GroupBox4", " Gamma correction ", 100, 128, 133, 49);
    Label9 = NewLabel(this, GroupBox4, "Label9", "Value", 8, 22);
    Edit7 = NewEdit(this, GroupBox4, "Edit7", "1", 52, 18);
    UpDown7 = NewUpDown(this, Edit7, "UpDown7", 1);

    GroupBox6 = NewGroup(this, "GroupBox6", " Measure units ", 100, 180, 133, 49);
    Label10 = NewLabel(this, GroupBox6, "Label10", "Units", 8, 22);
    ComboBox2 = NewList(this, GroupBox6, "ComboBox2", 44, 18, 65, {"Inches", "Cm"});

    GroupBox3 = NewGroup(this, "GroupBox3", " Size ", 8, 232, 225, 117);
    ComboBox1 = NewList(this, GroupBox3, "ComboBox1", 8, 18, 209,
                        {"Normal", "Fit to page", "Stretch to page", "Specified size"});
    Label5 = NewLabel(this, GroupBox3, "Label5", "Width", 8, 54);
    Edit5 = NewEdit(this, GroupBox3, "Edit5", "6", 56, 50);
    Label7 = NewLabel(this, GroupBox3, "Label7", "inches", 120, 54);
    Label6 = NewLabel(this, GroupBox3, "Label6", "Height", 8, 82);
    Edit6 = NewEdit(this, GroupBox3, "Edit6", "4", 56, 78);
    Label8 = NewLabel(this, GroupBox3, "Label8", "inches", 120, 82);
    UpDown5 = NewUpDown(this, Edit5, "UpDown5", 6);
    UpDown6 = NewUpDown(this, Edit6, "UpDown6", 4);
    // The width and height controls start disabled. ComboBox1Change enables them only while
    // "Specified size" is the selected item.
    for (TControl* c : std::initializer_list<TControl*>{Label5, Edit5, Label7, Label6, Edit6, Label8, UpDown5,
                                                        UpDown6})
        c->SetEnabled(false);

    // The preview view fills its group box, and IEPreviewPage sizes the rendered page to the
    // view's client area.
    GroupBox5 = NewGroup(this, "GroupBox5", " Preview ", 240, 4, 321, 345);
    DarurIdView1 = new TDarurIdView(this);
    DarurIdView1->SetName("DarurIdView1");
    DarurIdView1->SetParent(GroupBox5);
    DarurIdView1->SetAlign(alClient);
    DarurIdView1->SetBorderStyle(bsNone);
    DarurIdView1->SetCenter(true);
    DarurIdView1->SetBackgroundStyle(iebsCropShadow);

    // OK closes the dialog through its modal result. Button1Click then prints and can keep the
    // form open if printing fails.
    Button1 = NewButton(this, "Button1", "OK", 12);
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    Button2 = NewButton(this, "Button2", "Cancel", 44);
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    Button4 = NewButton(this, "Button4", "Printer Setup", 76);
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName("PrinterSetupDialog1");

    // Handlers are bound after every edit has its starting text, so the texts set above never run
    // a preview. The two arrays pair each edit with its up-down by position, and the seventh pair
    // is the gamma.
    IEBindPrintEdits({Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7},
                     {UpDown1, UpDown2, UpDown3, UpDown4, UpDown5, UpDown6, UpDown7},
                     [this](TObject* s) { printpreview(s); },
                     [this](TEdit* e, TUDBtnType b) { incdecmargins(e, b); },
                     [this](TObject* s, TUDBtnType b) { UpDown7Click(s, b); });
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    ComboBox2->OnChange = [this](TObject* s) { ComboBox2Change(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
}

// The language is kept because SetLanguage_units, which also runs on a unit change, needs it for
// later captions. Only the first item of the unit list is translated; "Cm" stays as written.
void Tfieprnform2::SetLanguage(TMsgLanguage language) {
    Language = language;
    auto msg = [language](TMsgLanguageWords w) { return iemsg(w, language); };
    SetCaption(msg(IEMSG_PRINT));
    SetLanguage_units();
    Label1->SetCaption(msg(IEMSG_TOP));
    Label2->SetCaption(msg(IEMSG_LEFT));
    Label3->SetCaption(msg(IEMSG_RIGHT));
    Label4->SetCaption(msg(IEMSG_BOTTOM));
    GroupBox2->SetCaption(Blanked(msg(IEMSG_POSITION)));
    GroupBox5->SetCaption(Blanked(msg(IEMSG_PREVIEW)));
    GroupBox3->SetCaption(Blanked(msg(IEMSG_SIZE)));
    GroupBox4->SetCaption(Blanked(msg(IEMSG_GAMMACORRECTION)));
    // This order must match the items added to ComboBox1 in the constructor, because item i is
    // replaced by word i.
    const TMsgLanguageWords sizes[] = {IEMSG_NORMAL, IEMSG_FITTOPAGE, IEMSG_STRETCHTOPAGE, IEMSG_SPECIFIEDSIZE};
    for (int32_t i = 0; i < 4; ++i)
        ComboBox1->GetItems()->SetStrings(i, msg(sizes[i]));
    Label5->SetCaption(msg(IEMSG_WIDTH));
    Label6->SetCaption(msg(IEMSG_HEIGHT));
    Label9->SetCaption(msg(IEMSG_VALUE2));
    Button1->SetCaption(msg(IEMSG_OK));
    Button2->SetCaption(msg(IEMSG_CANCEL));
    Button4->SetCaption(msg(IEMSG_PRINTSETUP) + "...");
    GroupBox6->SetCaption(msg(IEMSG_MEASUREUNITS));
    Label10->SetCaption(msg(IEMSG_UNITS));
    ComboBox2->GetItems()->SetStrings(0, msg(IEMSG_INCHES));
}

void Tfieprnform2::SetLanguage_units() {
    // The centimetre label is the literal "Cm" whatever the language, while inches use the
    // translated word.
    const std::string unit = IEIsCm(DialogsMeasureUnit) ? "Cm" : iemsg(IEMSG_INCHES, Language);
    GroupBox1->SetCaption(" " + iemsg(IEMSG_MARGINS, Language) + " (" + unit + ") ");
    Label7->SetCaption(unit);
    Label8->SetCaption(unit);
}

// This runs on every activation. It resets the size mode to item 1 ("Fit to page") and, for a
// selectable unit, selects the list item that matches DialogsMeasureUnit. For a fixed unit it
// hides the unit group entirely.
void Tfieprnform2::FormActivate(TObject*) {
    ComboBox1->SetItemIndex(1);
    const bool selectable = DialogsMeasureUnit == ieduSelectableDefInches ||
                            DialogsMeasureUnit == ieduSelectableDefCm;
    GroupBox6->SetVisible(selectable);
    if (selectable) ComboBox2->SetItemIndex(DialogsMeasureUnit == ieduSelectableDefCm ? 1 : 0);
    printpreview(this);
}

void Tfieprnform2::ComboBox1Change(TObject*) {
    // Only "Specified size" makes the width and height matter, so the eight size controls follow
    // that single choice.
    const bool specified = ComboBox1->GetItemIndex() == iesSPECIFIEDSIZE;
    for (TControl* c : std::initializer_list<TControl*>{Label5, Edit5, Label7, Label6, Edit6, Label8, UpDown5,
                                                        UpDown6})
        c->SetEnabled(specified);
    printpreview(this);
}

// A length that is no number stays as it was typed.
void Tfieprnform2::ComboBox2Change(TObject*) {
    const TIEDialogsMeasureUnit unit =
        ComboBox2->GetItemIndex() == 1 ? ieduSelectableDefCm : ieduSelectableDefInches;
    if (unit == DialogsMeasureUnit) return;
    // The factor comes from the old unit: inches to cm multiplies by 2.54 (1 becomes 2.54), and cm
    // to inches by 1/2.54 (2.54 becomes 1). The unit is stored before any text changes. Each
    // SetText runs a preview that reads DialogsMeasureUnit, so the new numbers must be read in the
    // new unit.
    const double factor = IEIsCm(DialogsMeasureUnit) ? 0.3937007874015748 : 2.54;
    DialogsMeasureUnit = unit;
    // The gamma edit is left out because it has no unit.
    for (TEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6}) {
        const double v = IEPrintNumber(e, std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(v)) e->SetText(FloatToStr(v * factor));
    }
    SetLanguage_units();
}

// All six length arrows reach this through IEBindPrintEdits, so margins, width and height all step
// by 0.01 in the current unit.
void Tfieprnform2::incdecmargins(TEdit* Edit, TUDBtnType Button) { IEStepEdit(Edit, 0.01, Button); }

// The gamma steps by 0.1, and like the lengths it never goes below 0.
void Tfieprnform2::UpDown7Click(TObject*, TUDBtnType Button) { IEStepEdit(Edit7, 0.1, Button); }

// The preview is redrawn whether the setup dialog was confirmed or cancelled, so a change of
// printer or paper shows at once.
void Tfieprnform2::Button4Click(TObject*) {
    PrinterSetupDialog1->Execute();
    printpreview(this);
}

bool Tfieprnform2::printpreview(TObject* Sender) {
    // Without an image source there is nothing to render or print, and returning true keeps OK
    // closing the form.
    if (!io) return true;
    // The edits are listed in TIEPrintEdits field order (Left, Top, Right, Bottom, Width, Height,
    // Gamma). So Edit2, the left margin, comes before Edit1, the top margin.
    const TIEPrintChoice c = IEReadPrintChoice(PositionButtons, ComboBox1->GetItemIndex(), DialogsMeasureUnit,
                                               {Edit2, Edit1, Edit3, Edit4, Edit5, Edit6, Edit7});
    if (Sender == Button1) return IEPrintPage(io, TaskName, c);
    IEPreviewPage(io, DarurIdView1, c);
    return true;
}

// The button's modal result has already asked the form to close: a print that failed keeps it open.
void Tfieprnform2::Button1Click(TObject* Sender) {
    // Setting the modal result back to mrNone cancels the close that OK's own modal result
    // requested.
    if (!printpreview(Sender)) SetModalResult(mrNone);
}

TIEPrintChoice IEReadPrintChoice(TSpeedButton* const (&Buttons)[9], int32_t SizeIndex,
                                 TIEDialogsMeasureUnit Unit, const TIEPrintEdits& Edits) {
    TIEPrintChoice c;
    // The buttons share group index 1, so at most one is down. Index i maps to row i / 3 and
    // column i % 3; index 2, for example, gives TIEVerticalPos(0) and TIEHorizontalPos(2).
    for (int32_t i = 0; i < 9; ++i) {
        if (!Buttons[i]->GetDown()) continue;
        c.VerticalPos = TIEVerticalPos(i / 3);
        c.HorizontalPos = TIEHorizontalPos(i % 3);
    }
    // An index outside the four size modes, such as -1 for no selection, keeps the default
    // iesFITTOPAGE.
    if (SizeIndex >= iesNORMAL && SizeIndex <= iesSPECIFIEDSIZE) c.Size = TIESize(SizeIndex);
    // Centimetre lengths are divided by 2.54, so 5.08 cm becomes 2 inches. The gamma is read as
    // is.
    const double unit = IEIsCm(Unit) ? 2.54 : 1;
    c.Left = IEPrintNumber(Edits.Left, 0) / unit;
    c.Top = IEPrintNumber(Edits.Top, 0) / unit;
    c.Right = IEPrintNumber(Edits.Right, 0) / unit;
    c.Bottom = IEPrintNumber(Edits.Bottom, 0) / unit;
    c.Width = IEPrintNumber(Edits.Width, 1) / unit;
    c.Height = IEPrintNumber(Edits.Height, 1) / unit;
    c.Gamma = IEPrintNumber(Edits.Gamma, 1);
    return c;
}

double IEPrintNumber(const TEdit* Edit, double Default) {
    return double(IEStrToFloatDef(Edit->GetText(), Default));
}

bool IEIsCm(TIEDialogsMeasureUnit Unit) { return Unit == ieduCm || Unit == ieduSelectableDefCm; }

void IEStepEdit(TEdit* Edit, double Step, TUDBtnType Button) {
    // A down step never yields a negative number: 0.005 stepped down by 0.01 gives -0.005, which
    // is written as 0.
    double v = IEPrintNumber(Edit, 0) + (Button == udbNext ? Step : -Step);
    if (v < 0) v = 0;
    Edit->SetText(FloatToStr(v));
}

// The title is set before BeginDoc so the job carries it. If anything throws, Abort runs only when
// a document was actually started. The exception is then shown and answered with false rather than
// propagated.
bool IEPrintPage(TDarurIdIO* IO, const std::string& Title, const TIEPrintChoice& C) {
    TPrinter* printer = Printer();
    try {
        printer->SetTitle(Title);
        printer->BeginDoc();
        IO->PrintImage(printer->GetCanvas(), C.Left, C.Top, C.Right, C.Bottom, C.VerticalPos, C.HorizontalPos,
                       C.Size, C.Width, C.Height, C.Gamma);
        printer->EndDoc();
        return true;
    } catch (const Exception& e) {
        if (printer->GetPrinting()) printer->Abort();
        Application->ShowException(e);
        return false;
    }
}

void IEPreviewPage(TDarurIdIO* IO, TDarurIdView* View, const TIEPrintChoice& C) {
    // The printer is passed along with the view's client size, so the preview uses the current
    // printer's page while fitting the view.
    IO->PreviewPrintImage(View->GetBitmap(), View->GetClientWidth(), View->GetClientHeight(), Printer(),
                          C.Left, C.Top, C.Right, C.Bottom, C.VerticalPos, C.HorizontalPos, C.Size, C.Width,
                          C.Height, C.Gamma);
    // Update repaints the view so the freshly drawn bitmap appears at once.
    View->Update();
}

void IEBindPrintEdits(TEdit* const (&Edits)[7], TUpDown* const (&Arrows)[7], const TNotifyEvent& Preview,
                      const std::function<void(TEdit* Edit, TUDBtnType Button)>& Step,
                      const TUDClickEvent& GammaClick) {
    for (int32_t i = 0; i < 7; ++i)
        Edits[i]->OnChange = Preview;
    for (int32_t i = 0; i < 6; ++i)
        Arrows[i]->OnClick = [Step, e = Edits[i]](TObject*, TUDBtnType b) { Step(e, b); };
    Arrows[6]->OnClick = GammaClick;
}

// A 16 x 16 page outline on olive (the transparent colour) with a dark block in one of nine places.
void IEPositionGlyph(TBitmap* Glyph, int32_t Index) {
    Glyph->SetPixelFormat(pf24bit);
    Glyph->SetSize(16, 16);
    TCanvas* c = Glyph->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, 16, 16));
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetColor(clBlack);
    c->GetBrush()->SetColor(clWhite);
    c->Rectangle(2, 1, 14, 15);
    // The dark block is 3 x 4 pixels, placed 3 pixels apart per column and row. Index 8, for
    // example, gives x 10 and y 9, filling 10 to 13 and 9 to 13, which stays inside the page
    // outline drawn from 2,1 to 14,15.
    const int32_t x = 4 + 3 * (Index % 3), y = 3 + 3 * (Index / 3);
    c->GetBrush()->SetColor(clNavy);
    c->FillRect(Rect(x, y, x + 3, y + 4));
}

void IECreatePositionButtons(TForm* Form, TWinControl* Parent, TSpeedButton* (&Buttons)[9],
                             const TNotifyEvent& Click) {
    for (int32_t i = 0; i < 9; ++i) {
        auto* b = new TSpeedButton(Form);
        b->SetName("SpeedButton" + std::to_string(i + 1));
        b->SetParent(Parent);
        TBitmap glyph;
        IEPositionGlyph(&glyph, i);
        b->SetGlyph(&glyph);
        // A shared group index makes the nine buttons behave as radio buttons, so pressing one
        // releases the others.
        b->SetGroupIndex(1);
        b->OnClick = Click;
        Buttons[i] = b;
    }
    // The centre button, index 4, starts down, matching TIEPrintChoice's default centre placement.
    Buttons[4]->SetDown(true);
}
