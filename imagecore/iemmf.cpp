// Temporary files mapped a view at a time, the free-memory query and the temporary-folder helpers.
#include "imagecore/iemmf.h"

#include <algorithm>
#include <atomic>

#include "imagecore/iedefs.h"
#include "platform/os/FileMapping.h"
#include "platform/os/MemoryStatus.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Windows.h"

namespace {

std::atomic<int64_t> gFreeMemoryOverride{-1};

constexpr const char* kPrefix = "darurid";

// The folder of a new temporary file (made when missing) and a unique name in it; the name service
// leaves an empty placeholder file behind.
std::string UniqueTempName() {
    std::string folder = DefTEMPPATH;
    if (folder.empty()) {
        char buffer[250] = {};
        DWORD n = GetTempPathA(sizeof buffer, buffer);
        if (n == 0 || n >= sizeof buffer) return {};
        folder.assign(buffer, n);
    }
    IEForceDirectories(folder);
    char name[MAX_PATH + 1] = {};
    if (GetTempFileNameA(folder.c_str(), kPrefix, 0, name) == 0) return {};
    return name;
}

// The most one ReadFile or WriteFile is asked to move.
constexpr size_t kMaxTransfer = size_t(1) << 30;

} // namespace

struct TIEMemoryMapped::Mapping {
    static constexpr uint64_t kUnknown = UINT64_MAX;
    HANDLE File = INVALID_HANDLE_VALUE;
    HANDLE Map = nullptr;
    // Where the file's pointer stands, when known: a transfer that continues the last one (the rows after
    // a header) needs no seek.
    uint64_t Pointer = kUnknown;

    // Moves the file's pointer to Offset; false when the file refuses.
    bool SeekTo(uint64_t Offset) {
        if (Pointer == Offset) return true;
        LONG high = LONG(Offset >> 32);
        const bool moved =
            SetFilePointer(File, LONG(uint32_t(Offset)), &high, FILE_BEGIN) == uint32_t(Offset) &&
            uint32_t(high) == uint32_t(Offset >> 32);
        Pointer = moved ? Offset : kUnknown;
        return moved;
    }

    // Moves Bytes at Offset between the file and Buffer through Call (ReadFile or WriteFile), at most
    // kMaxTransfer a call; false unless every byte moved.
    template <typename Byte, typename Call>
    bool Transfer(uint64_t Offset, Byte* Buffer, size_t Bytes, Call call) {
        if (!SeekTo(Offset)) return false;
        while (Bytes > 0) {
            const DWORD count = DWORD(std::min(Bytes, kMaxTransfer));
            DWORD moved = 0;
            if (!call(File, Buffer, count, &moved, nullptr) || moved != count) {
                Pointer = kUnknown;
                return false;
            }
            Pointer += moved;
            Buffer += moved;
            Bytes -= moved;
        }
        return true;
    }
};

TIEMemoryMapped::TIEMemoryMapped() = default;
TIEMemoryMapped::~TIEMemoryMapped() { DeAllocate(); }

bool TIEMemoryMapped::AllocateFile(const std::string& Name, uint64_t Size) {
    std::string name;
    try {
        name = Name.empty() ? UniqueTempName() : Name;
    } catch (const Exception&) {
        return false; // the temporary folder cannot be made: the caller keeps the picture in memory
    }
    if (name.empty()) return false;
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The placeholder made by the name service must not stay behind.
        if (Name.empty()) DeleteFileA(name.c_str());
        return false;
    }
    LONG high = LONG(Size >> 32);
    DWORD sizeHigh = 0;
    bool sized = SetFilePointer(file, LONG(uint32_t(Size)), &high, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                 SetEndOfFile(file) && GetFileSize(file, &sizeHigh) == uint32_t(Size) &&
                 sizeHigh == (Size >> 32);
    HANDLE map =
        sized ? CreateFileMappingA(file, nullptr, PAGE_READWRITE, DWORD(Size >> 32), DWORD(Size), nullptr)
              : nullptr;
    if (!map) {
        CloseHandle(file);
        DeleteFileA(name.c_str());
        return false;
    }
    FileMapping = std::make_unique<Mapping>(Mapping{file, map});
    FileName = name;
    return true;
}

