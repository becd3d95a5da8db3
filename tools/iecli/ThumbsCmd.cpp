// iecli thumbs and thumbs-show: a real thumbnail view on a form, given one file-name entry per file and
// painted until its loads are done; thumbs writes the sheet as a picture, thumbs-show shows the window
// (with captions, a selection, or playing its images as frames) and saves a screenshot of it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IEMView.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace iecli {
namespace {

// Timeout for each WaitForLoads call, not for the whole run: 600000 ms is ten minutes per pass.
constexpr uint32_t kLoadTimeoutMs = 600000;

// Shared by thumbs and thumbs-show. The last three fields are only ever set when Parse is called
// with Show true.
struct Options {
    std::string out;
    std::vector<std::string> files;
    int32_t clientWidth = 320, clientHeight = 240;
    int32_t cellWidth = 100, cellHeight = 100;
    int32_t grid = 0;
    TIEStoreType store = ietNormal;
    // Parse rejects a negative pool; zero is allowed through.
    int32_t pool = 5;
    TIEMStyle style = iemsACD;
    TColor background = clBtnFace, thumbBackground = clBtnFace;
    bool removeCorrupted = false;
    // thumbs-show only
    bool captions = false, play = false;
    int32_t select = -1;
};

// Reads RRGGBB as hex, with red in the high byte. For example, "FF8000" gives red 0xFF, green 0x80
// and blue 0x00. Bits above the low 24 are dropped by the uint8_t casts, and a non-hex string
// makes std::stoul throw.
TColor ParseColour(const std::string& Hex) {
    const uint32_t rgb = uint32_t(std::stoul(Hex, nullptr, 16));
    return TColor(RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
}

// False for arguments that do not describe a view.
bool Parse(const Args& args, bool Show, Options& o) {
    // The first bare argument is the output path, and each later bare argument is appended to
    // files in the given order.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--client" && more) {
            if (!ParseSize(args[++i], o.clientWidth, o.clientHeight)) return false;
        } else if (a == "--cell" && more) {
            if (!ParseSize(args[++i], o.cellWidth, o.cellHeight)) return false;
        } else if (a == "--grid" && more) {
            // std::stoi throws on a non-numeric value rather than making Parse return false.
            o.grid = std::stoi(args[++i]);
        } else if (a == "--store" && more) {
            const std::string v = args[++i];
            if (v != "normal" && v != "thumb") return false;
            o.store = v == "thumb" ? ietThumb : ietNormal;
        } else if (a == "--pool" && more) {
            o.pool = std::stoi(args[++i]);
        } else if (a == "--style" && more) {
            const std::string v = args[++i];
            if (v != "flat" && v != "acd") return false;
            o.style = v == "flat" ? iemsFlat : iemsACD;
        } else if (a == "--background" && more) {
            o.background = ParseColour(args[++i]);
        } else if (a == "--thumb-background" && more) {
            o.thumbBackground = ParseColour(args[++i]);
        } else if (a == "--remove-corrupted") {
            o.removeCorrupted = true;
        } else if (Show && a == "--captions") {
            o.captions = true;
        } else if (Show && a == "--play") {
            o.play = true;
        } else if (Show && a == "--select" && more) {
            o.select = std::stoi(args[++i]);
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else if (o.out.empty()) {
            o.out = a;
        } else {
            o.files.push_back(a);
        }
    }
    // Needs an output path, at least one file and a pool of 0 or more. The grid value is not
    // range-checked here.
    return !o.out.empty() && !o.files.empty() && o.pool >= 0;
}

TDarurIdMView* MakeView(TForm* Form, const Options& o) {
    auto* view = new TDarurIdMView(Form);
    view->SetParent(Form);
    // The client area is W x H inside the view's frame.
    view->SetBounds(0, 0, o.clientWidth, o.clientHeight);
    // SetBounds first places the view, then SetClientSize makes the inner area exactly W x H, so
    // the outer size grows by the frame. The form is then sized to that outer size.
    view->SetClientSize(o.clientWidth, o.clientHeight);
    Form->SetBounds(0, 0, view->GetWidth(), view->GetHeight());
    view->SetThumbWidth(o.cellWidth);
    view->SetThumbHeight(o.cellHeight);
    view->SetGridWidth(o.grid);
    view->SetStoreType(o.store);
    view->SetThreadPoolSize(o.pool);
    view->SetStyle(o.style);
    view->SetBackGround(o.background);
    view->SetThumbnailsBackground(o.thumbBackground);
    view->SetRemoveCorrupted(o.removeCorrupted);
    // Each file becomes one appended entry that is given only its file name.
    for (const std::string& file : o.files)
        view->SetImageFileName(view->AppendImage(), file);
    // Nothing is shown as selected unless thumbs-show's --select sets an item afterwards.
    view->Deselect();
    return view;
}

// Paints the view into Sheet (client-sized) until a pass starts no load, waiting for the loads of each
// pass; false when they do not end.
bool PaintUntilLoaded(TDarurIdMView* View, TBitmap& Sheet) {
    // The sheet is 24-bit and exactly the view's client size, which matches the --client size.
    Sheet.SetPixelFormat(pf24bit);
    Sheet.SetSize(View->GetClientWidth(), View->GetClientHeight());
    // Each pass paints the whole view and then waits for that pass's loads. pending true means the
    // pass started loads, so the loop paints again. It ends with true after a pass that starts
    // none, or false when a wait times out.
    for (;;) {
        View->PaintTo(Sheet.GetCanvas());
        bool pending = false;
        if (!View->WaitForLoads(kLoadTimeoutMs, &pending)) return false;
        if (!pending) return true;
    }
}

int RunThumbs(const Args& args);
const Command kThumbs{
    "thumbs",
    "OUT.ppm FILE... [--client WxH] [--cell WxH] [--grid N] [--store normal|thumb] [--pool N] "
    "[--style flat|acd] [--background RRGGBB] [--thumb-background RRGGBB] [--remove-corrupted]",
    "paints a thumbnail view of one file-name entry per FILE (client 320x240, pool 5 unless given) "
    "until its loads are done, writes the sheet and prints images=N",
    RunThumbs};
const Register regThumbs{kThumbs};

int RunThumbs(const Args& args) {
    Options o;
    if (!Parse(args, false, o)) return Usage(kThumbs);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TForm* form = new TForm(nullptr);
    TDarurIdMView* view = MakeView(form, o);
    TBitmap sheet;
    const bool loaded = PaintUntilLoaded(view, sheet);
    // Read before form->Free, because the view is owned by the form and freed with it.
    const int32_t images = view->GetImageCount();
    form->Free();
    // The form is already freed on both paths, so the error path leaks nothing.
    if (!loaded) {
        std::fprintf(stderr, "iecli thumbs: the loads did not end\n");
        return 1;
    }
    // sheet is a local bitmap, so it is still there to be saved after the form is gone.
    TIEBitmap wrapped;
    wrapped.EncapsulateTBitmap(&sheet);
    SavePnmBitmap(o.out, wrapped);
    std::printf("images=%d\n", images);
    return 0;
}

int RunShow(const Args& args);
const Command kShow{
    "thumbs-show", "SHOT.png FILE... [the options of thumbs] [--captions] [--select N] [--play]",
    "shows a thumbnail view on a window (captions: the number above, the file name below and the "
    "picture's size as info; --play plays the images as frames) and saves a screenshot",
    RunShow};
const Register regShow{kShow};

// Each entry gets a 1-based number on top, its file name without the folder below, and the
// original width x height as info. For example, entry 0 shows "1".
void AddCaptions(TDarurIdMView* View) {
    for (int32_t i = 0; i < View->GetImageCount(); ++i) {
        View->GetImageTopText(i)->SetCaption(IntToStr(i + 1));
        View->GetImageBottomText(i)->SetCaption(ExtractFileName(View->GetImageFileName(i)));
        View->GetImageInfoText(i)->SetCaption(IntToStr(View->GetImageOriginalWidth(i)) + "x" +
                                              IntToStr(View->GetImageOriginalHeight(i)));
    }
    View->Update();
}

int RunShow(const Args& args) {
    Options o;
    if (!Parse(args, true, o)) return Usage(kShow);
    TForm* form = new TForm(nullptr);
    TDarurIdMView* view = MakeView(form, o);
    TBitmap scratch;
    // Here the passes are run for the loads they start; the painted sheet itself is not used.
    PaintUntilLoaded(view, scratch);
    if (o.captions) AddCaptions(view);
    // The index is passed as given. The default of -1 leaves the view deselected.
    if (o.select >= 0) view->SetSelectedItem(o.select);
    bool saved = ShowAndSave(form, o.out, "thumbs-show", 300);
    // The play shot is taken only if the still shot was saved. It writes to the same path, so it
    // replaces the still.
    if (o.play && saved) {
        // Every frame lasts 400 ms; the shot is taken while the third frame shows.
        for (int32_t i = 0; i < view->GetImageCount(); ++i)
            view->SetImageDelayTime(i, 400);
        view->SetPlaying(true);
        saved = ShowAndSave(form, o.out, "thumbs-show", 1000);
    }
    form->Free();
    return saved ? 0 : 1;
}

} // namespace
} // namespace iecli
