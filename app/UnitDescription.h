// Picture descriptions kept inside the image files: the IPTC caption of JPEG files, the description or
// comment field of TIFF, Targa, GIF and PNM files. The caption bar reads them from the parameters of the
// picture just loaded.
#pragma once

#include <cstdint>
#include <string>

class TDarurId;

// The description of the picture at Path, which View has just loaded. For a JPEG file Index receives the
// position of the caption item in the parameters' IPTC list (an empty item is added when there is none);
// for the other groups it is left alone. Files of other formats have no description.
std::string ReadDescription(TDarurId* View, const std::string& Path, int32_t& Index);
