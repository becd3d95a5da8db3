// The open and save dialogs of the image library: filters from the format registry, the platform's file
// dialog underneath with its live events, and the save dialog's parameter pages and extension handling.
#include "imagedialogs/IEOpenSaveDlg.h"

#include <vector>

#include "imagedialogs/IEMIO.h"
#include "imagecore/Iewords.h"
#include "imageio/ieformats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Splits a ";"-separated list, dropping empty pieces: "jpg;;jpeg" gives {"jpg","jpeg"}, and an
// empty list gives no entries.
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

// Joins with ";", putting Prefix before each part and changing its case: {"jpg","jpeg"} gives
// "*.jpg;*.jpeg" with "*." and Lower, and "JPG;JPEG" with "" and upper case.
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
        // A pattern ends at a "|" or at the last character. For "Text|*.txt|Doc|*.doc", Pairs
        // keeps the whole text and Patterns becomes "*.txt;*.doc". The ";" goes only between
        // patterns, never after the last one.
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

// The layouts around the file area, in dialog units: with the preview panel beside the file area and the
// information panel below it, and with the information panel alone.
const TFileDialogTemplate kIETemplate{382, 181, Rect(2, 4, 280, 149), "Helv", 8};
// The preview panel is left out of this smaller layout; the save dialog uses it when sdShowPreview
// is off.
const TFileDialogTemplate kIETemplate1{288, 171, Rect(10, 4, 280, 149), "Helv", 8};

} // namespace

TIECommonDialog::TIECommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

void TIECommonDialog::DoClose() {
    if (OnClose) OnClose(this);
}

void TIECommonDialog::DoShow() {
    if (OnShow) OnShow(this);
}

void TIECommonDialog::HelpRequested() {
    // A help context of 0 means no topic, so the Help button does nothing.
    if (FHelpContext != 0) Application->HelpContext(FHelpContext);
}

// The filter is built here, so Filter already has a value before the first Execute.
TOpenDarurIdDialog::TOpenDarurIdDialog(TComponent* AOwner)
    : TIECommonDialog(AOwner), FTemplate(&kIETemplate), FFiles(std::make_unique<TStringList>()),
      FHistoryList(std::make_unique<TStringList>()) {
    IEUpdateGIFStatus();
    FFilter = BuildStrFilter();
    CreatePanel();
}

TOpenDarurIdDialog::~TOpenDarurIdDialog() = default;

// While the platform dialog is open, both name getters read its live state; once it closes, they
// return the stored FFileName.
std::string TOpenDarurIdDialog::GetFileName() const { return FDialog ? FDialog->GetCurrentPath() : FFileName; }

std::string TOpenDarurIdDialog::GetFileName2() const { return FDialog ? FDialog->GetNameText() : FFileName; }

// While the dialog is open, this is the index TypeChanged tracks, not the one the caller set.
int32_t TOpenDarurIdDialog::GetFilterIndex() const { return FDialog ? FFilterIndexInUse : FFilterIndex; }

TRect TOpenDarurIdDialog::GetStaticRect() const {
    if (!FDialog) return {};
    if (FOptions.contains(ofOldStyleDialog)) return FDialog->GetDialogWindow()->GetClientRect();
    return FDialog->GetFileAreaRect();
}

void TOpenDarurIdDialog::SetInitialDir(const std::string& Value) {
    // Only one trailing delimiter is dropped, and only when something is left: "C:\pics\" becomes
    // "C:\pics", but a lone delimiter is kept.
    FInitialDir = Value.size() > 1 && Value.back() == PathDelim ? Value.substr(0, Value.size() - 1) : Value;
}

