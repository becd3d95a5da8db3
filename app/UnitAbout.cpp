// The about box's layout and its two links.
#include "app/UnitAbout.h"

#include "app/AppResources.h"
#include "app/Unit1.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

TFormAbout* FormAbout = nullptr;

namespace {

// Only the scheme, so the mail program opens a new mail with no address filled in.
const char* const kMailLink = "mailto:";

// The label is owned by the form and freed with it. The 10×13 size is only a start: auto-size fits
// it to the caption.
TLabel* NewLabel(TFormAbout* Form, int32_t Left, int32_t Top, const std::string& Caption, bool Bold) {
    auto* l = new TLabel(Form);
    l->SetParent(Form);
    l->SetBounds(Left, Top, 10, 13);
    l->SetAutoSize(true);
    l->SetCaption(Caption);
    if (Bold) l->GetFont()->SetStyle({fsBold});
    return l;
}

// The handler is moved into the label, which calls it on a click.
void MakeLink(TLabel* Label, TNotifyEvent OnClick) {
    Label->GetFont()->SetColor(clBlue);
    Label->GetFont()->SetStyle({fsBold, fsUnderline});
    Label->SetCursor(crHandPoint);
    Label->OnClick = std::move(OnClick);
}

} // namespace

// The whole layout is built here in code, in client coordinates of a fixed 318×423 box.
TFormAbout::TFormAbout(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("About");
    SetBorderStyle(bsSingle);
    SetBorderIcons({});
    SetPosition(poScreenCenter);
    SetClientSize(318, 423);
    SetColor(clBtnFace);

    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetBounds(5, 5, 308, 208);
    Panel1->SetBevelInner(bvLowered);
    Panel1->SetCaption("");
    Image1 = new TImage(this);
    Image1->SetParent(Panel1);
    Image1->SetBounds(4, 4, 300, 200);
    Image1->SetTransparent(true);
    LoadResourcePicture("about.jpg", Image1->GetPicture());

    Label1 = NewLabel(this, 16, 232, "Product Name :", false);
    Label2 = NewLabel(this, 110, 232, "Plindor Photo Slide Show", true);
    Label3 = NewLabel(this, 16, 260, "Version :", false);
    Label4 = NewLabel(this, 110, 260, "1.3", true);
    HomePage = NewLabel(this, 16, 288, "HomePage :", false);
    Label7 = NewLabel(this, 110, 288, "help/index.htm", false);
    // The lambdas capture this, so the handlers are the form's own members.
    MakeLink(Label7, [this](TObject* s) { Label7Click(s); });
    Label8 = NewLabel(this, 16, 316, "Support :", false);
    Label9 = NewLabel(this, 110, 316, kMailLink, false);
    MakeLink(Label9, [this](TObject* s) { Label9Click(s); });

    BitBtnOk = new TBitBtn(this);
    BitBtnOk->SetParent(this);
    BitBtnOk->SetBounds(121, 376, 75, 27);
    BitBtnOk->SetKind(bkOK);
}

// The same help contents page that the main window's help command opens.
void TFormAbout::Label7Click(TObject*) { OpenWithDesktop(HelpFolder() + "index.htm"); }

void TFormAbout::Label9Click(TObject*) { OpenWithDesktop(kMailLink); }
