// Files and memory-mapped views under the Win32 names the image core's temporary storage calls: a file
// handle, a mapping object over it, and views at 64 KB-aligned 64-bit offsets. Views remember their
// length, so UnmapViewOfFile needs only the address; a view stays valid after its mapping and file
// handles are closed. Handles are closed with CloseHandle (Windows.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/Windows.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_WRITE = 0x2;
constexpr DWORD FILE_MAP_READ = 0x4;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;
// Views start at multiples of this.
constexpr DWORD ALLOCATION_GRANULARITY = 65536;

// INVALID_HANDLE_VALUE on failure. Sharing, security and template arguments are accepted and ignored.
HANDLE CreateFileA(const char* FileName, DWORD DesiredAccess, DWORD ShareMode, void* SecurityAttributes,
                   DWORD CreationDisposition, DWORD FlagsAndAttributes, HANDLE TemplateFile);
// Moves the position; the high half of the 64-bit distance in *DistanceToMoveHigh when given (and the
// high half of the new position back in it). INVALID_SET_FILE_POINTER on failure.
DWORD SetFilePointer(HANDLE File, LONG DistanceToMove, LONG* DistanceToMoveHigh, DWORD MoveMethod);
// Makes the current position the end of the file (growing or shrinking it).
BOOL SetEndOfFile(HANDLE File);
// The low half of the size; the high half in *FileSizeHigh when given. INVALID_FILE_SIZE on failure.
DWORD GetFileSize(HANDLE File, DWORD* FileSizeHigh);
BOOL ReadFile(HANDLE File, void* Buffer, DWORD Count, DWORD* Read, void* Overlapped);
BOOL WriteFile(HANDLE File, const void* Buffer, DWORD Count, DWORD* Written, void* Overlapped);

// A mapping of the whole file, grown to the given 64-bit size when that is larger (0, 0: the file's
// size). nullptr when the file is empty and no size is given, or on failure.
HANDLE CreateFileMappingA(HANDLE File, void* Attributes, DWORD Protect, DWORD MaximumSizeHigh,
                          DWORD MaximumSizeLow, const char* Name);
// A view of Bytes bytes (0: to the end of the mapping) at a 64-bit offset that must be a multiple of
// ALLOCATION_GRANULARITY; nullptr otherwise or when the range lies outside the mapping.
void* MapViewOfFile(HANDLE Mapping, DWORD DesiredAccess, DWORD FileOffsetHigh, DWORD FileOffsetLow, size_t Bytes);
// FALSE for an address that is not the start of a view.
BOOL UnmapViewOfFile(const void* BaseAddress);

BOOL DeleteFileA(const char* FileName);
// INVALID_FILE_ATTRIBUTES when the entry cannot be read.
DWORD GetFileAttributesA(const char* FileName);

// The temporary folder ($TMPDIR, else /tmp) with a trailing '/'. Returns the length written, or the
// size needed (with the terminating zero) when BufferLength is too small; 0 on failure.
DWORD GetTempPathA(DWORD BufferLength, char* Buffer);
// Unique == 0: makes a new empty file PATH/PREFIX(first three letters)XXXX.tmp that did not exist and
// returns its number; otherwise only composes the name from Unique. TempFileName holds MAX_PATH bytes.
// 0 on failure.
UINT GetTempFileNameA(const char* PathName, const char* PrefixString, UINT Unique, char* TempFileName);
