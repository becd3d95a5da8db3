// iecli proc-preview: the processing preview dialog over a picture, opened by DoPreviews of a combined
// view on the offscreen platform and driven as a person would (the dialog actions, plus toggling a row
// of a check list box, an up-down's arrows and a click in a view), then closed with OK or Cancel. Prints
// what DoPreviews answered and what the dialog showed, and writes the view's picture afterwards.
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagedialogs/Previews.h"
#include "imageview/DarurId.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/DialogActions.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace iecli {
namespace {

// The actions of this command beyond the shared ones: NAME:check=I, NAME:up, NAME:down, NAME:mouse=X,Y.
enum ExtraKind : uint8_t { exNone, exCheck, exUp, exDown, exMouse };
// shared is used when extra is exNone. Otherwise name is the control, x is the check row or the
// click's X, and y is the click's Y.
struct Action {
    DialogAction shared;
    ExtraKind extra = exNone;
    std::string name;
    int32_t x = 0, y = 0;
};

// The extra forms are tried only when a non-empty name precedes the colon and the rest matches one
// of them. Anything else, such as NAME:click or NAME=TEXT, is left to ParseDialogAction. A check
// row must lie in 0..1000000.
bool ParseAction(const std::string& Text, Action& A) {
    const size_t colon = Text.find(':');
    if (colon != std::string::npos && colon > 0) {
        const std::string name = Text.substr(0, colon), rest = Text.substr(colon + 1);
        A.name = name;
        if (rest == "up" || rest == "down") {
            A.extra = rest == "up" ? exUp : exDown;
            return true;
        }
        if (rest.rfind("check=", 0) == 0) {
            A.extra = exCheck;
            return ParseInt(rest.substr(6), 0, 1000000, A.x);
        }
        if (rest.rfind("mouse=", 0) == 0) {
            A.extra = exMouse;
            return ParsePoint(rest.substr(6), A.x, A.y);
        }
    }
    return ParseDialogAction(Text, A.shared);
}

// pages starts as all pages. closeGiven makes exactly one of --ok and --cancel required.
struct Options {
    std::string in, out, dump, screenshot;
    TPreviewEffects pages{peAll};
    bool lock = false, texts = false, ok = false, closeGiven = false;
    TMsgLanguage language = msEnglish;
    std::vector<int32_t> select;
    std::vector<Action> actions;
};

// Pages is cleared first, so the list replaces the default. Every comma-separated item must be
// known, so "contrast,hsv" selects two pages, while "a,,b" fails on the empty item. An empty list
// returns false.
bool ParsePages(const std::string& List, TPreviewEffects& Pages) {
    static const std::pair<const char*, TPreviewEffectsItems> kNames[] = {
        {"all", peAll},   {"contrast", peContrast},   {"hsv", peHSV},           {"hsl", peHSL},
        {"rgb", peRGB},   {"userfilter", peUserFilt}, {"equalize", peEqualize}, {"bumpmap", peBumpMap},
        {"lens", peLens}, {"wave", peWave},           {"morph", peMorph},       {"rotate", peRotate},
        {"fft", peFFT}};
    Pages = {};
    std::stringstream items(List);
    std::string item;
    while (std::getline(items, item, ',')) {
        bool known = false;
        for (const auto& [name, member] : kNames)
            if (item == name) Pages += member, known = true;
        if (!known) return false;
    }
    return !List.empty();
}

// Appends to Rect. A second --select therefore gives eight values and fails the four-value check.
// Each value must lie within ±1000000.
bool ParseSelect(const std::string& Text, std::vector<int32_t>& Rect) {
    std::stringstream items(Text);
    std::string item;
    while (std::getline(items, item, ',')) {
        int32_t v = 0;
        if (!ParseInt(item, -1000000, 1000000, v)) return false;
        Rect.push_back(v);
    }
    return Rect.size() == 4;
}

// Options may appear anywhere, and every other argument is a file. There must be exactly two
// files, IN and OUT. An option that needs a value but comes last reaches the "--" check and fails.
bool Parse(const Args& args, Options& o) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        Action action;
        if (a == "--pages" && more) {
            if (!ParsePages(args[++i], o.pages)) return false;
        } else if (a == "--language" && more) {
            if (!ParseLanguage(args[++i], o.language)) return false;
        } else if (a == "--select" && more) {
            if (!ParseSelect(args[++i], o.select)) return false;
        } else if (a == "--do" && more) {
            if (!ParseAction(args[++i], action)) return false;
            o.actions.push_back(action);
        } else if (a == "--dump-result" && more) {
            o.dump = args[++i];
        } else if (a == "--screenshot" && more) {
            o.screenshot = args[++i];
        } else if (a == "--lock" || a == "--texts") {
            (a == "--lock" ? o.lock : o.texts) = true;
        } else if (a == "--ok" || a == "--cancel") {
            if (o.closeGiven) return false;
            o.closeGiven = true;
            o.ok = a == "--ok";
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2 || !o.closeGiven) return false;
    o.in = files[0];
    o.out = files[1];
    return true;
}

