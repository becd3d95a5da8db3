// The Qt side of the framework's clipboard: the system clipboard's contents as MIME types and bytes, and
// packed device-independent bitmaps offered to and taken from other programs as images. No Qt type
// crosses this header; everything runs on the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::qt {

struct ClipboardItem {
    std::string MimeType;
    std::vector<uint8_t> Bytes;
};

// Replaces the clipboard's contents with Items. When ImageDib holds a packed DIB that Qt can read, the
// picture is offered as an image as well (Qt then serves PNG, BMP and the other image types).
void SetClipboardContents(const std::vector<ClipboardItem>& Items, const std::vector<uint8_t>& ImageDib);
void ClearClipboard();
bool ClipboardHasMimeType(const std::string& MimeType);
std::vector<uint8_t> ClipboardBytes(const std::string& MimeType);
bool ClipboardHasImage();
// The clipboard's image as a packed 24-bit DIB (40-byte header, bottom-up rows padded to 4 bytes);
// empty when the clipboard holds no image.
std::vector<uint8_t> ClipboardImageAsDib();

// True while the test hooks make the clipboard unavailable (as when another program holds it open).
bool ClipboardOpenRefused();

namespace detail {
void SetClipboardOpenRefused(bool On);
} // namespace detail

} // namespace platform::qt
