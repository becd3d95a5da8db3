// iecli view-snap, rotate and flip: what a real display control shows of a picture at a zoom, and the
// turns and mirrors that apply a file's orientation.
#include <cstdio>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagecore/iegeom.h"
#include "imagecore/iemask.h"
#include "imageview/DarurId.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Filters.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace {

// Width and height stay 0 unless --size is given, and ParseSnap then fails; zoom is a percentage.
struct SnapOptions {
    std::string in, out;
    double zoom = 100;
    int32_t width = 0, height = 0;
    bool center = false, alpha = false, fit = false;
    // With a frame the whole window is written; without one, the client area (the whole window too).
    bool framed = false;
    TBorderStyle border = bsNone;
    bool ctl3d = true;
    TResampleFilter filter = rfNone;
    TColor background = clWhite;
    bool select = false;
    // The four integers of --select, passed in that order to Select.
    int32_t sel[4] = {};
    std::string screenshot;
};

// The netpbm files the harness exchanges are read here (a PAM's fourth channel becomes the alpha
// channel); every other file goes through the view's input/output companion.
bool LoadPicture(TDarurId* View, const std::string& Path) {
    // Without a dot, find_last_of returns npos and npos + 1 is 0, so ext is the whole path and the
    // file goes to LoadFromFile; the comparison is case-sensitive, so "PIC.PPM" does too.
    const std::string ext = Path.substr(Path.find_last_of('.') + 1);
    if (ext != "ppm" && ext != "pgm" && ext != "pbm" && ext != "pnm" && ext != "pam") {
        View->LoadFromFile(Path);
        return !View->GetAborting();
    }
    const iecli::RawImage raw = iecli::ReadPnm(Path);
    TBitmap* b = View->GetFBitmap();
    b->SetPixelFormat(pf24bit);
    b->SetSize(raw.width, raw.height);
    TIEMask* alpha = nullptr;
    // A mask is made only for four channels; with one or three channels, alpha stays null and
    // SetAlphaChannel receives null.
    if (raw.channels == 4) {
        alpha = new TIEMask;
        alpha->AllocateBits(raw.width, raw.height, 8);
    }
    for (int32_t y = 0; y < raw.height; ++y) {
        auto* row = static_cast<TRGB*>(b->GetScanLine(y));
        const uint8_t* p = raw.Row(y);
        for (int32_t x = 0; x < raw.width; ++x, p += raw.channels) {
            // A grey sample is repeated into all three colour channels.
            row[x] = raw.channels == 1 ? CreateRGB(p[0], p[0], p[0]) : CreateRGB(p[0], p[1], p[2]);
            if (alpha) alpha->SetPixel(x, y, p[3]);
        }
    }
    View->SetAlphaChannel(alpha);
    // The bitmap was written directly, so the view is told to update afterwards.
    View->Update();
    return true;
}

// False for arguments that do not make a snapshot.
bool ParseSnap(const iecli::Args& args, SnapOptions& o) {
    // Any unknown "--" option fails, and so does an option that needs a value but comes last, such
    // as a trailing "--zoom", because more is false and it falls through to the "--" test.
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--zoom" && more) {
            // std::stod throws std::invalid_argument for a non-number, which main turns into the
            // usage text.
            o.zoom = std::stod(args[++i]);
        } else if (a == "--size" && more) {
            if (std::sscanf(args[++i].c_str(), "%dx%d", &o.width, &o.height) != 2) return false;
        } else if (a == "--center") {
            o.center = true;
        } else if (a == "--fit") {
            o.fit = true;
        } else if (a == "--frame" && more) {
            const std::string f = args[++i];
            if (f != "single3d" && f != "single" && f != "none") return false;
            o.framed = true;
            // "single3d" and "single" both give bsSingle and differ only in ctl3d; "none" keeps
            // bsNone but still sets framed, so the whole window is written.
            o.border = f == "none" ? bsNone : bsSingle;
            o.ctl3d = f == "single3d";
        } else if (a == "--alpha") {
            o.alpha = true;
        } else if (a == "--filter" && more) {
            if (!iecli::ParseFilter(args[++i], o.filter)) return false;
        } else if (a == "--background" && more) {
            // The value is read as hex: "ff8000" gives 0xFF8000, that is red 0xFF, green 0x80 and
            // blue 0x00.
            const uint32_t rgb = uint32_t(std::stoul(args[++i], nullptr, 16));
            o.background = TColor(RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
        } else if (a == "--select" && more) {
            o.select = std::sscanf(args[++i].c_str(), "%d,%d,%d,%d", &o.sel[0], &o.sel[1], &o.sel[2],
                                   &o.sel[3]) == 4;
            if (!o.select) return false;
        } else if (a == "--screenshot" && more) {
            o.screenshot = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            files.push_back(a);
        }
    }
    // Zoom must be positive even with --fit, which its default of 100 satisfies.
    if (files.size() != 2 || o.width <= 0 || o.height <= 0 || o.zoom <= 0) return false;
    o.in = files[0];
    o.out = files[1];
    return true;
}

