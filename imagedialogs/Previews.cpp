// The processing preview dialog: creation and activation, the pages' defaults, and the handlers that
// keep the working values in step with the controls. Every handler that changes a value ends with the
// locked preview step; the ready flags keep the handlers quiet while the dialog fills its own controls.
#include "imagedialogs/Previews.h"

#include <algorithm>

#include "imagecore/iepixel.h"
#include "imagecore/ieutils.h"
#include "imagedialogs/HSVBox.h"
#include "imagedialogs/HistogramBox.h"
#include "imagedialogs/RulerBox.h"
#include "imageio/DarurIdIO.h"
#include "imageview/DarurIdView.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// StrToIntDef gives Default for text that is not a whole number, so an empty or half-typed edit
// reads as 0, or as 1 where a caller passes 1 (Edit20, Edit35).
int32_t Number(TEdit* Edit, int32_t Default = 0) { return StrToIntDef(Edit->GetText(), Default); }

// Writing an edit's text can reach its change handler, so callers that must not start a preview
// clear Ready first, as ResetParameters and DarurId2MouseUp do.
void ShowNumber(TEdit* Edit, int32_t Value) { Edit->SetText(IntToStr(Value)); }

// The page member of each Tag (1 to 12).
constexpr TPreviewEffectsItems kPageMember[ppCount] = {peContrast, peHSL,      peRGB,     peUserFilt,
                                                       peHSV,      peEqualize, peBumpMap, peLens,
                                                       peWave,     peMorph,    peRotate,  peFFT};

} // namespace

TfPreviews::TfPreviews(TComponent* AOwner) : TForm(AOwner) { BuildForm(); }

TfPreviews::~TfPreviews() = default;

// The tags read here are set by FormActivate through PageTag; with no active page the result is 0,
// which every tag test below treats as no page.
int32_t TfPreviews::ActiveTag() const {
    TTabSheet* page = PageControl1->GetActivePage();
    return page ? int32_t(page->GetTag()) : 0;
}

// Both views' IO objects get the same preview font, and the source view starts on TabSheet1 until
// FormActivate picks the first visible page.
void TfPreviews::FormCreate(TObject*) {
    for (TDarurIdView* view : {DarurId1, DarurId2}) {
        TFont* font = view->GetDarurIdIO()->GetPreviewFont();
        font->SetCharset(1);
        font->SetColor(clWindowText);
        font->SetHeight(-11);
        font->SetName("MS Sans Serif");
        font->SetStyle({});
    }
    // The result's single undo copy is the untouched preview that every re-preview starts from.
    TDarurIdProc* result = DarurId2->GetDarurIdProc();
    result->SetAutoUndo(false);
    result->UndoLocation = ieMemory;
    for (TTrackBar* t : {TrackBar1, TrackBar12, TrackBar9, TrackBar10, TrackBar11, TrackBar2, TrackBar3,
                         TrackBar5, TrackBar6, TrackBar7, TrackBar8, TrackBarRotate})
        t->SetThumbLength(10);
    FrequencyImage.reset();
    PageControl1->SetActivePage(TabSheet1);
}

