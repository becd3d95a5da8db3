// The open dialog's preview panel: a picture panel beside the file list (the picture in a view of its own,
// decoded at a reduced scale that fits it, or every frame of a multi-frame file in a frame strip that can
// play them), the information panel below it, the zoom list, the full-size preview window and the
// switch that turns previewing off.
#include <algorithm>

#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEMView.h"
#include "imagedialogs/IEOpenSaveDlg.h"
#include "imagedialogs/IEResources.h"
#include "imagecore/Iewords.h"
#include "imageio/ieformats.h"
#include "imageview/DarurIdView.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr int32_t kZoomSteps[] = {0, 25, 50, 75, 100, 125, 150, 175, 200, 300, 400};
constexpr char kEscape = 27;
// The full-size preview is never smaller than this.
constexpr int32_t kMinPreviewSize = 100;

template <typename T> T* Named(T* Control, TWinControl* Parent, const std::string& Name) {
    Control->SetName(Name);
    Control->SetParent(Parent);
    return Control;
}

TPanel* NewPanel(TComponent* Owner, const std::string& Name) {
    auto* p = new TPanel(Owner);
    p->SetName(Name);
    p->SetCaption("");
    p->SetBounds(204, 5, 169, 200);
    p->SetBevelOuter(bvNone);
    p->SetBorderWidth(6);
    return p;
}

TLabel* NewLabel(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left, int32_t Top) {
    auto* l = Named(new TLabel(Owner), Parent, Name);
    l->SetBounds(Left, Top, 157, 23);
    l->SetAutoSize(true);
    l->SetCaption("");
    return l;
}

TSpeedButton* NewSpeedButton(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t Left,
                             const char* Glyph, const std::string& Hint) {
    auto* b = Named(new TSpeedButton(Owner), Parent, Name);
    b->SetBounds(Left, 5, 23, 22);
    b->SetFlat(true);
    b->SetEnabled(false);
    TBitmap glyph;
    IELoadResourceBitmap(Glyph, &glyph);
    b->SetGlyph(&glyph);
    b->SetHint(Hint);
    b->SetShowHint(true);
    return b;
}

bool GifReadable() {
    IEUpdateGIFStatus();
    const TIEFileFormatInfo* gif = IEFileFormatGetInfo(ioGIF);
    return gif && gif->ReadProc;
}

} // namespace

std::string IEByteCountStr(int64_t Bytes) {
    return Bytes >= 1024 ? IntToStr(Bytes / 1024) + " Kb" : IntToStr(Bytes) + " bytes";
}

// 2 to the power of the depth; depths of 32 bits or more but four samples of 8 bits are written as powers.
std::string IEColorCountStr(int32_t BitsPerSample, int32_t SamplesPerPixel) {
    const int32_t bits = BitsPerSample * SamplesPerPixel;
    if (SamplesPerPixel == 4 && BitsPerSample == 8) return "16777216";
    if (bits >= 32 || bits < 0) return "2^" + IntToStr(bits);
    return IntToStr(int64_t(1) << bits);
}

// --- the panel's controls ----------------------------------------------------------------------------------

