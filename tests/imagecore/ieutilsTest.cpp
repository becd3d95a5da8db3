/*
 * Tests the general helpers: length-prefixed strings and string lists on streams, the abort flag
 * of a short write, a hash set, a growing byte array and a counting null stream. It also covers
 * 64-bit arithmetic on word pairs, byte and bit reversal, powers, copies between tile buffers and
 * bitmaps, and rectangle, distance and vertex-snapping geometry. CIELAB conversion, number
 * parsing, system and file queries, and window handle lookup are tested as well. The local
 * ByteStream keeps every byte written in memory, and its Limit makes writes fall short on purpose.
 */
#include "imagecore/ieutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "tests/imagecore/PictureFiles.h"

namespace {

// A memory stream good enough to see the bytes written, with a limit to make writes fall short.
class ByteStream : public TStream {
public:
    std::vector<uint8_t> Bytes;
    int64_t Pos = 0;
    // Write stores nothing at or past Limit, so a Limit of 3 admits just three bytes.
    int64_t Limit = INT64_MAX;
    int32_t Read(void* Buffer, int32_t Count) override {
        // Clamps the count to the bytes between Pos and the end, and to zero when Pos is already
        // past the end.
        const int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>(Count, int64_t(Bytes.size()) - Pos)));
        std::memcpy(Buffer, Bytes.data() + Pos, size_t(n));
        Pos += n;
        return n;
    }
    int32_t Write(const void* Buffer, int32_t Count) override {
        const int32_t n = int32_t(std::min<int64_t>(Count, Limit - Pos));
        // A write past the end grows the vector, and resize zero-fills any gap left by a seek
        // beyond the end.
        if (Pos + n > int64_t(Bytes.size())) Bytes.resize(size_t(Pos + n));
        std::memcpy(Bytes.data() + Pos, Buffer, size_t(n));
        Pos += n;
        return n;
    }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        // soEnd counts from the vector's size, so Seek(0, soEnd) reports the stored length.
        Pos = Origin == soBeginning ? Offset : Origin == soCurrent ? Pos + Offset : int64_t(Bytes.size()) + Offset;
        return Pos;
    }
};

}  // namespace

TEST(ieutils, StringLayoutIsALengthThenTheBytes) {
    ByteStream s;
    SaveStringToStream(&s, "");
    SaveStringToStream(&s, "bc");
    // Each string is a 32-bit little-endian length followed by its bytes; the empty string is just
    // a length of 0.
    EXPECT_EQ(s.Bytes, (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 'b', 'c'}));
    s.Pos = 0;
    // `a` starts as "x" so the test shows that loading replaces the old content.
    std::string a = "x", b;
    LoadStringFromStream(&s, a);
    LoadStringFromStream(&s, b);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "bc");
}

// A length beyond the stream's end reads what is there instead of allocating what the header claims.
TEST(ieutils, StringLengthsAreBoundedByTheBytesLeft) {
    ByteStream s;
    // The header claims 0x7FFFFFFF bytes, but only "ab" follows, so the result is "ab".
    s.Bytes = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    std::string t;
    LoadStringFromStream(&s, t);
    EXPECT_EQ(t, "ab");
    // The length bytes FE FF FF FF with nothing after them load as an empty string.
    s.Bytes = {0xFE, 0xFF, 0xFF, 0xFF};
    s.Pos = 0;
    LoadStringFromStream(&s, t);
    EXPECT_EQ(t, "");
}

TEST(ieutils, SafeStreamWriteRaisesTheAbortFlagOnAShortWrite) {
    ByteStream s;
    s.Limit = 3;
    bool aborting = false;
    // Two of the three allowed bytes fit, so the flag stays down; "cd" then gets only one byte in
    // and raises it.
    SafeStreamWrite(&s, aborting, "ab", 2);
    EXPECT_FALSE(aborting);
    SafeStreamWrite(&s, aborting, "cd", 2);
    EXPECT_TRUE(aborting);
    // A zero-length write does not lower a flag that is already up.
    SafeStreamWrite(&s, aborting, "", 0);
    EXPECT_TRUE(aborting);
}

TEST(THash1, CollidingKeysChain) {
    THash1 h(4);
    EXPECT_EQ(h.HashFunc(17), 1);
    EXPECT_TRUE(h.Insert(1));
    EXPECT_TRUE(h.Insert(17));
    EXPECT_TRUE(h.Insert(33));
    // Inserting a key that is already present returns false and leaves the count at 3.
    EXPECT_FALSE(h.Insert(17));
    EXPECT_EQ(h.GetCount(), 3);
    EXPECT_TRUE(h.KeyPresent(33));
    EXPECT_FALSE(h.KeyPresent(49));
}

