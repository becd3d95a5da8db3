// The memory-status query under its Win32 name. Sizes are in bytes, clamped to 2^31 - 1 so that callers
// reading them as signed 32-bit numbers see a large positive value on machines with more memory.
#pragma once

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
