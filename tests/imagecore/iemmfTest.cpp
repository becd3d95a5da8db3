/*
 * Checks memory-mapped temporary files and the bitmap's file storage. The mapping class creates a
 * file in the temporary folder, maps windows of it and deletes it on release, and its reads and
 * writes reach the same bytes its views show. Bitmaps larger than the free-memory threshold keep
 * their rows in such a file. Two scope helpers lower the reported free memory and point the
 * temporary folder at a fresh folder, then restore both when the test ends. The folder helpers and
 * iecli's alloc report are checked too.
 */
#include "imagecore/iemmf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "platform/rtl/SysUtils.h"
#include "tests/imagecore/ExternalTools.h"

using namespace imagecore_test;

namespace {

// Overrides the free memory the library sees, and resets the override with -1 when the scope ends.
struct FreeMemoryScope {
    explicit FreeMemoryScope(int64_t bytes) { IESetFreeMemoryOverride(bytes); }
    ~FreeMemoryScope() { IESetFreeMemoryOverride(-1); }
};

struct TempPathScope {
    // Swaps the global temporary path for the test's folder and restores the old value when the
    // scope ends.
    explicit TempPathScope(const std::string& path) : old(DefTEMPPATH) { DefTEMPPATH = path; }
    ~TempPathScope() { DefTEMPPATH = old; }
    std::string old;
};

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Opens the file at its end, so tellg gives its length; a file that cannot be opened reports 0.
uint64_t SizeOnDisc(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    return f ? uint64_t(f.tellg()) : 0;
}

std::string Folder(const std::string& name) {
    std::string dir = TempPath(name);
    // Starts each test from an empty folder, removing whatever an earlier run left there.
    Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    return dir;
}

} // namespace

TEST(TIEMemoryMapped, MakesMapsAndDeletesATemporaryFile) {
    TempPathScope scope(Folder("mmf"));
    TIEMemoryMapped m;
    // An empty name asks for a generated file in the temporary folder.
    ASSERT_TRUE(m.AllocateFile("", 200000));
    const std::string name = m.GetFileName();
    EXPECT_EQ(name.rfind(DefTEMPPATH, 0), 0u) << name;
    EXPECT_NE(name.find("dar"), std::string::npos) << name;
    EXPECT_EQ(SizeOnDisc(name), 200000u);
    // The views start at multiples of 64 KB, and the last one ends exactly at the end of the file,
    // 131072 + 68928 = 200000.
    auto* a = static_cast<uint8_t*>(m.Map(0, 100));
    auto* b = static_cast<uint8_t*>(m.Map(65536, 100));
    auto* c = static_cast<uint8_t*>(m.Map(131072, 68928));
    ASSERT_TRUE(a && b && c);
    b[5] = 42;
    m.UnMapAll();
    auto* again = static_cast<uint8_t*>(m.Map(65536, 10));
    // The byte written through the earlier view survives unmapping, so views write through to the
    // file.
    EXPECT_EQ(again[5], 42);
    m.DeAllocate();
    // DeAllocate removes the file as well as the mapping.
    EXPECT_FALSE(Exists(name));
    EXPECT_FALSE(m.IsAllocated());
}

TEST(TIEMemoryMapped, ReadsAndWritesOfTheFileAreWhatItsViewsShow) {
    TempPathScope scope(Folder("mmf_io"));
    TIEMemoryMapped m;
    ASSERT_TRUE(m.AllocateFile("", 3 * 65536));
    auto* view = static_cast<uint8_t*>(m.Map(65536, 65536));
    ASSERT_NE(view, nullptr);
    // Across a page boundary, into a view mapped before and one mapped after.
    std::vector<uint8_t> bytes(6000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 1);
    // The 6000 bytes start at offset 3000 in the mapped view and cross the 4096-byte page
    // boundaries at 4096 and 8192.
    ASSERT_TRUE(m.Write(65536 + 3000, bytes.data(), bytes.size()));
    EXPECT_EQ(std::memcmp(view + 3000, bytes.data(), bytes.size()), 0);
    view[70] = 9;
    uint8_t back = 0;
    // A write through the view is visible to Read at once.
    ASSERT_TRUE(m.Read(65536 + 70, &back, 1));
    EXPECT_EQ(back, 9);
    m.UnMapAll();
    auto* again = static_cast<uint8_t*>(m.Map(65536, 65536));
    EXPECT_EQ(std::memcmp(again + 3000, bytes.data(), bytes.size()), 0);
    // Past the end of the file there is nothing to read.
    EXPECT_FALSE(m.Read(3 * 65536 - 10, bytes.data(), 20));
    m.DeAllocate();
    // Once the file is deallocated, both Read and Write fail.
    EXPECT_FALSE(m.Read(0, &back, 1));
    EXPECT_FALSE(m.Write(0, &back, 1));
}

TEST(TIEMemoryMapped, AnEmptyFileCannotBeMappedAndLeavesNothing) {
    const std::string dir = Folder("mmf_empty");
    TempPathScope scope(dir);
    TIEMemoryMapped m;
    // A zero-size file cannot be mapped, so AllocateFile fails.
    EXPECT_FALSE(m.AllocateFile("", 0));
    // The shell test succeeds only when ls -A lists nothing in the folder.
    EXPECT_EQ(Shell("test -z \"$(ls -A '" + dir + "')\""), 0) << "the placeholder is deleted";
}

