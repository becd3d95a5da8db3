// AVI files through iecli against ffmpeg and ffprobe: frame counts, frames read in turn and by random
// access in every layout the fixtures hold, the files avi-write makes, and the DIB store's stress run.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/AviFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using avitest::Avi;
using namespace codectest;
using namespace testpics;

namespace {

// ImageMagick's count of differing pixels is 0.
bool SameAsReference(const std::string& a, const std::string& b) {
    return std::system(("compare-im6.q16 -metric AE " + a + " " + b + " null: 2>/dev/null").c_str()) == 0;
}

std::string FfmpegFrame(const std::string& avi, int32_t k, const std::string& out) {
    RunCommand("ffmpeg -v error -y -i " + avi + " -vf 'select=eq(n\\," + std::to_string(k) +
               ")' -frames:v 1 " + out);
    return out;
}

// Count PPM files of plasma pictures, dir/f1.ppm onwards; their names joined with a blank in front of each.
std::string PlasmaFrames(const ScratchDir& dir, int32_t count) {
    std::string names;
    for (int32_t i = 1; i <= count; ++i) {
        const std::string name = dir / ("f" + std::to_string(i) + ".ppm");
        RunCommand("convert -seed " + std::to_string(i) + " -size 67x31 plasma:fractal -depth 8 " + name);
        names += " " + name;
    }
    return names;
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Frames of every fixture that decodes: ffmpeg's own files in their layouts, and the script's.
const char* const kDecodable[] = {"raw24.avi", "pal8.avi",       "odd.avi",  "mjpeg.avi",
                                  "mpeg4.avi", "bottomup24.avi", "rle8.avi", "mjpeg_nodht.avi"};

} // namespace

TEST(IecliAvi, TheScriptsFilesDecodeInFfmpegAsTheScriptMeantThem) {
    for (const char* name : {"bottomup24", "rle8"})
        for (int32_t k = 0; k < 5; ++k) {
            const std::string ref =
                FfmpegFrame(Avi() / (std::string(name) + ".avi"), k, Avi() / "script_ref.ppm");
            EXPECT_TRUE(SameAsReference(ref, Avi() / (std::string(name) + "_" + std::to_string(k) + ".ppm")))
                << name << " frame " << k;
        }
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_TRUE(SameAsReference(FfmpegFrame(Avi() / "mjpeg_nodht.avi", k, Avi() / "nodht.ppm"),
                                    FfmpegFrame(Avi() / "mjpeg_default.avi", k, Avi() / "dht.ppm")))
            << "frame " << k;
}

TEST(IecliAvi, TheFrameCountIsWhatFfprobeCounts) {
    for (const char* name : kDecodable) {
        const std::string file = Avi() / name;
        const std::string counted = Trim(RunCommand("ffprobe -v error -count_frames -select_streams v:0 "
                                                    "-show_entries stream=nb_read_frames -of csv=p=0 " +
                                                    file));
        const std::string info = Iecli("avi-info " + file);
        EXPECT_NE(info.find("AVI_FrameCount=" + counted + "\n"), std::string::npos) << name << ": " << info;
    }
    EXPECT_NE(Iecli("avi-info " + Avi() / "raw24.avi").find("AVI_FrameDelayTime=40\n"), std::string::npos);
    EXPECT_NE(Iecli("avi-info " + Avi() / "mjpeg.avi").find("AVI_FrameDelayTime=66\n"), std::string::npos);
    EXPECT_EQ(IecliStatus("avi-info " + Avi() / "audio.avi"), 1);
}

TEST(IecliAvi, EveryFrameIsThePictureFfmpegDecodes) {
    struct Case {
        const char* name;
        int32_t frame;
    };
    // Frame 3 of the run-length file is a delta frame and frame 7 of the MPEG-4 file follows the key frame
    // at 5: both are read by random access, decoding forward from the key frame before them.
    const Case cases[] = {{"raw24.avi", 3},       {"bottomup24.avi", 3}, {"pal8.avi", 3},
                          {"odd.avi", 3},         {"rle8.avi", 3},       {"mjpeg.avi", 3},
                          {"mjpeg_nodht.avi", 3}, {"mpeg4.avi", 7},      {"mpeg4.avi", 11}};
    for (const Case& c : cases) {
        const std::string ours = Avi() / "ours.ppm";
        ASSERT_EQ(IecliStatus("avi-frame " + Avi() / c.name + " " + std::to_string(c.frame) + " " + ours), 0)
            << c.name;
        EXPECT_TRUE(SameAsReference(ours, FfmpegFrame(Avi() / c.name, c.frame, Avi() / "ref.ppm")))
            << c.name << " frame " << c.frame;
    }
    // Read in turn, every frame of every file loads.
    for (const char* name : kDecodable)
        EXPECT_EQ(IecliStatus("avi-frames " + Avi() / name), 0) << name;
}

TEST(IecliAvi, FramesOutsideTheStreamAndWithoutDecoderFail) {
    for (const char* args : {"raw24.avi -1", "raw24.avi 5", "zzzz.avi 0", "huge.avi 0", "audio.avi 0"})
        EXPECT_EQ(IecliStatus("avi-frame " + Avi() / args + " " + Avi() / "none.ppm"), 1) << args;
    EXPECT_FALSE(std::filesystem::exists(Avi() / "none.ppm"));
}

TEST(IecliAvi, AnUncompressedFileHoldsTheFramesAsGiven) {
    ScratchDir dir("avi-write");
    const std::string frames = PlasmaFrames(dir, 10);
    const std::string out = dir / "o.avi";
    ASSERT_EQ(IecliStatus("avi-write " + out + " --codec raw --rate 15" + frames), 0);
    EXPECT_EQ(RunCommand("ffmpeg -v error -i " + out + " -f null -"), "");
    EXPECT_EQ(RunCommand("ffprobe -v error -count_frames -show_entries "
                         "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames -of csv=p=0 " +
                         out),
              "rawvideo,67,31,bgr24,15/1,10\n");
    RunCommand("ffmpeg -v error -y -i " + out + " " + dir / "x%d.ppm");
    for (int32_t i = 1; i <= 10; ++i) {
        const std::string input = dir / ("f" + std::to_string(i) + ".ppm");
        EXPECT_TRUE(SameAsReference(dir / ("x" + std::to_string(i) + ".ppm"), input))
            << "ffmpeg, frame " << i;
        IecliStatus("avi-frame " + out + " " + std::to_string(i - 1) + " " + dir / "ours.ppm");
        EXPECT_TRUE(SameAsReference(dir / "ours.ppm", input)) << "ours, frame " << i;
    }
}

TEST(IecliAvi, AMotionJpegFileHoldsOneJpegAFrame) {
    ScratchDir dir("avi-mjpeg");
    const std::string frames = PlasmaFrames(dir, 4);
    const std::string out = dir / "m.avi";
    ASSERT_EQ(IecliStatus("avi-write " + out + " --codec mjpeg --quality 90" + frames), 0);
    EXPECT_EQ(
        RunCommand(
            "ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames -of csv=p=0 " +
            out),
        "mjpeg,4\n");
    RunCommand("ffmpeg -v error -y -i " + out + " -c:v copy -f image2 " + dir / "j%d.jpg");
    for (int32_t i = 1; i <= 4; ++i) {
        const std::string jpeg = dir / ("j" + std::to_string(i) + ".jpg"), ours = dir / "ours.ppm";
        ASSERT_EQ(IecliStatus("avi-frame " + out + " " + std::to_string(i - 1) + " " + ours), 0);
        // Each frame is a whole JPEG: ffmpeg's decoder gives our frame exactly, djpeg (its own upsampling
        // of the colour planes) the same picture but for a few levels at colour edges.
        RunCommand("ffmpeg -v error -y -i " + jpeg + " " + dir / "ff.ppm");
        EXPECT_TRUE(SameAsReference(ours, dir / "ff.ppm")) << "frame " << i;
        RunCommand("djpeg -pnm -outfile " + dir / "dj.ppm " + jpeg);
        const double psnr = std::stod(
            RunCommand("compare-im6.q16 -metric PSNR " + dir / "dj.ppm " + ours + " null: 2>&1 || true"));
        EXPECT_GT(psnr, 32) << "frame " << i;
    }
}

TEST(IecliAvi, AFileThatCannotBeMadeIsAClearFailure) {
    ScratchDir dir("avi-nowhere");
    RunCommand("convert -size 8x8 xc:red " + dir / "f.ppm");
    const std::string out = dir / "f.ppm/o.avi";
    EXPECT_EQ(IecliStatus("avi-write " + out + " " + dir / "f.ppm"), 1);
    EXPECT_NE(RunCommand("{ " + testpics::BinDir() + "/iecli avi-write " + out + " " +
                         dir / "f.ppm 2>&1; } || true")
                  .find("unable to create AVI file " + out),
              std::string::npos);
}
