// The parameters file: layout of every version, round trip, and damaged or unknown records.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "imagecore/ieiptc.h"
#include "imagecore/iemarkers.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Builds a record of the given version, item by item, with recognisable values.
class RecordBuilder {
  public:
    // The record grows strictly in the order the reader consumes it; each number is appended as
    // the host holds it in memory, 4 bytes for an int32, 1 for a byte and 8 for a double.
    std::string bytes;
    void i32(int32_t v) { raw(&v, 4); }
    void u8(uint8_t v) { raw(&v, 1); }
    void f64(double v) { raw(&v, 8); }
    // Colours go to the stream as blue, green, red, so colour(1, 0x80, 0xFF) writes the bytes
    // 0xFF, 0x80, 0x01.
    void colour(uint8_t r, uint8_t g, uint8_t b) { u8(b), u8(g), u8(r); }
    // A string is its 32-bit length followed by its characters with no terminator: "doc" takes 4 +
    // 3 = 7 bytes.
    void str(const std::string& s) {
        i32(int32_t(s.size()));
        bytes += s;
    }
    void list(std::initializer_list<const char*> items) {
        i32(int32_t(items.size()));
        for (const char* s : items)
            str(s);
    }
    // Whichever cast matches appends that list's own SaveToStream bytes; an object of neither type
    // appends nothing.
    void emptyStreamForm(TObject* list) { // an empty marker or IPTC list in its own stream form
        TMemoryStream m;
        if (auto* markers = dynamic_cast<TIEMarkerList*>(list)) markers->SaveToStream(&m);
        if (auto* iptc = dynamic_cast<TIEIPTCInfoList*>(list)) iptc->SaveToStream(&m);
        bytes.append(static_cast<const char*>(m.GetMemory()), size_t(m.GetSize()));
    }
    void raw(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

// Each field that appeared in a later version is written only when v reaches that version, so
// every call yields exactly one version's layout. A negative paletteCount writes the count but no
// entries, because the colour loop never runs.
std::string Record(int32_t v, int32_t paletteCount = 2) {
    RecordBuilder b;
    TIEMarkerList markers;
    TIEIPTCInfoList iptc;
    // The IPTC list carries one item, which is why loads of version 4 and later expect one IPTC
    // entry.
    iptc.AddStringItem(2, 120, "caption");
    b.i32(v);
    b.str("name.tif");
    // Before version 2 the file type is a single byte; from version 2 it is an int32.
    if (v < 2)
        b.u8(ioTIFF);
    else
        b.i32(ioTIFF);
    for (int32_t x : {16, 1, 640, 480, 300, 200})
        b.i32(x);
    b.i32(paletteCount);
    // Entry i is (i, 0x80, 0xFF), so entry 1 is the CreateRGB(1, 0x80, 0xFF) the first test
    // checks.
    for (int32_t i = 0; i < paletteCount; ++i)
        b.colour(uint8_t(i), 0x80, 0xFF);
    b.u8(ioTIFF_LZW), b.i32(2), b.u8(ioTIFF_CMYK), b.i32(2), b.i32(10), b.i32(20);
    b.str("doc"), b.str("desc"), b.str("page"), b.i32(3), b.i32(4);
    if (v >= 4) b.i32(5);
    if (v >= 6) b.i32(6);
    b.str("GIF87a");
    for (int32_t x : {1, 2, 3, 4})
        b.i32(x);
    b.u8(1), b.colour(1, 2, 3), b.u8(1), b.i32(320), b.i32(240), b.colour(4, 5, 6), b.i32(49);
    if (v >= 4) b.i32(7);
    if (v >= 9) b.list({"one", "two"});
    b.u8(ioJPEG_GRAYLEV), b.i32(85), b.u8(ioJPEG_FLOAT), b.u8(1), b.i32(10), b.u8(1);
    if (v >= 1) b.u8(ioJPEG_QUARTER);
    if (v >= 4) b.emptyStreamForm(&markers);
    if (v >= 7) b.i32(1600), b.i32(1200);
    if (v >= 8) b.u8(ioJ2000_YCbCr), b.f64(0.5), b.u8(ioJ2000_Resolution);
    b.i32(3), b.u8(ioPCX_UNCOMPRESSED), b.u8(ioBMP_BMOS2V2), b.u8(ioBMP_RLE);
    // Version 0 holds 16 opaque bytes where later versions hold the ICO and CUR numbers; after
    // such a load the index and hot spot read back as 0, not as their preset 99.
    if (v == 0) {
        b.raw("ABCDEFGHIJKLMNOP", 16);
    } else {
        b.i32(2);
        if (v >= 3) b.colour(7, 8, 9);
        b.i32(3), b.i32(4), b.i32(5);
        if (v >= 3) b.colour(10, 11, 12);
    }
    b.u8(1), b.colour(13, 14, 15), b.u8(ioPNG_FILTER_PAETH), b.i32(9);
    if (v >= 3) {
        b.i32(11), b.i32(12), b.u8(0), b.str("descriptor"), b.str("author"), b.f64(12345.0);
        b.str("job"), b.colour(16, 17, 18), b.f64(1.5), b.f64(1.8), b.u8(1);
    }
    if (v >= 4) b.emptyStreamForm(&iptc);
    if (v >= 5) b.list({"pnm"});
    // AVI frame count 30 and delay 40 close the record, so a delay of 40 after a load shows the
    // reader got to the very end.
    if (v >= 6) b.i32(30), b.i32(40);
    return b.bytes;
}

// The stream is rewound before loading so the reader starts at the version field; end reports how
// many bytes it consumed.
void Load(TIOParamsVals& p, const std::string& bytes, int64_t* end = nullptr) {
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    m.SetPosition(0);
    p.LoadFromStream(&m);
    if (end) *end = m.GetPosition();
}

std::string Save(const TIOParamsVals& p) {
    TMemoryStream m;
    p.SaveToStream(&m);
    return std::string(static_cast<const char*>(m.GetMemory()), size_t(m.GetSize()));
}

} // namespace

TEST(ParametersFile, EveryVersionIsReadWholeAndLeavesWhatItLacks) {
    // Version 12 is written with the full version-9 layout, and it is expected to load completely,
    // reading to the last byte.
    for (int32_t v : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
        SCOPED_TRACE(v);
        const std::string record = Record(v);
        TIOParamsVals p;
        // These presets mark the fields a version lacks: an older record must leave them as they
        // are, for example AVI_FrameCount stays 77 below version 6.
        p.ICO_ImageIndex = p.CUR_XHotSpot = 99;
        p.TIFF_Orientation = 8;
        p.GIF_Comments->Add("kept");
        p.TGA_Author = "kept";
        p.J2000_Rate = 7.0;
        p.AVI_FrameCount = 77;
        int64_t end = 0;
        Load(p, record, &end);
        EXPECT_EQ(end, int64_t(record.size()));
        EXPECT_EQ(p.FileType, ioTIFF);
        EXPECT_EQ(p.FileName, "name.tif");
        ASSERT_EQ(p.ColorMapCount, 2);
        EXPECT_EQ(p.ColorMap[1], CreateRGB(1, 0x80, 0xFF));
        EXPECT_EQ(p.TIFF_PhotometInterpret, ioTIFF_CMYK);
        EXPECT_EQ(p.GIF_Version, "GIF87a");
        EXPECT_EQ(p.JPEG_Quality, 85);
        EXPECT_EQ(p.PNG_Compression, 9);
        EXPECT_EQ(p.BMP_Compression, ioBMP_RLE);
        EXPECT_EQ(p.JPEG_Scale, v >= 1 ? ioJPEG_QUARTER : ioJPEG_FULLSIZE);
        EXPECT_EQ(p.TIFF_Orientation, v >= 6 ? 6 : 8);
        EXPECT_EQ(p.GIF_Comments->GetCount(), v >= 9 ? 2 : 1);
        EXPECT_EQ(p.TGA_Author, v >= 3 ? "author" : "kept");
        EXPECT_EQ(p.ICO_Background, v >= 3 ? CreateRGB(7, 8, 9) : CreateRGB(255, 255, 255));
        EXPECT_EQ(p.ICO_ImageIndex, v == 0 ? 0 : 2);
        EXPECT_EQ(p.CUR_XHotSpot, v == 0 ? 0 : 4);
        EXPECT_EQ(p.IPTC_Info->GetCount(), v >= 4 ? 1 : 0);
        EXPECT_EQ(p.PXM_Comments->GetCount(), v >= 5 ? 1 : 0);
        EXPECT_EQ(p.AVI_FrameCount, v >= 6 ? 30 : 77);
        EXPECT_EQ(p.JPEG_FullWidth, v >= 7 ? 1600 : 0);
        EXPECT_EQ(p.J2000_Rate, v >= 8 ? 0.5 : 7.0);
    }
}

TEST(ParametersFile, ANegativeVersionIsRefusedAndChangesNothing) {
    for (int32_t v : {-1, INT32_MIN}) {
        SCOPED_TRACE(v);
        std::string record = Record(9);
        std::memcpy(&record[0], &v, 4);
        TIOParamsVals p;
        p.JPEG_Quality = 33;
        p.FileName = "kept.jpg";
        // The saved bytes before the throw serve as the comparison: a refused record must leave
        // every field unchanged.
        const std::string before = Save(p);
        EXPECT_THROW(Load(p, record), EReadError);
        EXPECT_EQ(Save(p), before);
    }
}

TEST(ParametersFile, RoundTripKeepsTheRecordAndLeavesTheExcludedFields) {
    TIOParamsVals a;
    Load(a, Record(9));
    const std::string first = Save(a);
    // A version-9 record saves back byte for byte, so the writer emits that same layout.
    EXPECT_EQ(first, Record(9));

    TIOParamsVals b;
    // These fields are not part of the record, so a load must keep what they already held.
    b.EXIF_Make = "camera";
    b.TIFF_ApplyOrientation = false;
    b.JPEG_ScaleUsed = 4;
    b.JPEG_Warnings = 2;
    Load(b, first);
    EXPECT_EQ(Save(b), first);
    EXPECT_EQ(b.EXIF_Make, "camera");
    EXPECT_FALSE(b.TIFF_ApplyOrientation);
    EXPECT_EQ(b.JPEG_ScaleUsed, 4);
    EXPECT_EQ(b.JPEG_Warnings, 2);

    TIOParamsVals empty; // no palette, empty strings
    TIOParamsVals c;
    Load(c, Save(empty));
    EXPECT_EQ(Save(c), Save(empty));
    EXPECT_EQ(c.ColorMap, nullptr);
}

TEST(ParametersFile, NegativePaletteCountLeavesNoPaletteAndReadsOn) {
    TIOParamsVals p;
    p.NewColorMap(5);
    int64_t end = 0;
    // The count of -3 drops the existing 5-entry palette, and because no entries were written the
    // reader still lands exactly at the end.
    const std::string record = Record(9, -3);
    Load(p, record, &end);
    EXPECT_EQ(p.ColorMap, nullptr);
    EXPECT_EQ(p.ColorMapCount, 0);
    EXPECT_EQ(end, int64_t(record.size()));
    EXPECT_EQ(p.AVI_FrameDelayTime, 40);
}

TEST(ParametersFile, DamagedRecordsStopWithoutReadingPastTheEnd) {
    const std::string record = Record(9);
    // Every truncation must stop within the given bytes, and the final delay field must stay
    // unset.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        TIOParamsVals p;
        int64_t end = 0;
        Load(p, record.substr(0, cut), &end);
        ASSERT_LE(end, int64_t(cut));
        EXPECT_EQ(p.AVI_FrameDelayTime, 0) << cut;
    }
    // Lengths the stream cannot hold: the palette count, a string length, a list count.
    for (size_t at : {size_t(4 + 4 + 8 + 4 + 24), size_t(4), record.find("one") - 8}) {
        std::string bad = record;
        const int32_t huge = 0x7FFFFFF0;
        std::memcpy(&bad[at], &huge, 4);
        TIOParamsVals p;
        Load(p, bad);
        EXPECT_EQ(p.AVI_FrameDelayTime, 0) << at;
    }
}

TEST(ParametersFile, FilesAreReplacedWholeAndMissingOnesRaise) {
    TIOParamsVals p;
    p.JPEG_Quality = 77;
    const std::string path = testing::TempDir() + "params_file_test.bin";
    p.SaveToFile(path);
    TIOParamsVals q;
    q.LoadFromFile(path);
    EXPECT_EQ(q.JPEG_Quality, 77);
    EXPECT_THROW(q.LoadFromFile(path + ".missing"), EFOpenError);
    // A path that continues under an existing regular file cannot be created, so saving there
    // raises EFCreateError.
    EXPECT_THROW(p.SaveToFile(path + "/under/a/file"), EFCreateError);
}
