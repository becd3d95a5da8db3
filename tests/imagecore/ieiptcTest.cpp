/*
 * Checks the Photoshop resource block that holds IPTC records: its exact byte layout when saved,
 * reading it back past other resources and cut-off data, the edited flag, and turning a list's
 * texts to UTF-8. The command-line tests send captions through JPEG files written by exiftool and
 * by iecli, running exiftool, ImageMagick's convert and djpeg as external commands.
 */
#include "imagecore/ieiptc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "tests/imagecore/PictureFiles.h"

using namespace testpics;

namespace {

// Saves a list that holds only caption record 2:120 with the given text.
std::vector<uint8_t> Block(const std::string& record) {
    TIEIPTCInfoList l;
    l.AddStringItem(2, 120, record);
    return l.SaveToStandardBuffer();
}

// Reads the 4-byte size of the IPTC resource, big-endian, which sits right after the 8 resource
// header bytes at offset 14.
uint32_t SizeField(const std::vector<uint8_t>& b) { return uint32_t(b[22]) << 24 | b[23] << 16 | b[24] << 8 | b[25]; }

}  // namespace

TEST(TIEIPTCInfoList, StandardBufferKeepsItsExactLayout) {
    TIEIPTCInfoList empty;
    auto b = empty.SaveToStandardBuffer();
    ASSERT_EQ(b.size(), 26u);
    // The signature ends with its terminating zero, 14 bytes in all.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 14), std::string("Photoshop 3.0\0", 14));
    EXPECT_EQ(std::string(b.begin() + 14, b.begin() + 22), std::string("8BIM\x04\x04\0\0", 8));
    EXPECT_EQ(SizeField(b), 0u);

    // A record is 0x1C, the record number, the dataset, a 2-byte length and the data: 5 + 4 = 9
    // bytes, padded with a zero to 10, so 26 + 10 = 36.
    b = Block("abcd");
    EXPECT_EQ(b.size(), 36u);
    EXPECT_EQ(SizeField(b), 9u);
    EXPECT_EQ(b.back(), 0);
    // Five data bytes give a 10-byte record that needs no padding, so the block is again 36 bytes.
    b = Block("abcde");
    EXPECT_EQ(b.size(), 36u);
    EXPECT_EQ(SizeField(b), 10u);

    // At 32767 bytes the length still fits the plain 2-byte form, with high byte 0x7F at offset
    // 29.
    b = Block(std::string(32767, 'x'));
    EXPECT_EQ(b[29], 0x7F);
    // One byte more switches to the extended form: 0x80 0x04 says four length bytes follow, then
    // 32768 is written as 00 00 80 00.
    b = Block(std::string(32768, 'x'));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 29, b.begin() + 35), (std::vector<uint8_t>{0x80, 0x04, 0, 0, 0x80, 0}));
}

TEST(TIEIPTCInfoList, RecordVersionIsNeverWrittenAndRecordNumbersKeepTheirLowByte) {
    TIEIPTCInfoList l;
    // The 2:0 record version given here is left out of the buffer.
    l.AddStringItem(2, 0, "\x02");
    l.AddStringItem(300, 5, "z");
    const auto b = l.SaveToStandardBuffer();
    // Only the 300:5 record remains, 5 + 1 = 6 bytes, so 26 + 6 = 32 with no padding.
    ASSERT_EQ(b.size(), 32u);
    EXPECT_EQ(b[26], 0x1C);
    // 300 is 0x12C, and only its low byte 0x2C = 44 is written.
    EXPECT_EQ(b[27], 44);
    EXPECT_EQ(b[28], 5);
}

// The size field's low byte is 28 (0x1C): only the resource's data is read as records.
TEST(TIEIPTCInfoList, ReadsBackWhatItWroteEvenWhenAHeaderByteLooksLikeARecord) {
    TIEIPTCInfoList l;
    // The 18 data bytes make a 23-byte record and the empty 2:25 a 5-byte one, 28 bytes of data in
    // all.
    l.AddStringItem(2, 120, std::string(18, 'c'));
    l.AddStringItem(2, 25, "");
    auto b = l.SaveToStandardBuffer();
    ASSERT_EQ(b[25], 28);
    TIEIPTCInfoList r;
    r.LoadFromStandardBuffer(b.data(), int32_t(b.size()));
    // Loading leaves the list marked as not edited.
    EXPECT_FALSE(r.GetEdited());
    ASSERT_EQ(r.GetCount(), 2);
    EXPECT_EQ(r.GetStrings(0), std::string(18, 'c'));
    EXPECT_EQ(r.GetDataSet(1), 25);
    // Indexes out of range read as an empty string instead of throwing.
    EXPECT_EQ(r.GetStrings(-1), "");
    EXPECT_EQ(r.GetStrings(2), "");
}

