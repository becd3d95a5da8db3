// The processing preview dialog's window, built in code: the common area, the twelve pages, the
// bindings of their events, and the captions SetLanguage gives them.
#include <string>

#include "imagecore/Iewords.h"
#include "imagedialogs/HSVBox.h"
#include "imagedialogs/HistogramBox.h"
#include "imagedialogs/Previews.h"
#include "imagedialogs/RulerBox.h"
#include "imageio/DarurIdIO.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// A component of the form, named, on Parent at the given bounds.
template <typename T>
T* Place(TForm* Form, TWinControl* Parent, const char* Name, int32_t X, int32_t Y, int32_t W, int32_t H) {
    // Form is passed to the constructor as owner, and Parent decides which control it is drawn
    // inside. The bounds are in Parent's client coordinates, so a control placed on a group box at
    // (10, 22) sits 10 pixels from the group's left edge, not the form's.
    auto* c = new T(Form);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(X, Y, W, H);
    return c;
}

// Every label is given a fixed 90 by 13 box. Wider or narrower captions are set afterwards with
// SetWidth, as Label25 and the four "0"/"255" labels on the Equalization page do.
TLabel* NewLabel(TForm* Form, TWinControl* Parent, const char* Name, const char* Caption, int32_t X,
                 int32_t Y) {
    auto* l = Place<TLabel>(Form, Parent, Name, X, Y, 90, 13);
    l->SetCaption(Caption);
    return l;
}

// Edits are 21 pixels high and 41 wide unless W says otherwise. AttachUpDown uses this width to
// put the arrows flush against the edit's right edge.
TEdit* NewEdit(TForm* Form, TWinControl* Parent, const char* Name, const char* Text, int32_t X, int32_t Y,
               int32_t W = 41) {
    auto* e = Place<TEdit>(Form, Parent, Name, X, Y, W, 21);
    e->SetText(Text);
    return e;
}

// An up-down beside Edit that writes its position into it, named after the edit ("Edit8" -> "UpDown8").
TUpDown* AttachUpDown(TForm* Form, TEdit* Edit, int32_t Min, int32_t Max, int32_t Increment,
                      int32_t Position) {
    // The suffix is taken from the first digit to the end of the name, so every edit passed here
    // must have a digit in its name. Each one in this form does: "Edit20" gives "20" and the name
    // "UpDown20", so every up-down gets its own component name.
    const std::string name = "UpDown" + Edit->GetName().substr(Edit->GetName().find_first_of("0123456789"));
    // The arrows take the edit's top and height, 15 pixels wide, starting at its right edge. Edit8
    // at x 10, width 41 gets its up-down at x 51.
    auto* u = Place<TUpDown>(Form, Edit->GetParent(), name.c_str(), Edit->GetLeft() + Edit->GetWidth(),
                             Edit->GetTop(), 15, Edit->GetHeight());
    u->SetMin(Min);
    u->SetMax(Max);
    u->SetIncrement(Increment);
    u->SetPosition(Position);
    // Associating the edit is what makes the up-down write its position into the edit's text.
    // Position is set first so the initial number matches the text NewEdit gave, for example "1"
    // for the centre filter cell.
    u->SetAssociate(Edit);
    return u;
}

// Track bars are 30 pixels high. Frequency is the spacing of tick marks in position units: 10 on
// the slider pages, 500 on the Rotate page.
TTrackBar* NewTrackBar(TForm* Form, TWinControl* Parent, const char* Name, int32_t X, int32_t Y, int32_t W,
                       int32_t Min, int32_t Max, int32_t Frequency) {
    auto* t = Place<TTrackBar>(Form, Parent, Name, X, Y, W, 30);
    t->SetMin(Min);
    t->SetMax(Max);
    t->SetFrequency(Frequency);
    t->SetTickMarks(tmBottomRight);
    return t;
}

// SetPageControl appends the sheet to Pages. The tabs therefore appear in the order the
// Build...Page methods run, not in the order of the TabSheet numbers.
TTabSheet* NewPage(TForm* Form, TPageControl* Pages, const char* Name, const char* Caption) {
    auto* p = new TTabSheet(Form);
    p->SetName(Name);
    p->SetPageControl(Pages);
    p->SetCaption(Caption);
    return p;
}

TGroupBox* NewGroup(TForm* Form, TWinControl* Parent, const char* Name, const char* Caption, int32_t X,
                    int32_t Y, int32_t W, int32_t H) {
    auto* g = Place<TGroupBox>(Form, Parent, Name, X, Y, W, H);
    g->SetCaption(Caption);
    return g;
}

// A lowered panel holding a colour box that fills it.
THSVBox* NewColourBox(TForm* Form, TWinControl* Parent, TPanel*& Panel, const char* PanelName,
                      const char* BoxName, int32_t X, int32_t Y, int32_t W, int32_t H) {
    // Panel is an out-parameter so the caller's member field receives the panel as well as the
    // returned box. The caption is emptied so no text shows behind the box.
    Panel = Place<TPanel>(Form, Parent, PanelName, X, Y, W, H);
    Panel->SetBevelOuter(bvLowered);
    Panel->SetCaption("");
    auto* box = Place<THSVBox>(Form, Panel, BoxName, 0, 0, W, H);
    // The box is first given the panel's full W by H. alClient then keeps it filling the panel if
    // the panel is resized.
    box->SetAlign(alClient);
    return box;
}

TSpeedButton* NewToggle(TForm* Form, TWinControl* Parent, const char* Name, int32_t Group, int32_t X,
                        int32_t Y, int32_t W, int32_t H) {
    auto* b = Place<TSpeedButton>(Form, Parent, Name, X, Y, W, H);
    // A nonzero GroupIndex with AllowAllUp makes the speed button a sticky toggle that stays down
    // until clicked again. The buttons in this form use group indexes 2, 1, 5 and 6, one each, so
    // none of them pushes another up.
    b->SetGroupIndex(Group);
    b->SetAllowAllUp(true);
    return b;
}

