// iecli save-params: the save-parameters preview dialog over a picture, opened by the input/output
// component's DoPreviews on the offscreen platform and driven as a person would (dialog actions by
// component name), then closed with OK, Apply and Cancel, or Cancel. Prints what the dialog shows and
// the parameters it leaves; can save the picture with them and write the result view's picture.
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IOPreviews.h"
#include "imageio/DarurIdIO.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/DialogActions.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/ParamsFields.h"

namespace iecli {
namespace {

// This says how the dialog is closed; clNone stands only for "not given", and Parse refuses to
// finish with it.
enum Close : uint8_t { clNone, clOk, clApply, clCancel };

struct Options {
    std::string in, save, dump, screenshot, nestedScreenshot;
    // Every page is the default, for when --pages is not given.
    TPreviewParams pages{ppALL};
    bool full = false, lock = false, applyButton = false, texts = false;
    TMsgLanguage language = msEnglish;
    std::vector<DialogAction> actions;
    Close close = clNone;
};

bool ParsePages(const std::string& List, TPreviewParams& Pages) {
    static const std::pair<const char*, TPreviewParamsItems> kNames[] = {
        {"auto", ppAUTO}, {"all", ppALL}, {"jpeg", ppJPEG}, {"tiff", ppTIFF}, {"gif", ppGIF},
        {"bmp", ppBMP},   {"pcx", ppPCX}, {"png", ppPNG},   {"tga", ppTGA},   {"j2000", ppJ2000}};
    // The set is emptied first, so the default ppALL does not survive a given list.
    Pages = {};
    // "none" gives an empty set and is accepted.
    if (List == "none") return true;
    std::stringstream items(List);
    std::string item;
    // The items are separated by commas; "jpeg,,png" yields an empty item, which matches no name
    // and fails, and a repeated name only adds the same member again.
    while (std::getline(items, item, ',')) {
        bool known = false;
        for (const auto& [name, member] : kNames)
            if (item == name) {
                Pages = Pages + member;
                known = true;
            }
        if (!known) return false;
    }
    // An empty LIST never enters the loop and is refused here.
    return !List.empty();
}

bool Parse(const Args& args, Options& o) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        // A new action is made for each word and is used only by --do.
        DialogAction action;
        if (a == "--pages" && more) {
            if (!ParsePages(args[++i], o.pages)) return false;
        } else if (a == "--language" && more) {
            if (!ParseLanguage(args[++i], o.language)) return false;
        } else if (a == "--do" && more) {
            if (!ParseDialogAction(args[++i], action)) return false;
            o.actions.push_back(action);
        } else if (a == "--save" && more) {
            o.save = args[++i];
        } else if (a == "--dump-result" && more) {
            o.dump = args[++i];
        } else if (a == "--screenshot" && more) {
            o.screenshot = args[++i];
        } else if (a == "--nested-screenshot" && more) {
            o.nestedScreenshot = args[++i];
        } else if (a == "--full" || a == "--lock" || a == "--apply-button" || a == "--texts") {
            (a == "--full" ? o.full : a == "--lock" ? o.lock : a == "--apply-button" ? o.applyButton : o.texts) = true;
        } else if (a == "--ok" || a == "--apply" || a == "--cancel") {
            // Only one of --ok, --apply and --cancel may be given.
            if (o.close != clNone) return false;
            o.close = a == "--ok" ? clOk : a == "--apply" ? clApply : clCancel;
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            files.push_back(a);
        }
    }
    // Exactly one input file and one closing option are required.
    if (files.size() != 1 || o.close == clNone) return false;
    o.in = files[0];
    return true;
}

// The file type whose parameters a page edits.
int32_t FileTypeOf(TfIOPreviews* F, const TTabSheet* Page) {
    // These codes are what Run passes to PrintParamsOfType; no page, or any page not listed here,
    // gives 0, and Run then prints no parameters.
    if (Page == F->TabSheetJPEG1 || Page == F->TabSheetJPEG2) return 3;
    if (Page == F->TabSheetTIFF1 || Page == F->TabSheetTIFF2) return 1;
    if (Page == F->TabSheetGIF1 || Page == F->TabSheetGIF2) return 2;
    if (Page == F->TabSheetBMP1) return 5;
    if (Page == F->TabSheetPCX1) return 4;
    if (Page == F->TabSheetPNG1) return 8;
    if (Page == F->TabSheetTGA1) return 11;
    if (Page == F->TabSheetJ20001) return 14;
    return 0;
}

