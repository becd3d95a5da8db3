// Metafile import and merge: sizes and parameters through iecli, pixels against libwmf's wmf2gd and
// against emf2svg with rsvg-convert, the background, the merge against ImageMagick, and the component's
// own rules (the 0 case, bad data, the abort flag).
#include <gtest/gtest.h>

#include <map>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// The fixtures of metafiles.py, written once per process.
const ScratchDir& Fixtures() {
    static ScratchDir dir("metafiles");
    static const bool made = [] {
        RunCommand("python3 " + SourceDir() + "/tests/platform/gdi/metafiles.py " + dir.Path.string());
        return true;
    }();
    (void)made;
    return dir;
}

std::string Fixture(const std::string& name) { return Fixtures() / name; }

// iecli metafile-import's printed values.
std::map<std::string, std::string> Import(const std::string& args) {
    std::map<std::string, std::string> values;
    std::string out;
    try {
        out = Iecli("metafile-import " + args);
    } catch (const std::exception& e) {
        out = e.what();
    }
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// Whether pixel (x, y) lies within `reach` pixels of a pixel of another colour.
bool NearEdge(const Pnm& p, int32_t x, int32_t y, int32_t reach) {
    for (int32_t dy = -reach; dy <= reach; ++dy)
        for (int32_t dx = -reach; dx <= reach; ++dx) {
            const int32_t u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= p.Width || v >= p.Height) continue;
            for (int32_t c = 0; c < 3; ++c)
                if (p.At(u, v, c) != p.At(x, y, c)) return true;
        }
    return false;
}

int32_t MaxChannelDifference(const Pnm& a, const Pnm& b, int32_t x, int32_t y) {
    int32_t d = 0;
    for (int32_t c = 0; c < 3; ++c)
        d = std::max(d, std::abs(a.At(x, y, c) - b.At(x, y, c)));
    return d;
}

} // namespace

TEST(MetafileImport, SizesFollowTheRequestTheFrameAndTheLimit) {
    ScratchDir dir("metafile-sizes");
    const std::string out = dir / "o.ppm";
    const struct {
        const char* file;
        const char* size;
        const char* width;
        const char* height;
        const char* type;
    } cases[] = {
        {"box1000x500.wmf", "-1 -1", "1000", "500", "9"},
        {"box1000x500.wmf", "400 -1", "400", "200", "9"},
        {"box1000x500.wmf", "-1 100", "200", "100", "9"},
        {"box6000x3000.wmf", "-1 -1", "2800", "1400", "9"},
        {"box3000x6000.wmf", "-1 -1", "1400", "2800", "9"},
        {"size.emf", "-1 -1", "200", "100", "10"},
        {"box1000x500.wmf", "300 300", "300", "300", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.size);
        auto v = Import(Fixture(c.file) + " " + c.size + " " + out);
        EXPECT_EQ(v["Width"], c.width);
        EXPECT_EQ(v["Height"], c.height);
        EXPECT_EQ(v["FileType"], c.type);
        EXPECT_EQ(v["DpiX"], "96"); // the offscreen screen's resolution
        EXPECT_EQ(v["DpiY"], "96");
        const Pnm picture = ReadPnm(out);
        EXPECT_EQ(std::to_string(picture.Width), c.width);
        EXPECT_EQ(std::to_string(picture.Height), c.height);
    }
    // Content detection has no metafile test.
    for (const char* file : {"box1000x500.wmf", "size.emf"})
        EXPECT_NE(RunCommand(BinDir() + "/iecli info " + Fixture(file) + " || true").find("FileType=0"),
                  std::string::npos);
}