// Buttons default to 75 by 25. Button6 (21 wide) and the OK, Cancel and Preview buttons (87 by 23)
// pass their own sizes.
TButton* NewButton(TForm* Form, TWinControl* Parent, const char* Name, const char* Caption, int32_t X,
                   int32_t Y, int32_t W = 75, int32_t H = 25) {
    auto* b = Place<TButton>(Form, Parent, Name, X, Y, W, H);
    b->SetCaption(Caption);
    return b;
}

// The two looks of a toggle's glyph, side by side: Pattern's 'X' pixels drawn in black on the up frame
// and in navy on the down frame; the bottom-left pixel's colour (olive) is transparent.
std::unique_ptr<TBitmap> ToggleGlyph(const char* const* Pattern, int32_t Size) {
    // The bitmap holds two frames of Size by Size, side by side. With Size 16 it is 32 by 16, and
    // the pattern's cell at column x, row y is painted at (x, y) on the up frame and at (16 + x,
    // y) on the down frame.
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetPixelFormat(pf24bit);
    glyph->SetSize(2 * Size, Size);
    TCanvas* c = glyph->GetCanvas();
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, 2 * Size, Size));
    // Pattern must have Size rows of at least Size characters each. Every table below is 16 rows
    // of 16.
    for (int32_t frame = 0; frame < 2; ++frame)
        for (int32_t y = 0; y < Size; ++y)
            for (int32_t x = 0; x < Size; ++x)
                if (Pattern[y][x] == 'X') c->SetPixels(frame * Size + x, y, frame ? clNavy : clBlack);
    return glyph;
}

// A padlock, closed.
constexpr const char* kLockGlyph[] = {
    "................", "................", "......XXXX......", ".....X....X.....",
    "....X......X....", "....X......X....", "....X......X....", "...XXXXXXXXXX...",
    "...X........X...", "...X...XX...X...", "...X...XX...X...", "...X....X...X...",
    "...X........X...", "...XXXXXXXXXX...", "................", "................",
};
// Two triangles mirrored about an axis: horizontal, then vertical.
constexpr const char* kFlipHorGlyph[] = {
    "................", "................", ".......X........", "..X....X....X...",
    "..XX...X...XX...", "..XXX..X..XXX...", "..XXXX.X.XXXX...", "..XXXXXXXXXXX...",
    "..XXXX.X.XXXX...", "..XXX..X..XXX...", "..XX...X...XX...", "..X....X....X...",
    ".......X........", "................", "................", "................",
};
constexpr const char* kFlipVerGlyph[] = {
    "................", "................", "..XXXXXXXXXXX...", "...XXXXXXXXX....",
    "....XXXXXXX.....", ".....XXXXX......", "......XXX.......", ".XXXXXXXXXXXXX..",
    "......XXX.......", ".....XXXXX......", "....XXXXXXX.....", "...XXXXXXXXX....",
    "..XXXXXXXXXXX...", "................", "................", "................",
};

void SetGlyph(TSpeedButton* Button, const char* const* Pattern) {
    // NumGlyphs 2 tells the button that its bitmap is two equal images side by side. This matches
    // the up and down frames ToggleGlyph draws.
    Button->SetGlyph(ToggleGlyph(Pattern, 16).get());
    Button->SetNumGlyphs(2);
}

// One row of a slider page: a label for an edit beside a track bar, and the bar's range.
struct SliderRow {
    // The fields are addresses of the form's own member pointers. PlaceSliderRows writes each new
    // label, edit and bar through them, so the caller's fields are filled without return values.
    TLabel** Label;
    const char* LabelName;
    const char* Caption;
    TEdit** Edit;
    const char* EditName;
    TTrackBar** Bar;
    const char* BarName;
    int32_t Min, Max;
};

// Rows from Top, Step pixels apart, the track bars from BarLeft and BarWidth wide, ticks every 10.
void PlaceSliderRows(TForm* Form, TTabSheet* Page, int32_t Top, int32_t Step, int32_t BarLeft,
                     int32_t BarWidth, std::initializer_list<SliderRow> Rows) {
    // Each row puts its label 4 pixels below y and its track bar 4 pixels above y, to line up with
    // the edit at y. With Top 8 and Step 50 on the Contrast page, the edits sit at 8 and 58, the
    // labels at 12 and 62, and the bars at 4 and 54.
    int32_t y = Top;
    for (const SliderRow& r : Rows) {
        *r.Label = NewLabel(Form, Page, r.LabelName, r.Caption, 8, y + 4);
        *r.Edit = NewEdit(Form, Page, r.EditName, "0", 96, y);
        *r.Bar = NewTrackBar(Form, Page, r.BarName, BarLeft, y - 4, BarWidth, r.Min, r.Max, 10);
        (*r.Label)->SetFocusControl(*r.Edit);
        y += Step;
    }
}

// The change event of every control of a group goes to one handler.
template <typename C> void Bind(std::initializer_list<C*> Controls, const TNotifyEvent& Handler) {
    // Handler is assigned to each control in turn, so every control in the list runs the same
    // lambda. Only the Sender argument tells the handler which control changed.
    for (C* c : Controls)
        c->OnChange = Handler;
}

} // namespace