TEST(TIEByteArray, GrowsInStepsAndKeepsTheBytesThatStillFitWhenShrinking) {
    TIEByteArray a;
    EXPECT_EQ(a.GetCapacity(), 8192);
    a.SetSize(9000);
    // Resizing sets the capacity to the size plus 8192: 9000 gives 17192, and 100 gives 8292.
    EXPECT_EQ(a.GetCapacity(), 17192);
    for (int32_t i = 0; i < 9000; ++i) a.GetData()[i] = uint8_t(i);
    a.SetSize(100);
    EXPECT_EQ(a.GetCapacity(), 8292);
    for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(a.GetData()[i], uint8_t(i));
    a.AddByte(7);
    EXPECT_EQ(a.GetSize(), 101);
    EXPECT_EQ(a.GetData()[100], 7);
    ByteStream s;
    s.Bytes = {1, 2, 3};
    // Ten bytes are asked for but the stream holds three, so three are appended and the size goes
    // from 101 to 104.
    EXPECT_EQ(a.AppendFromStream(&s, 10), 3);
    EXPECT_EQ(a.GetSize(), 104);
    EXPECT_EQ(a.GetData()[103], 3);
}

TEST(TNulStream, CountsWithoutStoring) {
    TNulStream s;
    char buf[10] = {};
    s.Write(buf, 10);
    s.Write(buf, 10);
    s.Seek(5, soBeginning);
    s.Write(buf, 2);
    // The write after seeking to 5 moves the position to 7, and the size stays at 20 because it
    // lands inside the counted range.
    EXPECT_EQ(s.Seek(0, soCurrent), 7);
    EXPECT_EQ(s.Seek(0, soEnd), 20);
}

TEST(ieutils, SixtyFourBitArithmeticOnWordPairs) {
    uint32_t lo, hi;
    // 0xFFFFFFFF × 2 = 0x1FFFFFFFE, split as lo 0xFFFFFFFE and hi 1.
    IEMul64(0xFFFFFFFFu, 2, lo, hi);
    EXPECT_EQ(lo, 0xFFFFFFFEu);
    EXPECT_EQ(hi, 1u);
    // Pairs are given as low word then high word; the carry from the low word goes into hi, and
    // false means no overflow out of 64 bits.
    EXPECT_FALSE(IEAdd64(0xFFFFFFFFu, 0, 1, 0, lo, hi));
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 1u);
    // All-ones plus 1 wraps to 0 and returns true.
    EXPECT_TRUE(IEAdd64(0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0, lo, hi));
    EXPECT_EQ(lo | hi, 0u);
    // High words are compared first: 2:0 beats 1:0xFFFFFFFF, and equal pairs are not greater.
    EXPECT_TRUE(IEGreater64(0, 2, 0xFFFFFFFFu, 1));
    EXPECT_FALSE(IEGreater64(5, 1, 5, 1));
}

TEST(ieutils, ByteAndBitOrder) {
    EXPECT_EQ(IESwapWord(0x1234), 0x3412);
    EXPECT_EQ(IESwapDWord(0x04030201u), 0x01020304u);
    uint32_t d = 1;
    // ReverseBits returns the reversed value and also writes it back into its argument.
    EXPECT_EQ(ReverseBits(d), 0x80000000u);
    EXPECT_EQ(d, 0x80000000u);
    uint8_t b = 1;
    ReverseBitsB(b);
    EXPECT_EQ(b, 128);
    b = 0x0F;
    ReverseBitsB(b);
    EXPECT_EQ(b, 0xF0);
}

TEST(ieutils, Powers) {
    EXPECT_NEAR(double(IEPower(2, 0.5)), 1.41421, 1e-5);
    EXPECT_EQ(IEPower(0, 3), 0);
    EXPECT_EQ(IEPower(2, -2), 0.25);
    EXPECT_EQ(IEPower(7, 0), 1);
    EXPECT_EQ(IEIntPower(3, 5), 243);
}

