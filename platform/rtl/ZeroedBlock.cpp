#include "platform/rtl/ZeroedBlock.h"

#include <cstdlib>
#include <utility>

#include <sys/mman.h>

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

TZeroedBlock::TZeroedBlock(size_t Bytes) {
    if (Bytes < kHugePage) {
        bits_ = static_cast<uint8_t*>(std::calloc(Bytes > 0 ? Bytes : 1, 1));
        return;
    }
    if (Bytes > SIZE_MAX - kHugePage) return;
    const size_t length = Bytes + kHugePage;
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    mapping_ = p;
    mapped_ = length;
    bits_ = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1));
    // Only advice: without huge pages the block is faulted in as usual.
    madvise(bits_, length - size_t(bits_ - static_cast<uint8_t*>(p)), MADV_HUGEPAGE);
}

TZeroedBlock::TZeroedBlock(TZeroedBlock&& Other) noexcept
    : bits_(std::exchange(Other.bits_, nullptr)), mapping_(std::exchange(Other.mapping_, nullptr)),
      mapped_(std::exchange(Other.mapped_, 0)) {}

TZeroedBlock& TZeroedBlock::operator=(TZeroedBlock&& Other) noexcept {
    if (this != &Other) {
        reset();
        bits_ = std::exchange(Other.bits_, nullptr);
        mapping_ = std::exchange(Other.mapping_, nullptr);
        mapped_ = std::exchange(Other.mapped_, 0);
    }
    return *this;
}

TZeroedBlock::~TZeroedBlock() { reset(); }

void TZeroedBlock::reset() {
    if (mapping_)
        munmap(mapping_, mapped_);
    else
        std::free(bits_);
    bits_ = nullptr;
    mapping_ = nullptr;
    mapped_ = 0;
}
