// The open and save picture dialogs: the file dialog with a panel beside its file area that shows the
// selected file through TPicture, its size, and a button that opens it at full size in a window of its own.
#include <algorithm>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// The file area, and room for the panel beside it, in dialog units of the template's font.
const TFileDialogTemplate kPictureTemplate{380, 149, Rect(0, 0, 280, 149), "MS Sans Serif", 8};
constexpr int32_t kMargin = 6;
constexpr int32_t kButtonSize = 23;
// The full-size window is never smaller than this.
constexpr int32_t kMinPreviewSize = 100;
constexpr char kEscape = 27;

// A magnifying glass on fuchsia (the glyph's transparent colour): a ring and a handle to the bottom right.
std::unique_ptr<TBitmap> PreviewGlyph() {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(16, 16);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, 16, 16));
    c->GetBrush()->SetStyle(bsClear);
    c->GetPen()->SetColor(clNavy);
    c->GetPen()->SetWidth(2);
    c->Ellipse(2, 1, 11, 10);
    c->GetPen()->SetWidth(3);
    c->MoveTo(10, 9);
    c->LineTo(14, 13);
    return b;
}

} // namespace

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
    SetFilter(TPicture::GraphicFilter());
    SetTemplate(&kPictureTemplate);
    PicturePanel = new TPanel(this);
    PicturePanel->SetName("PicturePanel");
    PicturePanel->SetCaption("");
    PicturePanel->SetBevelOuter(bvNone);
    PictureLabel = new TLabel(this);
    PictureLabel->SetName("PictureLabel");
    PictureLabel->SetParent(PicturePanel);
    PreviewButton = new TSpeedButton(this);
    PreviewButton->SetName("PreviewButton");
    PreviewButton->SetParent(PicturePanel);
    PreviewButton->SetGlyph(PreviewGlyph().get());
    PreviewButton->SetHint("Preview");
    PreviewButton->SetShowHint(true);
    PreviewButton->OnClick = [this](TObject* Sender) { PreviewClick(Sender); };
    PaintPanel = new TPanel(this);
    PaintPanel->SetName("PaintPanel");
    PaintPanel->SetParent(PicturePanel);
    PaintPanel->SetCaption("");
    PaintPanel->SetBevelOuter(bvLowered);
    PaintPanel->SetBorderWidth(2);
    ImageCtrl = new TImage(this);
    ImageCtrl->SetName("ImageCtrl");
    ImageCtrl->SetParent(PaintPanel);
    ImageCtrl->SetAlign(alClient);
    ImageCtrl->SetCenter(true);
    ImageCtrl->SetProportional(true);
    ShowPicture("");
}

// The panel fills the room the template leaves beside the file area: the size and the preview button in
// a row at its top, the picture below them.
void TOpenPictureDialog::DoShow() {
    if (TWinControl* window = GetDialogWindow()) {
        const TRect c = window->GetClientRect();
        const TRect s = GetFileAreaRect();
        const int32_t width = c.Right - s.Right - kMargin, height = s.Height() - 2 * kMargin;
        PicturePanel->SetBounds(s.Right, s.Top + kMargin, width, height);
        PictureLabel->SetBounds(0, 4, width - kButtonSize - kMargin, kButtonSize - 4);
        PreviewButton->SetBounds(width - kButtonSize, 0, kButtonSize, kButtonSize - 1);
        PaintPanel->SetBounds(0, kButtonSize + 4, width, height - kButtonSize - 4);
        PicturePanel->SetParent(window);
        ShowPicture("");
    }
    TOpenDialog::DoShow();
}

// The panel stays with the dialog, not with the dialog window.
void TOpenPictureDialog::DoClose() {
    PicturePanel->SetParent(nullptr);
    ImageCtrl->GetPicture()->SetGraphic(nullptr);
    TOpenDialog::DoClose();
}

void TOpenPictureDialog::DoSelectionChange() {
    ShowPicture(GetCurrentPath());
    TOpenDialog::DoSelectionChange();
}

// A file that no registered class reads, or reads as an empty picture, shows as "(None)".
void TOpenPictureDialog::ShowPicture(const std::string& FileName) {
    TPicture* picture = ImageCtrl->GetPicture();
    bool shown = false;
    if (FileExists(FileName)) {
        try {
            picture->LoadFromFile(FileName);
            shown = picture->GetGraphic() && !picture->GetGraphic()->GetEmpty();
        } catch (const std::exception&) {
            shown = false;
        }
    }
    if (!shown) picture->SetGraphic(nullptr);
    PictureLabel->SetCaption(shown ? Format("%d x %d", picture->GetWidth(), picture->GetHeight()) : "(None)");
    PreviewButton->SetEnabled(shown);
}

void TOpenPictureDialog::PreviewClick(TObject*) {
    TPicture* picture = ImageCtrl->GetPicture();
    if (!picture->GetGraphic()) return;
    std::unique_ptr<TForm> form(new TForm(this));
    form->SetName("PreviewForm");
    form->SetCaption("Preview - " + ExtractFileName(GetCurrentPath()));
    form->SetBorderStyle(bsSizeToolWin);
    form->SetPosition(poScreenCenter);
    form->SetKeyPreview(true);
    form->OnKeyPress = [&form](TObject*, char& Key) {
        if (Key == kEscape) form->Close();
    };
    auto* image = new TImage(form.get());
    image->SetName("ImageCtrl");
    image->SetParent(form.get());
    image->SetAlign(alClient);
    image->SetCenter(true);
    image->SetPicture(picture);
    form->SetClientWidth(
        std::clamp(picture->GetWidth(), kMinPreviewSize, std::max(Screen->GetWidth(), kMinPreviewSize)));
    form->SetClientHeight(
        std::clamp(picture->GetHeight(), kMinPreviewSize, std::max(Screen->GetHeight(), kMinPreviewSize)));
    form->ShowModal();
}
