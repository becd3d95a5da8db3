/*
 * Tests the global file-format registry iegFileFormats and its lookups: the 14 built-in entries in
 * code order with their handlers, extensions read by position and matched without case or dot,
 * IsKnownFormat judged by a file name's last extension, entries added with a code already in use,
 * and the GIF entry's handlers following the LZW hooks. Tests that change the registry or the
 * hooks hold a RegistryGuard, which restores both when it goes out of scope, so later tests see
 * the built-in state.
 */
#include "imageio/ieformats.h"

#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"

namespace {

// Restores the registry and the GIF hooks a test changed.
class RegistryGuard {
  public:
    // Snapshots each entry by value along with both GIF hooks. The destructor rebuilds the list
    // from these copies, so entries added or removed inside a test are undone.
    RegistryGuard() : gifRead(DefGIF_LZWDECOMPFUNC), gifWrite(DefGIF_LZWCOMPFUNC) {
        for (const auto& e : iegFileFormats)
            saved.push_back(*e);
    }
    ~RegistryGuard() {
        iegFileFormats.clear();
        for (const auto& e : saved)
            iegFileFormats.push_back(std::make_unique<TIEFileFormatInfo>(e));
        DefGIF_LZWDECOMPFUNC = gifRead;
        DefGIF_LZWCOMPFUNC = gifWrite;
    }

  private:
    std::vector<TIEFileFormatInfo> saved;
    TGIFLZWDecompFunc gifRead;
    TGIFLZWCompFunc gifWrite;
};

// These do nothing, because only whether a hook is null matters to IEUpdateGIFStatus.
void FakeGifDecoder(TStream*, int32_t, int32_t, bool, uint8_t*) {}
void FakeGifEncoder(TStream*, int32_t, int32_t, bool, uint8_t*, int32_t) {}

} // namespace

TEST(ieformats, BuiltInEntriesHaveTheirCodesNamesAndMarks) {
    ASSERT_EQ(iegFileFormats.size(), 14u);
    for (int32_t code = 1; code <= 14; ++code) {
        // Index code - 1 holds that format code, so the registry's order is the order of its
        // codes.
        const PIEFileFormatInfo info = iegFileFormats[size_t(code - 1)].get();
        EXPECT_EQ(info->FormatType, code);
        EXPECT_EQ(info->ReadProc, &IENullReadImage);
        EXPECT_EQ(info->TryProc, &IENullTryImage);
        const bool readOnly = code == ioICO || code == ioCUR || code == ioWMF || code == ioEMF;
        EXPECT_EQ(info->WriteProc, readOnly ? nullptr : &IENullWriteImage) << code;
    }
    EXPECT_EQ(IEFileFormatGetInfo(ioPXM)->FormatName, "Portable Pixmap, GreyMap, BitMap");
}

TEST(ieformats, ExtensionsAreWalkedByPosition) {
    EXPECT_EQ(IEFileFormatGetExt(ioTIFF, 0), "TIF");
    EXPECT_EQ(IEFileFormatGetExt(ioTIFF, 4), "G3F");
    EXPECT_EQ(IEFileFormatGetExt(ioTIFF, 5), "");
    // A position outside 0 to 4 gives an empty string rather than failing.
    EXPECT_EQ(IEFileFormatGetExt(ioTIFF, -1), "");
    EXPECT_EQ(IEFileFormatGetExtCount(ioTGA), 6);
    EXPECT_EQ(IEFileFormatGetExtCount(99), 0);
    // Extensions are matched without regard to case, and only without a leading dot.
    EXPECT_EQ(IEFileFormatGetInfo2("Jpe"), IEFileFormatGetInfo(ioJPEG));
    EXPECT_EQ(IEFileFormatGetInfo2(".jpg"), nullptr);
    EXPECT_EQ(IEFileFormatGetInfo2(""), nullptr);
}

TEST(ieformats, IsKnownFormatGoesByTheLastExtension) {
    const struct {
        const char* name;
        bool known;
    } cases[] = {
        {"/photos/2020/Holiday.JPEG", true},
        {"scan.pix", true},
        {"fax.g3n", true},
        {"clip.avi", false},
        {"README", false},
        {"photo.jpg.bak", false},
        {"folder.jpg/file", false},
        {"name.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsKnownFormat(c.name), c.known) << c.name;
}

TEST(ieformats, AddedEntriesNeverHideEarlierOnes) {
    RegistryGuard guard;
    IEFileFormatAdd({ioJPEG, "Test", "XYZ", nullptr, nullptr, nullptr});
    // Lookup by code still finds the built-in JPEG entry; the added entry can be reached only by
    // its extension.
    EXPECT_EQ(IEFileFormatGetInfo(ioJPEG)->FormatName, "JPEG Bitmap");
    ASSERT_NE(IEFileFormatGetInfo2("xyz"), nullptr);
    EXPECT_EQ(IEFileFormatGetInfo2("xyz")->FormatName, "Test");
    EXPECT_TRUE(IsKnownFormat("a.xyz"));
}

TEST(ieformats, GifStatusFollowsTheHooksAndRemovalEndsIt) {
    RegistryGuard guard;
    DefGIF_LZWDECOMPFUNC = nullptr;
    DefGIF_LZWCOMPFUNC = nullptr;
    IEUpdateGIFStatus();
    EXPECT_EQ(IEFileFormatGetInfo(ioGIF)->ReadProc, nullptr);
    EXPECT_EQ(IEFileFormatGetInfo(ioGIF)->WriteProc, nullptr);
    DefGIF_LZWDECOMPFUNC = FakeGifDecoder;
    DefGIF_LZWCOMPFUNC = FakeGifEncoder;
    IEUpdateGIFStatus();
    EXPECT_EQ(IEFileFormatGetInfo(ioGIF)->ReadProc, &IENullReadImage);
    EXPECT_EQ(IEFileFormatGetInfo(ioGIF)->WriteProc, &IENullWriteImage);

    IEFileFormatRemove(ioGIF);
    IEUpdateGIFStatus();
    EXPECT_EQ(IEFileFormatGetInfo(ioGIF), nullptr);
    EXPECT_FALSE(IsKnownFormat("anim.gif"));
    EXPECT_EQ(iegFileFormats.size(), 13u);
}