std::string TOpenDarurIdDialog::BuildStrFilter() {
    IEUpdateGIFStatus();
    const bool save = IsSaveDialog();
    std::string all = "All graphics|";
    std::string formats;
    for (size_t i = 0; i < iegFileFormats.size(); ++i) {
        const TIEFileFormatInfo& info = *iegFileFormats[i];
        // Saving lists only formats with a writer, and opening only formats with a reader.
        if (save ? info.WriteProc == nullptr : info.ReadProc == nullptr) continue;
        const std::vector<std::string> exts = SplitExtensions(info.Extensions);
        const std::string patterns = Join(exts, "*.", true);
        all += patterns;
        if (i + 1 < iegFileFormats.size()) all += ';';
        // For "jpg;jpeg" this adds "|Name (JPG;JPEG)|*.jpg;*.jpeg". The leading "|" joins it to
        // whatever comes before.
        formats += "|" + info.FormatName + " (" + Join(exts, "", false) + ")|" + patterns;
    }
    all += ";*.avi";
    formats += "|Video for Windows (AVI)|*.avi";
    std::string pairs, patterns;
    MergeAppended(FAppendedFilter, pairs, patterns);
    if (!pairs.empty()) formats += "|" + pairs;
    if (!patterns.empty()) all += ";" + patterns;
    // Saving drops the first "|" so the list starts with the first format. Opening puts the "All
    // graphics" entry, which gathers every pattern, in front.
    return save ? formats.substr(1) : all + formats;
}

std::string TOpenDarurIdDialog::CurrentFilterPattern() const {
    const auto pairs = platform::detail::ParseDialogFilter(FFilter);
    const int32_t index = GetFilterIndex();
    // The index is 1-based, so 1 picks the first entry's pattern; an index out of range gives "".
    if (index < 1 || size_t(index) > pairs.size()) return {};
    return pairs[size_t(index - 1)].second;
}

bool TOpenDarurIdDialog::Execute() {
    // Both are reset on every run because the preview panel reads them and the save dialog's
    // Execute sets them differently.
    FTemplate = &kIETemplate;
    FPreviewFlag = true;
    PreviewCheck->SetCaption(iemsg(IEMSG_PREVIEW, GetMsgLanguage()));
    PreviewCheck->SetVisible(true);
    if (FAutoSetFilter) FFilter = BuildStrFilter();
    return DoExecute();
}

