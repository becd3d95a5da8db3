// The project manager's layout and handlers: the tree feeds the list (Add, double click, dragging, Add
// all), the list gives back (Remove, dragging onto the tree), project files are saved and opened through
// the file dialogs, and OK fills the main window's show list.
#include "app/UnitProject.h"

#include "app/AppResources.h"
#include "app/Unit1.h"
#include "controls/ShellTree.h"
#include "controls/TextListBox.h"
#include "imageio/ieformats.h"
#include "imageview/DarurId.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

// The one project manager the rest of the program reaches through this pointer; it starts null,
// and nothing in this file assigns it.
TFormProject* FormProject = nullptr;

namespace {

// Semicolon-separated wildcards that decide which files the folder tree lists. Add all does not
// use this mask; it asks IsKnownFormat instead.
const char* const kPictureMask =
    "*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;"
    "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.jp2;*.j2k;*.jpc;*.j2c;*.avi;*.gif";
// Pairs of description and pattern, giving two filter entries: project files (*.kvnd) and text
// files (*.txt).
const char* const kProjectFilter = "Photo Slide Show Project|*.kvnd|Text file|*.txt";

// Bounds are given as corners and turned into a size, so Rect(8, 230, 108, 257) gives a 100x27
// button. A glyph is loaded from the resources only when one is named; an empty name leaves the
// button without one.
TBitBtn* NewButton(TComponent* Owner, TWinControl* Parent, const TRect& Bounds, const std::string& Caption,
                   const std::string& Glyph, TNotifyEvent OnClick) {
    auto* b = new TBitBtn(Owner);
    b->SetParent(Parent);
    b->SetBounds(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
    b->SetCaption(Caption);
    if (!Glyph.empty()) {
        TBitmap glyph;
        LoadResourceBitmap(Glyph, &glyph);
        b->SetGlyph(&glyph);
    }
    b->OnClick = std::move(OnClick);
    return b;
}

} // namespace

bool IsFilePath(const std::string& Path) {
    if (Path.empty()) return false;
    const int32_t attr = FileGetAttr(Path);
    return attr != -1 && (attr & faDirectory) == 0;
}

// Builds the dialog in a fixed order: the tree on the right, the file list group on the left, the
// buttons below, and the dialogs last.
TFormProject::TFormProject(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Project Manager");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientSize(688, 446);
    SetColor(clBtnFace);
    BuildTree();
    BuildFileGroup();
    BuildButtons();
    BuildDialogs();
}

void SetUpPictureTree(TShellTree* Tree, const std::string& Mask) {
    Tree->SetRootPidl(PIDL_DRIVES);
    Tree->SetRootUsePidl(true);
    Tree->SetOptions({TF_FOLDERS, TF_NONFOLDERS});
    Tree->SetFileMask(Mask);
    Tree->SetFileMaskUse(true);
    Tree->SetFileSortType(so_Name);
    Tree->SetFileSortOrder(so_Ascending);
    Tree->SetUpdAuto(true);
    Tree->SetUpdAutoThread(true);
    Tree->SetUpdAutoRec(false);
    Tree->SetShowIcons(true);
    Tree->SetShowVirtualFolders(true);
    Tree->SetShowSharedOverlay(true);
    Tree->SetShowLinkOverlay(true);
    Tree->SetShowMessages(true);
    Tree->SetPopupMenuMode(pmm_System);
    Tree->SetRightClickSelect(false);
    // With automatic dragging, a drag starts from the tree without any code; TextListBox1DragOver
    // recognises such drags by the class name TShellTree.
    Tree->SetDragMode(dmAutomatic);
    Tree->SetIndent(19);
}

void TFormProject::BuildTree() {
    ShellTree1 = new TShellTree(this);
    ShellTree1->SetParent(this);
    ShellTree1->SetBounds(360, 8, 320, 430);
    SetUpPictureTree(ShellTree1, kPictureMask);
    ShellTree1->SetUseShellCache(true);
    // The tree's change event ignores the node and works from the tree's current path.
    ShellTree1->OnChange = [this](TObject* s, TTreeNode*) { ShellTree1Change(s); };
    ShellTree1->OnDblClick = [this](TObject* s) { ShellTree1DblClick(s); };
    ShellTree1->OnDragOver = [this](TObject* s, TObject* src, int32_t x, int32_t y, TDragState st, bool& a) {
        ShellTree1DragOver(s, src, x, y, st, a);
    };
    ShellTree1->OnDragDrop = [this](TObject* s, TObject* src, int32_t x, int32_t y) {
        ShellTree1DragDrop(s, src, x, y);
    };
}

void TFormProject::BuildFileGroup() {
    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(8, 8, 344, 392);
    // The caption starts at "Files: 0", and UpdateCounter keeps the count current after every
    // change.
    GroupBox1->SetCaption("Files: 0");

    TextListBox1 = new TTextListBox(this);
    TextListBox1->SetParent(GroupBox1);
    TextListBox1->SetBounds(8, 18, 328, 204);
    TextListBox1->SetHint("File List");
    TextListBox1->SetShowHint(true);
    // The list is sorted, so an added path lands in alphabetical order rather than at the end.
    TextListBox1->SetSorted(true);
    // Multiple selection lets Remove, and a drag back onto the tree, take several entries at once;
    // BitBtnRemoveClick tests each entry's selected state.
    TextListBox1->SetMultiSelect(true);
    TextListBox1->SetDragMode(dmAutomatic);
    TextListBox1->OnClick = [this](TObject* s) { TextListBox1Click(s); };
    TextListBox1->OnDragOver = [this](TObject* s, TObject* src, int32_t x, int32_t y, TDragState st,
                                      bool& a) { TextListBox1DragOver(s, src, x, y, st, a); };
    TextListBox1->OnDragDrop = [this](TObject* s, TObject* src, int32_t x, int32_t y) {
        TextListBox1DragDrop(s, src, x, y);
    };

    // The add buttons point from the tree into the list, the remove buttons back towards the tree.
    BitBtnAdd = NewButton(this, GroupBox1, Rect(8, 230, 108, 257), "  Add", "glyphs/add-one.bmp",
                          [this](TObject* s) { BitBtnAddClick(s); });
    BitBtnAddAll = NewButton(this, GroupBox1, Rect(8, 262, 108, 289), "  Add all", "glyphs/add-all.bmp",
                             [this](TObject* s) { BitBtnAddAllClick(s); });
    BitBtnRemove = NewButton(this, GroupBox1, Rect(8, 314, 108, 341), "Remove  ", "glyphs/remove-one.bmp",
                             [this](TObject* s) { BitBtnRemoveClick(s); });
    BitBtnRemoveAll = NewButton(this, GroupBox1, Rect(8, 346, 108, 373), "Remove all  ",
                                "glyphs/remove-all.bmp", [this](TObject* s) { BitBtnRemoveAllClick(s); });
    // The two remove buttons carry their glyph on the right, so the arrows point back towards the
    // tree.
    for (TBitBtn* b : {BitBtnRemove, BitBtnRemoveAll})
        b->SetLayout(blGlyphRight);

    // The preview sits in the lower right of the group, centres its image and lets the mouse zoom
    // and scroll; Preview loads a file into it and fits it.
    DarurId1 = new TDarurId(this);
    DarurId1->SetParent(GroupBox1);
    DarurId1->SetBounds(116, 230, 220, 154);
    DarurId1->SetHint("Preview");
    DarurId1->SetShowHint(true);
    DarurId1->SetCenter(true);
    DarurId1->SetMouseInteract({miZoom, miScroll});
    DarurId1->SetDelayZoomFilter(false);
}

void TFormProject::BuildButtons() {
    BitBtnOpen = NewButton(this, this, Rect(8, 410, 96, 438), "  Open", "glyphs/open-project.bmp",
                           [this](TObject* s) { BitBtnOpenClick(s); });
    BitBtnSave = NewButton(this, this, Rect(104, 410, 192, 438), "  Save", "glyphs/save.bmp",
                           [this](TObject* s) { BitBtnSaveClick(s); });
    // The OK button gets an empty caption and no glyph, because Kind bkOK supplies both.
    BitBtnOk =
        NewButton(this, this, Rect(264, 410, 352, 438), "", "", [this](TObject* s) { BitBtnOkClick(s); });
    BitBtnOk->SetKind(bkOK);
}

void TFormProject::BuildDialogs() {
    SaveDialog1 = new TSaveDialog(this);
    // Both dialogs add .kvnd to a name typed without an extension.
    SaveDialog1->SetDefaultExt("kvnd");
    SaveDialog1->SetFilter(kProjectFilter);
    SaveDialog1->SetTitle("Save Photo Slide Show project to file ...");
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetDefaultExt("kvnd");
    OpenDialog1->SetFilter(kProjectFilter);
    OpenDialog1->SetTitle("Open Photo Slide Show project from file ...");
}

void TFormProject::UpdateCounter() {
    GroupBox1->SetCaption("Files: " + IntToStr(TextListBox1->GetItems()->GetCount()));
}

void TFormProject::Preview(const std::string& Path) {
    DarurId1->LoadFromFile(Path);
    DarurId1->Fit();
}

// Only a file selection changes the preview; a folder or an empty path leaves the last picture
// showing.
void TFormProject::ShellTree1Change(TObject*) {
    const std::string path = ShellTree1->GetPath();
    if (IsFilePath(path)) Preview(path);
}

void TFormProject::TextListBox1Click(TObject*) {
    // In a multi-select list this is the focused entry, -1 when there is none, and then nothing is
    // previewed.
    const int32_t index = TextListBox1->GetItemIndex();
    if (index < 0) return;
    const std::string path = TextListBox1->GetItems()->Get(index);
    if (IsFilePath(path)) Preview(path);
}

// Only files are added; a double click on a folder adds nothing, but the counter is refreshed
// either way.
void TFormProject::ShellTree1DblClick(TObject*) {
    const std::string path = ShellTree1->GetPath();
    if (IsFilePath(path)) TextListBox1->GetItems()->Add(path);
    UpdateCounter();
}

// A file is added on its own. A folder asks first, with No as the default button, and Yes hands
// over to Add all. An empty path, as for the drives root, does nothing. Dropping onto the list
// also comes here.
void TFormProject::BitBtnAddClick(TObject*) {
    const std::string path = ShellTree1->GetPath();
    if (IsFilePath(path)) {
        TextListBox1->GetItems()->Add(path);
    } else if (!path.empty() &&
               Application->MessageBox("To add all graphic files from this directory?",
                                       "The directory is selected.",
                                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        BitBtnAddAllClick(this);
    }
    UpdateCounter();
}

void TFormProject::BitBtnAddAllClick(TObject*) {
    // With nothing selected (My Computer) there is no folder to take pictures from.
    const std::string path = ShellTree1->GetPath();
    if (path.empty()) return;
    const std::string folder = IsFilePath(path) ? ExtractFilePath(path) : IncludeTrailingPathDelimiter(path);
    TSearchRec sr;
    // FindFirst and FindNext return 0 while they still find entries, so the loop ends at the first
    // non-zero result. Only this one folder is searched, not its subfolders.
    for (int32_t found = FindFirst(folder + "*.*", faAnyFile, sr); found == 0; found = FindNext(sr)) {
        // A folder whose name ends like a picture is no picture.
        if ((sr.Attr & faDirectory) == 0 && IsKnownFormat(folder + sr.Name))
            TextListBox1->GetItems()->Add(folder + sr.Name);
    }
    FindClose(sr);
    UpdateCounter();
}

void TFormProject::BitBtnRemoveClick(TObject*) {
    TStrings* items = TextListBox1->GetItems();
    // The index advances only when an entry is kept, because each Delete shifts the later entries
    // down. With [a, b, c, d] and b and c selected, i = 1 deletes b, c moves to index 1 and is
    // tested again, so it is deleted too.
    for (int32_t i = 0; i < items->GetCount();) {
        if (TextListBox1->GetSelected(i))
            items->Delete(i);
        else
            ++i;
    }
    UpdateCounter();
}

void TFormProject::BitBtnRemoveAllClick(TObject*) {
    TStrings* items = TextListBox1->GetItems();
    // Deletes from the last entry to the first until the list is empty.
    for (int32_t i = items->GetCount() - 1; i >= 0; --i)
        items->Delete(i);
    UpdateCounter();
}

void TFormProject::TextListBox1DragOver(TObject*, TObject* Source, int32_t, int32_t, TDragState,
                                        bool& Accept) {
    // Only drags coming from the tree are accepted, checked by class name, so a drag that starts
    // and ends in the list is refused.
    Accept = Source && Source->ClassName() == "TShellTree";
}

// A drop adds whatever the tree has selected, exactly as the Add button does, including the folder
// question; the drop position is ignored.
void TFormProject::TextListBox1DragDrop(TObject*, TObject*, int32_t, int32_t) { BitBtnAddClick(this); }

void TFormProject::ShellTree1DragOver(TObject*, TObject* Source, int32_t, int32_t, TDragState, bool& Accept) {
    // The tree accepts only drags that come from the file list.
    Accept = Source && Source->ClassName() == "TTextListBox";
}

// Dropping on the tree removes the list's selected entries; where on the tree the drop lands does
// not matter.
void TFormProject::ShellTree1DragDrop(TObject*, TObject*, int32_t, int32_t) { BitBtnRemoveClick(this); }

void TFormProject::BitBtnSaveClick(TObject*) {
    // The entries are written as they stand, one full path per line. Cancelling the dialog writes
    // nothing.
    if (SaveDialog1->Execute()) TextListBox1->GetItems()->SaveToFile(SaveDialog1->GetFileName());
}

void LoadProjectFile(const std::string& FileName, TStrings* List) {
    TStringList lines;
    lines.LoadFromFile(FileName);
    // The project file's own folder, made absolute, is the base for relative lines: with
    // D:\Shows\a.kvnd, the line pics\x.jpg becomes D:\Shows\pics\x.jpg.
    const std::string folder = ExtractFilePath(ExpandFileName(FileName));
    List->BeginUpdate();
    List->Clear();
    for (int32_t i = 0; i < lines.GetCount(); ++i) {
        const std::string line = lines.Get(i);
        // Blank lines and lines starting with '/' are kept as they are. Every other line is joined
        // to the folder and expanded, which also resolves any "..".
        List->Add(line.empty() || line[0] == '/' ? line : ExpandFileName(folder + line));
    }
    List->EndUpdate();
}

void TFormProject::BitBtnOpenClick(TObject*) {
    // The counter is refreshed even when the dialog is cancelled and the list has not changed.
    if (OpenDialog1->Execute()) LoadProjectFile(OpenDialog1->GetFileName(), TextListBox1->GetItems());
    UpdateCounter();
}

void TFormProject::BitBtnOkClick(TObject*) {
    TStrings* items = TextListBox1->GetItems();
    // With an empty list, or no main window, nothing happens and the main show keeps its old list.
    if (items->GetCount() == 0 || !FormMain) return;
    TStringList* show = FormMain->ShowList.get();
    // Sorting is off while the list is filled, so each Add simply appends; switching it back on
    // sorts the finished list once. CurrentIndex 0 then starts the show at its first entry.
    show->SetSorted(false);
    show->Clear();
    for (int32_t i = 0; i < items->GetCount(); ++i)
        show->Add(items->Get(i));
    show->SetSorted(true);
    FormMain->CurrentIndex = 0;
}
