// iecli print-dialog: a picture in an input/output component, its print dialog (or the full-window print
// preview) on the PDF printer; once the form is active the given actions run as a person's would, the
// printer setup may be scripted and opened, the form resized and File, Print chosen; then the form's
// texts and its preview are written and it closes. Prints OK or Cancel, the print glue's answer.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imageio/DarurIdIO.h"
#include "imageview/DarurIdView.h"
#include "platform/qt/QtMenu.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/StdCtrls.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/DialogActions.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// clNone means no closing flag has been given yet; Parse refuses to finish in that state.
enum Closing { clNone, clOk, clCancel, clClose, clFrame };

struct Options {
    std::string in, pdf, dumpPreview, screenshot;
    bool maxi = false, texts = false, menuPrint = false;
    bool letter = false;
    // Empty means the printer setup is not scripted or opened.
    std::optional<bool> setupLetter;
    TIEDialogsMeasureUnit unit = ieduInches;
    TMsgLanguage language = msSystem;
    std::vector<std::string> actions;
    std::optional<std::pair<int32_t, int32_t>> resize;
    Closing closing = clNone;
};

bool ParsePaper(const std::string& Text, bool& Letter) {
    // Only the exact words A4 and Letter are accepted; on failure Letter is left unchanged.
    if (Text != "A4" && Text != "Letter") return false;
    Letter = Text == "Letter";
    return true;
}

bool ParseUnit(const std::string& Text, TIEDialogsMeasureUnit& Unit) {
    // A name's index is its enumerator value: inches 0, cm 1, sel-inches 2, sel-cm 3.
    const char* const names[] = {"inches", "cm", "sel-inches", "sel-cm"};
    for (int32_t i = 0; i < 4; ++i)
        if (Text == names[i]) {
            Unit = TIEDialogsMeasureUnit(i);
            return true;
        }
    return false;
}

bool ParseClosing(const std::string& a, Closing& c) {
    const std::pair<const char*, Closing> names[] = {
        {"--ok", clOk}, {"--cancel", clCancel}, {"--close", clClose}, {"--frame-close", clFrame}};
    for (const auto& [name, value] : names)
        if (a == name) {
            // A second closing flag returns false. Parse then treats it as a value option, which
            // ParseValue rejects, so the whole command line fails.
            if (c != clNone) return false;
            c = value;
            return true;
        }
    return false;
}

bool ParseValue(const std::string& a, const std::string& v, Options& o) {
    // setupLetter and resize are set only after their text parses, through the comma expressions
    // that then yield true.
    bool letter = false;
    int32_t w = 0, h = 0;
    if (a == "--pdf") o.pdf = v;
    else if (a == "--paper") return ParsePaper(v, o.letter);
    else if (a == "--setup") return ParsePaper(v, letter) && (o.setupLetter = letter, true);
    else if (a == "--unit") return ParseUnit(v, o.unit);
    else if (a == "--language") return ParseLanguage(v, o.language);
    else if (a == "--do") o.actions.push_back(v);
    else if (a == "--dump-preview") o.dumpPreview = v;
    else if (a == "--screenshot") o.screenshot = v;
    else if (a == "--resize") return ParseSize(v, w, h) && (o.resize = std::make_pair(w, h), true);
    else return false;
    return true;
}

bool Parse(const Args& args, Options& o) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--maxi") o.maxi = true;
        else if (a == "--texts") o.texts = true;
        else if (a == "--menu-print") o.menuPrint = true;
        else if (ParseClosing(a, o.closing)) continue;
        else if (a.rfind("--", 0) == 0) {
            // A value option consumes the next argument. A missing value, an unknown option or a
            // rejected value fails the parse.
            if (i + 1 >= args.size() || !ParseValue(a, args[i + 1], o)) return false;
            ++i;
        } else files.push_back(a);
    }
    // Exactly one input file and exactly one closing flag are required.
    if (files.size() != 1 || o.closing == clNone) return false;
    o.in = files[0];
    return true;
}

template <typename T>
T* Named(TCustomForm* Form, const std::string& Name) {
    // A component of the wrong type fails the same way as a missing one.
    auto* c = dynamic_cast<T*>(FindComponentNamed(Form, Name));
    if (!c) throw std::runtime_error(Name + ": no such component here");
    return c;
}