TEST(TIEIPTCInfoList, OtherResourcesAreSkippedAndTruncatedRecordsDropped) {
    // The range includes the terminating zero, so the signature takes the same 14 bytes as in a
    // saved block.
    std::vector<uint8_t> b(std::begin("Photoshop 3.0"), std::end("Photoshop 3.0"));
    // Resource 0x040A, name "ab" (padded), 3 bytes holding 0x1C, padded to 4.
    const uint8_t other[] = {'8', 'B', 'I', 'M', 0x04, 0x0A, 2, 'a', 'b', 0, 0, 0, 0, 3, 0x1C, 2, 120, 0};
    b.insert(b.end(), std::begin(other), std::end(other));
    const auto iptc = Block("hello");
    // Skips the saved block's own 14-byte signature and appends only its IPTC resource.
    b.insert(b.end(), iptc.begin() + 14, iptc.end());
    TIEIPTCInfoList r;
    r.LoadFromStandardBuffer(b.data(), int32_t(b.size()));
    ASSERT_EQ(r.GetCount(), 1);
    EXPECT_EQ(r.GetStrings(0), "hello");

    // The caption record is 5 + 5 = 10 bytes, and dropping 3 bytes leaves its data short, so no
    // item is loaded.
    r.LoadFromStandardBuffer(b.data(), int32_t(b.size()) - 3);  // the record now runs past the end
    EXPECT_EQ(r.GetCount(), 0);
    const uint8_t none[] = {1, 2, 3};
    // A buffer without the signature yields no items.
    r.LoadFromStandardBuffer(none, 3);
    EXPECT_EQ(r.GetCount(), 0);
}

TEST(TIEIPTCInfoList, EditingSetsEditedAndAssignOfNilChangesNothing) {
    TIEIPTCInfoList l;
    EXPECT_FALSE(l.GetEdited());
    const int32_t i = l.AddStringItem(2, 120, "");
    l.SetEdited(false);
    // Changing a string sets the edited flag again after it was cleared.
    l.SetStrings(i, "caption");
    EXPECT_TRUE(l.GetEdited());
    EXPECT_EQ(l.IndexOf(2, 120), 0);
    EXPECT_EQ(l.IndexOf(2, 121), -1);
    l.SetEdited(false);
    // Assigning nullptr leaves both the items and the edited flag as they were.
    l.Assign(nullptr);
    EXPECT_FALSE(l.GetEdited());
    EXPECT_EQ(l.GetCount(), 1);
    // Index 1 is past the single item, so reading its record number throws EListError.
    EXPECT_THROW(l.GetRecordNumber(1), EListError);
}

namespace {

// The command-line tool is built next to the test binaries.
std::string Iecli() { return BinDir() + "/iecli"; }

// A 16 x 8 red-to-blue gradient saved by ImageMagick serves as a plain JPEG with no IPTC data.
void MakeJpeg(const std::string& path) { RunCommand("convert -size 16x8 gradient:red-blue " + path); }

}  // namespace

TEST(IecliIptc, ReadsCaptionsWrittenByExiftool) {
    ScratchDir dir("iptc-exiftool");
    for (size_t n : {1u, 16u, 28u, 300u}) {
        const std::string text(n, char('a' + n % 26)), file = dir / ("c" + std::to_string(n) + ".jpg");
        MakeJpeg(file);
        std::string extra = n == 28 ? " -Photoshop:CopyrightFlag=True" : "";
        RunCommand("exiftool -q -overwrite_original -Caption-Abstract=" + text + extra + " " + file);
        const std::string out = RunCommand(Iecli() + " iptc-read " + file);
        // iecli prints each record as record:dataset, a space, the text and a newline.
        EXPECT_NE(out.find("2:120 " + text + "\n"), std::string::npos) << n << ": " << out;
    }
}