void TfPreviews::FormActivate(TObject*) {
    // The form puts the tabs at the bottom; with the newer look they move to the top.
    if (IEIs_XP()) PageControl1->SetTabPosition(tpTop);
    // ResetParameters(true) clears every page's initialised flag, so each page takes its defaults
    // again at its first visit after activation.
    FinalRun = false;
    Ready = true;
    ResetParameters(true);
    SpeedButton1->SetDown(DefaultLock);
    // The manual preview button works only while SpeedButton1 is up; SpeedButton1Click keeps the
    // same rule when the button is toggled.
    Button3->SetEnabled(!SpeedButton1->GetDown());
    HistogramBox1->SetAIEP(DarurId2->GetDarurIdProc());
    // The control stays hidden while tabs are shown or hidden and the page is chosen, and
    // reappears once the active page is settled.
    PageControl1->SetVisible(false);
    TTabSheet* first = nullptr;
    for (int32_t i = 0; i < PageControl1->GetPageCount(); ++i) {
        TTabSheet* page = PageControl1->GetPage(i);
        const int32_t tag = PageTag(page);
        page->SetTag(tag);
        // For example TabSheet7 gets tag 7, and kPageMember[6] is peBumpMap, so its tab shows when
        // PageSet holds peBumpMap or peAll.
        const bool visible = PageSet.contains(peAll) || PageSet.contains(kPageMember[tag - 1]);
        page->SetTabVisible(visible);
        if (visible && !first) first = page;
    }
    // NewProcPreviews leaves InitialPage null, so in that case the first visible tab becomes
    // active.
    if (InitialPage)
        PageControl1->SetActivePage(InitialPage);
    else if (first)
        PageControl1->SetActivePage(first);
    PageControl1->SetVisible(true);
    DarurId1->Fit();
    // Pending messages run before PageControl1Change sets the active page's defaults, the mouse
    // mode and the copy of the source.
    Application->ProcessMessages();
    PageControl1Change(PageControl1);
}

int32_t TfPreviews::PageTag(TTabSheet* Page) const {
    TTabSheet* const byTag[ppCount] = {TabSheet1, TabSheet2, TabSheet3, TabSheet4,  TabSheet5,  TabSheet6,
                                       TabSheet7, TabSheet8, TabSheet9, TabSheet10, TabSheet11, TabSheet12};
    // The tag is the sheet's position in byTag plus one: TabSheet1 gives 1 and TabSheet12 gives
    // 12, matching the order of kPageMember and TPreviewsPage.
    return int32_t(std::find(byTag, byTag + ppCount, Page) - byTag) + 1;
}

void TfPreviews::FormDestroy(TObject*) { FrequencyImage.reset(); }

// The order matters: defaults are set for a first visit before the mouse mode changes and the
// source is copied into the result.
void TfPreviews::PageControl1Change(TObject*) {
    ResetParameters(false);
    SetSourceMouseMode();
    CopyOrg();
}

void TfPreviews::SetSourceMouseMode() {
    const int32_t tag = ActiveTag();
    TIEMouseInteract mode = DarurId1->GetMouseInteract();
    // Tags 7, 9, 11 and 12 are the bump map, wave, rotate and FFT pages in kPageMember, and tag 8
    // is the lens; on these pages the zoom is taken out of the source view's mouse modes and the
    // whole picture is fitted, while every other page adds the zoom back.
    if (tag == 7 || tag == 8 || tag == 9 || tag == 11 || tag == 12) {
        DarurId1->SetMouseInteract(mode - miZoom);
        DarurId1->Fit();
    } else {
        DarurId1->SetMouseInteract(mode + miZoom);
    }
}

// Ready stays false while defaults are written into the controls, so no handler stores a value or
// starts a preview halfway through; a page already visited keeps its values when the user returns
// to it.
void TfPreviews::ResetParameters(bool All) {
    if (All) PageInitialised.fill(false);
    Ready = false;
    const int32_t tag = ActiveTag();
    // The range check skips tag 0 (no active page) before PageInitialised is indexed.
    if (tag >= 1 && tag <= ppCount && !PageInitialised[size_t(tag - 1)]) {
        SetPageDefaults(TPreviewsPage(tag - 1));
        PageInitialised[size_t(tag - 1)] = true;
    }
    Ready = true;
}

