// The main window's layout, its construction, and the building of a show: from the Open dialog, from the
// command line, from a project file or a folder scan; then the show step that loads, fits and hands
// each picture to the stage, the background and the caption bar.
#include "app/Unit1.h"

#include <algorithm>
#include <filesystem>

#include "app/AppResources.h"
#include "app/UnitDescription.h"
#include "app/UnitProject.h"
#include "controls/TextListBox.h"
#include "imagecore/iegeom.h"
#include "imagedialogs/IEOpenSaveDlg.h"
#include "imageio/Giflzw.h"
#include "imageio/Tiflzw.h"
#include "imageio/ieformats.h"
#include "imageview/DarurId.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "transition/SlideStage.h"

TFormMain* FormMain = nullptr;

namespace {

// The smaller of the two stage-to-picture ratios: the one that fits the whole picture to the stage.
double SmallerRatio(int32_t Width, int32_t Height, int32_t StageWidth, int32_t StageHeight) {
    const double rw = double(StageWidth) / Width;
    const double rh = double(StageHeight) / Height;
    return rh >= rw ? rw : rh;
}

// A side fitted by Ratio; a very long thin picture must not be fitted to nothing.
int32_t FittedSide(int32_t Side, double Ratio) { return std::max<int32_t>(1, int32_t(Trunc(Side * Ratio))); }

// Whether the format registry gives Path's extension to the JPEG codec.
bool IsJpegName(const std::string& Path) {
    const std::string ext = ExtractFileExt(Path);
    const PIEFileFormatInfo info = ext.size() > 1 ? IEFileFormatGetInfo2(ext.substr(1)) : nullptr;
    return info && info->FormatType == ioJPEG;
}

// How the show turns a loaded picture upright: a JPEG as its EXIF orientation says (cameras store
// portraits on their side and say so there); every other picture as stored, a TIFF's reader having
// applied its own orientation already.
TIEOrientation ShownOrientation(const TIOParamsVals& Params) {
    return IEOrientationOf(Params.FileType == ioJPEG ? Params.EXIF_Orientation : 1);
}

bool IsQuarterTurn(const TIEOrientation& Orientation) { return Orientation.Angle % 180 != 0; }

// Whether the reader has given the picture a quarter turn: a TIFF's reader applies its orientation, while
// its parameters keep the size as stored.
bool TurnedByReader(const TIOParamsVals& Params) {
    return Params.FileType == ioTIFF && Params.TIFF_ApplyOrientation &&
           IsQuarterTurn(IEOrientationOf(Params.TIFF_Orientation));
}

// The Open dialog's filter: every picture format, then project files (after a blank spacer entry).
const char* const kOpenFilter =
    "All "
    "graphics|*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;"
    "*.wmf;*.emf;*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.jp2;*.j2k;*.jpc;*.j2c;*.gif;"
    "*.kvnd;*.txt"
    "|TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)|*.tif;*.tiff;*.fax;*.g3n;*.g3f"
    "|JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe"
    "|PaintBrush (PCX)|*.pcx"
    "|Windows Bitmap (BMP;DIB;RLE)|*.bmp;*.dib;*.rle"
    "|Windows Icon (ICO)|*.ico"
    "|Windows Cursor (CUR)|*.cur"
    "|Portable Network Graphics (PNG)|*.png"
    "|Windows Metafile (WMF)|*.wmf"
    "|Enhanced Windows Metafile (EMF)|*.emf"
    "|Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"
    "|Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM)|*.pxm;*.ppm;*.pgm;*.pbm"
    "|JPEG2000 (JP2)|*.jp2"
    "|JPEG2000 Code Stream (J2K;JPC;J2C)|*.j2k;*.jpc;*.j2c"
    "|Video for Windows (AVI)|*.avi"
    "| | "
    "|Photo Slide Show Project (KVND;TXT)|*.kvnd;*.txt";

const char* const kGlyphs[] = {
    "glyphs/00-open.bmp",    "glyphs/01-options.bmp",     "glyphs/02-left.bmp",    "glyphs/03-right.bmp",
    "glyphs/04-exit.bmp",    "glyphs/05-help.bmp",        "glyphs/06-content.bmp", "glyphs/07-about.bmp",
    "glyphs/08-window.bmp",  "glyphs/09-stop.bmp",        "glyphs/10-start.bmp",   "glyphs/11-fullscreen.bmp",
    "glyphs/12-project.bmp", "glyphs/13-description.bmp",
};

// A 16 x 16 copy of a tool bar glyph for a menu item.
void SmallGlyph(TImageList* Images, int32_t Index, TMenuItem* Item) {
    TBitmap large;
    Images->GetBitmap(Index, &large);
    TBitmap* small = Item->GetBitmap();
    small->SetPixelFormat(pf24bit);
    small->SetSize(16, 16);
    small->GetCanvas()->StretchDraw(Rect(0, 0, 16, 16), &large);
}

// Whether anything is named Path: a link that leads nowhere or to itself is there, though it can't be
// opened; a path in a folder that can't be searched may be there.
bool PathIsThere(const std::string& Path) {
    std::error_code error;
    return std::filesystem::symlink_status(Path, error).type() != std::filesystem::file_type::not_found;
}

// The folder a scan of Folder reads: a path without one names the current folder.
std::string FolderOrCurrent(const std::string& Folder) { return Folder.empty() ? std::string("./") : Folder; }

} // namespace