TEST(MetafileImport, AZeroSideChangesNothingAndBadDataSetsTheAbortFlag) {
    ScratchDir dir("metafile-zero");
    const std::string initial = dir / "in.ppm", out = dir / "o.ppm";
    RunCommand("convert -size 30x20 gradient:red-blue -depth 8 " + initial);
    EXPECT_EQ(
        IecliStatus("metafile-import " + Fixture("rect.wmf") + " 0 100 " + out + " --initial " + initial), 0);
    EXPECT_EQ(PixelsDiffering(initial, out), 0);
    // Not a metafile, no placeable header, 0 units per inch, a side that the limit brings to 0: the
    // abort flag, and the buffer as it was.
    for (const char* file :
         {"notmeta.wmf", "plain.wmf", "inch0.wmf", "box6000x1.wmf", "box0x0.wmf", "boxnegative.wmf"}) {
        SCOPED_TRACE(file);
        std::remove(out.c_str());
        EXPECT_EQ(IecliStatus("metafile-import " + Fixture(file) + " -1 -1 " + out + " --initial " + initial),
                  1);
        EXPECT_EQ(PixelsDiffering(initial, out), 0);
    }
    // A file that cannot be opened is the framework's error.
    try {
        RunCommand(BinDir() + "/iecli metafile-import " + dir / "missing.wmf" + " -1 -1 " + out);
        ADD_FAILURE() << "a missing file was imported";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open file " + dir / "missing.wmf"), std::string::npos);
    }
}

TEST(MetafileImport, RectanglesPolygonsAndPolylinesMatchLibwmf) {
    ScratchDir dir("metafile-libwmf");
    const std::string ours = dir / "ours.ppm", ref = dir / "ref.ppm";
    Iecli("metafile-import " + Fixture("shapes.wmf") + " -1 -1 " + ours);
    RunCommand("wmf2gd -t png --maxwidth=240 --maxheight=160 --maxsize -o " + dir / "ref.png " +
               Fixture("shapes.wmf") + " && convert " + dir / "ref.png" + " -alpha off -depth 8 " + ref);
    const Pnm a = ReadPnm(ours), b = ReadPnm(ref);
    ASSERT_EQ(a.Width, 240);
    ASSERT_EQ(b.Width, 240);
    ASSERT_EQ(a.Height, b.Height);
    // Every differing pixel lies within one pixel of a colour edge of our picture.
    int64_t differing = 0, offEdge = 0;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x)
            if (MaxChannelDifference(a, b, x, y) != 0) {
                ++differing;
                offEdge += !NearEdge(a, x, y, 1);
            }
    EXPECT_EQ(offEdge, 0) << differing << " pixels differ";
    // The rectangles with a one-pixel pen are equal, but for the right and bottom sides, which wmf2gd
    // draws one pixel further out: our rectangles leave out their right and bottom edges, as the
    // drawing calls' rectangles do.
    for (const RECT r : {RECT{10, 10, 70, 50}, RECT{90, 20, 150, 70}})
        for (int32_t y = r.Top; y < r.Bottom - 1; ++y)
            for (int32_t x = r.Left; x < r.Right - 1; ++x)
                ASSERT_EQ(MaxChannelDifference(a, b, x, y), 0) << x << "," << y;
}

TEST(MetafileImport, EnhancedMetafilesMatchAnIndependentReader) {
    ScratchDir dir("metafile-emf2svg");
    const std::string ours = dir / "ours.ppm", ref = dir / "ref.ppm", svg = dir / "s.svg";
    Iecli("metafile-import " + Fixture("shapes.emf") + " -1 -1 " + ours);
    RunCommand("emf2svg-conv -i " + Fixture("shapes.emf") + " -o " + svg + " && rsvg-convert -w 200 -h 100 " +
               svg + " -o " + dir / "ref.png" + " && convert " + dir / "ref.png" +
               " -background white -alpha remove -depth 8 " + ref);
    const Pnm a = ReadPnm(ours), b = ReadPnm(ref);
    ASSERT_EQ(a.Width, 200);
    ASSERT_EQ(a.Height, 100);
    ASSERT_EQ(b.Width, 200);
    ASSERT_EQ(b.Height, 100);
    int64_t compared = 0;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x) {
            if (NearEdge(a, x, y, 2)) continue;
            ++compared;
            ASSERT_LE(MaxChannelDifference(a, b, x, y), 8) << x << "," << y;
        }
    EXPECT_GT(compared, 10000);
}