void TfPreviews::SetPageDefaults(TPreviewsPage Page) {
    TBitmap* source = DarurId1->GetBitmap();
    const int32_t w = source->GetWidth(), h = source->GetHeight();
    switch (Page) {
    case ppContrast:
        // The channel means are measured once per visit with defaults, from the source as it
        // stands at that moment.
        _GetMediaContrastRGB(source, ContrastMeanR, ContrastMeanG, ContrastMeanB);
        Contrast = Brightness = 0;
        ShowNumber(Edit1, 0), ShowNumber(Edit21, 0);
        TrackBar1->SetPosition(0), TrackBar12->SetPosition(0);
        break;
    case ppHSL:
        HSLHue = HSLSat = HSLLum = 0;
        for (TTrackBar* t : {TrackBar2, TrackBar3, TrackBar5})
            t->SetPosition(0);
        for (TEdit* e : {Edit4, Edit2, Edit3})
            ShowNumber(e, 0);
        break;
    case ppRGB:
        Red = Green = Blue = 0;
        for (TTrackBar* t : {TrackBar6, TrackBar7, TrackBar8})
            t->SetPosition(0);
        for (TEdit* e : {Edit7, Edit6, Edit5})
            ShowNumber(e, 0);
        break;
    case ppUserFilter:
        UserFilter = TGraphFilter{};
        // Only the centre weight of the kernel is set to 1, and every other weight is left at its
        // value-initialised zero.
        UserFilter.Values[1][1] = 1;
        ListBox1->SetItemIndex(0);
        LoadFilt();
        break;
    case ppHSV:
        HSVHue = HSVSat = HSVVal = 0;
        for (TTrackBar* t : {TrackBar9, TrackBar10, TrackBar11})
            t->SetPosition(0);
        for (TEdit* e : {Edit19, Edit18, Edit17})
            ShowNumber(e, 0);
        break;
    case ppEqualization:
        // Both limit pairs start at the full 0..255 range on every channel.
        ThresholdLow = EqualizeLow = CreateRGB(0, 0, 0);
        ThresholdHigh = EqualizeHigh = CreateRGB(255, 255, 255);
        // Only row 3, the grey row, starts checked; CheckListBox1Click maps rows 0 to 2 to red,
        // green and blue.
        for (int32_t i = 0; i < 4; ++i)
            CheckListBox1->SetChecked(i, i == 3);
        HistogramBox1->SetHistogramKind({hkGray});
        for (TRulerBox* r : {RulerBox1, RulerBox2}) {
            r->SetGripsPos(0, 0);
            r->SetGripsPos(1, 255);
            r->SetGripsCol(0, clGray);
            r->SetGripsCol(1, clGray);
        }
        RulerBox1->SetGripsKind(0, gkArrow2);
        RulerBox1->SetGripsKind(1, gkArrow2);
        SpeedButton3->SetDown(false);
        break;
    case ppBumpMap:
        // The light starts centred, with half the longer side as its size: a 640x480 source gives
        // left 320, top 240 and width and height 320.
        LightLeft = w / 2, LightTop = h / 2;
        LightWidth = LightHeight = std::max(w, h) / 2;
        LightColor = CreateRGB(255, 255, 255);
        SourceQuantity = 0;
        ShowNumber(Edit22, LightLeft), ShowNumber(Edit23, LightTop);
        ShowNumber(Edit24, LightWidth), ShowNumber(Edit25, LightHeight);
        ShowNumber(Edit26, 0);
        HSVBox2->SetRGB(255, 255, 255);
        break;
    case ppLens:
        LensLeft = w / 2, LensTop = h / 2;
        LensWidth = LensHeight = std::max(w, h) / 2;
        Refraction = 1.7;
        ShowNumber(Edit27, LensLeft), ShowNumber(Edit28, LensTop);
        ShowNumber(Edit29, LensWidth), ShowNumber(Edit30, LensHeight);
        // The edit shows tenths above 1: 1.7*10-10 = 7, and Edit27Change turns 7 back into 7/10+1
        // = 1.7.
        ShowNumber(Edit31, int32_t(Round(Refraction * 10 - 10)));
        break;
    case ppWave:
        Amplitude = 10, WaveLength = 10, Phase = 0;
        Reflective = false;
        ShowNumber(Edit32, 10), ShowNumber(Edit33, 10), ShowNumber(Edit34, 0);
        CheckBox2->SetChecked(false);
        break;
    case ppMorph:
        // MorphWindow 1 matches the default that Edit35Change reads from an unreadable Edit35.
        MorphFilter = 0, MorphWindow = 1;
        ListBox2->SetItemIndex(0);
        ShowNumber(Edit35, 1);
        break;
    case ppRotate:
        Angle = 0;
        EditRotate->SetText("0");
        TrackBarRotate->SetPosition(0);
        SpeedButtonFlipHor->SetDown(false);
        SpeedButtonFlipVer->SetDown(false);
        break;
    case ppFFT:
        CheckBox1->SetChecked(true);
        break;
    case ppCount:
        break;
    }
}

