// The open and save file dialogs: a form of ours, laid out from the caller's template around the
// platform's file area (Qt's file dialog), shown modally. What the user does in the file area reaches the
// dialog's events while it is open; the accept button asks before a file is replaced and asks OnCanClose.
#include <algorithm>

#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtTestHooksDetail.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/Messages.h"

namespace {

// Room around the file area when the caller gives no template.
constexpr int32_t kMargin = 4;

// The average character width and the height of a font: the dialog units of a template in that font are
// a quarter and an eighth of them.
TSize BaseUnits(const std::string& FontName, int32_t FontSize) {
    TBitmap probe;
    probe.SetSize(1, 1);
    TCanvas* canvas = probe.GetCanvas();
    canvas->GetFont()->SetName(FontName);
    canvas->GetFont()->SetSize(FontSize);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const TSize extent = canvas->TextExtent(letters);
    return {(extent.cx / 26 + 1) / 2, extent.cy};
}

bool HasExtension(const std::string& Path) { return !ExtractFileExt(Path).empty(); }

} // namespace

namespace platform::detail {

// The file area: a windowed control whose window the platform's file dialog fills.
class TFileArea : public TWinControl {
  public:
    TFileArea(TComponent* AOwner, qt::FileDialogClient* Client, qt::FileDialogRequest Request)
        : TWinControl(AOwner), FClient(Client), FRequest(std::move(Request)) {}
    qt::FileDialogPeer* Peer() const { return FPeer.get(); }

  protected:
    void CreateHandle() override {
        TWinControl::CreateHandle();
        FPeer = std::make_unique<qt::FileDialogPeer>(FHost.get(), FClient, FRequest);
    }
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_DESTROY) FPeer.reset();
        TWinControl::Dispatch(Message);
    }

  private:
    qt::FileDialogClient* FClient;
    qt::FileDialogRequest FRequest;
    std::unique_ptr<qt::FileDialogPeer> FPeer;
};

class TFileDialogForm : public TForm, public qt::FileDialogClient {
  public:
    TFileDialogForm(TOpenDialog* Dialog, const qt::FileDialogRequest& Request);
    ~TFileDialogForm() override;

    qt::FileDialogPeer* Peer() const { return FArea->Peer(); }
    TRect FileAreaRect() const { return FArea->GetBoundsRect(); }
    // The file type in use when the dialog was answered.
    int32_t AnsweredFilterIndex = 1;

  protected:
    void DoShow() override;

  private:
    void FileSelectionChanged() override { Raise([this] { FDialog->DoSelectionChange(); }); }
    void FileFolderChanged() override { Raise(FDialog->OnFolderChange); }
    void FileTypeChanged() override { Raise(FDialog->OnTypeChange); }
    void FileHelp() override { Raise(FDialog->OnHelp); }
    bool FileAccept(const std::vector<std::string>& Files) override;
    void FileCancel() override;
    // The dialog's events are raised from the moment it is shown, each the way the message loop runs a
    // handler: what it raises is shown and the dialog stays.
    void Raise(const TNotifyEvent& Event) {
        if (Event) Raise([&] { Event(FDialog); });
    }
    void Raise(const std::function<void()>& Handler) {
        if (FShown) GuardDispatch(Handler);
    }
    void Layout(const TFileDialogTemplate* Template, const qt::FileDialogRequest& Request);
    void Answer(TModalResult Result);

    TOpenDialog* FDialog;
    TFileArea* FArea;
    bool FShown = false;
};

TFileDialogForm::TFileDialogForm(TOpenDialog* Dialog, const qt::FileDialogRequest& Request)
    : TForm(nullptr), FDialog(Dialog) {
    SetCaption(!Request.Title.empty() ? Request.Title : Request.Save ? "Save As" : "Open");
    const bool sizeable = Dialog->GetOptions().contains(ofEnableSizing) && !Dialog->GetTemplate();
    SetBorderStyle(sizeable ? bsSizeable : bsDialog);
    FArea = new TFileArea(this, this, Request);
    FArea->SetParent(this);
    Layout(Dialog->GetTemplate(), Request);
    if (sizeable) FArea->SetAlign(alClient);
    // The dialog opens with the focus in the file area (its name field), not on the window itself.
    SetActiveControl(FArea);
}

// The file area sits where the template's file area is and takes its own natural size; the dialog keeps
// the template's room beside and below it, converted with the template font's base units.
void TFileDialogForm::Layout(const TFileDialogTemplate* Template, const qt::FileDialogRequest& Request) {
    int32_t width = 0, height = 0;
    qt::FileDialogPeer::NaturalSize(Request, width, height);
    if (!Template) {
        FArea->SetBounds(kMargin, kMargin, width, height);
        SetClientSize(width + 2 * kMargin, height + 2 * kMargin);
        return;
    }
    const TSize base = BaseUnits(Template->FontName, Template->FontSize);
    auto x = [&](int32_t du) { return MulDiv(du, base.cx, 4); };
    auto y = [&](int32_t du) { return MulDiv(du, base.cy, 8); };
    const TRect& area = Template->FileArea;
    FArea->SetBounds(x(area.Left), y(area.Top), std::max(width, x(area.Width())), std::max(height, y(area.Height())));
    SetClientSize(FArea->GetLeft() + FArea->GetWidth() + x(Template->Width - area.Right),
                  FArea->GetTop() + FArea->GetHeight() + y(Template->Height - area.Bottom));
}

// The caller's controls stay with their owner: only the dialog's own ones go with it.
TFileDialogForm::~TFileDialogForm() {
    for (int32_t i = GetControlCount() - 1; i >= 0; --i) {
        TControl* c = GetControl(i);
        if (c->GetOwner() != this) c->SetParent(nullptr);
    }
}

