// Glyph buttons and the colour, font and video compression dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/os/Vfw.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// Each kind sets the caption, the modal result and the Default and Cancel flags; bkNo also counts
// as a cancel button, and bkHelp gives mrNone.
TEST(TBitBtn, KindsBringCaptionResultAndDefaultOrCancel) {
    struct Case {
        TBitBtnKind kind;
        const char* caption;
        TModalResult result;
        bool isDefault, isCancel;
    } cases[] = {
        {bkOK, "OK", mrOk, true, false},
        {bkCancel, "Cancel", mrCancel, false, true},
        {bkHelp, "&Help", mrNone, false, false},
        {bkNo, "&No", mrNo, false, true},
    };
    // The buttons are owned by the form and freed with it at the end.
    TForm* form = new TForm(Application);
    for (const auto& c : cases) {
        auto* b = new TBitBtn(form);
        b->SetKind(c.kind);
        EXPECT_EQ(b->GetCaption(), c.caption);
        EXPECT_EQ(b->GetModalResult(), c.result);
        EXPECT_EQ(b->GetDefault(), c.isDefault);
        EXPECT_EQ(b->GetCancel(), c.isCancel);
    }
    form->Free();
}

TEST(TBitBtn, MarginAndSpacingPlaceTheGlyphAndTheCaption) {
    struct Case {
        TButtonLayout layout;
        int32_t margin, spacing;
        int32_t glyphX, textX;
    } cases[] = {
        {blGlyphLeft, -1, -1, 12, 40}, // the free 36 pixels shared in three
        {blGlyphLeft, -1, 4, 16, 36},  // glyph and caption centred together
        {blGlyphLeft, 2, -1, 2, 35},   // the caption centred in the room after the glyph
        {blGlyphRight, 5, 4, 54, 27},
    };
    // One button serves every case; each case sets all three properties, so nothing carries over
    // from the case before.
    TBitBtn b(nullptr);
    for (const auto& c : cases) {
        b.SetLayout(c.layout);
        b.SetMargin(c.margin);
        b.SetSpacing(c.spacing);
        TPoint glyph;
        TRect text;
        // With both at -1 the free 75 - 16 - 23 = 36 pixels split into three 12s: glyph at 12,
        // text at 12 + 16 + 12 = 40; with spacing 4 the 43-pixel group is centred, (75 - 43) / 2 =
        // 16 and 16 + 16 + 4 = 36; with margin 2 the caption is centred in the 57 pixels after 18,
        // giving 18 + 17 = 35; with the glyph on the right it sits at 75 - 5 - 16 = 54 and the
        // caption ends 4 before it, at 50 - 23 = 27.
        b.LayoutFace(Rect(0, 0, 75, 25), TSize{16, 16}, TSize{23, 13}, glyph, text);
        EXPECT_EQ(glyph.X, c.glyphX) << c.layout << " " << c.margin << " " << c.spacing;
        EXPECT_EQ(text.Left, c.textX) << c.layout << " " << c.margin << " " << c.spacing;
        // The glyph is centred vertically in every case: (25 - 16) / 2 = 4.
        EXPECT_EQ(glyph.Y, (25 - 16) / 2);
    }
    b.SetLayout(blGlyphTop);
    b.SetMargin(-1);
    b.SetSpacing(4);
    TPoint glyph;
    TRect text;
    b.LayoutFace(Rect(0, 0, 75, 60), TSize{16, 16}, TSize{23, 13}, glyph, text);
    // With the glyph on top, the 16 + 4 + 13 = 33 pixel stack is centred in 60, so the glyph
    // starts at 13 and the caption 16 + 4 = 20 below it.
    EXPECT_EQ(glyph.Y, (60 - 33) / 2);
    EXPECT_EQ(text.Top, glyph.Y + 20);
}