// Edit8Change returns at once while FilterReady is false, so filling the ten edits here writes
// nothing back and starts no preview for each edit.
void TfPreviews::LoadFilt() {
    FilterReady = false;
    for (int32_t tag = 0; tag < 9; ++tag)
        ShowNumber(FilterEdits[size_t(tag)], UserFilter.Values[tag / 3][tag % 3]);
    ShowNumber(Edit20, UserFilter.Divisor);
    FilterReady = true;
}

// ---- sliders and their edits ----------------------------------------------------------------------

namespace {

// A slider group: when a slider's position differs from its value, all three are stored and shown.
bool TakePositions(TTrackBar* const (&Bars)[3], int32_t* const (&Values)[3]) {
    bool changed = false;
    for (int32_t i = 0; i < 3; ++i)
        changed = changed || Bars[i]->GetPosition() != *Values[i];
    if (!changed) return false;
    for (int32_t i = 0; i < 3; ++i)
        *Values[i] = Bars[i]->GetPosition();
    return true;
}

// An edit group: when a number differs from its slider, the sliders take the numbers (clamped).
bool GivePositions(TEdit* const (&Edits)[3], TTrackBar* const (&Bars)[3]) {
    bool changed = false;
    for (int32_t i = 0; i < 3; ++i)
        changed = changed || (Edits[i] && Number(Edits[i]) != Bars[i]->GetPosition());
    if (!changed) return false;
    for (int32_t i = 0; i < 3; ++i)
        if (Edits[i]) Bars[i]->SetPosition(Number(Edits[i]));
    return true;
}

} // namespace

void TfPreviews::SliderGroupChange(TTrackBar* const (&Bars)[3], int32_t* const (&Values)[3],
                                   TEdit* const (&Edits)[3]) {
    // The edits are rewritten from the stored values, so a typed number beyond a slider's range
    // comes back as the clamped position; when this write reaches the edit handler, GivePositions
    // finds edits and sliders equal and stops, so the two handlers don't loop.
    if (!Ready || !TakePositions(Bars, Values)) return;
    for (int32_t i = 0; i < 3; ++i)
        if (Edits[i]) ShowNumber(Edits[i], *Values[i]);
    LockedPreview();
}

void TfPreviews::TrackBar1Change(TObject*) {
    // The contrast group has only two members: its third slot repeats TrackBar12 and Brightness,
    // which compares and stores the same value twice, and its null edit stops a second write.
    SliderGroupChange({TrackBar1, TrackBar12, TrackBar12}, {&Contrast, &Brightness, &Brightness},
                      {Edit1, Edit21, nullptr});
}

void TfPreviews::Edit1Change(TObject*) {
    // If setting the positions has already run TrackBar1Change, this explicit call finds the
    // values stored and returns without a second preview.
    if (Ready && GivePositions({Edit1, Edit21, nullptr}, {TrackBar1, TrackBar12, TrackBar12}))
        TrackBar1Change(TrackBar1);
}

void TfPreviews::TrackBar2Change(TObject*) {
    SliderGroupChange({TrackBar2, TrackBar3, TrackBar5}, {&HSLHue, &HSLSat, &HSLLum}, {Edit4, Edit2, Edit3});
}

void TfPreviews::Edit4Change(TObject*) {
    if (Ready && GivePositions({Edit4, Edit2, Edit3}, {TrackBar2, TrackBar3, TrackBar5}))
        TrackBar2Change(TrackBar2);
}

