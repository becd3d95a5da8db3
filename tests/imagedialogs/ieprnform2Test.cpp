// The compact print dialog opened by the input/output component: its state at every opening, the values
// its preview and its print take from the controls, the unit switch, the arrows, OK and Cancel, a print
// that fails, the printer setup and its texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imagedialogs/ieprnform2.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/imagedialogs/PrintFormFixtures.h"

using namespace printtest;

namespace {

// Opens the dialog through the component and runs Action on it once it is shown; Action's last step
// closes it (the dialog is cancelled when it is still open). Answers the opener's result.
bool RunDialog(PrintScope& s, const std::function<void(Tfieprnform2*)>& Action) {
    // The hook is set before the opening call so Action runs on the shown dialog; iedtDialog below
    // selects this compact form.
    TestHooks::WhenModalShown([&](TCustomForm* f) {
        auto* d = dynamic_cast<Tfieprnform2*>(f);
        ASSERT_NE(d, nullptr);
        Action(d);
        // Button2 is the cancel button: a dialog that Action left open is cancelled, so the opener
        // answers false.
        if (d->GetModalResult() == mrNone) d->Button2->Click();
    });
    return s.io.DoPrintPreviewDialog(iedtDialog);
}

// Sets the list's item and raises OnChange, as a user's choice would.
void Choose(TComboBox* List, int32_t Index) {
    List->SetItemIndex(Index);
    List->OnChange(List);
}

} // namespace

TEST(Tfieprnform2, StartsAtFitToPageAndTheCentreEveryTimeItOpens) {
    PrintScope s;
    struct Case {
        TIEDialogsMeasureUnit unit;
        bool unitsShown;
        int32_t unitItem;
    };
    // unitItem is checked only when the unit selector is shown, which happens for the two
    // selectable units.
    const Case cases[] = {{ieduInches, false, -1},
                          {ieduCm, false, -1},
                          {ieduSelectableDefInches, true, 0},
                          {ieduSelectableDefCm, true, 1}};
    for (const Case& c : cases) {
        s.io.SetDialogsMeasureUnit(c.unit);
        RunDialog(s, [&](Tfieprnform2* d) {
            EXPECT_EQ(d->ComboBox1->GetItemIndex(), 1);
            EXPECT_TRUE(d->PositionButtons[4]->GetDown());
            // Edit5, the width, stays disabled because item 1 is fit to page, not specified size.
            EXPECT_FALSE(d->Edit5->GetEnabled());
            EXPECT_EQ(d->GroupBox6->GetVisible(), c.unitsShown) << c.unit;
            if (c.unitsShown) {
                EXPECT_EQ(d->ComboBox2->GetItemIndex(), c.unitItem);
            }
            // The untouched edits hold 1, 6 and 4 in the dialog's unit, so for either cm unit they
            // mean those numbers divided by 2.54, in inches.
            const double u = c.unit == ieduCm || c.unit == ieduSelectableDefCm ? 2.54 : 1;
            EXPECT_TRUE(PreviewShows(s.io, d->DarurIdView1,
                                     {ievpCENTER, iehpCENTER, iesFITTOPAGE, 1 / u, 1 / u, 1 / u, 1 / u, 6 / u,
                                      4 / u, 1}));
            // Size and position are changed before the dialog is cancelled, yet the next opening
            // still starts at fit to page and the centre.
            Choose(d->ComboBox1, 0);
            d->PositionButtons[0]->Click();
        });
    }
}

