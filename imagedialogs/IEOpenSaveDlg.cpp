// The open and save dialogs of the image library: filters from the format registry, the framework's file
// dialog underneath, and the save dialog's parameter pages and extension handling.
#include "imagedialogs/IEOpenSaveDlg.h"

#include <vector>

#include "imageio/ieformats.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::vector<std::string> SplitExtensions(const std::string& List) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= List.size()) {
        const size_t end = List.find(';', start);
        const std::string ext =
            List.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!ext.empty()) out.push_back(ext);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::string Join(const std::vector<std::string>& Parts, const std::string& Prefix, bool Lower) {
    std::string out;
    for (const std::string& p : Parts) {
        if (!out.empty()) out += ';';
        out += Prefix + (Lower ? LowerCase(p) : UpperCase(p));
    }
    return out;
}

// Splits an appended "caption|patterns|caption|patterns" filter into the pairs text (kept whole) and the
// patterns alone joined by ";", walking it character by character as the dialogs always have.
void MergeAppended(const std::string& Appended, std::string& Pairs, std::string& Patterns) {
    bool inPattern = false;
    for (size_t i = 0; i < Appended.size(); ++i) {
        const char c = Appended[i];
        const bool last = i + 1 == Appended.size();
        if (!inPattern) {
            Pairs += c;
            if (c == '|') inPattern = true;
        } else if (c != '|' && !last) {
            Pairs += c;
            Patterns += c;
        } else {
            Pairs += c;
            if (c != '|') Patterns += c;
            inPattern = false;
            if (!last) Patterns += ';';
        }
    }
    Pairs = Trim(Pairs);
    Patterns = Trim(Patterns);
}

} // namespace

TIECommonDialog::TIECommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

void TIECommonDialog::DoClose() {
    if (OnClose) OnClose(this);
}

void TIECommonDialog::DoShow() {
    if (OnShow) OnShow(this);
}

TOpenDarurIdDialog::TOpenDarurIdDialog(TComponent* AOwner)
    : TIECommonDialog(AOwner), FFiles(std::make_unique<TStringList>()),
      FHistoryList(std::make_unique<TStringList>()) {
    IEUpdateGIFStatus();
    FFilter = BuildStrFilter();
}

TOpenDarurIdDialog::~TOpenDarurIdDialog() = default;

void TOpenDarurIdDialog::SetInitialDir(const std::string& Value) {
    FInitialDir = Value.size() > 1 && Value.back() == PathDelim ? Value.substr(0, Value.size() - 1) : Value;
}

std::string TOpenDarurIdDialog::BuildStrFilter() {
    IEUpdateGIFStatus();
    const bool save = IsSaveDialog();
    std::string all = "All graphics|";
    std::string formats;
    for (size_t i = 0; i < iegFileFormats.size(); ++i) {
        const TIEFileFormatInfo& info = *iegFileFormats[i];
        if (save ? info.WriteProc == nullptr : info.ReadProc == nullptr) continue;
        const std::vector<std::string> exts = SplitExtensions(info.Extensions);
        const std::string patterns = Join(exts, "*.", true);
        all += patterns;
        if (i + 1 < iegFileFormats.size()) all += ';';
        formats += "|" + info.FormatName + " (" + Join(exts, "", false) + ")|" + patterns;
    }
    all += ";*.avi";
    formats += "|Video for Windows (AVI)|*.avi";
    std::string pairs, patterns;
    MergeAppended(FAppendedFilter, pairs, patterns);
    if (!pairs.empty()) formats += "|" + pairs;
    if (!patterns.empty()) all += ";" + patterns;
    return save ? formats.substr(1) : all + formats;
}

std::string TOpenDarurIdDialog::CurrentFilterPattern() const {
    const auto pairs = platform::detail::ParseDialogFilter(FFilter);
    if (FFilterIndex < 1 || size_t(FFilterIndex) > pairs.size()) return {};
    return pairs[size_t(FFilterIndex - 1)].second;
}

bool TOpenDarurIdDialog::Execute() {
    if (FAutoSetFilter) FFilter = BuildStrFilter();
    return DoExecute();
}

bool TOpenDarurIdDialog::DoExecute() {
    FFiles->Clear();
    TOpenDialog dialog(nullptr);
    dialog.SetFilter(FFilter);
    dialog.SetFilterIndex(FFilterIndex);
    dialog.SetInitialDir(FInitialDir);
    dialog.SetFileName(FFileName);
    dialog.SetTitle(FTitle);
    dialog.SetDefaultExt(FDefaultExt);
    dialog.SetOptions(FOptions);
    dialog.OnShow = [this](TObject*) { DoShow(); };
    dialog.OnClose = [this](TObject*) { DoClose(); };
    const int32_t usedIndex = FFilterIndex;
    if (!dialog.Execute()) return false;
    FFiles->Assign(dialog.GetFiles());
    FFileName = dialog.GetFileName();
    FFilterIndex = dialog.GetFilterIndex();
    if (FFilterIndex != usedIndex) DoTypeChange();
    return true;
}

void TOpenDarurIdDialog::DoTypeChange() {
    if (OnTypeChange) OnTypeChange(this);
}

