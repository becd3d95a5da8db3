// Message boxes and the requests of the other dialogs on Qt. Under the test hooks (always on a headless
// platform, where no one could answer) they are recorded and answered from a script instead of shown.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::qt {

enum MessageIcon : uint8_t { miNone, miStop, miQuestion, miWarning, miInformation };

struct MessageBoxRequest {
    std::string Text;
    std::string Caption;
    MessageIcon Icon = miNone;
    std::vector<std::pair<std::string, int32_t>> Buttons;  // label, answer id, in order
    int32_t DefaultId = 0;
    int32_t EscapeId = 0;  // the answer when the box is dismissed
};

// Returns the id of the pressed button.
int32_t ShowMessageBox(const MessageBoxRequest& Request);

struct FileDialogRequest {
    std::string Title;
    std::string InitialDir;
    std::string FileName;
    std::vector<std::pair<std::string, std::string>> Filters;  // caption, "*.a;*.b"
    int32_t FilterIndex = 1;                                    // 1-based
    std::string DefaultExt;
    bool Save = false;
    bool MultiSelect = false;
    bool OverwritePrompt = false;
    bool FileMustExist = false;
    bool PlacesBar = true;   // the list of places beside the files
    bool HelpButton = false;
    // On: the name field is an edit with a drop-down list of the history's names.
    bool NameComboBox = false;
    std::vector<std::string> NameHistory;
};

struct FileDialogResult {
    bool Accepted = false;
    std::vector<std::string> Files;
    int32_t FilterIndex = 1;
};

struct ColorDialogRequest {
    uint32_t Rgb = 0;  // 0xRRGGBB to start from
};

struct ColorDialogResult {
    bool Accepted = false;
    uint32_t Rgb = 0;
};

ColorDialogResult ShowColorDialog(const ColorDialogRequest& Request);

struct FontChoice {
    std::string Name;
    int32_t Size = 8;  // points
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

struct FontDialogResult {
    bool Accepted = false;
    FontChoice Font;
};

FontDialogResult ShowFontDialog(const FontChoice& Initial);

// The video compression dialog's choice: the compressor's handler (a FOURCC, "DIB " or "MJPG") and its
// quality, 0 to 100. The dialog itself is a form of vcl's; only its script lives here.
struct CompressionChoice {
    uint32_t Handler = 0;
    int32_t Quality = 75;
};

struct CompressionDialogResult {
    bool Accepted = false;
    CompressionChoice Choice;
};

// The printer setup's choice: the printer by name, the PDF printer's paper and the orientation.
struct PageSetupChoice {
    std::string Printer;
    bool Letter = false; // A4 otherwise
    bool Landscape = false;
};

struct PageSetupDialogResult {
    bool Accepted = false;
    PageSetupChoice Choice;
};

// Qt's page setup (paper and orientation) over the printer Initial names ("" or an unknown name: a PDF
// file), starting from Initial; the printer itself is changed only by a script.
PageSetupDialogResult ShowPageSetupDialog(const PageSetupChoice& Initial);

}  // namespace platform::qt
