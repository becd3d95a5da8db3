// The thumbnail view's loader pool, driven through its test seam that holds finished loads on their
// threads: the bound on running loads, cancellation by scrolling, the starter's passes, deleted and moved
// entries, the selected image, failures, and Clear and the destructor waiting for every loader. Also run
// in builds configured with -DSANITIZE=thread and -DSANITIZE=address,undefined (imagedialogs_tests with
// --gtest_filter='TDarurIdMViewPool*' --gtest_repeat=N).
#include <gtest/gtest.h>

#include <vector>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IEMIO.h"
#include "tests/imagedialogs/MViewFixtures.h"

using namespace mviewtest;

namespace {

constexpr uint32_t kWait = 60000;

// Files of solid colours, made once per process.
const std::vector<std::string>& Files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> f;
        for (const char* colour : {"red", "lime", "blue", "white", "yellow", "cyan"})
            f.push_back(PictureFile(std::string(colour) + ".png", std::string("-size 60x40 xc:") + colour));
        return f;
    }();
    return files;
}

void AddFiles(TDarurIdMView* View, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i)
        View->SetImageFileName(View->AppendImage(), Files()[size_t(i) % Files().size()]);
    View->Deselect();
}

// Count file entries, painted with loads held until Held of them wait at the seam.
void PaintHeld(TDarurIdMView* View, int32_t Count, int32_t Held) {
    AddFiles(View, Count);
    View->HoldLoads(true);
    Painted(View);
    ASSERT_TRUE(View->WaitForHeldLoads(Held, kWait));
}

bool HasPicture(TDarurIdMView* View, int32_t idx) { return View->GetImageWidth(idx) > 0; }

uint32_t ColourOf(TDarurIdMView* View, int32_t idx) {
    TIEBitmap copy;
    View->CopyToIEBitmap(idx, &copy);
    return Rgb(copy.GetPixels(1, 1));
}

} // namespace

TEST(TDarurIdMViewPool, NeverRunsMoreThanThePoolWhileEntriesScrollBy) {
    View h(600, 120);
    PaintHeld(h.View, 100, 5);
    EXPECT_EQ(h.View->GetPoolStats().Requests, 1); // the sixth visible cell waits
    for (int32_t x = 0; x <= 104 * 94; x += 104 * 3) {
        h.View->SetViewX(x);
        Painted(h.View);
        ASSERT_TRUE(h.View->WaitForStarterIdle(kWait));
        const TIEPoolStats stats = h.View->GetPoolStats();
        EXPECT_LE(stats.Loads, 5);
        EXPECT_LE(stats.HeldLoads, 5);
    }
    EXPECT_EQ(h.View->GetPoolStats().MostLoads, 5);
    // The loads of cells that left the view were cancelled and stored nothing.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FALSE(HasPicture(h.View, i)) << i;
    // Scrolled back, they are asked for again and delivered.
    h.View->HoldLoads(false);
    h.View->SetViewX(0);
    Painted(h.View);
    ASSERT_TRUE(h.View->WaitForLoads(kWait));
    Painted(h.View);
    ASSERT_TRUE(h.View->WaitForLoads(kWait));
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(HasPicture(h.View, i)) << i;
    EXPECT_FALSE(HasPicture(h.View, 20));
    EXPECT_EQ(ColourOf(h.View, 1), 0x00FF00u);
}

// While the pool is full the starter sleeps: a paint that asks for nothing new makes no pass; a new
// request or a finished load makes one.
TEST(TDarurIdMViewPool, TheStarterPassesOnlyWhenARequestArrivesOrALoadEnds) {
    View h(600, 120);
    PaintHeld(h.View, 20, 5);
    ASSERT_TRUE(h.View->WaitForStarterIdle(kWait));
    const int64_t passes = h.View->GetPoolStats().StarterPasses;
    for (int32_t i = 0; i < 5; ++i)
        Painted(h.View);
    ASSERT_TRUE(h.View->WaitForStarterIdle(kWait));
    EXPECT_EQ(h.View->GetPoolStats().StarterPasses, passes);
    h.View->SetViewX(30); // the seventh cell comes into view
    Painted(h.View);
    ASSERT_TRUE(h.View->WaitForStarterIdle(kWait));
    EXPECT_EQ(h.View->GetPoolStats().StarterPasses, passes + 1);
    EXPECT_EQ(h.View->GetPoolStats().Requests, 2);
    h.View->HoldLoads(false);
    ASSERT_TRUE(h.View->WaitForLoads(kWait));
    EXPECT_GT(h.View->GetPoolStats().StarterPasses, passes + 1);
}