// Builds the whole dialog in one pass. The common area and the file dialogs come first, then the
// twelve pages, then the spectrum processor that needs the FFT page's view, and finally the form,
// view and button events.
void TfPreviews::BuildForm() {
    SetCaption("Previews");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(521);
    SetClientHeight(390);
    // A negative font height sets the character height in pixels (11 here) rather than the cell
    // height.
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetHeight(-11);

    Label1 = NewLabel(this, this, "Label1", "Source:", 8, 1);
    Label2 = NewLabel(this, this, "Label2", "Result:", 231, 1);
    DarurId1 = Place<TDarurIdView>(this, this, "DarurId1", 9, 17, 191, 135);
    DarurId1->SetCursor(crIEHand);
    DarurId1->SetCenter(true);
    // Only the source view gets zoom and scroll on the mouse. The result view gets no
    // MouseInteract here; its mouse events are bound to a handler further down.
    DarurId1->SetMouseInteract(TIEMouseInteract{miZoom, miScroll});
    DarurId2 = Place<TDarurIdView>(this, this, "DarurId2", 233, 17, 191, 135);
    DarurId2->SetCursor(crIECross);
    DarurId2->SetCenter(true);
    Button6 = NewButton(this, this, "Button6", "<<", 206, 65, 21, 25);
    Button6->SetHint("Copy Result to Source");
    Button6->SetShowHint(true);
    // Default makes Enter click OK, and ModalResult mrOk ends a ShowModal with that result after
    // Button1Click has run. Cancel on Button2 does the same for Esc with mrCancel.
    Button1 = NewButton(this, this, "Button1", "OK", 432, 15, 87, 23);
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    Button2 = NewButton(this, this, "Button2", "Cancel", 432, 44, 87, 23);
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    Button3 = NewButton(this, this, "Button3", "&Preview", 432, 76, 87, 23);
    // The lock toggle uses group 2, so it stays down while the preview is locked and comes up on
    // the next click.
    SpeedButton1 = NewToggle(this, this, "SpeedButton1", 2, 432, 109, 25, 25);
    SetGlyph(SpeedButton1, kLockGlyph);
    SpeedButton1->SetHint("Lock preview");
    SpeedButton1->SetShowHint(true);
    // The page control starts at y 161, below the two views, which end at 17 + 135 = 152. Its tabs
    // are drawn along the bottom edge.
    PageControl1 = Place<TPageControl>(this, this, "PageControl1", 8, 161, 420, 225);
    PageControl1->SetTabPosition(tpBottom);
    PageControl1->SetHotTrack(true);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName("OpenDialog1");
    OpenDialog1->SetDefaultExt("flt");
    OpenDialog1->SetFilter("Filter (*.flt)|*.flt");
    // Loading requires the file to exist. The save dialog below leaves out ofFileMustExist so that
    // a new file name can be typed.
    OpenDialog1->SetOptions(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});
    OpenDialog1->SetTitle("Load filter");
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetName("SaveDialog1");
    SaveDialog1->SetDefaultExt("flt");
    SaveDialog1->SetFilter("Filter (*.flt)|*.flt");
    SaveDialog1->SetOptions(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofEnableSizing});
    SaveDialog1->SetTitle("Save filter");

    // The call order is the tab order: Contrast, HSV, HSL, RGB, User filter, Equalization, Bump
    // map, Lens, Wave, Morph filters, Rotate, FFT. It is also the order in which the members these
    // methods assign become valid.
    BuildContrastPage();
    BuildHSVPage();
    BuildHSLPage();
    BuildRGBPage();
    BuildUserFilterPage();
    BuildEqualizationPage();
    BuildBumpMapPage();
    BuildLensPage();
    BuildWavePage();
    BuildMorphPage();
    BuildRotatePage();
    BuildFFTPage();

    // The processing component that shows the spectrum in DarurIdView1.
    DarurIdProc2 = new TDarurIdProc(this);
    DarurIdProc2->SetName("DarurIdProc2");
    // DarurIdView1 is created only by BuildFFTPage, so this attachment must come after the page
    // builders have run.
    DarurIdProc2->SetAttachedDarurId(DarurIdView1);
    DarurIdProc2->SetReBackground(clBtnFace);
    // The processor's progress reports, a sender and a percentage, are forwarded unchanged to
    // DarurIdProc2Progress.
    DarurIdProc2->OnProgress = [this](TObject* Sender, int32_t per) { DarurIdProc2Progress(Sender, per); };
    DarurIdProc2->GetPreviewFont()->SetName("MS Sans Serif");
    DarurIdProc2->GetPreviewFont()->SetHeight(-11);

    // The form and control events are bound only after every control above exists.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    DarurId1->OnViewChange = [this](TObject* Sender, int32_t Change) { DarurId1ViewChange(Sender, Change); };
    // One lambda serves both mouse events, so DarurId2MouseUp runs on press as well as on release,
    // with the same arguments in both cases.
    auto mouse = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
        DarurId2MouseUp(Sender, Button, Shift, X, Y);
    };
    DarurId2->OnMouseDown = mouse;
    DarurId2->OnMouseUp = mouse;
    Button6->OnClick = [this](TObject* Sender) { Button6Click(Sender); };
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button3->OnClick = [this](TObject* Sender) { Button3Click(Sender); };
    SpeedButton1->OnClick = [this](TObject* Sender) { SpeedButton1Click(Sender); };
    PageControl1->OnChange = [this](TObject* Sender) { PageControl1Change(Sender); };
}

void TfPreviews::BuildContrastPage() {
    TabSheet1 = NewPage(this, PageControl1, "TabSheet1", "Contrast");
    // Two sliders from -100 to 100, 50 pixels apart. Their 250-pixel bars run from x 150 to 400,
    // inside the 420-wide page control.
    PlaceSliderRows(
        this, TabSheet1, 8, 50, 150, 250,
        {{&Label3, "Label3", "&Contrast:", &Edit1, "Edit1", &TrackBar1, "TrackBar1", -100, 100},
         {&Label22, "Label22", "&Brightness:", &Edit21, "Edit21", &TrackBar12, "TrackBar12", -100, 100}});
    // Both edits share Edit1Change and both bars share TrackBar1Change, so those handlers must use
    // Sender to tell contrast from brightness.
    Bind<TEdit>({Edit1, Edit21}, [this](TObject* Sender) { Edit1Change(Sender); });
    Bind<TTrackBar>({TrackBar1, TrackBar12}, [this](TObject* Sender) { TrackBar1Change(Sender); });
}

