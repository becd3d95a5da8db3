/*
 * Implements the Win32 file, mapping and temporary-file calls over POSIX descriptors. A handle
 * points at a KernelObject subclass, and each call checks the kind it expects through ObjectOf, so
 * a mapping handle passed to ReadFile simply fails. CreateFileMappingA duplicates the file's
 * descriptor into a MappingObject, which is why a mapping stays usable after its file handle is
 * closed. MapViewOfFile maps through that descriptor and records each view's start and length in a
 * process-wide table; UnmapViewOfFile needs only the start address because it looks the length up
 * there.
 */
#include "platform/os/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace {

class FileObject : public platform::detail::KernelObject {
public:
    explicit FileObject(int fd, bool writable) : fd(fd), writable(writable) {}
    ~FileObject() override { ::close(fd); }
    const int fd;
    const bool writable;
};

// Keeps its own descriptor, so that the mapping outlives the file handle as on the original platform.
class MappingObject : public platform::detail::KernelObject {
public:
    MappingObject(int fd, uint64_t size, bool writable) : fd(fd), size(size), writable(writable) {}
    ~MappingObject() override { ::close(fd); }
    const int fd;
    // The length fixed when the mapping was made; MapViewOfFile checks offsets and lengths against
    // it, not against the file's current size.
    const uint64_t size;
    const bool writable;
};

// Null and INVALID_HANDLE_VALUE give nullptr before the cast; a handle of another kind gives
// nullptr through dynamic_cast.
template <typename T>
T* ObjectOf(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
    return dynamic_cast<T*>(static_cast<platform::detail::KernelObject*>(h));
}

// Start address of every live view and the length it was mapped with, shared by all threads under
// the mutex.
struct ViewTable {
    std::mutex mutex;
    std::map<const void*, size_t> lengths;
};

// A function-local static, built on first use, so views can be mapped during other static
// initialisation.
ViewTable& Views() {
    static ViewTable table;
    return table;
}

// Example: Join(1, 0x10) is 0x100000010.
uint64_t Join(DWORD high, DWORD low) { return uint64_t(high) << 32 | low; }

// Sets a file's size. Growth reserves the new blocks instead of leaving a hole: pixels are written
// through mapped views, and a page of a hole that the full disc can't back would end the process with
// SIGBUS at its first write, where a reserved file fails here and the caller keeps the picture
// elsewhere. File systems without reservation get the hole.
bool Resize(int fd, off_t size) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if (size > st.st_size) {
        // With mode 0, fallocate also extends the file's size, so success needs no ftruncate
        // afterwards.
        if (::fallocate(fd, 0, st.st_size, size - st.st_size) == 0) return true;
        // Only "not supported" falls back to a hole; any other error, such as a full disc, fails
        // here. Shrinking skips straight to ftruncate.
        if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
    }
    return ::ftruncate(fd, size) == 0;
}

int OpenFlags(DWORD access, DWORD disposition) {
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    // Neither GENERIC_READ nor GENERIC_WRITE still opens read-only.
    int flags = write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    case OPEN_EXISTING: return flags;
    // An unknown disposition makes CreateFileA return INVALID_HANDLE_VALUE without touching the
    // disc.
    default: return -1;
    }
}

}  // namespace

