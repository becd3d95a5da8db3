// The animated cursor reader on files built byte by byte: the RIFF walk and its limits, frames and their
// numbers, rates and hot spots, titles, the hand-over to icons, lists, bitmaps and GIF images, and the
// refusal to write.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/AniFile.h"
#include "controls/FcGIF.h"
#include "controls/IcoList.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "tests/controls/IconFixtures.h"

using namespace icon_fixtures;

namespace {

// Copies the bytes into a memory stream and rewinds it to position 0, so the load sees the file
// from its first byte; any exception the load throws passes to the calling test.
std::unique_ptr<TAnimatedCursorImage> Load(const Bytes& file) {
    auto cursor = std::make_unique<TAnimatedCursorImage>();
    TMemoryStream s;
    s.WriteBuffer(file.data(), int32_t(file.size()));
    s.SetPosition(0);
    cursor->LoadCursorStream(&s);
    return cursor;
}

// Loading must fail with the framework's read error.
void ExpectReadError(const Bytes& file, const char* what) {
    TAnimatedCursorImage cursor;
    TMemoryStream s;
    s.WriteBuffer(file.data(), int32_t(file.size()));
    s.SetPosition(0);
    // A load that returns normally is itself a failure. After the expected throw the cursor must
    // also hold no frames, so a failed load leaves nothing half read behind.
    try {
        cursor.LoadCursorStream(&s);
        ADD_FAILURE() << what << ": no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error") << what;
    }
    EXPECT_EQ(cursor.GetFrameCount(), 0) << what;
}

// Three 32 x 32 4-bit icons in one "fram" list behind an "anih" header with the given frame count,
// step count and rate. The last Anih argument is the flag the refusal test clears. The icons' last
// arguments differ, so their first pixels tell them apart.
Bytes ThreeIcons(uint32_t frames, uint32_t steps, uint32_t rate) {
    return Riff({Anih(frames, steps, rate, 1),
                 List("fram", {Chunk("icon", Ico(32, 32, 4, 1)), Chunk("icon", Ico(32, 32, 4, 2)),
                               Chunk("icon", Ico(32, 32, 4, 3))})});
}

} // namespace

TEST(TAnimatedCursorImage, ReadsFramesWithTheirIconsRatesAndCentres) {
    auto c_ = Load(ThreeIcons(3, 3, 10));
    TAnimatedCursorImage& c = *c_;
    // 4-bit icons give 16 source colours. With no "rate" or "seq " chunk every frame takes the
    // header rate of 10 and the frame number k. An icon frame's hot spot is its centre, 16 of 32.
    ASSERT_EQ(c.GetFrameCount(), 3);
    EXPECT_EQ(c.GetSourceColors(), 16);
    EXPECT_EQ(c.GetHeader().cSteps, 3u);
    for (int32_t k = 0; k < 3; ++k) {
        const TIconFrame* f = c.GetFrame(k);
        EXPECT_EQ(f->GetFrameNumber(), k);
        EXPECT_EQ(f->GetJiffRate(), 10u);
        EXPECT_TRUE(f->GetIsIcon());
        EXPECT_EQ(f->GetHotSpot().X, 16);
        EXPECT_EQ(f->GetHotSpot().Y, 16);
        EXPECT_EQ(f->GetIcon()->GetWidth(), 32);
        EXPECT_EQ(std::memcmp(f->GetTag().data(), "icon", 4), 0);
    }
    // Each frame holds its own icon, in file order (the colour index of the first pixel tells them apart).
    EXPECT_NE(c.GetIcon(0)->GetPixels().argb[0], c.GetIcon(2)->GetPixels().argb[0]);
}

