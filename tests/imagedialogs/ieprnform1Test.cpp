// The full-window print preview opened by the input/output component: maximised under its menu bar,
// closing by menu, button and frame, printing without closing, the margins its edits set, the window
// too small to preview, and its texts.
#include <gtest/gtest.h>

#include <functional>

#include "imagedialogs/ieprnform1.h"
#include "platform/qt/QtMenu.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/imagedialogs/PrintFormFixtures.h"

using namespace printtest;

namespace {

// Opens the preview through the component and runs Action on it once it is shown; a form still open
// then is closed by its frame. Answers the opener's result.
bool RunPreview(PrintScope& s, const std::function<void(tfieprnform1*)>& Action) {
    // The hook is set before the component opens the form, so Action runs while the form is shown
    // and the opening call returns once the form has ended.
    TestHooks::WhenModalShown([&](TCustomForm* f) {
        auto* d = dynamic_cast<tfieprnform1*>(f);
        ASSERT_NE(d, nullptr);
        Action(d);
        // An Action that ended the form has already set its modal result; only a form still at
        // mrNone is closed by its frame, and the close test shows that this answers false.
        if (d->GetModalResult() == mrNone) d->Close();
    });
    // iedtMaxi selects the full-window form; the tests compare the component's answer with true or
    // false.
    return s.io.DoPrintPreviewDialog(iedtMaxi);
}

} // namespace

TEST(tfieprnform1, FillsTheScreenWithTheToolBarUnderItsMenuBar) {
    PrintScope s;
    RunPreview(s, [&](tfieprnform1* d) {
        EXPECT_EQ(d->GetBoundsRect(), Rect(0, 0, Screen->GetWidth(), Screen->GetHeight()));
        EXPECT_GT(d->Panel1->GetTop(), 10); // the menu bar's strip
        EXPECT_EQ(d->DarurIdView1->GetTop(), d->Panel1->GetTop() + 28);
        // Item 1 is fit to page and button 4 is the centre of the three by three grid, which
        // matches the choice previewed below.
        EXPECT_EQ(d->ComboBox1->GetItemIndex(), 1);
        EXPECT_TRUE(d->PositionButtons[4]->GetDown());
        // The choice lists vertical and horizontal position and size, then the left, top, right
        // and bottom margins, width, height and gamma: one-inch margins, a 6 x 4 size and gamma 1.
        EXPECT_TRUE(PreviewShows(s.io, d->DarurIdView1,
                                 {ievpCENTER, iehpCENTER, iesFITTOPAGE, 1, 1, 1, 1, 6, 4, 1}));
    });
}

TEST(tfieprnform1, CloseByMenuOrButtonGivesOkAndTheFrameCancel) {
    PrintScope s;
    // Path {0, 3} is the fourth item of the first menu; closing by menu or by SpeedButton12
    // answers true, while the frame answers false.
    const std::pair<std::function<void(tfieprnform1*)>, bool> cases[] = {
        {[](tfieprnform1* d) { EXPECT_TRUE(TestHooks::ChooseMenuBarItem(d, {0, 3})); }, true},
        {[](tfieprnform1* d) { d->SpeedButton12->Click(); }, true},
        {[](tfieprnform1* d) { d->Close(); }, false},
    };
    for (const auto& [close, ok] : cases)
        EXPECT_EQ(RunPreview(s, close), ok);
    EXPECT_FALSE(s.Printed());
}

TEST(tfieprnform1, PrintingFromTheMenuOrTheToolBarLeavesTheFormOpen) {
    PrintScope s;
    for (int32_t way = 0; way < 2; ++way) {
        // The PDF is removed before each way, so Printed reports only that way's print.
        std::filesystem::remove(s.Pdf());
        // The opener answers false because the form, left at mrNone by printing, is then closed by
        // its frame.
        EXPECT_FALSE(RunPreview(s, [&](tfieprnform1* d) {
            if (way == 0) EXPECT_TRUE(TestHooks::ChooseMenuBarItem(d, {0, 0}));
            else d->SpeedButton11->Click();
            EXPECT_TRUE(s.Printed());
            EXPECT_EQ(d->GetModalResult(), mrNone);
        }));
    }
    // A print that fails is shown, and the form stays as it was.
    Printer()->SetFileName(s.Pdf() + "/no folder/out.pdf");
    // The file name lies under the PDF's own name, in a folder that does not exist, so the print
    // cannot create it.
    RunPreview(s, [&](tfieprnform1* d) {
        d->SpeedButton11->Click();
        EXPECT_EQ(d->GetModalResult(), mrNone);
    });
    // PrintScope cleared the message boxes when it began, so the one counted is the failed
    // print's.
    EXPECT_EQ(TestHooks::MessageBoxes().size(), 1u);
}

