// iecli fnedit: the file-name edit with a chosen kind of dialog, its name field's style and history;
// prints what its dialog is and, with a file to select, opens the dialog with the edit's button, clicks
// the file and prints what the picture panel says of it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/ToolEdit.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace iecli {
namespace {

int Run(const Args& args);
const Command kCommand{
    "fnedit",
    "--kind open|save|openpicture|savepicture [--style combo --history A,B...] [--select FILE] "
    "[--screenshot PNG]",
    "a file-name edit whose dialog is of the kind given: prints the dialog's class, FileEditStyle and "
    "HistoryList; with --select opens the dialog with the edit's button, clicks FILE in the file list and "
    "prints the picture panel's size label (offscreen unless a screenshot of the dialog is asked for)",
    Run};
const Register reg{kCommand};

// Kind is left untouched when the name is unknown. The caller then falls through to usage.
bool KindNamed(const std::string& Name, TFileDialogKind& Kind) {
    static const std::pair<const char*, TFileDialogKind> kinds[] = {
        {"open", dkOpen}, {"save", dkSave}, {"openpicture", dkOpenPicture}, {"savepicture", dkSavePicture}};
    for (const auto& [name, kind] : kinds)
        if (Name == name) {
            Kind = kind;
            return true;
        }
    return false;
}

void PrintDialog(TFilenameEdit& Edit) {
    std::string history;
    // Joined with commas and no trailing comma, for example "a,b". An empty list prints nothing
    // after the equals sign.
    for (int32_t i = 0; i < Edit.GetHistoryList()->GetCount(); ++i)
        history += (i ? "," : "") + Edit.GetHistoryList()->Get(i);
    // Any style other than fsComboBox is printed as fsEdit.
    std::printf("Dialog=%s\nFileEditStyle=%s\nHistoryList=%s\n", Edit.GetDialog()->ClassName().c_str(),
                Edit.GetFileEditStyle() == fsComboBox ? "fsComboBox" : "fsEdit", history.c_str());
}

// The steps run in the shown dialog: the click on the file, the panel's label, the screenshot.
std::vector<TestHooks::FileDialogStep> SelectSteps(TFilenameEdit& Edit, const std::string& File,
                                                   const std::string& Shot) {
    // The file is clicked, not selected, so the dialog reacts as it would to the mouse.
    std::vector<TestHooks::FileDialogStep> steps{{TestHooks::fdClick, File}};
    steps.push_back({TestHooks::fdRun, "", 0, [&Edit] {
                         // The cast is null for dialogs without a picture panel, which print "(no
                         // panel)".
                         auto* picture = dynamic_cast<TOpenPictureDialog*>(Edit.GetDialog());
                         std::printf("PictureLabel=%s\n",
                                     picture ? picture->PictureLabel->GetCaption().c_str() : "(no panel)");
                     }});
    if (!Shot.empty())
        steps.push_back({TestHooks::fdRun, "", 0, [&Edit, Shot] {
                             RunEventLoopFor(300);
                             // The whole dialog window is captured, not just its panel.
                             TestHooks::SaveWindowImage(Edit.GetDialog()->GetDialogWindow(), Shot);
                         }});
    return steps;
}

int Run(const Args& args) {
    TFileDialogKind kind = dkOpen;
    bool kindGiven = false, combo = false;
    std::string history, file, shot;
    for (size_t i = 0; i < args.size(); ++i) {
        // True when a value follows. Every option here needs one.
        const bool value = i + 1 < args.size();
        // An unknown kind or a style other than "combo" fails its test and falls through to usage.
        if (args[i] == "--kind" && value && KindNamed(args[i + 1], kind)) {
            kindGiven = true;
            ++i;
        } else if (args[i] == "--style" && value && args[i + 1] == "combo") {
            combo = true;
            ++i;
        } else if (args[i] == "--history" && value)
            history = args[++i];
        else if (args[i] == "--select" && value)
            file = ExpandFileName(args[++i]);
        else if (args[i] == "--screenshot" && value)
            shot = args[++i];
        else
            return Usage(kCommand);
    }
    // --kind is the only required option.
    if (!kindGiven) return Usage(kCommand);
    if (shot.empty()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TForm form(nullptr);
    form.SetBounds(100, 100, 220, 60);
    // Created with the form as owner and parent; this code never deletes it.
    auto* edit = new TFilenameEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 177, 21);
    edit->SetDialogKind(kind);
    if (combo) edit->SetFileEditStyle(fsComboBox);
    TStringList names;
    // Split on commas: "a,b" adds a and b, "a,,b" adds an empty name, and "a," adds only a. An
    // empty history adds nothing.
    for (size_t start = 0; start < history.size();) {
        const size_t comma = std::min(history.find(',', start), history.size());
        names.Add(history.substr(start, comma - start));
        start = comma + 1;
    }
    edit->SetHistoryList(&names);
    PrintDialog(*edit);
    // Without --select only the dialog description is printed.
    if (file.empty()) return 0;
    // Shown so the edit's button can receive a real click.
    form.Show();
    // The initial folder is set so the file list shows the file's folder.
    edit->SetInitialDir(ExtractFileDir(file));
    // Scripted before the click, because the click is what opens the dialog and plays the steps.
    TestHooks::ScriptFileDialogSteps(SelectSteps(*edit, file, shot));
    // The point (5,5) falls inside the button holder's area.
    TestHooks::Click(edit->GetButtonHolder(), 5, 5);
    return 0;
}

} // namespace
} // namespace iecli
