// iecli fx-render and fx-sheet: run one transition effect on a pair of pictures, preparing the frame
// bitmap and the new picture as the transition control does, and write the frame (or a strip of frames).
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/Ppm.h"
#include "transition/StageFx.h"

namespace iecli {
namespace {

// These effect numbers get a 32-bit new picture; all others get 24 bits.
bool IsPixelStyle(int32_t effect) { return effect >= 118 && effect <= 122; }

std::unique_ptr<TBitmap> ToBitmap(const RawImage& img, TPixelFormat format) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(format);
    bmp->SetSize(img.width, img.height);
    // Bytes per destination pixel. In 32-bit rows the fourth byte is not written.
    const int32_t bpp = format == pf32bit ? 4 : 3;
    for (int32_t y = 0; y < img.height; ++y) {
        const uint8_t* src = img.Row(y);
        auto* dst = static_cast<uint8_t*>(bmp->GetScanLine(y));
        for (int32_t x = 0; x < img.width; ++x, src += img.channels, dst += bpp) {
            const bool grey = img.channels < 3;
            dst[0] = grey ? src[0] : src[2];
            dst[1] = grey ? src[0] : src[1];
            dst[2] = src[0];
        }
    }
    return bmp;
}

// Frames are 32-bit; the picture's rows are read back as RGB.
void CopyInto(RawImage& out, int32_t left, TBitmap* frame) {
    for (int32_t y = 0; y < frame->GetHeight(); ++y) {
        const auto* src = static_cast<const uint8_t*>(frame->GetScanLine(y));
        uint8_t* dst = out.Row(y) + size_t(left) * 3;
        for (int32_t x = 0; x < frame->GetWidth(); ++x, src += 4, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
}

// The control's preparation: the old screen is scaled (no smoothing) to the new picture's size into a
// 32-bit frame bitmap; the new picture keeps 24 bits except for the pixel styles, which need 32.
struct TFxRun {
    std::unique_ptr<TBitmap> Old, Image, Frame;
    TRect R;
    int32_t Effect, Step;

    TFxRun(const RawImage& oldImg, const RawImage& newImg, int32_t effect, int32_t step)
        : Effect(effect), Step(step) {
        // Checked before any bitmap is built, since the stretch would divide a size by zero.
        if (newImg.width <= 0 || newImg.height <= 0 || oldImg.width <= 0 || oldImg.height <= 0)
            throw std::runtime_error("the pictures must not be empty");
        Image = ToBitmap(newImg, IsPixelStyle(effect) ? pf32bit : pf24bit);
        auto old = ToBitmap(oldImg, pf32bit);
        Old = std::make_unique<TBitmap>();
        Old->SetPixelFormat(pf32bit);
        Old->SetSize(newImg.width, newImg.height);
        HDC dc = Old->GetCanvas()->GetHandle();
        SetStretchBltMode(dc, COLORONCOLOR);
        // Stretches the old picture to the new one's size. For example, 640 x 480 into 320 x 240
        // keeps every other pixel.
        StretchBlt(dc, 0, 0, newImg.width, newImg.height, old->GetCanvas()->GetHandle(), 0, 0, oldImg.width,
                   oldImg.height, SRCCOPY);
        Frame = std::make_unique<TBitmap>();
        Frame->SetPixelFormat(pf32bit);
        Frame->SetSize(newImg.width, newImg.height);
        R = Rect(0, 0, newImg.width, newImg.height);
    }

    // Every call starts from the old picture, so frames do not depend on earlier calls. Progress
    // 100 or more shows the new picture, and 0 or less the old one.
    TBitmap* Render(int32_t progress) {
        HDC dc = Frame->GetCanvas()->GetHandle();
        BitBlt(dc, 0, 0, R.Right, R.Bottom, Old->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        if (progress >= 100)
            BitBlt(dc, 0, 0, R.Right, R.Bottom, Image->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        else if (progress > 0)
            StageEffects[Effect].Proc(Frame.get(), Image.get(), R, Step, progress);
        return Frame.get();
    }
};

// The whole text must parse: "12x" stops at 2 characters and fails. Out-of-range or non-numeric
// text, which makes std::stoi throw, gets the same error.
int32_t IntArg(const std::string& text, int32_t lo, int32_t hi, const char* what) {
    size_t used = 0;
    int32_t v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || v < lo || v > hi)
        throw std::runtime_error(std::string(what) + " must be a whole number from " + std::to_string(lo) +
                                 " to " + std::to_string(hi) + ", not '" + text + "'");
    return v;
}

struct TFxArgs {
    // Effect 0 and Progress -1 mean not given; Step defaults to 4.
    int32_t Effect = 0, Progress = -1, Step = 4;
    std::vector<std::string> Files;
};

// Options may come in any order before or between the three file names.
bool ParseFx(const Args& args, TFxArgs& out, bool wantProgress) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Without wantProgress, "--progress" is not an option, so it and its value count as file
        // names and the count of three fails.
        const bool option = a == "--effect" || a == "--step" || (wantProgress && a == "--progress");
        if (!option) {
            out.Files.push_back(a);
            continue;
        }
        // An option as the last argument gives false.
        if (i + 1 >= args.size()) return false;
        const std::string& v = args[++i];
        if (a == "--effect") out.Effect = IntArg(v, TStageEffects::Low, TStageEffects::High, "--effect");
        if (a == "--step") out.Step = IntArg(v, 1, 100, "--step");
        if (a == "--progress") out.Progress = IntArg(v, 0, 100, "--progress");
    }
    // Exactly three files and an effect are needed, plus a progress when one is wanted.
    return out.Files.size() == 3 && out.Effect != 0 && (!wantProgress || out.Progress >= 0);
}

// Declared ahead so the run functions can pass them to Usage.
extern const Command FxRender;
extern const Command FxSheet;

int RunFxRender(const Args& args) {
    TFxArgs a;
    if (!ParseFx(args, a, true)) return Usage(FxRender);
    TFxRun run(ReadPnm(a.Files[0]), ReadPnm(a.Files[1]), a.Effect, a.Step);
    TBitmap* frame = run.Render(a.Progress);
    RawImage out;
    out.width = frame->GetWidth();
    out.height = frame->GetHeight();
    // Three bytes per pixel, filled row by row by CopyInto.
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    CopyInto(out, 0, frame);
    WritePnm(a.Files[2], out);
    return 0;
}

int RunFxSheet(const Args& args) {
    TFxArgs a;
    if (!ParseFx(args, a, false)) return Usage(FxSheet);
    TFxRun run(ReadPnm(a.Files[0]), ReadPnm(a.Files[1]), a.Effect, a.Step);
    // The frame width sets the strip width. For w=100 the sheet is 5*100 + 4*4 = 516 pixels wide.
    const int32_t progresses[] = {10, 30, 50, 70, 90}, gap = 4, w = run.R.Right;
    RawImage out;
    out.width = 5 * w + 4 * gap;
    out.height = run.R.Bottom;
    // Filled with 255, so the 4-pixel gaps between frames stay white.
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 3, 255);
    for (int32_t i = 0; i < 5; ++i)
        CopyInto(out, i * (w + gap), run.Render(progresses[i]));
    WritePnm(a.Files[2], out);
    return 0;
}

const Command FxRender{
    "fx-render", "--effect N --progress P [--step S] OLD.ppm NEW.ppm OUT.ppm",
    "draws one frame of transition effect N (1-150) at progress P (0-100), step S (default 4)", RunFxRender};
const Command FxSheet{"fx-sheet", "--effect N [--step S] OLD.ppm NEW.ppm OUT.ppm",
                      "draws effect N at progress 10, 30, 50, 70 and 90 side by side", RunFxSheet};
const Register regRender{FxRender};
const Register regSheet{FxSheet};

} // namespace
} // namespace iecli