int32_t RandomEffectStyle() { return Random(2147483647) % 127 + 1; }

bool IsProjectFile(const std::string& Path) {
    const std::string ext = LowerCase(ExtractFileExt(Path));
    return ext == ".kvnd" || ext == ".txt";
}

TFormMain::TFormMain(TComponent* AOwner) : TForm(AOwner) {
    BuildLayout();
    // From here on LZW-coded GIF and TIFF files can be read and written.
    DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
    DefGIF_LZWCOMPFUNC = GIFLZWCompress;
    DefTIFF_LZWDECOMPFUNC = TIFFLZWDecompress;
    DefTIFF_LZWCOMPFUNC = TIFFLZWCompress;
    LoadSettings();
    SetCaption(Application->GetTitle());
    DarurId1->Clear();
    SlideStage1->SetStyle(Settings.Effect == 0 ? RandomEffectStyle() : Settings.Effect & 0xFF);
    SoundIndex = -1;
    ShowList = std::make_unique<TStringList>();
    ClosePending = false;
    for (int32_t i = 1; i <= ParamCount(); ++i)
        CommandLine.push_back(ParamStr(i));
}

TFormMain::~TFormMain() = default;

void TFormMain::BuildLayout() {
    SetBounds(0, 0, 696, 480);
    SetPosition(poScreenCenter);
    SetWindowState(wsMaximized);
    SetColor(clBtnFace);
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormMainKeyDown(s, k, sh); };
    OnShow = [this](TObject* s) { FormShow(s); };

    ImageList1 = new TImageList(this, 32, 32);
    LoadGlyphs();
    BuildMenus();
    BuildToolBar();

    PanelDescription = new TPanel(this);
    PanelDescription->SetParent(this);
    PanelDescription->SetBounds(0, 42, 696, 31);
    PanelDescription->SetAlign(alTop);
    PanelDescription->SetBevelInner(bvLowered);
    PanelDescription->SetBorderWidth(1);
    PanelDescription->SetCaption("Description");
    PanelDescription->SetParentFont(false);
    PanelDescription->GetFont()->SetName("MS Sans Serif");
    PanelDescription->GetFont()->SetHeight(-13);

    SlideStage1 = new TSlideStage(this);
    SlideStage1->SetParent(this);
    SlideStage1->SetAlign(alClient);
    SlideStage1->SetBgMode(bmNone);
    SlideStage1->SetCenter(true);
    SlideStage1->SetColor(clBtnFace);
    SlideStage1->SetDelay(50);
    SlideStage1->SetStyle(25);
    SlideStage1->SetThreaded(false);
    SlideStage1->SetPopupMenu(PopupMenu2);
    SlideStage1->OnStop = [this](TObject* s) { SlideStage1Stop(s); };

    DarurId1 = new TDarurId(this);
    DarurId1->SetVisible(false);
    DarurId1->SetParent(this);
    DarurId1->SetCenter(true);
    DarurId1->SetDelayZoomFilter(false);
    // A decoder keeps no undo copy: each picture would otherwise be copied whole before it is fitted.
    DarurId1->SetAutoUndo(false);

    OpenDialog1 = new TOpenDarurIdDialog(this);
    OpenDialog1->SetAutoSetFilter(false);
    OpenDialog1->SetFilter(kOpenFilter);

    Timer1 = new TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

void TFormMain::LoadGlyphs() {
    for (const char* name : kGlyphs) {
        TBitmap glyph;
        LoadResourceBitmap(name, &glyph);
        ImageList1->AddMasked(&glyph, clFuchsia);
    }
}

