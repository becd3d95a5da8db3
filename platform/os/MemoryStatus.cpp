/*
 * Reports memory figures from /proc/meminfo and hands out anonymous blocks aligned to 2 MB.
 * VirtualAlloc over-maps, trims the block to a large-page boundary, asks for transparent huge
 * pages, and records the block's length in a table under a mutex. VirtualFree accepts only a
 * recorded start address and unmaps exactly that length.
 */
#include "platform/os/MemoryStatus.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

// 2^31 - 1, the largest value a signed 32-bit reader sees as positive.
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
        // Example: "MemTotal:  16318480 kB" gives MemTotal = 16710123520; lines without a name
        // ending in ':' are skipped.
        if (fields >> name >> kb && !name.empty() && name.back() == ':') {
            name.pop_back();
            values[name] = kb * 1024;
        }
    }
    return values;
}

constexpr size_t kLargePage = size_t(2) << 20;

// The blocks VirtualAlloc gave, by address, with their lengths.
struct BlockTable {
    std::mutex mutex;
    std::map<void*, size_t> lengths;
};

BlockTable& Blocks() {
    static BlockTable table;
    return table;
}

}  // namespace

void* VirtualAlloc(void* Address, size_t Size, DWORD, DWORD) {
    // The bound keeps length + kLargePage from overflowing size_t.
    if (Address || Size == 0 || Size > SIZE_MAX - 2 * kLargePage) return nullptr;
    // A block of whole large pages on a large-page boundary: map one large page more and trim both ends.
    const size_t length = (Size + kLargePage - 1) / kLargePage * kLargePage;
    void* raw = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start) ::munmap(raw, aligned - start);
    // The front trim is below one large page, so one page minus it is always left at the tail.
    // Example: a mapping starting 1 MB past a boundary loses 1 MB at each end.
    if (start + kLargePage > aligned) ::munmap(reinterpret_cast<void*>(aligned + length), start + kLargePage - aligned);
    auto* block = reinterpret_cast<void*>(aligned);
    ::madvise(block, length, MADV_HUGEPAGE);
    std::lock_guard<std::mutex> lock(Blocks().mutex);
    Blocks().lengths[block] = length;
    return block;
}

BOOL VirtualFree(void* Address, size_t Size, DWORD FreeType) {
    // Only releasing a whole block is supported; decommitting part of one is refused.
    if (Size != 0 || FreeType != MEM_RELEASE) return FALSE;
    std::lock_guard<std::mutex> lock(Blocks().mutex);
    auto it = Blocks().lengths.find(Address);
    if (it == Blocks().lengths.end()) return FALSE;
    ::munmap(Address, it->second);
    Blocks().lengths.erase(it);
    return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* Buffer) {
    if (!Buffer) return;
    *Buffer = MEMORYSTATUS();
    auto info = MemInfo();
    const uint64_t total = info["MemTotal"];
    if (total == 0) return;
    // Older kernels lack MemAvailable, so MemFree is used instead.
    const uint64_t avail = info.count("MemAvailable") ? info["MemAvailable"] : info["MemFree"];
    const uint64_t swapTotal = info["SwapTotal"];
    const uint64_t swapFree = info["SwapFree"];
    // Example: 16 GB total with 4 GB available gives 75.
    Buffer->dwMemoryLoad = DWORD(avail >= total ? 0 : (total - avail) * 100 / total);
    Buffer->dwTotalPhys = Clamped(total);
    Buffer->dwAvailPhys = Clamped(avail);
    Buffer->dwTotalPageFile = Clamped(total + swapTotal);
    Buffer->dwAvailPageFile = Clamped(avail + swapFree);
    // The address space of the 32-bit program this layer stands in for.
    Buffer->dwTotalVirtual = Clamped(kClamp);
    Buffer->dwAvailVirtual = Clamped(kClamp);
}