void TfPreviews::BuildHSVPage() {
    TabSheet5 = NewPage(this, PageControl1, "TabSheet5", "HSV");
    // Rows are 32 apart from y 4, and the bars are 140 wide from x 140, ending at 280. That leaves
    // room for the two colour boxes at x 290. Hue spans -180 to 180, the other two -100 to 100.
    PlaceSliderRows(
        this, TabSheet5, 4, 32, 140, 140,
        {{&Label10, "Label10", "&Hue (H):", &Edit19, "Edit19", &TrackBar9, "TrackBar9", -180, 180},
         {&Label11, "Label11", "&Saturation (S):", &Edit18, "Edit18", &TrackBar10, "TrackBar10", -100, 100},
         {&Label12, "Label12", "&Value (V):", &Edit17, "Edit17", &TrackBar11, "TrackBar11", -100, 100}});
    Label13 = NewLabel(this, TabSheet5, "Label13", "Base color:", 290, 2);
    // The base colour box sits above the new colour box. Each is 112 by 76 inside its own lowered
    // panel, at y 16 and y 110.
    HSVBox3 = NewColourBox(this, TabSheet5, Panel3, "Panel3", "HSVBox3", 290, 16, 112, 76);
    Label14 = NewLabel(this, TabSheet5, "Label14", "New color:", 290, 96);
    HSVBox1 = NewColourBox(this, TabSheet5, Panel1, "Panel1", "HSVBox1", 290, 110, 112, 76);
    Bind<TEdit>({Edit19, Edit18, Edit17}, [this](TObject* Sender) { Edit19Change(Sender); });
    Bind<TTrackBar>({TrackBar9, TrackBar10, TrackBar11},
                    [this](TObject* Sender) { TrackBar9Change(Sender); });
    // Both colour boxes report their changes to the same handler.
    Bind<THSVBox>({HSVBox3, HSVBox1}, [this](TObject* Sender) { HSVBox3Change(Sender); });
}

void TfPreviews::BuildHSLPage() {
    // The same layout as the Contrast page, but with three rows 40 apart, at y 8, 48 and 88.
    TabSheet2 = NewPage(this, PageControl1, "TabSheet2", "HSL");
    PlaceSliderRows(
        this, TabSheet2, 8, 40, 150, 250,
        {{&Label4, "Label4", "&Hue (H):", &Edit4, "Edit4", &TrackBar2, "TrackBar2", -180, 180},
         {&Label5, "Label5", "&Saturation (S):", &Edit2, "Edit2", &TrackBar3, "TrackBar3", -100, 100},
         {&Label6, "Label6", "&Luminosity (L):", &Edit3, "Edit3", &TrackBar5, "TrackBar5", -100, 100}});
    Bind<TEdit>({Edit4, Edit2, Edit3}, [this](TObject* Sender) { Edit4Change(Sender); });
    Bind<TTrackBar>({TrackBar2, TrackBar3, TrackBar5}, [this](TObject* Sender) { TrackBar2Change(Sender); });
}

void TfPreviews::BuildRGBPage() {
    TabSheet3 = NewPage(this, PageControl1, "TabSheet3", "RGB");
    // RGB offsets span -255 to 255 per channel, wider than the ±100 of the other slider pages.
    PlaceSliderRows(this, TabSheet3, 8, 40, 150, 250,
                    {{&Label7, "Label7", "&Red (R):", &Edit7, "Edit7", &TrackBar6, "TrackBar6", -255, 255},
                     {&Label8, "Label8", "&Green (G):", &Edit6, "Edit6", &TrackBar7, "TrackBar7", -255, 255},
                     {&Label9, "Label9", "&Blue (B):", &Edit5, "Edit5", &TrackBar8, "TrackBar8", -255, 255}});
    Bind<TEdit>({Edit7, Edit6, Edit5}, [this](TObject* Sender) { Edit7Change(Sender); });
    Bind<TTrackBar>({TrackBar6, TrackBar7, TrackBar8}, [this](TObject* Sender) { TrackBar6Change(Sender); });
}

void TfPreviews::BuildUserFilterPage() {
    TabSheet4 = NewPage(this, PageControl1, "TabSheet4", "User filter");
    GroupBox1 = NewGroup(this, TabSheet4, "GroupBox1", " Filter values", 8, 4, 200, 180);
    // By Tag: the top row, the middle row, the bottom row.
    const char* names[9] = {"Edit8",  "Edit11", "Edit14", "Edit9", "Edit12",
                            "Edit15", "Edit10", "Edit13", "Edit16"};
    for (int32_t tag = 0; tag < 9; ++tag) {
        // Column is tag % 3 and row is tag / 3, 62 and 30 pixels apart. Tag 5 ("Edit15") lands in
        // column 2, row 1, at x 10 + 124 = 134, y 50, with its up-down at 175. Only the centre
        // cell, tag 4, starts at "1"; the other eight start at "0".
        TEdit* e = NewEdit(this, GroupBox1, names[tag], tag == 4 ? "1" : "0", 10 + (tag % 3) * 62,
                           20 + (tag / 3) * 30);
        e->SetTag(tag);
        // Each cell's up-down spans -100 to 100 in steps of 1. Its starting position repeats the
        // text chosen just above, so the centre starts at 1.
        AttachUpDown(this, e, -100, 100, 1, tag == 4 ? 1 : 0);
        // FilterEdits is indexed by Tag. The ten edits, including the divisor at 9, each carry a
        // distinct Tag from 0 to 9 equal to their slot.
        FilterEdits[size_t(tag)] = e;
    }
    // These assignments make the named fields refer to the same controls as FilterEdits. Edit8,
    // Edit11 and Edit14 form the top row, and Edit10, Edit13 and Edit16 the bottom row.
    Edit8 = FilterEdits[0], Edit11 = FilterEdits[1], Edit14 = FilterEdits[2];
    Edit9 = FilterEdits[3], Edit12 = FilterEdits[4], Edit15 = FilterEdits[5];
    Edit10 = FilterEdits[6], Edit13 = FilterEdits[7], Edit16 = FilterEdits[8];
    Label15 = NewLabel(this, GroupBox1, "Label15", "Divisor:", 10, 118);
    // The divisor sits at y 114, below the third row of cells, which ends at 80 + 21 = 101.
    Edit20 = NewEdit(this, GroupBox1, "Edit20", "0", 72, 114);
    Edit20->SetTag(9);
    AttachUpDown(this, Edit20, -100, 100, 1, 0);
    FilterEdits[9] = Edit20;
    Button4 = NewButton(this, GroupBox1, "Button4", "&Load", 10, 146, 80, 25);
    Button5 = NewButton(this, GroupBox1, "Button5", "&Save", 100, 146, 80, 25);
    GroupBox3 = NewGroup(this, TabSheet4, "GroupBox3", " Presets", 216, 4, 186, 180);
    ListBox1 = Place<TListBox>(this, GroupBox3, "ListBox1", 10, 18, 166, 154);
    // The presets are listed in this fixed order, which the ListBox1Click handler receives as the
    // item index.
    for (const char* p : {"None", "Blur", "Edges", "Emboss", "High Pass 1", "High Pass 2", "High Pass 3",
                          "Low Pass 1", "Low Pass 2"})
        ListBox1->GetItems()->Add(p);
    // The loop runs after Edit20 is stored in slot 9, so the divisor shares Edit8Change with the
    // nine cells.
    for (TEdit* e : FilterEdits)
        e->OnChange = [this](TObject* Sender) { Edit8Change(Sender); };
    ListBox1->OnClick = [this](TObject* Sender) { ListBox1Click(Sender); };
    Button4->OnClick = [this](TObject* Sender) { Button4Click(Sender); };
    Button5->OnClick = [this](TObject* Sender) { Button5Click(Sender); };
}

