// iecli todib / fromdib: packed device-independent bitmaps (the clipboard's form) to and from pictures.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace {

// Declared ahead so that the Command objects below can name the handlers before their bodies.
int RunToDib(const iecli::Args& args);
int RunFromDib(const iecli::Args& args);
const iecli::Command kToDib{"todib", "IN OUT [1|24]",
                            "writes picture IN (PNM) as a packed DIB of 24 bits (or 1 bit, dithered) to OUT",
                            RunToDib};
const iecli::Command kFromDib{"fromdib", "IN OUT",
                              "reads a packed DIB (or a BMP file) IN and writes its pixels to OUT (PNM); "
                              "prints the DIB's bits per pixel",
                              RunFromDib};
const iecli::Register reg1{kToDib};
const iecli::Register reg2{kFromDib};

int RunToDib(const iecli::Args& args) {
    if (args.size() != 2 && args.size() != 3) return iecli::Usage(kToDib);
    // Without a third argument the DIB is 24 bits; only "1" selects one bit.
    const bool oneBit = args.size() == 3 && args[2] == "1";
    // A third argument other than "1" or "24", for example "8", prints the usage instead of
    // converting.
    if (args.size() == 3 && !oneBit && args[2] != "24") return iecli::Usage(kToDib);
    TIEBitmap bitmap;
    iecli::LoadPnmBitmap(args[0], bitmap);
    // The DIB's depth follows the bitmap's format, so the picture is converted to ie1g or ie24RGB
    // before packing.
    bitmap.SetPixelFormat(oneBit ? ie1g : ie24RGB);
    // Packs the whole converted bitmap into DIB bytes held in memory.
    std::vector<uint8_t> dib = _CopyBitmaptoDIBEx(&bitmap, 0, 0, 0, 0);
    std::ofstream out(args[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(dib.data()), std::streamsize(dib.size()));
    // Checking the stream after the write catches a file that could not be opened as well as a
    // failed write.
    if (!out) throw std::runtime_error(args[1] + ": cannot write");
    return 0;
}

int RunFromDib(const iecli::Args& args) {
    if (args.size() != 2) return iecli::Usage(kFromDib);
    std::ifstream in(args[0], std::ios::binary);
    if (!in) throw std::runtime_error(args[0] + ": cannot open");
    // The whole file is read into memory, because the reader takes a byte pointer and a length.
    std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    // A BMP file is its 14-byte file header followed by a packed DIB.
    size_t skip = data.size() >= 14 && data[0] == 'B' && data[1] == 'M' ? 14 : 0;
    TIEBitmap bitmap;
    // The result is the DIB's bits per pixel, with 0 for bytes it cannot read; for a 1000-byte BMP
    // file it gets the 986 bytes after the header.
    int32_t bits = _CopyDIB2BitmapEx(data.data() + skip, data.size() - skip, &bitmap);
    // On failure nothing is written to OUT, and the exit status is 1.
    if (bits == 0) {
        std::fprintf(stderr, "iecli fromdib: %s is not a packed DIB this library reads\n", args[0].c_str());
        return 1;
    }
    iecli::SavePnmBitmap(args[1], bitmap);
    // The depth is printed only after OUT has been saved, so stdout carries it only on success.
    std::printf("%d\n", bits);
    return 0;
}

} // namespace
