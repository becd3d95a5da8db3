// iecli scan-sources, scan and scan-pages against SANE's test backend: the sources as scanimage lists
// them, pixels equal to scanimage's with the same options, pages from the feeder, and the failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/imagecore/ExternalTools.h"
#include "tests/imagecore/PictureFiles.h"

using imagecore_test::Iecli;
using testpics::ScratchDir;

namespace {

bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

// A SANE configuration whose only backend is the test backend, with the given defaults.
// The commands skip the leak check at exit that the sanitizer builds make: the test backend reads each
// page on a thread of its own, which leaves its buffer behind when the backend is unloaded (so that no
// suppression can name it) and which it cancels asynchronously when a scan stops early (when that lands
// inside the allocator, the thread dies holding the allocator's lock and the leak check waits for it for
// ever). The scanning code is checked for leaks in process by the scanning dialog's tests.
struct SaneConfig {
    ScratchDir Dir{"iecli-scan"};
    explicit SaneConfig(const std::string& Defaults, bool WithTest = true) {
        std::ofstream(Dir / "dll.conf") << (WithTest ? "test\n" : "");
        std::ofstream(Dir / "test.conf") << "number_of_devices 2\n" << Defaults;
    }
    std::string Env() const {
        return "SANE_CONFIG_DIR=" + Dir.Path.string() + " LSAN_OPTIONS=${LSAN_OPTIONS:-}:detect_leaks=0 ";
    }
    // Output and exit status of a command run in this configuration.
    int Run(const std::string& Command, std::string* Out = nullptr) const {
        const std::string file = Dir / "out.txt";
        const int status = WEXITSTATUS(std::system((Env() + Command + " >" + file + " 2>&1").c_str()));
        if (Out) {
            std::ifstream in(file);
            Out->assign(std::istreambuf_iterator<char>(in), {});
        }
        return status;
    }
};

TEST(IecliScan, ListsTheSourcesAsScanimageDoesWithTheDefault) {
    SaneConfig sane("");
    std::string out;
    ASSERT_EQ(sane.Run(Iecli() + " scan-sources", &out), 0);
    EXPECT_EQ(out, "test:0\ntest:1\ndefault=test:0\n");
    std::string listed;
    ASSERT_EQ(sane.Run("scanimage -L", &listed), 0);
    EXPECT_TRUE(Contains(listed, "test:0") && Contains(listed, "test:1"));
    ASSERT_EQ(sane.Run("SANE_DEFAULT_DEVICE=test:1 " + Iecli() + " scan-sources", &out), 0);
    EXPECT_TRUE(Contains(out, "default=test:1\n"));
}

TEST(IecliScan, WithoutSourcesNothingIsListedAndNothingScanned) {
    SaneConfig sane("", false);
    std::string out;
    EXPECT_EQ(sane.Run(Iecli() + " scan-sources", &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(sane.Run(Iecli() + " scan " + (sane.Dir / "a.ppm")), 1);
}

struct PixelCase {
    const char* Name;
    const char* Defaults; // test.conf lines
    const char* Cap;      // iecli's extra options
    const char* Ext;
};

// Each case: iecli's picture equals scanimage's with the same options.
TEST(IecliScan, PixelsEqualScanimagesWithTheSameOptions) {
    const PixelCase cases[] = {
        {"colour buffered", "mode Color\ntest-picture \"Color pattern\"\n", "", "ppm"},
        {"colour native", "mode Color\ntest-picture \"Color pattern\"\n", "--native", "ppm"},
        {"grey", "mode Gray\ntest-picture \"Color pattern\"\n", "", "ppm"},
        {"grid 1 bit", "mode Gray\ndepth 1\ntest-picture \"Grid\"\n", "", "pbm"},
        {"black 1 bit", "mode Gray\ndepth 1\ntest-picture \"Solid black\"\n", "", "pbm"},
        {"grid 1 bit native", "mode Gray\ndepth 1\ntest-picture \"Grid\"\n", "--native", "pbm"},
        {"three-pass", "mode Color\nthree-pass true\ntest-picture \"Color pattern\"\n", "", "ppm"},
        {"hand scanner", "mode Color\nhand-scanner true\ntest-picture \"Color pattern\"\n", "", "ppm"},
    };
    for (const PixelCase& c : cases) {
        SaneConfig sane(std::string("resolution 75\n") + c.Defaults);
        const std::string ours = sane.Dir / (std::string("ours.") + c.Ext);
        const std::string ref = sane.Dir / (std::string("ref.") + c.Ext);
        ASSERT_EQ(sane.Run("scanimage -d test:0 --format=pnm -o " + ref), 0) << c.Name;
        std::string out;
        ASSERT_EQ(sane.Run(Iecli() + " scan " + ours + " " + c.Cap, &out), 0) << c.Name << out;
        EXPECT_EQ(sane.Run("compare-im6.q16 -metric AE " + ours + " " + ref + " null:"), 0) << c.Name;
    }
}

// The source's dialog, scripted: what is set in it is what the device scans with; an option it does not
// have cancels the dialog, and nothing arrives.
TEST(IecliScan, TheSourceDialogsSettingsReachTheDevice) {
    SaneConfig sane("resolution 75\nmode Color\ntest-picture \"Color pattern\"\n");
    const std::string ours = sane.Dir / "ours.ppm", ref = sane.Dir / "ref.pnm";
    ASSERT_EQ(sane.Run("scanimage -d test:0 --mode Gray --resolution 50 --format=pnm -o " + ref), 0);
    std::string out;
    ASSERT_EQ(sane.Run(Iecli() + " scan " + ours + " --ui mode=Gray --ui resolution=50", &out), 0) << out;
    EXPECT_TRUE(Contains(out, "SamplesPerPixel=1\n") && Contains(out, "DpiX=50\n")) << out;
    EXPECT_EQ(sane.Run("compare-im6.q16 -metric AE " + ours + " " + ref + " null:"), 0);
    EXPECT_EQ(sane.Run(Iecli() + " scan " + ours + " --ui depth=3", &out), 1);
    EXPECT_TRUE(Contains(out, "depth")) << out;
}

TEST(IecliScan, SixteenBitSamplesKeepTheirHighBytes) {
    SaneConfig sane("resolution 75\nmode Color\ndepth 16\ntest-picture \"Color pattern\"\n");
    const std::string ours = sane.Dir / "ours.ppm", ref = sane.Dir / "ref.ppm", high = sane.Dir / "high.ppm";
    ASSERT_EQ(sane.Run("scanimage -d test:0 --format=pnm -o " + ref), 0);
    // PNM holds 16-bit samples most significant byte first.
    const std::string py =
        "python3 -c \"import re,sys; d=open(sys.argv[1],'rb').read(); "
        "m=re.match(rb'P6\\s+(?:#[^\\n]*\\n)*(\\d+)\\s+(\\d+)\\s+65535\\s', d); "
        "open(sys.argv[2],'wb').write(b'P6 %s %s 255\\n' % (m[1], m[2]) + d[m.end():][0::2])\" ";
    ASSERT_EQ(sane.Run(py + ref + " " + high), 0);
    ASSERT_EQ(sane.Run(Iecli() + " scan " + ours), 0);
    EXPECT_EQ(sane.Run("compare-im6.q16 -metric AE " + ours + " " + high + " null:"), 0);
}

TEST(IecliScan, TheFeederGivesTenPagesEachWithItsParameters) {
    SaneConfig sane("resolution 25\nmode Color\ntest-picture \"Color pattern\"\n");
    for (const char* mode : {"", " --modeless"}) {
        std::string out;
        ASSERT_EQ(
            sane.Run(Iecli() + " scan-pages " + sane.Dir.Path.string() + mode + " --cap FeederEnabled=1",
                     &out),
            0)
            << out;
        EXPECT_TRUE(Contains(out, "page=9\n") && !Contains(out, "page=10\n")) << mode << out;
        EXPECT_TRUE(Contains(out, "DpiX=25")) << out;
        EXPECT_TRUE(Contains(out, "Name=test:0 page 10")) << out;
        if (*mode) {
            EXPECT_TRUE(Contains(out, "closed=1")) << out;
        }
    }
    std::string one;
    ASSERT_EQ(sane.Run(Iecli() + " scan " + (sane.Dir / "one.ppm") + " --cap FeederEnabled=1", &one), 0)
        << one;
    EXPECT_TRUE(Contains(one, "Name=test:0 page 1\n")) << one;
}

// The pages go into the view from its selected image on (into an empty view from its start), one after
// another, each to be shown 100 ms.
TEST(IecliScan, PagesGoInFromTheSelectedImageOnEachFor100Ms) {
    SaneConfig sane("resolution 25\nmode Color\ntest-picture \"Color pattern\"\n");
    const struct {
        const char* Select;
        int First;
    } cases[] = {{"", 0}, {" --select 1", 1}, {" --select 2", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Select);
        std::string out;
        ASSERT_EQ(
            sane.Run(Iecli() + " scan-pages " + sane.Dir.Path.string() + c.Select + " --cap FeederEnabled=1",
                     &out),
            0)
            << out;
        std::string expected;
        for (int page = 0; page < 10; ++page)
            expected += "page=" + std::to_string(page) + "\nIndex=" + std::to_string(c.First + page) +
                        "\nDelay=100\n";
        std::string got;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("page=", 0) == 0 || line.rfind("Index=", 0) == 0 || line.rfind("Delay=", 0) == 0)
                got += line + "\n";
        EXPECT_EQ(got, expected) << out;
    }
}

// Capabilities set in any order all reach the device, also when one of them makes the device reload its
// options: the feeder goes on feeding at the resolution and pixel type asked for, page for page as
// scanimage's batch with the same options.
TEST(IecliScan, TheFeederKeepsFeedingWithEveryOtherCapabilitySet) {
    const struct {
        const char* Caps;
        const char* Options;
        const char* Ext;
    } cases[] = {
        {"--cap FeederEnabled=1 --cap XResolution=25 --cap YResolution=25", "--resolution 25", "ppm"},
        {"--cap XResolution=25 --cap YResolution=25 --cap FeederEnabled=1", "--resolution 25", "ppm"},
        {"--cap XResolution=25 --cap PixelType=0 --cap FeederEnabled=1 --cap YResolution=25",
         "--resolution 25 --mode Gray --depth 1", "pbm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caps);
        SaneConfig sane("mode Color\ntest-picture \"Color pattern\"\n");
        std::filesystem::create_directory(sane.Dir / "ours");
        std::filesystem::create_directory(sane.Dir / "ref");
        std::string out;
        ASSERT_EQ(sane.Run(Iecli() + " scan-pages " + (sane.Dir / "ours") + " " + c.Caps, &out), 0) << out;
        ASSERT_EQ(sane.Run("scanimage -d test:0 --source 'Automatic Document Feeder' " +
                           std::string(c.Options) + " --format=pnm --batch=" + (sane.Dir / "ref") +
                           "/p%d.pnm"),
                  0);
        for (int page = 1; page <= 10; ++page) {
            char ours[32];
            std::snprintf(ours, sizeof ours, "/ours/page%03d.%s", page - 1, c.Ext);
            EXPECT_EQ(sane.Run("compare-im6.q16 -metric AE " + sane.Dir.Path.string() + ours + " " +
                               (sane.Dir / "ref") + "/p" + std::to_string(page) + ".pnm null:"),
                      0)
                << "page " << page;
        }
        EXPECT_FALSE(Contains(out, "page=10\n")) << out;
    }
}

TEST(IecliScan, ErrorsAndCancellingLeaveNoPicture) {
    {
        SaneConfig sane("resolution 25\nread-status-code \"SANE_STATUS_JAMMED\"\n");
        EXPECT_EQ(sane.Run(Iecli() + " scan " + (sane.Dir / "a.ppm")), 1);
        // Pages that never arrived are no pages.
        std::string out;
        for (const char* mode : {"", " --modeless"}) { // the modeless scan ends by itself
            EXPECT_EQ(sane.Run("timeout 60 " + Iecli() + " scan-pages " + sane.Dir.Path.string() + mode,
                               &out),
                      1);
            EXPECT_FALSE(Contains(out, "page=")) << out;
        }
    }
    {
        SaneConfig sane("resolution 75\nread-limit true\nread-limit-size 100\n");
        EXPECT_EQ(sane.Run(Iecli() + " scan " + (sane.Dir / "a.ppm") + " --cancel-after 1"), 1);
        // The device was closed: the next scan works.
        EXPECT_EQ(sane.Run(Iecli() + " scan " + (sane.Dir / "b.ppm")), 0);
    }
    {
        SaneConfig sane("");
        EXPECT_EQ(sane.Run(Iecli() + " scan " + (sane.Dir / "a.ppm") + " --source nothing"), 1);
    }
}

} // namespace