TEST(ieutils, TileCopyRunsBottomUpBothWays) {
    TIEBitmap bmp;
    bmp.SetLocation(ieMemory);
    bmp.Allocate(4, 3, ie24RGB);
    bmp.Fill(0);
    // Buffer of 2 rows x 2 pixels, 8 bytes a row; buffer row 0 lands on the lower bitmap row.
    uint8_t buf[16] = {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0};
    IEBitmapMapXCopyEx(buf, 8, 24, &bmp, 0, 0, 1, 1, 2, 2, 0);
    EXPECT_EQ(bmp.GetPixels_ie24RGB(1, 2).r, 1);
    EXPECT_EQ(bmp.GetPixels_ie24RGB(2, 1).r, 4);
    uint8_t back[16] = {};
    // The last argument 1 copies the bitmap back into the buffer; bytes 6 and 7 of each buffer row
    // are padding and are not compared.
    IEBitmapMapXCopyEx(back, 8, 24, &bmp, 0, 0, 1, 1, 2, 2, 1);
    EXPECT_EQ(std::memcmp(back, buf, 6), 0);
    EXPECT_EQ(std::memcmp(back + 8, buf + 8, 6), 0);

    TIEBitmap bw;
    bw.SetLocation(ieMemory);
    bw.Allocate(8, 1, ie1g);
    bw.Fill(0);
    bw.SetPixels_ie1g(2, 0, true);
    uint8_t rgb[24] = {};
    // With pixel 2 set in the 1-bit bitmap, the 24-bit buffer gets 255 at byte 6, the first byte
    // of pixel 2, and 0 at pixel 1.
    IEBitmapMapXCopyEx(rgb, 24, 24, &bw, 0, 0, 0, 0, 8, 1, 1);
    EXPECT_EQ(rgb[6], 255);
    EXPECT_EQ(rgb[3], 0);
}

TEST(ieutils, RectangleTests) {
    // The far edge is inclusive for `_InRect`. `_InRectO` also accepts corners given in reverse
    // order, which `_InRect` rejects.
    EXPECT_TRUE(_InRect(5, 5, 0, 0, 5, 5));
    EXPECT_TRUE(_InRectO(5, 5, 5, 5, 0, 0));
    EXPECT_FALSE(_InRect(5, 5, 5, 5, 0, 0));
    // Rectangles that only share the corner (10,10) count as intersecting.
    EXPECT_TRUE(_RectXRect(0, 0, 10, 10, 10, 10, 20, 20));
    // A second rectangle inside the first gives 2, a partial overlap gives 1, and one that
    // encloses the first gives 0.
    EXPECT_EQ(_RectPRect(0, 0, 10, 10, 2, 2, 5, 5), 2);
    EXPECT_EQ(_RectPRect(0, 0, 10, 10, 5, 5, 20, 20), 1);
    EXPECT_EQ(_RectPRect(0, 0, 10, 10, -5, -5, 20, 20), 0);
}

TEST(ieutils, FloorAndDistances) {
    EXPECT_EQ(IEFloor(-1.5), -2);
    EXPECT_EQ(IEFloor(2.7), 2);
    EXPECT_EQ(IEFloor(-3), -3);
    EXPECT_DOUBLE_EQ(_DistPoint2Seg(0, 10, 0, 0, 10, 0), 10);
    EXPECT_DOUBLE_EQ(_DistPoint2Seg(-3, 4, 0, 0, 10, 0), 5);
    // This point lies 49990 away, but the result is 1000000 instead.
    EXPECT_DOUBLE_EQ(_DistPoint2Seg(50000, 0, 0, 0, 10, 0), 1000000);
    // A segment of zero length measures the distance to its single point: 3-4-5 gives 5.
    EXPECT_DOUBLE_EQ(_DistPoint2Seg(3, 4, 0, 0, 0, 0), 5);
    const TPoint line[] = {{0, 0}, {10, 0}};
    // Mapped with scale 2 and offset 1: the segment (1, 1)-(21, 1).
    EXPECT_DOUBLE_EQ(_DistPoint2Polyline(11, 5, line, 2, 0, 0, 1, 1, 2, 2), 4);
    // A polyline of one point has no segment, and the result is 1000000.
    EXPECT_DOUBLE_EQ(_DistPoint2Polyline(11, 5, line, 1, 0, 0, 1, 1, 2, 2), 1000000);
}

TEST(ieutils, PolygonVerticesSnapToEightDirections) {
    const struct {
        int32_t x, y, ex, ey;
    } cases[] = {{100, 10, 100, 0}, {10, 100, 0, 100}, {20, 30, 30, 30}, {-20, -30, -20, -20}, {-20, 30, -30, 30}};
    for (const auto& c : cases) {
        int32_t x = c.x, y = c.y;
        _CastPolySelCC(0, 0, x, y);
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
    }
}