// The cells a palette dialog shows, counted on its surface: each cell is framed (white, or black for the
// one under the mouse) where the form shows its face colour otherwise.
int32_t PaletteCells(TCustomForm* Dialog) {
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = TestHooks::ReadSurface(Dialog, width, height);
    // The bottom-right pixel stands for the form's face colour; an empty surface gives 0, and the
    // first probe then stops the count.
    const uint32_t face = pixels.empty() ? 0 : pixels[size_t(height - 1) * size_t(width) + size_t(width - 1)];
    int32_t cells = 0;
    for (int32_t i = 0; i < 256; ++i) {
        // The cells lie on a grid of 16-pixel squares, 32 to a row, each probed at its frame pixel
        // (1,1): cell 33 is probed at x=17, y=17.
        const int32_t x = 16 * (i % 32) + 1, y = 16 * (i / 32) + 1;
        // Counting stops at the first probe that lies off the surface or shows the face colour, so
        // only an unbroken run of cells from the first one is counted.
        if (x >= width || y >= height || pixels[size_t(y) * size_t(width) + size_t(x)] == face) break;
        ++cells;
    }
    return cells;
}

// What the dialog shows while it is open, in the order printed.
struct Seen {
    bool shown = false;
    std::string pages, active, original, compressed, texts;
    int32_t palette = 0, fileType = 0;
};

void Record(TfIOPreviews* F, Seen& S, bool Texts) {
    S.shown = true;
    // Only pages whose tab is visible are listed, in page order and separated by commas.
    for (int32_t i = 0; i < F->PageControl1->GetPageCount(); ++i)
        if (F->PageControl1->GetPage(i)->GetTabVisible())
            S.pages += (S.pages.empty() ? "" : ",") + F->PageControl1->GetPage(i)->GetName();
    const TTabSheet* page = F->PageControl1->GetActivePage();
    // This is read before the null check because FileTypeOf already returns 0 for a missing page.
    S.fileType = FileTypeOf(F, page);
    if (page) {
        S.active = page->GetName();
        S.original = F->OriginalSizeLabel(page)->GetCaption();
        S.compressed = F->CompressedSizeLabel(page)->GetCaption();
    }
    // This is the colour map count of the dialog's own preview input/output object, not of the
    // component that opened it.
    S.palette = F->fPreviewIO->GetIOParams().ColorMapCount;
    // The captions and hints are collected only with --texts.
    if (!Texts) return;
    S.texts = "caption=" + F->GetCaption() + "\n";
    for (int32_t i = 0; i < F->GetComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(F->GetComponent(i));
        // An edit's or a list's text is its value, not a caption.
        if (!c || dynamic_cast<TCustomEdit*>(c) || dynamic_cast<TCustomComboBox*>(c)) continue;
        // Each non-empty caption is written as NAME=TEXT, and each non-empty hint as
        // NAME.Hint=TEXT.
        if (!c->GetCaption().empty()) S.texts += c->GetName() + "=" + c->GetCaption() + "\n";
        if (!c->GetHint().empty()) S.texts += c->GetName() + ".Hint=" + c->GetHint() + "\n";
    }
}

