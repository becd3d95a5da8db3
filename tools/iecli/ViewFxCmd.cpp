// iecli view-fx and view-transition: one frame of a view transition effect, and a whole run of a real
// display control on the offscreen platform written frame by frame, so that both can be compared and
// looked at.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imageview/DarurIdView.h"
#include "imageview/ietransitions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// -1 marks an option not given; each subcommand rejects the options it does not use, so view-fx
// refuses --frames and --duration and view-transition refuses --step.
struct Options {
    int32_t effect = -1, step = -1, duration = -1;
    TColor background = clWhite;
    std::string folder;
    std::vector<std::string> files;
};

// An out-of-range value throws the same exception as a non-number, so main reports "--step 2000"
// as an argument that is not a number and prints the usage text.
int32_t Number(const std::string& s, int32_t lo, int32_t hi) {
    const int32_t v = std::stoi(s);
    if (v < lo || v > hi) throw std::invalid_argument(s);
    return v;
}

bool Parse(const Args& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--effect" && more) {
            o.effect = Number(args[++i], 0, iettCenterZoom2);
        } else if (a == "--step" && more) {
            o.step = Number(args[++i], 0, 1024);
        } else if (a == "--duration" && more) {
            // The duration is not range-checked here; view-transition rejects a negative one.
            o.duration = std::stoi(args[++i]);
        } else if (a == "--background" && more) {
            const uint32_t rgb = uint32_t(std::stoul(args[++i], nullptr, 16));
            o.background = TColor(RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
        } else if (a == "--frames" && more) {
            o.folder = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            o.files.push_back(a);
        }
    }
    // --effect is the only option that both subcommands require.
    return o.effect >= 0;
}

// A netpbm picture as a 24-bit framework bitmap.
void LoadInto(const std::string& Path, TBitmap* Bitmap) {
    // The picture is made 24-bit before it is copied into the framework bitmap; an empty picture
    // throws instead.
    TIEBitmap picture;
    LoadPnmBitmap(Path, picture);
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        throw std::runtime_error(Path + ": the picture is empty");
    picture.SetPixelFormat(ie24RGB);
    picture.CopyToTBitmap(Bitmap);
}

int RunViewFx(const Args& args);
const Command kViewFx{
    "view-fx", "--effect N --step S SRC TGT OUT.ppm [--background RRGGBB]",
    "the frame of view transition N (1..30) at step S (0..1024) from SRC to TGT (PNM, one size), "
    "drawn after step 0 as two ticks would; the background is white unless given",
    RunViewFx};
const Register regViewFx{kViewFx};

int RunViewFx(const Args& args) {
    Options o;
    // view-fx also rejects iettNone, although Number lets it through.
    if (!Parse(args, o) || o.effect == iettNone || o.step < 0 || o.files.size() != 3 || !o.folder.empty() ||
        o.duration >= 0)
        return Usage(kViewFx);
    // Qt's offscreen platform plugin is chosen before any window object exists; the third argument
    // replaces any value already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The custom deleter frees the view even when one of the exceptions below leaves the function.
    std::unique_ptr<TDarurIdView, void (*)(TDarurIdView*)> view(new TDarurIdView(nullptr),
                                                                [](TDarurIdView* v) { v->Free(); });
    view->SetBackGround(o.background);
    TIETransitionEffects fx(view.get());
    TBitmap source, target;
    LoadInto(o.files[0], &source);
    LoadInto(o.files[1], &target);
    if (source.GetWidth() != target.GetWidth() || source.GetHeight() != target.GetHeight())
        throw std::runtime_error("the source and the target differ in size");
    // The engine's bitmaps are sized before the source and target are drawn into them.
    fx.SetSizes(source.GetWidth(), source.GetHeight());
    fx.GetSourceBitmap()->GetCanvas()->Draw(0, 0, &source);
    fx.GetTargetBitmap()->GetCanvas()->Draw(0, 0, &target);
    fx.FTransition = TIETransitionType(o.effect);
    // No message loop runs, so no tick of the timer comes between the two steps drawn here.
    fx.Run(false);
    // Run leaves the effect stopped for a 1 x 1 picture.
    if (!fx.GetRunning()) throw std::runtime_error("a 1 x 1 picture makes no transition");
    // Step 0 is drawn before the requested step, as the first two ticks of a run would do.
    fx.DrawStep(0);
    fx.DrawStep(o.step);
    SaveTBitmapPnm(o.files[2], fx.GetFrameBitmap());
    fx.Stop();
    return 0;
}