void TfPreviews::BuildEqualizationPage() {
    TabSheet6 = NewPage(this, PageControl1, "TabSheet6", "Equalization");
    Panel4 = Place<TPanel>(this, TabSheet6, "Panel4", 8, 4, 293, 123);
    Panel4->SetBevelOuter(bvNone);
    Panel4->SetBorderStyle(bsSingle);
    Panel4->SetCaption("");
    // The top ruler is aligned to the panel's top, with its grips pointing down and no scale
    // drawn. It holds two grips over the range 0 to 255.
    RulerBox2 = Place<TRulerBox>(this, Panel4, "RulerBox2", 0, 0, 289, 13);
    RulerBox2->SetAlign(alTop);
    RulerBox2->SetGripsDir(gdDown);
    RulerBox2->SetRuler(false);
    RulerBox2->SetGripsCount(2);
    RulerBox2->SetBackground(clSilver);
    RulerBox2->SetRulerColor(clGray);
    RulerBox2->SetViewMax(255);
    RulerBox2->SetDPU(1.1333);
    RulerBox2->SetFrequency(16);
    RulerBox2->SetLabelFreq(32);
    RulerBox2->SetFitInView(true);
    // The histogram fills the band between the two rulers, from y 13 to 80, in the same silver
    // background.
    HistogramBox1 = Place<THistogramBox>(this, Panel4, "HistogramBox1", 0, 13, 289, 67);
    HistogramBox1->SetBackground(clSilver);
    HistogramBox1->SetLabels({});
    // The bottom ruler is aligned to the panel's bottom. It keeps its scale, with ticks every 16
    // and labels every 32, and holds the second pair of grips over the same 0 to 255 range.
    RulerBox1 = Place<TRulerBox>(this, Panel4, "RulerBox1", 0, 87, 289, 32);
    RulerBox1->SetAlign(alBottom);
    RulerBox1->SetGripsCount(2);
    RulerBox1->SetBackground(clSilver);
    RulerBox1->SetRulerColor(clSilver);
    RulerBox1->SetViewMax(255);
    RulerBox1->SetDPU(1.1333);
    RulerBox1->SetFrequency(16);
    RulerBox1->SetLabelFreq(32);
    // Both rulers start at 0: their scale lies under the histogram's 256 levels.
    RulerBox1->SetViewPos(0);
    RulerBox2->SetViewPos(0);
    Label20 = NewLabel(this, TabSheet6, "Label20", "0", 8, 130);
    Label19 = NewLabel(this, TabSheet6, "Label19", "Equalization", 110, 130);
    Label21 = NewLabel(this, TabSheet6, "Label21", "255", 280, 130);
    Label16 = NewLabel(this, TabSheet6, "Label16", "0", 8, 150);
    Label18 = NewLabel(this, TabSheet6, "Label18", "Threshold", 120, 150);
    Label17 = NewLabel(this, TabSheet6, "Label17", "255", 280, 150);
    // Narrowing these labels from NewLabel's 90 to 24 matters for the "255" labels at x 280. They
    // now end at 304 instead of 370, clear of GroupBox4, which starts at x 308.
    for (TLabel* l : {Label20, Label21, Label16, Label17})
        l->SetWidth(24);
    GroupBox4 = NewGroup(this, TabSheet6, "GroupBox4", " Histogram ", 308, 4, 96, 90);
    // The four channel items added here are replaced by SetLanguage, which clears the list before
    // adding translated names.
    CheckListBox1 = Place<TCheckListBox>(this, GroupBox4, "CheckListBox1", 8, 18, 80, 66);
    CheckListBox1->SetBorderStyle(bsNone);
    CheckListBox1->SetColor(clBtnFace);
    for (const char* item : {"Red", "Green", "Blue", "Gray"})
        CheckListBox1->GetItems()->Add(item);
    // The Equalize toggle is in group 1, its own group, so it stays down until it is clicked
    // again.
    SpeedButton3 = NewToggle(this, TabSheet6, "SpeedButton3", 1, 308, 104, 96, 25);
    SpeedButton3->SetCaption("Equalize");
    RulerBox2->OnRulerPosChange = [this](TObject* Sender, int32_t Grip) {
        RulerBox2RulerPosChange(Sender, Grip);
    };
    RulerBox1->OnRulerPosChange = [this](TObject* Sender, int32_t Grip) {
        RulerBox1RulerPosChange(Sender, Grip);
    };
    CheckListBox1->OnClick = [this](TObject* Sender) { CheckListBox1Click(Sender); };
    SpeedButton3->OnClick = [this](TObject* Sender) { SpeedButton3Click(Sender); };
}

