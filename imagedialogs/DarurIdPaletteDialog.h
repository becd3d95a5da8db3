// TDarurIdPaletteDialog: a small modal window, built in code, that shows a palette as 16 x 16 cells, 32
// to a row, and lets the user pick one colour by clicking after pointing at its cell. The save-parameters
// preview dialog opens it for the transparent and background colours of palette pictures.
#pragma once

#include <cstdint>
#include <span>

#include "imagecore/iedefs.h"
#include "platform/vcl/Forms.h"

class TButton;

class TDarurIdPaletteDialog : public TForm {
  public:
    explicit TDarurIdPaletteDialog(TComponent* AOwner);

    // Shows min(NumCol, the palette's length) cells. The palette is not copied: the caller keeps it
    // alive while the dialog is shown.
    void SetPalette(std::span<const TRGB> Palette, int32_t NumCol);
    // Shows the dialog modally; true when a cell was clicked, its colour then in ChosenColor.
    bool Execute();

    void FormPaint(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void FormClick(TObject* Sender);

    // Closes the dialog without a choice (Esc); the caller may give it another caption.
    TButton* CancelButton = nullptr;
    TColor ChosenColor = clBlack;

  private:
    // The cell under the mouse; -1 until the mouse has been over one.
    int32_t FCurrent = -1;
    std::span<const TRGB> FPalette;
};
