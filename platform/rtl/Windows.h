// The few Win32 names that callers use directly: integer aliases, handles, MulDiv, ticks, Sleep, the
// handle form of events (implemented by SyncObjs) and the global memory blocks that the clipboard and
// the scanner's containers hand over.
#pragma once

#include <cstddef>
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
using HGLOBAL = void*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAX_PATH = 260;
constexpr DWORD PAGE_READWRITE = 0x04; // access to file mappings and memory blocks
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

namespace platform::detail {
// What a HANDLE points to: events, files and file mappings all derive from it, so that CloseHandle
// frees any of them.
class KernelObject {
  public:
    virtual ~KernelObject() = default;
};
} // namespace platform::detail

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

// Global memory blocks: a block belongs to whoever holds its handle (the clipboard, once it was handed
// over). GlobalAlloc answers nullptr when the memory can't be had; the other calls answer nullptr, 0 or
// FALSE for a handle that is no live block, so a block freed twice is refused rather than corrupting
// memory. Blocks are always zero-filled and never move while locked.
HGLOBAL GlobalAlloc(UINT Flags, size_t Bytes);
// The block's first byte; each call raises the lock count.
void* GlobalLock(HGLOBAL Mem);
// Lowers the lock count; TRUE while the block stays locked.
BOOL GlobalUnlock(HGLOBAL Mem);
// The size asked of GlobalAlloc.
size_t GlobalSize(HGLOBAL Mem);
// nullptr when freed, else the handle.
HGLOBAL GlobalFree(HGLOBAL Mem);

namespace platform::detail {
// A new movable block holding a copy of Bytes bytes at Data; nullptr when the memory can't be had.
HGLOBAL GlobalBlockOf(const void* Data, size_t Bytes);
} // namespace platform::detail
