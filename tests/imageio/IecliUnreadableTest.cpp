// Files iecli refuses at once: headers that declare a side of 0 or one no positive 32-bit side holds, and
// names that are no regular files (a FIFO, a socket, a link to a device).
#include <zlib.h>

#include <gtest/gtest.h>

#include <climits>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"
#include "tests/imageio/TiffFiles.h"
#include "tests/platform/rtl/SpecialFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

void PutLE(Bytes& b, uint32_t v, int32_t size) {
    for (int32_t i = 0; i < size; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void PutBE(Bytes& b, uint32_t v) {
    for (int32_t i = 3; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 24-bit BMP of W x H (a negative height is a top-down picture) with the data of a 1 x 1 picture.
Bytes Bmp(int32_t w, int32_t h) {
    Bytes b = Text("BM");
    PutLE(b, 58, 4);
    PutLE(b, 0, 4);
    PutLE(b, 54, 4);
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)})
        PutLE(b, v, 4);
    PutLE(b, 1, 2);
    PutLE(b, 24, 2);
    b.resize(54, 0);
    return b + Bytes{10, 20, 30, 0};
}

Bytes Tiff(uint32_t w, uint32_t h) {
    return tifftest::Build({tifftest::Page(w, h, 8, 1, 1, Bytes(16, 128))});
}

// An uncompressed 24-bit Targa of W x H with the data of a 1 x 1 picture.
Bytes Targa(uint16_t w, uint16_t h) {
    Bytes b(12, 0);
    b[2] = 2;
    PutLE(b, w, 2);
    PutLE(b, h, 2);
    return b + Bytes{24, 0, 10, 20, 30};
}

// A GIF whose screen and only frame are W x H, with the LZW data of one pixel.
Bytes Gif(uint16_t w, uint16_t h) {
    Bytes b = Text("GIF89a");
    PutLE(b, w, 2);
    PutLE(b, h, 2);
    b = b + Bytes{0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0};
    PutLE(b, w, 2);
    PutLE(b, h, 2);
    return b + Bytes{0, 2, 2, 0x44, 0x01, 0, 0x3B};
}

// An icon directory of Count entries, each a 1 x 1 picture of 24 bits.
Bytes Icon(uint16_t count) {
    Bytes b{0, 0, 1, 0};
    PutLE(b, count, 2);
    for (uint16_t i = 0; i < count; ++i) {
        b = b + Bytes{1, 1, 0, 0, 1, 0, 24, 0};
        PutLE(b, 48, 4);
        PutLE(b, 6 + 16 * count, 4);
    }
    for (uint16_t i = 0; i < count; ++i) {
        for (uint32_t v : {40u, 1u, 2u})
            PutLE(b, v, 4);
        PutLE(b, 1, 2);
        PutLE(b, 24, 2);
        b.resize(b.size() + 24, 0);
        b = b + Bytes{10, 20, 30, 0, 0, 0, 0, 0};
    }
    b.resize(std::max<size_t>(b.size(), 32), 0);
    return b;
}

// A PCX of 8 bits a pixel whose window runs from column 1 to column Right, on one row.
Bytes Pcx(uint16_t right) {
    Bytes b{10, 5, 1, 8};
    for (uint32_t v : {1u, 0u, uint32_t(right), 0u, 72u, 72u})
        PutLE(b, v, 2);
    b.resize(65, 0);
    b.push_back(1);
    PutLE(b, 2, 2);
    b.resize(128, 0);
    b = b + Bytes{7, 7};
    b.push_back(12);
    return b + Bytes(768, 0);
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBE(png, uint32_t(data.size()));
    const Bytes typed = Text(type) + data;
    png = png + typed;
    PutBE(png, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A grey PNG of W x H with the data of a 1 x 1 picture.
Bytes Png(uint32_t w, uint32_t h) {
    Bytes png = Text("\x89PNG\r\n\x1a\n"), header, data(64);
    PutBE(header, w);
    PutBE(header, h);
    header = header + Bytes{8, 0, 0, 0, 0};
    const Bytes row{0, 128};
    uLongf size = uLongf(data.size());
    compress(data.data(), &size, row.data(), uLong(row.size()));
    data.resize(size);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", data);
    PutChunk(png, "IEND", {});
    return png;
}

// File with the 4-byte big-endian sides at Offset from the start of its first Marker replaced.
Bytes WithSides(Bytes file, const Bytes& marker, size_t offset, const Bytes& sides) {
    const auto at = std::search(file.begin(), file.end(), marker.begin(), marker.end());
    EXPECT_NE(at, file.end());
    if (at != file.end()) std::copy(sides.begin(), sides.end(), at + ptrdiff_t(offset));
    return file;
}

} // namespace

// Every reader refuses a side of 0, or one past 2^31 - 1, both when it reads the picture and when it reads
// the header alone; the same files at a small sound size load.
TEST(IecliInfo, HeadersOfSidesNoPictureHasAreUnreadable) {
    ScratchDir dir("sizes");
    const std::string photo = PhotoPpm(dir);
    Iecli("save " + photo + " " + dir / "photo.jpg");
    Iecli("save " + photo + " " + dir / "photo.j2k");
    const Bytes jpeg = ReadBytes(dir / "photo.jpg"), j2k = ReadBytes(dir / "photo.j2k");
    const Bytes noSides(4, 0), largest(4, 0xFF);
    const struct {
        const char* name;
        Bytes bytes;
        int status;
    } files[] = {
        {"1x1.bmp", Bmp(1, 1), 0},
        {"0x0.bmp", Bmp(0, 0), 1},
        {"-64x48.bmp", Bmp(-64, 48), 1},
        {"1x-2147483648.bmp", Bmp(1, INT32_MIN), 1},
        {"1x1.tif", Tiff(1, 1), 0},
        {"2147483648x1.tif", Tiff(0x80000000u, 1), 1},
        {"4294967295-square.tif", Tiff(0xFFFFFFFFu, 0xFFFFFFFFu), 1},
        {"0x0.tif", Tiff(0, 0), 1},
        {"1x1.tga", Targa(1, 1), 0},
        {"0x0.tga", Targa(0, 0), 1},
        {"1x1.gif", Gif(1, 1), 0},
        {"0x0.gif", Gif(0, 0), 1},
        {"1-entry.ico", Icon(1), 0},
        {"0-entries.ico", Icon(0), 1},
        {"1x1.ppm", Text("P6\n1 1\n255\n") + Bytes{1, 2, 3}, 0},
        // Read past its zeros, the header would take the maximum and the data's first word as the sides.
        {"0x0.ppm", Text("P6\n0 0\n255\n3 255\n") + Bytes(255 * 3 * 3, 7), 1},
        {"1x1.pcx", Pcx(1), 0},
        {"0x1.pcx", Pcx(0), 1},
        {"1x1.png", Png(1, 1), 0},
        {"0x0.png", Png(0, 0), 1},
        {"2147483648x1.png", Png(0x80000000u, 1), 1},
        {"83x61.jpg", jpeg, 0},
        {"0x0.jpg", WithSides(jpeg, {0xFF, 0xC0}, 5, noSides), 1},
        {"83x61.j2k", j2k, 0},
        {"0x0.j2k", WithSides(j2k, {0xFF, 0x51}, 6, noSides + noSides), 1},
        {"4294967295-square.j2k", WithSides(j2k, {0xFF, 0x51}, 6, largest + largest), 1},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string file = dir / f.name;
        WriteBytes(file, f.bytes);
        EXPECT_EQ(IecliStatus("info '" + file + "'"), f.status);
        EXPECT_EQ(IecliStatus("load '" + file + "' " + dir / "o.ppm"), f.status);
    }
}

// A FIFO without a writer would hold the open for ever, a device reads for ever: both commands say at once
// that the file can't be opened. (timeout only ends a run that would otherwise never end.)
TEST(IecliLoad, NamesThatAreNoRegularFilesCannotBeOpened) {
    ScratchDir dir("special");
    const SpecialFiles special(dir / "a.jpg", dir / "b.png", dir / "c.bmp");
    ASSERT_TRUE(special.Made());
    for (const std::string& name : special.All())
        for (const std::string command : {"load", "info"}) {
            const std::string out = command == "load" ? " " + dir / "o.ppm" : "";
            EXPECT_EQ(RunCommand("timeout 600 " + BinDir() + "/iecli " + command + " " + name + out +
                                 " 2>&1; echo status=$?"),
                      "iecli " + command + ": Cannot open file " + name + "\nstatus=1\n");
        }
}
