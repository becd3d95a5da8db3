// The scanner's parameters: their defaults, what a copy takes, and the program's identity.
#include <gtest/gtest.h>

#include <fstream>

#include "imagecore/iebitmap.h"
#include "imagedialogs/imscan.h"
#include "imagedialogs/imscan_internal.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TestHooks.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imagedialogs/FakeTwainSource.h"
#include "tests/imagedialogs/SaneFixtures.h"

TEST(TIETWainParams, StartsWithItsDefaults) {
    for (bool multi : {false, true}) {
        TIETWainParams p(nullptr, multi);
        TIETWSourceCaps& c = p.GetCapabilities();
        EXPECT_TRUE(p.GetShowSourceDialog());
        EXPECT_EQ(p.GetSelectedSource(), 0);
        EXPECT_EQ(c.Gamma, 2.2);
        EXPECT_EQ(c.Threshold, 128);
        EXPECT_TRUE(c.Indicators);
        EXPECT_TRUE(c.BufferedTransfer);
        EXPECT_FALSE(c.AcquireFrameEnabled);
        EXPECT_FALSE(c.UndefinedImageSize);
        EXPECT_EQ(c.FeederEnabled, multi);
        EXPECT_EQ(c.DuplexEnabled, multi);
        EXPECT_EQ(c.AutoFeed, multi);
        EXPECT_EQ(c.XResolution.GetCount(), 0);
        EXPECT_EQ(p.GetAppProductName(), "");
        EXPECT_EQ(p.GetShared().ManagerModule, nullptr);
    }
}

TEST(TIETWainParams, DefaultsComeBackButWhatTheSourceSaidStays) {
    TIETWainParams p(nullptr);
    TIETWSourceCaps& c = p.GetCapabilities();
    c.XResolution.Add(300);
    c.XResolution.SetCurrentValue(300);
    c.Gamma = 1.8;
    c.Threshold = 90;
    c.FeederLoaded = true;
    p.SetShowSourceDialog(false);
    p.SetAppProductName("Show");
    p.SetDefaultParams();
    EXPECT_EQ(c.XResolution.GetCount(), 0);
    EXPECT_TRUE(c.XResolution.GetChanged().empty());
    EXPECT_EQ(c.Gamma, 2.2);
    EXPECT_EQ(c.Threshold, 128);
    EXPECT_TRUE(c.FeederLoaded);
    EXPECT_TRUE(p.GetShowSourceDialog());
    EXPECT_EQ(p.GetAppProductName(), "");
}

TEST(TIETWainParams, ACopyTakesTheSettingsAndTheListsWithWhatChanged) {
    TIETWainParams a(nullptr), b(nullptr);
    TIETWSourceCaps& c = a.GetCapabilities();
    c.PixelType.Add(0);
    c.PixelType.Add(2);
    c.PixelType.SetCurrentValue(2);
    c.Brightness.SetRangeMin(-1000);
    c.AcquireFrame = {0.5, 1, 8, 10};
    c.AcquireFrameEnabled = true;
    c.DuplexSupported = true;
    a.SetShowSourceDialog(false);
    a.SetAppManufacturer("Plindor");
    b.Assign(&a);
    TIETWSourceCaps& d = b.GetCapabilities();
    EXPECT_EQ(d.PixelType.GetCount(), 2);
    EXPECT_EQ(d.PixelType.GetCurrentValue(), 2);
    EXPECT_EQ(d.PixelType.GetChanged(), (TIEListChanges{ielItems, ielCurrentValue}));
    EXPECT_EQ(d.Brightness.GetRangeMin(), -1000);
    EXPECT_EQ(d.AcquireFrame[2], 8);
    EXPECT_TRUE(d.AcquireFrameEnabled);
    EXPECT_FALSE(d.DuplexSupported); // what the source says is not copied
    EXPECT_FALSE(b.GetShowSourceDialog());
    EXPECT_EQ(b.GetAppManufacturer(), "Plindor");
}

TEST(TIETWainParams, TheProgramsIdentityIsCutTo32BytesBetweenCharacters) {
    TIETWainParams p(nullptr);
    p.SetAppProductName(std::string(40, 'a'));
    EXPECT_EQ(p.GetAppProductName(), std::string(32, 'a'));
    // "é" takes two bytes: the 32nd byte would split it.
    p.SetAppVersionInfo(std::string(31, 'v') + "\xC3\xA9" + "x");
    EXPECT_EQ(p.GetAppVersionInfo(), std::string(31, 'v'));
    p.SetAppProductFamily("Slide Show");
    EXPECT_EQ(p.GetAppProductFamily(), "Slide Show");
}