TEST(ieutils, CielabOnTheLibrarysScale) {
    EXPECT_EQ(IERGB2CIELAB(CreateRGB(0, 0, 0)), (TIELAB{0, 0, 0}));
    // White maps to {242, -24, -6} on this library's scale, not to L = 100, a = b = 0.
    EXPECT_EQ(IERGB2CIELAB(CreateRGB(255, 255, 255)), (TIELAB{242, -24, -6}));
    // The two directions are not exact inverses: stored a = b = 0 reads back as slightly off zero.
    const TRGB back = IECIELAB2RGB(TIELAB{0, 0, 0});
    EXPECT_LE(back.r + back.g + back.b, 12);
    const TRGB grey = IECIELAB2RGB(IERGB2CIELAB(CreateRGB(128, 128, 128)));
    EXPECT_NEAR(grey.g, 128, 40);
}

TEST(ieutils, NumbersReadWithEitherDecimalSeparator) {
    // Both a comma and a dot are read as the decimal separator, and surrounding spaces are
    // ignored; text that is not a number, or empty text, returns the default.
    EXPECT_EQ(IEStrToFloatDef("3,5", -1), 3.5);
    EXPECT_EQ(IEStrToFloatDef("3.5", -1), 3.5);
    EXPECT_EQ(IEStrToFloatDef(" 12 ", -1), 12);
    EXPECT_EQ(IEStrToFloatDef("abc", -1), -1);
    EXPECT_EQ(IEStrToFloatDef("", 7), 7);
}

TEST(ieutils, SystemQueriesAnswerAsTheNtFamily) {
    EXPECT_TRUE(IEIs_Win2000_ME_XP());
    EXPECT_TRUE(IEIs_XP());
    EXPECT_FALSE(IEIs_98());
    testpics::ScratchDir dir("filesize");
    {
        std::ofstream f(dir / "f.bin", std::ios::binary);
        f << "12345";
    }
    // A missing file and a directory both report -1.
    EXPECT_EQ(_getfilesize(dir / "f.bin"), 5);
    EXPECT_EQ(_getfilesize(dir / "missing"), -1);
    EXPECT_EQ(_getfilesize(dir.Path.string()), -1);
}

// The handle of the first windowed control up the owner chain, once its window exists.
TEST(ieutils, FindHandleWalksTheOwnersToAWindowThatExists) {
    EXPECT_EQ(IEFindHandle(nullptr), nullptr);
    TComponent orphan(nullptr);
    EXPECT_EQ(IEFindHandle(&orphan), nullptr);
    auto* form = new TForm(Application);
    auto* owned = new TComponent(form);
    EXPECT_EQ(IEFindHandle(owned), nullptr) << "the form's window is not made yet";
    form->HandleNeeded();
    EXPECT_NE(IEFindHandle(owned), nullptr);
    EXPECT_EQ(IEFindHandle(owned), form->GetHandle());
    form->Free();
}

TEST(ieutils, TileCopyWithFrameworkBitmaps) {
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(4, 2);
    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The buffer is read from byte 1 of each row. Buffer row 0 lands on bitmap row 1, so scanline
    // 1 starts with 2, and buffer row 1 puts 8 (byte 7) at column 2 of row 0.
    IEBitmapMapXCopy(buf, 4, 8, &b, 1, 0, 0, 0, 3, 2, 0);
    EXPECT_EQ(static_cast<uint8_t*>(b.GetScanLine(1))[0], 2);
    EXPECT_EQ(static_cast<uint8_t*>(b.GetScanLine(0))[2], 8);
    b.SetPixelFormat(pf16bit);
    uint8_t untouched[8] = {};
    // With a 16-bit bitmap the copy back leaves the buffer untouched.
    IEBitmapMapXCopy(untouched, 4, 8, &b, 0, 0, 0, 0, 2, 2, 1);
    EXPECT_EQ(untouched[0], 0);
}

TEST(ieutils, StringListLayoutAndABoundedCount) {
    TStringList list;
    list.Add("a");
    list.Add("bc");
    list.Add("");
    ByteStream s;
    SaveStringListToStream(&s, &list);
    // The count 3 comes first, then each string in the length-prefixed layout; the empty string
    // adds only its zero length.
    EXPECT_EQ(s.Bytes, (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 0, 0, 'a', 2, 0, 0, 0, 'b', 'c', 0, 0, 0, 0}));
    s.Pos = 0;
    TStringList back;
    back.Add("old");
    // Loading clears the earlier "old" entry, so the list holds exactly the three strings read.
    LoadStringListFromStream(&s, &back);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.Get(1), "bc");
    EXPECT_EQ(back.Get(2), "");
    // The count claims 0x7FFFFFFF strings but only "z" follows, so the list ends with one entry.
    s.Bytes = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 'z'};
    s.Pos = 0;
    LoadStringListFromStream(&s, &back);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.Get(0), "z");
}