// Each margin edit sets the margin its hint names; lengths are centimetres for the two cm units.
TEST(tfieprnform1, EachMarginEditSetsTheMarginItsHintNames) {
    PrintScope s;
    for (TIEDialogsMeasureUnit unit : {ieduInches, ieduSelectableDefCm}) {
        s.io.SetDialogsMeasureUnit(unit);
        // u turns centimetres into inches: 2 typed in cm is 2 / 2.54, about 0.79 inch. Gamma is
        // not a length and is compared as typed.
        const double u = unit == ieduInches ? 1 : 2.54;
        RunPreview(s, [&](tfieprnform1* d) {
            d->ComboBox1->SetItemIndex(0);
            // OnChange is called by hand so the form acts on item 0, normal size, as it would on a
            // user's choice.
            d->ComboBox1->OnChange(d->ComboBox1);
            d->PositionButtons[0]->Click();
            d->Edit1->SetText("2");
            d->Edit2->SetText("0,5");
            d->Edit7->SetText("1.5");
            // A comma reads as a point, so 0,5 previews as 0.5; the untouched right and bottom
            // margins and the size keep 1, 6 and 4 in the chosen unit, hence 1 / u and so on.
            EXPECT_TRUE(PreviewShows(s.io, d->DarurIdView1,
                                     {ievpTOP, iehpLEFT, iesNORMAL, 2 / u, 0.5 / u, 1 / u, 1 / u, 6 / u, 4 / u,
                                      1.5}));
            // Each arrow steps by 0.01: Edit1 goes from 2 to 2.01 and Edit2 from 0,5 down to 0.49,
            // written back with a point.
            d->UpDown1->Step(udbNext);
            d->UpDown2->Step(udbPrev);
            EXPECT_EQ(d->Edit1->GetText(), "2.01");
            EXPECT_EQ(d->Edit2->GetText(), "0.49");
        });
    }
}

TEST(tfieprnform1, AWindowBelow100PixelsKeepsTheLastPreview) {
    PrintScope s;
    RunPreview(s, [&](tfieprnform1* d) {
        d->SetWindowState(wsNormal);
        d->SetBounds(0, 0, 600, 500);
        TBitmap last;
        last.Assign(d->DarurIdView1->GetBitmap());
        // Either side below 100 pixels, 90 wide or 99 high, leaves the view's bitmap as it was.
        for (const TPoint size : {TPoint{90, 400}, TPoint{400, 99}}) {
            d->SetBounds(0, 0, size.X, size.Y);
            EXPECT_TRUE(SameBitmap(last, *d->DarurIdView1->GetBitmap())) << size.X << "x" << size.Y;
            // A new right margin in Edit3 does not redraw it either; the margin is set back to 1
            // so each size starts alike.
            d->Edit3->SetText("2");
            EXPECT_TRUE(SameBitmap(last, *d->DarurIdView1->GetBitmap()));
            d->Edit3->SetText("1");
        }
        d->SetBounds(0, 0, 300, 400);
        EXPECT_LT(d->DarurIdView1->GetBitmap()->GetWidth(), last.GetWidth());
    });
}

TEST(tfieprnform1, SetLanguageSetsTheCaptionsMenuAndHints) {
    PrintScope s;
    RunPreview(s, [&](tfieprnform1* d) {
        EXPECT_EQ(d->GetCaption(), "Print");
        EXPECT_EQ(d->Print1->GetCaption(), "Print");
        EXPECT_EQ(d->PrintSetup1->GetCaption(), "Print Setup...");
        EXPECT_EQ(d->Exit1->GetCaption(), "Close");
        EXPECT_EQ(d->File1->GetCaption(), "&File");
        EXPECT_EQ(d->SpeedButton12->GetCaption(), "Close");
        EXPECT_EQ(d->Edit1->GetHint(), "Left Margin");
        EXPECT_EQ(d->Edit2->GetHint(), "Top Margin");
        EXPECT_EQ(d->PositionButtons[8]->GetHint(), "Bottom Right");
        EXPECT_EQ(d->Edit7->GetHint(), "Gamma correction");
        EXPECT_EQ(d->SpeedButton10->GetHint(), "Print Setup");
        EXPECT_EQ(d->ComboBox1->GetItems()->Get(3), "Specified size");
        // PrintScope chose English; SetLanguage on the open form switches its texts to the German
        // message table and keeps the ellipsis after Print Setup.
        d->SetLanguage(msGerman);
        EXPECT_EQ(d->PrintSetup1->GetCaption(), iemsg(IEMSG_PRINTSETUP, msGerman) + "...");
        EXPECT_EQ(d->Edit4->GetHint(), iemsg(IEMSG_BOTTOMMARGIN, msGerman));
    });
}