using sanetest::TestScanner;

TEST_F(TestScanner, CapabilitiesComeFromTheSourceOnFirstUse) {
    TIETWainParams p(nullptr);
    TIEDoubleList& x = p.GetXResolution();
    EXPECT_EQ(x.GetRangeMin(), 1);
    EXPECT_EQ(x.GetRangeMax(), 1200);
    EXPECT_EQ(x.GetRangeStep(), 1);
    EXPECT_EQ(x.GetCurrentValue(), 75);
    // Values only read are not written back.
    EXPECT_TRUE(x.GetChanged().empty());
    EXPECT_EQ(p.GetPixelType().GetCount(), 3); // BW (grey at 1 bit), grey, colour
    EXPECT_EQ(p.GetPixelType().GetCurrentValue(), 2);
    EXPECT_NEAR(p.GetPhysicalWidth(), 200 / 25.4, 1e-4);
    EXPECT_EQ(p.GetThreshold(), 128); // the device has no threshold
    EXPECT_EQ(p.GetXScaling().GetItem(0), 1.0);
}

TEST_F(TestScanner, ChangedValuesReachTheSourceAndCmykIsWrittenAsRgb) {
    TIETWainParams p(nullptr);
    p.GetXResolution().SetCurrentValue(200);
    p.GetPixelType().SetCurrentValue(5);
    p.Update();
    EXPECT_EQ(p.GetXResolution().GetCurrentValue(), 200);
    EXPECT_EQ(p.GetPixelType().GetCurrentValue(), 2);
}

TEST_F(TestScanner, SourcesAreChosenByNameAndListedAnewAfterTheDefaults) {
    TIETWainParams p(nullptr);
    EXPECT_EQ(p.GetSourceCount(), 2);
    EXPECT_TRUE(p.SelectSourceByName("TEST:1"));
    EXPECT_EQ(p.GetSelectedSource(), 1);
    EXPECT_FALSE(p.SelectSourceByName("none"));
    EXPECT_EQ(p.GetSelectedSource(), 1);
    p.SetDefaultParams();
    EXPECT_EQ(p.GetSources().size(), 0u);
    EXPECT_EQ(p.GetSourceCount(), 2);
    EXPECT_EQ(p.GetDefaultSource(), 0);
}

// A page callback that raises leaves the acquisition with the source disabled and closed and the manager
// closed, so the device is free for the next scan.
TEST_F(TestScanner, APageCallbackThatRaisesClosesTheSourceAndTheNextScanWorks) {
    const auto raise = [](TIEBitmap*, TIOParamsVals*) { throw Exception("stop"); };
    {
        TIETWainShared shared;
        faketwain::Script s;
        s.Infos = {faketwain::Info(4, 3, 24)};
        s.Dib = faketwain::Dib(4, 3, 3, 0);
        {
            faketwain::Installed fake(s, shared);
            EXPECT_THROW(IETW_Acquire(nullptr, true, raise, nullptr, nullptr, nullptr, shared, nullptr), Exception);
        }
        EXPECT_EQ(s.Opens, 1);
        EXPECT_EQ(s.Disables, 1);
        EXPECT_EQ(s.Closes, 1);
        IETW_FreeResources(shared, nullptr);
    }
    TIETWainParams p(nullptr, true); // the feeder's ten pages
    p.SetShowSourceDialog(false);
    TIOParamsVals params;
    int32_t pages = 0;
    EXPECT_THROW(IETW_Acquire(nullptr, true, [&](TIEBitmap* b, TIOParamsVals* v) { ++pages, raise(b, v); }, &p,
                              &params, nullptr, p.GetShared(), nullptr),
                 Exception);
    EXPECT_EQ(pages, 1);
    pages = 0;
    EXPECT_TRUE(IETW_Acquire(nullptr, true, [&](TIEBitmap*, TIOParamsVals*) { ++pages; }, &p, &params, nullptr,
                             p.GetShared(), nullptr));
    EXPECT_EQ(pages, 10);
}

namespace {

// A shown form, the active window, freed at the end.
struct ActiveForm {
    ActiveForm() {
        Form->SetBounds(10, 10, 200, 120);
        Form->Show();
        Application->ProcessMessages();
    }
    ~ActiveForm() { Form->Free(); }
    TForm* Form = new TForm(nullptr);
};

void ClickButton(TCustomForm* Form, const char* Name) {
    auto* button = dynamic_cast<TButton*>(Form->FindComponent(Name));
    ASSERT_NE(button, nullptr) << Name;
    button->Click();
}

} // namespace