void TfPreviews::BuildBumpMapPage() {
    TabSheet7 = NewPage(this, PageControl1, "TabSheet7", "Bump map");
    GroupBox2 = NewGroup(this, TabSheet7, "GroupBox2", " Light ", 8, 4, 280, 150);
    Label27 = NewLabel(this, GroupBox2, "Label27", "Left:", 10, 22);
    Edit22 = NewEdit(this, GroupBox2, "Edit22", "0", 60, 18, 50);
    Label28 = NewLabel(this, GroupBox2, "Label28", "Top:", 10, 52);
    Edit23 = NewEdit(this, GroupBox2, "Edit23", "0", 60, 48, 50);
    Label23 = NewLabel(this, GroupBox2, "Label23", "Width:", 10, 82);
    Edit24 = NewEdit(this, GroupBox2, "Edit24", "0", 60, 78, 50);
    Label24 = NewLabel(this, GroupBox2, "Label24", "Height:", 10, 112);
    Edit25 = NewEdit(this, GroupBox2, "Edit25", "0", 60, 108, 50);
    // The four light edits take 0 to 32767 in steps of 10 from their arrows. Typed text is not
    // limited by these bounds.
    for (TEdit* e : {Edit22, Edit23, Edit24, Edit25})
        AttachUpDown(this, e, 0, 32767, 10, 0);
    Label26 = NewLabel(this, GroupBox2, "Label26", "Color:", 140, 22);
    HSVBox2 = NewColourBox(this, GroupBox2, Panel2, "Panel2", "HSVBox2", 140, 38, 130, 100);
    Label25 = NewLabel(this, TabSheet7, "Label25", "Source image quantity (%):", 8, 166);
    Label25->SetWidth(150);
    Edit26 = NewEdit(this, TabSheet7, "Edit26", "0", 160, 162);
    // The source quantity is a percentage from 0 to 100, also moved in steps of 10.
    AttachUpDown(this, Edit26, 0, 100, 10, 0);
    // All five numeric edits of the page share Edit22Change. The light colour box has its own
    // handler.
    Bind<TEdit>({Edit22, Edit23, Edit24, Edit25, Edit26}, [this](TObject* Sender) { Edit22Change(Sender); });
    HSVBox2->OnChange = [this](TObject* Sender) { HSVBox2Change(Sender); };
}

void TfPreviews::BuildLensPage() {
    TabSheet8 = NewPage(this, PageControl1, "TabSheet8", "Lens");
    GroupBox5 = NewGroup(this, TabSheet8, "GroupBox5", " Lens ", 8, 4, 200, 180);
    Label32 = NewLabel(this, GroupBox5, "Label32", "Left:", 10, 22);
    Edit27 = NewEdit(this, GroupBox5, "Edit27", "0", 90, 18, 50);
    Label33 = NewLabel(this, GroupBox5, "Label33", "Top:", 10, 52);
    Edit28 = NewEdit(this, GroupBox5, "Edit28", "0", 90, 48, 50);
    Label29 = NewLabel(this, GroupBox5, "Label29", "Width:", 10, 82);
    Edit29 = NewEdit(this, GroupBox5, "Edit29", "0", 90, 78, 50);
    Label30 = NewLabel(this, GroupBox5, "Label30", "Height:", 10, 112);
    Edit30 = NewEdit(this, GroupBox5, "Edit30", "0", 90, 108, 50);
    Label31 = NewLabel(this, GroupBox5, "Label31", "Refraction:", 10, 142);
    Edit31 = NewEdit(this, GroupBox5, "Edit31", "0", 90, 138, 50);
    // The lens position and size step by 10 like the bump map's light. The refraction below steps
    // by 1 over the same 0 to 32767 range.
    for (TEdit* e : {Edit27, Edit28, Edit29, Edit30})
        AttachUpDown(this, e, 0, 32767, 10, 0);
    AttachUpDown(this, Edit31, 0, 32767, 1, 0);
    Bind<TEdit>({Edit27, Edit28, Edit29, Edit30, Edit31}, [this](TObject* Sender) { Edit27Change(Sender); });
}

void TfPreviews::BuildWavePage() {
    TabSheet9 = NewPage(this, PageControl1, "TabSheet9", "Wave");
    GroupBox6 = NewGroup(this, TabSheet9, "GroupBox6", " Wave ", 8, 4, 220, 150);
    Label34 = NewLabel(this, GroupBox6, "Label34", "Amplitude:", 10, 22);
    Edit32 = NewEdit(this, GroupBox6, "Edit32", "0", 100, 18, 50);
    Label35 = NewLabel(this, GroupBox6, "Label35", "Wave length:", 10, 52);
    Edit33 = NewEdit(this, GroupBox6, "Edit33", "0", 100, 48, 50);
    Label36 = NewLabel(this, GroupBox6, "Label36", "Phase:", 10, 82);
    Edit34 = NewEdit(this, GroupBox6, "Edit34", "0", 100, 78, 50);
    AttachUpDown(this, Edit32, 0, 32767, 1, 0);
    AttachUpDown(this, Edit33, 0, 32767, 1, 0);
    // The phase up-down wraps nowhere: it stops at 0 and 359.
    AttachUpDown(this, Edit34, 0, 359, 1, 0);
    CheckBox2 = Place<TCheckBox>(this, GroupBox6, "CheckBox2", 10, 112, 120, 17);
    CheckBox2->SetCaption("Reflective");
    CheckBox2->SetAlignment(taLeftJustify);
    Bind<TEdit>({Edit32, Edit33, Edit34}, [this](TObject* Sender) { Edit32Change(Sender); });
    // Toggling Reflective runs the same handler as editing amplitude, wave length or phase.
    CheckBox2->OnClick = [this](TObject* Sender) { Edit32Change(Sender); };
}

