// The few Win32 names that callers use directly: integer aliases, handles, MulDiv, ticks, Sleep and the
// handle form of events (implemented by SyncObjs).
#pragma once

#include <cstdint>

using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using BOOL = int32_t;
using HANDLE = void*;
using LPVOID = void*;
using LPCSTR = const char*;
using LPSTR = char*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAX_PATH = 260;
constexpr DWORD PAGE_READWRITE = 0x04; // access to file mappings and memory blocks
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

namespace platform::detail {
// What a HANDLE points to: events, files and file mappings all derive from it, so that CloseHandle
// frees any of them.
class KernelObject {
public:
    virtual ~KernelObject() = default;
};
}  // namespace platform::detail

// a * b / c with a 64-bit product, halves rounded away from zero; -1 when c is 0 or the result does
// not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD GetTickCount();
void Sleep(DWORD ms);
DWORD GetCurrentThreadId();

BOOL CloseHandle(HANDLE h);
HANDLE CreateEvent(void* EventAttributes, BOOL ManualReset, BOOL InitialState, const char* Name);
BOOL SetEvent(HANDLE h);
BOOL ResetEvent(HANDLE h);
// WAIT_OBJECT_0 when signalled (an auto-reset event is reset again), WAIT_TIMEOUT, WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