void TOpenDarurIdDialog::CreatePanel() {
    const TMsgLanguage lang = GetMsgLanguage();
    InfoPanel = NewPanel(this, "InfoPanel");
    InfoLabel1 = NewLabel(this, InfoPanel, "InfoLabel1", 6, 6);
    InfoLabel2 = NewLabel(this, InfoPanel, "InfoLabel2", 6, 29);
    AdvancedButton = Named(new TButton(this), InfoPanel, "AdvancedButton");
    AdvancedButton->SetBounds(474, 0, 75, 23);
    AdvancedButton->SetVisible(false);
    PreviewCheck = Named(new TCheckBox(this), InfoPanel, "PreviewCheck");
    PreviewCheck->SetBounds(195, 24, 80, 23);
    PreviewCheck->SetChecked(true);
    PreviewCheck->SetVisible(false);
    PreviewCheck->OnClick = [this](TObject* Sender) { DoCheckPreview(Sender); };

    PicturePanel = NewPanel(this, "PicturePanel");
    PicLabel1 = NewLabel(this, PicturePanel, "PicLabel1", 6, 180);
    PicLabel2 = NewLabel(this, PicturePanel, "PicLabel2", 6, 203);
    PicLabel3 = NewLabel(this, PicturePanel, "PicLabel3", 6, 226);
    ZoomCombo = Named(new TComboBox(this), PicturePanel, "ZoomCombo");
    ZoomCombo->SetBounds(6, 5, 50, 21);
    ZoomCombo->SetStyle(csDropDownList);
    ZoomCombo->SetHint("Zoom");
    ZoomCombo->SetShowHint(true);
    ZoomCombo->OnChange = [this](TObject* Sender) { ZoomComboChange(Sender); };
    PreviewButton = NewSpeedButton(this, PicturePanel, "PreviewButton", 60, "IDB_PREVIEW", iemsg(IEMSG_PREVIEW, lang));
    PreviewButton->OnClick = [this](TObject* Sender) { PreviewClick(Sender); };
    PlayButton = NewSpeedButton(this, PicturePanel, "PlayButton", 85, "IDB_PLAY", iemsg(IEMSG_ANIMATE, lang));
    PlayButton->SetGroupIndex(1);
    PlayButton->SetAllowAllUp(true);
    PlayButton->OnClick = [this](TObject* Sender) { PlayClick(Sender); };

    DarurIdView = Named(new TDarurIdView(this), PicturePanel, "DarurIdView");
    DarurIdView->SetBounds(6, 36, 133, 139);
    DarurIdView->SetCursor(crDefault);
    DarurIdView->SetCtl3D(true);
    DarurIdView->OnClick = [this](TObject* Sender) { PreviewClick(Sender); };
    DarurIdView->SetMouseInteract({miScroll});
    DarurIdView->SetBackGround(clWhite);
    DarurIdView->SetBackgroundStyle(iebsSolid);
    DarurIdView->SetBorderStyle(bsSingle);
    DarurIdView->SetCenter(true);
    DarurIdView->SetZoomFilter(rfFastLinear);
    DarurIdView->SetDelayZoomFilter(false);
    DarurIdIO = new TDarurIdIO(this);
    DarurIdIO->OnProgress = [this](TObject* Sender, int32_t per) { DarurIdIOProgress(Sender, per); };
    DarurIdIO->SetAttachedDarurId(DarurIdView);

    DarurIdMView = Named(new TDarurIdMView(this), PicturePanel, "DarurIdMView");
    DarurIdMView->SetBounds(6, 36, 133, 139);
    DarurIdMView->SetCursor(crDefault);
    DarurIdMView->SetBorderStyle(bsSingle);
    DarurIdMView->SetCtl3D(true);
    DarurIdMView->SetMouseInteract({mmiScroll, mmiSelect});
    DarurIdMView->SetScrollBars(ssHorizontal);
    DarurIdMView->SetKeyInteract({mkiMoveSelected});
    DarurIdMView->SetThumbWidth(100);
    DarurIdMView->SetThumbHeight(109);
    DarurIdMView->OnImageSelect = [this](TObject* Sender, int32_t idx) { ImageSelect(Sender, idx); };
    DarurIdMView->SetVisible(false);
    DarurIdMView->SetBackGround(clWhite);
    DarurIdMIO = new TDarurIdMIO(this);
    DarurIdMIO->OnProgress = [this](TObject* Sender, int32_t per) { DarurIdIOProgress(Sender, per); };
    DarurIdMIO->SetAttachedMView(DarurIdMView);

    ProgressBar = new TProgressBar(this);
    ProgressBar->SetName("ProgressBar");
    ProgressBar->SetBounds(0, 55, 127, 19);
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetVisible(false);
}

void TOpenDarurIdDialog::SetPreviewBorderStyle(TIEDBorderStyle Value) {
    FPreviewBorderStyle = Value;
    static const TIEBackgroundStyle backgrounds[] = {iebsSolid, iebsCropped, iebsCropShadow};
    DarurIdView->SetBackgroundStyle(backgrounds[Value]);
    DarurIdView->SetBorderStyle(Value == iepsDefault ? bsSingle : bsNone);
}

TResampleFilter TOpenDarurIdDialog::GetZoomFilter() const { return DarurIdView->GetZoomFilter(); }

