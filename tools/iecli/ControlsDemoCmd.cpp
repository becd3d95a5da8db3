// iecli controls-demo: a window holding one of each standard and form control (pages, group boxes,
// radio and check buttons, track bar, edits, combo box, buttons with glyphs, list view, up-down,
// progress bar, media player bar, image, labels, the file-name edit and speed buttons); saves a
// screenshot with the chosen page of the page control in front.
#include <cstdio>
#include <string>

#include "controls/FcCtrls.h"
#include "controls/ToolEdit.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MPlayer.h"
#include "platform/vcl/StdCtrls.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace {

// Creates a control owned by owner and placed inside parent at x, y with size w x h. The caption
// is set only when non-empty, so controls without one keep their default.
template <typename T>
T* Add(TComponent* owner, TWinControl* parent, int32_t x, int32_t y, int32_t w, int32_t h,
       const std::string& caption = "") {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// A small photo-like picture: a sky gradient over a green field with a sun.
void PaintPicture(TBitmap* b, int32_t w, int32_t h) {
    // Pixel format and size are set first, so the canvas draws onto a 24-bit w x h surface.
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    TCanvas* c = b->GetCanvas();
    for (int32_t y = 0; y < h; ++y) {
        // The top two thirds are sky, drawn one horizontal line per row. For h = 100, rows 0 to 65
        // grow lighter from RGB 90,150,235, and rows 66 to 99 are green fading from 140 to 107.
        const bool sky = y < h * 2 / 3;
        const TColor colour = sky ? TColor(RGB(uint8_t(90 + y), uint8_t(150 + y / 2), 235))
                                  : TColor(RGB(40, uint8_t(140 - (y - h * 2 / 3)), 50));
        c->GetPen()->SetColor(colour);
        c->MoveTo(0, y);
        c->LineTo(w, y);
    }
    c->GetBrush()->SetColor(clYellow);
    c->GetPen()->SetColor(clYellow);
    // The sun is a 20 x 20 yellow circle 10 pixels from the right edge; for w = 150 it spans x 120
    // to 140.
    c->Ellipse(w - 30, 8, w - 10, 28);
}

void BuildSlideShowPage(TForm* form, TTabSheet* page) {
    // Every control is owned by the form but parented to the page or to a group box, so its
    // position is relative to that parent.
    auto* seq = Add<TGroupBox>(form, page, 8, 4, 150, 110, "Sequence");
    Add<TRadioButton>(form, seq, 10, 18, 120, 17, "Forward")->SetChecked(true);
    Add<TRadioButton>(form, seq, 10, 36, 120, 17, "Reverse");
    Add<TRadioButton>(form, seq, 10, 54, 120, 17, "Random");
    Add<TBevel>(form, seq, 8, 75, 134, 2)->SetShape(bsTopLine);
    Add<TCheckBox>(form, seq, 10, 84, 120, 17, "Repeat")->SetChecked(true);
    Add<TCheckBox>(form, page, 168, 8, 200, 17, "Timed (automatic) slide show");
    auto* delay = Add<TGroupBox>(form, page, 168, 30, 220, 84, "Show the next image after");
    auto* bar = Add<TTrackBar>(form, delay, 6, 18, 208, 32);
    // The track bar's maximum is 60, with a tick every 2 and the thumb at 10.
    bar->SetMax(60);
    bar->SetFrequency(2);
    bar->SetPosition(10);
    Add<TEdit>(form, delay, 10, 54, 50, 21)->SetText("2.5");
    Add<TLabel>(form, delay, 66, 58, 50, 13, "seconds");
    auto* effect = Add<TGroupBox>(form, page, 8, 120, 380, 50, "Effect");
    auto* combo = Add<TComboBox>(form, effect, 10, 18, 250, 21);
    // The drop-down list style limits the combo to its three items, and the first is selected.
    combo->SetStyle(csDropDownList);
    for (const char* s : {"0 - RANDOM", "1 - Expand from left", "2 - Expand from right"})
        combo->GetItems()->Add(s);
    combo->SetItemIndex(0);
}

void BuildAppearancePage(TForm* form, TTabSheet* page) {
    auto* scaling = Add<TGroupBox>(form, page, 8, 4, 380, 56, "Scaling Options");
    Add<TCheckBox>(form, scaling, 10, 16, 220, 17, "Reduce large images to fit")->SetChecked(true);
    Add<TCheckBox>(form, scaling, 10, 34, 220, 17, "Enlarge small images to fit");
    auto* back = Add<TGroupBox>(form, page, 8, 64, 380, 106, "Background");
    Add<TRadioButton>(form, back, 10, 18, 130, 17, "Background Color:")->SetChecked(true);
    auto* colour = Add<TPanel>(form, back, 150, 14, 25, 25);
    colour->SetColor(clSilver);
    colour->SetBevelOuter(bvLowered);
    Add<TButton>(form, back, 190, 14, 75, 25, "Color ...");
    Add<TRadioButton>(form, back, 10, 46, 130, 17, "Background Image:");
    Add<TFilenameEdit>(form, back, 150, 44, 177, 21)->SetText("None");
    auto* mode = Add<TRadioGroup>(form, back, 10, 68, 360, 34, "Mode");
    // The radio group is laid out in three columns, one per mode, with Tiled selected.
    mode->SetColumns(3);
    for (const char* s : {"Tiled", "Stretched", "Centered"})
        mode->GetItems()->Add(s);
    mode->SetItemIndex(0);
}

TForm* BuildForm(int page) {
    TForm* form = new TForm(Application);
    form->SetCaption("Controls");
    form->SetBounds(0, 0, 820, 430);
    form->SetColor(clBtnFace);
    auto* pages = Add<TPageControl>(form, form, 8, 8, 400, 230);
    const char* captions[] = {"Slide Show", "Appearance", "Caption"};
    TTabSheet* sheets[3];
    for (int i = 0; i < 3; ++i) {
        // Sheets are joined to the page control through SetPageControl and take their captions in
        // order 0 to 2, the same indices that --page selects.
        sheets[i] = new TTabSheet(form);
        sheets[i]->SetPageControl(pages);
        sheets[i]->SetCaption(captions[i]);
    }
    BuildSlideShowPage(form, sheets[0]);
    BuildAppearancePage(form, sheets[1]);
    auto* font = Add<TGroupBox>(form, sheets[2], 8, 8, 380, 60, "Font");
    Add<TLabel>(form, font, 10, 20, 100, 13, "DejaVu Sans");
    // The page chosen on the command line is brought to the front. Run has already limited it to 0
    // to 2.
    pages->SetActivePageIndex(page);

    auto* list = Add<TListView>(form, form, 420, 8, 390, 110);
    list->SetViewStyle(vsReport);
    list->GetColumns()->Add()->SetCaption("File Name");
    list->GetColumns()->GetItem(0)->SetWidth(360);
    list->SetGridLines(true);
    list->SetRowSelect(true);
    list->SetMultiSelect(true);
    list->SetSortType(stText);
    for (const char* s : {"/music/waves.wav", "/music/Birds.mp3", "/music/tune.mid"})
        list->GetItems()->Add()->SetCaption(s);
    // The second item is shown selected, in a list that allows several selected rows and selects
    // whole rows.
    list->GetItems()->GetItem(1)->SetSelected(true);
    auto* player = Add<TMediaPlayer>(form, form, 420, 124, 253, 30);
    player->SetVisibleButtons({btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject});
    // With auto-enable off, the player does not change the enabled state of the nine buttons
    // listed above by itself.
    player->SetAutoEnable(false);
    Add<TBitBtn>(form, form, 420, 164, 90, 27)->SetKind(bkOK);
    Add<TBitBtn>(form, form, 516, 164, 90, 27)->SetKind(bkCancel);
    Add<TBitBtn>(form, form, 612, 164, 90, 27)->SetKind(bkHelp);
    // SetKind comes after Add set the caption, so the caption is set again after it. The button is
    // then disabled to show that state.
    auto* disabled = Add<TBitBtn>(form, form, 708, 164, 100, 27, "Disabled");
    disabled->SetKind(bkAll);
    disabled->SetCaption("Disabled");
    disabled->SetEnabled(false);
    auto* count = Add<TEdit>(form, form, 420, 200, 40, 21);
    auto* ud = Add<TUpDown>(form, form, 460, 200, 17, 21);
    // The up-down is tied to the edit beside it, so its position 7 is what the edit shows.
    ud->SetAssociate(count);
    ud->SetPosition(7);
    auto* progress = Add<TProgressBar>(form, form, 490, 202, 150, 16);
    progress->SetPosition(60);
    auto* smooth = Add<TProgressBar>(form, form, 650, 202, 158, 16);
    smooth->SetSmooth(true);
    smooth->SetPosition(35);

    auto* image = Add<TImage>(form, form, 8, 250, 150, 100);
    TBitmap pic;
    PaintPicture(&pic, 150, 100);
    image->GetPicture()->SetBitmap(&pic);
    auto* frame = Add<TBevel>(form, form, 6, 248, 154, 104);
    frame->SetShape(bsFrame);
    Add<TLabel>(form, form, 170, 250, 100, 13, "Product Name :");
    auto* name = Add<TLabel>(form, form, 270, 250, 200, 13, "Plindor Photo Slide Show");
    name->GetFont()->SetStyle({fsBold});
    Add<TLabel>(form, form, 170, 270, 100, 13, "HomePage :");
    auto* link = Add<TLabel>(form, form, 270, 270, 200, 13, "help/index.htm");
    link->GetFont()->SetColor(clBlue);
    link->GetFont()->SetStyle({fsBold, fsUnderline});
    link->SetCursor(crHandPoint);
    auto* disabledLabel = Add<TLabel>(form, form, 170, 290, 200, 13, "A disabled label");
    disabledLabel->SetEnabled(false);

    TBitmap glyph;
    // One glyph copied from FileEditGlyph serves all four speed buttons.
    glyph.Assign(FileEditGlyph());
    const char* speedCaptions[] = {"Open", "Flat", "Down", "Off"};
    for (int i = 0; i < 4; ++i) {
        // Four buttons 62 pixels apart, at x = 170, 232, 294 and 356: normal, flat, down and
        // disabled.
        auto* b = Add<TFcSpeedButton>(form, form, 170 + i * 62, 316, 58, 40, speedCaptions[i]);
        b->SetGlyph(&glyph);
        if (i == 1) b->SetFlat(true);
        if (i == 2) {
            // The button is given a group index before SetDown, so the down state applies.
            b->SetGroupIndex(1);
            b->SetDown(true);
        }
        if (i == 3) b->SetEnabled(false);
    }
    Add<TButton>(form, form, 480, 240, 75, 25, "OK")->SetDefault(true);
    Add<TButton>(form, form, 560, 240, 75, 25, "Cancel");
    auto* off = Add<TButton>(form, form, 640, 240, 75, 25, "Off");
    off->SetEnabled(false);
    Add<TCheckBox>(form, form, 480, 276, 120, 17, "Disabled check")->SetEnabled(false);
    auto* grayed = Add<TCheckBox>(form, form, 620, 276, 100, 17, "Grayed");
    // AllowGrayed is set before SetState, so the third, grayed state is accepted.
    grayed->SetAllowGrayed(true);
    grayed->SetState(cbGrayed);
    auto* vertical = Add<TTrackBar>(form, form, 760, 240, 45, 150);
    vertical->SetOrientation(trVertical);
    // The bounds are set again after SetOrientation, so the vertical bar ends up 45 x 150 whatever
    // the orientation change did to its size.
    vertical->SetBounds(760, 240, 45, 150);
    vertical->SetTickMarks(tmBoth);
    vertical->SetPosition(3);
    return form;
}

int Run(const iecli::Args& args) {
    std::string out;
    int page = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--screenshot" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--page" && i + 1 < args.size())
            page = std::atoi(args[++i].c_str());
        else
            return 2;
    }
    if (out.empty() || page < 0 || page > 2) return 2;
    // Application is initialized before any form is built.
    Application->Initialize();
    TForm* form = BuildForm(page);
    return iecli::ShowAndSaveScreenshot(form, out, "controls-demo");
}

const iecli::Register reg{
    {"controls-demo", "--screenshot OUT.png [--page 0|1|2]",
     "show one of each standard and form control; save a screenshot", [](const iecli::Args& a) {
         const int rc = Run(a);
         // Any other code, the screenshot's result, passes through unchanged. The usage record
         // here has no description or handler.
         return rc == 2 ? iecli::Usage({"controls-demo", "--screenshot OUT.png [--page 0|1|2]", "", nullptr})
                        : rc;
     }}};

} // namespace
