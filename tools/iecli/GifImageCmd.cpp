// iecli gifimage-info, gifimage-frame, gifimage-make and gifimage-copy: the GIF picture class read,
// decoded frame by frame, built from bitmaps and written.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/FcGIF.h"
#include "platform/rtl/Classes.h"
#include "tools/iecli/FrameworkBitmap.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// Reads, inspects, builds and rewrites GIF files through the GIF picture class, as four
// subcommands. Load reads a file through a read-only file stream into a TGIFImage, and Save writes
// the image into a memory stream and only then to the path. gifimage-info prints the header
// fields, one line per frame and the comment lines, and gifimage-frame writes one decoded frame as
// a PPM. gifimage-make appends one frame per input picture, applies the delay, grey, loop and
// comment options and saves, while gifimage-copy is a load followed by a save.
int RunInfo(const Args& args);
int RunFrame(const Args& args);
int RunMake(const Args& args);
int RunCopy(const Args& args);
const Command kInfo{"gifimage-info", "FILE",
                    "loads FILE with the GIF picture class and prints the image's and each frame's fields",
                    RunInfo};
const Command kFrame{"gifimage-frame", "FILE K OUT.ppm",
                     "writes frame K (from 0) of FILE, as the class decodes it", RunFrame};
const Command kMake{
    "gifimage-make", "OUT.gif [--delay MS] [--loop N] [--comment TEXT] [--grey] IN...",
    "builds a GIF image from pictures (PPM/PGM as 24-bit, BMP keeping its depth) and writes it", RunMake};
const Command kCopy{"gifimage-copy", "IN.gif OUT.gif",
                    "loads a GIF file with the picture class and saves it again", RunCopy};
const Register reg1{kInfo}, reg2{kFrame}, reg3{kMake}, reg4{kCopy};

std::string Hex(TColor c) {
    if (c == clNone) return "none";
    char text[8];
    // The lowest byte is printed first, so 0x00336699 prints "996633"; eight characters hold the
    // six digits and the terminator.
    std::snprintf(text, sizeof text, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

void Load(const std::string& path, TGIFImage& image) {
    TFileStream s(path, fmOpenRead);
    image.LoadFromStream(&s);
}

void Save(TGIFImage& image, const std::string& path) {
    TMemoryStream m;
    image.SaveToStream(&m);
    // The file is written only after SaveToStream returns, so a save that throws leaves no file
    // written by this call.
    m.SaveToFile(path);
}

int RunInfo(const Args& args) {
    if (args.size() != 1) return Usage(kInfo);
    TGIFImage image;
    Load(args[0], image);
    // Indexed by the version value: 0 gives "none", 1 "87a" and 2 "89a".
    static const char* const kVersions[] = {"none", "87a", "89a"};
    std::printf("Version=%s\nScreenWidth=%d\nScreenHeight=%d\nBackground=%s\nLooping=%d\nRepeatCount=%d\n"
                "Frames=%d\n",
                kVersions[image.GetVersion()], image.GetScreenWidth(), image.GetScreenHeight(),
                Hex(image.GetBackgroundColor()).c_str(), image.GetLooping() ? 1 : 0, image.GetRepeatCount(),
                image.GetFrameCount());
    for (int32_t k = 0; k < image.GetFrameCount(); ++k) {
        TGIFFrame* f = image.GetFrame(k);
        // Width and height come from each frame's image, not from the screen fields printed above.
        std::printf("Frame=%d Left=%d Top=%d Width=%d Height=%d Interlaced=%d Delay=%d Disposal=%d "
                    "Transparent=%s LocalColors=%d Corrupted=%d\n",
                    k, f->GetLeft(), f->GetTop(), f->GetImage()->Width, f->GetImage()->Height,
                    f->GetInterlaced() ? 1 : 0, f->GetDelay(), f->GetDisposalMethod(),
                    Hex(f->GetTransparentColor()).c_str(), f->GetLocalColors() ? 1 : 0,
                    f->GetCorrupted() ? 1 : 0);
    }
    for (int32_t i = 0; i < image.GetComment()->GetCount(); ++i)
        std::printf("Comment=%s\n", image.GetComment()->Get(i).c_str());
    return 0;
}

int RunFrame(const Args& args) {
    if (args.size() != 3) return Usage(kFrame);
    TGIFImage image;
    Load(args[0], image);
    // std::stoi throws on text that isn't a number; the range test below names the frame count in
    // its message.
    const int32_t k = std::stoi(args[1]);
    if (k < 0 || k >= image.GetFrameCount())
        throw std::runtime_error("the image has " + std::to_string(image.GetFrameCount()) + " frames");
    // FrameBitmap is the frame as the class decodes it, converted to raw pixels and written as
    // PPM.
    WritePnm(args[2], TBitmapToRaw(*image.GetFrame(k)->FrameBitmap()));
    return 0;
}

int RunMake(const Args& args) {
    if (args.size() < 2) return Usage(kMake);
    int32_t delay = 0, loop = -1;
    bool grey = false, hasComment = false;
    std::string comment;
    std::vector<std::string> inputs;
    // args[0] is the output path, so options and inputs are read from index 1.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A value-taking option in the last position has no value, so it is taken as an input
        // path.
        const bool hasValue = i + 1 < args.size();
        if (a == "--delay" && hasValue)
            delay = std::stoi(args[++i]);
        else if (a == "--loop" && hasValue)
            loop = std::stoi(args[++i]);
        else if (a == "--comment" && hasValue)
            comment = args[++i], hasComment = true;
        else if (a == "--grey")
            grey = true;
        else
            inputs.push_back(a);
    }
    if (inputs.empty()) return Usage(kMake);
    TGIFImage image;
    for (const std::string& path : inputs) {
        TBitmap bitmap;
        LoadTBitmap(path, bitmap);
        // AppendFrame returns the new frame's index, which fetches the frame just added.
        TGIFFrame* f = image.GetFrame(image.AppendFrame(&bitmap));
        // The delay is cut to 16 bits, so 70000 becomes 4464.
        f->SetDelay(uint16_t(delay));
        f->SetGreyScale(grey);
    }
    // loop stays -1 unless --loop is given, so looping is switched on only by that option; --loop
    // 0 sets looping with a repeat count of 0.
    if (loop >= 0) image.SetLooping(true), image.SetRepeatCount(uint16_t(loop));
    // hasComment lets an empty --comment text still add a line.
    if (hasComment) image.GetComment()->Add(comment);
    Save(image, args[0]);
    return 0;
}

int RunCopy(const Args& args) {
    if (args.size() != 2) return Usage(kCopy);
    TGIFImage image;
    Load(args[0], image);
    Save(image, args[1]);
    return 0;
}

} // namespace
} // namespace iecli