void Drive(TfIOPreviews* F, const Options& O, Seen& S, bool& Ok) {
    // This runs for a modal dialog that an action opens; it prints the dialog's caption, its cell
    // count and its buttons' captions, then paints the dialog before the optional screenshot.
    const NestedModalAction nested = [&](TCustomForm* Dialog) {
        std::printf("nested=%s cells=%d\n", Dialog->GetCaption().c_str(), PaletteCells(Dialog));
        for (int32_t i = 0; i < Dialog->GetComponentCount(); ++i)
            if (auto* b = dynamic_cast<TButton*>(Dialog->GetComponent(i)))
                std::printf("nested_button=%s\n", b->GetCaption().c_str());
        Application->ProcessMessages();
        Dialog->Repaint();
        if (!O.nestedScreenshot.empty() && !TestHooks::SaveWindowImage(Dialog, O.nestedScreenshot)) Ok = false;
    };
    try {
        // Each action runs in the order given on the command line.
        for (const DialogAction& a : O.actions)
            RunDialogAction(F, a, nested);
        // What the actions changed is painted before it is read or shot.
        Application->ProcessMessages();
        F->Repaint();
        Record(F, S, O.texts);
        if (!O.dump.empty()) SaveTBitmapPnm(O.dump, F->DarurId2->GetBitmap());
        if (!O.screenshot.empty() && !TestHooks::SaveWindowImage(F, O.screenshot)) Ok = false;
        // With --apply, the Apply button is clicked first, and then Cancel closes the dialog,
        // since only --ok leads to Button1.
        if (O.close == clApply) RunDialogAction(F, {"Button4", true, {}});
        RunDialogAction(F, {O.close == clOk ? "Button1" : "Button2", true, {}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "iecli save-params: %s\n", e.what());
        Ok = false;
    }
    // This ends the modal state even when no closing click set a result, so DoPreviews can return.
    if (F->GetModalResult() == mrNone) F->SetModalResult(mrCancel);
}

int Run(const Args& args);
const Command kSaveParams{
    "save-params",
    "IN [--pages LIST] [--full] [--lock] [--apply-button] [--language NAME] [--do ACTION]... "
    "(--ok|--apply|--cancel) [--save OUT] [--dump-result R.ppm] [--texts] [--screenshot PNG] "
    "[--nested-screenshot PNG]",
    "opens the save-parameters dialog over IN with the pages of LIST (auto, all, jpeg, tiff, gif, bmp, pcx, "
    "png, tga, j2000, none), runs each ACTION (NAME=TEXT|NAME:click), closes it and prints shown=, pages=, "
    "active=, original=, compressed=, preview_palette=, DoPreviews= and the active format's parameters",
    Run};
const Register reg{kSaveParams};

int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return BadArguments(kSaveParams);
    // Offscreen is chosen when either screenshot is asked for.
    ChooseOffscreen(!o.screenshot.empty() || !o.nestedScreenshot.empty());
    TIEBitmap bitmap;
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&bitmap);
    io.LoadFromFile(o.in);
    // A load that failed is seen through the component's aborting flag.
    if (io.GetAborting()) {
        std::fprintf(stderr, "iecli save-params: can't read %s\n", o.in.c_str());
        return 1;
    }
    // The simplified dialogs are used unless --full is given.
    io.SetSimplifiedParamsDialogs(!o.full);
    TIOPreviewsParams preview;
    if (o.lock) preview = preview + ioppDefaultLockPreview;
    if (o.applyButton) preview = preview + ioppApplyButton;
    io.SetPreviewsParams(preview);
    io.SetMsgLanguage(o.language);
    // The message boxes are recorded so that they can be printed afterwards as message= lines.
    TestHooks::RecordMessageBoxes(true);
    Seen seen;
    bool ok = true;
    // Every modal form that opens during DoPreviews reaches this hook: the preview dialog is
    // driven, and any other modal form is cancelled at once.
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        if (auto* f = dynamic_cast<TfIOPreviews*>(form)) Drive(f, o, seen, ok);
        else form->SetModalResult(mrCancel);
    });
    // The hook, and with it Drive, runs inside this call while the dialog is modal.
    const bool result = io.DoPreviews(o.pages);
    // The hook is removed so that no modal form shown later, for example during the save, is
    // handled by it.
    TestHooks::ClearModalActions();
    std::printf("shown=%d\npages=%s\nactive=%s\noriginal=%s\ncompressed=%s\npreview_palette=%d\nDoPreviews=%d\n",
                seen.shown ? 1 : 0, seen.pages.c_str(), seen.active.c_str(), seen.original.c_str(),
                seen.compressed.c_str(), seen.palette, result ? 1 : 0);
    std::printf("color_dialogs=%zu\n", TestHooks::ColorDialogs().size());
    for (const auto& box : TestHooks::MessageBoxes())
        std::printf("message=%s\n", box.Text.c_str());
    std::fputs(seen.texts.c_str(), stdout);
    // The parameters are read from the component after the dialog, so they show what the dialog
    // left behind.
    if (seen.fileType) PrintParamsOfType(io.GetIOParams(), seen.fileType);
    if (!o.save.empty()) {
        // The picture is saved with the parameters the dialog left; a failed write makes the exit
        // code 1 but happens after everything else has been printed.
        io.SaveToFile(o.save);
        if (io.GetAborting()) {
            std::fprintf(stderr, "iecli save-params: can't write %s\n", o.save.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

} // namespace
} // namespace iecli