HANDLE CreateFileA(const char* FileName, DWORD DesiredAccess, DWORD, void*, DWORD CreationDisposition,
                   DWORD FlagsAndAttributes, HANDLE) {
    const int flags = OpenFlags(DesiredAccess, CreationDisposition);
    if (!FileName || !*FileName || flags < 0) return INVALID_HANDLE_VALUE;
    // The mode matters only when open creates the file, and the process umask still applies to it.
    const mode_t mode = (FlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    const int fd = ::open(FileName, flags | O_CLOEXEC, mode);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    // open accepts a directory when opened read-only, so directories are rejected here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    return static_cast<platform::detail::KernelObject*>(new FileObject(fd, (DesiredAccess & GENERIC_WRITE) != 0));
}

DWORD SetFilePointer(HANDLE File, LONG DistanceToMove, LONG* DistanceToMoveHigh, DWORD MoveMethod) {
    auto* f = ObjectOf<FileObject>(File);
    if (!f || MoveMethod > FILE_END) return INVALID_SET_FILE_POINTER;
    // Without a high half, the low LONG is sign-extended. With one, both halves are joined and
    // read as signed: high -1, low 0xFFFFF000 gives -4096.
    const int64_t distance =
        DistanceToMoveHigh ? int64_t(Join(DWORD(*DistanceToMoveHigh), DWORD(DistanceToMove))) : DistanceToMove;
    const int whence = MoveMethod == FILE_BEGIN ? SEEK_SET : MoveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(f->fd, off_t(distance), whence);
    if (pos < 0) return INVALID_SET_FILE_POINTER;
    // The new position goes back split the same way, high half first.
    if (DistanceToMoveHigh) *DistanceToMoveHigh = LONG(uint64_t(pos) >> 32);
    return DWORD(uint64_t(pos));
}

BOOL SetEndOfFile(HANDLE File) {
    auto* f = ObjectOf<FileObject>(File);
    if (!f) return FALSE;
    // The current position becomes the size; growing goes through Resize, so the new blocks are
    // reserved.
    const off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    return pos >= 0 && Resize(f->fd, pos) ? TRUE : FALSE;
}

DWORD GetFileSize(HANDLE File, DWORD* FileSizeHigh) {
    auto* f = ObjectOf<FileObject>(File);
    struct stat st;
    if (!f || ::fstat(f->fd, &st) != 0) return INVALID_FILE_SIZE;
    if (FileSizeHigh) *FileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
    return DWORD(uint64_t(st.st_size));
}

BOOL ReadFile(HANDLE File, void* Buffer, DWORD Count, DWORD* Read, void*) {
    auto* f = ObjectOf<FileObject>(File);
    // Zeroed first, so a failure reports 0 bytes even if some were read.
    if (Read) *Read = 0;
    if (!f) return FALSE;
    DWORD done = 0;
    while (done < Count) {
        const ssize_t n = ::read(f->fd, static_cast<uint8_t*>(Buffer) + done, Count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FALSE;
        // End of file stops with TRUE and fewer than Count bytes in *Read.
        if (n == 0) break;
        done += DWORD(n);
    }
    if (Read) *Read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE File, const void* Buffer, DWORD Count, DWORD* Written, void*) {
    auto* f = ObjectOf<FileObject>(File);
    if (Written) *Written = 0;
    if (!f) return FALSE;
    DWORD done = 0;
    while (done < Count) {
        const ssize_t n = ::write(f->fd, static_cast<const uint8_t*>(Buffer) + done, Count - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return FALSE;
        done += DWORD(n);
    }
    if (Written) *Written = done;
    return TRUE;
}

HANDLE CreateFileMappingA(HANDLE File, void*, DWORD Protect, DWORD MaximumSizeHigh, DWORD MaximumSizeLow,
                          const char*) {
    auto* f = ObjectOf<FileObject>(File);
    struct stat st;
    if (!f || ::fstat(f->fd, &st) != 0) return nullptr;
    // Any Protect value other than PAGE_READWRITE gives a read-only mapping.
    const bool writable = Protect == PAGE_READWRITE;
    if (writable && !f->writable) return nullptr;
    uint64_t size = Join(MaximumSizeHigh, MaximumSizeLow);
    // Sizes 0, 0 take the file's size; an empty file then has nothing to map and fails.
    if (size == 0) size = uint64_t(st.st_size);
    if (size == 0) return nullptr;
    if (size > uint64_t(st.st_size)) {
        // Only a writable mapping may grow the file, and growth reserves the blocks through
        // Resize.
        if (!writable || !Resize(f->fd, off_t(size))) return nullptr;
    }
    // The mapping's own copy of the descriptor, closed with the MappingObject and independent of
    // the file handle.
    const int fd = ::fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return static_cast<platform::detail::KernelObject*>(new MappingObject(fd, size, writable));
}

void* MapViewOfFile(HANDLE Mapping, DWORD DesiredAccess, DWORD FileOffsetHigh, DWORD FileOffsetLow, size_t Bytes) {
    auto* m = ObjectOf<MappingObject>(Mapping);
    const uint64_t offset = Join(FileOffsetHigh, FileOffsetLow);
    // Example: for a mapping of 0x30000 bytes, offset 0x20000 with Bytes 0 gives a view of 0x10000
    // bytes; Bytes 0x20000 gives nullptr.
    if (!m || offset % ALLOCATION_GRANULARITY != 0 || offset >= m->size) return nullptr;
    if (Bytes == 0) Bytes = size_t(m->size - offset);
    if (Bytes > m->size - offset) return nullptr;
    const bool write = (DesiredAccess & FILE_MAP_WRITE) != 0;
    if (write && !m->writable) return nullptr;
    // MAP_SHARED sends writes through the view to the file. The 64 KB alignment also meets mmap's
    // page-multiple rule for the offset.
    void* view = ::mmap(nullptr, Bytes, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, m->fd, off_t(offset));
    if (view == MAP_FAILED) return nullptr;
    std::lock_guard<std::mutex> lock(Views().mutex);
    Views().lengths[view] = Bytes;
    return view;
}

BOOL UnmapViewOfFile(const void* BaseAddress) {
    std::lock_guard<std::mutex> lock(Views().mutex);
    auto it = Views().lengths.find(BaseAddress);
    if (it == Views().lengths.end()) return FALSE;
    ::munmap(const_cast<void*>(BaseAddress), it->second);
    Views().lengths.erase(it);
    return TRUE;
}

BOOL DeleteFileA(const char* FileName) { return FileName && DeleteFile(FileName) ? TRUE : FALSE; }

DWORD GetFileAttributesA(const char* FileName) {
    const int32_t attr = FileName ? FileGetAttr(FileName) : -1;
    if (attr < 0) return INVALID_FILE_ATTRIBUTES;
    // A result of 0 is reported as FILE_ATTRIBUTE_NORMAL; a negative one as
    // INVALID_FILE_ATTRIBUTES.
    return attr == 0 ? FILE_ATTRIBUTE_NORMAL : DWORD(attr);
}

DWORD GetTempPathA(DWORD BufferLength, char* Buffer) {
    const char* env = std::getenv("TMPDIR");
    // An unset or empty TMPDIR both give /tmp.
    const std::string path = IncludeTrailingPathDelimiter(env && *env ? env : "/tmp");
    // Example: "/tmp/" needs 6 bytes, so a 5-byte or null buffer gets 6 back, while success
    // returns 5.
    if (path.size() + 1 > BufferLength || !Buffer) return DWORD(path.size() + 1);
    std::memcpy(Buffer, path.c_str(), path.size() + 1);
    return DWORD(path.size());
}

UINT GetTempFileNameA(const char* PathName, const char* PrefixString, UINT Unique, char* TempFileName) {
    if (!PathName || !TempFileName) return 0;
    const std::string folder = IncludeTrailingPathDelimiter(PathName);
    const std::string prefix = std::string(PrefixString ? PrefixString : "").substr(0, 3);
    // The number is cut to its low 16 bits and passed to IntToHex with 4 digits.
    auto compose = [&](UINT n) { return folder + prefix + IntToHex(n & 0xFFFF, 4) + ".tmp"; };
    auto deliver = [&](const std::string& name, UINT n) -> UINT {
        if (name.size() >= MAX_PATH) return 0;
        std::memcpy(TempFileName, name.c_str(), name.size() + 1);
        return n;
    };
    // A nonzero Unique only composes the name: nothing is created, and Unique is returned.
    if (Unique != 0) return deliver(compose(Unique), Unique);
    // Numbers 1..65535 from a start that differs between processes and calls.
    const UINT start = (GetTickCount() ^ UINT(::getpid()) * 40503u) & 0xFFFF;
    for (UINT i = 0; i < 0xFFFF; ++i) {
        // Maps to 1..65535 and never 0, which means failure. Example: start 65534 tries 65535,
        // then 1. The 65535 passes try every number once.
        const UINT n = (start + i) % 0xFFFF + 1;
        const std::string name = compose(n);
        if (name.size() >= MAX_PATH) return 0;
        // O_EXCL fails if the name already exists, so the number returned belongs to a file this
        // call created, readable only by its owner.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return deliver(name, n);
        }
        // Any other error, such as a missing folder or no permission, stops at once instead of
        // trying further numbers.
        if (errno != EEXIST) return 0;
    }
    return 0;
}