void TfPreviews::BuildMorphPage() {
    TabSheet10 = NewPage(this, PageControl1, "TabSheet10", "Morph filters");
    GroupBox7 = NewGroup(this, TabSheet10, "GroupBox7", " Morph filters ", 8, 4, 280, 150);
    Label37 = NewLabel(this, GroupBox7, "Label37", "Filter:", 10, 22);
    // The filter list is empty until SetLanguage fills it with its four entries, so SetLanguage
    // must run before a filter can be picked.
    ListBox2 = Place<TListBox>(this, GroupBox7, "ListBox2", 10, 38, 120, 100);
    Label38 = NewLabel(this, GroupBox7, "Label38", "Window size:", 150, 22);
    Edit35 = NewEdit(this, GroupBox7, "Edit35", "1", 150, 38);
    // The window size starts at 1, matching the edit's text, and ranges from 1 to 64.
    AttachUpDown(this, Edit35, 1, 64, 1, 1);
    // Picking a filter and changing the window size both go to Edit35Change.
    ListBox2->OnClick = [this](TObject* Sender) { Edit35Change(Sender); };
    Edit35->OnChange = [this](TObject* Sender) { Edit35Change(Sender); };
}

void TfPreviews::BuildRotatePage() {
    TabSheet11 = NewPage(this, PageControl1, "TabSheet11", "Rotate");
    LabelRotate = NewLabel(this, TabSheet11, "LabelRotate", "&Rotate:", 8, 12);
    // The rotate edit is 60 wide rather than 41 because the slider's range, -18000 to 18000, needs
    // six characters with the sign.
    EditRotate = NewEdit(this, TabSheet11, "EditRotate", "0", 96, 8, 60);
    // The bar spans almost the whole page width, 396 pixels. Ticks every 500 positions give 72
    // intervals across its 36000-position range.
    TrackBarRotate = NewTrackBar(this, TabSheet11, "TrackBarRotate", 8, 36, 396, -18000, 18000, 500);
    LabelRotate->SetFocusControl(EditRotate);
    LabelFlip = NewLabel(this, TabSheet11, "LabelFlip", "Flip", 8, 86);
    // The flip toggles use groups 5 and 6, so horizontal and vertical flips can be down together
    // or separately.
    SpeedButtonFlipHor = NewToggle(this, TabSheet11, "SpeedButtonFlipHor", 5, 8, 104, 120, 28);
    SpeedButtonFlipHor->SetCaption("Horizontally");
    SpeedButtonFlipHor->SetHint("Flip Horizontally");
    SpeedButtonFlipHor->SetShowHint(true);
    SetGlyph(SpeedButtonFlipHor, kFlipHorGlyph);
    SpeedButtonFlipVer = NewToggle(this, TabSheet11, "SpeedButtonFlipVer", 6, 136, 104, 120, 28);
    SpeedButtonFlipVer->SetCaption("Vertically");
    SpeedButtonFlipVer->SetHint("Flip Vertically");
    SpeedButtonFlipVer->SetShowHint(true);
    SetGlyph(SpeedButtonFlipVer, kFlipVerGlyph);
    TrackBarRotate->OnChange = [this](TObject* Sender) { TrackBarRotateChange(Sender); };
    EditRotate->OnChange = [this](TObject* Sender) { EditRotateChange(Sender); };
    // Both flip buttons go to the same click handler, which must use Sender, or the buttons' Down
    // states, to tell them apart.
    for (TSpeedButton* b : {SpeedButtonFlipHor, SpeedButtonFlipVer})
        b->OnClick = [this](TObject* Sender) { SpeedButtonFlipHorClick(Sender); };
}

void TfPreviews::BuildFFTPage() {
    TabSheet12 = NewPage(this, PageControl1, "TabSheet12", "FFT");
    GroupBox8 = NewGroup(this, TabSheet12, "GroupBox8", " Frequency domain image ", 8, 4, 233, 180);
    // The view fills the group box. Its mouse zooms and selects, and the selection is measured on
    // the bitmap rather than the control; the group's caption, set in SetLanguage, asks for the
    // region to clear.
    DarurIdView1 = Place<TDarurIdView>(this, GroupBox8, "DarurIdView1", 2, 15, 229, 153);
    DarurIdView1->SetAlign(alClient);
    DarurIdView1->SetBorderStyle(bsNone);
    DarurIdView1->SetScrollBars(ssBoth);
    DarurIdView1->SetCenter(true);
    DarurIdView1->SetMouseInteract(TIEMouseInteract{miZoom, miSelect});
    DarurIdView1->SetSelectionBase(iesbBitmap);
    // The progress bar is aligned to the bottom of the same group, so the view gives up those 10
    // pixels to it.
    ProgressBar1 = Place<TProgressBar>(this, GroupBox8, "ProgressBar1", 2, 168, 229, 10);
    ProgressBar1->SetAlign(alBottom);
    Clear = NewButton(this, TabSheet12, "Clear", "Clear", 252, 10);
    Button7 = NewButton(this, TabSheet12, "Button7", "Reset", 252, 42);
    CheckBox1 = Place<TCheckBox>(this, TabSheet12, "CheckBox1", 252, 80, 120, 17);
    CheckBox1->SetCaption("Gray scale");
    // Gray scale starts checked.
    CheckBox1->SetChecked(true);
    Clear->OnClick = [this](TObject* Sender) { ClearClick(Sender); };
    Button7->OnClick = [this](TObject* Sender) { Button7Click(Sender); };
    CheckBox1->OnClick = [this](TObject* Sender) { CheckBox1Click(Sender); };
}

