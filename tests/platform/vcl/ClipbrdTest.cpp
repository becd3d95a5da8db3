// The clipboard: opening and closing, blocks handed over and served, packed DIBs kept as themselves and
// offered as images, pictures of other programs read as 24-bit DIBs, the formats' MIME types, the GIF
// format shared as a plain file, and bitmaps travelling as packed DIBs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/QtClipboard.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"

namespace {

// Writes v little-endian into the four bytes starting at at; Get32 reads them back the same way.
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
    // Rows are padded to whole 32-bit words: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16
    // bytes and at 8 bits give 8 bytes; an 8-bit DIB adds a table of 256 entries of 4 bytes each.
    const size_t rowLen = size_t((Width * Bits + 31) / 32 * 4), palette = Bits == 8 ? 1024 : 0;
    std::vector<uint8_t> dib(40 + palette + rowLen * size_t(Height));
    // The header holds its own size, the width, the height, one plane and the bit count; its other
    // fields stay zero.
    Put32(dib, 0, 40);
    Put32(dib, 4, uint32_t(Width));
    Put32(dib, 8, uint32_t(Height));
    dib[12] = 1;
    dib[14] = uint8_t(Bits);
    for (size_t i = 0; i < palette / 4; ++i)
        dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = uint8_t(i);
    for (int32_t y = 0; y < Height; ++y) {
        // Rows are stored bottom-up: picture row y lands at stored row Height - 1 - y.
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
    // A zeroed movable block holding a copy of Bytes; the caller owns it until the clipboard takes
    // it.
    HGLOBAL block = GlobalAlloc(GHND, Bytes.size());
    std::memcpy(GlobalLock(block), Bytes.data(), Bytes.size());
    GlobalUnlock(block);
    return block;
}

std::vector<uint8_t> BytesOf(HANDLE Block) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(Block));
    // Copies the whole block, GlobalSize bytes, then unlocks it.
    std::vector<uint8_t> bytes(p, p + GlobalSize(Block));
    GlobalUnlock(Block);
    return bytes;
}

// Places Dib as CF_DIB the way the processing component does.
void PlaceDib(const std::vector<uint8_t>& Dib) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying the clipboard first leaves the DIB as its only item.
    EmptyClipboard();
    EXPECT_NE(SetClipboardData(CF_DIB, BlockOf(Dib)), nullptr);
    CloseClipboard();
}

std::vector<uint8_t> ReadDib() {
    // Returns an empty vector when the clipboard cannot be opened or holds no DIB.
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
    // While the clipboard is closed, placing fails and the block is freed.
    EXPECT_EQ(SetClipboardData(CF_DIB, BlockOf({1, 2, 3})), nullptr) << "the block is freed, not leaked";
    EXPECT_EQ(CloseClipboard(), FALSE);
    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_EQ(OpenClipboard(nullptr), FALSE) << "already open";
    EXPECT_EQ(CloseClipboard(), TRUE);
    // The hook makes the next opens fail, as when another program holds the clipboard.
    TestHooks::RefuseClipboardOpen(true);
    EXPECT_EQ(OpenClipboard(nullptr), FALSE);
    TestHooks::RefuseClipboardOpen(false);
    EXPECT_EQ(OpenClipboard(nullptr), TRUE);
    CloseClipboard();
}

