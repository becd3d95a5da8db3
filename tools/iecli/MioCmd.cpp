// iecli mio-load and mio-save: a thumbnail view on an offscreen form with a multi-image component
// attached, reading every frame of a GIF, TIFF or AVI file into it or writing its images out as one.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEMView.h"
#include "platform/os/Vfw.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TestHooks.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/MioHarness.h"

namespace iecli {
namespace {

// Compares the extension in lower case, so "clip.TIFF" gives ".tiff" and counts; only these four
// extensions go through the multi-image component in mio-save.
bool IsMultiFrameFile(const std::string& FileName) {
    const std::string ext = LowerCase(ExtractFileExt(FileName));
    return ext == ".gif" || ext == ".tif" || ext == ".tiff" || ext == ".avi";
}

// Pads the index to at least three digits: Prefix "f" and Index 7 give "f007.ppm", while Index
// 1234 gives "f1234.ppm".
std::string FrameName(const std::string& Prefix, int32_t Index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", Index);
    return Prefix + digits + ".ppm";
}

int RunLoad(const Args& args);
const Command kLoad{
    "mio-load", "FILE [--frames PREFIX] [--select K]",
    "reads every frame of FILE into a thumbnail view through the multi-image component (with --select, "
    "into a view of three 8x8 black images with image K selected), prints each image's size, delay, "
    "indices and file type, and writes the frames as PREFIXnnn.ppm; exit 1 when aborted",
    RunLoad};
const Register regLoad{kLoad};

// Takes exactly one FILE; a second positional argument, an unknown option, or --frames or --select
// with no value after it all return Usage.
int RunLoad(const Args& args) {
    std::string file, prefix;
    // -1 means no --select was given, so AddPlaceholders adds nothing.
    int32_t select = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "--frames" && more)
            prefix = args[++i];
        else if (args[i] == "--select" && more)
            select = std::stoi(args[++i]);
        else if (args[i].rfind("--", 0) == 0 || !file.empty())
            return Usage(kLoad);
        else
            file = args[i];
    }
    if (file.empty()) return Usage(kLoad);
    TMioHarness h;
    // The placeholders go in before the load, so the loaded frames are placed relative to the
    // selected one.
    h.AddPlaceholders(select);
    h.MIO->LoadFromFile(file);
    // The count comes from the view, so with --select it includes the three placeholders: a
    // 2-frame GIF then prints images=5.
    const int32_t n = h.View->GetImageCount();
    std::printf("images=%d\n", n);
    for (int32_t i = 0; i < n; ++i) {
        const TIOParamsVals& p = *h.MIO->GetParams(i);
        std::printf("image=%d width=%d height=%d delay=%d gif=%d tiff=%d type=%d\n", i, h.View->GetImageWidth(i),
                    h.View->GetImageHeight(i), h.View->GetImageDelayTime(i), p.GIF_ImageIndex, p.TIFF_ImageIndex,
                    int(p.FileType));
        if (!prefix.empty()) SaveTBitmapPnm(FrameName(prefix, i), h.View->GetBitmap(i));
    }
    // The aborting flag is checked after printing, so whatever images did load are still listed
    // and written.
    if (!h.MIO->GetAborting()) return 0;
    std::fprintf(stderr, "iecli mio-load: %s can't be read\n", file.c_str());
    return 1;
}

int RunSave(const Args& args);
const Command kSave{
    "mio-save", "OUT IN... [--delay MS] [--codec raw|mjpeg|cancel] [--quality Q]",
    "appends the inputs (multi-frame files through the multi-image component) to a thumbnail view and "
    "writes its images as OUT (GIF, TIFF or AVI); --codec answers the compressor dialog; exit 1 when aborted",
    RunSave};
const Register regSave{kSave};

// Frames go in before the selected image: a last placeholder selected makes them follow the others.
void AppendFrames(TMioHarness& h, const std::string& File) {
    // The placeholder is appended last and selected; the loaded frames go in before it, so it is
    // still the last image when it is deleted below.
    const int32_t placeholder = h.View->AppendImage();
    h.View->SetSelectedItem(placeholder);
    h.MIO->LoadFromFile(File);
    h.View->DeleteImage(h.View->GetImageCount() - 1);
}

// files[0] is OUT and the rest are inputs in the order given; options may appear anywhere among
// them.
int RunSave(const Args& args) {
    std::vector<std::string> files;
    // -1 leaves the delays as loaded; quality only matters when --codec is given.
    int32_t delay = -1, quality = 75;
    std::string codec;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "--delay" && more)
            delay = std::stoi(args[++i]);
        else if (args[i] == "--codec" && more)
            codec = args[++i];
        else if (args[i] == "--quality" && more)
            quality = std::stoi(args[++i]);
        else if (args[i].rfind("--", 0) == 0)
            return Usage(kSave);
        else
            files.push_back(args[i]);
    }
    // Needs OUT plus at least one input, and a codec (when given) of raw, mjpeg or cancel.
    if (files.size() < 2 || (!codec.empty() && codec != "raw" && codec != "mjpeg" && codec != "cancel"))
        return Usage(kSave);
    TMioHarness h;
    for (size_t k = 1; k < files.size(); ++k) {
        if (IsMultiFrameFile(files[k])) {
            AppendFrames(h, files[k]);
            // Read failures throw instead of returning 1, so the error goes to the caller of the
            // command.
            if (h.MIO->GetAborting()) throw std::runtime_error("cannot read " + files[k] + " into the view");
        } else if (!h.View->SetImageFromFile(h.View->AppendImage(), files[k])) {
            throw std::runtime_error("cannot read " + files[k] + " into the view");
        }
    }
    if (delay >= 0) {
        for (int32_t i = 0; i < h.View->GetImageCount(); ++i) {
            h.View->SetImageDelayTime(i, delay);
            // The view delay takes milliseconds and the GIF field takes hundredths of a second:
            // 250 gives 25, and 125 gives 12 after integer division.
            h.MIO->GetParams(i)->GIF_DelayTime = delay / 10;
        }
    }
    if (!codec.empty()) {
        // mjpeg selects the MJPG handler; raw and cancel both select 'DIB ', and cancel declines
        // the dialog instead.
        const uint32_t handler = codec == "mjpeg" ? mmioFOURCC('M', 'J', 'P', 'G') : mmioFOURCC('D', 'I', 'B', ' ');
        // The answer is scripted before SaveToFile, which is when the compressor dialog is shown.
        TestHooks::ScriptCompressionDialog(codec != "cancel", handler, quality);
    }
    h.MIO->SaveToFile(files[0]);
    if (!h.MIO->GetAborting()) return 0;
    std::fprintf(stderr, "iecli mio-save: %s can't be written\n", files[0].c_str());
    return 1;
}

} // namespace
} // namespace iecli
