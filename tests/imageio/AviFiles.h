// The AVI files of the AVI tests, made once per test process in a scratch folder: the ones ffmpeg writes
// itself, and the ones avi_fixtures.py builds by hand (with the pictures their frames should show).
#pragma once

#include <string>

#include "tests/imagecore/PictureFiles.h"

namespace avitest {

struct AviFixtures {
    testpics::ScratchDir Dir{"avi"};
    AviFixtures() {
        const std::string ffmpeg = "ffmpeg -v error -y -f lavfi -i ";
        const std::string src = "testsrc=size=64x48:rate=25 -frames:v 5 ";
        testpics::RunCommand(ffmpeg + src + "-c:v rawvideo -pix_fmt bgr24 " + Dir / "raw24.avi");
        testpics::RunCommand(ffmpeg + src + "-c:v rawvideo -pix_fmt pal8 " + Dir / "pal8.avi");
        testpics::RunCommand(ffmpeg + "testsrc=size=65x47:rate=25 -frames:v 5 -c:v rawvideo -pix_fmt bgr24 " +
                             Dir / "odd.avi");
        testpics::RunCommand(ffmpeg + "testsrc=size=64x48:rate=15 -frames:v 5 -c:v mjpeg -q:v 3 " +
                             Dir / "mjpeg.avi");
        testpics::RunCommand(ffmpeg + "testsrc=size=64x48:rate=25 -frames:v 12 -c:v mpeg4 -g 5 " +
                             Dir / "mpeg4.avi");
        testpics::RunCommand(ffmpeg + "sine=d=0.2 -c:a pcm_s16le " + Dir / "audio.avi");
        testpics::RunCommand("python3 " + testpics::SourceDir() + "/tests/imageio/avi_fixtures.py " +
                             Dir.Path.string());
    }
    std::string operator/(const std::string& file) const { return Dir / file; }
};

inline const AviFixtures& Avi() {
    static const AviFixtures fixtures;
    return fixtures;
}

} // namespace avitest
