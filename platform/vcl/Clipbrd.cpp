#include "platform/vcl/Clipbrd.h"

#include <mutex>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace {
std::mutex gMutex;
std::vector<std::string> gNames; // format 0xC000 + i
constexpr uint32_t kFirstFormat = 0xC000;
} // namespace

uint32_t RegisterClipboardFormat(const std::string& Name) {
    if (Name.empty()) return 0;
    std::lock_guard lock(gMutex);
    for (size_t i = 0; i < gNames.size(); ++i)
        if (SameText(gNames[i], Name)) return kFirstFormat + static_cast<uint32_t>(i);
    gNames.push_back(Name);
    return kFirstFormat + static_cast<uint32_t>(gNames.size() - 1);
}

std::string GetClipboardFormatName(uint32_t Format) {
    std::lock_guard lock(gMutex);
    if (Format < kFirstFormat || Format - kFirstFormat >= gNames.size()) return {};
    return gNames[Format - kFirstFormat];
}
