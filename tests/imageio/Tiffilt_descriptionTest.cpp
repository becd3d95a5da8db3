// Description edits of TIFFs built byte by byte: the text in the entry, over the old text or at the end,
// a directory written anew for a page without the tag, both byte orders, the bytes left alone, and the
// files whose structure the edit refuses to follow.
#include <gtest/gtest.h>

#include "tests/imageio/ComponentFixtures.h"
#include "tests/imageio/TiffFiles.h"

using namespace codectest;
using namespace testpics;
using namespace tifftest;

namespace {

// Three grey pages; the second describes itself as "page two", the third has no description.
Bytes ThreePages(bool intel, std::vector<size_t>* IfdAt = nullptr) {
    std::vector<TinyPage> pages;
    for (uint32_t w = 3; w <= 5; ++w) {
        Bytes data;
        for (uint32_t i = 0; i < w * 2; ++i)
            data.push_back(uint8_t(w * 10 + i));
        pages.push_back(Page(w, 2, 8, 1, 1, data, 1, intel));
    }
    pages[0].Text(270, "first");
    pages[1].Text(270, "page two");
    pages[2].Text(305, "a writer");
    return Build(pages, {}, IfdAt);
}

// The edit of page Page to Text; false when it was refused (File is then compared by the caller).
bool Edit(Bytes& File, int32_t Page, const std::string& Text) {
    TMemoryStream s;
    Fill(s, File);
    const bool done = TIFFReplaceDescription(s, Page, Text);
    File = Contents(s);
    return done;
}

std::string Description(const Bytes& File, int32_t Page) {
    Read r(File, Page, true);
    return r.Params.TIFF_ImageDescription;
}

// The end of the directory at At: its count, its entries and its link to the next one.
size_t DirectoryEnd(const Bytes& File, size_t At, bool Intel) {
    const size_t count = Intel ? File[At] | File[At + 1] << 8 : File[At] << 8 | File[At + 1];
    return At + 2 + 12 * count + 4;
}

// Positions below the old file's end whose bytes changed, outside the ranges [first, last) given.
std::vector<size_t> ChangedOutside(const Bytes& Before, const Bytes& After,
                                   const std::vector<std::pair<size_t, size_t>>& Allowed) {
    std::vector<size_t> changed;
    for (size_t i = 0; i < Before.size(); ++i) {
        const bool allowed = std::any_of(Allowed.begin(), Allowed.end(),
                                         [&](const auto& r) { return i >= r.first && i < r.second; });
        if (!allowed && (i >= After.size() || Before[i] != After[i])) changed.push_back(i);
    }
    return changed;
}

} // namespace

// Each way the text can go, in both byte orders: only the page's directory, the old text and the link to
// the directory may change; libtiff reads the result without a complaint, and the other pages keep their
// descriptions.
TEST(TIFFReplaceDescription, RewritesOnlyThePagesEntryInEitherByteOrder) {
    const struct Case {
        const char* what;
        int32_t page;
        std::string text;
        bool grows;
    } cases[] = {
        {"in the entry", 1, "abc", false},
        {"over the old text", 1, "shorter", false},
        {"over the old text, exactly", 0, "fifth", false},
        {"at the end", 1, "a description longer than the old one", true},
        {"in a new directory", 2, "Harbour at dawn", true},
        {"in a new directory's entry", 2, "ab", true},
    };
    ScratchDir dir("tiff-description-edit");
    for (bool intel : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (intel ? " II" : " MM"));
            std::vector<size_t> ifdAt;
            const Bytes before = ThreePages(intel, &ifdAt);
            Bytes after = before;
            ASSERT_TRUE(Edit(after, c.page, c.text));
            EXPECT_EQ(after.size() > before.size(), c.grows);
            EXPECT_EQ(Description(after, c.page), c.text);
            const std::string others[] = {"first", "page two", ""};
            for (int32_t page = 0; page < 3; ++page)
                if (page != c.page) EXPECT_EQ(Description(after, page), others[page]) << page;

            // The old text (at most 9 bytes and a pad) lies right before the page's directory.
            const size_t ifd = ifdAt[size_t(c.page)];
            const size_t link = c.page == 0 ? 4 : DirectoryEnd(before, ifdAt[size_t(c.page) - 1], intel) - 4;
            EXPECT_EQ(ChangedOutside(before, after,
                                     {{link, link + 4}, {ifd - 10, DirectoryEnd(before, ifd, intel)}}),
                      std::vector<size_t>{});

            const std::string path = dir / "t.tif";
            WriteBytes(path, after);
            const std::string info = RunCommand("tiffinfo " + path + " 2>&1");
            EXPECT_EQ(info.find("arning"), std::string::npos) << info;
            EXPECT_EQ(info.find("rror"), std::string::npos) << info;
            EXPECT_NE(info.find("ImageDescription: " + c.text + "\n"), std::string::npos) << info;
            for (int32_t page = 0; page < 3; ++page) {
                Read was(before, page), is(after, page);
                EXPECT_EQ(DifferentSamples(was.Bitmap, is.Bitmap), 0) << page;
            }
        }
}