// Dialogs of the scanner (the source's, the list of sources) take the focus while they are shown; the
// window active before a call is active again after it, whether it succeeded or not.
TEST_F(TestScanner, TheWindowActiveBeforeEachCallIsActiveAfterIt) {
    ActiveForm caller;
    const HWND active = GetActiveWindow();
    ASSERT_EQ(active, caller.Form->GetHandle());
    TIETWainParams p(nullptr);
    TIEBitmap bitmap;
    TIOParamsVals params;
    for (const char* button : {"ScanButton", "CancelButton"}) {
        bool shown = false;
        TestHooks::WhenFormShown([&](TCustomForm* f) {
            shown = GetActiveWindow() == f->GetHandle();
            ClickButton(f, button);
        });
        EXPECT_EQ(IETW_Acquire(&bitmap, false, {}, &p, &params, nullptr, p.GetShared(), active),
                  button[0] == 'S');
        EXPECT_TRUE(shown) << button;
        EXPECT_EQ(GetActiveWindow(), active) << button;
    }
    for (TModalResult answer : {mrOk, mrCancel}) {
        TestHooks::WhenModalShown([&](TCustomForm* f) { f->SetModalResult(answer); });
        std::string name;
        EXPECT_EQ(IETW_SelectImageSource(name, p.GetShared(), active), answer == mrOk);
        EXPECT_EQ(GetActiveWindow(), active) << answer;
    }
    p.FreeResources();
    // A modeless scan, from its start to its end, and one whose source can't be opened.
    for (TW_UINT16 open : {TWRC_SUCCESS, TWRC_FAILURE}) {
        faketwain::Script s;
        s.Infos = {faketwain::Info(4, 3, 24)};
        s.Dib = faketwain::Dib(4, 3, 3, 0);
        s.OpenRC = open;
        TIETWainShared shared;
        faketwain::Installed fake(s, shared);
        int32_t pages = 0, closes = 0;
        TIEAcquisition scan = IETWAINAcquireOpen([&] { ++closes; }, [&](TIEBitmap*, TIOParamsVals*) { ++pages; },
                                                 nullptr, shared, &params, caller.Form);
        EXPECT_EQ(scan != nullptr, open == TWRC_SUCCESS);
        EXPECT_EQ(GetActiveWindow(), active) << open;
        for (int i = 0; i < 100 && scan && closes == 0; ++i)
            Application->ProcessMessages();
        EXPECT_EQ(pages, open == TWRC_SUCCESS ? 1 : 0);
        EXPECT_EQ(closes, open == TWRC_SUCCESS ? 1 : 0);
        EXPECT_EQ(GetActiveWindow(), active) << open;
        IETW_FreeResources(shared, nullptr);
    }
}

// Strips as a hostile source might send them: past the bitmap's rows and columns, or claiming more rows
// than their bytes hold. Everything lands inside the bitmap.
TEST(PasteStrip, ClipsStripsToTheBitmapAndToTheirBytes) {
    TIEBitmap b;
    ASSERT_TRUE(b.Allocate(4, 3, ie24RGB));
    TW_IMAGEINFO info{};
    info.BitsPerPixel = 24;
    std::vector<uint8_t> bytes(8 * 3 * 10, 0x7F);
    struct Case {
        uint32_t Columns, Rows, XOffset, YOffset, BytesPerRow, BytesWritten;
    } cases[] = {
        {8, 10, 0, 0, 24, 240},    // wider and taller than the bitmap
        {4, 1000, 0, 2, 12, 24},   // more rows than the bytes hold
        {4, 1, 3, 0, 12, 12},      // starts at the last column
        {4, 1, 9, 0, 12, 12},      // starts past the bitmap
        {4, 1, 0, 0xFFFFFFFF, 12, 12}, // a row far below
    };
    for (const Case& c : cases) {
        TW_IMAGEMEMXFER strip{};
        strip.Columns = c.Columns, strip.Rows = c.Rows, strip.XOffset = c.XOffset, strip.YOffset = c.YOffset;
        strip.BytesPerRow = c.BytesPerRow, strip.BytesWritten = c.BytesWritten;
        PasteStrip(&b, info, strip, bytes.data());
    }
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(static_cast<uint8_t*>(b.GetScanLine(y))[0], 0x7F);
}