// Loads name their entries, not positions: a result lands on its entry wherever it went, and the
// result for a deleted entry is dropped.
TEST(TDarurIdMViewPool, ALoadStoresIntoItsOwnEntryOrNowhere) {
    View h(430, 120);
    PaintHeld(h.View, 4, 4);  // red, lime, blue, white
    h.View->DeleteImage(0);   // red's entry goes
    h.View->InsertImageEx(0); // an entry without a picture takes its place
    h.View->MoveImage(1, 3);  // lime to the end: blue, white, lime
    h.View->HoldLoads(false);
    ASSERT_TRUE(h.View->WaitForLoads(kWait));
    EXPECT_FALSE(HasPicture(h.View, 0));
    EXPECT_EQ(ColourOf(h.View, 1), 0x0000FFu);
    EXPECT_EQ(ColourOf(h.View, 2), 0xFFFFFFu);
    EXPECT_EQ(ColourOf(h.View, 3), 0x00FF00u);
    // The parameters read with each picture stay with their entry.
    TDarurIdMIO* mio = h.View->GetDarurIdMIO();
    EXPECT_EQ(mio->GetParams(3)->FileName, Files()[1]);
    EXPECT_EQ(mio->GetParams(1)->FileName, Files()[2]);
}

// The selected image is obtained on the painting thread; a load that was under way for it stores
// nothing over what the selection holds.
TEST(TDarurIdMViewPool, TheSelectedImageIsNeverTakenFromThePool) {
    View h(430, 120);
    PaintHeld(h.View, 4, 4);
    h.View->SetSelectedItem(1);
    ASSERT_TRUE(HasPicture(h.View, 1));
    TBitmap* selected = h.View->GetFBitmap();
    ASSERT_NE(selected, nullptr);
    selected->GetCanvas()->GetBrush()->SetColor(clBlack);
    selected->GetCanvas()->FillRect(Rect(0, 0, 10, 10));
    h.View->HoldLoads(false);
    ASSERT_TRUE(h.View->WaitForLoads(kWait));
    EXPECT_EQ(h.View->GetFBitmap(), selected);
    h.View->Deselect();
    EXPECT_EQ(ColourOf(h.View, 1), 0x000000u);
    EXPECT_EQ(ColourOf(h.View, 2), 0x0000FFu);
    // A selected entry without a picture is read at once by the paint, not requested.
    h.View->SetImageFileName(h.View->AppendImage(), Files()[4]);
    h.View->SetViewX(h.View->GetMaximumViewX());
    h.View->HoldLoads(true);
    Painted(h.View);
    EXPECT_TRUE(HasPicture(h.View, 4));
    EXPECT_EQ(h.View->GetPoolStats().Requests + h.View->GetPoolStats().RunningLoads, 0);
}