// The glyph is fuchsia except for a black pixel at (1, 1), and it is drawn on white.
TEST(DrawGlyphFrame, KeyColourIsTransparentAndTheDisabledLookIsEmbossed) {
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(4, 4);
    glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    glyph.GetCanvas()->SetPixels(1, 1, clBlack);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(6, 6);
    TCanvas* c = target.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 6, 6));
    DrawGlyphFrame(c, 0, 0, &glyph, 1, bsUp);
    // The fuchsia fill is left out, so white still shows at (0, 0), while the black pixel is
    // copied.
    EXPECT_EQ(c->GetPixels(1, 1), clBlack);
    EXPECT_EQ(c->GetPixels(0, 0), clWhite);
    c->FillRect(Rect(0, 0, 6, 6));
    DrawGlyphFrame(c, 0, 0, &glyph, 1, bsDisabled);
    // When disabled, the dark pixel appears in the shadow colour with a highlight one pixel down
    // and to the right; the checks compare RGB values because these are system colours.
    EXPECT_EQ(ColorToRGB(c->GetPixels(1, 1)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(ColorToRGB(c->GetPixels(2, 2)), ColorToRGB(clBtnHighlight));
}

TEST(TColorDialog, ScriptedAnswersAndCancelKeepsTheColour) {
    TColorDialog dlg(nullptr);
    dlg.SetColor(clSilver);
    // The script answers the next Execute with OK and 0x336699 in 0xRRGGBB order; the dialog's
    // colour comes back in TColor's 0x00BBGGRR order.
    TestHooks::ScriptColorDialog(true, 0x336699);
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.GetColor(), TColor(0x996633)); // 0x00BBGGRR
    ASSERT_FALSE(TestHooks::ColorDialogs().empty());
    // The recorded dialog was opened with the starting silver, given as RGB 0xC0C0C0.
    EXPECT_EQ(TestHooks::ColorDialogs().back().Rgb, 0xC0C0C0u);
    TestHooks::ScriptColorDialog(false, 0);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.GetColor(), TColor(0x996633));
    // The script served one Execute only; without a script the dialog is cancelled.
    EXPECT_FALSE(dlg.Execute()); // unscripted on a headless platform: cancelled
}

TEST(TFontDialog, TheChosenFaceSizeAndStyleReplaceTheFontsAndItsColourStays) {
    TFontDialog dlg(nullptr);
    dlg.GetFont()->SetName("Arial");
    dlg.GetFont()->SetSize(10);
    dlg.GetFont()->SetColor(clRed);
    // The script picks the face, the size and the style flags; the flags set here become bold and
    // underline.
    TestHooks::ScriptFontDialog(true, {"Times New Roman", 14, true, false, true, false});
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.GetFont()->GetName(), "Times New Roman");
    EXPECT_EQ(dlg.GetFont()->GetSize(), 14);
    EXPECT_TRUE(dlg.GetFont()->GetStyle() == TFontStyles({fsBold, fsUnderline}));
    // The dialog replaces the face, size and style but keeps the font's colour, and it was opened
    // with the old face and size.
    EXPECT_EQ(dlg.GetFont()->GetColor(), clRed);
    EXPECT_EQ(TestHooks::FontDialogs().back().Name, "Arial");
    EXPECT_EQ(TestHooks::FontDialogs().back().Size, 10);
}

TEST(AVISaveOptions, TheChosenCompressorAndQualityFillTheOptionsAndCancelLeavesThem) {
    AVICOMPRESSOPTIONS options{};
    options.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
    // dwQuality holds the dialog's value times 100: the 5000 here is shown as 50, and the chosen
    // 90 is stored as 9000.
    options.dwQuality = 5000;
    AVICOMPRESSOPTIONS* list[] = {&options};
    TestHooks::ScriptCompressionDialog(true, mmioFOURCC('M', 'J', 'P', 'G'), 90);
    EXPECT_TRUE(AVISaveOptions(nullptr, 0, 1, nullptr, list));
    // An accepted choice also sets the stream type and the valid flag.
    EXPECT_EQ(options.fccType, streamtypeVIDEO);
    EXPECT_EQ(options.fccHandler, mmioFOURCC('M', 'J', 'P', 'G'));
    EXPECT_EQ(options.dwQuality, 9000u);
    EXPECT_TRUE(options.dwFlags & AVICOMPRESSF_VALID);
    ASSERT_FALSE(TestHooks::CompressionDialogs().empty());
    EXPECT_EQ(TestHooks::CompressionDialogs().back().Handler, mmioFOURCC('D', 'I', 'B', ' '));
    EXPECT_EQ(TestHooks::CompressionDialogs().back().Quality, 50);

    // A byte copy of the options, so a cancel that changed any field would show.
    const AVICOMPRESSOPTIONS before = options;
    TestHooks::ScriptCompressionDialog(false, mmioFOURCC('D', 'I', 'B', ' '), 10);
    EXPECT_FALSE(AVISaveOptions(nullptr, 0, 1, nullptr, list));
    EXPECT_FALSE(AVISaveOptions(nullptr, 0, 1, nullptr, list)); // unscripted on a headless platform
    EXPECT_EQ(std::memcmp(&options, &before, sizeof options), 0);
    // The cancelled dialog was opened with the options that the first run stored.
    EXPECT_EQ(TestHooks::CompressionDialogs().back().Handler, mmioFOURCC('M', 'J', 'P', 'G'));
    EXPECT_EQ(TestHooks::CompressionDialogs().back().Quality, 90);
}