TEST(MetafileImport, UnpaintedAreasKeepTheBackground) {
    ScratchDir dir("metafile-background");
    const std::string ours = dir / "ours.ppm", ref = dir / "ref.ppm";
    Iecli("metafile-import " + Fixture("rect.wmf") + " -1 -1 " + ours + " --background 00FF00");
    RunCommand("convert-im6.q16 -size 200x100 xc:lime -fill red -draw 'rectangle 50,25 149,74' -depth 8 " +
               ref);
    EXPECT_EQ(PixelsDiffering(ours, ref), 0);
}

TEST(MetafileMerge, DrawsOverThePictureAndStaysInsideIt) {
    ScratchDir dir("metafile-merge");
    const std::string base = dir / "base.ppm", ours = dir / "o.ppm", ref = dir / "ref.ppm";
    RunCommand("convert-im6.q16 -size 300x200 gradient:yellow-navy -depth 8 " + base);
    Iecli("metafile-merge " + base + " " + Fixture("rect.wmf") + " 10 20 -1 -1 " + ours);
    RunCommand("convert-im6.q16 " + base +
               " \\( -size 100x50 xc:red \\) -geometry +60+45 -composite -depth 8 " + ref);
    EXPECT_EQ(PixelsDiffering(ours, ref), 0);
    // Reaching past the right and bottom edges: the part inside is drawn, the size stays.
    Iecli("metafile-merge " + base + " " + Fixture("rect.wmf") + " 200 150 -1 -1 " + ours);
    RunCommand("convert-im6.q16 " + base +
               " \\( -size 50x25 xc:red \\) -geometry +250+175 -composite -depth 8 " + ref);
    EXPECT_EQ(PixelsDiffering(ours, ref), 0);
    const Pnm merged = ReadPnm(ours);
    EXPECT_EQ(merged.Width, 300);
    EXPECT_EQ(merged.Height, 200);
}

TEST(MetafileImport, TheComponentKeepsItsStateForAZeroSideAndReachesTheDispatch) {
    TIEBitmap bitmap;
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&bitmap);
    int32_t finished = 0;
    io.OnFinishWork = [&](TObject*) { ++finished; };
    io.LoadFromFile(Fixture("rect.wmf"));
    ASSERT_FALSE(io.GetAborting());
    EXPECT_EQ(io.GetIOParams().FileType, ioWMF);
    EXPECT_EQ(io.GetIOParams().FileName, Fixture("rect.wmf"));
    EXPECT_EQ(io.GetIOParams().BitsPerSample, 8);
    EXPECT_EQ(io.GetIOParams().SamplesPerPixel, 3);
    EXPECT_EQ(bitmap.GetPixelFormat(), ie24RGB);
    EXPECT_EQ(finished, 1);
    const TRGB red = bitmap.GetPixels(100, 50);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    // Width 0: neither the buffer nor the parameters change, and the flag stays down.
    io.SetAborting(true);
    io.ImportMetafile(Fixture("size.emf"), 0, 50);
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(io.GetIOParams().FileType, ioWMF);
    EXPECT_EQ(bitmap.GetWidth(), 200);
    EXPECT_EQ(finished, 2);
    // The type codes reach the import at natural size; a stream of code 10 reads nothing.
    io.LoadFromFileFormat(Fixture("size.emf"), ioEMF);
    EXPECT_EQ(io.GetIOParams().FileType, ioEMF);
    EXPECT_EQ(bitmap.GetWidth(), 200);
    TMemoryStream stream;
    stream.WriteBuffer("\x01\0\0\0", 4);
    stream.SetPosition(0);
    io.LoadFromStreamFormat(&stream, ioEMF);
    EXPECT_EQ(bitmap.GetWidth(), 200);
    EXPECT_EQ(stream.GetPosition(), 0);
    // Data that is not a metafile: the flag, and the picture as it was.
    io.ImportMetafile(Fixture("notmeta.wmf"), -1, -1);
    EXPECT_TRUE(io.GetAborting());
    EXPECT_EQ(bitmap.GetWidth(), 200);
    // A metafile of one pixel is a picture of one pixel.
    io.ImportMetafile(Fixture("box1x1.wmf"), -1, -1);
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.GetHeight(), 1);
}
