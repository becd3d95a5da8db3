// iecli form-demo: builds a window shaped like the slide show's main window (a tool bar of glyph
// buttons, a caption panel, a custom-painted stage), shows it and saves a screenshot of it.
#include <cstdio>
#include <string>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace {

// Pixels left in this colour become transparent when the glyph is added masked.
constexpr TColor kKey = clFuchsia;

// Each glyph is drawn on a 32 x 32 bitmap whose key colour is transparent.
void DrawGlyph(TCanvas* c, int index) {
    // Pen colour and width are reset for every glyph because the cross case widens and reddens the
    // pen.
    c->GetPen()->SetColor(clBlack);
    c->GetPen()->SetWidth(1);
    // Indexes 9 and above all draw the description page.
    switch (index) {
    case 0: // open: a folder
        c->GetBrush()->SetColor(TColor(0x40C0F0));
        c->Polygon({{3, 9}, {12, 9}, {15, 12}, {28, 12}, {28, 26}, {3, 26}});
        break;
    case 1: // options: a cog
        c->GetBrush()->SetColor(clGray);
        c->Ellipse(6, 6, 26, 26);
        c->GetBrush()->SetColor(clWhite);
        // The smaller white disc drawn over the grey one leaves a ring.
        c->Ellipse(12, 12, 20, 20);
        break;
    case 2: // left
        c->GetBrush()->SetColor(TColor(0x30A030));
        // The arrow's tip is at x=4 and its shaft runs to x=28. Case 3 mirrors it.
        c->Polygon({{4, 16}, {16, 5}, {16, 11}, {28, 11}, {28, 21}, {16, 21}, {16, 27}});
        break;
    case 3: // right
        c->GetBrush()->SetColor(TColor(0x30A030));
        c->Polygon({{28, 16}, {16, 5}, {16, 11}, {4, 11}, {4, 21}, {16, 21}, {16, 27}});
        break;
    case 4: // exit: a red cross
        c->GetPen()->SetColor(clRed);
        c->GetPen()->SetWidth(4);
        c->MoveTo(7, 7);
        c->LineTo(25, 25);
        c->MoveTo(25, 7);
        c->LineTo(7, 25);
        break;
    case 5: // help: a blue disc with a question mark
        c->GetBrush()->SetColor(TColor(0xC06020));
        c->Ellipse(4, 4, 28, 28);
        c->GetFont()->SetColor(clWhite);
        // A negative height asks for a character height of 18 pixels rather than a cell height.
        c->GetFont()->SetHeight(-18);
        c->GetFont()->SetStyle({fsBold});
        // A clear brush keeps the text from painting a box over the disc.
        c->GetBrush()->SetStyle(bsClear);
        c->TextOut(11, 5, "?");
        break;
    case 6: // start: a green play triangle
        c->GetBrush()->SetColor(TColor(0x30A030));
        c->Polygon({{9, 5}, {26, 16}, {9, 27}});
        break;
    case 7: // full screen: a frame with corners
        c->GetBrush()->SetColor(clWhite);
        c->Rectangle(4, 7, 28, 25);
        c->GetBrush()->SetColor(clNavy);
        // Navy inset by 3 pixels on each side inside the white rectangle leaves a white frame.
        c->FillRect(Rect(7, 10, 25, 22));
        break;
    case 8: // project manager: a list
        c->GetBrush()->SetColor(clWhite);
        c->Rectangle(6, 4, 26, 28);
        // Draws lines at y = 9, 14, 19 and 24.
        for (int y = 9; y < 26; y += 5) {
            c->MoveTo(9, y);
            c->LineTo(23, y);
        }
        break;
    default: // description: a page with a text line
        c->GetBrush()->SetColor(TColor(0xE0FFFF));
        c->Rectangle(5, 4, 27, 28);
        c->GetFont()->SetColor(clNavy);
        c->GetFont()->SetHeight(-10);
        c->GetBrush()->SetStyle(bsClear);
        c->TextOut(7, 9, "Abc");
        break;
    }
}

// A fresh bitmap per glyph, filled with the key first, so only drawn pixels stay opaque after
// AddMasked.
void FillImages(TImageList* list, int count) {
    for (int i = 0; i < count; ++i) {
        TBitmap glyph;
        glyph.SetPixelFormat(pf24bit);
        // 32 x 32 matches the size the image list is created with.
        glyph.SetSize(32, 32);
        glyph.GetCanvas()->GetBrush()->SetColor(kKey);
        glyph.GetCanvas()->FillRect(Rect(0, 0, 32, 32));
        DrawGlyph(glyph.GetCanvas(), i);
        list->AddMasked(&glyph, kKey);
    }
}