void TOpenDarurIdDialog::SetZoomFilter(TResampleFilter Value) { DarurIdView->SetZoomFilter(Value); }

// --- showing and closing -----------------------------------------------------------------------------------

// The picture panel fills the room beside the file area, the information panel the room below it.
// A scripted answer shows no window, and so no panel.
void TOpenDarurIdDialog::DoShow() {
    TWinControl* dialog = FDialog->GetDialogWindow();
    if (!dialog) {
        TIECommonDialog::DoShow();
        return;
    }
    const TRect c = dialog->GetClientRect();
    const TRect s = GetStaticRect();
    if (FPreviewFlag) {
        PicturePanel->SetBounds(s.Right, s.Top, c.Right - s.Right, s.Bottom - s.Top);
        PicturePanel->SetParent(dialog);
        ZoomCombo->GetItems()->Clear();
        for (int32_t z : kZoomSteps)
            ZoomCombo->GetItems()->AddObject(z == 0 ? "Fit" : IntToStr(z) + "%", reinterpret_cast<TObject*>(intptr_t(z)));
        ZoomCombo->SetItemIndex(0);
        DarurIdView->SetBackGround(clWhite);
        DarurIdView->SetCenter(true);
        PlayButton->SetDown(false);
        PlayButton->SetEnabled(false);
        DarurIdMView->SetPlaying(false);
    }
    if (GetExtendedDialog()) {
        InfoPanel->SetBounds(s.Left, s.Bottom, c.Right, c.Bottom);
        InfoPanel->SetParent(dialog);
    } else {
        for (TControl* hidden : std::initializer_list<TControl*>{PicLabel1, PicLabel2, PicLabel3, ZoomCombo})
            hidden->SetVisible(false);
    }
    TIECommonDialog::DoShow();
}

// The panels leave the dialog window with it, and so does the hint of one of their controls.
void TOpenDarurIdDialog::DoClose() {
    TIECommonDialog::DoClose();
    DarurIdMView->SetPlaying(false);
    DarurIdMView->Clear();
    DarurIdView->Blank();
    Application->HideHint();
    PicturePanel->SetParent(nullptr);
    InfoPanel->SetParent(nullptr);
}

// --- previewing the selection ------------------------------------------------------------------------------

// Only a regular file is read: a FIFO or a device may never end, and opening a FIFO that has no writer
// would wait for ever.
void TOpenDarurIdDialog::DoSelectionChange() {
    if (FBusy) return;
    if (FPreviewFlag) {
        FBusy = true;
        const std::string file = GetFileName();
        const int32_t attributes = FileExists(file) ? FileGetAttr(file) : -1;
        bool shown = attributes != -1 && (attributes & faSysFile) == 0;
        if (shown) {
            try {
                shown = PreviewFile(file);
            } catch (...) {
                shown = false;
            }
        }
        if (!shown) EmptyPreview();
        FBusy = false;
    }
    if (OnSelectionChange) OnSelectionChange(this);
}

bool TOpenDarurIdDialog::PreviewFile(const std::string& FileName) {
    FFileSize = FileSize(FileName);
    if (!PreviewCheck->GetChecked()) {
        DarurIdIO->ParamsFromFile(FileName);
        FFrames = 1;
        TIOParamsVals& params = DarurIdIO->GetIOParams();
        if (params.FileType == ioUnknown) return false;
        ShowIOParams(&params);
        return true;
    }
    struct TCursorBack {
        TCursor saved = Screen->GetCursor();
        ~TCursorBack() { Screen->SetCursor(saved); }
    } cursor;
    Screen->SetCursor(crHourGlass);
    DarurIdView->SetBackGround(clWhite);
    DarurIdView->Blank();
    DarurIdView->Repaint();
    DarurIdMView->SetBackGround(clWhite);
    DarurIdMView->Clear();
    DarurIdMView->Repaint();
    PlayButton->SetDown(false);
    const std::string ext = LowerCase(ExtractFileExt(FileName));
    // ".tiff" files always go to the single view.
    const bool strip = ext == ".avi" || (ext == ".gif" && GifReadable() && EnumGifIm(FileName) > 1) ||
                       (ext == ".tif" && EnumTIFFIm(FileName) > 1);
    const bool read = strip ? PreviewFrames(FileName, ext) : PreviewSingle(FileName);
    ProgressBar->SetVisible(false);
    if (!read) return false;
    SetZoom();
    // A strip that plays at once has no selected frame to enlarge: as after the play button, the preview
    // button and the zoom list wait for it to stop.
    const bool playing = PlayButton->GetDown();
    PreviewButton->SetEnabled(!playing);
    ZoomCombo->SetEnabled(!playing);
    return true;
}

