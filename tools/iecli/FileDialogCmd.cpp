// iecli opendlg and savedlg: the image library's open and save dialogs shown and driven through the test
// hooks as a person would use them, printing what their preview panel shows and what they answer.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagedialogs/IEMView.h"
#include "imagedialogs/IEOpenSaveDlg.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tools/iecli/DialogActions.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace iecli {
namespace {

using TestHooks::FileDialogStep;

// The view the preview went to ("none" while previewing is off) and the size of what it decoded.
void PrintPanel(TOpenDarurIdDialog& Dialog) {
    TDarurIdMView* strip = Dialog.DarurIdMView;
    TDarurIdView* single = Dialog.DarurIdView;
    // The preview tick is tested first, so while it is off the output is view=none whichever view
    // happens to be visible.
    if (!Dialog.PreviewCheck->GetChecked()) {
        std::printf("view=none\n");
    } else if (strip->GetVisible()) {
        std::printf("view=strip\n");
        // Only the first image's size is printed, and no decoded line appears while the strip
        // holds no images.
        if (strip->GetImageCount() > 0) std::printf("decoded=%dx%d\n", strip->GetImageWidth(0), strip->GetImageHeight(0));
    } else {
        std::printf("view=single\n");
        // An empty single view prints its view line but no decoded size.
        if (!single->GetIsEmpty())
            std::printf("decoded=%dx%d\n", single->GetBitmap()->GetWidth(), single->GetBitmap()->GetHeight());
    }
    // The five labels are printed even with previewing off. Each appears under its component name
    // as name=caption.
    for (TLabel* label :
         {Dialog.PicLabel1, Dialog.PicLabel2, Dialog.PicLabel3, Dialog.InfoLabel1, Dialog.InfoLabel2})
        std::printf("%s=%s\n", label->GetName().c_str(), label->GetCaption().c_str());
}

// The preview button clicked as a person would: the full-size preview window it opens is described (and
// saved as a PNG file when Shot is given) while it is shown, then Esc is pressed to close it.
void ShowPreviewForm(TOpenDarurIdDialog& Dialog, const std::string& Shot) {
    // Stays false when the callback never runs, for example when the button opens no form.
    bool closed = false;
    RunDialogAction(&Dialog, {"PreviewButton", true, {}}, [&](TCustomForm* form) {
        std::printf("PreviewForm=%s caption=%s client=%dx%d\n", form->GetName().c_str(), form->GetCaption().c_str(),
                    form->GetClientWidth(), form->GetClientHeight());
        if (!Shot.empty()) {
            // The event loop is given time to handle pending work, such as painting, before the
            // window is captured.
            RunEventLoopFor(300);
            TestHooks::SaveWindowImage(form, Shot);
        }
        TestHooks::PressKey(VK_ESCAPE);
        // Read right after the key press: a modal result other than mrNone means Esc ended the
        // window's modal loop.
        closed = form->GetModalResult() != mrNone;
    });
    std::printf("PreviewFormClosedByEsc=%d\n", closed ? 1 : 0);
}

// Declared ahead so that kOpen can name it before its body.
int RunOpen(const Args& args);
const Command kOpen{
    "opendlg", "FILE [--click FILE2]... [--unticked] [--always-animate] [--screenshot PNG] [--preview [PNG]]",
    "shows the open dialog in FILE's folder (offscreen unless a screenshot is asked for), selects FILE "
    "(with --click: clicks FILE, then each FILE2 in turn, with the mouse in the file list, one click per turn "
    "of the event loop), prints the preview panel's view, decoded size and information lines; with --preview "
    "clicks the preview button, describes the window it opens (saved as PNG when given) and closes it with "
    "Esc; then cancels",
    RunOpen};
const Register regOpen{kOpen};

int RunOpen(const Args& args) {
    std::string file, shot, previewShot;
    std::vector<std::string> clicks;
    bool unticked = false, animate = false, preview = false;
    // An option that needs a value but comes last falls through to the "--" test and gives usage,
    // as does any unknown option or a second FILE.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--unticked")
            unticked = true;
        else if (args[i] == "--always-animate")
            animate = true;
        else if (args[i] == "--screenshot" && i + 1 < args.size())
            shot = args[++i];
        else if (args[i] == "--click" && i + 1 < args.size())
            clicks.push_back(ExpandFileName(args[++i]));
        else if (args[i] == "--preview") {
            preview = true;
            // The PNG is optional and taken only when the next argument ends in ".png" in any
            // case. "--preview out.PNG" takes it, while "--preview a.ppm" leaves a.ppm to be FILE.
            if (i + 1 < args.size() && LowerCase(ExtractFileExt(args[i + 1])) == ".png") previewShot = args[++i];
        } else if (args[i].rfind("--", 0) == 0 || !file.empty())
            return Usage(kOpen);
        else
            file = args[i];
    }
    if (file.empty()) return Usage(kOpen);
    // Either kind of screenshot keeps the default platform. Otherwise the offscreen one is set
    // before the dialog is built.
    if (shot.empty() && previewShot.empty()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Expanded so that its folder is absolute and it matches the clicked paths, which are expanded
    // too.
    file = ExpandFileName(file);
    TOpenDarurIdDialog dialog(nullptr);
    dialog.SetInitialDir(ExtractFileDir(file));
    dialog.SetAlwaysAnimate(animate);
    // Every file is listed, so that one of a format without a reader can be selected too.
    dialog.SetAppendedFilter("All files|*");
    // With --unticked the panel starts without preview, so PrintPanel reports view=none.
    dialog.PreviewCheck->SetChecked(!unticked);
    // Any --click turns the first step into a click too, so every file goes through the mouse.
    // With "--click b a", a is clicked, then b, then the panel is printed.
    std::vector<FileDialogStep> steps{{clicks.empty() ? TestHooks::fdSelect : TestHooks::fdClick, file}};
    for (const std::string& clicked : clicks)
        steps.push_back({TestHooks::fdClick, clicked});
    // These lambdas capture the dialog by reference. They run inside Execute below, while it still
    // exists.
    steps.push_back({TestHooks::fdRun, "", 0, [&] { PrintPanel(dialog); }});
    if (!shot.empty()) {
        // Animation gets longer (700 against 300) to advance before the capture.
        steps.push_back({TestHooks::fdRun, "", 0, [animate] { RunEventLoopFor(animate ? 700 : 300); }});
        steps.push_back(
            {TestHooks::fdRun, "", 0, [&] { TestHooks::SaveWindowImage(dialog.PicturePanel->GetParent(), shot); }});
    }
    // The preview window comes after the screenshot, so it never covers the captured panel.
    if (preview) steps.push_back({TestHooks::fdRun, "", 0, [&] { ShowPreviewForm(dialog, previewShot); }});
    // The closing Cancel lets Execute return once all steps have run.
    steps.push_back({TestHooks::fdCancel, ""});
    // The steps are queued before Execute, because they are played inside the shown dialog.
    TestHooks::ScriptFileDialogSteps(std::move(steps));
    dialog.Execute();
    return 0;
}

int RunSave(const Args& args);
const Command kSave{
    "savedlg", "DIR STEP... (filter=K name=TEXT type=K yes no ok cancel)",
    "shows the save dialog in DIR (filter=K chooses the file type before it shows) and runs the steps: "
    "type a name, choose a type, answer the next question, press OK or Cancel; prints the kind of dialog, "
    "the name field after each type change, each question, the result and the file name",
    RunSave};
const Register regSave{kSave};

int RunSave(const Args& args) {
    // DIR is required; no steps at all is accepted.
    if (args.empty()) return Usage(kSave);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TSaveDarurIdDialog dialog(nullptr);
    dialog.SetInitialDir(ExpandFileName(args[0]));
    std::vector<FileDialogStep> steps;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const size_t eq = a.find('=');
        // Without '=' the key is the whole argument and the value is empty. So a bare "filter"
        // fails every key test and gives usage.
        const std::string key = a.substr(0, eq), value = eq == std::string::npos ? "" : a.substr(eq + 1);
        // Set on the dialog at once rather than as a step, so a later filter= wins. A non-number
        // makes std::stoi throw.
        if (key == "filter" && eq != std::string::npos)
            dialog.SetFilterIndex(std::stoi(value));
        else if (key == "name" && eq != std::string::npos)
            steps.push_back({TestHooks::fdTypeName, value});
        else if (key == "type" && eq != std::string::npos)
            steps.push_back({TestHooks::fdChooseType, "", std::stoi(value)});
        else if (a == "yes" || a == "no")
            steps.push_back({TestHooks::fdRun, "", 0, [a] { TestHooks::QueueMessageBoxAnswer(a == "yes" ? IDYES : IDNO); }});
        else if (a == "ok")
            steps.push_back({TestHooks::fdAccept, ""});
        else if (a == "cancel")
            steps.push_back({TestHooks::fdCancel, ""});
        else
            return Usage(kSave);
    }
    // Installed after parsing. It prints the name field each time the type changes while the
    // dialog runs.
    dialog.OnTypeChange = [&](TObject*) { std::printf("field=%s\n", dialog.GetFileName2().c_str()); };
    TestHooks::RecordMessageBoxes(true);
    // Cleared so that the last recorded request below is this dialog's.
    TestHooks::ClearFileDialogs();
    TestHooks::ScriptFileDialogSteps(std::move(steps));
    const bool result = dialog.Execute();
    const auto requests = TestHooks::FileDialogs();
    // The kind comes from the last request's Save flag. Nothing is printed when no request was
    // recorded.
    if (!requests.empty()) std::printf("kind=%s\n", requests.back().Save ? "save" : "open");
    for (const auto& box : TestHooks::MessageBoxes()) {
        std::string text = box.Text;
        // Newlines become spaces so each question stays on one asked= line.
        for (char& c : text)
            if (c == '\n') c = ' ';
        std::printf("asked=%s\n", text.c_str());
    }
    // The exit code stays 0 whatever the dialog answered; the answer is only printed.
    std::printf("result=%d\nFileName=%s\n", result ? 1 : 0, dialog.GetFileName().c_str());
    return 0;
}

} // namespace
} // namespace iecli
