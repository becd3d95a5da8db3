// iecli capture: the input/output component's screen capture (the screen, the foreground window or its
// client area), optionally over a window of our own painted with a fixed pattern, so that independent
// tools can grab the same screen and compare.
#include <cstdio>
#include <string>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace iecli {
namespace {

constexpr int32_t kBlock = 10;

// The pattern's colour of the block at column i, row j (12 x 9 blocks of 10 pixels).
TColor PatternColour(int32_t i, int32_t j) {
    return TColor(RGB(uint8_t(i * 21), uint8_t(j * 28), uint8_t(255 - (i + j) * 12)));
}

TForm* ShowPattern() {
    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 30, 120, 90);
    form->OnPaint = [form](TObject*) {
        TCanvas* c = form->GetCanvas();
        for (int32_t j = 0; j < 9; ++j)
            for (int32_t i = 0; i < 12; ++i) {
                c->GetBrush()->SetColor(PatternColour(i, j));
                c->FillRect(Rect(i * kBlock, j * kBlock, (i + 1) * kBlock, (j + 1) * kBlock));
            }
    };
    form->Show();
    return form;
}

// True once the screen shows the pattern's last block (the window is mapped and painted).
bool PatternOnScreen() {
    HDC screen = GetWindowDC(GetDesktopWindow());
    if (!screen) return false;
    const COLORREF seen = GetPixel(screen, 40 + 115, 30 + 85);
    ReleaseDC(GetDesktopWindow(), screen);
    return seen == COLORREF(PatternColour(11, 8));
}

int RunCapture(const Args& args);

const Command kCapture{"capture", "screen|window|client [--no-cursor] [--pattern] OUT.ppm",
                       "captures the screen, the foreground window or its client area (with the arrow cursor "
                       "unless --no-cursor); --pattern first shows a 120 x 90 patterned window at (40, 30), "
                       "captures once it is painted and keeps it shown 3 seconds more; exit 1 when nothing "
                       "could be captured",
                       RunCapture};
const Register reg{kCapture};

int RunCapture(const Args& args) {
    std::string out, what;
    bool cursor = true, pattern = false;
    for (const std::string& a : args) {
        if (a == "--no-cursor")
            cursor = false;
        else if (a == "--pattern")
            pattern = true;
        else if (what.empty())
            what = a;
        else if (out.empty())
            out = a;
        else
            return Usage(kCapture);
    }
    const TIECSSource source = what == "screen"   ? iecsScreen
                               : what == "window" ? iecsForegroundWindow
                                                  : iecsForegroundWindowClient;
    if (out.empty() || (what != "screen" && what != "window" && what != "client")) return Usage(kCapture);
    TForm* form = nullptr;
    if (pattern) {
        form = ShowPattern();
        RunEventLoopFor(5000, PatternOnScreen);
    }
    TDarurIdIO io(nullptr);
    io.CaptureFromScreen(source, cursor ? crDefault : crNone);
    const bool captured = !io.GetAborting();
    if (captured) SavePnmBitmap(out, *io.GetIEBitmap());
    if (form) {
        RunEventLoopFor(3000);
        form->Free();
    }
    if (captured) return 0;
    std::fprintf(stderr, "iecli capture: nothing could be captured\n");
    return 1;
}

} // namespace
} // namespace iecli
