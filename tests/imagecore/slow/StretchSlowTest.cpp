// The stretch that fits the slides against ImageMagick's sample on camera-sized pictures.
#include <gtest/gtest.h>

#include <string>

#include "tests/imagecore/ExternalTools.h"

using namespace imagecore_test;

TEST(iestretch, StretchOfCameraSizedPicturesMatchesImageMagicksSample) {
    struct Source {
        int32_t w, h;
    };
    for (Source s : {Source{4000, 3000}, Source{6000, 4000}}) {
        const std::string in = TempPath("stretch_in.ppm");
        ASSERT_EQ(Shell("convert -size " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                        " xc:gray +noise Random -depth 8 " + in),
                  0);
        for (Source d : {Source{1366, 768}, Source{1920, 1080}, Source{333, 200}}) {
            const std::string size = std::to_string(d.w) + "x" + std::to_string(d.h);
            const std::string ours = TempPath("stretch_ours.ppm"), ref = TempPath("stretch_ref.ppm");
            ASSERT_EQ(Shell(Iecli() + " stretch " + in + " " + std::to_string(d.w) + " " +
                            std::to_string(d.h) + " " + ours),
                      0);
            ASSERT_EQ(Shell("convert " + in + " -define sample:offset=0.001 -sample " + size + "! " + ref),
                      0);
            EXPECT_TRUE(SamePixels(ours, ref)) << s.w << "x" << s.h << " -> " << size;
        }
    }
}