void TFormMain::BuildMenus() {
    auto item = [this](TPopupMenu* Menu, const std::string& Caption, TNotifyEvent OnClick) {
        auto* i = new TMenuItem(this);
        i->SetCaption(Caption);
        i->OnClick = std::move(OnClick);
        Menu->GetItems()->Add(i);
        return i;
    };
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetImages(ImageList1);
    Content1 = item(PopupMenu1, "Content", [this](TObject* s) { Content1Click(s); });
    Content1->SetImageIndex(6);
    Content1->SetShortCut(ShortCut(VK_F1, {}));
    About1 = item(PopupMenu1, "About ...", [this](TObject* s) { About1Click(s); });
    About1->SetImageIndex(7);

    PopupMenu2 = new TPopupMenu(this);
    FullNormalScreen =
        item(PopupMenu2, "Full / Normal Screen", [this](TObject* s) { FullNormalScreenClick(s); });
    item(PopupMenu2, "-", nullptr);
    NextImage = item(PopupMenu2, "Next Image", [this](TObject* s) { NextImageClick(s); });
    PreviousImage = item(PopupMenu2, "Previous Image", [this](TObject* s) { PreviousImageClick(s); });
    StartStopSlideShow =
        item(PopupMenu2, "Start / Stop Slide Show", [this](TObject* s) { StartStopSlideShowClick(s); });
    SmallGlyph(ImageList1, 11, FullNormalScreen);
    SmallGlyph(ImageList1, 3, NextImage);
    SmallGlyph(ImageList1, 2, PreviousImage);
    SmallGlyph(ImageList1, kImageStart, StartStopSlideShow);
}

TToolButton* TFormMain::AddButton(const std::string& Caption, const std::string& Hint, int32_t ImageIndex,
                                  TNotifyEvent OnClick) {
    auto* b = new TToolButton(this);
    b->SetParent(ToolBar1);
    b->SetCaption(Caption);
    b->SetHint(Hint);
    b->SetShowHint(true);
    b->SetImageIndex(ImageIndex);
    b->OnClick = std::move(OnClick);
    return b;
}

void TFormMain::AddSeparator() {
    auto* s = new TToolButton(this);
    s->SetStyle(tbsSeparator);
    s->SetParent(ToolBar1);
}

void TFormMain::BuildToolBar() {
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetHeight(42);
    ToolBar1->SetButtonWidth(39);
    ToolBar1->SetButtonHeight(38);
    ToolBar1->SetFlat(true);
    ToolBar1->SetEdgeBorders({ebTop, ebBottom});
    ToolBar1->SetImages(ImageList1);
    ButtonOpen = AddButton("Open", "Open", 0, [this](TObject* s) { ButtonOpenClick(s); });
    AddSeparator();
    ButtonOptions = AddButton("Options", "Options", 1, [this](TObject* s) { ButtonOptionsClick(s); });
    ButtonManager =
        AddButton("Project Manager", "Project Manager", 12, [this](TObject* s) { ButtonManagerClick(s); });
    ButtonDescription = AddButton("DescriptionManager", "Description Manager", 13,
                                  [this](TObject* s) { ButtonDescriptionClick(s); });
    AddSeparator();
    ButtonLeft = AddButton("Left", "Left", 2, [this](TObject* s) { ButtonLeftClick(s); });
    ButtonStart = AddButton("Start", "Start", kImageStart, [this](TObject* s) { ButtonStartClick(s); });
    ButtonRight = AddButton("Right", "Right", 3, [this](TObject* s) { ButtonRightClick(s); });
    for (TToolButton* b : {ButtonLeft, ButtonStart, ButtonRight})
        b->SetEnabled(false);
    AddSeparator();
    ButtonFullscr =
        AddButton("Full Screen", "Full Screen", 11, [this](TObject* s) { ButtonFullscrClick(s); });
    AddSeparator();
    ToolButton1 = AddButton("Help", "Help", 5, nullptr);
    ToolButton1->SetStyle(tbsDropDown);
    ToolButton1->SetDropdownMenu(PopupMenu1);
    AddSeparator();
    ButtonExit = AddButton("Exit", "Exit", 4, [this](TObject* s) { ButtonExitClick(s); });
}

void TFormMain::FormShow(TObject*) {
    SetFocus();
    ApplyBackground();
    PanelDescription->SetVisible(Settings.ShowCaption);
}