void TfPreviews::TrackBar6Change(TObject*) {
    SliderGroupChange({TrackBar6, TrackBar7, TrackBar8}, {&Red, &Green, &Blue}, {Edit7, Edit6, Edit5});
}

void TfPreviews::Edit7Change(TObject*) {
    if (Ready && GivePositions({Edit7, Edit6, Edit5}, {TrackBar6, TrackBar7, TrackBar8}))
        TrackBar6Change(TrackBar6);
}

void TfPreviews::TrackBar9Change(TObject*) {
    SliderGroupChange({TrackBar9, TrackBar10, TrackBar11}, {&HSVHue, &HSVSat, &HSVVal},
                      {Edit19, Edit18, Edit17});
}

void TfPreviews::Edit19Change(TObject*) {
    if (Ready && GivePositions({Edit19, Edit18, Edit17}, {TrackBar9, TrackBar10, TrackBar11}))
        TrackBar9Change(TrackBar9);
}

// Raised only by picks with the mouse in either colour box, so it needs no ready flag.
void TfPreviews::HSVBox3Change(TObject*) {
    // Each slider takes the difference between the two boxes: a hue of 120 in HSVBox1 and 90 in
    // HSVBox3 puts TrackBar9 at 30.
    TrackBar9->SetPosition(HSVBox1->GetHue() - HSVBox3->GetHue());
    TrackBar10->SetPosition(HSVBox1->GetSat() - HSVBox3->GetSat());
    TrackBar11->SetPosition(HSVBox1->GetVal() - HSVBox3->GetVal());
    TrackBar9Change(TrackBar9);
}

// ---- the result view's mouse ------------------------------------------------------------------------

void TfPreviews::DarurId2MouseUp(TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    const int32_t tag = ActiveTag();
    // On the HSV page a left click picks the result pixel under the mouse as the colour in
    // HSVBox3.
    if (tag == 5) {
        if (Button != mbLeft) return;
        int32_t hue, sat, val;
        RGB2HSV(TColor2TRGB(DarurId2->GetCanvas()->GetPixels(X, Y)), hue, sat, val);
        // The boxes' setters raise no change: the sliders follow at the next pick in a box.
        HSVBox3->SetHue(hue);
        HSVBox3->SetSat(sat);
        HSVBox3->SetVal(val);
        return;
    }
    // Only the bump map (7) and lens (8) pages place their centre by clicking.
    if (tag != 7 && tag != 8) return;
    const double zoom = DarurId1->GetZoom();
    // The click is mapped through the source view's zoom in percent, its offset and its scroll
    // position: zoom 200, offset 10, X 110 and view X 0 give left (110-10)*100/200 = 50.
    const int32_t left = int32_t(Round((X - DarurId1->GetOffsetX()) * 100 / zoom)) + DarurId1->GetViewX();
    const int32_t top = int32_t(Round((Y - DarurId1->GetOffsetY()) * 100 / zoom)) + DarurId1->GetViewY();
    // With Ready false the edit writes below store nothing through Edit22Change or Edit27Change,
    // so the move gives one preview and not one for each edit.
    Ready = false;
    if (tag == 7) {
        LightLeft = left, LightTop = top;
        ShowNumber(Edit22, left), ShowNumber(Edit23, top);
    } else {
        LensLeft = left, LensTop = top;
        ShowNumber(Edit27, left), ShowNumber(Edit28, top);
    }
    Ready = true;
    LockedPreview();
}

// ---- user filter ---------------------------------------------------------------------------------

void TfPreviews::Edit8Change(TObject* Sender) {
    if (!FilterReady) return;
    // The divisor is read again from Edit20 on every change, with 1 in place of unreadable text.
    UserFilter.Divisor = Number(Edit20, 1);
    auto* edit = static_cast<TEdit*>(Sender);
    // Tags 0 to 8 are kernel cells and tag 9 is the divisor; any other tag changes nothing but
    // still previews.
    const int32_t tag = int32_t(edit->GetTag()), value = Number(edit);
    if (tag == 9)
        UserFilter.Divisor = value;
    else if (tag >= 0 && tag < 9)
        UserFilter.Values[tag / 3][tag % 3] = value;
    LockedPreview();
}

