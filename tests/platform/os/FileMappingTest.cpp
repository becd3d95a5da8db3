/*
 * Exercises the Windows-style file, mapping and temporary-name calls that the platform layer
 * provides on this system. Each test creates its files in a TempDir and opens a handle. It creates
 * a mapping from that handle, maps views at 64 KB aligned offsets and closes in the order the
 * image core's temporary storage uses, then checks the file's bytes through another route. Later
 * tests check that growth allocates disc blocks, that a full tmpfs refuses growth instead of
 * failing on a write, and how the temp path and unique-name helpers behave.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/os/FileMapping.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/MountedTmpfs.h"
#include "tests/platform/rtl/TempDir.h"

namespace {
// Wraps GetTempPathA into a std::string; a zero return, which means failure, fails the test.
std::string TempPath() {
    char buf[MAX_PATH];
    EXPECT_GT(GetTempPathA(MAX_PATH, buf), 0u);
    return buf;
}

// Creates a file of the given 64-bit size the way the image core's temporary storage does.
HANDLE CreateSized(const std::string& name, uint64_t size) {
    // The 64-bit size is split into a low and a high half for SetFilePointer, and SetEndOfFile
    // then cuts or extends the file at that position; for 3 * 65536 + 100 the high half is 0 and
    // the low half is 196708.
    HANDLE f = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
    // A failed create is handed back as is, so callers compare the result against
    // INVALID_HANDLE_VALUE.
    if (f == INVALID_HANDLE_VALUE) return f;
    LONG high = LONG(size >> 32);
    SetFilePointer(f, LONG(uint32_t(size)), &high, FILE_BEGIN);
    SetEndOfFile(f);
    return f;
}
}  // namespace

// The file is three 64 KB granules plus 100 bytes; the view starts at the third granule, offset
// 131072, and spans 65636 bytes, so it ends exactly at the file's last byte, 196707.
TEST(FileMapping, ViewsAtAlignedOffsetsReadAndWriteTheFile) {
    TempDir dir;
    const std::string name = dir / "map.tmp";
    HANDLE f = CreateSized(name, 3 * 65536 + 100);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // high starts at 1, so the check below proves that GetFileSize writes the high half, which is
    // 0 here.
    DWORD high = 1;
    EXPECT_EQ(GetFileSize(f, &high), 3u * 65536 + 100);
    EXPECT_EQ(high, 0u);
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    auto* view = static_cast<uint8_t*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 2 * 65536, 65536 + 100));
    ASSERT_NE(view, nullptr);
    // Offset 65536 + 96 in the view is file byte 131072 + 65632 = 196704, so "tail" fills the last
    // four bytes of the file.
    std::memcpy(view + 65536 + 96, "tail", 4);
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 100, 10), nullptr);          // not 64 KB aligned
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 3 * 65536, 65536), nullptr);  // past the end
    // The view outlives the handles, as the temporary storage expects.
    EXPECT_EQ(CloseHandle(m), TRUE);
    EXPECT_EQ(CloseHandle(f), TRUE);
    // Byte 65536 + 99 is the final 'l' of "tail", still readable through the view after both
    // handles are closed.
    EXPECT_EQ(view[65536 + 99], 'l');
    EXPECT_EQ(UnmapViewOfFile(view), TRUE);
    // A second unmap of the same address fails.
    EXPECT_EQ(UnmapViewOfFile(view), FALSE);
    // 3 * 65536 + 96 = 196704, so the substring from that offset is exactly the four bytes written
    // through the view.
    EXPECT_EQ(dir.Read("map.tmp").substr(3 * 65536 + 96), "tail");
    EXPECT_EQ(DeleteFileA(name.c_str()), TRUE);
    // Once the file is deleted its name no longer resolves, and GetFileAttributesA reports
    // INVALID_FILE_ATTRIBUTES.
    EXPECT_EQ(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FileMapping, SizesBeyondFourGigabytesUseBothHalves) {
    TempDir dir;
    // 4 GiB plus 131072 bytes: the size's high half is 1 and its low half is 2 * 65536.
    const uint64_t size = (uint64_t(1) << 32) + 2 * 65536;
    // Made sparse by hand, so that no disc space is used: growing it through the handle would reserve it.
    ASSERT_EQ(::truncate(dir.Write("big.tmp", "").c_str(), off_t(size)), 0);
    HANDLE f = CreateFileA((dir / "big.tmp").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD high = 0;
    // GetFileSize returns only the low 32 bits, 131072, and writes the high half, 1, through the
    // pointer.
    EXPECT_EQ(GetFileSize(f, &high), 2u * 65536);
    EXPECT_EQ(high, 1u);
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    // High 1 and low 65536 give offset 4 GiB + 65536, so view[65535] is file byte 4 GiB + 131071,
    // the file's last byte.
    auto* view = static_cast<uint8_t*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 1, 65536, 65536));
    ASSERT_NE(view, nullptr);
    view[65535] = 7;
    EXPECT_EQ(UnmapViewOfFile(view), TRUE);
    CloseHandle(m);
    LONG posHigh = 1;
    // Seeking with posHigh 1 and low 131071 lands on that same last byte; the return value is the
    // low half of the new position.
    EXPECT_EQ(SetFilePointer(f, LONG(2 * 65536 - 1), &posHigh, FILE_BEGIN), 2u * 65536 - 1);
    uint8_t byte = 0;
    DWORD read = 0;
    EXPECT_EQ(ReadFile(f, &byte, 1, &read, nullptr), TRUE);
    EXPECT_EQ(read, 1u);
    // Reading the byte back through the handle shows that the write made through the unmapped view
    // reached the file.
    EXPECT_EQ(byte, 7);
    CloseHandle(f);
}

namespace {
// st_blocks counts 512-byte units, so the product is the disc space actually allocated; a failed
// stat gives 0.
uint64_t ReservedBytes(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? uint64_t(st.st_blocks) * 512 : 0;
}

// Probes whether fallocate can allocate 4096 bytes in dir; where it cannot, the growth test has
// nothing to measure and is skipped.
bool CanReserve(const std::string& dir) {
    const std::string probe = dir + "probe";
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT, 0600);
    const bool ok = fd >= 0 && ::fallocate(fd, 0, 0, 4096) == 0;
    // The probe is closed and unlinked whether or not the allocation worked.
    if (fd >= 0) ::close(fd);
    ::unlink(probe.c_str());
    return ok;
}
}  // namespace

// Pixels are written through views: a grown file has its blocks, so that a full disc refuses the growth
// instead of ending the process at the first write to a page it can't back.
TEST(FileMapping, AGrownFileHasItsBlocksAndAFullDiscRefusesTheGrowth) {
    TempDir dir;
    if (!CanReserve(dir.Path())) GTEST_SKIP() << "the temporary folder's file system reserves no blocks";
    HANDLE f = CreateSized(dir / "grown.tmp", 8 * 65536);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // CreateSized has grown the file to 8 * 65536 = 524288 bytes, and at least that much must
    // already be allocated.
    EXPECT_GE(ReservedBytes(dir / "grown.tmp"), 8u * 65536);
    // A mapping size of 16 * 65536 is larger than the file, so creating the mapping grows it, and
    // that growth must allocate blocks too.
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 16 * 65536, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_GE(ReservedBytes(dir / "grown.tmp"), 16u * 65536);
    CloseHandle(m);
    CloseHandle(f);

    // A 1 MB tmpfs holds a 512 KB file but not a 2 MB one.
    const MountedTmpfs disc(dir / "small", "1m");
    if (!disc.Mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
    f = CreateSized(disc.Path + "/a.tmp", 512 * 1024);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LONG high = 0;
    // With high 0 this seeks to 2 MB, past what the 1 MB tmpfs can hold, so SetEndOfFile must
    // fail.
    SetFilePointer(f, 2 * 1024 * 1024, &high, FILE_BEGIN);
    EXPECT_EQ(SetEndOfFile(f), FALSE);
    // Growing through a mapping's size is refused the same way.
    EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 2 * 1024 * 1024, nullptr), nullptr);
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(f, &sizeHigh), 512u * 1024) << "a refused growth leaves the size";
    // Size 0 maps the file at its current 512 KB.
    m = CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    // A view length of 0 covers the whole mapping.
    auto* view = static_cast<uint8_t*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::memset(view, 1, 512 * 1024);  // every page backed: no SIGBUS
    UnmapViewOfFile(view);
    CloseHandle(m);
    CloseHandle(f);
}

TEST(FileMapping, AnEmptyFileCannotBeMapped) {
    TempDir dir;
    HANDLE f = CreateSized(dir / "empty.tmp", 0);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // Besides a mapping of an empty file, creating a file under a folder that doesn't exist and
    // opening a file that doesn't exist must both fail.
    EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    CloseHandle(f);
    EXPECT_EQ(CreateFileA((dir / "no/such.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA((dir / "none.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST(TempFiles, TheTempPathEndsWithASlashAndUniqueNamesAreCreatedAtOnce) {
    const std::string temp = TempPath();
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(DirectoryExists(temp));
    char small[2];
    // A 2-byte buffer is too small, so GetTempPathA returns the length it needs with the
    // terminating null, one more than the path's length.
    EXPECT_EQ(GetTempPathA(2, small), DWORD(temp.size() + 1));
    TempDir dir;
    char a[MAX_PATH], b[MAX_PATH];
    // Unique number 0 makes GetTempFileNameA choose a name and create the file, so two calls must
    // give two different existing files.
    ASSERT_NE(GetTempFileNameA(dir.Path().c_str(), "darurid", 0, a), 0u);
    ASSERT_NE(GetTempFileNameA(dir.Path().c_str(), "darurid", 0, b), 0u);
    EXPECT_STRNE(a, b);
    // Only the first three characters of the prefix appear in the name.
    EXPECT_EQ(ExtractFileName(a).substr(0, 3), "dar");
    EXPECT_EQ(ExtractFilePath(a), dir.Path());
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(FileExists(b));
    // A nonzero unique number is used as given and returned; the name is the prefix, the number in
    // four hex digits and .tmp, and no file is created.
    EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "x", 0x1F, a), 0x1Fu);
    EXPECT_EQ(ExtractFileName(a), "x001F.tmp");
    EXPECT_FALSE(FileExists(a));
    // A folder that doesn't exist makes the call return 0.
    EXPECT_EQ(GetTempFileNameA((dir / "missing").c_str(), "dar", 0, a), 0u);
}
