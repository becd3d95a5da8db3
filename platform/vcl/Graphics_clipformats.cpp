// The picture class's table of clipboard formats and the graphic classes they carry.
#include <map>
#include <mutex>

#include "platform/vcl/Graphics.h"

namespace {
std::mutex gMutex;
std::map<uint32_t, TGraphicFactory>& Formats() {
    static std::map<uint32_t, TGraphicFactory> formats;
    return formats;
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
