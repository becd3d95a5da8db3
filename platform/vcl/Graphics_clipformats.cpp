// Graphics on the clipboard: the picture class's table of clipboard formats and the graphic classes they
// carry, and the clipboard form of a bitmap, a packed DIB.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"

namespace {
std::mutex gMutex;
std::map<uint32_t, TGraphicFactory>& Formats() {
    static std::map<uint32_t, TGraphicFactory> formats;
    return formats;
}

[[noreturn]] void UnsupportedFormat() { throw EInvalidGraphic("Unsupported clipboard format"); }

// Where a packed DIB's rows start: after the info header, the three masks that follow a 40-byte header
// with bit fields, and the colour table. A block too short for its header gives 0; the bitmap reader
// checks the rest against the block.
uint64_t RowsOffset(const uint8_t* Dib, size_t Size) {
    BITMAPINFOHEADER h;
    if (Size < sizeof h) return 0;
    std::memcpy(&h, Dib, sizeof h);
    uint64_t offset = h.biSize;
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof h) offset += 12;
    const bool indexed = h.biBitCount >= 1 && h.biBitCount <= 8;
    return offset + 4ull * (h.biClrUsed ? h.biClrUsed : indexed ? 1u << h.biBitCount : 0);
}

} // namespace

void TPicture::RegisterClipboardFormat(uint32_t Format, TGraphicFactory Factory) {
    std::lock_guard lock(gMutex);
    Formats()[Format] = std::move(Factory);
}

bool TPicture::SupportsClipboardFormat(uint32_t Format) {
    std::lock_guard lock(gMutex);
    return Formats().count(Format) != 0;
}

TGraphic* TPicture::GraphicForClipboardFormat(uint32_t Format) {
    TGraphicFactory f;
    {
        std::lock_guard lock(gMutex);
        auto it = Formats().find(Format);
        if (it == Formats().end()) return nullptr;
        f = it->second;
    }
    return f ? f() : nullptr;
}

void TGraphic::LoadFromClipboardFormat(UINT, HANDLE, HPALETTE) { UnsupportedFormat(); }

void TGraphic::SaveToClipboardFormat(UINT&, HANDLE&, HPALETTE&) { UnsupportedFormat(); }

// The block is read as a BMP file image behind a file header of our making, so that the bitmap reader's
// checks of the sizes against the data apply to it.
void TBitmap::LoadFromClipboardFormat(UINT AFormat, HANDLE AData, HPALETTE) {
    const auto* dib = AFormat == CF_DIB ? static_cast<const uint8_t*>(GlobalLock(AData)) : nullptr;
    if (!dib) UnsupportedFormat();
    const size_t size = GlobalSize(AData);
    if (size > size_t(INT32_MAX) - sizeof(BITMAPFILEHEADER)) {
        GlobalUnlock(AData);
        throw EInvalidGraphic("Bitmap image is not valid");
    }
    TMemoryStream file;
    const BITMAPFILEHEADER header{0x4D42, uint32_t(sizeof header + size), 0, 0,
                                  uint32_t(sizeof header + std::min<uint64_t>(RowsOffset(dib, size), size))};
    file.WriteBuffer(&header, sizeof header);
    file.WriteBuffer(dib, int32_t(size));
    GlobalUnlock(AData);
    file.SetPosition(0);
    LoadFromStream(&file);
}

void TBitmap::SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette) {
    TMemoryStream file;
    SaveToStream(&file);
    const size_t size = size_t(file.GetSize()) - sizeof(BITMAPFILEHEADER);
    HGLOBAL block = platform::detail::GlobalBlockOf(
        static_cast<const uint8_t*>(file.GetMemory()) + sizeof(BITMAPFILEHEADER), size);
    if (!block) throw EOutOfMemory("Out of memory");
    AFormat = CF_DIB;
    AData = block;
    APalette = nullptr;
}