void TFormMain::TakeStageSize() {
    StageWidth = SlideStage1->GetWidth();
    StageHeight = SlideStage1->GetHeight();
    DarurId1->SetBounds(0, 0, StageWidth, StageHeight);
}

bool TFormMain::LoadPicture(const std::string& Path) {
    if (!IsKnownFormat(Path)) return false;
    TakeStageSize();
    ChooseJpegReduction(Path);
    DarurId1->LoadFromFile(Path);
    return !DarurId1->GetAborting();
}

// libjpeg then skips most of the work, and the stretch from the reduced picture is closer to the file than
// the nearest pixels of its full size. The fitted size stays the one the file's own size gives.
void TFormMain::ChooseJpegReduction(const std::string& Path) {
    TIOParamsVals& params = DarurId1->GetIOParams();
    params.JPEG_Scale = ioJPEG_FULLSIZE;
    if (!Settings.Reduce || !IsJpegName(Path)) return;
    DarurId1->ParamsFromFileFormat(Path, ioJPEG);
    const int32_t w = params.Width, h = params.Height;
    // Reduce fits the upright picture.
    const bool turned = IsQuarterTurn(ShownOrientation(params));
    const int32_t uprightW = turned ? h : w, uprightH = turned ? w : h;
    if (params.FileType != ioJPEG || w <= 0 || h <= 0 || (uprightW <= StageWidth && uprightH <= StageHeight))
        return;
    const double ratio = SmallerRatio(uprightW, uprightH, StageWidth, StageHeight);
    params.JPEG_Scale = ioJPEG_AUTOCALC;
    params.Width = FittedSide(w, ratio);
    params.Height = FittedSide(h, ratio);
}

void TFormMain::FitToStage() {
    const TIOParamsVals& params = DarurId1->GetIOParams();
    // The file's own size, also for a JPEG decoded at a reduction.
    const bool reduced = params.FileType == ioJPEG && params.JPEG_ScaleUsed > 1;
    ImageWidth = reduced ? params.JPEG_FullWidth : params.Width;
    ImageHeight = reduced ? params.JPEG_FullHeight : params.Height;
    if (ImageWidth <= 0 || ImageHeight <= 0) return;
    TurnUpright();
    const double smaller = SmallerRatio(ImageWidth, ImageHeight, StageWidth, StageHeight);
    auto resample = [this](double Ratio) {
        DarurId1->Resample(FittedSide(ImageWidth, Ratio), FittedSide(ImageHeight, Ratio),
                           DarurId1->GetZoomFilter());
    };
    if (StageWidth > ImageWidth && StageHeight > ImageHeight && Settings.Enlarge) {
        FitRatio = smaller;
        resample(FitRatio);
    }
    if (ImageWidth > StageWidth || ImageHeight > StageHeight) {
        if (Settings.Reduce)
            resample(smaller);
        else
            SlideStage1->SetCursor(crHandPoint);
    } else {
        SlideStage1->SetCursor(ToolBar1->GetVisible() ? crDefault : crNone);
    }
}

void TFormMain::TurnUpright() {
    const TIOParamsVals& params = DarurId1->GetIOParams();
    const TIEOrientation upright = ShownOrientation(params);
    DarurId1->Rotate(upright.Angle, false);
    if (upright.Mirror) DarurId1->Flip(fdHorizontal);
    if (IsQuarterTurn(upright) || TurnedByReader(params)) std::swap(ImageWidth, ImageHeight);
}

void TFormMain::HandOver() {
    FitToStage();
    SlideStage1->GetPicture()->SetBitmap(DarurId1->GetFBitmap());
    SlideStage1->Execute();
}

void TFormMain::KeepLoadError() {
    if (!FLoadError) FLoadError = std::current_exception();
}

bool TFormMain::TryLoadPicture(const std::string& Path) {
    try {
        return LoadPicture(Path);
    } catch (const std::exception&) {
        KeepLoadError();
        return false;
    }
}

bool TFormMain::ShowFirstPicture(const std::string& Path) {
    if (!TryLoadPicture(Path)) return false;
    HandOver();
    return true;
}

void TFormMain::ShowFirstOfList(int32_t From) {
    const int32_t n = ShowList->GetCount();
    if (n == 0) return;
    for (int32_t tries = 0; tries < n; ++tries) {
        CurrentIndex = (From + tries) % n;
        if (ShowFirstPicture(ShowList->Get(CurrentIndex))) return;
    }
    // Nothing to show: the stage shows no picture of an earlier show either.
    CurrentIndex = -1;
    SlideStage1->Clear();
    SlideStage1->GetPicture()->SetGraphic(nullptr);
}

