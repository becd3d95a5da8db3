// The component's dialogs and forms through fakes in the dialog slots: the parameters preview form, the
// print forms, the open and save dialogs, what empty slots answer, and the screen capture where the
// screen can't be read.
#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "imageio/iedialogslots.h"
#include "platform/vcl/Forms.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace iotest;

namespace {

// Puts the process's slots back as they were when the test ends.
class SlotsScope {
  public:
    // Copies the process's slots aside and empties them, so each test starts with no dialogs
    // installed. The destructor puts the copy back even when an expectation fails.
    SlotsScope() : saved(IEDialogSlots()) { IEDialogSlots() = TIEDialogSlots{}; }
    ~SlotsScope() { IEDialogSlots() = saved; }

  private:
    TIEDialogSlots saved;
};

// A form that closes with Answer as soon as it is shown, after running OnShown; Freed tells when it goes.
class FakeForm : public TForm {
  public:
    // OnShow counts the show, runs the test's OnShown hook and then sets the modal result, so a
    // modal run ends at once with Answer. Freed may be null.
    FakeForm(TComponent* Owner, TModalResult Answer, bool* Freed) : TForm(Owner), freed(Freed) {
        OnShow = [this, Answer](TObject*) {
            ++shows;
            if (OnShown) OnShown();
            SetModalResult(Answer);
        };
    }
    // Reporting through freed lets a test see that the component let go of the form it was handed.
    ~FakeForm() override {
        if (freed) *freed = true;
    }
    std::function<void()> OnShown;
    int shows = 0;

  private:
    bool* freed;
};

// A 30 by 20 picture cleared to 0. The capture test later checks the width of 30 to see that the
// picture was kept.
void Allocate(TIEBitmap* b, TIEPixelFormat format) {
    b->Allocate(30, 20, format);
    b->Fill(0);
}

} // namespace

TEST(TDarurIdIO, EmptySlotsAnswerAsCancelledDialogsAndAnAbsentScanner) {
    SlotsScope scope;
    FakeView view;
    // io gets owner as its owner and is never freed on its own; only owner->Free is called at the
    // end.
    TForm* owner = new TForm(nullptr);
    auto* io = new TDarurIdIO(owner);
    io->SetAttachedDarurId(&view);
    EXPECT_EQ(io->ExecuteOpenDialog("/pictures", "a.jpg", false, 1, ""), "");
    EXPECT_EQ(io->ExecuteSaveDialog("/pictures", "a.jpg", false, 1, ""), "");
    // With every slot empty, the dialogs return empty names, the previews and print preview return
    // false, and the scanner calls answer as if no source exists.
    EXPECT_FALSE(io->DoPreviews({ppJPEG}));
    EXPECT_FALSE(io->DoPrintPreviewDialog(iedtDialog));
    EXPECT_FALSE(io->Acquire());
    EXPECT_FALSE(io->SelectAcquireSource());
    EXPECT_FALSE(io->AcquireOpen());
    EXPECT_EQ(io->GetTWainParams(), nullptr);
    owner->Free();
}

TEST(TDarurIdIO, AnOnDoPreviewsHandlerThatTakesOverShowsNoForm) {
    SlotsScope scope;
    int made = 0;
    IEDialogSlots().PreviewsForm = [&](TDarurIdIO*, TPreviewParams, bool&) -> TCustomForm* {
        ++made;
        return nullptr;
    };
    TDarurIdIO io(nullptr);
    // A handler that sets handled makes DoPreviews return true without calling the PreviewsForm
    // slot. Once the handler leaves it false, the slot runs once, and its null form gives false.
    io.OnDoPreviews = [](TObject*, bool& handled) { handled = true; };
    EXPECT_TRUE(io.DoPreviews({ppAUTO}));
    EXPECT_EQ(made, 0);
    io.OnDoPreviews = [](TObject*, bool&) {};
    Allocate(io.GetIEBitmap(), ie24RGB);
    EXPECT_FALSE(io.DoPreviews({ppAUTO}));
    EXPECT_EQ(made, 1);
}

