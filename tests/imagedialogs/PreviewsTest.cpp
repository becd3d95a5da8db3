// The processing preview dialog opened through DoPreviews and driven while it is shown: the pages and
// their defaults, the handlers' rules (clamping, the divisor, the rulers, "<<"), the engine (the lock,
// repeatable re-previews, the bump map's place at a zoom, the frequency page, rotation), and what
// DoPreviews answers and brings back.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "imagecore/Iewords.h"
#include "imagecore/iemask.h"
#include "imagecore/iepixel.h"
#include "imagedialogs/HSVBox.h"
#include "imagedialogs/IERegisterDialogs.h"
#include "imagedialogs/Previews.h"
#include "imagedialogs/RulerBox.h"
#include "imageio/iedialogslots.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/imagecore/ExternalTools.h"
#include "tests/imagedialogs/PageFixtures.h"
#include "tests/imageview/ViewFixtures.h"

namespace {

using viewtest::Hosted;
using viewtest::MakePicture;

// A picture with smooth and sharp parts, every channel different.
TRGB Photo(int32_t x, int32_t y) {
    // Red climbs 3 per column and wraps within 180 (x = 10 gives 70, x = 60 wraps back to 40),
    // green climbs 5 per row and wraps within 200, and blue switches between 200 and 60 on an 8 x
    // 8 checkerboard. The result has smooth ramps with sharp edges, and no two channels match.
    return CreateRGB(uint8_t(40 + x * 3 % 180), uint8_t(30 + y * 5 % 200),
                     uint8_t((x / 8 + y / 8) % 2 ? 200 : 60));
}

// Takes only the first 3 * width bytes of each scan line, so it assumes a 24-bit bitmap. Two
// bitmaps compare equal when their pixel bytes match, whatever lies past that width in each row.
// The result is packed rows, so pixel (x, y) starts at (y * width + x) * 3.
std::vector<uint8_t> Bytes(TBitmap* B) {
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < B->GetHeight(); ++y) {
        const auto* row = static_cast<const uint8_t*>(B->GetScanLine(y));
        bytes.insert(bytes.end(), row, row + 3 * B->GetWidth());
    }
    return bytes;
}

// The opener: a view on a form holding a W x H picture, with the dialogs registered.
struct Opener {
    // A 300 x 200 view hosts the picture. Proc() and Picture() reach the view's processor and
    // bitmap through it.
    Hosted<> host{300, 200};
    // Copies the global dialog slots before IERegisterDialogs fills them, so the destructor can
    // put them back and one test's registration does not reach the next.
    TIEDialogSlots saved = IEDialogSlots();
    explicit Opener(int32_t W = 120, int32_t H = 90,
                    const std::function<TRGB(int32_t, int32_t)>& At = Photo) {
        // Registering must come before DoPreviews, which opens its dialog through these slots.
        IERegisterDialogs();
        MakePicture(host.View->GetBitmap(), W, H, At);
        // Refreshes the view after drawing into its bitmap behind its back.
        host.View->Update();
    }
    ~Opener() { IEDialogSlots() = saved; }
    TDarurIdProc* Proc() { return host.View->GetDarurIdProc(); }
    TBitmap* Picture() { return host.View->GetBitmap(); }

    // DoPreviews with Effects; Action runs on the shown dialog, which is cancelled unless it closed.
    bool Run(TPreviewEffects Effects, const std::function<void(TfPreviews*)>& Action) {
        // The hook is set before DoPreviews so it runs once the dialog goes modal. A failed
        // ASSERT_NE only leaves this lambda, not the test.
        TestHooks::WhenModalShown([&](TCustomForm* Form) {
            auto* dialog = dynamic_cast<TfPreviews*>(Form);
            ASSERT_NE(dialog, nullptr);
            Action(dialog);
            // If Action left no modal result, cancelling ends the modal loop so DoPreviews can
            // return.
            if (dialog->GetModalResult() == mrNone) dialog->SetModalResult(mrCancel);
        });
        // Returns DoPreviews' own answer, so tests can check what OK, Cancel or a refusal gives.
        return Proc()->DoPreviews(Effects);
    }
};