// Looks up a component by name and type. A window control must also be showing, so a control on a
// hidden page is refused. Errors are runtime_errors, which Drive reports.
template <typename T> T* Named(TCustomForm* Form, const std::string& Name, const char* Kind) {
    auto* c = dynamic_cast<T*>(FindComponentNamed(Form, Name));
    if (!c) throw std::runtime_error(Name + " is no " + Kind);
    if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->GetShowing())
        throw std::runtime_error(Name + " is not shown");
    return c;
}

// An up-down by its own name or by the name of the edit it writes into.
TUpDown* UpDownOf(TCustomForm* Form, const std::string& Name) {
    // A component with the name itself comes first. Otherwise the first up-down whose associate
    // has that name is used.
    if (auto* u = dynamic_cast<TUpDown*>(FindComponentNamed(Form, Name))) return u;
    for (int32_t i = 0; i < Form->GetComponentCount(); ++i)
        if (auto* u = dynamic_cast<TUpDown*>(Form->GetComponent(i));
            u && u->GetAssociate() && u->GetAssociate()->GetName() == Name)
            return u;
    throw std::runtime_error(Name + " has no up-down");
}

void RunExtra(TCustomForm* Form, const Action& A) {
    switch (A.extra) {
    case exCheck: {
        auto* list = Named<TCheckListBox>(Form, A.name, "check list box");
        // Only the upper bound needs checking, since ParseAction admits no negative row.
        if (A.x >= list->GetCount()) throw std::runtime_error(A.name + " has no row " + std::to_string(A.x));
        const TRect row = list->ItemRect(A.x);
        // Clicks 6 pixels inside the row's left edge, at its vertical middle.
        TestHooks::Click(list, row.Left + 6, (row.Top + row.Bottom) / 2);
        break;
    }
    case exUp:
    case exDown: {
        TUpDown* u = UpDownOf(Form, A.name);
        if (!u->GetShowing()) throw std::runtime_error(A.name + " is not shown");
        // The up arrow is clicked at a quarter of the height and the down arrow at three quarters.
        // A height of 20 gives y = 5 or y = 15, horizontally centred.
        TestHooks::Click(u, u->GetWidth() / 2, A.extra == exUp ? u->GetHeight() / 4 : u->GetHeight() * 3 / 4);
        break;
    }
    case exMouse:
        TestHooks::Click(Named<TWinControl>(Form, A.name, "window"), A.x, A.y);
        break;
    case exNone:
        break;
    }
}

// Captions and hints of the controls (an edit's text is its value, not a caption), and the rows of the
// list boxes.
std::string Texts(TCustomForm* F) {
    // The form's caption comes first. Then, per control, come Name=Caption, Name.Hint=Hint and,
    // for list boxes, Name.Items= with the rows joined by commas. Empty captions and hints are
    // left out.
    std::string texts = "caption=" + F->GetCaption() + "\n";
    for (int32_t i = 0; i < F->GetComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(F->GetComponent(i));
        if (!c || dynamic_cast<TCustomEdit*>(c)) continue;
        if (!c->GetCaption().empty()) texts += c->GetName() + "=" + c->GetCaption() + "\n";
        if (!c->GetHint().empty()) texts += c->GetName() + ".Hint=" + c->GetHint() + "\n";
        if (auto* list = dynamic_cast<TCustomListBox*>(c)) {
            texts += c->GetName() + ".Items=";
            for (int32_t r = 0; r < list->GetCount(); ++r)
                texts += (r ? "," : "") + list->GetItems()->Get(r);
            texts += "\n";
        }
    }
    return texts;
}

struct Seen {
    std::string pages, active, texts;
};