// JPEG files decode at the largest reduction that still covers the view. A reader that gave up before it
// made a picture leaves in the parameters what the last file told them (or the wanted size): such a file is
// shown as none at all, while what a reader made of a damaged picture before it gave up is shown.
bool TOpenDarurIdDialog::PreviewSingle(const std::string& FileName) {
    PlayButton->SetEnabled(false);
    DarurIdView->SetVisible(true);
    DarurIdMView->SetVisible(false);
    ProgressBar->SetParent(DarurIdView);
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    ProgressBar->Repaint();
    TIOParamsVals& params = DarurIdIO->GetIOParams();
    params.Width = DarurIdView->GetClientWidth();
    params.Height = DarurIdView->GetClientHeight();
    params.JPEG_Scale = ioJPEG_AUTOCALC;
    DarurIdIO->SetAutoAdjustDPI(GetAutoAdjustDPI());
    DarurIdIO->SetFilteredAdjustDPI(GetFilteredAdjustDPI());
    DarurIdIO->LoadFromFile(FileName);
    FFrames = 1;
    if (DarurIdIO->GetAborting() && DarurIdView->GetIsEmpty()) return false;
    ShowIOParams(&params);
    return true;
}

// The frames' information comes with the selection of the first one; a file of no frames is shown as none.
bool TOpenDarurIdDialog::PreviewFrames(const std::string& FileName, const std::string& Ext) {
    PlayButton->SetEnabled(true);
    DarurIdMView->SetVisible(true);
    DarurIdView->SetVisible(false);
    ProgressBar->SetParent(DarurIdMView);
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    ProgressBar->Repaint();
    DarurIdMIO->SetAutoAdjustDPI(GetAutoAdjustDPI());
    DarurIdMIO->SetFilteredAdjustDPI(GetFilteredAdjustDPI());
    DarurIdMIO->LoadFromFile(FileName);
    FFrames = DarurIdMIO->GetParamsCount();
    if (FFrames == 0) return false;
    DarurIdMView->SelectSeek(iskFirst);
    if (GetAlwaysAnimate() && (Ext == ".avi" || (Ext == ".gif" && GifReadable()))) {
        PlayButton->SetDown(true);
        PlayClick(this);
    }
    return true;
}

// Also after a read that raised half way, which left the progress bar shown.
void TOpenDarurIdDialog::EmptyPreview() {
    ShowIOParams(nullptr);
    ProgressBar->SetVisible(false);
    PreviewButton->SetEnabled(false);
    PlayButton->SetEnabled(false);
    ZoomCombo->SetEnabled(false);
    DarurIdView->Blank();
    DarurIdMView->Clear();
}

// --- the information lines ---------------------------------------------------------------------------------

void TOpenDarurIdDialog::ShowIOParams(TIOParamsVals* Params) {
    if (!Params) {
        for (TLabel* l : {PicLabel1, PicLabel2, PicLabel3, InfoLabel1, InfoLabel2})
            l->SetCaption("");
        return;
    }
    const TIOParamsVals& p = *Params;
    // A JPEG is described at its full size, whatever reduction it was decoded at.
    const int64_t w = p.FileType == ioJPEG ? p.JPEG_FullWidth : p.Width;
    const int64_t h = p.FileType == ioJPEG ? p.JPEG_FullHeight : p.Height;
    std::string size = IntToStr(w) + " x " + IntToStr(h) + " pixel";
    if (FFrames > 1) size += " , " + IntToStr(FFrames) + " frames";
    PicLabel1->SetCaption(size);
    PicLabel3->SetCaption(IntToStr(p.DpiX) + " x " + IntToStr(p.DpiY) + " dpi");
    PicLabel2->SetCaption(IEColorCountStr(p.BitsPerSample, p.SamplesPerPixel) + " " +
                          iemsg(IEMSG_COLORS, GetMsgLanguage()) + " (" +
                          IntToStr(p.SamplesPerPixel * p.BitsPerSample) + " bit)");
    const int64_t bits = p.SamplesPerPixel == 1 && p.BitsPerSample == 1 ? 1 : 24;
    const int64_t rowSize = (w * bits + 31) / 32 * 4;
    InfoLabel2->SetCaption("File: " + IEByteCountStr(FFileSize) + "   Mem: " + IEByteCountStr(FFrames * h * rowSize));
    InfoLabel1->SetCaption(p.GetFileTypeStr());
}