TEST(TAnimatedCursorImage, FilesWithoutAnihOrWithOtherListsAndChunks) {
    // No "anih": one frame per icon, not tied to a number, rate 0.
    auto c_ = Load(Riff({Chunk("junk", Bytes(5, 1)), List("abcd", {Chunk("icon", Ico(16, 16, 8, 1))}),
                                        List("fram", {Chunk("icon", Ico(16, 16, 8, 1)), Chunk("xxxx", {1, 2}),
                                                      Chunk("icon", Ico(16, 16, 8, 2))})}));
    TAnimatedCursorImage& c = *c_;
    // The "junk" chunk, the "abcd" list and the "xxxx" chunk are all skipped, so only the two
    // icons inside "fram" become frames. Their 8 bits give 256 source colours.
    ASSERT_EQ(c.GetFrameCount(), 2);
    EXPECT_EQ(c.GetSourceColors(), 256);
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(c.GetFrame(k)->GetFrameNumber(), -1);
        EXPECT_EQ(c.GetFrame(k)->GetJiffRate(), 0u);
    }
}

TEST(TAnimatedCursorImage, CursorResourcesKeepTheirHotSpotAndLoadAsIcons) {
    auto c_ = Load(Riff({Anih(1, 1, 5, 1), List("fram", {Chunk("icon", Cursor(Ico(32, 32, 1, 1), 3, 7))})}));
    TAnimatedCursorImage& c = *c_;
    ASSERT_EQ(c.GetFrameCount(), 1);
    // A cursor resource becomes a non-icon frame and keeps the hot spot written in it, (3, 7),
    // instead of the centre. Its 1-bit image counts as 2 colours.
    EXPECT_FALSE(c.GetFrame(0)->GetIsIcon());
    EXPECT_EQ(c.GetFrame(0)->GetHotSpot().X, 3);
    EXPECT_EQ(c.GetFrame(0)->GetHotSpot().Y, 7);
    EXPECT_EQ(c.GetSourceColors(), 2);
}

TEST(TAnimatedCursorImage, RatesAndSequenceApplyEveryValueOnePerStep) {
    // Two icons shown in five steps: 0 1 0 1 1, each step with its own rate.
    Bytes file = Riff({Anih(2, 5, 9, 1), Chunk("rate", Le32s({1, 2, 3, 4, 5, 6})), Chunk("seq ", Le32s({0, 1, 0, 1, 1})),
                       List("fram", {Chunk("icon", Ico(8, 8, 4, 1)), Chunk("icon", Ico(8, 8, 4, 2))})});
    auto c_ = Load(file);
    TAnimatedCursorImage& c = *c_;
    // With "seq " present there is one frame per step, five in all, each numbered by its sequence
    // value. The "rate" chunk holds six values for these five steps, so the sixth is never used.
    ASSERT_EQ(c.GetFrameCount(), 5);
    EXPECT_EQ(c.GetHeader().cSteps, 5u);
    const int32_t numbers[] = {0, 1, 0, 1, 1};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(c.GetFrame(k)->GetFrameNumber(), numbers[k]);
        EXPECT_EQ(c.GetFrame(k)->GetJiffRate(), uint32_t(k + 1));
    }
    // Frames showing the same icon share it (and free it once).
    EXPECT_EQ(c.GetIcon(0), c.GetIcon(2));
    EXPECT_NE(c.GetIcon(0), c.GetIcon(1));
}

TEST(TAnimatedCursorImage, TitleAndAuthorAreCutTo255Bytes) {
    auto c_ = Load(Riff({Anih(1, 1, 1, 1), List("INFO", {Chunk("INAM", Bytes(300, 'T')), Chunk("IART", {'m', 'e'})}),
                                        List("fram", {Chunk("icon", Ico(8, 8, 4, 1))})}));
    TAnimatedCursorImage& c = *c_;
    // Of 300 bytes of 'T', only the first 255 are kept.
    EXPECT_EQ(c.GetTitle(), std::string(255, 'T'));
    EXPECT_EQ(c.GetAuthor(), "me");
}

