// Page operations on TIFFs built byte by byte: counting, deleting, extracting and inserting pages, the
// IFDs that go along and the pointers that are left out, both byte orders, and the component's file forms
// (a file written over is replaced only on success).
#include <gtest/gtest.h>

#include "imageio/DarurIdIO.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/TiffFiles.h"

using namespace codectest;
using namespace tifftest;

namespace {

// Pages of widths 3, 4 and 5, each a grey ramp, the last with two strips.
std::vector<TinyPage> ThreePages(bool intel = true) {
    std::vector<TinyPage> pages;
    for (uint32_t w = 3; w <= 5; ++w) {
        Bytes data;
        for (uint32_t i = 0; i < w * 2; ++i)
            data.push_back(uint8_t(w * 10 + i));
        TinyPage p = Page(w, 2, 8, 1, 1, data, 1, intel);
        p.Text(270, "page " + std::to_string(w));
        if (w == 5) {
            p.Strips = {Bytes(data.begin(), data.begin() + 5), Bytes(data.begin() + 5, data.end())};
            p.Long(278, {1});
        }
        pages.push_back(p);
    }
    return pages;
}

// Width and first row of every page, as our reader sees them.
std::vector<std::pair<int32_t, Bytes>> Pages(const Bytes& file) {
    std::vector<std::pair<int32_t, Bytes>> out;
    for (int32_t i = 0;; ++i) {
        Read r(file, i);
        if (r.Aborting) break;
        Bytes row;
        for (int32_t x = 0; x < r.Bitmap.GetWidth(); ++x)
            row.push_back(r.Bitmap.GetPixels(x, 1).r);
        out.emplace_back(r.Bitmap.GetWidth(), row);
    }
    return out;
}

Bytes Written(const std::function<void(TMemoryStream& out)>& f) {
    TMemoryStream out;
    f(out);
    return Contents(out);
}

} // namespace

TEST(TiffPages, CountDeleteAndExtract) {
    const Bytes file = Build(ThreePages());
    const auto original = Pages(file);
    ASSERT_EQ(original.size(), 3u);
    TMemoryStream s;
    Fill(s, file);
    EXPECT_EQ(_EnumTIFFImStream(&s), 3);
    TMemoryStream png;
    Fill(png, {0x89, 'P', 'N', 'G', 13, 10, 26, 10});
    EXPECT_EQ(_EnumTIFFImStream(&png), 0);
    // Deleting page 1 leaves pages 0 and 2 as they were; an index past the pages keeps them all.
    Fill(s, file);
    EXPECT_EQ(_DeleteTIFFImStream(&s, 1), 3);
    EXPECT_EQ(Pages(Contents(s)), (std::vector{original[0], original[2]}));
    Fill(s, file);
    EXPECT_EQ(_DeleteTIFFImStream(&s, 5), 3);
    EXPECT_EQ(Pages(Contents(s)), original);
    // Extracting page 2 (two strips, its texts at offsets) gives a one-page TIFF of it.
    Fill(s, file);
    const Bytes one = Written([&](TMemoryStream& out) { _ExtractTIFFImStream(&s, 2, &out); });
    EXPECT_EQ(Pages(one), (std::vector{original[2]}));
    EXPECT_EQ(Read(one).Params.TIFF_ImageDescription, "page 5");
    // Outside the pages: a valid, empty TIFF.
    const Bytes none = Written([&](TMemoryStream& out) { _ExtractTIFFImStream(&s, 3, &out); });
    EXPECT_EQ(none, (Bytes{'I', 'I', 42, 0, 0, 0, 0, 0}));
}