// --- the handlers ------------------------------------------------------------------------------------------

void TOpenDarurIdDialog::SetZoom() {
    const int32_t index = ZoomCombo->GetItemIndex();
    if (index < 0) return;
    const auto value = int32_t(reinterpret_cast<intptr_t>(ZoomCombo->GetItems()->GetObjects(index)));
    if (value == 0)
        DarurIdView->Fit();
    else
        DarurIdView->SetZoom(value);
}

void TOpenDarurIdDialog::ZoomComboChange(TObject*) { SetZoom(); }

void TOpenDarurIdDialog::DarurIdIOProgress(TObject*, int32_t per) { ProgressBar->SetPosition(per); }

void TOpenDarurIdDialog::ImageSelect(TObject*, int32_t idx) { ShowIOParams(DarurIdMIO->GetParams(idx)); }

// The strip plays while the button is down; zooming and the full-size preview wait for it to stop.
void TOpenDarurIdDialog::PlayClick(TObject*) {
    const bool playing = PlayButton->GetDown();
    DarurIdMView->SetPlaying(playing);
    PreviewButton->SetEnabled(!playing);
    ZoomCombo->SetEnabled(!playing);
}

void TOpenDarurIdDialog::PreviewKeyPress(TObject* Sender, char& Key) {
    if (Key != kEscape) return;
    if (auto* form = dynamic_cast<TCustomForm*>(Sender)) form->Close();
}

void TOpenDarurIdDialog::DoCheckPreview(TObject*) {
    if (PreviewCheck->GetChecked()) {
        DoSelectionChange();
        return;
    }
    ShowIOParams(nullptr);
    DarurIdView->SetBackGround(clWhite);
    DarurIdView->Blank();
    DarurIdView->SetZoom(100);
    DarurIdMView->SetBackGround(clWhite);
    DarurIdMView->Clear();
    PreviewButton->SetEnabled(false);
    ZoomCombo->SetEnabled(false);
}

// The visible preview at full size in a window of its own, as large as the picture within the screen.
void TOpenDarurIdDialog::PreviewClick(TObject*) {
    std::unique_ptr<TForm> form(new TForm(this));
    form->SetName("PreviewForm");
    form->SetCaption(": " + GetFileName());
    form->SetBorderStyle(bsSizeToolWin);
    form->SetKeyPreview(true);
    form->SetPosition(poScreenCenter);
    form->OnKeyPress = [this](TObject* Sender, char& Key) { PreviewKeyPress(Sender, Key); };
    auto* view = new TDarurIdView(form.get());
    view->SetName("DarurIdView");
    view->SetParent(form.get());
    view->SetAlign(alClient);
    view->SetCursor(crDefault);
    view->SetMouseInteract({miZoom, miScroll});
    if (DarurIdMView->GetVisible())
        view->Assign(DarurIdMView->GetFBitmap());
    else
        view->Assign(DarurIdView);
    view->SetBackGround(clWhite);
    view->SetBackgroundStyle(iebsSolid);
    view->SetCenter(true);
    view->SetScrollBars(ssBoth);
    const TBitmap* picture = view->GetBitmap();
    const int32_t w = picture->GetWidth(), h = picture->GetHeight();
    if (w <= kMinPreviewSize)
        form->SetWidth(kMinPreviewSize);
    else if (w < Screen->GetWidth())
        form->SetClientWidth(w);
    else
        form->SetWidth(Screen->GetWidth());
    if (h <= kMinPreviewSize)
        form->SetHeight(kMinPreviewSize);
    else if (h < Screen->GetHeight())
        form->SetClientHeight(h);
    else
        form->SetHeight(Screen->GetHeight());
    form->ShowModal();
}
