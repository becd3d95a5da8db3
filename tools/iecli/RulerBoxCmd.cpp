// iecli ruler-box: a ruler box given its settings and grips, optionally pressed and released (with a
// drag between two different points); prints every event as it comes and the grips and view at the end.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imagedialogs/RulerBox.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// The optional fields stay empty unless their flag is given, so Apply changes only the settings
// named on the command line and leaves every other setting of the ruler as it was.
struct Options {
    std::string out, screenshot;
    int32_t width = 300, height = 40;
    bool vertical = false, down = false, noRuler = false, fit = false, hex = false;
    std::optional<std::pair<double, double>> view;
    std::optional<double> viewPos, dpu;
    std::optional<int32_t> grips;
    std::vector<std::pair<int32_t, double>> gripPos;
    std::optional<TPoint> press, release;
};

// This overload only wraps iecli::ParseReal so that an optional can receive the value; Value is
// left as it was on failure.
bool ParseReal(const std::string& Text, std::optional<double>& Value) {
    double v = 0;
    if (!iecli::ParseReal(Text, v)) return false;
    Value = v;
    return true;
}

// "I=POS".
bool ParseGrip(const std::string& Text, std::pair<int32_t, double>& Grip) {
    // The text is split at the first '=', so "2=37.5" gives grip 2 at 37.5; a missing '=', an
    // index outside 0..1048576 (1 << 20) or a bad position fails.
    const size_t at = Text.find('=');
    return at != std::string::npos && ParseInt(Text.substr(0, at), 0, 1 << 20, Grip.first) &&
           iecli::ParseReal(Text.substr(at + 1), Grip.second);
}

// This overload wraps iecli::ParsePoint into an optional TPoint, which is set only when both
// coordinates parse.
bool ParsePoint(const std::string& Text, std::optional<TPoint>& Point) {
    TPoint p;
    if (!iecli::ParsePoint(Text, p.X, p.Y)) return false;
    Point = p;
    return true;
}

bool Parse(const Args& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A flag that takes a value matches only when another argument follows it; otherwise it
        // falls through to the "--" test and fails.
        const bool more = i + 1 < args.size();
        if (a == "--size" && more) {
            if (!ParseSize(args[++i], o.width, o.height)) return false;
        } else if (a == "--vertical") {
            o.vertical = true;
        } else if (a == "--down") {
            o.down = true;
        } else if (a == "--no-ruler") {
            o.noRuler = true;
        } else if (a == "--view" && more) {
            std::pair<double, double> v;
            if (!ParseRealPair(args[++i], v.first, v.second)) return false;
            o.view = v;
        } else if (a == "--viewpos" && more) {
            if (!ParseReal(args[++i], o.viewPos)) return false;
        } else if (a == "--dpu" && more) {
            if (!ParseReal(args[++i], o.dpu)) return false;
        } else if (a == "--fit") {
            o.fit = true;
        } else if (a == "--hex") {
            o.hex = true;
        } else if (a == "--grips" && more) {
            int32_t n = 0;
            if (!ParseInt(args[++i], 0, 1000, n)) return false;
            o.grips = n;
        } else if (a == "--grip" && more) {
            std::pair<int32_t, double> g;
            if (!ParseGrip(args[++i], g)) return false;
            o.gripPos.push_back(g);
        } else if (a == "--press" && more) {
            if (!ParsePoint(args[++i], o.press)) return false;
        } else if (a == "--release" && more) {
            if (!ParsePoint(args[++i], o.release)) return false;
        } else if (a == "--screenshot" && more) {
            o.screenshot = args[++i];
        } else if (a.rfind("--", 0) == 0 || !o.out.empty()) {
            return false;
        } else {
            o.out = a;
        }
    }
    // A press needs a release and the reverse, because Run reads release whenever press is set.
    return !o.out.empty() && o.press.has_value() == o.release.has_value();
}

// The settings in the order the usage lists them.
void Apply(TRulerBox* Ruler, const Options& o) {
    if (o.vertical) Ruler->SetRulerDir(rdVertical);
    if (o.down) Ruler->SetGripsDir(gdDown);
    if (o.noRuler) Ruler->SetRuler(false);
    // MIN is set before MAX, both taken from the one --view pair.
    if (o.view) {
        Ruler->SetViewMin(o.view->first);
        Ruler->SetViewMax(o.view->second);
    }
    if (o.viewPos) Ruler->SetViewPos(*o.viewPos);
    if (o.dpu) Ruler->SetDPU(*o.dpu);
    if (o.fit) Ruler->SetFitInView(true);
    if (o.hex) Ruler->SetHexLabels(true);
    // The count is set before any positions, and the positions follow in the order given, so a
    // later --grip for the same index wins.
    if (o.grips) Ruler->SetGripsCount(*o.grips);
    for (const auto& [grip, pos] : o.gripPos)
        Ruler->SetGripsPos(grip, pos);
}

int Run(const Args& args);
const Command kRulerBox{
    "ruler-box",
    "OUT.ppm [--size WxH] [--vertical] [--down] [--no-ruler] [--view MIN,MAX] [--viewpos V] [--dpu D] "
    "[--fit] [--hex] [--grips N] [--grip I=POS]... [--press X,Y --release X,Y] [--screenshot SHOT.png]",
    "sets a ruler box (300x40 unless given) in this order, presses and releases it (dragging between two "
    "different points), writes what it shows; prints change GRIP POS, gripclick GRIP and click VALUE as "
    "they come, then grip I POS, DotPerUnit= and ViewPos=",
    Run};
const Register reg{kRulerBox};

int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return BadArguments(kRulerBox);
    // Only whether --screenshot was given decides which surface is chosen.
    ChooseOffscreen(!o.screenshot.empty());
    TForm* form = NewHostForm(o.width, o.height);
    // The form is given as the ruler's owner.
    auto* ruler = new TRulerBox(form);
    ShowOn(form, ruler);
    // The handlers are attached before Apply and the mouse events, so anything the settings or the
    // press raise is printed in the order it happens; this handler reads the grip's new position
    // back from the ruler it captures.
    ruler->OnRulerPosChange = [&](TObject*, int32_t grip) {
        std::printf("change %d %s\n", grip, FloatToStr(ruler->GetGripsPos(grip)).c_str());
    };
    ruler->OnRulerGripClick = [](TObject*, int32_t grip) { std::printf("gripclick %d\n", grip); };
    ruler->OnRulerClick = [](TObject*, double value) { std::printf("click %s\n", FloatToStr(value).c_str()); };
    Apply(ruler, o);
    if (o.press) {
        // The same point for press and release is sent as a click; different points are sent as a
        // drag from the press point to the release point.
        if (o.press->X == o.release->X && o.press->Y == o.release->Y)
            TestHooks::Click(ruler, o.press->X, o.press->Y);
        else
            TestHooks::MouseDrag(ruler, o.press->X, o.press->Y, ruler, o.release->X, o.release->Y);
    }
    // The grips and the view are printed even when saving failed; only the exit code reflects the
    // failure.
    const bool shot = SaveShown(form, ruler, o.out, o.screenshot, "ruler-box");
    for (int32_t i = 0; i < ruler->GetGripsCount(); ++i)
        std::printf("grip %d %s\n", i, FloatToStr(ruler->GetGripsPos(i)).c_str());
    std::printf("DotPerUnit=%s\nViewPos=%s\n", FloatToStr(ruler->GetDotPerUnit()).c_str(),
                FloatToStr(ruler->GetViewPos()).c_str());
    // The form is freed only after the last read of the ruler.
    form->Free();
    return shot ? 0 : 1;
}

} // namespace
} // namespace iecli
