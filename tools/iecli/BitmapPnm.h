// Moving pictures between netpbm files and the library's TIEBitmap for the subcommands: grey files
// become ie8g, colour files ie24RGB; any pixel format is written back as grey or colour samples.
#pragma once

#include <string>

#include "tools/iecli/Ppm.h"

class TBitmap;
class TIEBitmap;

namespace iecli {

void RawToBitmap(const RawImage& raw, TIEBitmap& bitmap);
// ie1g, ie8g and ie16g (high bytes) give one channel, ie8p and ie24RGB three.
RawImage BitmapToRaw(TIEBitmap& bitmap);
void LoadPnmBitmap(const std::string& path, TIEBitmap& bitmap);
void SavePnmBitmap(const std::string& path, TIEBitmap& bitmap);
// A framework bitmap, through a copy.
void SaveTBitmapPnm(const std::string& path, TBitmap* bitmap);

} // namespace iecli
