// Hostile files, each declaring far more than its bytes hold (data/make_hostile.py makes them): iecli
// load refuses them, or reads them, at once and without ever holding what they claim.
#include <gtest/gtest.h>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

std::string MakeHostile(const ScratchDir& dir, const std::string& names = "") {
    return RunCommand("python3 " + DataDir() + "/make_hostile.py " + dir.Path.string() + " " + names);
}

} // namespace

TEST(IecliLoad, HostileFilesNeverTakeWhatTheyClaim) {
    ScratchDir dir("hostile");
    MakeHostile(dir, "comments-200000.jpg");
    const struct {
        std::string file;
        int status;
    } cases[] = {
        {DataDir() + "/text-chunk-2gb.png", 1},     // a tEXt chunk of 2 GB in 61 bytes
        {DataDir() + "/components-16384.j2k", 1},   // 16,384 components and one byte of tile data
        {DataDir() + "/first-ifd-past-end.tif", 1}, // no directory to read
        {dir / "comments-200000.jpg", 0},           // read in time linear in its segments
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const IecliRun run = IecliMeasured({"load", c.file, dir / "o.ppm"});
        EXPECT_EQ(run.Status, c.status);
        EXPECT_LT(IecliPeakBeyondBaselineKiB(run), 200 * 1024);
    }
}

// iecli's own netpbm reader: a header declaring 26,000 x 26,000 pixels (2 GB, under its size cap) over a
// few bytes of data is refused before room is made for it, by the commands that read into a bitmap and
// those that read the whole picture into memory first.
TEST(IecliLoad, NetpbmHeadersDeclaringMoreThanTheFileHoldsAreRefused) {
    ScratchDir dir("hostile-pnm");
    const std::string header = " 26000 26000 255\n";
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"raw.ppm", "P6" + header + "\x01\x02\x03"}, {"plain.ppm", "P3" + header + "1 2 3\n"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string file = dir / f.name;
        WriteBytes(file, Bytes(f.bytes.begin(), f.bytes.end()));
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"save", file, dir / "o.bmp"},
              std::vector<std::string>{"fx-render", "--effect", "1", "--progress", "50", file, file,
                                       dir / "o.ppm"}}) {
            const IecliRun run = IecliMeasured(args);
            EXPECT_EQ(run.Status, 1) << args[0];
            EXPECT_LT(IecliPeakBeyondBaselineKiB(run), 200 * 1024) << args[0];
        }
    }
}

TEST(IecliLoad, TheKeptHostileFilesAreTheScriptsBytes) {
    ScratchDir dir("hostile-kept");
    MakeHostile(dir);
    for (const char* name : {"text-chunk-2gb.png", "components-16384.j2k", "first-ifd-past-end.tif"})
        EXPECT_EQ(ReadBytes(dir / name), ReadBytes(DataDir() + "/" + name)) << name;
}
