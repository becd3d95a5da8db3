// The memory-status query and blocks of zeroed pages under their Win32 names. Sizes are in bytes, clamped
// to 2^31 - 1 so that callers reading them as signed 32-bit numbers see a large positive value on
// machines with more memory.
#pragma once

#include <cstddef>

#include "platform/rtl/Windows.h"

struct MEMORYSTATUS {
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0;  // percent of physical memory in use
    DWORD dwTotalPhys = 0;
    DWORD dwAvailPhys = 0;
    DWORD dwTotalPageFile = 0;
    DWORD dwAvailPageFile = 0;
    DWORD dwTotalVirtual = 0;
    DWORD dwAvailVirtual = 0;
};

// Fills Buffer; every field stays 0 when the figures cannot be read.
void GlobalMemoryStatus(MEMORYSTATUS* Buffer);

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_RELEASE = 0x8000;

// Size bytes of zeroed, readable and writable pages of our own (Address must be null; the other
// arguments are taken as MEM_COMMIT | MEM_RESERVE and PAGE_READWRITE). Large blocks sit on the system's
// large pages where it has them: filling a fresh block then costs a page fault every 2 MB instead of
// every 4 KB. Null when refused.
void* VirtualAlloc(void* Address, size_t Size, DWORD AllocationType, DWORD Protect);
// Releases a whole block that VirtualAlloc gave (Size 0, MEM_RELEASE); FALSE for anything else.
BOOL VirtualFree(void* Address, size_t Size, DWORD FreeType);