// NAME:up and NAME:down click the up-down's arrows; everything else is the dialog helper's.
void RunAction(TCustomForm* Form, const std::string& Text) {
    for (const char* arrow : {":up", ":down"}) {
        const std::string suffix = arrow;
        // The name before the suffix must not be empty.
        if (Text.size() <= suffix.size() || Text.compare(Text.size() - suffix.size(), suffix.size(), suffix))
            continue;
        auto* arrows = Named<TUpDown>(Form, Text.substr(0, Text.size() - suffix.size()));
        const int32_t h = arrows->GetHeight();
        // The click lands a quarter of the height from the top or the bottom: with height 20, up
        // clicks at y 5 and down at y 14.
        TestHooks::Click(arrows, arrows->GetWidth() / 2, suffix == ":up" ? h / 4 : h - 1 - h / 4);
        return;
    }
    DialogAction action;
    if (!ParseDialogAction(Text, action)) throw std::runtime_error(Text + ": not an action");
    RunDialogAction(Form, action);
}

void Click(TCustomForm* Form, const std::string& Name) { RunDialogAction(Form, {Name, true, {}}); }

// File, Print from the menu bar, as a person chooses it.
void MenuPrint(TCustomForm* Form) {
    TMenuItem* print = Named<TMenuItem>(Form, "Print1");
    TMenuItem* file = print->GetParent();
    // The path is File's index on the menu bar, then Print1's index within File. This assumes
    // Print1 sits directly under a top-level item.
    const std::vector<int32_t> path{file->GetParent()->IndexOf(file), file->IndexOf(print)};
    if (!TestHooks::ChooseMenuBarItem(Form, path)) throw std::runtime_error("Print1: not on the menu bar");
}

// The form's caption, then every edit's text, list's item, caption and hint, in creation order, and
// which controls are hidden.
void PrintTexts(TCustomForm* Form) {
    std::printf("caption=%s\n", Form->GetCaption().c_str());
    for (int32_t i = 0; i < Form->GetComponentCount(); ++i) {
        TComponent* c = Form->GetComponent(i);
        const std::string& name = c->GetName();
        if (auto* item = dynamic_cast<TMenuItem*>(c)) {
            // Separators are skipped. Menu items print only their caption, with no hint or
            // visibility line.
            if (!item->IsLine()) std::printf("%s=%s\n", name.c_str(), item->GetCaption().c_str());
            continue;
        }
        auto* control = dynamic_cast<TControl*>(c);
        if (!control) continue;
        if (auto* list = dynamic_cast<TCustomComboBox*>(c)) {
            const int32_t index = list->GetItemIndex();
            // A combo box with no selection (index -1) prints an empty value.
            std::printf("%s=%s\n", name.c_str(), index >= 0 ? list->GetItems()->Get(index).c_str() : "");
        } else if (dynamic_cast<TCustomEdit*>(c) || !control->GetCaption().empty()) {
            std::printf("%s=%s\n", name.c_str(), control->GetCaption().c_str());
        }
        if (!control->GetHint().empty()) std::printf("%s.Hint=%s\n", name.c_str(), control->GetHint().c_str());
        if (!control->GetVisible()) std::printf("%s.Visible=0\n", name.c_str());
    }
}

void Close(TCustomForm* Form, const Options& o) {
    // The full-window preview has no OK or Cancel button, and the dialog has no Close button.
    // --frame-close works on both.
    const bool wrongForm = o.maxi ? o.closing == clOk || o.closing == clCancel : o.closing == clClose;
    if (wrongForm) throw std::runtime_error(o.maxi ? "the print preview has no OK or Cancel button"
                                                   : "the print dialog has no Close button");
    switch (o.closing) {
    case clOk: Click(Form, "Button1"); break;
    case clCancel: Click(Form, "Button2"); break;
    case clClose: Click(Form, "SpeedButton12"); break;
    // clFrame lands here; Parse has already ruled out clNone.
    default: Form->Close(); break; // what the window frame's close button asks for
    }
}