// Counts the pages whose tab is visible. The bool adds as 0 or 1.
int32_t VisibleTabs(TPageControl* Pages) {
    int32_t n = 0;
    for (int32_t i = 0; i < Pages->GetPageCount(); ++i)
        n += Pages->GetPage(i)->GetTabVisible();
    return n;
}

// The column and row of the brightest pixel (by grey level), the first one in row order.
TPoint Brightest(TBitmap* B) {
    // Starts below any grey level, so the first pixel always wins once. The strict ">" keeps the
    // earliest pixel in row order on ties. Reading the scan line as TRGB assumes 24-bit pixels.
    TPoint best{0, 0};
    int32_t most = -1;
    for (int32_t y = 0; y < B->GetHeight(); ++y)
        for (int32_t x = 0; x < B->GetWidth(); ++x) {
            const int32_t g = _RGBToGray(static_cast<TRGB*>(B->GetScanLine(y))[x]);
            if (g > most) most = g, best = {x, y};
        }
    return best;
}

} // namespace

// With the lens alone only its page shows, carrying its default edits and refraction, and the
// source is fitted with zoom by mouse turned off. With every effect, 12 tabs show, the first page
// is active and zoom is allowed.
TEST(TfPreviews, ALensOnlyDialogShowsOnePageWithItsDefaultsAndAFittedSourceWithoutZoom) {
    Opener o(120, 90);
    o.Run({peLens}, [](TfPreviews* d) {
        EXPECT_EQ(VisibleTabs(d->PageControl1), 1);
        EXPECT_EQ(d->PageControl1->GetActivePage(), d->TabSheet8);
        EXPECT_EQ(d->TabSheet8->GetTag(), 8);
        EXPECT_EQ(d->Edit31->GetText(), "7");
        EXPECT_EQ(d->Edit27->GetText(), "60");
        EXPECT_EQ(d->Edit28->GetText(), "45");
        EXPECT_EQ(d->Edit29->GetText(), "60");
        EXPECT_EQ(d->Edit30->GetText(), "60");
        EXPECT_DOUBLE_EQ(d->Refraction, 1.7);
        EXPECT_FALSE(d->DarurId1->GetMouseInteract().contains(miZoom));
        EXPECT_DOUBLE_EQ(d->DarurId1->GetZoom(), d->DarurId1->GetFitValue());
    });
    // The same Opener runs a second dialog, showing that the first one's narrower set of effects
    // does not carry over.
    o.Run({peAll}, [](TfPreviews* d) {
        EXPECT_EQ(VisibleTabs(d->PageControl1), 12);
        EXPECT_EQ(d->PageControl1->GetActivePage(), d->TabSheet1);
        EXPECT_TRUE(d->DarurId1->GetMouseInteract().contains(miZoom));
    });
}

// The tabs, which the form puts at the bottom, run along the top once the dialog is shown, with hot
// tracking; each one shows its page, which holds all its controls.
TEST(TfPreviews, EveryTabOnTopShowsItsWholePage) {
    Opener o(120, 90);
    o.Run({peAll}, [](TfPreviews* d) {
        EXPECT_EQ(d->PageControl1->GetTabPosition(), tpTop);
        EXPECT_TRUE(d->PageControl1->GetHotTrack());
        pagetest::ClickEveryTabAndCheckItsPage(d->PageControl1);
    });
}

// 500 is past the hue slider's top, so the slider, the field and the edit all become 180. -40 lies
// within the saturation range and is taken as typed.
TEST(TfPreviews, ANumberTypedBeyondTheSliderIsClampedAndTaken) {
    Opener o;
    o.Run({peHSV}, [](TfPreviews* d) {
        d->Edit19->SetText("500");
        EXPECT_EQ(d->TrackBar9->GetPosition(), 180);
        EXPECT_EQ(d->HSVHue, 180);
        EXPECT_EQ(d->Edit19->GetText(), "180");
        d->Edit18->SetText("-40");
        EXPECT_EQ(d->HSVSat, -40);
        EXPECT_EQ(d->TrackBar10->GetPosition(), -40);
    });
}