// The compact dialog reads its left margin from Edit2 and its top margin from Edit1.
TEST(Tfieprnform2, PreviewsThePageWithTheValuesItsControlsShow) {
    PrintScope s;
    struct Case {
        TIEDialogsMeasureUnit unit;
        const char *top, *left, *right, *bottom, *width, *height, *gamma;
        int32_t size, position;
        TIEPrintChoice expected;
    };
    // Position buttons run along rows: index / 3 picks top, centre or bottom and index % 3 picks
    // left, centre or right, so 5 is centre right and 6 is bottom left. Size items are 0 normal, 1
    // fit to page, 2 fit to page stretched and 3 specified size.
    const Case cases[] = {
        {ieduInches, "0.5", "2", "1", "1", "6", "4", "1", 0, 0,
         {ievpTOP, iehpLEFT, iesNORMAL, 2, 0.5, 1, 1, 6, 4, 1}},
        {ieduInches, "1", "1,5", "0.25", "2", "6", "4", "2", 1, 8,
         {ievpBOTTOM, iehpRIGHT, iesFITTOPAGE, 1.5, 1, 0.25, 2, 6, 4, 2}},
        {ieduCm, "2.54", "5.08", "0", "0", "5.08", "2,54", "1", 3, 5,
         {ievpCENTER, iehpRIGHT, iesSPECIFIEDSIZE, 2, 1, 0, 0, 2, 1, 1}},
        {ieduInches, "x", "1", "", "1", "no", "4", "?", -1, 2,
         {ievpTOP, iehpRIGHT, iesFITTOPAGE, 1, 0, 0, 1, 1, 4, 1}},
        {ieduInches, "1", "1", "1", "1", "3", "2", "1", 2, 6,
         {ievpBOTTOM, iehpLEFT, iesFITTOPAGESTRETCH, 1, 1, 1, 1, 3, 2, 1}},
    };
    // In cm, 5.08 reads as 2 inches and 2,54 as 1. In the fourth case, text that is not a number
    // gives 0 for the top and right margins but 1 for the width and gamma, and item -1 previews
    // fit to page.
    for (const Case& c : cases) {
        s.io.SetDialogsMeasureUnit(c.unit);
        RunDialog(s, [&](Tfieprnform2* d) {
            Choose(d->ComboBox1, c.size);
            d->PositionButtons[c.position]->Click();
            d->Edit1->SetText(c.top);
            d->Edit2->SetText(c.left);
            d->Edit3->SetText(c.right);
            d->Edit4->SetText(c.bottom);
            d->Edit5->SetText(c.width);
            d->Edit6->SetText(c.height);
            d->Edit7->SetText(c.gamma);
            EXPECT_TRUE(PreviewShows(s.io, d->DarurIdView1, c.expected)) << c.top << " " << c.left;
        });
    }
    EXPECT_FALSE(s.Printed()); // the preview never prints
}

TEST(Tfieprnform2, TheUnitSelectorConvertsTheLengthsButNotTheGamma) {
    PrintScope s;
    s.io.SetDialogsMeasureUnit(ieduSelectableDefInches);
    RunDialog(s, [&](Tfieprnform2* d) {
        // The group caption names the unit in use and changes with the selector below.
        EXPECT_EQ(d->GroupBox1->GetCaption(), " Margins (inches) ");
        d->Edit3->SetText("abc");
        // Choosing cm multiplies each length that holds a number by 2.54: 1 becomes 2.54, 6
        // becomes 15.24 and 4 becomes 10.16.
        Choose(d->ComboBox2, 1);
        EXPECT_EQ(d->DialogsMeasureUnit, ieduSelectableDefCm);
        const std::string cm[] = {d->Edit1->GetText(), d->Edit2->GetText(), d->Edit3->GetText(),
                                  d->Edit4->GetText(), d->Edit5->GetText(), d->Edit6->GetText(),
                                  d->Edit7->GetText()};
        EXPECT_EQ(cm[0], "2.54");
        EXPECT_EQ(cm[1], "2.54");
        EXPECT_EQ(cm[2], "abc"); // no number: left as typed
        EXPECT_EQ(cm[4], "15.24");
        EXPECT_EQ(cm[5], "10.16");
        // Gamma is not a length and keeps 1.
        EXPECT_EQ(cm[6], "1");
        EXPECT_EQ(d->GroupBox1->GetCaption(), " Margins (Cm) ");
        EXPECT_EQ(d->Label7->GetCaption(), "Cm");
        // After the switch the lengths still mean the same inches, while the right margin's abc
        // reads as 0.
        EXPECT_TRUE(PreviewShows(s.io, d->DarurIdView1,
                                 {ievpCENTER, iehpCENTER, iesFITTOPAGE, 1, 1, 0, 1, 6, 4, 1}));
        Choose(d->ComboBox2, 1); // the same unit again changes nothing
        EXPECT_EQ(d->Edit1->GetText(), "2.54");
        // Switching back to inches divides by 2.54, which gives the whole numbers first shown.
        Choose(d->ComboBox2, 0);
        EXPECT_EQ(d->Edit1->GetText(), "1");
        EXPECT_EQ(d->Edit5->GetText(), "6");
        EXPECT_EQ(d->Edit6->GetText(), "4");
        EXPECT_EQ(d->GroupBox1->GetCaption(), " Margins (inches) ");
        EXPECT_EQ(d->Label8->GetCaption(), "inches");
    });
}

