// The multi-image component's scanner pages: where they go in the thumbnail view, what they carry, and
// how a scan that raises, a modeless scan that is open and a cancelled choice of source answer.
#include <gtest/gtest.h>

#include "imagedialogs/IEMIO.h"
#include "imagedialogs/imscan.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/TestHooks.h"
#include "tests/imagedialogs/FakeTwainSource.h"
#include "tests/imagedialogs/MViewFixtures.h"
#include "tests/imagedialogs/SaneFixtures.h"
#include "tests/imagedialogs/SlotsFixture.h"

using namespace mviewtest;

namespace {

// A view of three 10 x 10 pictures with a multi-image component attached, and a scripted source of
// Pages pages of 4 x 3 pixels behind it (the fake goes before the component, which would unload it).
struct ScanningView {
    slotstest::Registered Slots;
    View Hosted{200, 200};
    TDarurIdMIO* MIO = new TDarurIdMIO(Hosted.Form);
    faketwain::Script Source;
    explicit ScanningView(int32_t Pages, TW_IMAGEINFO Info = faketwain::Info(4, 3, 24)) {
        AddPictures(Hosted.View, 3);
        MIO->SetAttachedMView(Hosted.View);
        MIO->GetTWainParams()->SetShowSourceDialog(false);
        Source.Infos = {Info};
        Source.Dib = faketwain::Dib(Info.ImageWidth, Info.ImageLength, Info.ImageLength, 0x40);
        Source.Pages = Pages;
    }
    TDarurIdMView* MView() const { return Hosted.View; }
};

} // namespace

TEST(TDarurIdMIO, ScannedPagesGoInAtTheSelectedImageOrAfterTheLast) {
    const struct {
        int32_t Selected;
        int32_t First; // where the first page goes
    } cases[] = {{-1, 3}, {0, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Selected);
        ScanningView s(2);
        if (c.Selected >= 0) s.MView()->SetSelectedItem(c.Selected);
        {
            faketwain::Installed fake(s.Source, s.MIO->GetTWainParams()->GetShared());
            ASSERT_TRUE(s.MIO->Acquire());
        }
        ASSERT_EQ(s.MView()->GetImageCount(), 5);
        ASSERT_EQ(s.MIO->GetParamsCount(), 5);
        for (int32_t i = 0; i < 5; ++i) {
            const bool page = i == c.First || i == c.First + 1;
            EXPECT_EQ(s.MView()->GetImageWidth(i), page ? 4 : 10) << i;
            EXPECT_EQ(s.MIO->GetParams(i)->Width, page ? 4 : 0) << i;
            if (page) {
                EXPECT_EQ(s.MView()->GetImageDelayTime(i), 100) << i;
                EXPECT_EQ(s.MIO->GetParams(i)->DpiX, 100) << i;
            }
        }
    }
}

// A page scanned at 100 x 50 dpi is evened out to 100 dpi with the resolution the source gave for it:
// twice as high, in the view and in its parameters.
TEST(TDarurIdMIO, ScannedPagesAreEvenedOutWithTheirOwnResolution) {
    TW_IMAGEINFO info = faketwain::Info(4, 3, 24);
    info.YResolution = FloatToFix32(50);
    ScanningView s(1, info);
    s.MIO->SetAutoAdjustDPI(true);
    {
        faketwain::Installed fake(s.Source, s.MIO->GetTWainParams()->GetShared());
        ASSERT_TRUE(s.MIO->Acquire());
    }
    ASSERT_EQ(s.MView()->GetImageCount(), 4);
    EXPECT_EQ(s.MView()->GetImageWidth(3), 4);
    EXPECT_EQ(s.MView()->GetImageHeight(3), 6);
    const TIOParamsVals& p = *s.MIO->GetParams(3);
    EXPECT_EQ(p.Width, 4);
    EXPECT_EQ(p.Height, 6);
    EXPECT_EQ(p.DpiX, 100);
    EXPECT_EQ(p.DpiY, 100);
}

// Whether the source raises or a page's handler does, the scan answers False instead of passing it on.
TEST(TDarurIdMIO, AScanThatRaisesAnswersFalse) {
    for (bool inHandler : {false, true}) {
        SCOPED_TRACE(inHandler);
        ScanningView s(1);
        if (inHandler)
            s.MIO->OnAcquireBitmap = [](TObject*, TIEBitmap*, bool&) { throw Exception("no room"); };
        else
            s.Source.OnEnable = [] { throw Exception("jammed"); };
        faketwain::Installed fake(s.Source, s.MIO->GetTWainParams()->GetShared());
        EXPECT_FALSE(s.MIO->Acquire());
        EXPECT_EQ(s.MView()->GetImageCount(), 3);
    }
}

using TDarurIdMIOOverSane = sanetest::TestScanner;

// The source picked in the manager's list becomes the selected one; a cancelled list answers False and
// keeps the source selected before.
TEST_F(TDarurIdMIOOverSane, SelectAcquireSourceAnswersWhetherOneWasChosen) {
    slotstest::Registered slots;
    TDarurIdMIO mio(nullptr);
    TIETWainParams& p = *mio.GetTWainParams();
    for (TModalResult answer : {mrOk, mrCancel}) {
        p.SetSelectedSource(0);
        TestHooks::WhenModalShown([&](TCustomForm* f) {
            if (auto* list = dynamic_cast<TListBox*>(f->FindComponent("Sources"))) list->SetItemIndex(1);
            f->SetModalResult(answer);
        });
        EXPECT_EQ(mio.SelectAcquireSource(), answer == mrOk) << answer;
        EXPECT_EQ(p.GetSelectedSource(), answer == mrOk ? 1 : 0) << answer;
    }
    p.FreeResources();
}

// A modeless scan that is open answers for a modal one: True at once, and the modeless scan goes on.
TEST_F(TDarurIdMIOOverSane, AcquireAnswersTrueWhileAModelessScanIsOpen) {
    slotstest::Registered slots;
    View hosted(200, 200);
    auto* mio = new TDarurIdMIO(hosted.Form);
    mio->SetAttachedMView(hosted.View);
    ASSERT_TRUE(mio->AcquireOpen());
    EXPECT_TRUE(mio->Acquire());
    EXPECT_TRUE(mio->GetAcquiring());
    mio->AcquireClose();
    EXPECT_FALSE(mio->GetAcquiring());
}
