// iecli vbitmap and vbitmap-render: a picture copied into the tiled virtual bitmap, then a rectangle of it
// handed out as a bitmap, or the whole drawn scaled onto a canvas.
#include <cstdio>
#include <memory>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagecore/ievirtualbitmap.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/Graphics.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// Loads File and copies it into Tiles at Bits bits a pixel (1, 8 or 24); false with a message otherwise.
bool LoadTiles(const std::string& File, const std::string& BitsText, TIEVirtualBitmap& Tiles,
               const char* Command) {
    // std::stoi throws std::invalid_argument for a non-number, which main reports along with the
    // usage text.
    const int32_t bits = std::stoi(BitsText);
    if (bits != 1 && bits != 8 && bits != 24) {
        std::fprintf(stderr, "iecli %s: BITS is 1, 8 or 24\n", Command);
        return false;
    }
    TIEBitmap picture;
    // The unit loads into the attached picture, and a failed load is seen only through
    // GetAborting.
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&picture);
    io.LoadFromFile(File);
    if (io.GetAborting()) {
        std::fprintf(stderr, "iecli %s: cannot load %s\n", Command, File.c_str());
        return false;
    }
    // The picture is converted before the copy so that it has the tiles' depth: 1 bit gives ie1g,
    // 8 gives ie8g and 24 gives ie24RGB.
    picture.SetPixelFormat(bits == 1 ? ie1g : bits == 8 ? ie8g : ie24RGB);
    const auto w = uint32_t(picture.GetWidth()), h = uint32_t(picture.GetHeight());
    if (!Tiles.AllocateBits(w, h, uint32_t(bits))) {
        std::fprintf(stderr, "iecli %s: cannot make the tiles' temporary file\n", Command);
        return false;
    }
    // The whole picture is copied from its origin, so the tiles hold exactly w x h pixels.
    Tiles.CopyFromIEBitmap(&picture, 0, 0, w, h);
    return true;
}

// Converts the framework bitmap into a library bitmap so that the PNM writer can take it.
void SaveBitmap(const std::string& File, TBitmap* Bitmap) {
    TIEBitmap out;
    out.Assign(Bitmap);
    SavePnmBitmap(File, out);
}

int RunVBitmap(const Args& args);
int RunVBitmapRender(const Args& args);

const Command kVBitmap{
    "vbitmap", "IN BITS X Y W H OUT",
    "copies IN into a tiled virtual bitmap of BITS (1, 8 or 24) bits a pixel and writes its "
    "rectangle (X, Y, W, H) as handed out by GetBitmap",
    RunVBitmap};
const Command kVBitmapRender{"vbitmap-render", "IN BITS W H OUT",
                             "copies IN into a tiled virtual bitmap of BITS bits a pixel and draws it onto a "
                             "W x H canvas (unfiltered)",
                             RunVBitmapRender};
// One array registers both subcommands at static initialization.
const Register regs[] = {Register{kVBitmap}, Register{kVBitmapRender}};

int RunVBitmap(const Args& args) {
    if (args.size() != 7) return Usage(kVBitmap);
    TIEVirtualBitmap tiles;
    if (!LoadTiles(args[0], args[1], tiles, "vbitmap")) return 1;
    // The bitmap handed out is saved before ReleaseBitmap returns it to the tiles below.
    TBitmap* b = tiles.GetBitmap(uint32_t(std::stoul(args[2])), uint32_t(std::stoul(args[3])),
                                 uint32_t(std::stoul(args[4])), uint32_t(std::stoul(args[5])));
    SaveBitmap(args[6], b);
    tiles.ReleaseBitmap(b);
    return 0;
}

int RunVBitmapRender(const Args& args) {
    if (args.size() != 5) return Usage(kVBitmapRender);
    TIEVirtualBitmap tiles;
    if (!LoadTiles(args[0], args[1], tiles, "vbitmap-render")) return 1;
    TBitmap canvas;
    // A 24-bit canvas gives the PNM writer RGB rows.
    canvas.SetPixelFormat(pf24bit);
    canvas.SetSize(std::stoi(args[2]), std::stoi(args[3]));
    // The source rectangle is the whole virtual bitmap and the destination the whole canvas, so
    // the picture is scaled to W x H.
    tiles.RenderTo(canvas.GetCanvas(), nullptr, 0, 0, canvas.GetWidth(), canvas.GetHeight(), 0, 0,
                   tiles.GetWidth(), tiles.GetHeight(), false);
    SaveBitmap(args[4], &canvas);
    return 0;
}

} // namespace
} // namespace iecli
