// The combined view: its companions and the forwards the slide show relies on.
#include "imageview/DarurId.h"

#include <gtest/gtest.h>

#include "imagecore/iemask.h"
#include "tests/imageview/ViewFixtures.h"

using viewtest::Hosted;
using viewtest::PixelOf;
using viewtest::Shell;
using viewtest::TempPath;

TEST(TDarurId, BothCompanionsExistAndAreAttachedFromTheStart) {
    TDarurId view(nullptr);
    // Both companions point back to the view straight after construction with a null owner.
    EXPECT_EQ(view.GetDarurIdIO()->GetAttachedDarurId(), &view);
    EXPECT_EQ(view.GetDarurIdProc()->GetAttachedDarurId(), &view);
    EXPECT_TRUE(view.GetAutoUndo());
    EXPECT_EQ(view.GetUndoLimit(), 1);
    // The count of bitmap-change events is 2 right after construction.
    EXPECT_EQ(view.GetBitmapChangeEventCount(), 2);
}

TEST(TDarurId, LanguageIsWrittenToBothAndReadFromProcessing) {
    TDarurId view(nullptr);
    view.SetMsgLanguage(msItalian);
    EXPECT_EQ(view.GetDarurIdIO()->GetMsgLanguage(), msItalian);
    EXPECT_EQ(view.GetDarurIdProc()->GetMsgLanguage(), msItalian);
    // Setting the language on the IO companion alone leaves the view's reading unchanged, because
    // the view reads it from the processing companion.
    view.GetDarurIdIO()->SetMsgLanguage(msGerman);
    EXPECT_EQ(view.GetMsgLanguage(), msItalian);
}

TEST(TDarurId, AssignTakesTheImageParametersWithThePicture) {
    TDarurId a(nullptr), b(nullptr);
    viewtest::MakePicture(a.GetFBitmap(), 5, 4, viewtest::Ramp);
    a.GetIOParams().JPEG_Quality = 33;
    // Assign copies the IO parameters along with the bitmap, so the JPEG quality set on a arrives
    // in b.
    b.Assign(&a);
    EXPECT_EQ(b.GetIOParams().JPEG_Quality, 33);
    EXPECT_EQ(b.GetFBitmap()->GetWidth(), 5);
}

TEST(TDarurId, LoadingTransparentPicturesHandsTheirAlphaToTheView) {
    const std::string png = TempPath("alpha.png");
    // A 30 x 20 red picture whose alpha is 0.2 in columns below 15 and 1 elsewhere; 0.2 x 255
    // gives the 51 checked below.
    ASSERT_EQ(Shell("convert -size 30x20 xc:red -alpha set -channel A -fx 'i<15?0.2:1' +channel " + png), 0);
    Hosted<TDarurId> h(40, 40);
    // Twice: the second load drops the first mask the view took over.
    for (int i = 0; i < 2; ++i) {
        h.View->LoadFromFile(png);
        ASSERT_FALSE(h.View->GetAborting());
        ASSERT_TRUE(h.View->GetHasAlphaChannel());
        EXPECT_EQ(h.View->GetAlphaChannel()->GetPixel(3, 3), 51);
        EXPECT_EQ(h.View->GetAlphaChannel()->GetPixel(20, 3), 255);
    }
    // The colour channels keep the pure red whatever the alpha.
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), 20, 3), 0xFF0000u);
    const std::string rgb = TempPath("plain.png");
    ASSERT_EQ(Shell("convert -size 30x20 xc:blue " + rgb), 0);
    h.View->LoadFromFile(rgb);
    // After an opaque picture, the view either has no channel left or a full one.
    EXPECT_TRUE(!h.View->GetHasAlphaChannel() || h.View->GetAlphaChannel()->GetFull())
        << "nothing of the old transparency stays";
}

TEST(TDarurId, AMissingFileRaisesAndBadDataSetsTheAbortFlag) {
    TDarurId view(nullptr);
    // A missing file throws, whereas data that cannot be decoded does not throw and only sets the
    // abort flag.
    EXPECT_THROW(view.LoadFromFile(TempPath("missing.png")), EFOpenError);
    const std::string bad = TempPath("bad.png");
    ASSERT_EQ(Shell("printf '\\211PNG\\r\\n\\032\\nxx' > " + bad), 0);
    view.LoadFromFile(bad);
    EXPECT_TRUE(view.GetAborting());
}