TEST(TIEMemoryMapped, FolderHelpers) {
    // An empty path throws Exception, with the message checked below.
    EXPECT_THROW(IEForceDirectories(""), Exception);
    try {
        IEForceDirectories("");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot Create Directory");
    }
    const std::string base = Folder("force");
    // A trailing separator is accepted, and every missing level is created.
    IEForceDirectories(base + "/one/two/");
    EXPECT_TRUE(IEDirectoryExists(base + "/one/two"));
    // Creating folders that already exist does not throw.
    IEForceDirectories(base + "/one/two/");
    EXPECT_TRUE(IEDirectoryExists(base + "/one"));
    EXPECT_FALSE(IEDirectoryExists(base + "/none"));
}

TEST(TIEMemoryMapped, ARelativeFolderWithoutSeparatorLiesInTheCurrentFolder) {
    const std::string base = Folder("relative");
    const auto cwd = std::filesystem::current_path();
    // The bare name has no separator, so it is made relative to the current folder, which is set
    // to the test folder here and restored before the check.
    std::filesystem::current_path(base);
    IEForceDirectories("plain");
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(IEDirectoryExists(base + "/plain"));
}

TEST(TIEBitmapFileStorage, ALargePictureLivesInATemporaryFileWhileAllocated) {
    FreeMemoryScope memory(0); // the threshold becomes 8,388,608 bytes
    TempPathScope scope(Folder("bitmapfile"));
    std::string name;
    {
        TIEBitmap b;
        // 2000 x 1500 x 3 = 9,000,000 bytes, above the 8,388,608-byte threshold, so the rows go to
        // a file.
        ASSERT_TRUE(b.Allocate(2000, 1500, ie24RGB));
        ASSERT_EQ(b.GetLocation(), ieFile);
        name = b.GetMemoryMapping()->GetFileName();
        EXPECT_EQ(SizeOnDisc(name), 9000000u);
        // Each row stores its index in its first four bytes and its index's low byte in its last
        // byte, 5999.
        for (int32_t y = 0; y < 1500; ++y) {
            auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
            std::memset(row, 0, 6000);
            std::memcpy(row, &y, sizeof y);
            row[5999] = uint8_t(y);
        }
        // Reads back rows on both sides of the first 64 KB boundary (rows 10 and 11) and the last
        // row.
        for (int32_t y : {0, 1, 10, 11, 700, 1499}) {
            auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
            int32_t stored;
            std::memcpy(&stored, row, sizeof stored);
            EXPECT_EQ(stored, y);
            EXPECT_EQ(row[5999], uint8_t(y));
        }
        // The file holds the rows top-down; row 10 straddles the first 64 KB boundary.
        std::ifstream f(name, std::ios::binary);
        // Row 11 starts at 11 x 6000 = 66000 in the file, past 65536.
        f.seekg(11 * 6000);
        int32_t first;
        f.read(reinterpret_cast<char*>(&first), sizeof first);
        EXPECT_EQ(first, 11);
        // Neighbouring rows come from the view already mapped, one row length apart.
        auto* row3 = static_cast<uint8_t*>(b.GetScanLine(3));
        EXPECT_EQ(static_cast<uint8_t*>(b.GetScanLine(4)) - row3, 6000);
        TIEBitmap copy;
        copy.SetLocation(ieMemory);
        // Copies into memory storage; row 1499's last byte is the r of pixel 1999, 1499 mod 256 =
        // 219.
        copy.Assign(&b);
        EXPECT_EQ(copy.GetPixels_ie24RGB(1999, 1499).r, uint8_t(1499));
    }
    EXPECT_FALSE(Exists(name)) << "the file goes with the bitmap";
}

TEST(TIEBitmapFileStorage, AnUnusableTemporaryFolderKeepsThePictureInMemory) {
    FreeMemoryScope memory(0);
    const std::string base = Folder("notafolder");
    std::ofstream(base + "/file") << "x";
    TempPathScope scope(base + "/file/sub"); // a path under a regular file can never be made
    TIEBitmap b;
    ASSERT_TRUE(b.Allocate(2000, 1500, ie24RGB));
    // The file cannot be made, so the picture stays in memory despite the threshold.
    EXPECT_EQ(b.GetLocation(), ieMemory);
    b.SetPixels_ie24RGB(1999, 1499, CreateRGB(1, 2, 3));
    EXPECT_EQ(b.GetPixels(1999, 1499), CreateRGB(1, 2, 3));
}

TEST(TIEBitmapFileStorage, ResizeAndLocationChangesKeepThePixels) {
    FreeMemoryScope memory(0);
    TempPathScope scope(Folder("bitmapmove"));
    TIEBitmap b;
    // 1800 x 1700 x 3 = 9,180,000 bytes, which is also above the threshold.
    b.Allocate(1800, 1700, ie24RGB);
    ASSERT_EQ(b.GetLocation(), ieFile);
    b.SetPixels_ie24RGB(17, 1699, CreateRGB(9, 8, 7));
    // Widening keeps the pixel at (17, 1699), and so does moving the picture to memory below.
    b.SetWidth(1900);
    EXPECT_EQ(b.GetPixels(17, 1699), CreateRGB(9, 8, 7));
    b.SetLocation(ieMemory);
    EXPECT_EQ(b.GetLocation(), ieMemory);
    EXPECT_EQ(b.GetPixels(17, 1699), CreateRGB(9, 8, 7));
}

TEST(TIEBitmapFileStorage, IecliAllocReportsTheTemporaryFile) {
    const std::string out = TempPath("alloc.txt");
    // With free memory 0, the alloc command writes its storage kind, file name and size to the
    // output file.
    ASSERT_EQ(Shell(Iecli() + " alloc 2000 1500 24 --free-memory 0 > " + out), 0);
    std::ifstream f(out);
    std::string kind, name;
    uint64_t size = 0;
    f >> kind >> name >> size;
    EXPECT_EQ(kind, "file");
    EXPECT_EQ(size, 9000000u);
    // The command has finished, and its temporary file is gone with it.
    EXPECT_FALSE(Exists(name));
}
