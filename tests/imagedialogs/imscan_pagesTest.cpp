// Pages from a source that lies: strips reaching past the bitmap or claiming more bytes than they hold,
// pictures too large to allocate, pages of unknown length that never end. The transfer keeps inside its
// buffers and refuses what it can't hold (the address sanitizer build checks the former).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagedialogs/imscan_internal.h"
#include "platform/vcl/Graphics.h"
#include "tests/imagedialogs/FakeTwainSource.h"

namespace {

using faketwain::Script;

// A scan record in the state a transfer starts in, answered by Script.
struct Transfer {
    explicit Transfer(Script& S, bool Buffered = true) {
        faketwain::Current() = &S;
        Rec.Entry = &faketwain::Entry;
        Rec.State = 6;
        Rec.HideDialog = true;
        Rec.BufferedTransfer = Buffered;
        Rec.Bitmap = &Bitmap;
        Rec.IOParams = &Params;
    }
    ~Transfer() { faketwain::Current() = nullptr; }
    TIETWScanRecord Rec;
    TIEBitmap Bitmap;
    TIOParamsVals Params;
};

faketwain::Strip MakeStrip(uint32_t Columns, uint32_t Rows, uint32_t X, uint32_t Y, uint32_t BytesPerRow,
                           uint32_t BytesWritten, size_t Bytes) {
    faketwain::Strip s;
    s.Record.Columns = Columns, s.Record.Rows = Rows, s.Record.XOffset = X, s.Record.YOffset = Y;
    s.Record.BytesPerRow = BytesPerRow, s.Record.BytesWritten = BytesWritten;
    s.Bytes.assign(Bytes, 0x7F);
    return s;
}

// '#' for each pixel a strip wrote, '.' for the others, rows joined by '/'.
std::string Painted(TIEBitmap& b) {
    std::string out;
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        const auto* row = static_cast<const uint8_t*>(b.GetScanLine(y));
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            out += row[x * 3] == 0x7F ? '#' : '.';
        if (y + 1 < b.GetHeight()) out += '/';
    }
    return out;
}

} // namespace

// A 4 x 3 colour page whose 64-byte buffer each strip fills as scripted.
TEST(ScanTransfer, StripsLandInsideTheBitmapAndWithinTheirBytes) {
    struct Case {
        const char* Name;
        faketwain::Strip Strip;
        const char* Expected;
    } cases[] = {
        {"wider and taller than the bitmap", MakeStrip(8, 2, 0, 0, 24, 48, 48), "####/####/...."},
        {"more bytes written than the buffer holds", MakeStrip(4, 10, 0, 0, 48, 1000000, 64), "####/..../...."},
        {"rows cut to the bytes written", MakeStrip(4, 1000, 0, 1, 12, 12, 64), "..../####/...."},
        {"rows below the last", MakeStrip(4, 5, 0, 2, 12, 60, 64), "..../..../####"},
        {"from the last column on", MakeStrip(4, 1, 3, 0, 12, 12, 12), "...#/..../...."},
        {"right of the bitmap", MakeStrip(4, 1, 9, 0, 12, 12, 12), "..../..../...."},
        {"far below", MakeStrip(4, 1, 0, 0xFFFFFFF0, 12, 12, 12), "..../..../...."},
        {"rows of no bytes", MakeStrip(4, 3, 0, 0, 0, 36, 36), "..../..../...."},
    };
    for (const Case& c : cases) {
        Script s;
        s.Infos = {faketwain::Info(4, 3, 24)};
        s.Strips = {c.Strip};
        Transfer t(s);
        ASSERT_TRUE(t.Bitmap.Allocate(4, 3, ie24RGB));
        for (int32_t y = 0; y < 3; ++y)
            std::memset(t.Bitmap.GetScanLine(y), 0, 12);
        TransferOneImage(t.Rec);
        EXPECT_TRUE(t.Rec.TransferDone) << c.Name;
        EXPECT_EQ(Painted(t.Bitmap), c.Expected) << c.Name;
        EXPECT_EQ(s.EndXfers, 1) << c.Name;
    }
}

// 10^6 x 10^6 pixels, said at the start or at the end of a page of unknown length, in a single picture or
// among pages: nothing is allocated, nothing arrives, and the source is told to drop the rest.
TEST(ScanTransfer, AnImageLargerThanTheCapIsRefusedBeforeAllocating) {
    const TW_IMAGEINFO huge = faketwain::Info(1000000, 1000000, 24);
    for (bool multi : {false, true}) {
        for (bool atEnd : {false, true}) {
            Script s;
            s.Infos = atEnd ? std::vector{faketwain::Info(1000000, -1, 24), huge} : std::vector{huge};
            s.Strips = {MakeStrip(4, 1, 0, 0, 12, 12, 12)};
            Transfer t(s);
            t.Rec.MultiPage = multi;
            int32_t pages = 0;
            t.Rec.MultiCallBack = [&](TIEBitmap*, TIOParamsVals*) { ++pages; };
            if (multi) TransferPages(t.Rec);
            else TransferOneImage(t.Rec);
            EXPECT_FALSE(t.Rec.TransferDone) << multi << atEnd;
            EXPECT_EQ(pages, 0) << multi << atEnd;
            EXPECT_EQ(t.Bitmap.GetWidth(), 0) << multi << atEnd;
            EXPECT_EQ(s.StripCalls, atEnd ? 2 : 0) << multi << atEnd;
            EXPECT_EQ(t.Rec.State, 5) << multi << atEnd;
        }
    }
}

