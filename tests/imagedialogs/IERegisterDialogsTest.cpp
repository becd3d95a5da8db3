// The image dialogs installed into the input/output component: its open and save dialogs, its scanner
// parameters, and acquisition through fakes of the scanner calls, modal and modeless.
#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IEOpenSaveDlg.h"
#include "imagedialogs/IERegisterDialogs.h"
#include "imagedialogs/imscan.h"
#include "imageio/iedialogslots.h"
#include "imageview/DarurId.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TestHooks.h"
#include "tests/imagedialogs/SlotsFixture.h"

using slotstest::Registered;

namespace {

// A scanner that hands over a 200 x 100 picture at 100 x 50 dots per inch, and records its calls.
struct FakeScanner {
    // Each fake call appends its tag and a semicolon, so the tests compare the whole string to
    // check both the calls made and their order.
    std::string calls;
    // Setting succeed to false makes both acquisition and source choosing fail.
    bool succeed = true;
    // parent starts as a non-null dummy, so a test can see it replaced by the owner window passed
    // to acquire.
    HWND parent = reinterpret_cast<HWND>(1);
    TIETWainParams* params = nullptr;
    TIETWMultiCallBack page;
    TIETWCloseCallBack close;
    // The address of open serves as the acquisition handle, which the close fake compares against.
    int open = 0;

    // The lambdas capture this into the shared slots, so the FakeScanner must stay alive for as
    // long as the component can call them.
    FakeScanner() {
        TIEDialogSlots& s = IEDialogSlots();
        s.IETW_Acquire = [this](TIEBitmap* b, TIETWainParams* p, HWND owner, TProgressRec&,
                                TIOParamsVals* io) {
            calls += "acquire;";
            params = p;
            parent = owner;
            if (!succeed) return false;
            b->Allocate(200, 100, ie24RGB);
            b->Fill(0x80);
            // 200 x 100 at 100 x 50 dpi: with AutoAdjustDPI on, the height is scaled to 200 so
            // both resolutions become 100.
            io->Width = 200, io->Height = 100, io->DpiX = 100, io->DpiY = 50;
            return true;
        };
        s.FreeResources = [this](TIETWainParams*) { calls += "free;"; };
        s.IETWAINAcquireOpen = [this](TIETWCloseCallBack c, TIETWMultiCallBack p, TIETWainParams*,
                                      TIOParamsVals*, HWND window) -> TIEAcquisition {
            // A null window gives a different tag, so "open;" in a test shows that a window was
            // passed.
            calls += window ? "open;" : "open without window;";
            close = c, page = p;
            return &open;
        };
        s.IETWAINAcquireClose = [this](TIEAcquisition& a) {
            calls += a == &open ? "close;" : "close what?;";
            // The handle is set to null so the component no longer holds the acquisition.
            a = nullptr;
        };
        s.IETW_SelectImageSource = [this](std::string& name, TIETWainParams*, HWND) {
            name = succeed ? "Flatbed" : "";
            return succeed;
        };
        s.SelectSourceByName = [this](TIETWainParams*, const std::string& name) {
            calls += "select " + name + ";";
            return !name.empty();
        };
    }
};

} // namespace

TEST(IERegisterDialogs, TheOpenAndSaveDialogsAnswerWithTheChosenFileOrNothing) {
    Registered registered;
    TDarurIdIO io(nullptr);
    TestHooks::ClearFileDialogs();
    // The scripted dialog accepts with one file and filter index 4; the request must show the
    // directory without its trailing slash and the appended filter as the last entry.
    TestHooks::ScriptFileDialog(true, {"/photos/beach.png"}, 4);
    EXPECT_EQ(io.ExecuteOpenDialog("/photos/", "start.png", false, 4, "Projects|*.kvnd"),
              "/photos/beach.png");
    ASSERT_EQ(TestHooks::FileDialogs().size(), 1u);
    const platform::qt::FileDialogRequest request = TestHooks::FileDialogs().back();
    EXPECT_EQ(request.InitialDir, "/photos");
    EXPECT_EQ(request.FilterIndex, 4);
    EXPECT_EQ(request.Filters.back(), (std::pair<std::string, std::string>{"Projects", "*.kvnd"}));
    TestHooks::ScriptFileDialog(false, {});
    EXPECT_EQ(io.ExecuteOpenDialog("/photos", "", false, 1, ""), "");
    TestHooks::ScriptFileDialog(false, {});
    EXPECT_EQ(io.ExecuteSaveDialog("/photos", "out", false, 1, ""), "");
    // The dialogs are owned by io, so a count of 0 shows each was freed after its call.
    EXPECT_EQ(io.GetComponentCount(), 0); // each dialog was freed
}

TEST(IERegisterDialogs, TheComponentsDialogsTakeItsSettings) {
    TDarurIdIO io(nullptr);
    const TIEFileDialogSettings settings{"/in", "a.tif", true, 2, "Lists|*.txt", true, true};
    for (bool save : {false, true}) {
        std::unique_ptr<TOpenDarurIdDialog> d(IENewFileDialog(&io, save, settings));
        EXPECT_EQ(d->GetOwner(), &io);
        EXPECT_EQ(d->GetInitialDir(), "/in");
        EXPECT_EQ(d->GetFileName(), "a.tif");
        EXPECT_TRUE(d->GetAlwaysAnimate());
        EXPECT_EQ(d->GetPreviewBorderStyle(), iepsCropShadow);
        EXPECT_EQ(d->GetFilterIndex(), 2);
        EXPECT_EQ(d->GetAppendedFilter(), "Lists|*.txt");
        EXPECT_TRUE(d->GetAutoAdjustDPI());
        EXPECT_TRUE(d->GetFilteredAdjustDPI());
        // With save set, IENewFileDialog returns a TSaveDarurIdDialog attached to io; dynamic_cast
        // is used to tell the two kinds apart.
        auto* asSave = dynamic_cast<TSaveDarurIdDialog*>(d.get());
        EXPECT_EQ(asSave != nullptr, save);
        if (asSave) EXPECT_EQ(asSave->GetAttachedDarurIdIO(), &io);
    }
}