// A load that fails marks its entry: it is not asked for again, the cell stays empty, and under
// RemoveCorrupted the next paint removes it.
TEST(TDarurIdMViewPool, AFailedLoadIsNotAskedForAgain) {
    const std::string bad = TempPath("bad.png");
    ASSERT_EQ(Shell("head -c 700 /dev/urandom > " + bad), 0);
    View h(430, 120);
    h.View->SetStyle(iemsFlat);
    h.View->SetThumbnailsBackground(TColor(RGB(0xFF, 0xFF, 0)));
    AddFiles(h.View, 1);
    h.View->SetImageFileName(h.View->AppendImage(), bad);
    h.View->SetImageFileName(h.View->AppendImage(), TempPath("missing.png"));
    h.View->SetImageFileName(h.View->AppendImage(), TempPath("no-reader.xyz"));
    h.View->Deselect();
    Painted(h.View);
    ASSERT_TRUE(h.View->WaitForLoads(kWait));
    ASSERT_TRUE(h.View->WaitForStarterIdle(kWait));
    const int64_t passes = h.View->GetPoolStats().StarterPasses;
    auto sheet = Painted(h.View);
    ASSERT_TRUE(h.View->WaitForStarterIdle(kWait));
    EXPECT_EQ(h.View->GetPoolStats().StarterPasses, passes);
    EXPECT_EQ(h.View->GetPoolStats().Requests, 0);
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(HasPicture(h.View, i)) << i;
        EXPECT_EQ(PixelOf(sheet.get(), 4 + 104 * i + 50, 50), 0xFFFF00u) << i;
    }
    h.View->SetRemoveCorrupted(true);
    Painted(h.View);
    EXPECT_EQ(h.View->GetImageCount(), 1);
}

TEST(TDarurIdMViewPool, ClearAndTheDestructorWaitForEveryLoader) {
    View h(600, 120);
    PaintHeld(h.View, 20, 5);
    h.View->Clear();
    TIEPoolStats stats = h.View->GetPoolStats();
    EXPECT_EQ(stats.Loads + stats.Requests + stats.HeldLoads, 0);
    EXPECT_EQ(h.View->GetImageCount(), 0);
    // The view works on after Clear.
    AddFiles(h.View, 3);
    h.View->HoldLoads(false);
    Painted(h.View);
    ASSERT_TRUE(h.View->WaitForLoads(kWait));
    EXPECT_TRUE(HasPicture(h.View, 2));
    // Freed while its loads are held: the destructor cancels them and waits for their threads.
    auto other = std::make_unique<View>(600, 120);
    PaintHeld(other->View, 20, 5);
    other.reset();
}

// With cell-sized pictures a JPEG file is decoded at the largest reduction that still covers the cell
// (1600 x 1200 at an eighth), on the painting thread and by the pool alike; a finished load asks the
// window for a repaint.
TEST(TDarurIdMViewPool, JpegFilesAreDecodedReducedForTheCell) {
    const std::string photo = PictureFile("photo.jpg", "-size 1600x1200 gradient:red-blue");
    for (int32_t pool : {0, 5}) {
        SCOPED_TRACE(pool);
        View h(430, 120);
        h.View->SetThreadPoolSize(pool);
        h.View->SetStoreType(ietThumb);
        h.View->SetImageFileName(h.View->AppendImage(), photo);
        h.View->Deselect();
        h.View->HandleNeeded();
        Painted(h.View);
        h.View->ValidateRect(nullptr);
        ASSERT_TRUE(h.View->WaitForLoads(kWait));
        EXPECT_EQ(h.View->GetImageWidth(0), 100);
        EXPECT_EQ(h.View->GetImageHeight(0), 75);
        EXPECT_EQ(h.View->GetImageOriginalWidth(0), 200);
        EXPECT_EQ(h.View->GetImageOriginalHeight(0), 150);
        TRect pending;
        EXPECT_EQ(h.View->GetUpdateRect(pending), pool > 0);
    }
}

// Without a pool every visible file is read on the painting thread.
TEST(TDarurIdMViewPool, APoolOfNoneReadsDuringThePaint) {
    View h(430, 120);
    h.View->SetThreadPoolSize(0);
    h.View->SetStoreType(ietThumb);
    AddFiles(h.View, 8);
    Painted(h.View);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(HasPicture(h.View, i)) << i;
    EXPECT_FALSE(HasPicture(h.View, 5));
    EXPECT_EQ(h.View->GetImageWidth(0), 100);
    EXPECT_EQ(h.View->GetImageHeight(0), 67);
    EXPECT_EQ(h.View->GetPoolStats().StarterPasses, 0);
}