bool TOpenDarurIdDialog::DoExecute() {
    PlayButton->SetVisible(!FAlwaysAnimate);
    FFiles->Clear();
    std::unique_ptr<TOpenDialog> dialog(IsSaveDialog() ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    dialog->SetFilter(FFilter);
    dialog->SetFilterIndex(FFilterIndex);
    // Lets TypeChanged tell a real change of file type from a repeated event.
    FFilterIndexInUse = FFilterIndex;
    dialog->SetFileName(FFileName);
    dialog->SetInitialDir(FInitialDir);
    dialog->SetTitle(FTitle);
    dialog->SetOptions(FOptions);
    std::string ext = FDefaultExt;
    if (ext.empty() && FOptions.contains(ofOldStyleDialog)) ext = ExtractFileExt(FFileName);
    // The default extension is taken from the first source that gives one: DefaultExt, then (for
    // an old-style dialog) the initial name's extension, then the first extension of the chosen
    // filter entry.
    if (ext.empty()) ext = IEFirstPatternExtension(CurrentFilterPattern());
    dialog->SetDefaultExt(ext);
    dialog->SetTemplate(FTemplate);
    dialog->SetShowPlacesBar(GetShowPlacesBar());
    dialog->OnShow = [this](TObject*) { DoShow(); };
    dialog->OnClose = [this](TObject*) { DoClose(); };
    dialog->OnSelectionChange = [this](TObject*) { DoSelectionChange(); };
    dialog->OnFolderChange = [this](TObject*) { DoFolderChange(); };
    dialog->OnTypeChange = [this](TObject*) { TypeChanged(); };
    dialog->OnCanClose = [this](TObject*, bool& Close) { Close = CanClose(); };
    dialog->OnHelp = [this](TObject*) { HelpRequested(); };
    // Published before Execute so that the event handlers and getters see the live dialog. It is
    // cleared on both the normal and the exception path, so the getters fall back to the stored
    // fields.
    FDialog = dialog.get();
    bool confirmed = false;
    try {
        confirmed = dialog->Execute();
    } catch (...) {
        FDialog = nullptr;
        throw;
    }
    FDialog = nullptr;
    if (!confirmed) return false;
    // The platform dialog object is still alive until the function returns, so its results can be
    // read after FDialog is cleared.
    FFiles->Assign(dialog->GetFiles());
    FFileName = dialog->GetFileName();
    FFilterIndex = dialog->GetFilterIndex();
    const std::string chosen = LowerCase(ExtractFileExt(FFileName));
    const std::string wanted = LowerCase(dialog->GetDefaultExt());
    // ofExtensionDifferent tells the caller that the chosen name's extension, compared without
    // regard to case, differs from the dialog's default extension.
    if (!wanted.empty() && chosen != "." + wanted)
        FOptions += ofExtensionDifferent;
    else
        FOptions -= ofExtensionDifferent;
    FOptions -= ofReadOnly;
    return true;
}

// The new type's first extension becomes the one names typed without an extension get.
void TOpenDarurIdDialog::TypeChanged() {
    const int32_t index = FDialog->GetFilterIndex();
    const bool changed = index != FFilterIndexInUse;
    FFilterIndexInUse = index;
    FDialog->SetDefaultExt(IEFirstPatternExtension(CurrentFilterPattern()));
    // OnTypeChange fires only when the index really moved, though the default extension is
    // refreshed on every event.
    if (changed) DoTypeChange();
}

void TOpenDarurIdDialog::GetFileNames() {
    FFiles->Assign(FDialog->GetFiles());
    // With an empty list, FFileName keeps its earlier value.
    if (FFiles->GetCount() > 0) FFileName = FFiles->Get(0);
}

bool TOpenDarurIdDialog::CanClose() {
    GetFileNames();
    const bool result = DoCanClose();
    // Files holds the chosen names only while OnCanClose answers; the confirmed list is copied
    // again in DoExecute.
    FFiles->Clear();
    return result;
}

bool TOpenDarurIdDialog::DoCanClose() {
    bool result = true;
    if (OnCanClose) OnCanClose(this, result);
    return result;
}

void TOpenDarurIdDialog::DoFolderChange() {
    if (OnFolderChange) OnFolderChange(this);
}

void TOpenDarurIdDialog::DoTypeChange() {
    if (OnTypeChange) OnTypeChange(this);
}

TSaveDarurIdDialog::TSaveDarurIdDialog(TComponent* AOwner)
    : TOpenDarurIdDialog(AOwner), FBackup(std::make_unique<TIOParamsVals>()) {
    std::string filter = "JPEG Bitmap (JPG)|*.jpg";
    // The GIF entry is offered only while the GIF coder is installed. With AutoSetFilter on,
    // Execute replaces this whole list with one built from the registry.
    if (DefGIF_LZWCOMPFUNC) filter += "|CompuServe Bitmap (GIF)|*.gif";
    filter += "|TIFF Bitmap (TIF)|*.tif|PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png"
              "|Windows Bitmap (BMP)|*.bmp|OS/2 Bitmap (BMP)|*.bmp|Targa Bitmap (TGA)|*.tga"
              "|Portable PixMap (PXM)|*.pxm|Portable PixMap (PPM)|*.ppm|Portable GreyMap (PGM)|*.pgm"
              "|Portable Bitmap (PBM)|*.pbm|JPEG2000 (JP2)|*.jp2|JPEG2000 Code Stream (J2K)|*.j2k";
    SetFilter(filter);
    // An existing file is replaced only once the user has said so.
    SetOptions({ofHideReadOnly, ofOverwritePrompt});
}

TSaveDarurIdDialog::~TSaveDarurIdDialog() {
    // Stops the attached component from notifying a dialog that no longer exists.
    if (FAttached) FAttached->RemoveFreeNotification(this);
}

void TSaveDarurIdDialog::SetAttachedDarurIdIO(TComponent* Value) {
    // A null pointer fails both casts too, so it leaves the current attachment in place.
    if (!dynamic_cast<TDarurIdIO*>(Value) && !dynamic_cast<TDarurIdMIO*>(Value)) return;
    if (FAttached) FAttached->RemoveFreeNotification(this);
    FAttached = Value;
    Value->FreeNotification(this);
}

void TSaveDarurIdDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TOpenDarurIdDialog::Notification(AComponent, Operation);
    // Forgets a freed attachment, so later parameter access finds none.
    if (Operation == opRemove && AComponent == FAttached) FAttached = nullptr;
}

TIOParamsVals* TSaveDarurIdDialog::AttachedParams() const {
    if (auto* io = dynamic_cast<TDarurIdIO*>(FAttached)) return &io->GetIOParams();
    if (auto* mio = dynamic_cast<TDarurIdMIO*>(FAttached)) return mio->GetParams(0);
    return nullptr;
}

