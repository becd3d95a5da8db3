// iecli mio-load, mio-save, opendlg and savedlg: multi-frame files read and written by the multi-image
// component against gifsicle, giftopnm, ImageMagick, tiffinfo and ffmpeg; the open dialog's preview panel
// and the save dialog driven as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/imagecore/ExternalTools.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/platform/rtl/MountedTmpfs.h"

using imagecore_test::Iecli;
using imagecore_test::SamePixels;
using testpics::RunCommand;
using testpics::ScratchDir;

namespace {

bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// The exit status of a shell command, its output discarded.
int Status(const std::string& Command) { return WEXITSTATUS(std::system((Command + " >/dev/null 2>&1").c_str())); }

// Three 40 x 30 pictures of at most 256 colours each: a gradient, a plasma and a checkerboard.
struct Pictures {
    ScratchDir Dir{"iecli-mio"};
    std::vector<std::string> Files;
    Pictures() {
        const char* specs[] = {"gradient:red-blue -colors 200", "-seed 3 plasma:fractal -colors 250",
                               "pattern:checkerboard -colors 16"};
        const char* names[] = {"a.ppm", "b.ppm", "c.ppm"};
        for (int i = 0; i < 3; ++i) {
            Files.push_back(Dir / names[i]);
            RunCommand(std::string("convert-im6.q16 -size 40x30 ") + specs[i] + " -depth 8 " + Files.back());
        }
    }
    std::string All() const { return Files[0] + " " + Files[1] + " " + Files[2]; }
};

std::string Frame(const ScratchDir& Dir, const std::string& Prefix, int K) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", K);
    return Dir / (Prefix + digits + ".ppm");
}

// The AVI's stream rate and scale and whether each raw frame holds the rows of its picture (bottom row
// first when the header's height is positive), as a RIFF walk reads them.
const char* kAviCheck = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
def ppm(path):
    d = open(path, 'rb').read().split(b'\n', 3)
    w, h = map(int, d[1].split()); px = d[3]
    rows = [px[y*w*3:(y+1)*w*3] for y in range(h)]
    return [b''.join(r[x*3:x*3+3][::-1] for x in range(w)) for r in rows]
rate = scale = height = None; frames = []
def walk(start, end):
    global rate, scale, height
    i = start
    while i + 8 <= end:
        tag, size = data[i:i+4], struct.unpack('<I', data[i+4:i+8])[0]
        if tag in (b'RIFF', b'LIST'): walk(i + 12, i + 8 + size)
        elif tag == b'strh': scale, rate = struct.unpack('<II', data[i+28:i+36])
        elif tag == b'strf': height = struct.unpack('<i', data[i+16:i+20])[0]
        elif tag[2:] in (b'db', b'dc'): frames.append(data[i+8:i+8+size])
        i += 8 + size + (size & 1)
walk(0, len(data))
ok = len(frames) == len(sys.argv) - 2
for f, path in zip(frames, sys.argv[2:]):
    rows = ppm(path)
    if height > 0: rows.reverse()
    ok = ok and f == b''.join(rows)
print('rate=%d scale=%d frames=%s' % (rate, scale, 'equal' if ok else 'differ'))
)";

// A 4 MB tmpfs for one test, filled to the last byte by Fill; Mounted is false where none can be mounted
// (without root), and the tests that need it are skipped.
struct SmallTmpfs {
    ScratchDir Dir{"iecli-tmpfs"};
    const MountedTmpfs Disc{Dir.Path.string(), "4m"};
    bool Mounted() const { return Disc.Mounted; }
    void Fill() const { Status("dd if=/dev/zero of=" + Dir / "fill" + " bs=4k"); }
};

// Files of every kind mio-save writes, made by other tools, and three 160 x 120 pictures to write over
// them (far more than a 16 KB file-size limit lets through).
struct Originals {
    std::vector<std::string> Files, Inputs;
    explicit Originals(const ScratchDir& Dir, const ScratchDir& InputDir) {
        const std::string picture = "-size 120x90 -seed 5 plasma:fractal ";
        RunCommand("convert-im6.q16 " + picture + Dir / "orig.tif");
        RunCommand("convert-im6.q16 " + picture + Dir / "orig.gif");
        RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=120x90:rate=5 -frames:v 3 -c:v rawvideo "
                   "-pix_fmt bgr24 " +
                   Dir / "orig.avi");
        Files = {Dir / "orig.tif", Dir / "orig.gif", Dir / "orig.avi"};
        for (int i = 0; i < 3; ++i) {
            Inputs.push_back(InputDir / ("in" + std::to_string(i) + ".ppm"));
            RunCommand("convert-im6.q16 -size 160x120 -seed " + std::to_string(i) +
                       " plasma:fractal -depth 8 " + Inputs.back());
        }
    }
};

