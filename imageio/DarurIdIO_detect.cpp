// Telling an image's format by its content: the registered tests first, then the fixed tests in their
// order; and the optional check of a file's extension against the content.
#include <cstring>

#include "imageio/DarurIdIO.h"
#include "imageio/Icofilt.h"
#include "imageio/Iej2000.h"
#include "imageio/Ietgafil.h"
#include "imageio/Jpegfilt.h"
#include "imageio/Pxmfilt.h"
#include "imageio/pngfilt.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The text of the first bytes up to a NUL, at most MaxLength bytes: "JFIF\0" reads "JFIF", "JFIFX" does not.
bool SignatureIs(const uint8_t* Bytes, const char* Signature, size_t MaxLength) {
    const size_t n = strnlen(reinterpret_cast<const char*>(Bytes), MaxLength);
    return std::string(reinterpret_cast<const char*>(Bytes), n) == Signature;
}

// The fixed test of one row: it runs when the stream's total size exceeds MinSize, on Count bytes read
// from the start position.
struct FixedTest {
    int64_t MinSize;
    int32_t Count;
    bool (*Passes)(const uint8_t* b);
    int32_t Result;
};

const FixedTest fixedTests[] = {
    {12, 12, [](const uint8_t* b) { return SignatureIs(b, "JFIF", 5); }, ioJPEG},
    {13, 13, [](const uint8_t* b) { return std::memcmp(b, "GIF", 3) == 0; }, ioGIF},
    {12, 12, [](const uint8_t* b) { return SignatureIs(b, "PCX2", 5); }, ioPCX},
    {4, 4, [](const uint8_t* b) { return SignatureIs(b, "PCX", 4); }, ioPCX},
    {14, 14, [](const uint8_t* b) { return b[0] == 'B' && b[1] == 'M'; }, ioBMP},
    {128, 128, [](const uint8_t* b) { return b[0] == 0x0A && b[1] <= 5; }, ioPCX},
    {12, 12, [](const uint8_t* b) { return SignatureIs(b, "TIFF", 5); }, ioTIFF},
    {8, 8, [](const uint8_t* b) { return (b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M'); },
     ioTIFF},
};

int32_t Detect(TStream* Stream, int64_t start) {
    const int64_t size = Stream->GetSize();
    for (const auto& entry : iegFileFormats) {
        if (!entry->TryProc) continue;
        Stream->SetPosition(start);
        const bool found = entry->TryProc(Stream);
        Stream->SetPosition(start);
        if (found) return entry->FormatType;
    }
    uint8_t bytes[128];
    for (const FixedTest& test : fixedTests) {
        if (size <= test.MinSize) continue;
        Stream->SetPosition(start);
        std::memset(bytes, 0, sizeof bytes);
        const bool read = Stream->Read(bytes, test.Count) == test.Count;
        Stream->SetPosition(start);
        if (read && test.Passes(bytes)) return test.Result;
    }
    if (size > 8 && IsPNGStream(Stream)) return ioPNG;
    if (ICOTryStream(Stream)) return ioICO;
    if (CURTryStream(Stream)) return ioCUR;
    if (TryTGA(Stream)) return ioTGA;
    if (TryPXM(Stream)) return ioPXM;
    if (JpegTryStream(Stream) >= 0) return ioJPEG;
    if (J2KTryStreamJP2(Stream)) return ioJP2;
    if (J2KTryStreamJ2K(Stream)) return ioJ2K;
    return ioUnknown;
}

} // namespace

int32_t FindStreamFormat(TStream* Stream) {
    int64_t start = 0;
    try {
        start = Stream->GetPosition();
        const int32_t result = Detect(Stream, start);
        Stream->SetPosition(start);
        return result;
    } catch (...) {
        try {
            Stream->SetPosition(start);
        } catch (...) {
        }
        return ioUnknown;
    }
}

int32_t FindFileFormat(const std::string& FileName, bool VerifyExtension) {
    int32_t result = ioUnknown;
    try {
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        result = FindStreamFormat(&file);
    } catch (...) {
        result = ioUnknown;
    }
    if (!VerifyExtension) return result;
    const std::string ext = LowerCase(ExtractFileExt(FileName));
    const PIEFileFormatInfo info = ext.size() > 1 ? IEFileFormatGetInfo2(ext.substr(1)) : nullptr;
    if (!info) return ioUnknown;
    if (result == ioICO || result == ioCUR) return info->FormatType;
    return info->FormatType == result ? result : ioUnknown;
}
