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
        EXPECT_LT(run.PeakKiB, 300 * 1024);
    }
}

TEST(IecliLoad, TheKeptHostileFilesAreTheScriptsBytes) {
    ScratchDir dir("hostile-kept");
    MakeHostile(dir);
    for (const char* name : {"text-chunk-2gb.png", "components-16384.j2k", "first-ifd-past-end.tif"})
        EXPECT_EQ(ReadBytes(dir / name), ReadBytes(DataDir() + "/" + name)) << name;
}