// The engine's timer: the view's 1 ms timer (its selection timer ticks every 210 ms).
TTimer* TransitionTimer(TDarurIdView* View) {
    for (int32_t i = 0; i < View->GetComponentCount(); ++i)
        if (auto* t = dynamic_cast<TTimer*>(View->GetComponent(i)); t && t->GetInterval() == 1) return t;
    throw std::runtime_error("the view has no transition timer");
}

int RunViewTransition(const Args& args);
const Command kViewTransition{
    "view-transition", "--effect N --duration MS SRC TGT --frames DIR",
    "runs view transition N over MS milliseconds in a display control showing SRC at zoom 100, to TGT "
    "(PNM, one size), and writes its surface to DIR/frame_NNN.ppm after every tick and the final repaint",
    RunViewTransition};
const Register regViewTransition{kViewTransition};

int RunViewTransition(const Args& args) {
    Options o;
    if (!Parse(args, o) || o.duration < 0 || o.files.size() != 2 || o.folder.empty() || o.step >= 0)
        return Usage(kViewTransition);
    // Frames are written as DIR/frame_001.ppm, frame_002.ppm and so on, and the folder is not
    // created.
    if (!DirectoryExists(o.folder)) throw std::runtime_error(o.folder + ": no such folder");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application->Initialize();
    std::unique_ptr<TForm, void (*)(TForm*)> form(new TForm(Application), [](TForm* f) { f->Free(); });
    auto* view = new TDarurIdView(form.get());
    // No frame: the client area is the picture's size.
    view->SetBorderStyle(bsNone);
    view->SetParent(form.get());
    // The source goes straight into the view's bitmap, and the form and view are then sized to it.
    LoadInto(o.files[0], view->GetFBitmap());
    const int32_t w = view->GetFBitmap()->GetWidth(), h = view->GetFBitmap()->GetHeight();
    form->SetBounds(0, 0, w, h);
    view->SetBounds(0, 0, w, h);
    view->Update();
    view->HandleNeeded();
    TBitmap target;
    LoadInto(o.files[1], &target);
    int32_t written = 0;
    // The counter is raised before formatting, so the first name is frame_001; from 1000 on, %03d
    // writes four digits.
    const auto save = [&] {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%03d.ppm", ++written);
        SaveTBitmapPnm(o.folder + name, view->GetSurface());
    };
    TTimer* timer = TransitionTimer(view);
    const TNotifyEvent tick = timer->OnTimer;
    // The engine's handler runs first, so each saved surface shows the frame that tick has just
    // drawn; tick is captured by value because the member is overwritten here.
    timer->OnTimer = [&, tick](TObject* Sender) {
        tick(Sender);
        save();
    };
    // The transition is prepared while the view still shows the source, and only then does the
    // bitmap become the target.
    view->PrepareTransition();
    view->GetFBitmap()->Assign(&target);
    view->Update();
    view->RunTransition(TIETransitionType(o.effect), o.duration);
    // The timer's ticks, and with them the saved frames, arrive only through this message loop.
    while (view->GetTransitionRunning())
        Application->HandleMessage();
    // The final repaint is saved as the last frame, and the printed count includes it.
    view->TWinControl::Update();
    save();
    std::printf("%d frames\n", written);
    return 0;
}

} // namespace
} // namespace iecli
