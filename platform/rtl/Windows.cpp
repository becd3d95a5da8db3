#include "platform/rtl/Windows.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * int64_t(b);
    const int64_t divisor = c;
    int64_t q = product / divisor;
    const int64_t r = product % divisor;
    // Halves away from zero: the remainder is at least half the divisor in magnitude.
    if (2 * (r < 0 ? -r : r) >= (divisor < 0 ? -divisor : divisor)) q += (product < 0) == (divisor < 0) ? 1 : -1;
    if (q < INT32_MIN || q > INT32_MAX) return -1;
    return int32_t(q);
}

DWORD GetTickCount() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void Sleep(DWORD ms) {
    struct timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

DWORD GetCurrentThreadId() { return DWORD(::syscall(SYS_gettid)); }

BOOL CloseHandle(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return FALSE;
    delete static_cast<platform::detail::KernelObject*>(h);
    return TRUE;
}