int RunSnap(const iecli::Args& args);
const iecli::Command kSnap{
    "view-snap",
    "IN --zoom Z|--fit --size WxH [--frame single3d|single|none] [--center] [--alpha] [--filter F] "
    "[--background RRGGBB] OUT.ppm",
    "shows IN in a display control of W x H at zoom Z percent (or fitted) and writes what it shows "
    "(background white unless given); without --frame the control has no frame, with it the control "
    "has that border style and 3D look and the whole window, frame included, is written",
    RunSnap};
const iecli::Register regSnap{kSnap};

int RunSnap(const iecli::Args& args) {
    SnapOptions o;
    if (!ParseSnap(args, o)) return iecli::Usage(kSnap);
    // The view is created with the form as its owner, and each exit path calls only form->Free.
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, o.width, o.height);
    auto* view = new TDarurId(form);
    view->SetBorderStyle(o.border);
    view->SetCtl3D(o.ctl3d);
    view->SetParent(form);
    view->SetBounds(0, 0, o.width, o.height);
    view->SetBackGround(o.background);
    view->SetDelayZoomFilter(false);
    if (!LoadPicture(view, o.in)) {
        std::fprintf(stderr, "iecli view-snap: cannot read %s\n", o.in.c_str());
        form->Free();
        return 1;
    }
    view->SetCenter(o.center);
    view->SetEnableAlphaChannel(o.alpha);
    view->SetZoomFilter(o.filter);
    if (o.fit)
        view->Fit();
    else
        view->SetZoom(o.zoom);
    if (o.select) {
        view->SetSelectionBase(iesbBitmap);
        view->Select(o.sel[0], o.sel[1], o.sel[2], o.sel[3], iespReplace);
    }
    if (!o.screenshot.empty()) {
        // Long enough for a few ticks of the selection's timer, so that the marching ants have moved.
        form->SetBorderStyle(bsNone);
        // The screenshot is taken with the form shown, before the snapshot below is made, and its
        // result is not checked.
        iecli::ShowAndSave(form, o.screenshot, "view-snap", 800);
    }
    // The window handle must exist before the view is invalidated and painted.
    view->HandleNeeded();
    view->Invalidate();
    if (o.framed)
        iecli::SaveWindow(view, o.out);
    else {
        // The qualified call runs the window control's own Update, which paints the pending area,
        // and not the view's Update used after loading.
        view->TWinControl::Update();
        TIEBitmap shown;
        shown.CopyFromTBitmap(view->GetSurface());
        iecli::SavePnmBitmap(o.out, shown);
    }
    form->Free();
    return 0;
}

// A grey picture is turned and mirrored as a colour one, which the library's turns handle.
void LoadColour(const std::string& path, TIEBitmap& bitmap) {
    iecli::LoadPnmBitmap(path, bitmap);
    bitmap.SetPixelFormat(ie24RGB);
}

int RunRotate(const iecli::Args& args);
const iecli::Command kRotate{
    "rotate", "IN ANGLE OUT [--antialias]",
    "turns IN (PNM) by ANGLE degrees counter-clockwise (90 is ImageMagick's -rotate 270), "
    "filling uncovered corners with black",
    RunRotate};
const iecli::Register regRotate{kRotate};

int RunRotate(const iecli::Args& args) {
    // Exactly three arguments are accepted, or four when the fourth is --antialias, which becomes
    // the antialias flag.
    if (args.size() != 3 && !(args.size() == 4 && args[3] == "--antialias")) return iecli::Usage(kRotate);
    TIEBitmap picture;
    LoadColour(args[0], picture);
    _RotateEx(&picture, std::stod(args[1]), args.size() == 4, CreateRGB(0, 0, 0));
    iecli::SavePnmBitmap(args[2], picture);
    return 0;
}

int RunFlip(const iecli::Args& args);
const iecli::Command kFlip{
    "flip", "IN h|v OUT",
    "mirrors IN (PNM): h exchanges left and right (ImageMagick's -flop), v top and bottom "
    "(-flip)",
    RunFlip};
const iecli::Register regFlip{kFlip};

int RunFlip(const iecli::Args& args) {
    // Only "h" and "v" are accepted; "h" gives the horizontal flip.
    if (args.size() != 3 || (args[1] != "h" && args[1] != "v")) return iecli::Usage(kFlip);
    TIEBitmap picture;
    LoadColour(args[0], picture);
    _FlipEx(&picture, args[1] == "h" ? fdHorizontal : fdVertical);
    iecli::SavePnmBitmap(args[2], picture);
    return 0;
}

} // namespace
