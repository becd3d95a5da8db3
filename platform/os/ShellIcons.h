// The shell's small icons (16 x 16): the system image list that shell items index into. Icons come from
// the desktop's icon theme, a file's through its MIME type in Qt's MIME database; where the theme has
// none (or no GUI application exists yet) a plain folder, page, computer or drive drawn here stands in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::os {

constexpr int32_t kSystemIconSize = 16;
// The first two images are the overlays that mark shared items and links.
constexpr int32_t kShareOverlayIcon = 0;
constexpr int32_t kLinkOverlayIcon = 1;

// The index of the theme icon of that name, added to the list on first use.
int32_t SystemIconIndex(const std::string& IconName);
// The index of a file's icon, from its MIME type (by name only: the file is not read).
int32_t FileIconIndex(const std::string& Path);
int32_t SystemIconCount();
// Image Index as 16 x 16 ARGB pixels, top row first (transparent where the icon does not reach).
std::vector<uint32_t> SystemIconPixels(int32_t Index);
// The MIME type's description and name for a path ("JPEG image", "image/jpeg"), by name only.
void FileTypeOf(const std::string& Path, std::string& Description, std::string& MimeName);

} // namespace platform::os
