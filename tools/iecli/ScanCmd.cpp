// iecli scan-sources, scan and scan-pages: the scanner's sources as the component lists them, one
// picture taken by the input/output component, and every page taken by the multi-image component into
// a thumbnail view (modally or modelessly).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEMView.h"
#include "imagedialogs/imscan.h"
#include "imageio/DarurIdIO.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TestHooks.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/DialogActions.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/MioHarness.h"

namespace iecli {
namespace {

// All three scan commands share these options; ParseOptions fills them and Prepare applies them.
struct TScanOptions {
    std::string Source;
    std::vector<std::pair<std::string, std::string>> Caps; // in the order given
    bool Native = false, Modeless = false, Ui = false;
    std::vector<DialogAction> UiActions; // done in the source's dialog before Scan
    // 0 means never cancel; otherwise the value is in 1..1000000.
    int32_t CancelAfter = 0;
    // When --select is given, the value is in 0..2; it is -1 when not given, and scan refuses any
    // other value.
    int32_t Select = -1; // scan-pages: the placeholder selected
};

// Options from args[From] on; false on anything unknown.
bool ParseOptions(const Args& args, size_t From, TScanOptions& o) {
    // Parsing starts at From, so the output path in args[0] is not read as an option.
    for (size_t i = From; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--native") {
            o.Native = true;
        } else if (a == "--ui") {
            o.Ui = true;
            DialogAction action;
            // The action after --ui is optional: the next word is taken as an action only if it
            // does not start with "--", so "--ui X=1 --ui --native" gives one action, and each
            // --ui may add one more.
            if (hasValue && args[i + 1].rfind("--", 0) != 0) {
                if (!ParseDialogAction(args[++i], action)) return false;
                o.UiActions.push_back(action);
            }
        } else if (a == "--modeless") {
            o.Modeless = true;
        } else if (a == "--source" && hasValue) {
            o.Source = args[++i];
        } else if (a == "--cancel-after" && hasValue) {
            if (!ParseInt(args[++i], 1, 1000000, o.CancelAfter)) return false;
        } else if (a == "--select" && hasValue) {
            if (!ParseInt(args[++i], 0, 2, o.Select)) return false;
        } else if (a == "--cap" && hasValue) {
            const std::string& kv = args[++i];
            // The text is split at the first '=', so the value may itself contain '='.
            const size_t eq = kv.find('=');
            if (eq == std::string::npos) return false;
            // The pairs keep their order, so a later --cap with the same name overrides an earlier
            // one.
            o.Caps.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else {
            return false;
        }
    }
    return true;
}

// Applies the --cap settings; false for a name or value it does not know.
bool ApplyCaps(TIETWainParams& p, const TScanOptions& o) {
    for (const auto& [name, text] : o.Caps) {
        double v;
        // Every value is parsed as a real, even for the on/off settings; any non-zero value means
        // on, and integer settings truncate, so 2.7 becomes 2.
        if (!ParseReal(text, v)) return false;
        const bool on = v != 0;
        if (name == "XResolution")
            p.GetXResolution().SetCurrentValue(v);
        else if (name == "YResolution")
            p.GetYResolution().SetCurrentValue(v);
        else if (name == "PixelType")
            p.GetPixelType().SetCurrentValue(int32_t(v));
        else if (name == "FeederEnabled")
            p.SetFeederEnabled(on);
        else if (name == "AutoFeed")
            p.SetAutoFeed(on);
        else if (name == "DuplexEnabled")
            p.SetDuplexEnabled(on);
        else if (name == "BufferedTransfer")
            p.SetBufferedTransfer(on);
        else if (name == "UndefinedImageSize")
            p.SetUndefinedImageSize(on);
        else if (name == "Threshold")
            p.SetThreshold(int32_t(v));
        else
            return false;
    }
    return true;
}

// With --ui actions, the source's dialog gets them once it is shown, then its Scan button is clicked (its
// Cancel button when an action fails).
void ScriptSourceDialog(const TScanOptions& o) {
    if (o.UiActions.empty()) return;
    // The actions are copied into the hook, which runs later, when the source's dialog is shown.
    TestHooks::WhenFormShown([actions = o.UiActions](TCustomForm* Form) {
        try {
            for (const DialogAction& a : actions)
                RunDialogAction(Form, a);
            RunDialogAction(Form, {"ScanButton", true, ""});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "iecli scan: %s\n", e.what());
            // After a failed action, Cancel is clicked instead of Scan.
            RunDialogAction(Form, {"CancelButton", true, ""});
        }
    });
}

bool Prepare(TIETWainParams& p, const TScanOptions& o) {
    p.SetShowSourceDialog(o.Ui);
    // The hook is installed before the source is selected and anything else is set, so it is ready
    // when the dialog appears.
    ScriptSourceDialog(o);
    if (!o.Source.empty() && !p.SelectSourceByName(o.Source)) return false;
    // --native is applied before the caps, so an explicit --cap BufferedTransfer=1 still turns
    // buffered transfer back on.
    if (o.Native) p.SetBufferedTransfer(false);
    return ApplyCaps(p, o);
}

// A 1-bit picture as PBM (1 black; the bitmap holds 0 for black), any other as PPM.
void WritePicture(const std::string& Path, TIEBitmap& Bitmap) {
    // A picture that is not 1-bit goes to the ordinary PNM writer.
    if (Bitmap.GetPixelFormat() != ie1g) return SavePnmBitmap(Path, Bitmap);
    std::ofstream out(Path, std::ios::binary);
    out << "P4\n" << Bitmap.GetWidth() << ' ' << Bitmap.GetHeight() << '\n';
    // Each row takes whole bytes, so a width of 10 needs 2 bytes.
    const size_t rowBytes = size_t((Bitmap.GetWidth() + 7) / 8);
    std::string row(rowBytes, '\0');
    for (int32_t y = 0; y < Bitmap.GetHeight(); ++y) {
        const auto* src = static_cast<const uint8_t*>(Bitmap.GetScanLine(y));
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = char(~src[i]);
        // The padding bits of the last byte are cleared: for width 10, 10 % 8 = 2 and 0xFF << 6
        // keeps the top two bits, 0xC0.
        if (Bitmap.GetWidth() % 8) row[rowBytes - 1] &= char(0xFF << (8 - Bitmap.GetWidth() % 8));
        out.write(row.data(), std::streamsize(rowBytes));
    }
}

// The picture's name is the source's caption.
void PrintParams(const TIOParamsVals& p) {
    std::printf("Width=%d\nHeight=%d\nBitsPerSample=%d\nSamplesPerPixel=%d\nDpiX=%d\nDpiY=%d\nName=%s\n",
                p.Width, p.Height, p.BitsPerSample, p.SamplesPerPixel, p.DpiX, p.DpiY, p.FileName.c_str());
}

int RunSources(const Args& args);
const Command kSources{
    "scan-sources", "[--select]",
    "lists the scanner's sources, one a line, then default=NAME; with --select, the source "
    "chosen in the manager's list as selected=NAME",
    RunSources};
const Register regSources{kSources};

int RunSources(const Args& args) {
    // --select counts only as the single argument; anything else prints the usage.
    const bool select = args.size() == 1 && args[0] == "--select";
    if (!args.empty() && !select) return BadArguments(kSources);
    ChooseOffscreen(select);
    TDarurIdIO io{nullptr};
    TIETWainParams* p = io.GetTWainParams();
    // Without scanner parameters there is nothing to list, and the exit code is 1.
    if (!p) return 1;
    for (int32_t i = 0; i < p->GetSourceCount(); ++i)
        std::printf("%s\n", p->GetSourceName(i).c_str());
    // The default is printed only when at least one source exists.
    if (p->GetSourceCount() > 0) std::printf("default=%s\n", p->GetSourceName(p->GetDefaultSource()).c_str());
    // A failed choice in the manager's list makes the exit code 1, with no selected= line.
    if (select && !io.SelectAcquireSource()) return 1;
    if (select) std::printf("selected=%s\n", p->GetSourceName(p->GetSelectedSource()).c_str());
    return 0;
}

int RunScan(const Args& args);
const Command kScan{
    "scan",
    "OUT.ppm|OUT.pbm [--source NAME] [--cap NAME=VALUE]... [--ui [ACTION]]... [--native] [--cancel-after N]",
    "takes one picture from the scanner through the input/output component; exit 1 when "
    "nothing arrived. --ui shows the source's dialog; each ACTION (OPTION=VALUE or "
    "OPTION:click, the option by its SANE name) is done in it before Scan is clicked",
    RunScan};
const Register regScan{kScan};

int RunScan(const Args& args) {
    TScanOptions o;
    // The output path is required, and --select belongs to scan-pages only.
    if (args.empty() || !ParseOptions(args, 1, o) || o.Select >= 0) return BadArguments(kScan);
    ChooseOffscreen(o.Ui && o.UiActions.empty());
    TIEBitmap bitmap;
    TDarurIdIO io{nullptr};
    io.SetAttachedIEBitmap(&bitmap);
    TIETWainParams* p = io.GetTWainParams();
    // A source name that cannot be selected, or a --cap that is refused, makes the exit code 1
    // before anything is scanned.
    if (!p || !Prepare(*p, o)) return 1;
    int32_t calls = 0;
    if (o.CancelAfter > 0)
        io.OnProgress = [&](TObject*, int32_t) {
            // The Nth progress call sets the aborting flag, which the component reads to stop the
            // transfer.
            if (++calls == o.CancelAfter) io.SetAborting(true);
        };
    // A failed acquire, or one that left the bitmap empty, gives exit 1 with nothing written.
    if (!io.Acquire() || bitmap.GetWidth() == 0) return 1;
    WritePicture(args[0], bitmap);
    PrintParams(io.GetIOParams());
    return 0;
}

int RunPages(const Args& args);
const Command kPages{"scan-pages", "DIR [--modeless] [--select K] [the options of scan]",
                     "takes every page from the scanner through the multi-image component into a thumbnail "
                     "view (with --select, into a view of three 8x8 black images with image K selected), "
                     "writes DIR/pageNNN.ppm (or .pbm) and prints where each page went in the view, its "
                     "delay and its parameters",
                     RunPages};
const Register regPages{kPages};

// Scans into the view; true when the scan answered that pages came (and, modelessly, ended).
bool ScanInto(TDarurIdMIO& MIO, const TScanOptions& o, int32_t& Closes) {
    // A modal acquire returns when it is finished; a modeless one only opens, so messages are
    // handled until the component stops acquiring.
    if (!o.Modeless) return MIO.Acquire();
    const bool ok = MIO.AcquireOpen();
    while (ok && MIO.GetAcquiring())
        Application->HandleMessage();
    // closes is 1 only when the modeless open succeeded.
    Closes = ok ? 1 : 0;
    return ok;
}

int RunPages(const Args& args) {
    TScanOptions o;
    if (args.empty() || !ParseOptions(args, 1, o)) return BadArguments(kPages);
    TMioHarness h;
    // The placeholders are added before the scan so that their parameters objects can be recorded
    // below.
    h.AddPlaceholders(o.Select);
    TIETWainParams* p = h.MIO->GetTWainParams();
    if (!p || !Prepare(*p, o)) return 1;
    // The parameters objects go with their images: the pages are the images with new ones.
    std::set<const TIOParamsVals*> before;
    for (int32_t i = 0; i < h.MIO->GetParamsCount(); ++i)
        before.insert(h.MIO->GetParams(i));
    int32_t closes = 0;
    const bool ok = ScanInto(*h.MIO, o, closes);
    int32_t pages = 0;
    // The view's image i is taken to match the component's parameters i, since both are walked
    // with the same index.
    for (int32_t i = 0; i < h.View->GetImageCount(); ++i) {
        const TIOParamsVals* params = h.MIO->GetParams(i);
        if (before.count(params)) continue;
        TIEBitmap picture;
        h.View->CopyToIEBitmap(i, &picture);
        char name[32];
        // Pages are numbered from 0 in the order found, whatever their index in the view, so the
        // first page is written as DIR/page000.ppm, or as .pbm when it is 1-bit.
        std::snprintf(name, sizeof name, "/page%03d.%s", pages,
                      picture.GetPixelFormat() == ie1g ? "pbm" : "ppm");
        WritePicture(args[0] + name, picture);
        std::printf("page=%d\nIndex=%d\nDelay=%d\n", pages++, i, h.View->GetImageDelayTime(i));
        PrintParams(*params);
    }
    if (o.Modeless) std::printf("closed=%d\n", closes);
    // Success needs both a positive answer from the scan and at least one new page.
    return ok && pages > 0 ? 0 : 1;
}

} // namespace
} // namespace iecli
