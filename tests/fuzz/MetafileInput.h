// What the metafile player targets share: the frame is read, and a file of the kind the target takes is
// played into a small 24-bit DIB whose size the input's last byte chooses (so that the frame is mapped
// onto sizes of every ratio).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/Gdi.h"

inline int PlayMetafileInput(const uint8_t* data, size_t size, bool enhanced) {
    METAFILEFRAME frame{};
    if (!GetMetafileFrame(data, size, &frame) || frame.enhanced != enhanced) return 0;
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    const int32_t w = 4 + (options & 0x3F), h = 4 + ((options * 7) & 0x3F);
    BITMAPINFO256 bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP bitmap = CreateDIBSection(nullptr, bi.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    const RECT all{0, 0, w, h};
    PlayMetafile(dc, data, size, &all);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return 0;
}
