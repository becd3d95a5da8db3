// iecli hist-box: a histogram box attached to a processing component that holds a picture read by the
// input/output component; writes what the box shows and prints the plotting area's left edge.
#include <cstdio>
#include <string>

#include "imagedialogs/HistogramBox.h"
#include "imageio/DarurIdIO.h"
#include "imageview/DarurIdProc.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// Draws the histogram of a picture file in a histogram box on a host form and writes what the box
// shows. Parse fills Options, whose defaults are the ones the help text names. Run loads IN
// through TDarurIdIO into a TBitmap, attaches the same bitmap to a TDarurIdProc, and hands that
// processing component to the box through SetAIEP. form->Free runs before proc and picture leave
// scope, so the box owned by the form never outlives the component it reads.
struct Options {
    std::string in, out, screenshot;
    THistogramKind kind{hkGray};
    THistogramStyle style = hsBars;
    THistogramLabels labels{hlVertical, hlHorizontal};
    bool compBar = true;
    int32_t width = 256, height = 105;
};

// Channel names joined by ",".
bool ParseKind(const std::string& Text, THistogramKind& Kind) {
    static const struct {
        const char* name;
        THistogramKindItem item;
    } kNames[] = {{"red", hkRed}, {"green", hkGreen}, {"blue", hkBlue}, {"gray", hkGray}};
    // Cleared first, so --kind replaces the default grey instead of adding to it.
    Kind = {};
    // The bound includes Text.size(), so an empty text or a trailing comma yields an empty name,
    // which matches nothing and fails; "red,red" just adds red twice.
    for (size_t start = 0; start <= Text.size();) {
        // find gives npos for the last name, and min turns that into the end of the text.
        const size_t comma = std::min(Text.find(',', start), Text.size());
        const std::string name = Text.substr(start, comma - start);
        bool known = false;
        for (const auto& n : kNames)
            if (name == n.name) {
                Kind += n.item;
                known = true;
            }
        if (!known) return false;
        start = comma + 1;
    }
    return true;
}

bool ParseLabels(const std::string& Text, THistogramLabels& Labels) {
    // Only these four spellings pass; "none" holds neither letter, so it leaves the set empty.
    if (Text != "none" && Text != "v" && Text != "h" && Text != "vh") return false;
    Labels = {};
    if (Text.find('v') != std::string::npos) Labels += hlVertical;
    if (Text.find('h') != std::string::npos) Labels += hlHorizontal;
    return true;
}

bool Parse(const Args& args, Options& o) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        // more stops an option in the last position from reading past the end; such a word then
        // fails the unknown-option test.
        if (a == "--kind" && more) {
            if (!ParseKind(args[++i], o.kind)) return false;
        } else if (a == "--style" && more) {
            const std::string v = args[++i];
            if (v != "bars" && v != "lines") return false;
            o.style = v == "bars" ? hsBars : hsLines;
        } else if (a == "--labels" && more) {
            if (!ParseLabels(args[++i], o.labels)) return false;
        } else if (a == "--no-compbar") {
            o.compBar = false;
        } else if (a == "--size" && more) {
            if (!ParseSize(args[++i], o.width, o.height)) return false;
        } else if (a == "--screenshot" && more) {
            o.screenshot = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            files.push_back(a);
        }
    }
    // Exactly two plain words are needed: the input picture and the output file.
    if (files.size() != 2) return false;
    o.in = files[0];
    o.out = files[1];
    return true;
}

int Run(const Args& args);
const Command kHistBox{
    "hist-box",
    "IN OUT.ppm [--kind red,green,blue,gray] [--style bars|lines] [--labels none|v|h|vh] [--no-compbar] "
    "[--size WxH] [--screenshot SHOT.png]",
    "draws the histogram of IN in a histogram box (grey, bars, both labels, colour bar, 256x105 unless "
    "given), writes what the box shows and prints HistogramLeft=N",
    Run};
const Register reg{kHistBox};

int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return BadArguments(kHistBox);
    ChooseOffscreen(!o.screenshot.empty());
    TBitmap picture;
    TDarurIdIO io(nullptr);
    // The bitmap is attached before loading, so the load fills picture.
    io.SetAttachedBitmap(&picture);
    io.LoadFromFile(o.in);
    // GetAborting after the load marks a failed read.
    if (io.GetAborting()) {
        std::fprintf(stderr, "iecli hist-box: cannot read %s\n", o.in.c_str());
        return 1;
    }
    TDarurIdProc proc(nullptr);
    proc.SetAttachedBitmap(&picture);
    TForm* form = NewHostForm(o.width, o.height);
    auto* box = new THistogramBox(form);
    box->SetHistogramKind(o.kind);
    box->SetHistogramStyle(o.style);
    box->SetLabels(o.labels);
    box->SetCompBar(o.compBar);
    // The box reads the histogram through proc, which shares picture with io.
    box->SetAIEP(&proc);
    ShowOn(form, box);
    // Update draws the box before it is saved.
    box->Update();
    const bool shot = SaveShown(form, box, o.out, o.screenshot, "hist-box");
    // Printed after the save, whether or not the save succeeded.
    std::printf("HistogramLeft=%d\n", box->GetHistogramLeft());
    form->Free();
    // The exit status is 1 only when SaveShown reports failure.
    return shot ? 0 : 1;
}

} // namespace
} // namespace iecli