// The arrows that are not bound to their edit step the number typed in it.
TEST(Tfieprnform2, TheArrowsStepTheirEditsOwnNumberNeverBelowZero) {
    PrintScope s;
    RunDialog(s, [&](Tfieprnform2* d) {
        struct Case {
            TUpDown* arrows;
            TEdit* edit;
            const char* text;
            TUDBtnType button;
            const char* expected;
        };
        // Margin and size arrows step by 0.01 and gamma's by 0.1. A result below 0 is written as
        // 0, as 0.005 - 0.01 and 0.05 - 0.1 show. An empty edit counts as 0 and a comma as a
        // point.
        const Case cases[] = {
            {d->UpDown1, d->Edit1, "2.5", udbNext, "2.51"}, {d->UpDown1, d->Edit1, "0.005", udbPrev, "0"},
            {d->UpDown4, d->Edit4, "1,5", udbPrev, "1.49"}, {d->UpDown5, d->Edit5, "6", udbNext, "6.01"},
            {d->UpDown7, d->Edit7, "1", udbNext, "1.1"},    {d->UpDown7, d->Edit7, "0.05", udbPrev, "0"},
            {d->UpDown3, d->Edit3, "", udbNext, "0.01"},
        };
        for (const Case& c : cases) {
            c.edit->SetText(c.text);
            // None of these arrows has an associate, so only the step changes the text.
            c.arrows->Step(c.button);
            EXPECT_EQ(c.edit->GetText(), c.expected) << c.text;
        }
    });
}

// Only the left margin's arrows are bound to their edit: they first write their own whole position
// (stepped by 1 from the whole number the edit shows) and the step of 0.01 follows, never below 0.
TEST(Tfieprnform2, OnlyTheLeftMarginsArrowsWriteTheirPositionBeforeTheStep) {
    PrintScope s;
    RunDialog(s, [&](Tfieprnform2* d) {
        EXPECT_EQ(d->UpDown2->GetAssociate(), d->Edit2);
        for (TUpDown* u : {d->UpDown1, d->UpDown3, d->UpDown4, d->UpDown5, d->UpDown6, d->UpDown7})
            EXPECT_EQ(u->GetAssociate(), nullptr) << u->GetName();
        const struct {
            const char* text;
            TUDBtnType button;
            const char* expected;
        } cases[] = {{"1", udbNext, "2.01"}, {"4", udbPrev, "2.99"}, {"0", udbPrev, "0"}};
        for (const auto& c : cases) {
            d->Edit2->SetText(c.text);
            d->UpDown2->Step(c.button);
            EXPECT_EQ(d->Edit2->GetText(), c.expected) << c.text;
        }
    });
}

TEST(Tfieprnform2, OnlySpecifiedSizeEnablesTheWidthAndHeight) {
    PrintScope s;
    RunDialog(s, [&](Tfieprnform2* d) {
        // The list starts and ends at item 3, so enabling after a disabling choice is seen as well
        // as disabling.
        for (int32_t item : {3, 0, 1, 2, 3}) {
            Choose(d->ComboBox1, item);
            for (TControl* c : std::initializer_list<TControl*>{d->Edit5, d->Edit6, d->Label5, d->Label6, d->Label7,
                                                                d->Label8, d->UpDown5, d->UpDown6})
                EXPECT_EQ(c->GetEnabled(), item == 3) << c->GetName() << " " << item;
        }
    });
}

TEST(Tfieprnform2, OkPrintsOneDocumentAndCancelNone) {
    PrintScope s;
    // Button2 cancels without printing; Button1 prints and the opener answers true.
    EXPECT_FALSE(RunDialog(s, [](Tfieprnform2* d) { d->Button2->Click(); }));
    EXPECT_FALSE(s.Printed());
    EXPECT_TRUE(RunDialog(s, [](Tfieprnform2* d) { d->Button1->Click(); }));
    EXPECT_TRUE(s.Printed());
    EXPECT_EQ(Printer()->GetTitle(), ""); // the job title stays empty
}

