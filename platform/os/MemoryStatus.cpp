#include "platform/os/MemoryStatus.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr uint64_t kClamp = 0x7FFFFFFF;

DWORD Clamped(uint64_t bytes) { return DWORD(bytes > kClamp ? kClamp : bytes); }

// The figures of /proc/meminfo in bytes, by name.
std::map<std::string, uint64_t> MemInfo() {
    std::map<std::string, uint64_t> values;
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        uint64_t kb = 0;
        if (fields >> name >> kb && !name.empty() && name.back() == ':') {
            name.pop_back();
            values[name] = kb * 1024;
        }
    }
    return values;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* Buffer) {
    if (!Buffer) return;
    *Buffer = MEMORYSTATUS();
    auto info = MemInfo();
    const uint64_t total = info["MemTotal"];
    if (total == 0) return;
    const uint64_t avail = info.count("MemAvailable") ? info["MemAvailable"] : info["MemFree"];
    const uint64_t swapTotal = info["SwapTotal"];
    const uint64_t swapFree = info["SwapFree"];
    Buffer->dwMemoryLoad = DWORD(avail >= total ? 0 : (total - avail) * 100 / total);
    Buffer->dwTotalPhys = Clamped(total);
    Buffer->dwAvailPhys = Clamped(avail);
    Buffer->dwTotalPageFile = Clamped(total + swapTotal);
    Buffer->dwAvailPageFile = Clamped(avail + swapFree);
    // The address space of the 32-bit program this layer stands in for.
    Buffer->dwTotalVirtual = Clamped(kClamp);
    Buffer->dwAvailVirtual = Clamped(kClamp);
}