TEST(TAnimatedCursorImage, RefusesWhatIsNoAnimatedCursor) {
    // In order: a RIFF form other than an animated cursor, a header without the icon flag, zero
    // steps, a header with no icons at all, and a four-byte icon chunk that does not load. Each
    // must give the read error and leave no frames.
    ExpectReadError(Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "other form");
    ExpectReadError(Riff({Anih(1, 1, 1, 0), List("fram", {Chunk("icon", Ico(8, 8, 4, 1))})}), "no icon flag");
    ExpectReadError(Riff({Anih(1, 0, 1, 1), List("fram", {Chunk("icon", Ico(8, 8, 4, 1))})}), "no steps");
    ExpectReadError(Riff({Anih(3, 3, 1, 1)}), "no icons");
    ExpectReadError(Riff({Anih(1, 1, 1, 1), List("fram", {Chunk("icon", {0, 0, 1, 0})})}), "icon that does not load");
}

TEST(TAnimatedCursorImage, HostileSizesEndTheWalkWithoutReadingOutside) {
    Bytes good = ThreeIcons(3, 3, 10);
    // Truncated anywhere: either the frames read so far or the read error, never a read outside.
    for (size_t n = 0; n < good.size(); n += 7) {
        Bytes cut(good.begin(), good.begin() + ptrdiff_t(n));
        TAnimatedCursorImage c;
        TMemoryStream s;
        s.WriteBuffer(cut.data(), int32_t(cut.size()));
        s.SetPosition(0);
        try {
            c.LoadCursorStream(&s);
            EXPECT_LE(c.GetFrameCount(), 3);
        } catch (const EReadError&) {
        }
    }
    // A huge frame count is cut to the icons the file could hold before any frame is made.
    auto big_ = Load(Riff({Anih(0x7FFFFFFF, 0x7FFFFFFF, 1, 1), List("fram", {Chunk("icon", Ico(8, 8, 4, 1))})}));
    TAnimatedCursorImage& big = *big_;
    EXPECT_EQ(big.GetFrameCount(), 1);
    // A directory entry pointing outside its icon chunk drops that icon and ends the list's walk.
    Bytes bad = Ico(8, 8, 4, 1);
    // Index 18 is the 6-byte icon file header plus 12 bytes into the first directory entry, which
    // in the ICO layout is the low byte of that image's data offset. Writing 0xF0 there moves the
    // offset past the end of this small 8 x 8 icon.
    bad[6 + 12] = 0xF0;
    auto one_ = Load(Riff({Anih(2, 2, 1, 1), List("fram", {Chunk("icon", Ico(8, 8, 4, 1)), Chunk("icon", bad)})}));
    TAnimatedCursorImage& one = *one_;
    EXPECT_EQ(one.GetFrameCount(), 1);
}

TEST(TAnimatedCursorImage, AssignCopiesFramesWithIconsOfTheirOwn) {
    auto source_ = Load(ThreeIcons(3, 3, 10));
    TAnimatedCursorImage& source = *source_;
    TAnimatedCursorImage copy;
    copy.Assign(&source);
    ASSERT_EQ(copy.GetFrameCount(), 3);
    // The icon objects differ but their pixels are equal, so the copy owns icons of its own
    // instead of pointing at the source's. Assign(nullptr) then empties the copy.
    EXPECT_NE(copy.GetIcon(0), source.GetIcon(0));
    EXPECT_EQ(copy.GetIcon(2)->GetPixels().argb, source.GetIcon(2)->GetPixels().argb);
    EXPECT_EQ(copy.GetFrame(1)->GetFrameNumber(), 1);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.GetFrameCount(), 0);
}