TEST(TfPreviews, PresetsFillTheFilterEditsAndTextThatIsNoNumberGivesTheDefaults) {
    Opener o;
    o.Run({peUserFilt}, [](TfPreviews* d) {
        // Clicks inside row 1 ("Blur"). This fills all nine value edits with 1 and the divisor
        // with 9.
        const TRect row = d->ListBox1->ItemRect(1);
        TestHooks::Click(d->ListBox1, row.Left + 5, row.Top + 2);
        EXPECT_EQ(d->ListBox1->GetItems()->Get(1), "Blur");
        for (int32_t tag = 0; tag < 9; ++tag)
            EXPECT_EQ(d->FilterEdits[size_t(tag)]->GetText(), "1") << tag;
        EXPECT_EQ(d->Edit20->GetText(), "9");
        EXPECT_EQ(d->UserFilter.Divisor, 9);
        // Rows follow the presets' order: the last row is the last preset.
        d->ListBox1->SetItemIndex(8);
        d->ListBox1Click(d->ListBox1);
        EXPECT_EQ(d->UserFilter.Divisor, IEFiltPres[8].Divisor);
        EXPECT_EQ(d->UserFilter.Values[1][1], IEFiltPres[8].Values[1][1]);
        // Text that is not a number gives a divisor of 0. Editing a value edit with text that is
        // not a number gives that value 0, and the divisor then reads back 1.
        d->Edit20->SetText("abc");
        EXPECT_EQ(d->UserFilter.Divisor, 0);
        d->Edit8->SetText("x");
        EXPECT_EQ(d->UserFilter.Values[0][0], 0);
        EXPECT_EQ(d->UserFilter.Divisor, 1);
    });
}

// The file holds plain text, so loading it must fail. The test expects EReadError to reach the
// caller.
TEST(TfPreviews, ARefusedFilterFileLeavesTheFilterItsEditsAndThePreviewAsTheyWere) {
    Opener o;
    const std::string bad = imagecore_test::TempPath("bad.flt");
    {
        std::FILE* f = std::fopen(bad.c_str(), "wb");
        std::fputs("not a filter file at all, forty-three bytes", f);
        std::fclose(f);
    }
    // The Blur preset is chosen first, so there are known values and a known preview to compare
    // against after the failed load.
    o.Run({peUserFilt}, [&](TfPreviews* d) {
        d->ListBox1->SetItemIndex(1);
        d->ListBox1Click(d->ListBox1);
        const std::vector<uint8_t> preview = Bytes(d->DarurId2->GetBitmap());
        TestHooks::ScriptFileDialog(true, {bad});
        EXPECT_THROW(d->Button4Click(d->Button4), EReadError);
        EXPECT_EQ(d->UserFilter.Divisor, 9);
        EXPECT_EQ(d->Edit20->GetText(), "9");
        EXPECT_EQ(Bytes(d->DarurId2->GetBitmap()), preview);
    });
}

// Only Red is left checked. Moving grip 0 to 150.4, past grip 1 at 100, drags grip 1 to 150.4 as
// well. Both labels show the rounded 150, and only red's low and high thresholds take it. Green
// and blue keep 0..255, and the equalize bounds stay at 255.
TEST(TfPreviews, AGripMovedPastTheOtherDragsItAlongAndOnlyTheCheckedChannelsTakeTheThreshold) {
    Opener o;
    o.Run({peEqualize}, [](TfPreviews* d) {
        d->CheckListBox1->ToggleCheck(3); // Gray off
        d->CheckListBox1->ToggleCheck(0); // Red on
        EXPECT_EQ(d->HistogramBox1 != nullptr, true);
        d->RulerBox1->SetGripsPos(1, 100);
        d->RulerBox1->SetGripsPos(0, 150.4);
        EXPECT_DOUBLE_EQ(d->RulerBox1->GetGripsPos(1), 150.4);
        EXPECT_EQ(d->Label16->GetCaption(), "150");
        EXPECT_EQ(d->Label17->GetCaption(), "150");
        EXPECT_EQ(d->ThresholdLow.r, 150);
        EXPECT_EQ(d->ThresholdHigh.r, 150);
        EXPECT_EQ(d->ThresholdLow.g, 0);
        EXPECT_EQ(d->ThresholdHigh.g, 255);
        EXPECT_EQ(d->ThresholdHigh.b, 255);
        EXPECT_EQ(d->EqualizeHigh.r, 255);
    });
}