bool TIEMemoryMapped::ReAllocateFile(uint64_t Size) {
    if (!FileMapping) return false;
    if (FileMapping->Map) CloseHandle(FileMapping->Map);
    FileMapping->Map = nullptr;
    FileMapping->Pointer = Mapping::kUnknown;
    LONG high = LONG(Size >> 32);
    const bool resized = SetFilePointer(FileMapping->File, LONG(uint32_t(Size)), &high, FILE_BEGIN) !=
                             INVALID_SET_FILE_POINTER &&
                         SetEndOfFile(FileMapping->File);
    // A refused size leaves the file as it was, and the mapping covers it as before (size 0: the file's).
    FileMapping->Map =
        CreateFileMappingA(FileMapping->File, nullptr, PAGE_READWRITE, resized ? DWORD(Size >> 32) : 0,
                           resized ? DWORD(Size) : 0, nullptr);
    return resized && FileMapping->Map;
}

void* TIEMemoryMapped::Map(uint64_t Offset, uint64_t Size) {
    void* view = nullptr;
    if (FileMapping && FileMapping->Map)
        view = MapViewOfFile(FileMapping->Map, FILE_MAP_ALL_ACCESS, DWORD(Offset >> 32), DWORD(Offset),
                             size_t(Size));
    Views.push_back(view);
    return view;
}

void TIEMemoryMapped::UnMap(void* View) {
    auto it = std::find(Views.begin(), Views.end(), View);
    if (it != Views.end()) Views.erase(it);
    if (View) UnmapViewOfFile(View);
}

bool TIEMemoryMapped::Read(uint64_t Offset, void* Buffer, size_t Bytes) {
    return FileMapping && FileMapping->Transfer(Offset, static_cast<uint8_t*>(Buffer), Bytes, ReadFile);
}

bool TIEMemoryMapped::Write(uint64_t Offset, const void* Buffer, size_t Bytes) {
    return FileMapping &&
           FileMapping->Transfer(Offset, static_cast<const uint8_t*>(Buffer), Bytes, WriteFile);
}

void TIEMemoryMapped::UnMapAll() {
    while (!Views.empty())
        UnMap(Views.back());
}

void TIEMemoryMapped::DeAllocate() {
    if (!FileMapping) return;
    UnMapAll();
    if (FileMapping->Map) CloseHandle(FileMapping->Map);
    CloseHandle(FileMapping->File);
    DeleteFileA(FileName.c_str());
    FileMapping.reset();
    FileName.clear();
}

bool TIEMemoryMapped::IsAllocated() const { return FileMapping && FileMapping->Map; }

int32_t IEGetFreeMemory() {
    int64_t forced = gFreeMemoryOverride.load();
    if (forced >= 0) return int32_t(std::min<int64_t>(forced, 0x7FFFFFFF));
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    return int32_t(std::min<uint64_t>(status.dwAvailPhys, 0x7FFFFFFF));
}

void IESetFreeMemoryOverride(int64_t Bytes) { gFreeMemoryOverride.store(Bytes); }

int64_t IEInMemoryThreshold() {
    const int64_t freeBytes = IEGetFreeMemory();
    return freeBytes == 0 ? 8388608 : freeBytes / 2;
}

bool IEDirectoryExists(const std::string& Path) {
    DWORD attributes = GetFileAttributesA(Path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void IEForceDirectories(const std::string& Path) {
    if (Path.empty()) throw Exception("Cannot Create Directory");
    std::string dir = Path;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir == "/" || IEDirectoryExists(dir)) return;
    size_t slash = dir.find_last_of('/');
    // A relative path without a separator lies in the current folder.
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
    if (parent != dir) IEForceDirectories(parent);
    CreateDir(dir);
}
