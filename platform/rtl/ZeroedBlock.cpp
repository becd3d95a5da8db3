#include "platform/rtl/ZeroedBlock.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct TMapping {
    void* Base = nullptr;
    size_t Length = 0;
};

// Large mappings given back are kept for the next block that fits, as the C library recycles its own
// blocks: a picture made again and again (a frame's snapshot, the next decode target) then costs one
// zeroing pass over memory already in place instead of a fresh mapping each time.
class TMappingCache {
  public:
    // The smallest kept mapping of at least Length bytes. When none is that large, none is taken and all
    // are given back to the system, so that kept memory never adds to a new one's.
    TMapping Take(size_t Length) {
        std::vector<TMapping> dropped;
        TMapping m;
        {
            std::lock_guard<std::mutex> lock(Mutex);
            auto best = Kept.end();
            for (auto it = Kept.begin(); it != Kept.end(); ++it)
                if (it->Length >= Length && (best == Kept.end() || it->Length < best->Length)) best = it;
            if (best == Kept.end()) {
                dropped.swap(Kept);
                KeptBytes = 0;
            } else {
                m = *best;
                Kept.erase(best);
                KeptBytes -= m.Length;
            }
        }
        for (const TMapping& d : dropped)
            munmap(d.Base, d.Length);
        return m;
    }

    void Give(TMapping m) {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            if (Kept.size() < kMaxKept && KeptBytes + m.Length <= kMaxKeptBytes) {
                Kept.push_back(m);
                KeptBytes += m.Length;
                return;
            }
        }
        munmap(m.Base, m.Length);
    }

  private:
    static constexpr size_t kMaxKept = 4;
    static constexpr size_t kMaxKeptBytes = size_t(96) << 20;
    std::mutex Mutex;
    std::vector<TMapping> Kept;
    size_t KeptBytes = 0;
};

// Lives until the process ends, so that blocks freed during its exit can still give their mappings back.
TMappingCache& Cache() {
    static auto* cache = new TMappingCache;
    return *cache;
}

uint8_t* Aligned(void* Base) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(Base) + kHugePage - 1) & ~(kHugePage - 1));
}

} // namespace

TZeroedBlock::TZeroedBlock(size_t Bytes, bool Clear) {
    // Under the address sanitizer every block comes from the C library, so that the sanitizer watches its
    // edges.
    if (Bytes < kHugePage || kAddressSanitizer) {
        const size_t size = Bytes > 0 ? Bytes : 1;
        bits_ = static_cast<uint8_t*>(Clear ? std::calloc(size, 1) : std::malloc(size));
        return;
    }
    if (Bytes > SIZE_MAX - kHugePage) return;
    const size_t length = Bytes + kHugePage;
    if (const TMapping kept = Cache().Take(length); kept.Base) {
        mapping_ = kept.Base;
        mapped_ = kept.Length;
        bits_ = Aligned(kept.Base);
        if (Clear) std::memset(bits_, 0, Bytes);
        return;
    }
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    mapping_ = p;
    mapped_ = length;
    bits_ = Aligned(p);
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
        Cache().Give({mapping_, mapped_});
    else
        std::free(bits_);
    bits_ = nullptr;
    mapping_ = nullptr;
    mapped_ = 0;
}