// Runs while the dialog is modal. The actions run in command-line order, then the visible tab
// pages and the active page are recorded, then the texts, result dump and screenshot are produced.
// Finally the dialog is closed by Button1 for OK or Button2 for Cancel. The first exception skips
// every later step and clears Ok.
void Drive(TfPreviews* F, const Options& O, Seen& S, bool& Ok) {
    try {
        for (const Action& a : O.actions)
            if (a.extra == exNone)
                RunDialogAction(F, a.shared);
            else
                RunExtra(F, a);
        for (int32_t i = 0; i < F->PageControl1->GetPageCount(); ++i)
            if (F->PageControl1->GetPage(i)->GetTabVisible())
                S.pages += (S.pages.empty() ? "" : ",") + F->PageControl1->GetPage(i)->GetName();
        if (F->PageControl1->GetActivePage()) S.active = F->PageControl1->GetActivePage()->GetName();
        if (O.texts) S.texts = Texts(F);
        if (!O.dump.empty()) SaveTBitmapPnm(O.dump, F->DarurId2->GetBitmap());
        // The screen catches up with the last action's paints while the message loop runs a while.
        if (!O.screenshot.empty() && !ShowAndSave(F, O.screenshot, "proc-preview", 300)) Ok = false;
        // The close comes last, so everything recorded above reflects the dialog before OK or
        // Cancel.
        RunDialogAction(F, {O.ok ? "Button1" : "Button2", true, {}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "iecli proc-preview: %s\n", e.what());
        Ok = false;
    }
    // A modal result must be set for the modal loop, and so DoPreviews, to end. This covers a
    // close click that threw or that set no result.
    if (F->GetModalResult() == mrNone) F->SetModalResult(mrCancel);
}

int Run(const Args& args);
const Command kProcPreview{
    "proc-preview",
    "IN OUT.ppm [--pages LIST] [--lock] [--select X1,Y1,X2,Y2] [--language NAME] [--do ACTION]... "
    "(--ok|--cancel) [--dump-result R.ppm] [--texts] [--screenshot PNG]",
    "opens the processing preview dialog over IN (the selection in picture coordinates, X2 and Y2 the last "
    "selected column and row) with the pages of LIST (all, contrast, hsv, hsl, rgb, userfilter, equalize, "
    "bumpmap, lens, wave, morph, rotate, fft), runs each ACTION (NAME=TEXT, NAME:click, NAME:check=I, "
    "NAME:up, "
    "NAME:down, NAME:mouse=X,Y), closes it, prints DoPreviews=, pages=, active= and writes the picture to "
    "OUT",
    Run};
const Register reg{kProcPreview};

// The view is set up as in proc. --lock sets the default preview lock, and message boxes are
// recorded, then printed after DoPreviews. Any other modal form is cancelled at once. OUT is
// written even when a step failed, but the exit code is then 1.
int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return BadArguments(kProcPreview);
    ChooseOffscreen(!o.screenshot.empty());
    std::unique_ptr<TDarurId, void (*)(TDarurId*)> view(new TDarurId(nullptr),
                                                        [](TDarurId* v) { v->Free(); });
    view->SetAutoUndo(true);
    view->LoadFromFile(o.in);
    if (view->GetAborting()) throw std::runtime_error("cannot read " + o.in);
    view->SetSelectionBase(iesbBitmap);
    if (!o.select.empty()) {
        view->SelectEx(o.select[0], o.select[1], o.select[2], o.select[3], iespReplace, false);
        view->EndSelect();
    }
    TDarurIdProc* proc = view->GetDarurIdProc();
    proc->SetPreviewsParams(o.lock ? TPRPreviewsParams{prppDefaultLockPreview} : TPRPreviewsParams{});
    proc->SetMsgLanguage(o.language);
    TestHooks::RecordMessageBoxes(true);
    Seen seen;
    bool ok = true;
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        if (auto* f = dynamic_cast<TfPreviews*>(form))
            Drive(f, o, seen, ok);
        else
            form->SetModalResult(mrCancel);
    });
    const bool result = view->DoPreviews(o.pages);
    // Cleared right after DoPreviews returns, so the handler, which captures locals by reference,
    // is not run again later.
    TestHooks::ClearModalActions();
    std::printf("DoPreviews=%d\npages=%s\nactive=%s\n", result ? 1 : 0, seen.pages.c_str(),
                seen.active.c_str());
    for (const auto& box : TestHooks::MessageBoxes())
        std::printf("message=%s\n", box.Text.c_str());
    std::fputs(seen.texts.c_str(), stdout);
    SaveTBitmapPnm(o.out, view->GetFBitmap());
    return ok ? 0 : 1;
}

} // namespace
} // namespace iecli