// Strips of a page whose length is told only at its end are kept until then, but no more of them than a
// picture of the largest size allowed would take.
TEST(ScanTransfer, StripsOfAnUnknownLengthAreCollectedUpToTheCap) {
    {
        Script s;
        s.Infos = {faketwain::Info(4, -1, 24), faketwain::Info(4, 3, 24)};
        s.Strips = {MakeStrip(4, 2, 0, 0, 12, 24, 24), MakeStrip(4, 1, 0, 2, 12, 12, 12)};
        Transfer t(s);
        TransferOneImage(t.Rec);
        EXPECT_TRUE(t.Rec.TransferDone);
        EXPECT_EQ(Painted(t.Bitmap), "####/####/####");
        EXPECT_EQ(t.Params.Height, 3);
    }
    {
        // Full 16 MiB strips that never end: the transfer gives up once they exceed the cap.
        Script s;
        s.Infos = {faketwain::Info(4096, -1, 24)};
        s.Setup = {16u << 20, 16u << 20, 16u << 20};
        const uint32_t bytes = 16u << 20;
        const size_t strips = size_t(kMaxPixels / bytes) + 3;
        s.Strips.assign(strips, MakeStrip(4096, bytes / 12288, 0, 0, 12288, bytes, 0));
        Transfer t(s);
        TransferOneImage(t.Rec);
        EXPECT_FALSE(t.Rec.TransferDone);
        EXPECT_EQ(size_t(s.StripCalls), size_t(kMaxPixels / bytes) + 1);
        EXPECT_EQ(t.Bitmap.GetWidth(), 0);
        EXPECT_EQ(s.Resets, 1);
    }
}

// A source preferring a buffer of 4 GiB gets one of a sane size, and says what it wrote into that.
TEST(ScanTransfer, TheStripBufferKeepsItsOwnBound) {
    Script s;
    s.Infos = {faketwain::Info(4, 3, 24)};
    s.Setup = {12, 0xFFFFFFFF, 0xFFFFFFFF};
    s.Strips = {MakeStrip(4, 3, 0, 0, 12, 36, 36)};
    Transfer t(s);
    TransferOneImage(t.Rec);
    EXPECT_TRUE(t.Rec.TransferDone);
    EXPECT_EQ(Painted(t.Bitmap), "####/####/####");
}

// The native picture of a page of unknown length gives the bitmap its size; a DIB claiming more than its
// bytes is refused.
TEST(ScanTransfer, NativePicturesAreCheckedAgainstTheirBytes) {
    for (int32_t height : {2, 1000000}) {
        Script s;
        s.Infos = {faketwain::Info(4, -1, 24)};
        s.Dib = faketwain::Dib(4, height, 2, 0x7F);
        Transfer t(s, false);
        TransferOneImage(t.Rec);
        EXPECT_EQ(t.Rec.TransferDone, height == 2) << height;
        EXPECT_EQ(t.Bitmap.GetHeight(), height == 2 ? 2 : 0) << height;
    }
}

// A page whose transfer fails or is cancelled half-way is not handed on as a page, and the pages after it
// are dropped: a source failing on every page would otherwise be asked again and again.
TEST(ScanTransfer, ThePageLoopStopsAtAPageThatDidNotArrive) {
    for (TW_UINT16 rc : {TWRC_FAILURE, TWRC_CANCEL}) {
        Script s;
        s.Pages = 3;
        s.Infos = {faketwain::Info(4, 3, 24)};
        faketwain::Strip ok = MakeStrip(4, 3, 0, 0, 12, 36, 36), bad = MakeStrip(4, 1, 0, 0, 12, 12, 12);
        ok.RC = TWRC_XFERDONE;
        bad.RC = rc;
        s.Strips = {ok, bad, ok};
        Transfer t(s);
        t.Rec.MultiPage = true;
        int32_t pages = 0;
        t.Rec.MultiCallBack = [&](TIEBitmap*, TIOParamsVals*) { ++pages; };
        TransferPages(t.Rec);
        EXPECT_EQ(pages, 1) << rc;
        EXPECT_TRUE(t.Rec.TransferDone) << rc; // the first page arrived
        EXPECT_EQ(s.StripCalls, 2) << rc;
        EXPECT_EQ(s.Resets, 1) << rc;
        EXPECT_EQ(t.Rec.State, 5) << rc;
    }
}