TEST(TfPreviews, CopyingTheResultToTheSourceAppliesItAndResetsEveryPage) {
    Opener o;
    std::vector<uint8_t> expected;
    {
        // Builds the expected result on a copy, using the same contrast calls at 50 with the
        // picture's own mean.
        TBitmap model;
        model.Assign(o.Picture());
        int32_t r, g, b;
        _GetMediaContrastRGB(&model, r, g, b);
        _ContrastRGB(&model, 50, r, g, b, 0, 0, model.GetWidth(), model.GetHeight(), nullptr, nullptr);
        expected = Bytes(&model);
    }
    const std::vector<uint8_t> before = Bytes(o.Picture());
    EXPECT_FALSE(o.Run({peAll}, [&](TfPreviews* d) {
        d->PageControl1->SetActivePage(d->TabSheet3);
        d->PageControl1Change(d->PageControl1);
        d->Edit7->SetText("30");
        d->PageControl1->SetActivePage(d->TabSheet1);
        d->PageControl1Change(d->PageControl1);
        d->Edit1->SetText("50");
        EXPECT_EQ(d->Contrast, 50);
        // The "<<" button copies the result into the source shown in DarurId1 and puts the
        // contrast and brightness controls back to 0.
        TestHooks::Click(d->Button6, 5, 5);
        EXPECT_EQ(Bytes(d->DarurId1->GetBitmap()), expected);
        EXPECT_EQ(d->Contrast, 0);
        EXPECT_EQ(d->Brightness, 0);
        EXPECT_EQ(d->Edit1->GetText(), "0");
        EXPECT_EQ(d->TrackBar1->GetPosition(), 0);
        // Only the active page is initialised again; the others wait for their next showing.
        EXPECT_TRUE(d->PageInitialised[ppContrast]);
        EXPECT_FALSE(d->PageInitialised[ppRGB]);
    }));
    // Run answers false because the dialog is cancelled. The host picture is unchanged and no undo
    // step is recorded.
    EXPECT_EQ(Bytes(o.Picture()), before); // Cancel after "<<" brings nothing back
    EXPECT_EQ(o.Proc()->GetUndoCount(), 0);
}

// With SpeedButton1 up, moving a slider leaves the preview alone until Button3 is pressed.
// Pressing it again gives the same bytes, so each preview starts from the capture.
TEST(TfPreviews, WithTheLockUpChangesWaitForPreviewAndWithItDownEachChangeStartsFromTheCapture) {
    Opener o;
    o.Run({peRGB}, [](TfPreviews* d) {
        EXPECT_FALSE(d->SpeedButton1->GetDown());
        EXPECT_TRUE(d->Button3->GetEnabled());
        const std::vector<uint8_t> capture = Bytes(d->DarurId2->GetBitmap());
        d->TrackBar6->SetPosition(40);
        EXPECT_EQ(Bytes(d->DarurId2->GetBitmap()), capture);
        TestHooks::Click(d->Button3, 5, 5);
        const std::vector<uint8_t> once = Bytes(d->DarurId2->GetBitmap());
        EXPECT_NE(once, capture);
        d->Button3Click(d->Button3);
        EXPECT_EQ(Bytes(d->DarurId2->GetBitmap()), once); // effects never accumulate
        // With the lock down, Button3 is disabled and each change previews at once from the
        // capture. 0 gives the capture back, and 40 gives the first result again.
        d->SpeedButton1->Click();
        EXPECT_TRUE(d->SpeedButton1->GetDown());
        EXPECT_FALSE(d->Button3->GetEnabled());
        d->TrackBar6->SetPosition(0);
        EXPECT_EQ(Bytes(d->DarurId2->GetBitmap()), capture);
        d->TrackBar6->SetPosition(40);
        EXPECT_EQ(Bytes(d->DarurId2->GetBitmap()), once);
    });
}