TEST(Clipboard, ADibComesBackAsItWasAndIsOfferedAsAnImage) {
    for (int32_t bits : {24, 8}) {
        // A 5 x 3 picture, checked at both depths.
        const std::vector<uint8_t> dib = MakeDib(5, 3, bits);
        PlaceDib(dib);
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
        EXPECT_EQ(ReadDib(), dib) << bits;
        // Other programs see a picture: 24-bit rows of the same pixels.
        ASSERT_TRUE(platform::qt::ClipboardHasImage()) << bits;
        const std::vector<uint8_t> image = platform::qt::ClipboardImageAsDib();
        // A 5-pixel 24-bit row pads to 16 bytes, so the three rows make 48 bytes after the header,
        // whatever depth was placed.
        ASSERT_EQ(image.size(), 40u + 16u * 3) << bits;
        EXPECT_EQ(Get32(image, 4), 5u);
        EXPECT_EQ(Get32(image, 8), 3u);
        // The last stored row is picture row 0, because rows are bottom-up.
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
    // Seven 24-bit pixels take 21 bytes, padded to 24, times four rows.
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
    // The served handle belongs to the clipboard, and the caller must not free it.
    HANDLE served = GetClipboardData(CF_DIB);
    ASSERT_NE(served, nullptr);
    EXPECT_GT(GlobalSize(served), 40u);
    CloseClipboard();
    // GlobalSize of a handle that is no longer a block is 0.
    EXPECT_EQ(GlobalSize(served), 0u) << "freed by the close";
}

TEST(Clipboard, FormatsTravelAsMimeTypesOfTheirNames) {
    EXPECT_EQ(ClipboardFormatMimeType(CF_DIB), "application/x-clipboard-format-cf_dib");
    const uint32_t icon = RegisterClipboardFormat("Vexald Icon");
    // Registration ignores case and returns the same id.
    EXPECT_EQ(RegisterClipboardFormat("VEXALD ICON"), icon);
    // Names are lowercased with the space percent-encoded; an id that was never registered maps to
    // an empty string.
    EXPECT_EQ(ClipboardFormatMimeType(icon), "application/x-clipboard-format-vexald%20icon");
    EXPECT_EQ(ClipboardFormatMimeType(0xBFFF), "");
    // A registered format's bytes come back as they were placed, and the item replaces the picture.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL placed = BlockOf({9, 8, 7});
    EXPECT_NE(SetClipboardData(icon, placed), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(icon));
    // Placing the item replaces the picture.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(BytesOf(GetClipboardData(icon)), (std::vector<uint8_t>{9, 8, 7}));
    CloseClipboard();
    EXPECT_EQ(GlobalSize(placed), 0u) << "the placed block is freed when the clipboard closes";
}

TEST(Clipboard, GifImageTravelsAsThePlainFileWithItsLengthOnlyInTheBlock) {
    const uint32_t gif = RegisterClipboardFormat("GIF Image");
    EXPECT_EQ(ClipboardFormatMimeType(gif), "image/gif");
    const std::vector<uint8_t> file{'G', 'I', 'F', '8', '9', 'a', ';'};
    // A 4-byte little-endian length, 7, goes in front of the file.
    std::vector<uint8_t> block{7, 0, 0, 0};
    block.insert(block.end(), file.begin(), file.end());
    block.push_back(0xEE); // slack after the file, as a rounded-up block holds
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_NE(SetClipboardData(gif, BlockOf(block)), nullptr);
    // Other programs see the file alone, without the length or the slack.
    EXPECT_EQ(platform::qt::ClipboardBytes("image/gif"), file) << "other programs get the file alone";
    block.pop_back();
    // Read back, the block has the length in front and no slack.
    EXPECT_EQ(BytesOf(GetClipboardData(gif)), block) << "the length comes back in front";
    // Blocks whose length passes their end, or that hold no file, are not placed and are freed.
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{8, 0, 0, 0, 'G', 'I', 'F', '8', '9', 'a', ';'},
          std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 'G'}, std::vector<uint8_t>{0, 0, 0, 0, 'G'},
          std::vector<uint8_t>{1, 0}}) {
        // The bad cases are a length of 8 with 7 bytes after it, a length far past the end, a
        // length of 0, and a block too short to hold the length.
        HGLOBAL placed = BlockOf(bad);
        EXPECT_EQ(SetClipboardData(gif, placed), nullptr) << bad.size();
        EXPECT_EQ(GlobalSize(placed), 0u);
    }
    EXPECT_EQ(platform::qt::ClipboardBytes("image/gif"), file) << "the refused blocks changed nothing";
    CloseClipboard();

    // A GIF file that another program placed is served with its length.
    platform::qt::SetClipboardContents({{"image/gif", file}}, {});
    EXPECT_TRUE(IsClipboardFormatAvailable(gif));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The bytes served are the length followed by the file, which is what block holds now.
    EXPECT_EQ(BytesOf(GetClipboardData(gif)), block);
    CloseClipboard();
}

