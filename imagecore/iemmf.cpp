// Temporary files mapped a view at a time, the free-memory query and the temporary-folder helpers.
#include "imagecore/iemmf.h"

#include <atomic>

#include "platform/rtl/SysUtils.h"

namespace {
std::atomic<int64_t> gFreeMemoryOverride{-1};
}

struct TIEMemoryMapped::Mapping {};

TIEMemoryMapped::TIEMemoryMapped() = default;
TIEMemoryMapped::~TIEMemoryMapped() { DeAllocate(); }

// TODO: the file mapping itself, over the platform's temporary files and mapped views.
bool TIEMemoryMapped::AllocateFile(const std::string&, uint64_t) { return false; }
void TIEMemoryMapped::ReAllocateFile(uint64_t) {}
void* TIEMemoryMapped::Map(uint64_t, uint64_t) { return nullptr; }
void TIEMemoryMapped::UnMap(void*) {}
void TIEMemoryMapped::UnMapAll() {}
void TIEMemoryMapped::DeAllocate() {}
bool TIEMemoryMapped::IsAllocated() const { return false; }

int32_t IEGetFreeMemory() {
    int64_t forced = gFreeMemoryOverride.load();
    if (forced >= 0) return int32_t(std::min<int64_t>(forced, 0x7FFFFFFF));
    return 0;
}

void IESetFreeMemoryOverride(int64_t Bytes) { gFreeMemoryOverride.store(Bytes); }

bool IEDirectoryExists(const std::string&) { return false; }

void IEForceDirectories(const std::string& Path) {
    if (Path.empty()) throw Exception("Cannot Create Directory");
}