TEST(TfPreviews, TheBumpMapsLightFallsOnTheSamePicturePointInThePreviewAndTheFinalRun) {
    // A flat picture: the light's brightest point is its centre.
    Opener o(100, 70, [](int32_t, int32_t) { return CreateRGB(128, 128, 128); });
    o.Run({peBumpMap}, [&](TfPreviews* d) {
        // 200 x 140 inside the view's 2-pixel frame: the fitted zoom is 200.
        d->DarurId1->SetBounds(d->DarurId1->GetLeft(), d->DarurId1->GetTop(), 204, 144);
        d->DarurId1->Fit();
        ASSERT_DOUBLE_EQ(d->DarurId1->GetZoom(), 200);
        d->SpeedButton1->Click();
        d->Edit22->SetText("30");
        d->Edit23->SetText("20");
        // The preview is taken at the view's zoom and scroll, so the light at picture point (30,
        // 20) appears near (2 * 30 - ViewX, 2 * 20 - ViewY). With no scroll that is (60, 40),
        // within 2 pixels.
        const TPoint preview = Brightest(d->DarurId2->GetBitmap());
        d->Button1->Click();
        const TPoint final = Brightest(d->DarurId1->GetBitmap());
        EXPECT_EQ(final.X, 30);
        EXPECT_EQ(final.Y, 20);
        EXPECT_NEAR(preview.X, 2 * final.X - d->DarurId1->GetViewX(), 2);
        EXPECT_NEAR(preview.Y, 2 * final.Y - d->DarurId1->GetViewY(), 2);
    });
}

TEST(TfPreviews, APickInTheResultSetsTheBaseColourSilently) {
    Opener o(120, 90, [](int32_t, int32_t) { return CreateRGB(200, 40, 40); });
    o.Run({peHSV}, [](TfPreviews* d) {
        // Clicks 3 pixels in from the preview image's corner. The test reads the colour at bitmap
        // pixel (3, 3) as the picked one.
        const TPoint inside{d->DarurId2->GetOffsetX() + 3, d->DarurId2->GetOffsetY() + 3};
        TestHooks::Click(d->DarurId2, inside.X, inside.Y);
        int32_t h, s, v;
        const uint32_t shown = viewtest::PixelOf(d->DarurId2->GetBitmap(), 3, 3);
        RGB2HSV(CreateRGB(uint8_t(shown >> 16), uint8_t(shown >> 8), uint8_t(shown)), h, s, v);
        EXPECT_EQ(d->HSVBox3->GetHue(), h);
        EXPECT_EQ(d->HSVBox3->GetSat(), s);
        // The hue slider stays at 0, showing that setting the HSV box raised no change event.
        EXPECT_EQ(d->TrackBar9->GetPosition(), 0); // no change event from the setters
    });
}

// 160 x 100 is reduced to 128 x 80, a factor of 0.8, for both the result and the frequency view.
TEST(TfPreviews, TheFrequencyPageShowsTheReducedCopyAndClearsOnlyTheZoneSelectedNow) {
    Opener o(160, 100);
    o.Run({peFFT}, [](TfPreviews* d) {
        EXPECT_EQ(d->DarurId2->GetBitmap()->GetWidth(), 128);
        EXPECT_EQ(d->DarurId2->GetBitmap()->GetHeight(), 80);
        EXPECT_EQ(d->DarurIdView1->GetBitmap()->GetWidth(), 128);
        const std::vector<uint8_t> whole = Bytes(d->DarurId2->GetBitmap());
        d->DarurIdView1->Select(70, 60, 90, 80, iespReplace);
        d->ClearClick(d->Clear);
        const std::vector<uint8_t> first = Bytes(d->DarurId2->GetBitmap());
        EXPECT_NE(first, whole);
        d->DarurIdView1->Select(10, 10, 30, 30, iespReplace);
        d->ClearClick(d->Clear);
        const std::vector<uint8_t> second = Bytes(d->DarurId2->GetBitmap());
        // After Button7 restores the whole copy, clearing the second zone alone gives the same
        // bytes as before. So each clear starts from the unaltered copy and applies only the zone
        // selected now.
        d->Button7Click(d->Button7);
        EXPECT_EQ(Bytes(d->DarurId2->GetBitmap()), whole);
        d->DarurIdView1->Select(10, 10, 30, 30, iespReplace);
        d->ClearClick(d->Clear);
        EXPECT_EQ(Bytes(d->DarurId2->GetBitmap()), second);
    });
}