TEST(AVISaveOptions, TheFormOffersTheQualityForMotionJpegOnly) {
    // The form is built for Motion JPEG at quality 80, so the second entry is selected and the
    // quality track is enabled.
    platform::detail::TCompressionForm form(nullptr, mmioFOURCC('M', 'J', 'P', 'G'), 80);
    EXPECT_EQ(form.GetCaption(), "Video Compression");
    ASSERT_EQ(form.ComboCompressor->GetItems()->GetCount(), 2);
    EXPECT_EQ(form.ComboCompressor->GetItems()->Get(0), "Full Frames (Uncompressed)");
    EXPECT_EQ(form.ComboCompressor->GetItems()->Get(1), "Motion JPEG");
    EXPECT_EQ(form.ComboCompressor->GetItemIndex(), 1);
    EXPECT_TRUE(form.TrackQuality->GetEnabled());
    EXPECT_EQ(form.LabelQuality->GetCaption(), "Compression Quality: 80");
    // Moving the track updates both the label and the quality that the form reports.
    form.TrackQuality->SetPosition(35);
    EXPECT_EQ(form.LabelQuality->GetCaption(), "Compression Quality: 35");
    EXPECT_EQ(form.GetQuality(), 35);
    form.ComboCompressor->SetItemIndex(0);
    // The change handler is called by hand after SetItemIndex; choosing full frames disables the
    // quality track and switches the handler.
    form.ComboCompressor->OnChange(form.ComboCompressor);
    EXPECT_FALSE(form.TrackQuality->GetEnabled());
    EXPECT_EQ(form.GetHandler(), mmioFOURCC('D', 'I', 'B', ' '));
    // OK ends the dialog with the choice as it stands.
    TTimer closer(nullptr);
    // The timer fires once the modal loop runs; it disables itself first, so OK is clicked only
    // once.
    closer.SetInterval(1);
    closer.OnTimer = [&](TObject*) {
        closer.SetEnabled(false);
        form.ButtonOK->Click();
    };
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.GetHandler(), mmioFOURCC('D', 'I', 'B', ' '));
}

// The columns of the form's surface, inside the button, that hold a pixel of Colour.
static std::vector<int32_t> ColumnsWith(TForm* Form, TControl* Button, TColor Colour) {
    // Scans the button's inside, 2 pixels in from each edge, column by column, and keeps the
    // offset from the button's left of each column where some pixel matches. The surface is read
    // as 0x00RRGGBB, so the wanted colour is packed the same way. Columns come out in ascending
    // order, so front and back are the leftmost and rightmost.
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> px = TestHooks::ReadSurface(Form, w, h);
    const COLORREF c = ColorToRGB(Colour);
    const uint32_t want = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    std::vector<int32_t> columns;
    for (int32_t x = Button->GetLeft() + 2; x < Button->GetLeft() + Button->GetWidth() - 2; ++x)
        for (int32_t y = Button->GetTop() + 2; y < Button->GetTop() + Button->GetHeight() - 2; ++y)
            if (px[size_t(y * w + x)] == want) {
                columns.push_back(x - Button->GetLeft());
                // One matching pixel is enough to count the column.
                break;
            }
    return columns;
}

TEST(TSpeedButton, TheCaptionStandsRightOfTheGlyphBothCentredTogether) {
    TForm* form = new TForm(Application);
    form->SetBounds(0, 0, 200, 100);
    auto* b = new TSpeedButton(form);
    b->SetParent(form);
    b->SetBounds(10, 10, 120, 28);
    b->SetCaption("Equalize");
    form->Show();
    const std::vector<int32_t> alone = ColumnsWith(form, b, clBtnText);
    ASSERT_FALSE(alone.empty());
    // Without a glyph, the middle of the caption lies near 60, the centre of the 120-pixel button.
    EXPECT_NEAR((alone.front() + alone.back()) / 2.0, 60, 3);
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(16, 16);
    glyph.GetCanvas()->GetBrush()->SetColor(clRed);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    glyph.GetCanvas()->SetPixels(0, 15, clOlive); // the transparent key
    b->SetGlyph(&glyph);
    const std::vector<int32_t> red = ColumnsWith(form, b, clRed), text = ColumnsWith(form, b, clBtnText);
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(text.empty());
    // The red glyph covers 16 columns, so its first and last are 15 apart.
    EXPECT_EQ(red.back() - red.front(), 15);
    EXPECT_NEAR(text.front() - red.back(), 5, 1);     // 4 pixels between glyph and caption
    EXPECT_NEAR(text.front() - alone.front(), 10, 1); // the caption moves by half the glyph and the spacing
    form->Free();
}
