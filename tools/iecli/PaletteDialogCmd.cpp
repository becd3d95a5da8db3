// iecli palette-dialog: the palette dialog shown modally over the pixels of a picture as its palette;
// once it is active the mouse hovers over the given points, what the dialog shows is written, then the
// click comes (routed to the control under the point, as a person's click is); a dialog still open then
// gets Esc. Prints Execute=0|1 and the colour chosen.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagedialogs/DarurIdPaletteDialog.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/Ppm.h"

namespace iecli {
namespace {

struct Options {
    std::string palette, out, screenshot;
    std::optional<int32_t> count;
    std::vector<TPoint> hovers;
    std::optional<TPoint> click;
};

bool Parse(const Args& args, Options& o) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        TPoint p;
        if (a == "--count" && more) {
            int32_t n = 0;
            if (!ParseInt(args[++i], -1000000, 1000000, n)) return false;
            o.count = n;
        } else if (a == "--hover" && more) {
            if (!ParsePoint(args[++i], p.X, p.Y)) return false;
            o.hovers.push_back(p);
        } else if (a == "--click" && more) {
            if (!ParsePoint(args[++i], p.X, p.Y)) return false;
            o.click = p;
        } else if (a == "--screenshot" && more) {
            o.screenshot = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return false;
    o.palette = files[0];
    o.out = files[1];
    return true;
}

// The picture's pixels in row order, at most 256.
std::vector<TRGB> ReadPalette(const std::string& Path) {
    const RawImage image = ReadPnm(Path);
    const size_t count = std::min<size_t>(256, size_t(image.width) * size_t(image.height));
    std::vector<TRGB> palette;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = image.pixels.data() + i * size_t(image.channels);
        palette.push_back(image.channels < 3 ? CreateRGB(p[0], p[0], p[0]) : CreateRGB(p[0], p[1], p[2]));
    }
    return palette;
}

void ClickAt(TForm* Form, TPoint P) {
    auto* child = dynamic_cast<TWinControl*>(Form->ControlAtPos(P, false, true));
    if (child) TestHooks::Click(child, P.X - child->GetLeft(), P.Y - child->GetTop());
    else TestHooks::Click(Form, P.X, P.Y);
}

int Run(const Args& args);
const Command kPaletteDialog{
    "palette-dialog",
    "PAL.ppm OUT.ppm [--count N] [--hover X,Y]... [--click X,Y] [--screenshot SHOT.png]",
    "shows the palette dialog over PAL's pixels (at most 256, N of them unless all), hovers, writes what "
    "it shows, clicks, and prints Execute=0|1 and chosen=RRGGBB",
    Run};
const Register reg{kPaletteDialog};

int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return BadArguments(kPaletteDialog);
    ChooseOffscreen(!o.screenshot.empty());
    const std::vector<TRGB> palette = ReadPalette(o.palette);
    auto* dialog = new TDarurIdPaletteDialog(nullptr);
    dialog->SetPalette(palette, o.count.value_or(int32_t(palette.size())));
    bool ok = true;
    TestHooks::WhenModalShown([&](TCustomForm*) {
        try {
            for (const TPoint& p : o.hovers)
                TestHooks::MouseMove(dialog, p.X, p.Y);
            ok = SaveShown(dialog, dialog, o.out, o.screenshot, "palette-dialog");
            if (o.click) ClickAt(dialog, *o.click);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "iecli palette-dialog: %s\n", e.what());
            ok = false;
        }
        if (dialog->GetModalResult() == mrNone) TestHooks::PressKey(VK_ESCAPE);
        // The dialog is never left open: a key that did not reach it is a failure of its own.
        if (dialog->GetModalResult() == mrNone) {
            std::fprintf(stderr, "iecli palette-dialog: Esc did not close the dialog\n");
            ok = false;
            dialog->SetModalResult(mrCancel);
        }
    });
    const bool chosen = dialog->Execute();
    std::printf("Execute=%d\n", chosen ? 1 : 0);
    if (chosen) {
        const TColor c = dialog->ChosenColor;
        std::printf("chosen=%02X%02X%02X\n", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    dialog->Free();
    return ok ? 0 : 1;
}

} // namespace
} // namespace iecli