TEST(TfPreviews, AOneRowSourceGivesAFrequencyCopyOneRowHigh) {
    // A 300 x 1 source is reduced to 128 wide, but its height stays at 1 rather than dropping to
    // zero.
    Opener o(300, 1);
    o.Run({peFFT}, [](TfPreviews* d) {
        EXPECT_EQ(d->DarurId2->GetBitmap()->GetWidth(), 128);
        EXPECT_EQ(d->DarurId2->GetBitmap()->GetHeight(), 1);
    });
}

TEST(TfPreviews, RotateFlipsHorizontallyThenVerticallyThenRotatesWithAntialiasing) {
    Opener o(60, 40);
    o.Run({peRotate}, [](TfPreviews* d) {
        TBitmap expected;
        {
            // A separate processor with auto-undo off builds the model result outside the dialog.
            TDarurIdProc proc(nullptr);
            proc.SetAutoUndo(false);
            // Undoes the preview's last step, so the bitmap copied into the model is the one the
            // dialog's rotation starts from.
            d->DarurId2->GetDarurIdProc()->Undo();
            expected.Assign(d->DarurId2->GetBitmap());
            proc.SetAttachedBitmap(&expected);
            proc.Flip(fdHorizontal);
            proc.Flip(fdVertical);
            proc.Rotate(90, true);
        }
        d->SpeedButton1->Click();
        d->SpeedButtonFlipHor->Click();
        d->SpeedButtonFlipVer->Click();
        // The slider counts hundredths of a degree, so 9000 is 90 degrees, matching the model's
        // Rotate(90, true).
        d->TrackBarRotate->SetPosition(9000);
        EXPECT_EQ(d->DarurId2->GetBitmap()->GetWidth(), expected.GetWidth());
        EXPECT_EQ(Bytes(d->DarurId2->GetBitmap()), Bytes(&expected));
    });
}

TEST(TfPreviews, ATypedAngleMovesTheSliderWithoutANewPreview) {
    Opener o;
    o.Run({peRotate}, [](TfPreviews* d) {
        d->SpeedButton1->Click();
        int32_t previews = 0;
        d->DarurId2->OnImageChange = [&](TObject*) { ++previews; };
        // The typed 12.34 sets the slider to 1234 hundredths and the angle, without previewing.
        // Moving the slider to 1000 writes "10" back to the edit and does preview.
        d->EditRotate->SetText("12.34");
        EXPECT_EQ(d->TrackBarRotate->GetPosition(), 1234);
        EXPECT_DOUBLE_EQ(d->Angle, 12.34);
        EXPECT_EQ(previews, 0);
        d->TrackBarRotate->SetPosition(1000);
        EXPECT_EQ(d->EditRotate->GetText(), "10");
        EXPECT_GT(previews, 0);
    });
}

TEST(TfPreviews, SetLanguageGivesTheCaptionsAndKeepsTheListsAtTheirRows) {
    Opener o;
    // The dialog is built directly rather than through DoPreviews, so it is never shown and must
    // be freed here.
    TForm* form = NewProcPreviews(o.Proc(), {peAll}, Rect(0, 0, 120, 90));
    auto* d = static_cast<TfPreviews*>(form);
    // Calling SetLanguage three times must still leave 4 rows in each list, so the calls do not
    // append rows.
    for (int i = 0; i < 3; ++i)
        d->SetLanguage(msEnglish);
    EXPECT_EQ(d->GetCaption(), "Preview");
    EXPECT_EQ(d->Label1->GetCaption(), "Original:");
    EXPECT_EQ(d->Label3->GetCaption(), "Contrast");
    EXPECT_EQ(d->Label22->GetCaption(), "Brightness:");
    EXPECT_EQ(d->Button6->GetHint(), "Copy Result to Original");
    EXPECT_EQ(d->CheckListBox1->GetCount(), 4);
    EXPECT_EQ(d->ListBox2->GetCount(), 4);
    EXPECT_EQ(d->ListBox2->GetItems()->Get(3), "Closing");
    d->SetLanguage(msGerman);
    EXPECT_EQ(d->CheckListBox1->GetCount(), 4);
    form->Free();
}

