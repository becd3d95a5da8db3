// Moving pictures between netpbm files and the library's TIEBitmap for the subcommands: grey files
// become ie8g, colour files ie24RGB; any pixel format is written back as grey or colour samples.
#pragma once

#include <string>

#include "tools/iecli/Ppm.h"

class TBitmap;
class TIEBitmap;

namespace iecli {

// Both a row at a time. Written back, ie1g, ie8g and ie16g (high bytes) give one channel, ie8p and
// ie24RGB three. With Alpha, a PAM's alpha goes into the bitmap's alpha channel, and the picture is
// written as an RGB_ALPHA PAM (alpha 255 where the bitmap has no alpha channel).
void LoadPnmBitmap(const std::string& path, TIEBitmap& bitmap, bool Alpha = false);
void SavePnmBitmap(const std::string& path, TIEBitmap& bitmap, bool Alpha = false);
// A framework bitmap, through a copy.
void SaveTBitmapPnm(const std::string& path, TBitmap* bitmap);

} // namespace iecli
