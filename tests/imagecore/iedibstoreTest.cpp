/*
 * Tests for TIEVirtualDIBList, which keeps DIB pictures in blocks of one file-backed mapping. The
 * tests cover block sizes rounded to 64 KB, growth and shrinking of the file, first-fit reuse of
 * deleted blocks, and a cap of ten mapped views that drops the least recently used first. They
 * also check round trips with TIEBitmap and framework bitmaps, lent bitmaps, refusal under a
 * file-size limit, and an external stress run. The helpers fill rows from a formula, compare
 * pixels, read the file size with stat, and count mappings in /proc/self/maps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "imagecore/iebitmap.h"
#include "imagecore/iedibstore.h"
#include "imagecore/iemmf.h"
#include "platform/vcl/Graphics.h"
#include "tests/imagecore/ExternalTools.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/platform/rtl/FileSizeLimit.h"

namespace {

// A picture whose every row byte comes from a formula of its position and a seed.
void FillPattern(TIEBitmap& b, int32_t w, int32_t h, TIEPixelFormat format, int seed) {
    // Keeping the picture in memory makes each GetScanLine a direct row pointer, padding bytes
    // included.
    b.SetLocation(ieMemory);
    b.Allocate(w, h, format);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < b.GetRowLen(); ++i)
            row[i] = uint8_t(i * 31 + y * 7 + seed * 13);
    }
}

bool SamePixels(TIEBitmap& a, TIEBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (!(a.GetPixels(x, y) == b.GetPixels(x, y))) return false;
    return true;
}

int64_t FileBytesOnDisc(const TIEVirtualDIBList& store) {
    struct stat st {};
    // Returns -1 if the file can't be examined.
    return ::stat(store.GetMemoryMapping()->GetFileName().c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// How many mappings of the file the process holds now.
int32_t MappingsOf(const std::string& file) {
    std::ifstream maps("/proc/self/maps");
    int32_t n = 0;
    for (std::string line; std::getline(maps, line);)
        n += line.size() >= file.size() && line.compare(line.size() - file.size(), file.size(), file) == 0;
    return n;
}

} // namespace

TEST(TIEVirtualDIBList, BlocksHoldTheHeaderAndRowsRoundedUpTo64KB) {
    struct Case {
        int32_t w, h, bits, dataSize, blockSize;
    };
    // Each DataSize is a 40-byte header, 8 palette bytes and the padded rows, with the block
    // rounded up to 64 KB. For example, 16x16 1-bit gives 48+16*4=112 in 65536. 21845x1 24-bit
    // gives 48+65536 (65535 padded), which is 65584 and rounds to 131072.
    const Case cases[] = {{16, 16, 1, 112, 65536},
                          {256, 256, 24, 196656, 262144},
                          {0, 0, 24, 48, 65536},
                          {160, 120, 24, 57648, 65536},
                          {21845, 1, 24, 65584, 131072}};
    TIEVirtualDIBList store;
    for (const Case& c : cases) {
        TIEVirtualImageInfo* image = store.AddBlankImage(c.w, c.h, c.bits);
        ASSERT_NE(image, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(image->DataSize, c.dataSize) << c.w << "x" << c.h;
        EXPECT_EQ(image->BlockSize, c.blockSize) << c.w << "x" << c.h;
        EXPECT_EQ(image->Position % 65536, 0u);
        const BITMAPINFOHEADER* h = store.GetImageInfoHeader(image);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->biSize, 40u);
        EXPECT_EQ(h->biWidth, c.w);
        EXPECT_EQ(h->biHeight, c.h);
        EXPECT_EQ(h->biBitCount, c.bits);
        // Every header, 24-bit ones included, is followed by a black and a white entry.
        const auto* colours = reinterpret_cast<const uint8_t*>(h) + 40;
        EXPECT_EQ(std::vector<uint8_t>(colours, colours + 8),
                  (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
        EXPECT_EQ(store.GetImageOriginalWidth(image), c.w);
    }
    // Data that would not fit 32 bits, and what the store does not hold, make no picture.
    EXPECT_EQ(store.AddBlankImage(40000, 40000, 24), nullptr);
    EXPECT_EQ(store.AddBlankImage(-1, 10, 24), nullptr);
    EXPECT_EQ(store.AddBlankImage(10, 10, 7), nullptr);
    // Only the five cases from the table were stored.
    EXPECT_EQ(store.GetImageCount(), 5);
}

TEST(TIEVirtualDIBList, TheGrowthStepFollowsALargeBlockAndTheLastDeleteShrinksTheFile) {
    TIEVirtualDIBList store;
    EXPECT_EQ(store.GetFileSize(), 65536u);
    EXPECT_EQ(FileBytesOnDisc(store), 65536);
    // The 112-byte picture fits in the file's first 64 KB.
    store.AddBlankImage(16, 16, 1);
    EXPECT_EQ(store.GetFileSize(), 65536u);
    TIEVirtualImageInfo* large = store.AddBlankImage(256, 256, 24);
    // After a 262144-byte block, the file grows in steps of that block plus 64 KB.
    EXPECT_EQ(store.GetGrowStep(), 65536 + 262144);
    EXPECT_EQ(store.GetFileSize(), 65536u + 65536 + 262144);
    EXPECT_EQ(FileBytesOnDisc(store), int64_t(store.GetFileSize()));
    EXPECT_EQ(large->Position, 65536u);
    EXPECT_EQ(store.GetNextFree(), 65536u + 262144);
    // The next one grows the file by the step once more.
    store.AddBlankImage(256, 256, 24);
    const uint64_t grown = 65536u + 2 * (65536 + 262144);
    EXPECT_EQ(store.GetFileSize(), grown);
    // Room for five 65536-byte blocks is made in advance, so adding them grows nothing further.
    store.PrepareSpaceFor(160, 120, 24, 5);
    EXPECT_EQ(store.GetFileSize(), grown + 5 * 65536);
    for (int i = 0; i < 5; ++i)
        store.AddBlankImage(160, 120, 24);
    EXPECT_EQ(store.GetFileSize(), grown + 5 * 65536);
    while (store.GetImageCount() > 0)
        store.Delete(store.GetImage(0));
    // Deleting the last picture shrinks the file back to one step and resets the free space.
    EXPECT_EQ(store.GetFileSize(), uint64_t(store.GetGrowStep()));
    EXPECT_EQ(store.GetNextFree(), 0u);
    EXPECT_TRUE(store.GetFreeBlocks().empty());
    EXPECT_EQ(FileBytesOnDisc(store), store.GetGrowStep());
}

TEST(TIEVirtualDIBList, DeletedBlocksAreReusedFirstFitAndSurviveGrowth) {
    TIEVirtualDIBList store;
    TIEVirtualImageInfo* a = store.AddBlankImage(100, 100, 24);
    TIEVirtualImageInfo* b = store.AddBlankImage(100, 100, 24);
    store.AddBlankImage(100, 100, 24);
    // Each 100x100 picture needs 30048 bytes, so each takes a 65536-byte block.
    const uint64_t where = b->Position, next = store.GetNextFree();
    store.Delete(b);
    ASSERT_EQ(store.GetFreeBlocks().size(), 1u);
    // A picture too large for the free block goes to the end and grows the file; the block stays free.
    store.AddBlankImage(300, 300, 24);
    ASSERT_EQ(store.GetFreeBlocks().size(), 1u);
    EXPECT_EQ(store.GetFreeBlocks()[0].Position, where);
    // A 64x64 picture needs 12336 bytes, so it takes the freed block.
    TIEVirtualImageInfo* d = store.AddBlankImage(64, 64, 24);
    EXPECT_EQ(d->Position, where);
    EXPECT_GT(store.GetNextFree(), next);
    EXPECT_TRUE(store.GetFreeBlocks().empty());
    EXPECT_EQ(store.GetImageWidth(a), 100);
    EXPECT_EQ(store.GetImageWidth(d), 64);
}

TEST(TIEVirtualDIBList, AtMostTenViewsAreMappedTheLeastRecentlyUsedGoingFirst) {
    TIEVirtualDIBList store;
    // Room made beforehand: no growth of the file unmaps the views on the way.
    store.PrepareSpaceFor(32, 32, 24, 12);
    std::vector<TIEVirtualImageInfo*> images;
    for (int i = 0; i < 12; ++i)
        images.push_back(store.AddBlankImage(32, 32, 24));
    // Each add maps its picture, so pictures 0 and 1 were evicted first.
    EXPECT_EQ(store.GetMappedCount(), 10);
    EXPECT_EQ(images[1]->View, nullptr);
    EXPECT_NE(images[2]->View, nullptr);
    store.DiscardAll();
    EXPECT_EQ(store.GetMappedCount(), 0);
    for (int i = 0; i < 10; ++i)
        store.MapImage(images[size_t(i)]);
    store.MapImage(images[0]); // already mapped: it becomes the most recently used, nothing is unmapped
    EXPECT_EQ(store.GetMappedCount(), 10);
    EXPECT_NE(images[1]->View, nullptr);
    // Picture 0 was touched last, so picture 1 is now the least recently used and is the one
    // dropped.
    store.MapImage(images[10]);
    EXPECT_EQ(store.GetMappedCount(), 10);
    EXPECT_EQ(images[1]->View, nullptr);
    EXPECT_NE(images[0]->View, nullptr);
    EXPECT_NE(images[10]->View, nullptr);
}

TEST(TIEVirtualDIBList, NeverHoldsMoreThanTenMappingsOfItsFile) {
    TIEVirtualDIBList store;
    const std::string file = store.GetMemoryMapping()->GetFileName();
    int32_t most = 0;
    std::vector<TIEVirtualImageInfo*> images;
    TIEBitmap source, back;
    FillPattern(source, 160, 120, ie24RGB, 1);
    // Mappings are counted after every add and every read-back, so a peak in either phase is
    // caught.
    for (int i = 0; i < 30; ++i) {
        images.push_back(store.AddIEBitmap(&source));
        most = std::max(most, MappingsOf(file));
    }
    for (TIEVirtualImageInfo* image : images) {
        store.CopyToIEBitmap(image, &back);
        most = std::max(most, MappingsOf(file));
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 10);
}

// Rows move in one go between the store and a picture in memory, row by row for a framework bitmap; the
// view shows the same bytes either way.
TEST(TIEVirtualDIBList, PicturesReadBackAsTheyWereAdded) {
    TIEVirtualDIBList store;
    struct Case {
        int32_t w, h;
        TIEPixelFormat format;
    };
    for (const Case& c : {Case{37, 23, ie24RGB}, Case{37, 23, ie1g}, Case{1, 1, ie24RGB}}) {
        TIEBitmap source;
        FillPattern(source, c.w, c.h, c.format, c.w);
        TBitmap sourceFramework;
        source.CopyToTBitmap(&sourceFramework);
        // Each picture is stored twice, once from the TIEBitmap and once from its framework copy.
        for (TIEVirtualImageInfo* image : {store.AddIEBitmap(&source), store.AddBitmap(&sourceFramework)}) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(store.GetImageBitCount(image), c.format == ie1g ? 1 : 24);
            TIEBitmap back;
            store.CopyToIEBitmap(image, &back);
            EXPECT_EQ(back.GetPixelFormat(), c.format);
            EXPECT_TRUE(SamePixels(source, back)) << c.w << "x" << c.h << " " << int(c.format);
            TBitmap framework;
            store.DirectCopyToBitmap(image, &framework);
            TIEBitmap fromFramework;
            fromFramework.CopyFromTBitmap(&framework);
            EXPECT_TRUE(SamePixels(source, fromFramework));
            // Whole bytes of pixels: what a framework bitmap keeps in its rows' padding is its own.
            const size_t used = size_t(c.w) * size_t(source.GetBitCount()) / 8;
            const auto* bits = static_cast<const uint8_t*>(store.GetImageBits(image));
            ASSERT_NE(bits, nullptr);
            // The view stores rows bottom-up, so view row k matches source row h-1-k at the
            // source's row stride.
            for (int32_t k = 0; k < c.h; ++k)
                EXPECT_EQ(std::memcmp(bits + int64_t(k) * source.GetRowLen(), source.GetScanLine(c.h - 1 - k),
                                      used),
                          0)
                    << "the view's row " << k;
        }
    }
}

TEST(TIEVirtualDIBList, ARectangleIsCopiedAndWhatLiesOutsideTheBitmapStaysBlack) {
    TIEBitmap source;
    FillPattern(source, 40, 30, ie24RGB, 2);
    TBitmap framework;
    source.CopyToTBitmap(&framework);
    TIEVirtualDIBList store;
    struct Case {
        int32_t x, y, w, h;
    };
    // The rectangles sit inside, hang over the bottom-right, and hang over the top-left.
    for (const Case& c : {Case{5, 7, 20, 10}, Case{30, 25, 20, 10}, Case{-5, -3, 10, 8}}) {
        TIEVirtualImageInfo* image = store.AddBitmapRect(&framework, c.x, c.y, c.w, c.h);
        ASSERT_NE(image, nullptr);
        TIEBitmap back;
        store.CopyToIEBitmap(image, &back);
        ASSERT_EQ(back.GetWidth(), c.w);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                const int32_t sx = c.x + x, sy = c.y + y;
                const bool inside = sx >= 0 && sy >= 0 && sx < 40 && sy < 30;
                EXPECT_EQ(back.GetPixels(x, y), inside ? source.GetPixels(sx, sy) : TRGB{})
                    << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

TEST(TIEVirtualDIBList, ALentBitmapIsSharedAndFreedAtItsLastRelease) {
    TIEVirtualDIBList store;
    TIEBitmap source;
    FillPattern(source, 20, 10, ie24RGB, 3);
    TIEVirtualImageInfo* image = store.AddIEBitmap(&source);
    TBitmap* first = store.GetBitmap(image);
    TBitmap* second = store.GetBitmap(image);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(image->InUse);
    // Two GetBitmap calls need two releases. After the first, the picture stays in use and remains
    // at index 0 of the release list.
    store.ReleaseBitmap(first, false);
    EXPECT_TRUE(image->InUse);
    EXPECT_EQ(store.BmpToReleaseIndexOf(image), 0);
    store.ReleaseBitmapByImage(image, false);
    EXPECT_FALSE(image->InUse);
    EXPECT_EQ(store.BmpToReleaseIndexOf(image), -1);
    TBitmap stranger;
    store.ReleaseBitmap(&stranger, true); // not lent: nothing happens
    TIEBitmap back;
    store.CopyToIEBitmap(image, &back);
    EXPECT_TRUE(SamePixels(source, back));
}

TEST(TIEVirtualDIBList, WhileLentTheBitmapIsThePicture) {
    TIEVirtualDIBList store;
    TIEBitmap source;
    FillPattern(source, 20, 10, ie24RGB, 4);
    TIEVirtualImageInfo* image = store.AddIEBitmap(&source);
    TBitmap* lent = store.GetBitmap(image);
    // The lent bitmap is the picture itself, so resizing it changes the store's reported size and
    // header.
    lent->SetSize(30, 12);
    static_cast<uint8_t*>(lent->GetScanLine(11))[0] = 99;
    EXPECT_EQ(store.GetImageWidth(image), 30);
    EXPECT_EQ(store.GetImageHeight(image), 12);
    EXPECT_EQ(store.GetImageInfoHeader(image)->biWidth, 30);
    // Rows are bottom-up, so row 11 of 12 is the first row in memory.
    EXPECT_EQ(static_cast<uint8_t*>(store.GetImageBits(image))[0], 99);
    TIEBitmap back;
    store.CopyToIEBitmap(image, &back);
    EXPECT_EQ(back.GetWidth(), 30);
    TBitmap canvas;
    canvas.SetPixelFormat(pf24bit);
    canvas.SetSize(30, 12);
    HDRAWDIB dd = IEDrawDibOpen();
    EXPECT_TRUE(store.RenderTo(image, canvas.GetCanvas(), dd, 0, 0, 30, 12, 0, 0, 30, 12));
    IEDrawDibClose(dd);
    EXPECT_EQ(static_cast<uint8_t*>(canvas.GetScanLine(11))[0], 99);
}

TEST(TIEVirtualDIBList, AChangedResizedBitmapMovesItsPictureToANewBlock) {
    TIEVirtualDIBList store;
    TIEBitmap source;
    FillPattern(source, 20, 10, ie24RGB, 5);
    TIEVirtualImageInfo* image = store.AddIEBitmap(&source);
    // The original width must survive the move to a new block.
    store.SetImageOriginalWidth(image, 2000);
    const uint64_t oldPosition = image->Position;
    TBitmap* lent = store.GetBitmap(image);
    lent->SetSize(300, 300);
    TIEBitmap changed;
    FillPattern(changed, 300, 300, ie24RGB, 6);
    changed.CopyToTBitmap(lent);
    store.ReleaseBitmap(lent, true);
    EXPECT_FALSE(image->InUse);
    EXPECT_NE(image->Position, oldPosition);
    // 300 rows of 900 bytes plus 48 is 270048, which rounds up to 327680.
    EXPECT_EQ(image->BlockSize, 327680);
    EXPECT_EQ(store.GetImageOriginalWidth(image), 2000);
    ASSERT_EQ(store.GetFreeBlocks().size(), 1u);
    EXPECT_EQ(store.GetFreeBlocks()[0].Position, oldPosition);
    TIEBitmap back;
    store.CopyToIEBitmap(image, &back);
    EXPECT_TRUE(SamePixels(changed, back));
}

// Under a file-size limit the file can't grow past its fourth block: the pictures it could not take are
// refused (nil), those it holds keep their records and pixels through every refused growth, and once the
// limit is gone pictures are taken again. A limit below the first block leaves a store without a file,
// which refuses every picture.
TEST(TIEVirtualDIBList, PicturesTheFileCannotTakeAreRefusedAndTheOthersKept) {
    TIEVirtualDIBList store;
    std::vector<TIEBitmap> pictures(8);
    for (size_t i = 0; i < pictures.size(); ++i)
        FillPattern(pictures[i], 100, 100, ie24RGB, int(i));
    std::vector<std::pair<TIEVirtualImageInfo*, size_t>> kept;
    {
        // The limit allows four 65536-byte blocks, and each 100x100 picture needs one.
        FileSizeLimit limit(4 * 65536);
        for (size_t i = 0; i < pictures.size(); ++i)
            if (TIEVirtualImageInfo* image = store.AddIEBitmap(&pictures[i])) kept.emplace_back(image, i);
        // The large request is refused and must not push the file past the limit.
        store.PrepareSpaceFor(100, 100, 24, 100);
        EXPECT_LE(store.GetFileSize(), uint64_t(4 * 65536));
    }
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(store.GetImageCount(), 4);
    for (auto& [image, i] : kept) {
        TIEBitmap back;
        store.CopyToIEBitmap(image, &back);
        EXPECT_TRUE(SamePixels(back, pictures[i])) << i;
    }
    EXPECT_NE(store.AddIEBitmap(&pictures[7]), nullptr);

    std::unique_ptr<TIEVirtualDIBList> fileless;
    {
        // The limit is below the first 64 KB block, so the store is created without a file.
        FileSizeLimit limit(16 * 1024);
        fileless = std::make_unique<TIEVirtualDIBList>();
        EXPECT_EQ(fileless->AddIEBitmap(&pictures[0]), nullptr);
        EXPECT_EQ(fileless->AddIEBitmap(&pictures[1]), nullptr);
        EXPECT_EQ(fileless->GetImageCount(), 0);
    }
}

TEST(TIEVirtualDIBList, AStressRunReadsEveryPictureBackAndLeavesNoFileBehind) {
    // TMPDIR points the tool at this scratch directory, so any file left behind shows up there.
    testpics::ScratchDir temp("dibstore-tmp");
    for (const char* bits : {"24", "1"}) {
        const std::string out =
            testpics::RunCommand("TMPDIR=" + temp.Path.string() + " " + imagecore_test::Iecli() +
                                 " dibstore-stress 300 160 120 " + bits);
        EXPECT_NE(out.find("\nok\n"), std::string::npos) << out;
        const size_t at = out.find("MostMapped=");
        ASSERT_NE(at, std::string::npos);
        // Eleven is the length of "MostMapped=", so the count is read from right after it.
        const int most = std::stoi(out.substr(at + 11));
        EXPECT_GT(most, 0);
        EXPECT_LE(most, 10);
        // The store's file must have been removed when the tool exited.
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path)) << bits;
    }
}