TEST(TDarurIdProc, DoPreviewsAnswersFalseWithoutShowingForPicturesItCannotPreview) {
    struct Case {
        int32_t w, h;
        TPixelFormat format;
        bool shows; // a picture one pixel wide is still previewed
    } cases[] = {{1, 1, pf24bit, false}, {20, 20, pf8bit, false}, {1, 40, pf24bit, true}};
    for (const Case& c : cases) {
        Opener o(c.w, c.h);
        o.Picture()->SetPixelFormat(c.format);
        bool shown = false;
        TestHooks::WhenModalShown([&](TCustomForm* f) {
            shown = true;
            f->SetModalResult(mrOk);
        });
        EXPECT_EQ(o.Proc()->DoPreviews({peAll}), c.shows);
        // Clears the hook so a case that never showed a dialog does not leave it for the next case
        // or test.
        TestHooks::ClearModalActions();
        EXPECT_EQ(shown, c.shows) << c.w << "x" << c.h;
        EXPECT_EQ(o.Proc()->GetUndoCount(), c.shows ? 1 : 0);
    }
}

TEST(TDarurIdProc, DoPreviewsLocksTheViewWhileOpenAndOKLeavesOneUndoCopyAndTheResult) {
    Opener o;
    std::vector<uint8_t> result;
    EXPECT_TRUE(o.Run({peRGB}, [&](TfPreviews* d) {
        // The host view's canvas stays locked while the dialog is open and is unlocked once
        // DoPreviews returns.
        EXPECT_GT(o.host.View->GetCanvas()->GetLockCount(), 0);
        d->Edit7->SetText("40");
        d->Button1->Click();
        result = Bytes(d->DarurId1->GetBitmap());
    }));
    EXPECT_EQ(o.host.View->GetCanvas()->GetLockCount(), 0);
    EXPECT_EQ(Bytes(o.Picture()), result);
    EXPECT_EQ(o.Proc()->GetUndoCount(), 1);
    // OK copies the result into the picture and records exactly one undo step, captioned
    // "Previews".
    EXPECT_EQ(o.Proc()->GetUndoCaptions(0), "Previews");
}

TEST(TDarurIdProc, DoPreviewsOnASelectionChangesOnlyTheSelectedPixels) {
    Opener o(120, 90);
    o.host.View->SetSelectionBase(iesbBitmap);
    o.host.View->Select(20, 10, 60, 50, iespReplace);
    const std::vector<uint8_t> before = Bytes(o.Picture());
    EXPECT_TRUE(o.Run({peRGB}, [&](TfPreviews* d) {
        // The selection runs from 20 to 60 with both corners inside, so the dialog's source is 41
        // pixels wide.
        EXPECT_EQ(d->DarurId1->GetBitmap()->GetWidth(), 41); // the selection holds both corners
        d->Edit7->SetText("40");
        d->Button1->Click();
    }));
    const std::vector<uint8_t> after = Bytes(o.Picture());
    for (int32_t y = 0; y < 90; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            // Bytes packs rows without padding, so each row is 120 * 3 bytes long. The test takes
            // the third byte of each pixel as red.
            const size_t red = size_t(y * 120 + x) * 3 + 2;
            const bool inside = x >= 20 && x <= 60 && y >= 10 && y <= 50;
            // Inside the selection red rises by 40, capped at 255 (230 becomes 255). Outside it
            // every pixel keeps its byte.
            EXPECT_EQ(after[red], inside ? std::min(before[red] + 40, 255) : before[red]) << x << "," << y;
        }
}