namespace {

std::vector<uint8_t> FileImage(TBitmap& Bitmap) {
    // The bitmap's file bytes, as SaveToStream writes them.
    TMemoryStream s;
    Bitmap.SaveToStream(&s);
    const auto* p = static_cast<const uint8_t*>(s.GetMemory());
    return std::vector<uint8_t>(p, p + s.GetSize());
}

// Copies Graphic as a program does: the clipboard emptied, then the graphic's item placed.
UINT CopyGraphic(TGraphic& Graphic) {
    UINT format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The graphic chooses the format and fills a block; SetClipboardData then takes the block
    // over.
    Graphic.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(palette, nullptr);
    EXPECT_NE(SetClipboardData(format, data), nullptr);
    CloseClipboard();
    return format;
}

std::string PasteError(TGraphic& Graphic, UINT Format, const std::vector<uint8_t>& Block) {
    // Pastes a copy of Block into Graphic and returns the exception's message, or an empty string
    // if none was thrown; the block stays with this helper, which frees it.
    HGLOBAL block = BlockOf(Block);
    std::string error;
    try {
        Graphic.LoadFromClipboardFormat(Format, block, nullptr);
    } catch (const Exception& e) {
        error = e.what();
    }
    GlobalFree(block);
    return error;
}

} // namespace

TEST(Clipboard, BitmapsTravelAsPackedDibsOfTheirOwnDepth) {
    // Each pixel format gets a blue rectangle over the default fill.
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap source;
        source.SetPixelFormat(format);
        source.SetSize(7, 3);
        source.GetCanvas()->GetBrush()->SetColor(clBlue);
        source.GetCanvas()->FillRect({2, 0, 5, 2});
        // Bitmaps go onto the clipboard as CF_DIB.
        ASSERT_EQ(CopyGraphic(source), CF_DIB) << int(format);
        const std::vector<uint8_t> dib = ReadDib();
        const std::vector<uint8_t> file = FileImage(source);
        // A BMP file is a 14-byte file header followed by the packed DIB.
        ASSERT_EQ(dib.size() + 14, file.size()) << int(format);
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14))
            << "the file image without its header";
        TBitmap pasted;
        EXPECT_EQ(PasteError(pasted, CF_DIB, dib), "") << int(format);
        EXPECT_EQ(pasted.GetPixelFormat(), source.GetPixelFormat()) << int(format);
        // Pasting gives back the same depth and the same file bytes.
        EXPECT_EQ(FileImage(pasted), file) << int(format);
    }
    // A DIB made elsewhere: an 8-bit grey table whose pixel (x, y) is grey x * 10 + y.
    TBitmap grey;
    EXPECT_EQ(PasteError(grey, CF_DIB, MakeDib(5, 3, 8)), "");
    // Pixel (4, 2) has index 4 * 10 + 2 = 42, which is 0x2A, so its grey is 0x2A2A2A.
    EXPECT_EQ(grey.GetCanvas()->GetPixels(4, 2), TColor(0x2A2A2A));

    std::vector<uint8_t> cut = MakeDib(5, 3, 24);
    // One byte short of the last row.
    cut.resize(cut.size() - 1);
    TIcon icon;
    const struct {
        const char* what;
        TGraphic* graphic;
        UINT format;
        std::vector<uint8_t> block;
        std::string error;
    } refused[] = {
        {"rows cut short", &grey, CF_DIB, cut, "Bitmap image is not valid"},
        {"header cut short", &grey, CF_DIB, {40, 0, 0, 0, 5}, "Bitmap image is not valid"},
        {"another format", &grey, RegisterClipboardFormat("GIF Image"), MakeDib(5, 3, 24),
         "Unsupported clipboard format"},
        {"a graphic without a clipboard form", &icon, CF_DIB, MakeDib(5, 3, 24),
         "Unsupported clipboard format"},
    };
    // Each refused paste throws an exception with the message given for its case.
    for (const auto& r : refused)
        EXPECT_EQ(PasteError(*r.graphic, r.format, r.block), r.error) << r.what;
    EXPECT_EQ(grey.GetWidth(), 5) << "a refused paste leaves the bitmap as it was";
}