// A stage stand-in: a framed picture on a gradient.
class TDemoStage : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;

  protected:
    // The gradient is painted in 4-pixel bands. The framed picture is centred and the size caption
    // sits at the bottom left.
    void Paint() override {
        TCanvas* c = GetCanvas();
        const int32_t w = GetClientWidth(), h = GetClientHeight();
        for (int32_t y = 0; y < h; y += 4) {
            // Brightness grows from 40 towards 160 down the control. For h=400 and y=200, v=100,
            // giving RGB(50,50,100).
            const int32_t v = 40 + 120 * y / std::max(h, 1);
            c->GetBrush()->SetColor(
                RGB(static_cast<uint8_t>(v / 2), static_cast<uint8_t>(v / 2), static_cast<uint8_t>(v)));
            c->FillRect(Rect(0, y, w, y + 4));
        }
        // A 300 x 200 rectangle centred in the client area.
        const TRect pic = Rect(w / 2 - 150, h / 2 - 100, w / 2 + 150, h / 2 + 100);
        c->GetBrush()->SetColor(clWhite);
        c->FillRect(pic);
        c->GetBrush()->SetColor(TColor(0x3C8C3C));
        // A green triangle standing on the picture's bottom edge.
        c->Polygon({{pic.Left + 10, pic.Bottom - 10},
                    {pic.Left + 110, pic.Top + 60},
                    {pic.Left + 190, pic.Bottom - 10}});
        c->GetBrush()->SetColor(TColor(0x30C0F0));
        // A 50 x 50 disc near the picture's top right corner.
        c->Ellipse(pic.Right - 90, pic.Top + 20, pic.Right - 40, pic.Top + 70);
        c->GetBrush()->SetStyle(bsClear);
        c->GetFont()->SetColor(clWhite);
        c->GetFont()->SetHeight(-16);
        // The caption reports the current client size, so it changes when the window is resized.
        c->TextOut(10, h - 26, "Custom-painted stage " + std::to_string(w) + " x " + std::to_string(h));
    }
};

// One tool bar button. The image field indexes the glyphs drawn by DrawGlyph.
struct ButtonSpec {
    const char* caption;
    int image;
    bool enabled;
    bool separatorAfter;
    bool dropDown;
};

// Listed in tool bar order. Left, Start and Right are disabled, and only Help drops down its menu.
constexpr ButtonSpec kButtons[] = {
    {"Open", 0, true, true, false},
    {"Options", 1, true, false, false},
    {"Project Manager", 8, true, false, false},
    {"Description Manager", 9, true, true, false},
    {"Left", 2, false, false, false},
    {"Start", 6, false, false, false},
    {"Right", 3, false, true, false},
    {"Full Screen", 7, true, true, false},
    {"Help", 5, true, true, true},
    {"Exit", 4, true, false, false},
};

TForm* BuildForm() {
    // Application is given as the form's owner; the form is not deleted here.
    auto* form = new TForm(Application);
    // The title set in Run followed by a counter in brackets.
    form->SetCaption(Application->GetTitle() + "[0/0] ");
    form->SetBounds(0, 0, 696, 480);
    auto* images = new TImageList(form, 32, 32);
    // Ten glyphs give indexes 0 to 9, all of which kButtons uses.
    FillImages(images, 10);
    auto* help = new TPopupMenu(form);
    help->SetImages(images);
    // The Content item carries F1 as its shortcut.
    help->GetItems()->Add(NewItem("Content", ShortCut(VK_F1, {}), false, true, nullptr, 0, "Content1"));
    help->GetItems()->Add(NewItem("About ...", 0, false, true, nullptr, 0, "About1"));
    auto* bar = new TToolBar(form);
    bar->SetParent(form);
    // The bar's height of 42 matches the top at which the panel is placed.
    bar->SetHeight(42);
    bar->SetButtonWidth(39);
    bar->SetButtonHeight(38);
    bar->SetFlat(true);
    bar->SetEdgeBorders({ebTop, ebBottom});
    bar->SetImages(images);
    bar->SetShowHint(true);
    // Buttons are created in table order. A separator is parented right after a button whose
    // separatorAfter is set.
    for (const auto& spec : kButtons) {
        auto* b = new TToolButton(form);
        b->SetParent(bar);
        b->SetCaption(spec.caption);
        b->SetHint(spec.caption);
        b->SetImageIndex(spec.image);
        b->SetEnabled(spec.enabled);
        if (spec.dropDown) {
            b->SetStyle(tbsDropDown);
            // Help's drop-down opens the popup menu built above.
            b->SetDropdownMenu(help);
        }
        if (spec.separatorAfter) {
            auto* sep = new TToolButton(form);
            sep->SetStyle(tbsSeparator);
            sep->SetParent(bar);
        }
    }
    auto* panel = new TPanel(form);
    panel->SetBounds(0, 42, 696, 31);
    panel->SetParent(form);
    // Aligned to the top, so it sits below the tool bar and spans the form's width.
    panel->SetAlign(alTop);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(1);
    panel->SetCaption("Description");
    panel->GetFont()->SetName("MS Sans Serif");
    panel->GetFont()->SetHeight(-13);
    auto* stage = new TDemoStage(form);
    stage->SetParent(form);
    // The stage fills whatever client area the bar and panel leave.
    stage->SetAlign(alClient);
    stage->SetColor(clBtnFace);
    return form;
}

int Run(const iecli::Args& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--screenshot" && i + 1 < args.size()) out = args[++i];
    // 2 marks a missing --screenshot; the registered lambda turns it into usage.
    if (out.empty()) return 2;
    // Initialized before the title is set and the form is built.
    Application->Initialize();
    Application->SetTitle("Plindor Photo Slide Show ");
    TForm* form = BuildForm();
    return iecli::ShowAndSaveScreenshot(form, out, "form-demo");
}

const iecli::Register reg{
    {"form-demo", "--screenshot OUT.png",
     "show a window with a tool bar, a panel and a custom-painted area; save a screenshot",
     [](const iecli::Args& a) {
         const int rc = Run(a);
         // Usage gets a Command built on the spot, with an empty description and no run function.
         return rc == 2 ? iecli::Usage({"form-demo", "--screenshot OUT.png", "", nullptr}) : rc;
     }}};

} // namespace
