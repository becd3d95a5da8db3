/*
 * Implements the Win32 names on POSIX calls. A global memory handle is the address of a heap
 * GlobalBlock, and every call first checks it against a mutex-guarded set of live blocks, so a
 * handle missing from the set is refused and never dereferenced. GlobalBlockOf builds a filled
 * block through alloc, lock, copy and unlock.
 */
#include "platform/rtl/Windows.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * int64_t(b);
    const int64_t divisor = c;
    // Division truncates and the remainder takes the product's sign: 15/2 gives q 7, r 1, and 2·1
    // ≥ 2 makes 8; −15/2 gives q −7, r −1, and the differing signs make −8.
    int64_t q = product / divisor;
    const int64_t r = product % divisor;
    // Halves away from zero: the remainder is at least half the divisor in magnitude.
    if (2 * (r < 0 ? -r : r) >= (divisor < 0 ? -divisor : divisor))
        q += (product < 0) == (divisor < 0) ? 1 : -1;
    // An overflowing quotient such as INT32_MIN·−1/1 also answers −1.
    if (q < INT32_MIN || q > INT32_MAX) return -1;
    return int32_t(q);
}

DWORD GetTickCount() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The DWORD cast keeps the low 32 bits of the millisecond count, which is why it wraps.
    return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void Sleep(DWORD ms) {
    struct timespec ts {
        time_t(ms / 1000), long(ms % 1000) * 1000000L
    };
    // An interrupted nanosleep writes the remaining time into ts, so the loop sleeps only the
    // rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

DWORD GetCurrentThreadId() { return DWORD(::syscall(SYS_gettid)); }

BOOL CloseHandle(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return FALSE;
    // The handle must come from a KernelObject; the virtual destructor frees the derived event,
    // file or mapping.
    delete static_cast<platform::detail::KernelObject*>(h);
    return TRUE;
}

namespace {

struct GlobalBlock {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    int32_t locks = 0;
};

// The live blocks: a handle is accepted only while its block is in this set.
std::mutex gBlocksMutex;
std::unordered_set<GlobalBlock*>& LiveBlocks() {
    static std::unordered_set<GlobalBlock*> blocks;
    return blocks;
}

GlobalBlock* LiveBlock(HGLOBAL Mem) {
    auto* block = static_cast<GlobalBlock*>(Mem);
    return LiveBlocks().count(block) ? block : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, size_t Bytes) {
    auto block = std::make_unique<GlobalBlock>();
    // One byte at least, so that even an empty block has an address to lock.
    block->bytes.reset(new (std::nothrow) uint8_t[Bytes ? Bytes : 1]());
    if (!block->bytes) return nullptr;
    // Records the size asked for, so GlobalSize answers 0 for an empty block despite its one byte.
    block->size = Bytes;
    std::lock_guard lock(gBlocksMutex);
    LiveBlocks().insert(block.get());
    return block.release();
}

void* GlobalLock(HGLOBAL Mem) {
    std::lock_guard lock(gBlocksMutex);
    GlobalBlock* block = LiveBlock(Mem);
    if (!block) return nullptr;
    ++block->locks;
    return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL Mem) {
    std::lock_guard lock(gBlocksMutex);
    GlobalBlock* block = LiveBlock(Mem);
    if (!block || block->locks == 0) return FALSE;
    // Unlocking the last lock answers FALSE, as does a block that was not locked.
    return --block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL Mem) {
    std::lock_guard lock(gBlocksMutex);
    GlobalBlock* block = LiveBlock(Mem);
    return block ? block->size : 0;
}

HGLOBAL platform::detail::GlobalBlockOf(const void* Data, size_t Bytes) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, Bytes);
    if (!mem) return nullptr;
    // The lock only yields the address and is undone at once, leaving the block unlocked for its
    // new holder.
    if (Bytes) std::memcpy(GlobalLock(mem), Data, Bytes);
    GlobalUnlock(mem);
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL Mem) {
    std::unique_ptr<GlobalBlock> block;
    {
        std::lock_guard lock(gBlocksMutex);
        // The unique_ptr frees the block and its bytes only after the mutex is released; an
        // unknown handle is returned unchanged.
        block.reset(LiveBlock(Mem));
        if (!block) return Mem;
        LiveBlocks().erase(block.get());
    }
    return nullptr;
}