// A new directory keeps its entries in tag order, the new one among them.
TEST(TIFFReplaceDescription, TheNewEntryGoesInTagOrder) {
    ScratchDir dir("tiff-description-order");
    Bytes file = ThreePages(true);
    ASSERT_TRUE(Edit(file, 2, "Harbour"));
    const std::string path = dir / "ordered.tif";
    WriteBytes(path, file);
    const std::string dump =
        RunCommand("tiffdump " + path + " | sed -n '/^Directory 2:/,$p' | awk '{print $1}'");
    EXPECT_EQ(dump, "Directory\nImageWidth\nImageLength\nBitsPerSample\nCompression\nPhotometric\n"
                    "ImageDescription\nStripOffsets\nSamplesPerPixel\nRowsPerStrip\nStripByteCounts\n"
                    "Software\n");
}

// Old text that claims to lie in the page's own directory is not written over: the new text goes to the
// end and the directory stays whole.
TEST(TIFFReplaceDescription, OldTextInsideTheDirectoryIsNotWrittenOver) {
    std::vector<size_t> ifdAt;
    Bytes file = ThreePages(true, &ifdAt);
    const size_t ifd = ifdAt[1], offset = ifd + 2 + 12 * 5 + 8; // the sixth entry is ImageDescription
    ASSERT_EQ(file[ifd + 2 + 12 * 5], 270 & 0xFF);
    file[offset] = uint8_t(ifd);
    file[offset + 1] = uint8_t(ifd >> 8);
    const size_t size = file.size();
    ASSERT_TRUE(Edit(file, 1, "shorter"));
    EXPECT_GT(file.size(), size);
    EXPECT_EQ(Description(file, 1), "shorter");
    EXPECT_EQ(Description(file, 2), "");
    Read page(file, 1);
    EXPECT_FALSE(page.Aborting);
    EXPECT_EQ(page.Bitmap.GetWidth(), 4);
}

// What the edit can't follow is refused with the file as it was.
TEST(TIFFReplaceDescription, RefusesStructuresItCannotFollow) {
    std::vector<size_t> ifdAt;
    const Bytes pages = ThreePages(true, &ifdAt);
    Bytes bigTiff = pages;
    bigTiff[2] = 43;
    Bytes farIfd = pages;
    farIfd[4] = 0xF0;
    farIfd[5] = 0xFF;
    Bytes cutIfd = pages;
    cutIfd.resize(ifdAt[2] + 20);
    std::vector<TinyPage> looping = {Page(3, 1, 8, 1, 1, {1, 2, 3}), Page(3, 1, 8, 1, 1, {4, 5, 6})};
    const struct Case {
        const char* what;
        Bytes file;
        int32_t page;
    } cases[] = {
        {"no TIFF", Bytes{'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0}, 0},
        {"a header alone", Bytes{'I', 'I', 42, 0}, 0},
        {"BigTIFF", bigTiff, 0},
        {"a directory past the end", farIfd, 0},
        {"a directory cut short", cutIfd, 2},
        {"a page the file lacks", pages, 3},
        {"a negative page", pages, -1},
        {"a chain that comes back", Build(looping, {1, 0}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = c.file;
        EXPECT_FALSE(Edit(file, c.page, "Harbour"));
        EXPECT_TRUE(file == c.file);
    }
}