TEST(IERegisterDialogs, EveryComponentGetsScannerParametersOfItsOwn) {
    Registered registered;
    TDarurId view(nullptr);
    TIETWainParams* params = view.GetTWainParams();
    ASSERT_NE(params, nullptr);
    // The parameters belong to the view's component, and a separate component has its own set.
    EXPECT_EQ(params->GetOwner(), view.GetDarurIdIO());
    TDarurIdIO other(nullptr);
    EXPECT_NE(other.GetTWainParams(), params);
}

TEST(IERegisterDialogs, AnAcquiredPictureTakesTheScannersResolution) {
    Registered registered;
    FakeScanner scanner;
    TForm* form = new TForm(nullptr);
    auto* view = new TDarurId(form);
    view->SetParent(form);
    // The form is shown so the view has a window handle to pass to the scanner as its owner.
    form->Show();
    TDarurIdIO* io = view->GetDarurIdIO();
    io->SetAutoAdjustDPI(true);
    int finished = 0;
    io->OnFinishWork = [&](TObject*) { ++finished; };
    EXPECT_TRUE(view->Acquire());
    EXPECT_EQ(scanner.calls, "acquire;");
    EXPECT_EQ(scanner.params, view->GetTWainParams());
    EXPECT_EQ(scanner.parent, view->GetHandle()); // the nearest windowed owner
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(io->GetIEBitmap()->GetWidth(), 200);
    EXPECT_EQ(io->GetIEBitmap()->GetHeight(), 200); // made square by AdjustDPI
    EXPECT_EQ(view->GetDpiX(), 100);
    EXPECT_EQ(view->GetDpiY(), 100);
    // A failing acquire answers false but still fires OnFinishWork, so the count reaches 2.
    scanner.succeed = false;
    EXPECT_FALSE(view->Acquire());
    EXPECT_EQ(finished, 2);
    form->Free();
}

TEST(IERegisterDialogs, TheModelessAcquisitionFeedsPagesIntoTheView) {
    Registered registered;
    FakeScanner scanner;
    TDarurIdIO lone(nullptr);
    // AcquireOpen needs an attached view, so a lone component answers false.
    EXPECT_FALSE(lone.AcquireOpen()); // no view
    TDarurId view(nullptr);
    TDarurIdIO* io = view.GetDarurIdIO();
    ASSERT_TRUE(io->AcquireOpen());
    // A second open while one is running fails and leaves no tag; each successful open is preceded
    // by free.
    EXPECT_FALSE(io->AcquireOpen());
    EXPECT_EQ(scanner.calls, "free;open;");
    // While it is open, Acquire answers true and leaves the picture alone.
    io->GetIEBitmap()->Allocate(7, 7, ie24RGB);
    EXPECT_TRUE(io->Acquire());
    EXPECT_EQ(io->GetIEBitmap()->GetWidth(), 7);
    // A page lands in the picture unless OnAcquireBitmap takes it.
    TIEBitmap page;
    page.Allocate(40, 30, ie24RGB);
    TIOParamsVals* params = nullptr;
    // The handler takes only 40-wide pages, so this first page is consumed: the picture stays 7
    // wide and params stays null.
    io->OnAcquireBitmap = [](TObject*, TIEBitmap* b, bool& handled) { handled = b->GetWidth() == 40; };
    scanner.page(&page, params);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(io->GetIEBitmap()->GetWidth(), 7);
    io->OnAcquireBitmap = nullptr;
    // Without a handler the page is copied into the picture, and params is set to the component's
    // own parameters.
    scanner.page(&page, params);
    EXPECT_EQ(params, &io->GetIOParams());
    EXPECT_EQ(io->GetIEBitmap()->GetWidth(), 40);
    // The scanner ends it; another can open; closing it ourselves tells the scanner.
    scanner.close();
    ASSERT_TRUE(io->AcquireOpen());
    io->AcquireClose();
    EXPECT_EQ(scanner.calls, "free;open;free;open;close;");
    io->AcquireClose();
    EXPECT_EQ(scanner.calls, "free;open;free;open;close;");
}

TEST(IERegisterDialogs, AComponentFreedDuringAModelessAcquisitionEndsIt) {
    Registered registered;
    FakeScanner scanner;
    {
        TDarurId view(nullptr);
        ASSERT_TRUE(view.GetDarurIdIO()->AcquireOpen());
    }
    // Destroying the view while an acquisition is open closes it through the scanner.
    EXPECT_EQ(scanner.calls, "free;open;close;");
}

TEST(IERegisterDialogs, ChoosingASourceSelectsItByName) {
    Registered registered;
    FakeScanner scanner;
    TDarurIdIO io(nullptr);
    EXPECT_TRUE(io.SelectAcquireSource());
    scanner.succeed = false;
    EXPECT_FALSE(io.SelectAcquireSource());
    // A failed choice leaves the name empty, and that empty name is still passed on, so the record
    // ends with "select ;".
    EXPECT_EQ(scanner.calls, "select Flatbed;select ;");
}