void TFormMain::ShowFromOpened() {
    ShowFirstOfList(CurrentIndex);
    if (CurrentIndex >= 0 && CurrentIndex < ShowList->GetCount()) OpenedPath = ShowList->Get(CurrentIndex);
}

void TFormMain::ReportLoadError() {
    if (const std::exception_ptr error = std::exchange(FLoadError, nullptr)) std::rethrow_exception(error);
}

void TFormMain::LoadProject(const std::string& Path) {
    // A project that can't be read is a show without pictures; the error says why.
    try {
        LoadProjectFile(Path, ShowList.get());
    } catch (const std::exception&) {
        KeepLoadError();
    }
    for (int32_t i = ShowList->GetCount() - 1; i >= 0; --i)
        if (!IsKnownFormat(ShowList->Get(i))) ShowList->Delete(i);
    ShowList->SetSorted(true);
    if (ShowList->GetCount() == 0) {
        CurrentIndex = -1;
        return;
    }
    ShowFirstOfList(0);
}

void TFormMain::ScanFolder() {
    // Files only: a folder whose name ends like a picture is no picture.
    const std::string folder = FolderOrCurrent(ShowFolder);
    TSearchRec sr;
    for (int32_t found = FindFirst(folder + "*.*", faAnyFile & ~faDirectory, sr); found == 0;
         found = FindNext(sr)) {
        if (sr.Attr & faDirectory) continue;
        CurrentFile = ShowFolder + sr.Name;
        if (IsKnownFormat(CurrentFile)) ShowList->Add(CurrentFile);
    }
    FindClose(sr);
    ShowList->SetSorted(true);
    // A folder without pictures, as a project without any, leaves no entry current: the title says 0 of 0.
    CurrentIndex = ShowList->GetCount() == 0 ? -1 : std::max<int32_t>(0, ShowList->IndexOf(OpenedPath));
}

void TFormMain::SetShowCaption(const std::string& Path) {
    SetCaption(Format("%s[%d/%d] %s", Application->GetTitle(), CurrentIndex + 1, ShowList->GetCount(), Path));
}

void TFormMain::FinishBuild(const std::string& Source) {
    const int32_t n = ShowList->GetCount();
    if (n > 0)
        for (TToolButton* b : {ButtonLeft, ButtonStart, ButtonRight})
            b->SetEnabled(true);
    SetShowCaption(OpenedPath);
    UpdateDescriptionPanel(OpenedPath);
    // An empty stage must not pass for a slow picture. An error opening one of them tells the reason
    // already.
    if (n == 0 || CurrentIndex >= 0 || FLoadError) return;
    const std::string text =
        n == 1 ? Format("Cannot read %s as a picture.", ShowList->Get(0))
               : Format("None of the %d pictures in %s can be read as a picture.", n, Source);
    FLoadError = std::make_exception_ptr(Exception(text));
}

std::string TFormMain::OpenedSource() const {
    if (IsProjectFile(OpenedPath)) return "the project " + OpenedPath;
    return "the folder " + FolderOrCurrent(ShowFolder);
}

void TFormMain::ButtonOpenClick(TObject*) {
    Timer1->SetEnabled(false);
    if (OpenDialog1->Execute()) {
        ShowList->Clear();
        OpenedPath = OpenDialog1->GetFileName();
        if (IsProjectFile(OpenedPath)) {
            LoadProject(OpenedPath);
        } else {
            const bool shown = ShowFirstPicture(OpenedPath);
            ShowFolder = ExtractFilePath(OpenedPath);
            ScanFolder();
            if (!shown) ShowFromOpened();
        }
        FinishBuild(OpenedSource());
    }
    ApplyShowState();
    ReportLoadError();
}