void TfPreviews::ListBox1Click(TObject*) {
    const int32_t row = ListBox1->GetItemIndex();
    // Row -1 (nothing selected) and rows past the preset table are ignored.
    if (!Ready || row < 0 || row >= int32_t(std::size(IEFiltPres))) return;
    UserFilter = IEFiltPres[row];
    LoadFilt();
    LockedPreview();
}

// A file the reader refuses raises before the filter is touched: the filter, its edits and the preview
// stay as they were, and the framework shows the message.
void TfPreviews::Button4Click(TObject*) {
    // A cancelled dialog changes nothing.
    if (!OpenDialog1->Execute()) return;
    UserFilter = LoadFilterFromFile(OpenDialog1->GetFileName());
    LoadFilt();
    LockedPreview();
}

void TfPreviews::Button5Click(TObject*) {
    if (SaveDialog1->Execute()) SaveFilterToFile(SaveDialog1->GetFileName(), UserFilter);
}

// ---- equalization --------------------------------------------------------------------------------

void TfPreviews::CheckListBox1Click(TObject*) {
    if (!Ready) return;
    THistogramKind kind;
    const THistogramKindItem rows[4] = {hkRed, hkGreen, hkBlue, hkGray};
    for (int32_t i = 0; i < 4; ++i)
        if (CheckListBox1->GetChecked(i)) kind += rows[i];
    HistogramBox1->SetHistogramKind(kind);
    PlaceThresholdRuler();
}

void TfPreviews::PlaceThresholdRuler() {
    const int32_t left = HistogramBox1->GetHistogramLeft();
    // The threshold ruler starts where the histogram's plot starts and ends at its right edge: a
    // width of 300 with the plot at 40 gives a ruler at 40, 260 wide.
    RulerBox1->SetBounds(left, RulerBox1->GetTop(), HistogramBox1->GetWidth() - left, RulerBox1->GetHeight());
}

void TfPreviews::RulerPosChange(TRulerBox* Ruler, int32_t Grip, TLabel* Low, TLabel* High, TRGB& LowLimit,
                                TRGB& HighLimit) {
    if (!Ready) return;
    // The moved grip pushes the other; its own event runs first, from the setter.
    if (Ruler->GetGripsPos(1) < Ruler->GetGripsPos(0)) {
        // The moved grip decides which one yields: dragging grip 1 below grip 0 pulls grip 0 down
        // to it.
        if (Grip == 1)
            Ruler->SetGripsPos(0, Ruler->GetGripsPos(1));
        else
            Ruler->SetGripsPos(1, Ruler->GetGripsPos(0));
    }
    (Grip == 0 ? Low : High)->SetCaption(IntToStr(int32_t(Round(Ruler->GetGripsPos(Grip)))));
    // Positions are rounded and then clamped to a byte: 255.6 rounds to 256 and is stored as 255.
    const auto low = uint8_t(std::clamp<int64_t>(Round(Ruler->GetGripsPos(0)), 0, 255));
    const auto high = uint8_t(std::clamp<int64_t>(Round(Ruler->GetGripsPos(1)), 0, 255));
    // The grey row sets all three channels; otherwise only the checked colour rows take the new
    // limits, so with only green checked just g changes.
    const bool grey = CheckListBox1->GetChecked(3);
    if (grey || CheckListBox1->GetChecked(0)) LowLimit.r = low, HighLimit.r = high;
    if (grey || CheckListBox1->GetChecked(1)) LowLimit.g = low, HighLimit.g = high;
    if (grey || CheckListBox1->GetChecked(2)) LowLimit.b = low, HighLimit.b = high;
    LockedPreview();
}

void TfPreviews::RulerBox1RulerPosChange(TObject*, int32_t Grip) {
    RulerPosChange(RulerBox1, Grip, Label16, Label17, ThresholdLow, ThresholdHigh);
}