std::string Bytes(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each command that writes over an original (mio-save of every kind, and avi-write when the view is not
// what fails) exits 1 with a message naming the file it stopped at, the original or the picture the view
// could not hold, and leaves the original byte for byte.
void ExpectEachFailsAndKeeps(const std::string& Prefix, const Originals& O, bool AviWrite) {
    struct Case {
        size_t original;
        std::string command;
    };
    const std::string frames = " " + O.Inputs[0] + " " + O.Inputs[1] + " " + O.Inputs[2];
    std::vector<Case> cases = {{0, "mio-save " + O.Files[0] + frames},
                               {1, "mio-save " + O.Files[1] + frames},
                               {2, "mio-save " + O.Files[2] + frames + " --codec raw"},
                               {2, "mio-save " + O.Files[2] + frames + " --codec mjpeg --quality 100"}};
    if (AviWrite) {
        cases.push_back({2, "avi-write " + O.Files[2] + " --codec raw" + frames});
        cases.push_back({2, "avi-write " + O.Files[2] + " --codec mjpeg --quality 100" + frames});
    }
    for (const Case& c : cases) {
        const std::string& original = O.Files[c.original];
        const std::string before = Bytes(original);
        const std::string out =
            RunCommand("{ " + Prefix + Iecli() + " " + c.command + "; echo status=$?; } 2>&1");
        EXPECT_TRUE(Contains(out, "status=1\n")) << c.command << ": " << out;
        EXPECT_TRUE(Contains(out, original) || Contains(out, O.Inputs[0])) << c.command << ": " << out;
        EXPECT_EQ(Bytes(original), before) << c.command;
    }
}

} // namespace

TEST(IecliMio, AWriteThatFailsOnAFullDiscLeavesTheOriginalAndSaysSo) {
    ScratchDir inputs("iecli-mio-full");
    SmallTmpfs disc;
    if (!disc.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const Originals originals(disc.Dir, inputs);
    disc.Fill();
    ExpectEachFailsAndKeeps("", originals, true);
}

// The thumbnail view holds its pictures in a file in the temporary folder: under a file-size limit, or
// with that folder full, the view can't hold them, and nothing is read or written as an empty picture.
// The limit stops avi-write's own file too.
TEST(IecliMio, AViewThatCannotHoldThePicturesWritesAndReadsNothing) {
    ScratchDir d("iecli-mio-store");
    const Originals originals(d, d);
    ExpectEachFailsAndKeeps("trap '' XFSZ; ulimit -f 16; ", originals, true);
    SmallTmpfs temp;
    if (!temp.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    temp.Fill();
    const std::string prefix = "TMPDIR=" + temp.Dir.Path.string() + " ";
    ExpectEachFailsAndKeeps(prefix, originals, false);
    for (const std::string& original : originals.Files) {
        const std::string out =
            RunCommand("{ " + prefix + Iecli() + " mio-load " + original + "; echo status=$?; } 2>&1");
        EXPECT_TRUE(Contains(out, original + " can't be read\n")) << out;
        EXPECT_TRUE(Contains(out, "images=0\n")) << out;
        EXPECT_TRUE(Contains(out, "status=1\n")) << out;
    }
}

TEST(IecliMio, GifFramesKeepTheirDelaysIndicesAndPixelsAndGoBeforeTheSelectedImage) {
    Pictures p;
    const ScratchDir& d = p.Dir;
    for (int i = 0; i < 3; ++i)
        RunCommand("convert-im6.q16 " + p.Files[i] + " " + d / ("p" + std::to_string(i) + ".gif"));
    RunCommand("gifsicle -o " + d / "d.gif" + " --delay 0 " + d / "p0.gif" + " --delay 20 " + d / "p1.gif" +
               " --delay 0 " + d / "p2.gif");
    const std::string out = RunCommand("cd " + d.Path.string() + " && " + Iecli() + " mio-load d.gif --frames f");
    EXPECT_TRUE(Contains(out, "images=3\n"));
    EXPECT_TRUE(Contains(out, "image=0 width=40 height=30 delay=10 gif=0 tiff=0 type=2\n")) << out;
    EXPECT_TRUE(Contains(out, "image=1 width=40 height=30 delay=200 gif=1 tiff=1 type=2\n")) << out;
    EXPECT_TRUE(Contains(out, "image=2 width=40 height=30 delay=200 gif=2 tiff=2 type=2\n")) << out;
    for (int k = 0; k < 3; ++k) {
        const std::string ref = d / ("ref" + std::to_string(k) + ".ppm");
        RunCommand("giftopnm -image=" + std::to_string(k + 1) + " " + d / "d.gif" + " | ppmtoppm > " + ref);
        EXPECT_TRUE(SamePixels(Frame(d, "f", k), ref)) << k;
    }
    const std::string selected = RunCommand(Iecli() + " mio-load " + d / "d.gif" + " --select 2");
    EXPECT_TRUE(Contains(selected, "images=6\n"));
    EXPECT_TRUE(Contains(selected, "image=2 width=40 height=30 delay=10 gif=2 tiff=2 type=2\n")) << selected;
    EXPECT_TRUE(Contains(selected, "image=4 width=40 height=30 delay=200 gif=4 tiff=4 type=2\n")) << selected;
    EXPECT_TRUE(Contains(selected, "image=5 width=8 height=8 ")) << "the old third image follows";
    // Without the LZW decoder the file cannot be read: the abort flag, no images.
    EXPECT_EQ(Status(Iecli() + " --no-lzw-hooks mio-load " + d / "d.gif"), 1);
}

TEST(IecliMio, TiffPagesLastATenthOfASecondAndOtherFilesGiveNothing) {
    Pictures p;
    const ScratchDir& d = p.Dir;
    RunCommand("convert-im6.q16 " + p.All() + " " + d / "three.tif");
    RunCommand("cp " + d / "three.tif" + " " + d / "THREE.TIF");
    for (const char* name : {"three.tif", "THREE.TIF"}) {
        const std::string out = RunCommand(Iecli() + " mio-load " + d / name + " --frames " + d / "t");
        EXPECT_TRUE(Contains(out, "images=3\n")) << name;
        EXPECT_TRUE(Contains(out, "image=2 width=40 height=30 delay=100 gif=2 tiff=2 type=1\n")) << out;
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(SamePixels(Frame(d, "t", k), p.Files[k])) << name << " page " << k;
    }
    RunCommand("convert-im6.q16 " + p.Files[0] + " " + d / "x.png");
    EXPECT_EQ(RunCommand(Iecli() + " mio-load " + d / "x.png"), "images=0\n");
}

TEST(IecliMio, WrittenGifAndTiffHoldEveryImageAndReadBackEqual) {
    Pictures p;
    const ScratchDir& d = p.Dir;
    RunCommand(Iecli() + " mio-save " + d / "o.gif " + p.All() + " --delay 70");
    const std::string info = RunCommand("gifsicle --info " + d / "o.gif");
    EXPECT_TRUE(Contains(info, "3 images"));
    EXPECT_TRUE(Contains(info, "logical screen 40x30"));
    EXPECT_TRUE(Contains(info, "loop forever"));
    size_t delays = 0;
    for (size_t at = info.find("delay 0.07s"); at != std::string::npos; at = info.find("delay 0.07s", at + 1))
        ++delays;
    EXPECT_EQ(delays, 3u) << info;
    RunCommand(Iecli() + " mio-save " + d / "o.tif " + p.All());
    EXPECT_EQ(RunCommand("tiffinfo " + d / "o.tif" + " 2>/dev/null | grep -c 'TIFF Directory'"), "3\n");
    for (const char* name : {"o.gif", "o.tif"}) {
        RunCommand(Iecli() + " mio-load " + d / name + " --frames " + d / "back");
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(SamePixels(Frame(d, "back", k), p.Files[k])) << name << " frame " << k;
    }
    // Writing over an existing file that cannot be read back leaves it alone when the input is missing.
    EXPECT_NE(Status(Iecli() + " mio-save " + d / "o.gif " + d / "missing.ppm"), 0);
    EXPECT_TRUE(Contains(RunCommand("gifsicle --info " + d / "o.gif"), "3 images"));
}

TEST(IecliMio, AviFramesAreWrittenAtTheFirstDelaysRateAndReadBack) {
    Pictures p;
    const ScratchDir& d = p.Dir;
    RunCommand(Iecli() + " mio-save " + d / "o.avi " + p.All() + " --delay 67 --codec raw");
    std::ofstream(d / "check.py") << kAviCheck;
    EXPECT_EQ(RunCommand("python3 " + d / "check.py " + d / "o.avi " + p.All()), "rate=15 scale=1 frames=equal\n");
    const std::string probe =
        RunCommand("ffprobe -v error -count_frames -show_entries stream=nb_read_frames,r_frame_rate " + d / "o.avi");
    EXPECT_TRUE(Contains(probe, "r_frame_rate=15/1")) << probe;
    EXPECT_TRUE(Contains(probe, "nb_read_frames=3")) << probe;
    const std::string out = RunCommand(Iecli() + " mio-load " + d / "o.avi --frames " + d / "v");
    EXPECT_TRUE(Contains(out, "image=2 width=40 height=30 delay=67 gif=2 tiff=2 type=0\n")) << out;
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(SamePixels(Frame(d, "v", k), p.Files[k])) << k;

    RunCommand(Iecli() + " mio-save " + d / "m.avi " + p.All() + " --codec mjpeg --quality 90");
    EXPECT_TRUE(Contains(RunCommand("ffprobe -v error -show_entries stream=codec_name " + d / "m.avi"), "codec_name=mjpeg"));
    EXPECT_EQ(Status(Iecli() + " mio-save " + d / "c.avi " + p.All() + " --codec cancel"), 0);
    EXPECT_FALSE(std::filesystem::exists(d / "c.avi"));
    for (const auto& e : std::filesystem::directory_iterator(d.Path))
        EXPECT_NE(e.path().filename().string().rfind(".c.avi", 0), 0u) << "no temporary file is left";

    // A first delay of 2.5 s rounds to rate 0: rate 1000 and scale 2500 instead (stored as 2 / 5).
    RunCommand(Iecli() + " mio-save " + d / "s.avi " + p.All() + " --delay 2500 --codec raw");
    EXPECT_EQ(RunCommand("python3 " + d / "check.py " + d / "s.avi " + p.All()), "rate=2 scale=5 frames=equal\n");
    EXPECT_TRUE(Contains(RunCommand(Iecli() + " mio-load " + d / "s.avi"), "image=0 width=40 height=30 delay=2500 "));

    // An image of another size is written as the last image of the first size.
    RunCommand("convert-im6.q16 -size 20x10 xc:white -depth 8 " + d / "small.ppm");
    RunCommand(Iecli() + " mio-save " + d / "mix.avi " + p.Files[0] + " " + d / "small.ppm " + p.Files[2] +
               " --codec raw --delay 100");
    EXPECT_EQ(RunCommand("python3 " + d / "check.py " + d / "mix.avi " + p.Files[0] + " " + p.Files[0] + " " +
                         p.Files[2]),
              "rate=10 scale=1 frames=equal\n");
}

TEST(IecliMio, FfmpegsAviLoadsAsItsFrames) {
    ScratchDir d("iecli-mio-ffmpeg");
    RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=15 -frames:v 10 -c:v rawvideo -pix_fmt bgr24 " +
               d / "t.avi");
    RunCommand("ffmpeg -v error -y -i " + d / "t.avi" + " -pix_fmt rgb24 " + d / "ff%03d.ppm");
    const std::string out = RunCommand(Iecli() + " mio-load " + d / "t.avi --frames " + d / "f");
    EXPECT_TRUE(Contains(out, "images=10\n"));
    EXPECT_TRUE(Contains(out, "image=9 width=64 height=48 delay=67 gif=9 tiff=9 type=0\n")) << out;
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(SamePixels(Frame(d, "f", k), Frame(d, "ff", k + 1))) << k;
}

TEST(IecliOpenDialog, ThePreviewPanelDescribesTheSelectedFile) {
    ScratchDir d("iecli-opendlg");
    {
        std::ofstream pbm(d / "p.pbm", std::ios::binary);
        pbm << "P4\n33 10\n" << std::string(50, '\x5a');
    }
    RunCommand("convert-im6.q16 -size 4000x3000 -seed 1 plasma: -quality 80 " + d / "big.jpg");
    RunCommand("convert-im6.q16 -size 50x40 gradient:red-blue -depth 8 -alpha set -channel A -evaluate set 50% "
               "-define png:color-type=6 " + d / "rgba.png");
    RunCommand("convert-im6.q16 -size 40x30 xc:red -depth 8 xc:lime " + d / "two.tif");
    RunCommand("cp " + d / "two.tif " + d / "two.tiff");
    RunCommand("convert-im6.q16 -size 40x30 xc:red " + d / "one.gif");
    RunCommand("convert-im6.q16 -delay 10 -size 40x30 xc:red xc:lime xc:blue " + d / "d.gif");
    RunCommand("convert-im6.q16 -size 30x20 gradient:red-blue -depth 16 " + d / "rgb48.png");
    RunCommand("convert-im6.q16 -size 30x20 gradient:red-blue -depth 16 -alpha set -channel A -evaluate set 50% "
               "-define png:color-type=6 " + d / "rgba64.png");
    // Sizes past 32 bits: a JPEG whose frame header declares 60000 x 60000 (described at that size, decoded
    // at 1/8; zeros after its end make it as long as the reader wants a file of that many pixels to be) and
    // a picture file of 5 GB (a sparse file: a PBM followed by zeros).
    RunCommand("convert-im6.q16 -size 16x16 xc:gray -quality 80 " + d / "huge.jpg");
    RunCommand("python3 -c \"import sys; d = bytearray(open(sys.argv[1], 'rb').read()); i = d.find(b'\\xff\\xc0'); "
               "d[i + 5:i + 9] = bytes([234, 96, 234, 96]); open(sys.argv[1], 'wb').write(d)\" " + d / "huge.jpg");
    std::filesystem::resize_file(d / "huge.jpg", 1 << 20);
    RunCommand("cp " + d / "p.pbm " + d / "big.pbm");
    std::filesystem::resize_file(d / "big.pbm", uintmax_t(5) << 30);
    struct Case {
        std::string args;
        std::vector<std::string> lines;
    } cases[] = {
        {"p.pbm",
         {"view=single", "decoded=33x10", "PicLabel1=33 x 10 pixel", "PicLabel2=2 Colors (1 bit)",
          "InfoLabel2=File: 59 bytes   Mem: 80 bytes"}},
        {"big.jpg",
         {"view=single", "decoded=500x375", "PicLabel1=4000 x 3000 pixel", "PicLabel2=16777216 Colors (24 bit)",
          "   Mem: 35156 Kb"}},
        {"rgba.png", {"view=single", "PicLabel2=16777216 Colors (32 bit)"}},
        {"two.tif", {"view=strip", "decoded=40x30", "PicLabel1=40 x 30 pixel , 2 frames"}},
        {"two.tiff", {"view=single", "PicLabel1=40 x 30 pixel\n"}},
        {"one.gif", {"view=single", "decoded=40x30"}},
        {"d.gif", {"view=strip", "PicLabel1=40 x 30 pixel , 3 frames"}},
        {"--no-lzw-hooks d.gif", {"view=single"}},
        {"big.jpg --unticked", {"view=none", "PicLabel1=4000 x 3000 pixel"}},
        {"rgb48.png", {"PicLabel2=2^48 Colors (48 bit)"}},
        {"rgba64.png", {"PicLabel2=2^64 Colors (64 bit)"}},
        {"huge.jpg", {"decoded=7500x7500", "PicLabel1=60000 x 60000 pixel", "   Mem: 10546875 Kb"}},
        {"big.pbm --unticked", {"InfoLabel2=File: 5242880 Kb   Mem: 80 bytes"}},
        // Clicks in the file list: the panel shows the file clicked last, not the one before it.
        {"p.pbm --click " + d / "big.jpg", {"PicLabel1=4000 x 3000 pixel"}},
        {"big.jpg --click " + d / "one.gif" + " --click " + d / "two.tiff" + " --click " + d / "rgba.png" +
             " --click " + d / "rgb48.png" + " --click " + d / "p.pbm",
         {"PicLabel1=33 x 10 pixel"}},
        // A strip that plays at once has no selected frame: the preview button waits for it to stop.
        {"d.gif --always-animate --preview", {"view=strip", "PreviewFormClosedByEsc=0"}},
        {"one.gif --preview", {"PreviewForm=PreviewForm caption=: " + d / "one.gif" + " client=100x100"}},
    };
    for (const Case& c : cases) {
        const size_t blank = c.args.find(' ');
        const bool global = c.args.rfind("--", 0) == 0;
        const std::string file = global ? c.args.substr(blank + 1) : c.args.substr(0, blank);
        const std::string rest = global || blank == std::string::npos ? "" : c.args.substr(blank);
        const std::string out = RunCommand(Iecli() + (global ? " --no-lzw-hooks" : "") + " opendlg " + d / file + rest);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Contains(out, line)) << c.args << ": " << line << "\n" << out;
        if (c.args == "big.jpg --unticked") EXPECT_FALSE(Contains(out, "decoded=")) << out;
        if (c.args == "d.gif --always-animate --preview") EXPECT_FALSE(Contains(out, "PreviewForm=")) << out;
    }
}

// A file that can't be read, clicked after a picture or selected as the dialog opens, leaves the panel's
// lines empty and its view without a picture, as no file would; what a reader made of a picture cut short
// before it gave up is still shown.
TEST(IecliOpenDialog, AFileThatCannotBeReadLeavesThePanelEmpty) {
    ScratchDir d("iecli-opendlg-unreadable");
    RunCommand("convert-im6.q16 -size 1200x800 -seed 1 plasma: -quality 80 " + d / "a.jpg");
    RunCommand("convert-im6.q16 -size 300x200 xc:red " + d / "b.png");
    RunCommand("convert-im6.q16 -size 40x30 xc:red -depth 8 xc:lime " + d / "two.tif");
    RunCommand("convert-im6.q16 -size 200x150 -seed 2 plasma: " + d / "c.bmp");
    std::ofstream(d / "empty.jpg");
    std::ofstream(d / "empty.avi");
    std::ofstream(d / "notes.png") << "not a picture\n";
    // A TIFF file cut before its first page's pixels, and a bitmap cut half way through its rows.
    std::filesystem::copy_file(d / "two.tif", d / "cut.tif");
    std::filesystem::resize_file(d / "cut.tif", 400);
    std::filesystem::copy_file(d / "c.bmp", d / "half.bmp");
    std::filesystem::resize_file(d / "half.bmp", 45000);
    const std::string nothing = "PicLabel1=\nPicLabel2=\nPicLabel3=\nInfoLabel1=\nInfoLabel2=\n";
    struct Case {
        std::vector<std::string> args; // file names are taken in the folder
        std::string shown;
    } cases[] = {
        {{"a.jpg", "--click", "empty.jpg"}, "view=single\n" + nothing},
        {{"b.png", "--click", "notes.png"}, "view=single\n" + nothing},
        {{"empty.jpg"}, "view=single\n" + nothing},
        {{"a.jpg", "--unticked", "--click", "empty.jpg"}, "view=none\n" + nothing},
        {{"two.tif", "--click", "empty.avi"}, "view=strip\n" + nothing},
        {{"a.jpg", "--click", "cut.tif"}, "view=single\n" + nothing},
        {{"a.jpg", "--click", "half.bmp"}, "view=single\ndecoded=200x150\nPicLabel1=200 x 150 pixel\n"},
    };
    for (const Case& c : cases) {
        std::string args;
        for (const std::string& a : c.args)
            args += " " + (a.rfind("--", 0) == 0 ? a : d / a);
        const std::string out = RunCommand(Iecli() + " opendlg" + args);
        EXPECT_TRUE(Contains(out, c.shown)) << args << "\n" << out;
        if (c.shown.find("decoded=") == std::string::npos)
            EXPECT_FALSE(Contains(out, "decoded=")) << args << "\n" << out;
    }
}

TEST(IecliSaveDialog, TheTypeChangeActsWhileOpenAndAnExistingFileIsAskedFor) {
    ScratchDir d("iecli-savedlg");
    std::ofstream(d / "holiday.jpg") << "x";
    const std::string dir = d.Path.string();
    const std::string no = RunCommand(Iecli() + " savedlg " + dir + " filter=6 name=holiday.png type=3 no ok cancel");
    EXPECT_TRUE(Contains(no, "kind=save\n")) << no;
    EXPECT_TRUE(Contains(no, "field=holiday.jpg\n")) << no;
    EXPECT_TRUE(Contains(no, "asked=" + d / "holiday.jpg" + " already exists. Do you want to replace it?\n")) << no;
    EXPECT_TRUE(Contains(no, "result=0\n")) << no;
    const std::string yes = RunCommand(Iecli() + " savedlg " + dir + " filter=6 name=holiday.png type=3 yes ok");
    EXPECT_TRUE(Contains(yes, "result=1\nFileName=" + d / "holiday.jpg" + "\n")) << yes;
    // A name typed after the type change comes back as it was confirmed; a new one is not asked for.
    const std::string typed = RunCommand(Iecli() + " savedlg " + dir + " type=3 name=my.photo.jpg ok");
    EXPECT_TRUE(Contains(typed, "result=1\nFileName=" + d / "my.photo.jpg" + "\n")) << typed;
    EXPECT_FALSE(Contains(typed, "asked=")) << typed;
}
