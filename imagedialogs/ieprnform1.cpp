// The full-window print preview, laid out in code: one row of tool bar controls above the preview.
#include "imagedialogs/ieprnform1.h"

#include "imagedialogs/ieprnform2.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Every tool bar control goes on the same row, 3 pixels down and 22 high. The form owns it, so
// freeing the form frees the control, while Parent is where it shows.
template <typename T>
T* Place(TForm* Form, TWinControl* Parent, const char* Name, int32_t Left, int32_t Width,
         const std::string& Hint) {
    auto* c = new T(Form);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(Left, 3, Width, 22);
    c->SetHint(Hint);
    return c;
}

// An edit with its up-down (not bound to it) from Left on; the next free place is returned in Left.
TEdit* NewEdit(TForm* Form, TPanel* Bar, const char* Name, const char* Text, const char* Hint,
               const char* UpDownName, int32_t Position, TUpDown*& UpDown, int32_t& Left) {
    // The edit takes 41 pixels and its up-down the next 15, which is 56 in all. Left moves on by
    // 60, leaving a 4-pixel gap: starting at 4, the edit spans 4..45, the up-down 45..60, and the
    // next control starts at 64.
    auto* e = Place<TEdit>(Form, Bar, Name, Left, 41, Hint);
    e->SetText(Text);
    UpDown = Place<TUpDown>(Form, Bar, UpDownName, Left + 41, 15, "");
    // The up-down only reports clicks here; its range of -10000..10000 and its position do not
    // limit the edit's text.
    UpDown->SetMin(-10000);
    UpDown->SetMax(10000);
    UpDown->SetPosition(Position);
    Left += 60;
    return e;
}

// The item goes into Parent's list, so the File menu's items appear in the order they are created.
TMenuItem* NewMenuItem(TForm* Form, TMenuItem* Parent, const char* Name, const char* Caption) {
    auto* item = new TMenuItem(Form);
    item->SetName(Name);
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
}

// A printer (a grey box with paper in it) on olive, the transparent colour; Setup adds a page beside it.
void PrinterGlyph(TBitmap* Glyph, bool Setup) {
    // Olive fills the whole 16×16 picture before anything is drawn, so a glyph never keeps pixels
    // from an earlier drawing in the same bitmap.
    Glyph->SetPixelFormat(pf24bit);
    Glyph->SetSize(16, 16);
    TCanvas* c = Glyph->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, 16, 16));
    c->GetPen()->SetColor(clBlack);
    c->GetBrush()->SetColor(clWhite);
    // The paper is drawn first so the body, which starts on row 7, covers the paper's bottom edge.
    c->Rectangle(4, 1, 12, 8);
    c->GetBrush()->SetColor(clSilver);
    c->Rectangle(1, 7, 15, 14);
    if (!Setup) return;
    // The yellow page covers the body's lower right corner and runs to the picture's edge.
    c->GetBrush()->SetColor(clYellow);
    c->Rectangle(9, 9, 16, 16);
}

} // namespace

