// The stretch that fits the slides against ImageMagick's sample on camera-sized pictures.
#include <gtest/gtest.h>

#include "tests/imagecore/ExternalTools.h"

using namespace imagecore_test;

TEST(iestretch, StretchOfCameraSizedPicturesMatchesImageMagicksSample) {
    ExpectStretchMatchesImageMagicksSample({{4000, 3000}, {6000, 4000}});
}
