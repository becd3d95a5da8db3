// iecli hsv-box: an HSV colour box given its hue, saturation and value, then clicked at client points;
// writes what the box shows and prints how often it reported a change and the colour it holds.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "imagedialogs/HSVBox.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// Sets up an HSV colour box on a host form from command-line values, clicks it, writes what it
// shows and prints its state. Parse fills Options. Hue, saturation and value are optional, so the
// box keeps its own value for any that isn't given, and clicks are kept in order. Run counts
// OnChange calls from the moment the handler is set: after the box is shown and before the values
// and clicks are applied.
struct Options {
    std::string out, screenshot;
    int32_t width = 105, height = 105;
    std::optional<int32_t> hue, sat, val;
    std::vector<TPoint> clicks;
};

bool ParseValue(const std::string& Text, std::optional<int32_t>& Value) {
    int32_t v = 0;
    // Any whole number in -1000000..1000000 is accepted, and no narrower range is checked here.
    if (!ParseInt(Text, -1000000, 1000000, v)) return false;
    Value = v;
    return true;
}

bool Parse(const Args& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--size" && more) {
            if (!ParseSize(args[++i], o.width, o.height)) return false;
        } else if (a == "--hue" && more) {
            if (!ParseValue(args[++i], o.hue)) return false;
        } else if (a == "--sat" && more) {
            if (!ParseValue(args[++i], o.sat)) return false;
        } else if (a == "--val" && more) {
            if (!ParseValue(args[++i], o.val)) return false;
        } else if (a == "--click" && more) {
            TPoint p;
            if (!ParsePoint(args[++i], p.X, p.Y)) return false;
            o.clicks.push_back(p);
        } else if (a == "--screenshot" && more) {
            o.screenshot = args[++i];
        } else if (a.rfind("--", 0) == 0 || !o.out.empty()) {
            return false;
        } else {
            o.out = a;
        }
    }
    return !o.out.empty();
}

int Run(const Args& args);
const Command kHsvBox{
    "hsv-box", "OUT.ppm [--size WxH] [--hue H] [--sat S] [--val V] [--click X,Y]... [--screenshot SHOT.png]",
    "sets an HSV colour box (105x105 unless given), clicks it at each point, writes what it shows and "
    "prints OnChange=N and Hue Sat Val Red Green Blue",
    Run};
const Register reg{kHsvBox};

int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return BadArguments(kHsvBox);
    ChooseOffscreen(!o.screenshot.empty());
    TForm* form = NewHostForm(o.width, o.height);
    auto* box = new THSVBox(form);
    ShowOn(form, box);
    int32_t changes = 0;
    // The lambda captures changes by reference; form and box are freed before Run returns, so the
    // handler never outlives it.
    box->OnChange = [&](TObject*) { ++changes; };
    // Applied in the order hue, saturation, value, each only when given.
    if (o.hue) box->SetHue(*o.hue);
    if (o.sat) box->SetSat(*o.sat);
    if (o.val) box->SetVal(*o.val);
    for (const TPoint& p : o.clicks)
        TestHooks::Click(box, p.X, p.Y);
    const bool shot = SaveShown(form, box, o.out, o.screenshot, "hsv-box");
    // The OnChange count comes first, then hue, saturation, value, red, green and blue on one
    // line.
    std::printf("OnChange=%d\n%d %d %d %d %d %d\n", changes, box->GetHue(), box->GetSat(), box->GetVal(),
                box->GetRed(), box->GetGreen(), box->GetBlue());
    form->Free();
    return shot ? 0 : 1;
}

} // namespace
} // namespace iecli