tfieprnform1::tfieprnform1(TComponent* AOwner) : TForm(AOwner) {
    SetName("fieprnform1");
    SetCaption("Print");
    SetPosition(poScreenCenter);
    GetFont()->SetName("Arial");
    // The 854×534 bounds are the size to go back to when the maximised window is restored; the
    // current left and top are kept.
    SetBounds(GetLeft(), GetTop(), 854, 534);
    SetWindowState(wsMaximized);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetCaption("");
    Panel1->SetHeight(28);
    Panel1->SetAlign(alTop);
    Panel1->SetShowHint(true);

    // Left follows the row from left to right. The four margin edits end at 244 and the combo box
    // takes 105 plus a 4-pixel gap, so Left reaches 353. Width and height bring it to 473, the
    // nine position buttons of 23 pixels each to 680, then 684. Gamma brings it to 744, so the
    // buttons sit at 744, 767 and 794.
    int32_t left = 4;
    Edit1 = NewEdit(this, Panel1, "Edit1", "1", "Left Margin", "UpDown1", 1, UpDown1, left);
    Edit2 = NewEdit(this, Panel1, "Edit2", "1", "Top Margin", "UpDown2", 1, UpDown2, left);
    Edit3 = NewEdit(this, Panel1, "Edit3", "1", "Right Margin", "UpDown3", 1, UpDown3, left);
    Edit4 = NewEdit(this, Panel1, "Edit4", "1", "Bottom Margin", "UpDown4", 1, UpDown4, left);
    ComboBox1 = Place<TComboBox>(this, Panel1, "ComboBox1", left, 105, "Location/size");
    ComboBox1->SetStyle(csDropDownList);
    for (const char* item : {"Normal", "Fit to page", "Stretch to page", "Specified size"})
        ComboBox1->GetItems()->Add(item);
    left += 109;
    Edit5 = NewEdit(this, Panel1, "Edit5", "6", "Width", "UpDown5", 6, UpDown5, left);
    Edit6 = NewEdit(this, Panel1, "Edit6", "4", "Height", "UpDown6", 4, UpDown6, left);
    // Width and height stay disabled until ComboBox1Change sees the item that equals
    // iesSPECIFIEDSIZE.
    for (TControl* c : std::initializer_list<TControl*>{Edit5, Edit6, UpDown5, UpDown6})
        c->SetEnabled(false);
    // Clicking a position button redraws the preview. The loop below places the first nine buttons
    // and gives them hints in rows: top, center, bottom, each from left to right.
    IECreatePositionButtons(this, Panel1, PositionButtons, [this](TObject* s) { PrintPreview(s); });
    const char* const hints[] = {"Top Left",    "Top Center",  "Top Right",     "Center Left", "Center",
                                 "Center Right", "Bottom Left", "Bottom Center", "Bottom Right"};
    for (int32_t i = 0; i < 9; ++i) {
        PositionButtons[i]->SetBounds(left, 3, 23, 22);
        PositionButtons[i]->SetHint(hints[i]);
        left += 23;
    }
    left += 4;
    Edit7 = NewEdit(this, Panel1, "Edit7", "1", "Gamma Correction", "UpDown7", 1, UpDown7, left);
    SpeedButton10 = Place<TSpeedButton>(this, Panel1, "SpeedButton10", left, 23, "Print Setup");
    SpeedButton11 = Place<TSpeedButton>(this, Panel1, "SpeedButton11", left + 23, 23, "Print");
    SpeedButton12 = Place<TSpeedButton>(this, Panel1, "SpeedButton12", left + 50, 60, "Close");
    SpeedButton12->SetCaption("&Close");
    // One bitmap serves both glyphs. PrinterGlyph repaints all of it, so the print glyph keeps
    // nothing of the setup glyph's yellow page.
    TBitmap glyph;
    PrinterGlyph(&glyph, true);
    SpeedButton10->SetGlyph(&glyph);
    PrinterGlyph(&glyph, false);
    SpeedButton11->SetGlyph(&glyph);

    // The view fills all the client area below the tool bar and holds the focus from the start.
    DarurIdView1 = new TDarurIdView(this);
    DarurIdView1->SetName("DarurIdView1");
    DarurIdView1->SetParent(this);
    DarurIdView1->SetAlign(alClient);
    DarurIdView1->SetBorderStyle(bsNone);
    DarurIdView1->SetCenter(true);
    DarurIdView1->SetBackgroundStyle(iebsCropShadow);
    DarurIdView1->SetMouseInteract(TIEMouseInteract{miZoom, miScroll});
    DarurIdView1->SetCursor(crIEZoomIn);
    SetActiveControl(DarurIdView1);

    // The File menu repeats the tool bar's Print, Print Setup and Close, with a separator before
    // Close, and the handlers below give each pair the same action.
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    File1 = NewMenuItem(this, MainMenu1->GetItems(), "File1", "&File");
    Print1 = NewMenuItem(this, File1, "Print1", "&Print...");
    PrintSetup1 = NewMenuItem(this, File1, "PrintSetup1", "P&rint Setup...");
    N1 = NewMenuItem(this, File1, "N1", "-");
    Exit1 = NewMenuItem(this, File1, "Exit1", "&Close");
    SetMenu(MainMenu1);
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName("PrinterSetupDialog1");

    // The edits and up-downs are passed in matching order, together with the preview refresh,
    // incdecmargins (steps of 0.01) and UpDown7Click (steps of 0.1 on Edit7).
    IEBindPrintEdits({Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7},
                     {UpDown1, UpDown2, UpDown3, UpDown4, UpDown5, UpDown6, UpDown7},
                     [this](TObject* s) { PrintPreview(s); },
                     [this](TEdit* e, TUDBtnType b) { incdecmargins(e, b); },
                     [this](TObject* s, TUDBtnType b) { UpDown7Click(s, b); });
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    SpeedButton10->OnClick = [this](TObject* s) { SpeedButton10Click(s); };
    PrintSetup1->OnClick = [this](TObject* s) { SpeedButton10Click(s); };
    SpeedButton11->OnClick = [this](TObject* s) { Print1Click(s); };
    Print1->OnClick = [this](TObject* s) { Print1Click(s); };
    SpeedButton12->OnClick = [this](TObject* s) { SpeedButton12Click(s); };
    Exit1->OnClick = [this](TObject* s) { SpeedButton12Click(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
}

// The hints are set again in the same order as in the constructor; the nine place words follow the
// position buttons' row order.
void tfieprnform1::SetLanguage(TMsgLanguage language) {
    auto msg = [language](TMsgLanguageWords w) { return iemsg(w, language); };
    SetCaption(msg(IEMSG_PRINT));
    Print1->SetCaption(msg(IEMSG_PRINT));
    PrintSetup1->SetCaption(msg(IEMSG_PRINTSETUP) + "...");
    Exit1->SetCaption(msg(IEMSG_CLOSE2));
    SpeedButton12->SetCaption(msg(IEMSG_CLOSE2));
    Edit1->SetHint(msg(IEMSG_LEFTMARGIN));
    Edit2->SetHint(msg(IEMSG_TOPMARGIN));
    Edit3->SetHint(msg(IEMSG_RIGHTMARGIN));
    Edit4->SetHint(msg(IEMSG_BOTTOMMARGIN));
    ComboBox1->SetHint(msg(IEMSG_LOCATIONSIZE));
    Edit5->SetHint(msg(IEMSG_WIDTH));
    Edit6->SetHint(msg(IEMSG_HEIGHT));
    const TMsgLanguageWords places[] = {IEMSG_TOPLEFT,    IEMSG_TOPCENTER,  IEMSG_TOPRIGHT,
                                        IEMSG_CENTERLEFT, IEMSG_CENTER,     IEMSG_CENTERRIGHT,
                                        IEMSG_BOTTOMLEFT, IEMSG_BOTTOMCENTER, IEMSG_BOTTOMRIGHT};
    for (int32_t i = 0; i < 9; ++i)
        PositionButtons[i]->SetHint(msg(places[i]));
    Edit7->SetHint(msg(IEMSG_GAMMACORRECTION));
    SpeedButton10->SetHint(msg(IEMSG_PRINTSETUP));
    SpeedButton11->SetHint(msg(IEMSG_PRINT));
}

// Each activation selects item 1, "Fit to page", and then draws the preview.
void tfieprnform1::FormActivate(TObject*) {
    ComboBox1->SetItemIndex(1);
    PrintPreview(this);
}

// Every resize redraws the preview; PrintPreview does nothing while the form is under 100 pixels
// either way.
void tfieprnform1::FormResize(TObject*) { PrintPreview(this); }

void tfieprnform1::ComboBox1Change(TObject*) {
    const bool specified = ComboBox1->GetItemIndex() == iesSPECIFIEDSIZE;
    for (TControl* c : std::initializer_list<TControl*>{Edit5, Edit6, UpDown5, UpDown6})
        c->SetEnabled(specified);
    PrintPreview(this);
}

void tfieprnform1::incdecmargins(TEdit* Edit, TUDBtnType Button) { IEStepEdit(Edit, 0.01, Button); }

void tfieprnform1::UpDown7Click(TObject*, TUDBtnType Button) { IEStepEdit(Edit7, 0.1, Button); }

// The preview is redrawn whatever the dialog returns, since the printer or paper may have changed.
void tfieprnform1::SpeedButton10Click(TObject*) {
    PrinterSetupDialog1->Execute();
    PrintPreview(this);
}

// Printing leaves the form open, from the menu as from the tool bar.
void tfieprnform1::Print1Click(TObject*) { PrintPreview(SpeedButton11); }

// The modal result closes the form when it is shown modally.
void tfieprnform1::SpeedButton12Click(TObject*) { SetModalResult(mrOk); }

// Each margin edit sets the margin its hint names.
bool tfieprnform1::PrintPreview(TObject* Sender) {
    // With no io, or with a form too small to preview in, nothing is drawn or printed and the
    // answer is true.
    if (!io || GetWidth() < 100 || GetHeight() < 100) return true;
    // Every call reads the whole choice afresh from the position buttons, the combo box's item,
    // DialogsMeasureUnit and the seven edits.
    const TIEPrintChoice c = IEReadPrintChoice(PositionButtons, ComboBox1->GetItemIndex(), DialogsMeasureUnit,
                                               {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7});
    // Only SpeedButton11 as Sender prints, and then the answer is IEPrintPage's result.
    // Print1Click passes that button, so the menu prints too; every other sender only redraws the
    // preview.
    if (Sender == SpeedButton11) return IEPrintPage(io, TaskName, c);
    IEPreviewPage(io, DarurIdView1, c);
    return true;
}