TEST(TiffPages, InsertAtEveryPlace) {
    const Bytes file = Build(ThreePages());
    const Bytes inserting = Build({Page(6, 2, 8, 1, 1, Bytes(12, 60)), Page(7, 2, 8, 1, 1, Bytes(14, 70))});
    const auto source = Pages(file), added = Pages(inserting);
    ASSERT_EQ(added.size(), 2u);
    const struct {
        int32_t index;
        std::vector<std::pair<int32_t, Bytes>> expected;
    } cases[] = {
        {0, {added[0], added[1], source[0], source[1], source[2]}},
        {3, {source[0], source[1], source[2], added[0], added[1]}},
        {4, {source[0], source[1], source[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TMemoryStream a, b;
        Fill(a, file);
        Fill(b, inserting);
        const Bytes merged = Written([&](TMemoryStream& out) { _InsertTIFFImStream(&a, &b, c.index, &out); });
        EXPECT_EQ(Pages(merged), c.expected);
    }
}

TEST(TiffPages, ByteOrderIsKeptAndNotMixed) {
    const Bytes motorola = Build(ThreePages(false));
    TMemoryStream s;
    Fill(s, motorola);
    const Bytes one = Written([&](TMemoryStream& out) { _ExtractTIFFImStream(&s, 1, &out); });
    ASSERT_EQ(one[0], 'M');
    EXPECT_EQ(Pages(one), (std::vector{Pages(motorola)[1]}));
    // Merging files of different byte orders is refused: nothing is written.
    TMemoryStream intel;
    Fill(intel, Build(ThreePages()));
    Fill(s, motorola);
    const Bytes mixed = Written([&](TMemoryStream& out) { _InsertTIFFImStream(&intel, &s, 0, &out); });
    EXPECT_TRUE(mixed.empty());
}

TEST(TiffPages, PointersAreCarriedOrLeftOut) {
    // A page with an EXIF IFD, a sub-IFD pointer and an old-style JPEG pointer; its one strip offset is
    // held in the entry and must come out there with its new value.
    TinyPage page = Page(2, 1, 8, 1, 1, {7, 9});
    page.Long(34665, {0}).Long(330, {8}).Long(513, {8}).Long(514, {2});
    TinyPage exif;
    exif.Rational(33434, 1, 125).Text(37520, "77");
    std::vector<size_t> ifds;
    Build({page, exif}, {-1, -1}, &ifds);
    page.Long(34665, {uint32_t(ifds[1])});
    TMemoryStream s;
    Fill(s, Build({page, exif}, {-1, -1}));
    // Copy the page after 1000 bytes of another page so that every offset moves.
    TinyPage big = Page(1000, 1, 8, 1, 1, Bytes(1000, 1));
    TMemoryStream front;
    Fill(front, Build({big}));
    const Bytes merged = Written([&](TMemoryStream& out) { _InsertTIFFImStream(&front, &s, 1, &out); });
    TMemoryStream m;
    Fill(m, merged);
    TIETifTagsReader r(&m, 1);
    EXPECT_FALSE(r.TagExists(330));
    EXPECT_FALSE(r.TagExists(513));
    EXPECT_FALSE(r.TagExists(514));
    EXPECT_EQ(r.TagLength(273), 1);
    Read copy(merged, 1);
    ASSERT_FALSE(copy.Aborting);
    EXPECT_EQ(copy.Bitmap.GetPixels(1, 0).r, 9);
    EXPECT_DOUBLE_EQ(copy.Params.EXIF_ExposureTime, 0.008);
    EXPECT_EQ(copy.Params.EXIF_SubsecTime, "77");
}

TEST(TiffPages, LoopsAndValuesPastTheEnd) {
    // A chain that comes back to its first IFD, and a value that runs past the file: the copy ends, the
    // value is left out.
    std::vector<TinyPage> pages = ThreePages();
    pages[1].Raw(305, ASCII, 500000, Bytes{'x', 'y', 'z', 'w', 'v'});
    const Bytes file = Build(pages, {1, 2, 0});
    TMemoryStream s;
    Fill(s, file);
    EXPECT_EQ(_EnumTIFFImStream(&s), 3);
    Fill(s, file);
    EXPECT_EQ(_DeleteTIFFImStream(&s, 0), 3);
    TMemoryStream out;
    Fill(out, Contents(s));
    TIETifTagsReader r(&out, 0);
    EXPECT_EQ(r.GetInteger(256), 4);
    EXPECT_FALSE(r.TagExists(305));
    EXPECT_EQ(r.GetImageCount(), 2);
}

TEST(TiffPages, ArraysOfAnotherTypeAreWrittenAsLong) {
    // StripByteCounts of a type that holds no integers (found by fuzzing: written back as LONGs into a
    // buffer sized for the old type) count as missing: each strip runs to the next one or to the end, and
    // the copy's counts are LONGs of what was copied.
    TinyPage p = Page(2, 2, 8, 1, 1, {});
    p.Strips = {Bytes{1, 2}, Bytes{3, 4}};
    p.Long(273, {8, 10}).Long(278, {1}).Raw(279, 99, 2, Bytes{2, 0, 0, 0, 2, 0, 0, 0});
    TMemoryStream s;
    Fill(s, Build({p}));
    const Bytes copy = Written([&](TMemoryStream& out) { _ExtractTIFFImStream(&s, 0, &out); });
    TMemoryStream c;
    Fill(c, copy);
    TIETifTagsReader r(&c, 0);
    EXPECT_EQ(r.TagLength(279), 2);
    EXPECT_EQ(r.GetIntegerIndexed(279, 0), 2);
    EXPECT_GE(r.GetIntegerIndexed(279, 1), 2);
    Read back(copy);
    ASSERT_FALSE(back.Aborting);
    EXPECT_EQ(back.Bitmap.GetPixels(1, 1).r, 4);
}

TEST(TiffPages, FileFormsReplaceTheirTargetOnlyOnSuccess) {
    testpics::ScratchDir dir("tiff-pages");
    const std::string three = dir / "three.tif", other = dir / "other.tif";
    WriteBytes(three, Build(ThreePages()));
    const auto original = Pages(ReadBytes(three));
    EXPECT_EQ(EnumTIFFIm(three), 3);
    EXPECT_THROW(EnumTIFFIm(dir / "missing.tif"), Exception);
    EXPECT_THROW(DeleteTIFFIm(dir / "missing.tif", 0), Exception);
    // The destination may be the source.
    ExtractTIFFImageFile(three, other, 1);
    EXPECT_EQ(Pages(ReadBytes(other)), (std::vector{original[1]}));
    InsertTIFFImageFile(three, other, other, 0);
    EXPECT_EQ(Pages(ReadBytes(other)).size(), 4u);
    EXPECT_EQ(DeleteTIFFIm(other, 0), 4);
    EXPECT_EQ(Pages(ReadBytes(other)), original);
    // Not a TIFF: nothing is written over it.
    WriteBytes(other, {'n', 'o', 't'});
    EXPECT_EQ(DeleteTIFFIm(other, 0), 0);
    EXPECT_EQ(ReadBytes(other), (Bytes{'n', 'o', 't'}));
}

TEST(TiffPages, TheComponentInsertsItsPictureAsAPage) {
    testpics::ScratchDir dir("tiff-insert");
    const std::string file = dir / "pages.tif";
    WriteBytes(file, Build(ThreePages()));
    TIEBitmap picture;
    Photo(picture, 9, 6);
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&picture);
    io.GetIOParams().TIFF_ImageIndex = 1;
    EXPECT_EQ(io.InsertToFileTIFF(file), 4);
    EXPECT_FALSE(io.GetAborting());
    const auto pages = Pages(ReadBytes(file));
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[1].first, 9);
    // Into a big-endian file: refused, the file as it was.
    const Bytes motorola = Build(ThreePages(false));
    WriteBytes(file, motorola);
    EXPECT_EQ(io.InsertToFileTIFF(file), 0);
    EXPECT_TRUE(io.GetAborting());
    EXPECT_EQ(ReadBytes(file), motorola);
    EXPECT_THROW(io.InsertToFileTIFF(dir / "missing.tif"), Exception);
}
