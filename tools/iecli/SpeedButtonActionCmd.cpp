// iecli speedbutton-action: a grouped speed button without a glyph linked to a checked action of an
// action list with a 16 x 16 image list; prints what the button took from the action, follows the
// action's Enabled, clicks the button, then frees the action and clicks again.
#include <cstdio>
#include <memory>
#include <string>

#include "controls/FcCtrls.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace iecli {
namespace {

constexpr int32_t kSize = 16;

// Entry 1 of the image list: red, lime and blue quarters and a yellow quarter whose every other pixel is
// transparent (fuchsia).
TColor PatternPixel(int32_t X, int32_t Y) {
    if (Y < kSize / 2) return X < kSize / 2 ? clRed : clLime;
    if (X < kSize / 2) return clBlue;
    return (X + Y) % 2 ? clYellow : clFuchsia;
}

TBitmap* Entry(TColor (*Pixel)(int32_t, int32_t)) {
    auto* b = new TBitmap;
    b->SetPixelFormat(pf24bit);
    b->SetSize(kSize, kSize);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            b->GetCanvas()->SetPixels(x, y, Pixel(x, y));
    return b;
}

TImageList* NewImages(TComponent* Owner) {
    auto* images = new TImageList(Owner, kSize, kSize);
    std::unique_ptr<TBitmap> plain(Entry([](int32_t, int32_t) { return TColor(clGray); }));
    std::unique_ptr<TBitmap> pattern(Entry(PatternPixel));
    images->AddMasked(plain.get(), clFuchsia);
    images->AddMasked(pattern.get(), clFuchsia);
    return images;
}

// The glyph is the entry drawn over fuchsia, with fuchsia as its transparent colour.
bool GlyphMatches(TBitmap* Glyph) {
    if (Glyph->GetWidth() != kSize || Glyph->GetHeight() != kSize) return false;
    if (Glyph->GetTransparentColor() != clFuchsia) return false;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            if (ColorToRGB(Glyph->GetCanvas()->GetPixels(x, y)) != ColorToRGB(PatternPixel(x, y)))
                return false;
    return true;
}

int Run(const Args& args);
const Command kSpeedButtonAction{
    "speedbutton-action", "[--screenshot SHOT.png]",
    "links a grouped speed button without a glyph to a checked action with image 1 of a 16x16 list; prints "
    "what the button shows, Enabled=0 after disabling the action, Executed=1 after a click, and what is "
    "left after the action is freed",
    Run};
const Register reg{kSpeedButtonAction};

int Run(const Args& args) {
    std::string screenshot;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--screenshot" && i + 1 < args.size())
            screenshot = args[++i];
        else
            return BadArguments(kSpeedButtonAction);
    }
    ChooseOffscreen(!screenshot.empty());
    TForm* form = NewHostForm(120, 60);
    auto* list = new TActionList(form);
    list->SetImages(NewImages(form));
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetCaption("Go");
    action->SetHint("Run it");
    action->SetChecked(true);
    action->SetImageIndex(1);
    int32_t executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    auto* button = new TFcSpeedButton(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 100, 40);
    button->SetLayout(blGlyphLeft);
    button->SetGroupIndex(1);
    button->SetAction(action);
    form->Show();
    const bool shot = screenshot.empty() || ShowAndSave(form, screenshot, "speedbutton-action", 300);
    std::printf("Caption=%s Hint=%s Down=%d Enabled=%d Glyph=%dx%d GlyphMatches=%d\n",
                button->GetCaption().c_str(), button->GetHint().c_str(), button->GetDown(),
                button->GetEnabled(), button->GetGlyph()->GetWidth(), button->GetGlyph()->GetHeight(),
                GlyphMatches(button->GetGlyph()));
    action->SetEnabled(false);
    std::printf("Enabled=%d\n", button->GetEnabled());
    action->SetEnabled(true);
    TestHooks::Click(form, 30, 30);
    std::printf("Executed=%d\n", executed);
    action->Free();
    int32_t clicked = 0;
    button->OnClick = [&](TObject*) { ++clicked; };
    TestHooks::Click(form, 30, 30);
    std::printf("Freed: Linked=%d Caption=%s Clicked=%d Executed=%d\n", button->GetAction() != nullptr,
                button->GetCaption().c_str(), clicked, executed);
    form->Free();
    return shot ? 0 : 1;
}

} // namespace
} // namespace iecli