TSaveDarurIdDialog::TSaveDarurIdDialog(TComponent* AOwner)
    : TOpenDarurIdDialog(AOwner), FBackup(std::make_unique<TIOParamsVals>()) {
    std::string filter = "JPEG Bitmap (JPG)|*.jpg";
    if (DefGIF_LZWCOMPFUNC) filter += "|CompuServe Bitmap (GIF)|*.gif";
    filter += "|TIFF Bitmap (TIF)|*.tif|PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png"
              "|Windows Bitmap (BMP)|*.bmp|OS/2 Bitmap (BMP)|*.bmp|Targa Bitmap (TGA)|*.tga"
              "|Portable PixMap (PXM)|*.pxm|Portable PixMap (PPM)|*.ppm|Portable GreyMap (PGM)|*.pgm"
              "|Portable Bitmap (PBM)|*.pbm|JPEG2000 (JP2)|*.jp2|JPEG2000 Code Stream (J2K)|*.j2k";
    SetFilter(filter);
}

TSaveDarurIdDialog::~TSaveDarurIdDialog() {
    if (FAttachedDarurIdIO) FAttachedDarurIdIO->RemoveFreeNotification(this);
}

void TSaveDarurIdDialog::SetAttachedDarurIdIO(TComponent* Value) {
    auto* io = dynamic_cast<TDarurIdIO*>(Value);
    if (!io) return;
    if (FAttachedDarurIdIO) FAttachedDarurIdIO->RemoveFreeNotification(this);
    FAttachedDarurIdIO = io;
    io->FreeNotification(this);
}

void TSaveDarurIdDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TOpenDarurIdDialog::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAttachedDarurIdIO) FAttachedDarurIdIO = nullptr;
}

bool TSaveDarurIdDialog::Execute() {
    if (GetAutoSetFilter()) SetFilter(BuildStrFilter());
    if (FAttachedDarurIdIO) FBackup->Assign(&FAttachedDarurIdIO->GetIOParams());
    const bool confirmed = DoExecute();
    if (!confirmed && FAttachedDarurIdIO) FAttachedDarurIdIO->GetIOParams().Assign(FBackup.get());
    if (ExtractFileExt(GetFileName()).empty())
        SetFileName(GetFileName() + IEFirstPatternExtension(CurrentFilterPattern()));
    return confirmed;
}

void TSaveDarurIdDialog::DoAdvanced() {
    std::string ext = ExtractFileExt(GetFileName());
    if (ext.empty()) ext = GetDefaultExt();
    const TPreviewParams pages = IEPreviewPagesForExtension(ext);
    if (pages.empty() || !FAttachedDarurIdIO) return;
    FAttachedDarurIdIO->DoPreviews(pages);
}

void TSaveDarurIdDialog::SetFileNameExt() {
    const std::string path = GetFileName();
    const std::string folder = ExtractFilePath(path);
    std::string name = ExtractFileName(path);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    SetFileName(folder + name + IEFirstPatternExtension(CurrentFilterPattern()));
}

void TSaveDarurIdDialog::DoTypeChange() {
    SetFileNameExt();
    TOpenDarurIdDialog::DoTypeChange();
}

TPreviewParams IEPreviewPagesForExtension(const std::string& Extension) {
    std::string ext = LowerCase(Extension);
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    struct Row {
        const char* exts;
        TPreviewParamsItems page;
    };
    static const Row rows[] = {
        {"jpg;jpeg;jpe", ppJPEG},
        {"jp2;j2k;jpc;j2c", ppJ2000},
        {"tif;tiff;fax;g3f;g3n", ppTIFF},
        {"gif", ppGIF},
        {"bmp;dib;rle", ppBMP},
        {"pcx", ppPCX},
        {"png", ppPNG},
        {"tga;targa;vda;icb;vst;win", ppTGA},
    };
    for (const Row& r : rows) {
        for (const std::string& e : SplitExtensions(r.exts)) {
            if (e != ext) continue;
            if (r.page == ppGIF && !DefGIF_LZWCOMPFUNC) return {};
            return {r.page};
        }
    }
    return {};
}

std::string IEFirstPatternExtension(const std::string& Pattern) {
    const size_t dot = Pattern.find('.');
    if (dot == std::string::npos) return {};
    const size_t end = Pattern.find(';', dot);
    return Pattern.substr(dot, end == std::string::npos ? std::string::npos : end - dot);
}

TOpenDarurIdDialog* IENewFileDialog(TDarurIdIO* IO, bool Save, const TIEFileDialogSettings& Settings) {
    TOpenDarurIdDialog* dialog = Save ? new TSaveDarurIdDialog(IO) : new TOpenDarurIdDialog(IO);
    dialog->SetInitialDir(Settings.InitialDir);
    dialog->SetFileName(Settings.InitialFileName);
    dialog->SetAlwaysAnimate(Settings.AlwaysAnimate);
    dialog->SetPreviewBorderStyle(iepsCropShadow);
    dialog->SetFilterIndex(Settings.FilterIndex);
    dialog->SetAutoAdjustDPI(Settings.AutoAdjustDPI);
    dialog->SetFilteredAdjustDPI(Settings.FilteredAdjustDPI);
    dialog->SetAppendedFilter(Settings.ExtendedFilters);
    if (Save) static_cast<TSaveDarurIdDialog*>(dialog)->SetAttachedDarurIdIO(IO);
    return dialog;
}

std::string IEExecuteFileDialog(TDarurIdIO* IO, bool Save, const TIEFileDialogSettings& Settings) {
    std::unique_ptr<TOpenDarurIdDialog> dialog(IENewFileDialog(IO, Save, Settings));
    return dialog->Execute() ? dialog->GetFileName() : std::string();
}