void TfPreviews::RulerBox2RulerPosChange(TObject*, int32_t Grip) {
    RulerPosChange(RulerBox2, Grip, Label20, Label21, EqualizeLow, EqualizeHigh);
}

void TfPreviews::SpeedButton3Click(TObject*) { LockedPreview(); }

// ---- bump map, lens, wave, morphology ----------------------------------------------------------------

namespace {

// Stores Numbers into Values when any differs; true when something changed.
template <size_t N> bool StoreWhenChanged(const int32_t (&Numbers)[N], int32_t* const (&Values)[N]) {
    // Numbers and pointed values are compared in order; one difference stores all N of them.
    if (std::equal(Numbers, Numbers + N, Values, [](int32_t n, int32_t* v) { return n == *v; })) return false;
    for (size_t i = 0; i < N; ++i)
        *Values[i] = Numbers[i];
    return true;
}

} // namespace

void TfPreviews::Edit22Change(TObject*) {
    if (!Ready) return;
    if (StoreWhenChanged({Number(Edit22), Number(Edit23), Number(Edit24), Number(Edit25), Number(Edit26)},
                         {&LightLeft, &LightTop, &LightWidth, &LightHeight, &SourceQuantity}))
        LockedPreview();
}

void TfPreviews::HSVBox2Change(TObject*) {
    if (!Ready) return;
    LightColor = CreateRGB(HSVBox2->GetRed(), HSVBox2->GetGreen(), HSVBox2->GetBlue());
    LockedPreview();
}

void TfPreviews::Edit27Change(TObject*) {
    if (!Ready) return;
    // The refraction is worked out the same way each time, so unchanged text gives the same double
    // and the exact compare holds.
    const double refraction = Number(Edit31) / 10.0 + 1;
    const bool moved = StoreWhenChanged({Number(Edit27), Number(Edit28), Number(Edit29), Number(Edit30)},
                                        {&LensLeft, &LensTop, &LensWidth, &LensHeight});
    if (!moved && refraction == Refraction) return;
    Refraction = refraction;
    LockedPreview();
}

void TfPreviews::Edit32Change(TObject*) {
    if (!Ready) return;
    const bool moved =
        StoreWhenChanged({Number(Edit32), Number(Edit33), Number(Edit34)}, {&Amplitude, &WaveLength, &Phase});
    // CheckBox2's state counts as a change in the same way as the three numbers.
    if (!moved && CheckBox2->GetChecked() == Reflective) return;
    Reflective = CheckBox2->GetChecked();
    LockedPreview();
}

void TfPreviews::Edit35Change(TObject*) {
    if (!Ready) return;
    // An unselected list stores -1 as MorphFilter, and an unreadable window edit stores 1.
    if (StoreWhenChanged({ListBox2->GetItemIndex(), Number(Edit35, 1)}, {&MorphFilter, &MorphWindow}))
        LockedPreview();
}

// ---- rotate --------------------------------------------------------------------------------------

void TfPreviews::TrackBarRotateChange(TObject*) {
    if (!Ready) return;
    // The slider holds hundredths of a degree: position 1234 is 12.34.
    const double angle = TrackBarRotate->GetPosition() / 100.0;
    // EditRotate's handler, reached by the write below, finds this angle already stored and
    // returns.
    if (angle == Angle) return;
    Angle = angle;
    EditRotate->SetText(FloatToStr(angle));
    LockedPreview();
}

// The angle is stored before the slider moves, so that the slider's handler finds it unchanged: a typed
// angle of at most two decimals starts no preview of its own.
void TfPreviews::EditRotateChange(TObject*) {
    if (!Ready) return;
    // Text that is not a number reads as angle 0.
    const double angle = double(IEStrToFloatDef(EditRotate->GetText(), 0));
    if (angle == Angle) return;
    Angle = angle;
    // A typed 12.347 puts the slider at 1235; its handler reads 12.35, finds it differs, stores it
    // and rewrites the edit, whose handler then finds 12.35 unchanged.
    TrackBarRotate->SetPosition(int32_t(Round(angle * 100)));
    TrackBarRotateChange(TrackBarRotate);
}