TEST(Tfieprnform2, APrintThatFailsIsShownAndKeepsTheDialogOpen) {
    PrintScope s;
    // The path lies under the PDF's own name, in a folder that does not exist, so the file cannot
    // be created.
    const std::string pdf = s.Pdf() + "/no folder/out.pdf";
    Printer()->SetFileName(pdf);
    // It starts at mrOk so that the check below shows the failed OK left the dialog at mrNone.
    TModalResult after = mrOk;
    // The opener answers false because RunDialog then cancels the dialog that is still open.
    EXPECT_FALSE(RunDialog(s, [&](Tfieprnform2* d) {
        d->Button1->Click();
        after = d->GetModalResult();
    }));
    EXPECT_EQ(after, mrNone);
    const auto boxes = TestHooks::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The message names the path that could not be created.
    EXPECT_EQ(boxes[0].Text, "Cannot create file " + pdf + ".");
    // The failed print leaves no job running.
    EXPECT_FALSE(Printer()->GetPrinting());
}

TEST(Tfieprnform2, PrinterSetupPreviewsThePageInTheNewProportions) {
    PrintScope s;
    RunDialog(s, [&](Tfieprnform2* d) {
        TBitmap* page = d->DarurIdView1->GetBitmap();
        // PrintScope put the printer on A4, 595 by 842 points, so the preview page has that ratio
        // within 0.01.
        EXPECT_NEAR(double(page->GetWidth()) / page->GetHeight(), 595.0 / 842, 0.01);
        TestHooks::ScriptPrinterSetupDialog(true, {"PDF", true, false});
        d->Button4->Click();
        // The scripted setup leaves the printer on Letter, 612 by 792 points, and the view's
        // bitmap is redrawn in that ratio.
        EXPECT_NEAR(double(page->GetWidth()) / page->GetHeight(), 612.0 / 792, 0.01);
        EXPECT_TRUE(PreviewShows(s.io, d->DarurIdView1,
                                 {ievpCENTER, iehpCENTER, iesFITTOPAGE, 1, 1, 1, 1, 6, 4, 1}));
    });
    // The paper chosen in the setup stays with the printer after the dialog closes; PrintScope's
    // end sets A4 back.
    EXPECT_EQ(Printer()->GetPaperSize(), DMPAPER_LETTER);
}

TEST(Tfieprnform2, SetLanguageTakesItsTextsFromTheMessageTable) {
    PrintScope s;
    // The language set on the component decides the dialog's texts when it opens.
    for (TMsgLanguage language : {msEnglish, msGerman}) {
        s.io.SetMsgLanguage(language);
        RunDialog(s, [&](Tfieprnform2* d) {
            EXPECT_EQ(d->GetCaption(), iemsg(IEMSG_PRINT, language));
            EXPECT_EQ(d->GroupBox1->GetCaption(),
                      " " + iemsg(IEMSG_MARGINS, language) + " (" + iemsg(IEMSG_INCHES, language) + ") ");
            EXPECT_EQ(d->GroupBox2->GetCaption(), " " + iemsg(IEMSG_POSITION, language) + " ");
            EXPECT_EQ(d->Button4->GetCaption(), iemsg(IEMSG_PRINTSETUP, language) + "...");
            EXPECT_EQ(d->GroupBox6->GetCaption(), iemsg(IEMSG_MEASUREUNITS, language));
            EXPECT_EQ(d->ComboBox1->GetItems()->Get(3), iemsg(IEMSG_SPECIFIEDSIZE, language));
            EXPECT_EQ(d->ComboBox2->GetItems()->Get(0), iemsg(IEMSG_INCHES, language));
            // The cm item has the same text in every language.
            EXPECT_EQ(d->ComboBox2->GetItems()->Get(1), "Cm");
        });
    }
    // The component's language is German after the loop; SetLanguage on the open dialog switches
    // its texts back to English.
    RunDialog(s, [&](Tfieprnform2* d) {
        d->SetLanguage(msEnglish);
        EXPECT_EQ(d->GetCaption(), "Print");
        EXPECT_EQ(d->Button4->GetCaption(), "Print Setup...");
        EXPECT_EQ(d->GroupBox6->GetCaption(), "Measure Units");
        EXPECT_EQ(d->GroupBox2->GetCaption(), " Position ");
    });
}