// As a person does: a maximised window is restored first, then its frame dragged to the size.
void Resize(TCustomForm* Form, int32_t Width, int32_t Height) {
    Form->SetWindowState(wsNormal);
    // Messages are processed so that the restore is handled before the new bounds are set.
    Application->ProcessMessages();
    Form->SetBounds(Form->GetLeft(), Form->GetTop(), Width, Height);
    Application->ProcessMessages();
}

// The order is: scripted actions, printer setup, resize, then the menu print. Texts, preview and
// screenshot are recorded after pending messages have been handled, and the form closes last.
void Drive(TCustomForm* Form, const Options& o) {
    for (const std::string& a : o.actions)
        RunAction(Form, a);
    if (o.setupLetter) {
        // The setup dialog's answer is scripted before the button that opens it is clicked:
        // SpeedButton10 on the preview, Button4 on the dialog.
        TestHooks::ScriptPrinterSetupDialog(true, {"PDF", *o.setupLetter, false});
        Click(Form, o.maxi ? "SpeedButton10" : "Button4");
    }
    if (o.resize) Resize(Form, o.resize->first, o.resize->second);
    if (o.menuPrint) MenuPrint(Form);
    Application->ProcessMessages();
    if (o.texts) PrintTexts(Form);
    if (!o.dumpPreview.empty())
        SaveTBitmapPnm(o.dumpPreview, Named<TDarurIdView>(Form, "DarurIdView1")->GetBitmap());
    if (!o.screenshot.empty() && !TestHooks::SaveWindowImage(Form, o.screenshot))
        throw std::runtime_error("cannot save " + o.screenshot);
    Close(Form, o);
}

int Run(const Args& args);
const Command kPrintDialog{
    "print-dialog",
    "IN [--maxi] [--pdf OUT.pdf] [--paper A4|Letter] [--setup A4|Letter] [--unit inches|cm|sel-inches|sel-cm] "
    "[--language NAME] [--do NAME=TEXT|NAME:click|NAME:up|NAME:down]... [--menu-print] "
    "(--ok|--cancel|--close|--frame-close) [--dump-preview P.ppm] [--texts] [--resize WxH] [--screenshot PNG]",
    "opens IN's print dialog (--maxi: the print preview) on the PDF printer writing OUT.pdf, acts on it, "
    "closes it and prints OK or Cancel; --texts prints its texts as NAME=TEXT",
    Run};
const Register reg{kPrintDialog};

int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return BadArguments(kPrintDialog);
    ChooseOffscreen(!o.screenshot.empty());
    TDarurIdIO io(nullptr);
    io.LoadFromFile(o.in);
    if (io.GetAborting()) {
        std::fprintf(stderr, "iecli print-dialog: cannot read %s\n", o.in.c_str());
        return 1;
    }
    io.SetDialogsMeasureUnit(o.unit);
    io.SetMsgLanguage(o.language);
    TPrinter* printer = Printer();
    // The last printer in the list is chosen, with the output file and paper set before the dialog
    // opens.
    printer->SetPrinterIndex(printer->GetPrinters()->GetCount() - 1);
    printer->SetFileName(o.pdf);
    printer->SetPaperSize(o.letter ? DMPAPER_LETTER : DMPAPER_A4);
    // Message boxes are recorded so they can be listed on stderr once the dialog has returned.
    TestHooks::RecordMessageBoxes(true);
    bool ok = true;
    // The callback runs when the modal form is shown. Errors are caught inside it so that a failed
    // step still ends the form and only changes the exit code.
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        try {
            Drive(form, o);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "iecli print-dialog: %s\n", e.what());
            ok = false;
        }
        // A form left open (a print that failed keeps it so) is cancelled.
        if (form->GetModalResult() == mrNone) form->SetModalResult(mrCancel);
    });
    // Its result alone decides whether OK or Cancel is printed.
    const bool printed = io.DoPrintPreviewDialog(o.maxi ? iedtMaxi : iedtDialog);
    for (const auto& box : TestHooks::MessageBoxes())
        std::fprintf(stderr, "iecli print-dialog: message: %s\n", box.Text.c_str());
    std::printf("%s\n", printed ? "OK" : "Cancel");
    // The exit code reflects only the errors caught in Drive; a cancelled dialog still exits with
    // 0.
    return ok ? 0 : 1;
}

} // namespace
} // namespace iecli
