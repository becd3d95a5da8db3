// The project manager: a folder tree of pictures beside a file list, with a preview of the file under
// the cursor; files enter the list one by one (button, double click, dragging from the tree) or a whole
// folder at once, leave it by button or by dragging them back onto the tree, and the list is saved to
// and loaded from project files (one full path per line). OK hands the list to the main window's show.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Forms.h"

class TShellTree;
class TGroupBox;
class TTextListBox;
class TBitBtn;
class TDarurId;
class TSaveDialog;
class TOpenDialog;
class TStrings;

// A path names a file when it is not empty and its attributes lack the directory bit; a path whose
// attributes cannot be read counts as a folder.
bool IsFilePath(const std::string& Path);

// Replaces List's lines by the project file's: one path a line, a relative one taken from the project
// file's folder (a blank line stays blank). A file that can't be read raises and leaves List as it was.
void LoadProjectFile(const std::string& FileName, TStrings* List);

// The settings both managers give their folder tree: rooted at the drives, listing folders and the files
// that Mask lets through, sorted by name, following changes on disc, with the shell's icons, overlays,
// messages and menu, its nodes dragged automatically.
void SetUpPictureTree(TShellTree* Tree, const std::string& Mask);

class TFormProject : public TForm {
  public:
    explicit TFormProject(TComponent* AOwner);

    TShellTree* ShellTree1;
    TGroupBox* GroupBox1;
    TTextListBox* TextListBox1;
    TBitBtn* BitBtnAdd;
    TBitBtn* BitBtnAddAll;
    TBitBtn* BitBtnRemove;
    TBitBtn* BitBtnRemoveAll;
    TDarurId* DarurId1;
    TBitBtn* BitBtnOpen;
    TBitBtn* BitBtnSave;
    TBitBtn* BitBtnOk;
    TSaveDialog* SaveDialog1;
    TOpenDialog* OpenDialog1;

    void ShellTree1Change(TObject* Sender);
    void ShellTree1DblClick(TObject* Sender);
    void ShellTree1DragOver(TObject* Sender, TObject* Source, int32_t X, int32_t Y, TDragState State,
                            bool& Accept);
    void ShellTree1DragDrop(TObject* Sender, TObject* Source, int32_t X, int32_t Y);
    void TextListBox1Click(TObject* Sender);
    void TextListBox1DragOver(TObject* Sender, TObject* Source, int32_t X, int32_t Y, TDragState State,
                              bool& Accept);
    void TextListBox1DragDrop(TObject* Sender, TObject* Source, int32_t X, int32_t Y);
    void BitBtnAddClick(TObject* Sender);
    void BitBtnAddAllClick(TObject* Sender);
    void BitBtnRemoveClick(TObject* Sender);
    void BitBtnRemoveAllClick(TObject* Sender);
    void BitBtnOpenClick(TObject* Sender);
    void BitBtnSaveClick(TObject* Sender);
    void BitBtnOkClick(TObject* Sender);

  private:
    void BuildTree();
    void BuildFileGroup();
    void BuildButtons();
    void BuildDialogs();
    // "Files: " and the number of entries, after every change of the list.
    void UpdateCounter();
    // Shows the file at Path in the preview, fitted.
    void Preview(const std::string& Path);
};

extern TFormProject* FormProject;