void TfPreviews::SpeedButtonFlipHorClick(TObject*) { LockedPreview(); }

// ---- FFT -------------------------------------------------------------------------------------------

void TfPreviews::ClearClick(TObject*) {
    // Nothing runs while the dialog is filling its own controls.
    if (Ready) Repreview();
}

void TfPreviews::Button7Click(TObject*) {
    // The selection in DarurIdView1 is dropped before the source is copied into the result again.
    DarurIdView1->DeSelect();
    CopyOrg();
}

void TfPreviews::CheckBox1Click(TObject*) { CopyOrg(); }

// The processor's percentage goes to the bar unchanged.
void TfPreviews::DarurIdProc2Progress(TObject*, int32_t per) { ProgressBar1->SetPosition(per); }

// ---- buttons and views -------------------------------------------------------------------------------

void TfPreviews::DarurId1ViewChange(TObject*, int32_t) { CopyOrg(); }

void TfPreviews::Button3Click(TObject*) { Repreview(); }

void TfPreviews::SpeedButton1Click(TObject*) {
    // Pressing the button down previews at once; raising it only enables the manual preview
    // button.
    if (SpeedButton1->GetDown()) Repreview();
    Button3->SetEnabled(!SpeedButton1->GetDown());
}

void TfPreviews::Button6Click(TObject*) {
    // The effect is applied to the source, every page's values return to their defaults at the
    // next visit, and the result starts again from the new source.
    CopyModToOrg();
    ResetParameters(true);
    CopyOrg();
}

void TfPreviews::Button1Click(TObject*) {
    // FinalRun stays true for this run of applyAct on the source view; FormActivate sets it back
    // to false.
    FinalRun = true;
    applyAct(DarurId1);
    DarurId1->Update();
}

void TfPreviews::CopyModToOrg() {
    // The effect is applied to the source view, which is refreshed and painted before CopyOrg
    // copies it into the result.
    applyAct(DarurId1);
    DarurId1->Update();
    DarurId1->Paint();
    CopyOrg();
}

// ---- the opener's preparation ------------------------------------------------------------------------

TForm* NewProcPreviews(TDarurIdProc* Proc, TPreviewEffects Effects, const TRect& R) {
    // The processor owns the dialog, and AfterConstruction is called by hand after the
    // constructor.
    auto* dialog = new TfPreviews(Proc);
    dialog->AfterConstruction();
    // FormActivate uses DefaultLock to set SpeedButton1's starting state.
    dialog->DefaultLock = Proc->GetPreviewsParams().contains(prppDefaultLockPreview);
    dialog->SetLanguage(Proc->GetMsgLanguage());
    dialog->GetFont()->Assign(Proc->GetPreviewFont());
    // The progress record is cleared first, so only the caller's handler and sender are set in it.
    dialog->CallerProgress = TProgressRec{};
    dialog->CallerProgress.OnProgress = Proc->OnProgress;
    dialog->CallerProgress.Sender = Proc;
    dialog->DarurId1->SetBackGround(Proc->GetReBackground());
    dialog->DarurId2->SetBackGround(Proc->GetReBackground());
    // The component keeps no filter folder of its own: the filter dialogs start in the platform's default.
    dialog->OpenDialog1->SetInitialDir("");
    dialog->SaveDialog1->SetInitialDir("");
    // Only rectangle R of the processor's attached picture is copied into the source view.
    _CopyBitmapRect(Proc->GetAttachedBitmap(), dialog->DarurId1->GetBitmap(), R.Left, R.Top, R.Right,
                    R.Bottom);
    dialog->DarurId1->Update();
    // FormActivate shows only the tabs in PageSet, and with InitialPage null it opens the first
    // visible one.
    dialog->PageSet = Effects;
    dialog->InitialPage = nullptr;
    return dialog;
}