TEST(TDarurIdIO, ThePreviewFormEditsTheParametersInPlaceAndAnswersItsOk) {
    SlotsScope scope;
    struct Case {
        TIEPixelFormat format, seenByForm;
        bool accepted;
        TModalResult answer;
        bool result;
    };
    // The result is true only when the page was accepted and the form answered mrOk.
    const Case cases[] = {
        {ie8p, ie24RGB, true, mrOk, true},      // turned 24-bit before the form sees it
        {ie1g, ie1g, true, mrCancel, false},    // 1-bit stays
        {ie24RGB, ie24RGB, false, mrOk, false}, // no page for the file type: nothing shown
    };
    for (const Case& c : cases) {
        TDarurIdIO io(nullptr);
        Allocate(io.GetIEBitmap(), c.format);
        bool freed = false;
        FakeForm* form = nullptr;
        TPreviewParams pagesSeen;
        TIEPixelFormat seen = ienull;
        IEDialogSlots().PreviewsForm = [&](TDarurIdIO* owner, TPreviewParams pages,
                                           bool& accepted) -> TCustomForm* {
            pagesSeen = pages;
            seen = owner->GetIEBitmap()->GetPixelFormat();
            form = new FakeForm(owner, c.answer, &freed);
            // The quality of 42 marks that the form was really shown, because only its OnShown
            // sets it.
            form->OnShown = [owner] { owner->GetIOParams().JPEG_Quality = 42; };
            accepted = c.accepted;
            return form;
        };
        std::string events;
        io.OnIOPreview = [&](TObject* sender, TObject* previewForm) {
            events += sender == &io && previewForm == form ? "preview;" : "wrong;";
        };
        io.OnFinishWork = [&](TObject*) { events += "finish;"; };
        // Set beforehand to show that DoPreviews leaves aborting alone.
        io.SetAborting(true);
        EXPECT_EQ(io.DoPreviews({ppJPEG, ppTIFF}), c.result) << c.format;
        EXPECT_EQ(pagesSeen, (TPreviewParams{ppJPEG, ppTIFF}));
        EXPECT_EQ(seen, c.seenByForm);
        // The form is freed in every case, including when it is never shown.
        EXPECT_TRUE(freed);
        // OnIOPreview fires only for an accepted form, with io as sender and that form, and
        // OnFinishWork never fires here.
        EXPECT_EQ(events, c.accepted ? "preview;" : "");
        EXPECT_EQ(io.GetIOParams().JPEG_Quality == 42, c.accepted);
        EXPECT_TRUE(io.GetAborting()); // left as it was
    }
}

TEST(TDarurIdIO, ThePrintFormsAnswerTheirOk) {
    SlotsScope scope;
    TDarurIdIO io(nullptr);
    std::vector<TIEDialogType> made;
    TModalResult answer = mrOk;
    IEDialogSlots().PrintForm = [&](TDarurIdIO* owner, TIEDialogType type) -> TCustomForm* {
        made.push_back(type);
        return new FakeForm(owner, answer, nullptr);
    };
    EXPECT_TRUE(io.DoPrintPreviewDialog(iedtDialog));
    EXPECT_TRUE(io.DoPrintPreviewDialog(iedtMaxi, "task"));
    answer = mrCancel;
    EXPECT_FALSE(io.DoPrintPreviewDialog(iedtDialog));
    // The cancelled form and the type 7, for which the slot is never called, both give false.
    EXPECT_FALSE(io.DoPrintPreviewDialog(TIEDialogType(7)));
    EXPECT_EQ(made, (std::vector<TIEDialogType>{iedtDialog, iedtMaxi, iedtDialog}));
    // The forms are created with io as their owner, so a count of 0 shows each one was freed after
    // it answered.
    EXPECT_EQ(io.GetComponentCount(), 0); // every form was freed
}

TEST(TDarurIdIO, TheFileDialogsGetTheComponentsSettings) {
    SlotsScope scope;
    TDarurIdIO io(nullptr);
    io.SetAutoAdjustDPI(true);
    TIEFileDialogSettings got;
    bool save = false;
    IEDialogSlots().FileDialog = [&](TDarurIdIO* owner, bool Save, const TIEFileDialogSettings& s) {
        got = s;
        save = Save;
        // The chosen path is returned only when the slot is called for this io; for any other
        // owner it gives an empty string.
        return owner == &io ? std::string("/pictures/chosen.png") : std::string();
    };
    EXPECT_EQ(io.ExecuteOpenDialog("/pictures", "start.jpg", true, 3, "Lists|*.txt"), "/pictures/chosen.png");
    EXPECT_FALSE(save);
    EXPECT_EQ(got.InitialDir, "/pictures");
    EXPECT_EQ(got.InitialFileName, "start.jpg");
    // The open dialog's arguments map onto InitialDir, InitialFileName, AlwaysAnimate, FilterIndex
    // and ExtendedFilters, and the DPI flags come from the component's settings.
    EXPECT_TRUE(got.AlwaysAnimate);
    EXPECT_EQ(got.FilterIndex, 3);
    EXPECT_EQ(got.ExtendedFilters, "Lists|*.txt");
    EXPECT_TRUE(got.AutoAdjustDPI);
    EXPECT_FALSE(got.FilteredAdjustDPI);
    io.SetFilteredAdjustDPI(true);
    io.ExecuteSaveDialog("", "", false, 1, "");
    EXPECT_TRUE(save);
    EXPECT_TRUE(got.FilteredAdjustDPI);
}

TEST(TDarurIdIO, ACaptureWhereTheScreenCannotBeReadKeepsThePictureAndSetsAborting) {
    TForm* form = new TForm(nullptr);
    // Showing a form of our own gives the foreground-window sources a window to try.
    form->Show(); // a foreground window of our own
    for (TIECSSource source : {iecsScreen, iecsForegroundWindow, iecsForegroundWindowClient}) {
        TDarurIdIO io(nullptr);
        Allocate(io.GetIEBitmap(), ie1g);
        int finished = 0;
        io.OnFinishWork = [&](TObject*) { ++finished; };
        // Each source fails where the screen can't be read. The 30-pixel 1-bit picture stays as it
        // was, aborting is set, and OnFinishWork runs exactly once.
        io.CaptureFromScreen(source, crNone);
        EXPECT_TRUE(io.GetAborting()) << source;
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 30);
        EXPECT_EQ(io.GetIEBitmap()->GetPixelFormat(), ie1g);
    }
    form->Free();
}