// Centred across and a third of the way down the screen.
void TFileDialogForm::DoShow() {
    SetBounds((Screen->GetWidth() - GetWidth()) / 2, (Screen->GetHeight() - GetHeight()) / 3, GetWidth(),
              GetHeight());
    TForm::DoShow();
    FShown = true;
    Raise([this] { FDialog->DoShow(); });
    if (!FDialog->GetCurrentPath().empty()) FileSelectionChanged();
    Peer()->StartScript();
}

bool TFileDialogForm::FileAccept(const std::vector<std::string>& Files) {
    bool accepted = false;
    GuardDispatch([&] { accepted = FDialog->Accept(Files); });
    if (accepted) Answer(mrOk);
    return accepted;
}

void TFileDialogForm::FileCancel() { Answer(mrCancel); }

void TFileDialogForm::Answer(TModalResult Result) {
    AnsweredFilterIndex = Peer()->FilterIndex();
    SetModalResult(Result);
}

} // namespace platform::detail

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TComponent(AOwner), FFiles(std::make_unique<TStringList>()), FHistoryList(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::DoShow() {
    if (OnShow) OnShow(this);
}

void TOpenDialog::DoClose() {
    if (OnClose) OnClose(this);
}

void TOpenDialog::DoSelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}

int32_t TOpenDialog::GetFilterIndex() const { return FForm ? FForm->Peer()->FilterIndex() : FFilterIndex; }

void TOpenDialog::SetDefaultExt(const std::string& Value) {
    FDefaultExt = !Value.empty() && Value[0] == '.' ? Value.substr(1) : Value;
    if (FForm) FForm->Peer()->SetDefaultExt(FDefaultExt);
}

TWinControl* TOpenDialog::GetDialogWindow() const { return FForm; }

TRect TOpenDialog::GetFileAreaRect() const { return FForm ? FForm->FileAreaRect() : TRect{}; }

std::string TOpenDialog::GetCurrentPath() const { return FForm ? FForm->Peer()->CurrentPath() : std::string(); }

std::string TOpenDialog::GetNameText() const { return FForm ? FForm->Peer()->NameText() : std::string(); }

void TOpenDialog::SetNameText(const std::string& Value) {
    if (FForm) FForm->Peer()->SetNameText(Value);
}

platform::qt::FileDialogRequest TOpenDialog::Request() const {
    platform::qt::FileDialogRequest r;
    r.Title = FTitle;
    r.InitialDir = FInitialDir;
    r.FileName = FFileName;
    r.Filters = platform::detail::ParseDialogFilter(FFilter);
    r.FilterIndex = FFilterIndex;
    r.DefaultExt = FDefaultExt;
    r.Save = IsSaveDialog();
    r.MultiSelect = FOptions.contains(ofAllowMultiSelect);
    r.OverwritePrompt = FOptions.contains(ofOverwritePrompt);
    r.FileMustExist = FOptions.contains(ofFileMustExist);
    r.PlacesBar = FShowPlacesBar;
    r.HelpButton = FOptions.contains(ofShowHelp);
    r.NameComboBox = FFileEditStyle == fsComboBox;
    for (int32_t i = 0; i < FHistoryList->GetCount(); ++i)
        r.NameHistory.push_back(FHistoryList->Get(i));
    return r;
}

std::vector<std::string> TOpenDialog::WithDefaultExt(const std::vector<std::string>& Files) const {
    std::vector<std::string> out;
    for (std::string f : Files) {
        // An open dialog takes a file that exists as it was typed.
        const bool keep = HasExtension(f) || FDefaultExt.empty() || (!IsSaveDialog() && FileExists(f));
        out.push_back(keep ? f : f + "." + FDefaultExt);
    }
    return out;
}

void TOpenDialog::TakeFiles(const std::vector<std::string>& Files) {
    FFiles->Clear();
    for (const std::string& f : Files)
        FFiles->Add(f);
    if (!Files.empty()) FFileName = Files.front();
}

bool TOpenDialog::Accept(const std::vector<std::string>& Files) {
    const std::vector<std::string> names = WithDefaultExt(Files);
    if (names.empty()) return false;
    if (IsSaveDialog() && FOptions.contains(ofOverwritePrompt) && FileExists(names.front()) &&
        Application->MessageBox(names.front() + " already exists.\nDo you want to replace it?",
                                FForm->GetCaption(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    const std::string previous = FFileName;
    TakeFiles(names);
    bool canClose = true;
    if (OnCanClose) OnCanClose(this, canClose);
    if (!canClose) {
        FFiles->Clear();
        FFileName = previous;
    }
    return canClose;
}

bool TOpenDialog::Execute() {
    platform::detail::EnsureGui();
    const platform::qt::FileDialogRequest request = Request();
    platform::qt::FileDialogResult scripted;
    if (platform::qt::detail::TakeScriptedFileDialog(request, scripted)) {
        DoShow();
        DoClose();
        if (!scripted.Accepted || scripted.Files.empty()) return false;
        TakeFiles(WithDefaultExt(scripted.Files));
        FFilterIndex = scripted.FilterIndex;
        return true;
    }
    platform::detail::TFileDialogForm form(this, request);
    FForm = &form;
    const std::string previous = FFileName;
    TModalResult result = mrCancel;
    try {
        result = form.ShowModal();
    } catch (...) {
        FForm = nullptr;
        throw;
    }
    platform::detail::GuardDispatch([this] { DoClose(); });
    FForm = nullptr;
    if (result == mrOk) {
        FFilterIndex = form.AnsweredFilterIndex;
        return true;
    }
    FFiles->Clear();
    FFileName = previous;
    return false;
}