// Overwrites every visible caption, hint and dialog title with the words for Language. It touches
// controls created in BuildForm and every page builder, so it must run after BuildForm.
void TfPreviews::SetLanguage(TMsgLanguage Language) {
    // Each caption is looked up by its word id through iemsg for the chosen language.
    auto w = [Language](TMsgLanguageWords Word) { return iemsg(Word, Language); };
    // colon and blanks reproduce the caption shapes BuildForm used. Labels end in ':' and group
    // boxes are padded with a space on each side, like " Histogram ".
    auto colon = [&](TMsgLanguageWords Word) { return w(Word) + ":"; };
    auto blanks = [&](TMsgLanguageWords Word) { return " " + w(Word) + " "; };
    SetCaption(w(IEMSG_PREVIEW));
    Label1->SetCaption(colon(IEMSG_SOURCE));
    Label2->SetCaption(colon(IEMSG_RESULT));
    Button1->SetCaption(w(IEMSG_OK));
    Button2->SetCaption(w(IEMSG_CANCEL));
    Button3->SetCaption(w(IEMSG_PREVIEW));
    SpeedButton1->SetHint(w(IEMSG_LOCKPREVIEW));
    Button6->SetHint(w(IEMSG_COPYRESULTTOSOURCE));
    TabSheet1->SetCaption(w(IEMSG_CONTRAST));
    Label3->SetCaption(w(IEMSG_CONTRAST));
    Label22->SetCaption(colon(IEMSG_BRIGHTNESS));
    // The HSV and HSL pages share the hue and saturation captions, with the component letter
    // appended after the word.
    for (TLabel* l : {Label10, Label4})
        l->SetCaption(w(IEMSG_HUE) + " (H):");
    for (TLabel* l : {Label11, Label5})
        l->SetCaption(w(IEMSG_SATURATION) + " (S):");
    Label12->SetCaption(w(IEMSG_VALUE) + " (V):");
    Label6->SetCaption(w(IEMSG_LUMINOSITY) + " (L):");
    Label13->SetCaption(colon(IEMSG_BASECOLOR));
    Label14->SetCaption(colon(IEMSG_NEWCOLOR));
    Label7->SetCaption(w(IEMSG_RED) + " (R):");
    Label8->SetCaption(w(IEMSG_GREEN) + " (G):");
    Label9->SetCaption(w(IEMSG_BLUE) + " (B):");
    TabSheet4->SetCaption(w(IEMSG_USERFILTER));
    GroupBox1->SetCaption(blanks(IEMSG_FILTERVALUES));
    GroupBox3->SetCaption(blanks(IEMSG_PRESETS));
    Label15->SetCaption(w(IEMSG_DIVISOR));
    Button4->SetCaption(w(IEMSG_LOAD));
    Button5->SetCaption(w(IEMSG_SAVE));
    SaveDialog1->SetTitle(w(IEMSG_SAVEFILTER));
    OpenDialog1->SetTitle(w(IEMSG_LOADFILTER));
    TabSheet6->SetCaption(w(IEMSG_EQUALIZATION));
    Label19->SetCaption(w(IEMSG_EQUALIZATION));
    Label18->SetCaption(w(IEMSG_THRESHOLD));
    SpeedButton3->SetCaption(w(IEMSG_EQUALIZE));
    GroupBox4->SetCaption(blanks(IEMSG_HISTOGRAM));
    // The list is cleared first so that repeated calls replace the four channel names rather than
    // appending another four each time.
    CheckListBox1->GetItems()->Clear();
    for (TMsgLanguageWords word : {IEMSG_RED, IEMSG_GREEN, IEMSG_BLUE, IEMSG_GRAY})
        CheckListBox1->GetItems()->Add(w(word));
    TabSheet7->SetCaption(w(IEMSG_BUMPMAP));
    GroupBox2->SetCaption(blanks(IEMSG_LIGHT));
    Label27->SetCaption(colon(IEMSG_LEFT));
    Label28->SetCaption(colon(IEMSG_TOP));
    Label23->SetCaption(colon(IEMSG_WIDTH));
    Label24->SetCaption(colon(IEMSG_HEIGHT));
    Label26->SetCaption(colon(IEMSG_COLOR));
    Label25->SetCaption(w(IEMSG_SOURCEIMAGEQUANTITY) + " (%):");
    TabSheet8->SetCaption(w(IEMSG_LENS));
    GroupBox5->SetCaption(blanks(IEMSG_LENS));
    Label32->SetCaption(colon(IEMSG_LEFT));
    Label33->SetCaption(colon(IEMSG_TOP));
    Label29->SetCaption(colon(IEMSG_WIDTH));
    Label30->SetCaption(colon(IEMSG_HEIGHT));
    Label31->SetCaption(colon(IEMSG_REFRACTION));
    TabSheet9->SetCaption(w(IEMSG_WAVE));
    GroupBox6->SetCaption(blanks(IEMSG_WAVE));
    Label34->SetCaption(w(IEMSG_AMPLITUDE));
    Label35->SetCaption(w(IEMSG_WAVELENGTH));
    Label36->SetCaption(w(IEMSG_PHASE));
    CheckBox2->SetCaption(w(IEMSG_REFLECTIVE));
    TabSheet10->SetCaption(w(IEMSG_MORPHFILTER));
    GroupBox7->SetCaption(blanks(IEMSG_MORPHFILTER));
    Label37->SetCaption(colon(IEMSG_FILTER));
    Label38->SetCaption(colon(IEMSG_WINDOWSIZE));
    // The same clearing applies to the morph filter list. After this it holds exactly four
    // entries, in the order maximum, minimum, open, close.
    ListBox2->GetItems()->Clear();
    for (TMsgLanguageWords word : {IEMSG_MAXIMUM, IEMSG_MINIMUM, IEMSG_OPEN, IEMSG_CLOSE})
        ListBox2->GetItems()->Add(w(word));
    TabSheet11->SetCaption(w(IEMSG_ROTATE));
    LabelRotate->SetCaption(colon(IEMSG_ROTATE));
    LabelFlip->SetCaption(w(IEMSG_FLIP));
    SpeedButtonFlipHor->SetCaption(w(IEMSG_FLIPHOR));
    SpeedButtonFlipVer->SetCaption(w(IEMSG_FLIPVER));
    GroupBox8->SetCaption(blanks(IEMSG_SELECTTHEREGIONTOCLEAR));
    Clear->SetCaption(w(IEMSG_CLEAR));
    Button7->SetCaption(w(IEMSG_RESET));
    CheckBox1->SetCaption(w(IEMSG_GRAYSCALE));
}