TEST(TAnimatedCursorImage, HandsItsIconsToAnIconAListAndAGIFImage) {
    auto c_ = Load(ThreeIcons(3, 3, 10));
    TAnimatedCursorImage& c = *c_;
    TIcon icon;
    icon.Assign(&c);
    // A single icon takes the first frame's pixels. The list takes all three icons and reports the
    // whole assignment as one change.
    EXPECT_EQ(icon.GetPixels().argb, c.GetIcon(0)->GetPixels().argb);
    TIconList list;
    int32_t changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.Assign(&c);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(changes, 1);
    TGIFImage gif;
    gif.Assign(&c);
    ASSERT_EQ(gif.GetFrameCount(), 3);
    EXPECT_EQ(gif.GetBackgroundColor(), TColor(0x80000005));
    // A rate of 10 jiffies at 1000/60 ms each is 166.67 ms, which becomes a delay of 166.
    EXPECT_EQ(gif.GetFrame(0)->GetDelay(), 166);
    // Rates past a 16-bit delay are held at its largest.
    auto slow_ = Load(ThreeIcons(3, 3, 0xFFFFFFFF));
    TAnimatedCursorImage& slow = *slow_;
    gif.Assign(&slow);
    // 0xFFFFFFFF jiffies would overflow the 16-bit delay, so the delay stays at 65535.
    EXPECT_EQ(gif.GetFrame(0)->GetDelay(), 65535);
}

TEST(TAnimatedCursorImage, StripIsTheIconsSideBySideReducedToTheirColours) {
    auto c_ = Load(ThreeIcons(3, 3, 10));
    TAnimatedCursorImage& c = *c_;
    TBitmap strip;
    strip.Assign(&c);
    // Three 32-pixel icons side by side give 96 x 32. Their 16 source colours fit 4 bits, while an
    // 8-bit icon's 256 colours need pf8bit.
    EXPECT_EQ(strip.GetWidth(), 96);
    EXPECT_EQ(strip.GetHeight(), 32);
    EXPECT_EQ(strip.GetPixelFormat(), pf4bit);
    auto c8_ = Load(Riff({Anih(1, 1, 1, 1), List("fram", {Chunk("icon", Ico(16, 16, 8, 1))})}));
    TAnimatedCursorImage& c8 = *c8_;
    strip.Assign(&c8);
    EXPECT_EQ(strip.GetPixelFormat(), pf8bit);
}

TEST(TAnimatedCursorImage, AStripPastTheBitmapCapIsRefusedBeforeAnythingIsDrawn) {
    // One 256 x 256 icon shown in 4097 steps: 1,048,832 x 256 pixels, just past 2^28.
    const uint32_t steps = 4097;
    auto c_ = Load(Riff({Anih(1, steps, 1, 1), Chunk("seq ", Le32s(std::vector<uint32_t>(steps, 0))),
                         Chunk("rate", Le32s(std::vector<uint32_t>(steps, 1))),
                         List("fram", {Chunk("icon", Ico(256, 256, 1, 1))})}));
    TAnimatedCursorImage& c = *c_;
    // Every sequence entry is 0, so all 4097 frames share icon 0. The file stays small even though
    // the strip would be huge.
    ASSERT_EQ(c.GetFrameCount(), int32_t(steps));
    EXPECT_EQ(c.GetIcon(0), c.GetIcon(int32_t(steps) - 1));
    // The strip starts at 3 x 2, so the test can see that the refusal leaves its size untouched.
    TBitmap strip(3, 2);
    try {
        strip.Assign(&c);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic&) {
    }
    EXPECT_EQ(strip.GetWidth(), 3);
}

TEST(TAnimatedCursorImage, SavingShowsNotImplementedAndAborts) {
    TestHooks::RecordMessageBoxes(true);
    TestHooks::ClearMessageBoxes();
    TAnimatedCursorImage c;
    TMemoryStream s;
    // RecordMessageBoxes and ClearMessageBoxes let the test count the one box the save raises
    // before it throws EAbort.
    EXPECT_THROW(c.SaveCursorStream(&s), EAbort);
    const auto boxes = TestHooks::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Function not yet implemented");
}

TEST(TAnimatedCursorImage, LoadCursorFileClearsTheImageOnFailure) {
    auto c_ = Load(ThreeIcons(3, 3, 10));
    TAnimatedCursorImage& c = *c_;
    // The path does not exist, so the open fails with EFOpenError. The three frames loaded earlier
    // must be gone afterwards.
    EXPECT_THROW(c.LoadCursorFile("/nonexistent/x.ani"), EFOpenError);
    EXPECT_EQ(c.GetFrameCount(), 0);
}
