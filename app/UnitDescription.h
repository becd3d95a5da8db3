// Picture descriptions kept inside the image files (the IPTC caption of JPEG files, the description or
// comment field of TIFF, Targa, GIF and PNM files), and the description manager: a folder tree of the
// formats that hold one, a preview, and an edit box whose text Save writes back into the picture file.
// The main window's caption bar and iecli read and write descriptions through the same functions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

class TDarurId;
class TShellTree;
class TGroupBox;
class TEdit;
class TLabel;
class TBitBtn;

// A description that cannot be saved: the file's structure could not be followed to its description,
// its picture could not be read, or the file could not be written. The file is then left as it was.
class EDescriptionError : public Exception {
  public:
    using Exception::Exception;
};

// Whether the file's format, told by its extension, keeps a description.
bool HoldsDescription(const std::string& Path);

// The description of the picture at Path, which View has just loaded. For a JPEG file Index receives the
// position of the caption item in the parameters' IPTC list (an empty item is added when there is none);
// for the other groups it is left alone. Files of other formats have no description.
std::string ReadDescription(TDarurId* View, const std::string& Path, int32_t& Index);

// Writes Text as the description of the picture at Path, which View holds with the parameters of the
// last read (Index: the caption item's position from that read). No picture is encoded again: a JPEG
// file gets a new IPTC block; a TIFF file the ImageDescription of the page View read, a Targa file its
// identification, a GIF or PNM file its first comment line, every other byte kept. The file is replaced
// only once the new one is complete. Raises EDescriptionError, leaving the file as it was, when the
// file's structure can't be followed to its field; does nothing for formats without a description.
void WriteDescription(TDarurId* View, const std::string& Path, const std::string& Text, int32_t Index);

// Loads the picture at Path into View and reads its parameters again, as the description manager does
// before it reads the description; false when the library could not decode the picture (View then holds
// whatever the library left, and a description must not be saved from it).
bool LoadDescribedPicture(TDarurId* View, const std::string& Path);

class TFormDescription : public TForm {
  public:
    explicit TFormDescription(TComponent* AOwner);

    TShellTree* ShellTree1;
    TGroupBox* GroupBoxPreview;
    TDarurId* DarurId1;
    TGroupBox* GroupBoxDescription;
    TEdit* Edit1;
    TLabel* Label1;
    TBitBtn* BitBtnSave;
    TBitBtn* BitBtn1;
    TBitBtn* BtnHelp;
    TBitBtn* BitBtnReset;

    void ShellTree1Change(TObject* Sender);
    void BitBtnSaveClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BtnHelpClick(TObject* Sender);
    void BitBtnResetClick(TObject* Sender);

    // The description being handled, the last picture selected in the tree, and the position of its
    // IPTC caption item.
    std::string DescriptionText;
    std::string DescriptionFile;
    int32_t DescriptionIndex = 0;

  private:
    void BuildPreview();
    void BuildDescription();
    void BuildButtons();
    void BuildTree();
    // Loads DescriptionFile into the preview and reads its description; answers why no description may
    // be saved into it ("" when one may). A file that can't be opened leaves the preview empty.
    std::string PreviewPicture();
    // Why Save must not write into DescriptionFile, for its message ("" when it may).
    std::string FRefusal;
};

extern TFormDescription* FormDescription;
