// Telling formats by content, the extension check, and the stream headers around JPEG data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "imageio/DarurIdIO.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace codectest;
using namespace iotest;
using testpics::ScratchDir;

namespace {

// Pads the bytes with 0x01 up to size, or cuts them if size is shorter, and asks FindStreamFormat
// about the whole stream. It also checks that detection leaves the stream at the start, where it
// found it. The 0x01 padding matters: a 1 is what lets the Targa check pass in the "\x0A\x06"
// case.
int32_t Detect(const std::string& bytes, size_t size) {
    std::string padded = bytes;
    padded.resize(size, '\x01');
    TMemoryStream m;
    m.WriteBuffer(padded.data(), int32_t(padded.size()));
    m.SetPosition(0);
    const int32_t code = FindStreamFormat(&m);
    EXPECT_EQ(m.GetPosition(), 0);
    return code;
}

// Returns the raw bytes of a TStreamJpegHeader. The signature is copied into dim up to that
// field's size, so "JFIFX" may be cut short, and any unused part of dim stays zero from the
// value-initialisation.
std::string Header(const char* signature, int32_t length) {
    TStreamJpegHeader h{};
    std::memcpy(h.dim, signature, std::min(std::strlen(signature), sizeof h.dim));
    h.length = length;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// A small JPEG made by our own writer.
Bytes SmallJpeg(uint8_t shade) {
    // Draws a 16 by 8 picture whose red is shade and whose green rises with x, then saves it as
    // JPEG into memory and returns the bytes.
    TDarurIdIO io(nullptr);
    testpics::Fill24(*io.GetIEBitmap(), 16, 8,
                     [=](int32_t x, int32_t) { return CreateRGB(shade, uint8_t(x * 9), 0); });
    TMemoryStream m;
    io.SaveToStream(&m, ioJPEG);
    EXPECT_FALSE(io.GetAborting());
    return Contents(m);
}

} // namespace

// The same bytes are detected or not depending on how long the stream is. A JFIF header gives 0 at
// 12 bytes but ioJPEG at 13, and "GIF89a" needs 14. The JPEG marker is found after 99 filler bytes
// but not after 100.
TEST(FindStreamFormat, FixedTestsRunByTheStreamsSize) {
    const struct {
        std::string bytes;
        size_t size;
        int32_t code;
    } cases[] = {
        {Header("JFIF", 0), 12, 0}, // a header alone is not enough
        {Header("JFIF", 0), 13, ioJPEG},
        {Header("JFIFX", 0), 20, 0},
        {"GIF89a", 13, 0},
        {"GIF89a", 14, ioGIF},
        {Header("PCX2", 0), 13, ioPCX},
        {std::string("PCX\0", 4), 5, ioPCX},
        {"BM", 15, ioBMP},
        {"\x0A\x05", 200, ioPCX},
        {"\x0A\x06", 200, ioTGA}, // no PCX; its type 1 and depth 1 (the padding) pass the Targa test
        {Header("TIFF", 0), 13, ioTIFF},
        {"IIxx", 9, ioTIFF}, // the 42 after the byte order is not examined
        {"MM", 9, ioTIFF},
        {std::string(99, 'z') + "\xFF\xD8\xFF", 300, ioJPEG},
        {std::string(100, 'z') + "\xFF\xD8\xFF", 300, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Detect(c.bytes, c.size), c.code) << c.bytes.substr(0, 8) << " " << c.size;
}

TEST(FindStreamFormat, UnrecognisedContentMakesTheLoadFailInPlace) {
    TMemoryStream m;
    const std::string junk = "zzzz" + std::string(40, '\x07'); // 1s would pass the Targa test
    m.WriteBuffer(junk.data(), int32_t(junk.size()));
    // Starting at 4 rather than 0 shows that the failed load puts the stream back where it found
    // it, not at the start.
    m.SetPosition(4);
    TDarurIdIO io(nullptr);
    io.LoadFromStream(&m);
    EXPECT_TRUE(io.GetAborting());
    EXPECT_EQ(m.GetPosition(), 4);
    EXPECT_EQ(io.GetIOParams().FileType, 0);
}

TEST(FindStreamFormat, RegisteredTestsComeFirst) {
    // While reg lives, content beginning "TST1" is detected as TestFormat, and the built-in GIF
    // check still answers for its own signature.
    TestFormatRegistration reg;
    EXPECT_EQ(Detect("TST1", 100), TestFormat);
    EXPECT_EQ(Detect("GIF89a", 100), ioGIF);
}

TEST(FindFileFormat, ContentAndExtensionMustAgree) {
    ScratchDir dir("io-detect");
    const Bytes jpeg = SmallJpeg(10);
    // The same JPEG bytes are stored under four names, so only the extension differs.
    for (const char* name : {"a.jpg", "a.png", "a.JPE", "a"})
        WriteBytes(dir / name, jpeg);
    // With true, the extension must agree with the content: .jpg and .JPE pass, but .png and a
    // name without an extension give 0. With false, only the content counts. A missing file gives
    // 0 either way.
    EXPECT_EQ(FindFileFormat(dir / "a.jpg", true), ioJPEG);
    EXPECT_EQ(FindFileFormat(dir / "a.JPE", true), ioJPEG);
    EXPECT_EQ(FindFileFormat(dir / "a.png", true), 0);
    EXPECT_EQ(FindFileFormat(dir / "a.png", false), ioJPEG);
    EXPECT_EQ(FindFileFormat(dir / "a", true), 0);
    EXPECT_EQ(FindFileFormat(dir / "missing.jpg", true), 0);
    EXPECT_EQ(FindFileFormat(dir / "missing.jpg", false), 0);
}

TEST(StreamHeaders, TwoJpegsReadBackInOrder) {
    TDarurIdIO io(nullptr);
    // With stream headers on, each saved JPEG is preceded by a header, so two JPEGs can follow one
    // another in one stream.
    io.SetStreamHeaders(true);
    TMemoryStream m;
    for (uint8_t shade : {40, 200}) {
        testpics::Fill24(*io.GetIEBitmap(), 16, 8,
                         [=](int32_t, int32_t) { return CreateRGB(shade, shade, shade); });
        io.SaveToStream(&m, ioJPEG);
    }
    // Recorded so the end of the test can check that the second load stops exactly at the end of
    // the stream.
    const int64_t end = m.GetSize();
    m.SetPosition(0);
    TDarurIdIO reader(nullptr); // the JPEG loader looks for the header whatever StreamHeaders says
    for (int shade : {40, 200}) {
        reader.LoadFromStream(&m);
        EXPECT_FALSE(reader.GetAborting());
        // Within 2 rather than equal, because JPEG is lossy.
        EXPECT_NEAR(reader.GetIEBitmap()->GetPixels_ie24RGB(3, 3).r, shade, 2);
    }
    EXPECT_EQ(m.GetPosition(), end);
}

TEST(StreamHeaders, LengthsOutsideTheStreamSetAborting) {
    const Bytes jpeg = SmallJpeg(90);
    // Every length is either negative or reaches past the JPEG that follows, so the loader must
    // refuse it rather than read.
    for (int32_t length : {-1, int32_t(jpeg.size()) + 1, INT32_MAX}) {
        const std::string header = Header("JFIF", length);
        TMemoryStream m;
        m.WriteBuffer(header.data(), 12);
        m.WriteBuffer(jpeg.data(), int32_t(jpeg.size()));
        m.SetPosition(0);
        TDarurIdIO io(nullptr);
        io.LoadFromStreamJpeg(&m);
        EXPECT_TRUE(io.GetAborting()) << length;
        // A width of 0 shows that no picture was produced.
        EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 0);
    }
    for (const char* signature : {"PCX2", "TIFF"}) {
        // Headers with a length of -5 followed by 200 zero bytes are loaded through the format
        // that matches their signature, and each must abort.
        const std::string header = Header(signature, -5) + std::string(200, '\0');
        TMemoryStream m;
        m.WriteBuffer(header.data(), int32_t(header.size()));
        m.SetPosition(0);
        TDarurIdIO io(nullptr);
        io.SetStreamHeaders(true);
        io.LoadFromStreamFormat(&m, signature[0] == 'P' ? ioPCX : ioTIFF);
        EXPECT_TRUE(io.GetAborting()) << signature;
    }
}

TEST(StreamHeaders, TiffAndPcxLoadersRequireTheirHeader) {
    TMemoryStream m;
    const std::string junk(64, 'j');
    m.WriteBuffer(junk.data(), int32_t(junk.size()));
    m.SetPosition(0);
    TDarurIdIO io(nullptr);
    io.SetStreamHeaders(true);
    // The 64 'j' bytes carry no header, so the TIFF loader returns 0 and aborts without moving the
    // stream. The PCX loader then fails from the same place.
    EXPECT_EQ(io.LoadFromStreamTIFF(&m), 0);
    EXPECT_TRUE(io.GetAborting());
    EXPECT_EQ(m.GetPosition(), 0);
    io.LoadFromStreamPCX(&m);
    EXPECT_TRUE(io.GetAborting());
}
