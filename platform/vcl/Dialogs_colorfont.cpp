// TColorDialog and TFontDialog: the framework's colour and font values to and from Qt's dialogs.
#include "platform/qt/QtDialogs.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Gui.h"

TColorDialog::TColorDialog(TComponent* AOwner)
    : TComponent(AOwner), FCustomColors(std::make_unique<TStringList>()) {}
TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute() {
    platform::detail::EnsureGui();
    // ColorToRGB first turns FColor into a plain COLORREF, so the channel macros below read actual
    // red, green and blue bytes.
    const COLORREF c = ColorToRGB(FColor);
    platform::qt::ColorDialogRequest r;
    // A COLORREF keeps red in its low byte, while the request wants 0xRRGGBB; red 0x12, green 0x34
    // and blue 0x56 become 0x123456.
    r.Rgb = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    const platform::qt::ColorDialogResult result = platform::qt::ShowColorDialog(r);
    // On cancel FColor keeps its previous value.
    if (!result.Accepted) return false;
    // This reverses the packing: each shift followed by a uint8_t cast picks out one byte of the
    // 0xRRGGBB result.
    FColor = TColor(RGB(uint8_t(result.Rgb >> 16), uint8_t(result.Rgb >> 8), uint8_t(result.Rgb)));
    return true;
}

TFontDialog::TFontDialog(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
    platform::detail::EnsureGui();
    const TFontStyles st = FFont->GetStyle();
    // Only the name, size and the four style flags travel to the dialog, with each flag passed as
    // a boolean.
    const platform::qt::FontChoice start{FFont->GetName(),         FFont->GetSize(),
                                         st.contains(fsBold),      st.contains(fsItalic),
                                         st.contains(fsUnderline), st.contains(fsStrikeOut)};
    const platform::qt::FontDialogResult result = platform::qt::ShowFontDialog(start);
    if (!result.Accepted) return false;
    const platform::qt::FontChoice& f = result.Font;
    FFont->SetName(f.Name);
    FFont->SetSize(f.Size);
    // The style is rebuilt from empty, so a flag the user cleared in the dialog is removed from
    // the font.
    TFontStyles style;
    if (f.Bold) style += fsBold;
    if (f.Italic) style += fsItalic;
    if (f.Underline) style += fsUnderline;
    if (f.StrikeOut) style += fsStrikeOut;
    FFont->SetStyle(style);
    return true;
}
