// The description manager's layout and handlers: a picture selected in the tree is previewed and its
// description put in the edit box; Save writes the edited text back into that picture's file.
#include "app/UnitDescription.h"

#include "app/AppResources.h"
#include "app/Unit1.h"
#include "app/UnitProject.h"
#include "controls/ShellTree.h"
#include "imageview/DarurId.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"

TFormDescription* FormDescription = nullptr;

namespace {

// Only the formats that keep a description.
const char* const kDescribedMask =
    "*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.jpg;*.jpeg;*.jpe;*.tga;*.targa;*.vda;*.icb;"
    "*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.gif";

template <typename T>
T* Place(TComponent* Owner, TWinControl* Parent, int32_t X, int32_t Y, int32_t W, int32_t H) {
    auto* c = new T(Owner);
    c->SetParent(Parent);
    c->SetBounds(X, Y, W, H);
    return c;
}

void SetGlyph(TBitBtn* Button, const std::string& Name, int32_t NumGlyphs) {
    TBitmap glyph;
    LoadResourceBitmap(Name, &glyph);
    Button->SetGlyph(&glyph);
    Button->SetNumGlyphs(NumGlyphs);
}

} // namespace

TFormDescription::TFormDescription(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Description Manager");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(688, 446);
    SetColor(clBtnFace);
    BuildPreview();
    BuildDescription();
    BuildButtons();
    BuildTree();
}

void TFormDescription::BuildPreview() {
    GroupBoxPreview = Place<TGroupBox>(this, this, 8, 8, 369, 276);
    GroupBoxPreview->SetCaption("Preview");
    DarurId1 = Place<TDarurId>(this, GroupBoxPreview, 8, 18, 353, 249);
    DarurId1->SetCenter(true);
    DarurId1->SetMouseInteract({miZoom, miScroll});
}

void TFormDescription::BuildDescription() {
    GroupBoxDescription = Place<TGroupBox>(this, this, 8, 290, 369, 110);
    GroupBoxDescription->SetCaption("Description");
    Edit1 = Place<TEdit>(this, GroupBoxDescription, 8, 20, 353, 21);
    Label1 = Place<TLabel>(this, GroupBoxDescription, 8, 48, 260, 52);
    Label1->SetAutoSize(false);
    Label1->SetWordWrap(true);
    Label1->SetCaption("Note. Description will be saved in your graphic file (file will be changed).");
    BitBtnSave = Place<TBitBtn>(this, GroupBoxDescription, 276, 70, 85, 30);
    BitBtnSave->SetCaption("Save");
    SetGlyph(BitBtnSave, "glyphs/save.bmp", 1);
    BitBtnSave->OnClick = [this](TObject* s) { BitBtnSaveClick(s); };
}

void TFormDescription::BuildButtons() {
    BitBtnReset = Place<TBitBtn>(this, this, 8, 410, 150, 28);
    BitBtnReset->SetCaption("Reset Folder tree");
    SetGlyph(BitBtnReset, "glyphs/reset-tree.bmp", 2);
    BitBtnReset->OnClick = [this](TObject* s) { BitBtnResetClick(s); };
    BitBtn1 = Place<TBitBtn>(this, this, 210, 410, 80, 28);
    BitBtn1->SetKind(bkOK);
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    BtnHelp = Place<TBitBtn>(this, this, 297, 410, 80, 28);
    BtnHelp->SetKind(bkHelp);
    BtnHelp->OnClick = [this](TObject* s) { BtnHelpClick(s); };
}

void TFormDescription::BuildTree() {
    ShellTree1 = Place<TShellTree>(this, this, 385, 8, 295, 430);
    SetUpPictureTree(ShellTree1, kDescribedMask);
    ShellTree1->OnChange = [this](TObject* s, TTreeNode*) { ShellTree1Change(s); };
}

void TFormDescription::ShellTree1Change(TObject*) {
    DescriptionText.clear();
    const TShellNode* node = ShellTree1->GetSelectedNode();
    // A folder leaves the picture, its description and DescriptionFile as they were. Every entry listed as
    // a file becomes the target, also one that can't be opened (a dangling link): Save must never write
    // into the picture selected before it.
    if (!node || !node->GetIsFile()) return;
    DescriptionFile = ShellTree1->GetPath();
    FRefusal = PreviewPicture();
    Edit1->SetText(DescriptionText);
}

std::string TFormDescription::PreviewPicture() {
    try {
        const bool loaded = LoadDescribedPicture(DarurId1, DescriptionFile);
        DarurId1->Fit();
        DescriptionText = ReadDescription(DarurId1, DescriptionFile, DescriptionIndex);
        // Bytes the library could not read need not be laid out as the format says.
        return loaded ? "" : Format("the picture %s could not be read", DescriptionFile);
    } catch (const EFOpenError&) {
        DarurId1->Blank();
        return Format("%s cannot be opened", DescriptionFile);
    }
}

void TFormDescription::BitBtnSaveClick(TObject*) {
    DescriptionText = Edit1->GetText();
    if (!FRefusal.empty() && HoldsDescription(DescriptionFile))
        throw EDescriptionError("The description was not saved: " + FRefusal + ".");
    WriteDescription(DarurId1, DescriptionFile, DescriptionText, DescriptionIndex);
}

void TFormDescription::BitBtn1Click(TObject*) { Close(); }

void TFormDescription::BtnHelpClick(TObject*) {
    OpenWithDesktop(HelpFolder() + "DescriptionManagerdialogbox.htm");
}

void TFormDescription::BitBtnResetClick(TObject*) { ShellTree1->SetRootUsePidl(true); }