TEST(IecliIptc, WrappedCaptionsReadBackInExiftoolAndIecli) {
    ScratchDir dir("iptc-wrap");
    MakeJpeg(dir / "in.jpg");
    for (size_t n : {1u, 23u, 300u}) {
        const std::string text(n, char('A' + n % 26)), out = dir / "out.jpg";
        // iecli wraps the caption into the input JPEG and writes the result to a new file.
        RunCommand(Iecli() + " iptc-wrap " + text + " " + dir / "in.jpg" + " " + out);
        EXPECT_EQ(RunCommand("exiftool -s3 -IPTC:Caption-Abstract " + out), text + "\n") << n;
        EXPECT_EQ(RunCommand(Iecli() + " iptc-read " + out), "2:120 " + text + "\n") << n;
        // djpeg decodes the output; a broken file makes the command fail, which RunCommand reports
        // by throwing, as the next test relies on.
        RunCommand("djpeg " + out + " > /dev/null");
    }
}

TEST(IecliIptc, BlocksTooLongForOneSegmentAreRefusedAndTheFileIsNotWritten) {
    ScratchDir dir("iptc-long");
    MakeJpeg(dir / "in.jpg");
    // A 65600-byte caption cannot fit in one JPEG segment, whose 16-bit length tops out at 65535.
    EXPECT_THROW(RunCommand(Iecli() + " iptc-wrap " + std::string(65600, 'x') + " " + dir / "in.jpg" + " " +
                            dir / "out.jpg"),
                 std::runtime_error);
    // The caption is refused before any output is written.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.jpg"));
}

// A list made to declare UTF-8 gets 1:90 = ESC % G after its other record 1 items (or in place of
// another character set); its record 2 texts that were Latin-1 become UTF-8, everything else stays.
TEST(IPTCDeclareUTF8, DeclaresOnceAndTurnsTheLatin1TextsToUTF8) {
    TIEIPTCInfoList l;
    // Record 1 items come first, so the new 1:90 must go after this one, at index 1.
    l.AddStringItem(1, 0, std::string("\0\x04", 2));
    l.AddStringItem(2, 0, std::string("\0\x04", 2));
    l.AddStringItem(2, 120, "Caf\xE9");
    l.AddStringItem(2, 105, "No\xC3\xABl");
    l.AddStringItem(2, 202, "\xFF\xD8\xE9");
    // Nothing declares UTF-8 before the call.
    EXPECT_FALSE(IPTCDeclaresUTF8(l));
    IPTCDeclareUTF8(l);
    ASSERT_EQ(l.GetCount(), 6);
    EXPECT_TRUE(IPTCDeclaresUTF8(l));
    EXPECT_EQ(l.GetRecordNumber(1), 1);
    EXPECT_EQ(l.GetDataSet(1), 90);
    EXPECT_EQ(l.GetStrings(1), "\x1B%G");
    EXPECT_EQ(l.GetStrings(2), std::string("\0\x04", 2));
    // The Latin-1 é (0xE9) becomes its two UTF-8 bytes.
    EXPECT_EQ(l.GetStrings(3), "Café");
    // This text is already valid UTF-8, so it stays as it was.
    EXPECT_EQ(l.GetStrings(4), "Noël");
    // The 2:202 bytes are kept unchanged.
    EXPECT_EQ(l.GetStrings(5), "\xFF\xD8\xE9");
    // A second call finds the declaration and adds nothing.
    IPTCDeclareUTF8(l);
    EXPECT_EQ(l.GetCount(), 6);

    TIEIPTCInfoList other;
    other.AddStringItem(2, 120, "Caf\xE9");
    other.AddStringItem(1, 90, "\x1B-A");
    IPTCDeclareUTF8(other);
    ASSERT_EQ(other.GetCount(), 2);
    EXPECT_EQ(other.GetStrings(0), "Café");
    // The other character set in 1:90 is replaced in place, so the count stays at 2 and the
    // caption is converted as before.
    EXPECT_EQ(other.GetStrings(1), "\x1B%G");
}
