// The clipboard: opening and closing, blocks handed over and served, packed DIBs kept as themselves and
// offered as images, pictures of other programs read as 24-bit DIBs, and the formats' MIME types.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/qt/QtClipboard.h"
#include "platform/qt/TestHooks.h"
#include "platform/vcl/Clipbrd.h"

namespace {

void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        d[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// A packed DIB of Width x Height: 24 bits with pixel (x, y) = (x, y, x + y) as blue, green, red, or
// 8 bits through a grey palette with index x * 10 + y.
std::vector<uint8_t> MakeDib(int32_t Width, int32_t Height, int32_t Bits) {
    const size_t rowLen = size_t((Width * Bits + 31) / 32 * 4), palette = Bits == 8 ? 1024 : 0;
    std::vector<uint8_t> dib(40 + palette + rowLen * size_t(Height));
    Put32(dib, 0, 40);
    Put32(dib, 4, uint32_t(Width));
    Put32(dib, 8, uint32_t(Height));
    dib[12] = 1;
    dib[14] = uint8_t(Bits);
    for (size_t i = 0; i < palette / 4; ++i)
        dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = uint8_t(i);
    for (int32_t y = 0; y < Height; ++y) {
        uint8_t* row = &dib[40 + palette + size_t(Height - 1 - y) * rowLen];
        for (int32_t x = 0; x < Width; ++x) {
            if (Bits == 8) {
                row[x] = uint8_t(x * 10 + y);
            } else {
                row[3 * x] = uint8_t(x);
                row[3 * x + 1] = uint8_t(y);
                row[3 * x + 2] = uint8_t(x + y);
            }
        }
    }
    return dib;
}

HGLOBAL BlockOf(const std::vector<uint8_t>& Bytes) {
    HGLOBAL block = GlobalAlloc(GHND, Bytes.size());
    std::memcpy(GlobalLock(block), Bytes.data(), Bytes.size());
    GlobalUnlock(block);
    return block;
}

std::vector<uint8_t> BytesOf(HANDLE Block) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(Block));
    std::vector<uint8_t> bytes(p, p + GlobalSize(Block));
    GlobalUnlock(Block);
    return bytes;
}

// Places Dib as CF_DIB the way the processing component does.
void PlaceDib(const std::vector<uint8_t>& Dib) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_NE(SetClipboardData(CF_DIB, BlockOf(Dib)), nullptr);
    CloseClipboard();
}

std::vector<uint8_t> ReadDib() {
    if (!OpenClipboard(nullptr)) return {};
    std::vector<uint8_t> bytes;
    if (HANDLE block = GetClipboardData(CF_DIB)) bytes = BytesOf(block);
    CloseClipboard();
    return bytes;
}

} // namespace

TEST(Clipboard, OpensOnceAndRefusesEverythingWhileClosed) {
    EXPECT_EQ(EmptyClipboard(), FALSE);
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    EXPECT_EQ(SetClipboardData(CF_DIB, BlockOf({1, 2, 3})), nullptr) << "the block is freed, not leaked";
    EXPECT_EQ(CloseClipboard(), FALSE);
    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_EQ(OpenClipboard(nullptr), FALSE) << "already open";
    EXPECT_EQ(CloseClipboard(), TRUE);
    TestHooks::RefuseClipboardOpen(true);
    EXPECT_EQ(OpenClipboard(nullptr), FALSE);
    TestHooks::RefuseClipboardOpen(false);
    EXPECT_EQ(OpenClipboard(nullptr), TRUE);
    CloseClipboard();
}

TEST(Clipboard, ADibComesBackAsItWasAndIsOfferedAsAnImage) {
    for (int32_t bits : {24, 8}) {
        const std::vector<uint8_t> dib = MakeDib(5, 3, bits);
        PlaceDib(dib);
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
        EXPECT_EQ(ReadDib(), dib) << bits;
        // Other programs see a picture: 24-bit rows of the same pixels.
        ASSERT_TRUE(platform::qt::ClipboardHasImage()) << bits;
        const std::vector<uint8_t> image = platform::qt::ClipboardImageAsDib();
        ASSERT_EQ(image.size(), 40u + 16u * 3) << bits;
        EXPECT_EQ(Get32(image, 4), 5u);
        EXPECT_EQ(Get32(image, 8), 3u);
        const uint8_t* top = &image[40 + 16 * 2];
        if (bits == 24)
            EXPECT_EQ(std::vector<uint8_t>(top, top + 15),
                      std::vector<uint8_t>(&dib[40 + 16 * 2], &dib[40 + 16 * 2] + 15));
        else
            EXPECT_EQ(top[3 * 4], 40) << "pixel (4, 0) has grey 40";
    }
}

TEST(Clipboard, AnotherProgramsPictureIsReadAsA24BitBottomUpDib) {
    // A picture without our private type, as another program places it.
    platform::qt::SetClipboardContents({}, MakeDib(7, 4, 24));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    const std::vector<uint8_t> dib = ReadDib();
    ASSERT_EQ(dib.size(), 40u + 24u * 4);
    EXPECT_EQ(Get32(dib, 0), 40u);
    EXPECT_EQ(Get32(dib, 4), 7u);
    EXPECT_EQ(Get32(dib, 8), 4u);
    EXPECT_EQ(dib[14], 24);
    const std::vector<uint8_t> placed = MakeDib(7, 4, 24);
    EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 40, dib.end()),
              std::vector<uint8_t>(placed.begin() + 40, placed.end()));
    // Text is no picture.
    platform::qt::SetClipboardContents({{"text/plain", {'h', 'i'}}}, {});
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(ReadDib().empty());
}

TEST(Clipboard, ServedBlocksBelongToTheClipboardUntilItCloses) {
    PlaceDib(MakeDib(2, 2, 24));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE served = GetClipboardData(CF_DIB);
    ASSERT_NE(served, nullptr);
    EXPECT_GT(GlobalSize(served), 40u);
    CloseClipboard();
    EXPECT_EQ(GlobalSize(served), 0u) << "freed by the close";
}

TEST(Clipboard, FormatsTravelAsMimeTypesOfTheirNames) {
    EXPECT_EQ(ClipboardFormatMimeType(CF_DIB), "application/x-clipboard-format-cf_dib");
    const uint32_t icon = RegisterClipboardFormat("Vexald Icon");
    EXPECT_EQ(RegisterClipboardFormat("VEXALD ICON"), icon);
    EXPECT_EQ(ClipboardFormatMimeType(icon), "application/x-clipboard-format-vexald%20icon");
    EXPECT_EQ(ClipboardFormatMimeType(0xBFFF), "");
    // A registered format's bytes come back as they were placed, and the item replaces the picture.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL placed = BlockOf({9, 8, 7});
    EXPECT_NE(SetClipboardData(icon, placed), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(icon));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(BytesOf(GetClipboardData(icon)), (std::vector<uint8_t>{9, 8, 7}));
    CloseClipboard();
    EXPECT_EQ(GlobalSize(placed), 0u) << "the placed block is freed when the clipboard closes";
}