void TFormMain::FormActivate(TObject*) {
    if (!FFirstActivation) return;
    FFirstActivation = false;
    // Met by FormShow, before the window was on the screen to stand behind the message.
    ReportBackgroundError();
    if (CommandLine.empty()) return;
    Timer1->SetEnabled(false);
    ShowList->Clear();
    OpenedPath = CommandLine[0];
    for (size_t i = 1; i < CommandLine.size(); ++i)
        OpenedPath += " " + CommandLine[i];
    if (!PathIsThere(OpenedPath)) {
        // Neither a picture nor a folder to scan: an empty show, said in one message.
        FLoadError = std::make_exception_ptr(Exception(Format("%s does not exist.", OpenedPath)));
    } else if (IsProjectFile(OpenedPath)) {
        LoadProject(OpenedPath);
    } else {
        const bool shown = IsKnownFormat(OpenedPath) && ShowFirstPicture(OpenedPath);
        // A path whose attributes cannot be read counts as a folder.
        const int32_t attr = FileGetAttr(OpenedPath);
        ShowFolder = attr == -1 || (attr & faDirectory) ? IncludeTrailingPathDelimiter(OpenedPath)
                                                        : ExtractFilePath(OpenedPath);
        ScanFolder();
        if (!shown) ShowFromOpened();
    }
    FinishBuild(OpenedSource());
    ApplyShowState();
    ReportLoadError();
}

void TFormMain::ButtonManagerClick(TObject*) {
    if (FormProject->ShowModal() == mrOk) {
        // A manager with an empty list hands nothing over: the show stays as it was.
        if (FormProject->TextListBox1->GetItems()->GetCount() > 0) {
            OpenedPath.clear();
            ShowFromOpened();
            FinishBuild("the project list");
        }
        ApplyShowState();
    }
    FormProject->Close();
    ReportLoadError();
}

void TFormMain::ShowCurrentImage() { ShowPictureFrom(CurrentIndex, 1, false); }

void TFormMain::ShowPictureFrom(int32_t Index, int32_t Direction, bool Wrap) {
    const int32_t n = ShowList->GetCount();
    bool loaded = false;
    for (int32_t tries = 0; tries < n && !loaded && Index >= 0 && Index < n; ++tries) {
        loaded = TryLoadPicture(ShowList->Get(Index));
        if (!loaded) Index = Wrap ? (Index + Direction + n) % n : Index + Direction;
    }
    if (loaded) {
        CurrentIndex = Index;
        PresentLoaded();
        ApplyShowState();
    } else {
        // Nothing further can be shown: the show stays on its picture, as at the end of the list.
        Timer1->SetEnabled(false);
    }
    ReportLoadError();
}

void TFormMain::PresentLoaded() {
    CurrentFile = ShowList->Get(CurrentIndex);
    FitToStage();
    SlideStage1->SetStyle(Settings.Effect == 0 ? RandomEffectStyle() : Settings.Effect & 0xFF);
    SlideStage1->Clear();
    SlideStage1->GetPicture()->SetBitmap(DarurId1->GetFBitmap());
    SlideStage1->SetStep(Settings.Duration);
    SetShowCaption(CurrentFile);
    UpdateDescriptionPanel(CurrentFile);
    SlideStage1->Execute();
}

void TFormMain::UpdateDescriptionPanel(const std::string& Path) {
    if (!Settings.ShowCaption) return;
    std::string text;
    if (Settings.CaptionSelection == 0) {
        text = ExtractFileName(Path);
    } else if (Settings.CaptionSelection == 1) {
        int32_t index = 0;
        text = ReadDescription(DarurId1, Path, index);
    }
    PanelDescription->SetCaption(text);
}

void TFormMain::ApplyBackground() {
    DarurId1->SetBackGround(Settings.BackgroundColor);
    SlideStage1->SetColor(Settings.BackgroundColor);
    TBackgroundMode mode = bmNone;
    if (Settings.BackgroundImage && LoadBackgroundPicture()) {
        SlideStage1->SetColor(clBtnFace);
        mode = Settings.BackgroundImageMode == 1   ? bmStretched
               : Settings.BackgroundImageMode == 2 ? bmCentered
                                                   : bmTiled;
    }
    SlideStage1->SetBgMode(mode);
}

bool TFormMain::LoadBackgroundPicture() {
    const std::string& file = Settings.BackgroundImageFile;
    if (file == FUnreadableBackground) return false;
    // A file that is not there leaves the picture loaded before.
    if (!FileExists(file)) return true;
    try {
        SlideStage1->GetBgPicture()->LoadFromFile(file);
        return true;
    } catch (const std::exception&) {
        FUnreadableBackground = file;
        FBackgroundError = std::current_exception();
        return false;
    }
}

void TFormMain::ReportBackgroundError() {
    const std::exception_ptr error = std::exchange(FBackgroundError, nullptr);
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception&) {
        Application->HandleException(this);
    }
}