bool TSaveDarurIdDialog::Execute() {
    FPreviewFlag = FExOptions.contains(sdShowPreview);
    FTemplate = FPreviewFlag ? &kIETemplate : &kIETemplate1;
    if (GetAutoSetFilter()) SetFilter(BuildStrFilter());
    AdvancedButton->OnClick = [this](TObject* Sender) { DoAdvanced(Sender); };
    AdvancedButton->SetVisible(FExOptions.contains(sdShowAdvanced));
    AdvancedButton->SetCaption(iemsg(IEMSG_ADVANCED, GetMsgLanguage()) + "...");
    // The button's horizontal position depends on whether the places bar is shown.
    AdvancedButton->SetBounds(GetShowPlacesBar() ? 474 : 333, 0, 75, 23);
    PreviewCheck->SetCaption(iemsg(IEMSG_PREVIEW, GetMsgLanguage()));
    PreviewCheck->SetVisible(FPreviewFlag);
    auto* mio = dynamic_cast<TDarurIdMIO*>(FAttached);
    // A multi-image component without frames has no parameters to edit, so the dialog is not
    // shown.
    if (mio && mio->GetParamsCount() == 0) return false;
    TIOParamsVals* params = AttachedParams();
    if (params) FBackup->Assign(params);
    const bool confirmed = DoExecute();
    // The parameters are looked up again because the attachment may have been freed while the
    // dialog was open.
    if (!confirmed && (params = AttachedParams())) params->Assign(FBackup.get());
    // This runs after cancel as well as after confirm. With "C:\pics\a" and the PNG entry chosen,
    // FileName becomes "C:\pics\a.png".
    if (!GetFileName().empty() && ExtractFileExt(GetFileName()).empty())
        SetFileName(GetFileName() + IEFirstPatternExtension(CurrentFilterPattern()));
    return confirmed;
}

void TSaveDarurIdDialog::DoAdvanced(TObject*) {
    std::string ext = ExtractFileExt(GetFileName());
    // Without an extension in the name, the default extension picks the pages; a leading "." is
    // ignored there.
    if (ext.empty()) ext = GetDefaultExt();
    const TPreviewParams pages = IEPreviewPagesForExtension(ext);
    if (pages.empty()) return;
    if (auto* io = dynamic_cast<TDarurIdIO*>(FAttached)) io->DoPreviews(pages);
    // A multi-image component edits the pages of frame 0.
    if (auto* mio = dynamic_cast<TDarurIdMIO*>(FAttached)) mio->DoPreviews(0, pages);
}

void TSaveDarurIdDialog::SetFileNameExt() {
    const std::string path = GetFileName2();
    const std::string folder = ExtractFilePath(path);
    std::string name = ExtractFileName(path);
    const size_t dot = name.find('.');
    // Cuts at the name's first ".", not its last. With TIFF chosen, "photo.old.jpg" becomes
    // "photo.tif" in the same folder.
    if (dot != std::string::npos) name.resize(dot);
    const std::string result = folder + name + IEFirstPatternExtension(CurrentFilterPattern());
    if (FDialog)
        FDialog->SetNameText(result);
    else
        SetFileName(result);
}

void TSaveDarurIdDialog::DoTypeChange() {
    // The name is renamed first, so OnTypeChange handlers already see the new extension.
    SetFileNameExt();
    TOpenDarurIdDialog::DoTypeChange();
}

TPreviewParams IEPreviewPagesForExtension(const std::string& Extension) {
    std::string ext = LowerCase(Extension);
    // ".JPEG" becomes "jpeg" and finds ppJPEG; an unknown extension gives no pages.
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
            // Without the GIF coder, GIF gets no pages at all, and the Advanced button then does
            // nothing.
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
    // Includes the ".": "*.jpg;*.jpeg" gives ".jpg". A pattern with no "." gives "".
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
    // Because Save chose the type created above, the object here is a TSaveDarurIdDialog.
    if (Save) static_cast<TSaveDarurIdDialog*>(dialog)->SetAttachedDarurIdIO(IO);
    return dialog;
}

std::string IEExecuteFileDialog(TDarurIdIO* IO, bool Save, const TIEFileDialogSettings& Settings) {
    std::unique_ptr<TOpenDarurIdDialog> dialog(IENewFileDialog(IO, Save, Settings));
    // The dialog is freed when this returns, whatever the outcome.
    return dialog->Execute() ? dialog->GetFileName() : std::string();
}
