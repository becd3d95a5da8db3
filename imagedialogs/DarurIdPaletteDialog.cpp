// The palette dialog: cell i lies in column i mod 32 and row i div 32 of 16-pixel cells; moving the
// mouse highlights the cell under it with a black frame, and a click anywhere on the form outside the
// cancel button takes the cell highlighted last.
#include "imagedialogs/DarurIdPaletteDialog.h"

#include <algorithm>

#include "imagecore/iepixel.h"
#include "platform/vcl/StdCtrls.h"

namespace {
constexpr int32_t kCell = 16;
constexpr int32_t kColumns = 32;
} // namespace

TDarurIdPaletteDialog::TDarurIdPaletteDialog(TComponent* AOwner) : TForm(AOwner) {
    OnPaint = [this](TObject* Sender) { FormPaint(Sender); };
    OnMouseMove = [this](TObject* Sender, TShiftState Shift, int32_t X, int32_t Y) {
        FormMouseMove(Sender, Shift, X, Y);
    };
    OnClick = [this](TObject* Sender) { FormClick(Sender); };
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetBorderStyle(bsDialog);
    SetCaption("");
    SetBounds(FLeft, FTop, 539, 199);
    SetPosition(poScreenCenter);
    CancelButton = new TButton(this);
    CancelButton->SetParent(this);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetCaption("&Cancel");
    CancelButton->SetCancel(true);
    CancelButton->SetBounds(8, 144, CancelButton->GetWidth(), CancelButton->GetHeight());
}

void TDarurIdPaletteDialog::SetPalette(std::span<const TRGB> Palette, int32_t NumCol) {
    // A count beyond the palette's end would show memory that is not the palette's.
    FPalette = Palette.first(size_t(std::clamp<int64_t>(NumCol, 0, int64_t(Palette.size()))));
    FCurrent = std::min(FCurrent, int32_t(FPalette.size()) - 1);
}

bool TDarurIdPaletteDialog::Execute() { return ShowModal() == mrOk; }

void TDarurIdPaletteDialog::FormPaint(TObject*) {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetMode(pmCopy);
    for (int32_t i = 0; i < int32_t(FPalette.size()); ++i) {
        const int32_t x = kCell * (i % kColumns), y = kCell * (i / kColumns);
        canvas->GetBrush()->SetColor(TRGB2TColor(FPalette[size_t(i)]));
        canvas->GetPen()->SetColor(i == FCurrent ? clBlack : clWhite);
        // The rectangle leaves out its right and bottom edges: a one-pixel gap separates the cells.
        canvas->Rectangle(x + 1, y + 1, x + kCell, y + kCell);
    }
}

// Columns run on past the 32nd into the next row's cells, as the index arithmetic goes.
void TDarurIdPaletteDialog::FormMouseMove(TObject*, TShiftState, int32_t X, int32_t Y) {
    const int32_t i = (X - 1) / kCell + ((Y - 1) / kCell) * kColumns;
    if (i < 0 || i >= int32_t(FPalette.size()) || i == FCurrent) return;
    FCurrent = i;
    Repaint();
}

void TDarurIdPaletteDialog::FormClick(TObject*) {
    // Before the mouse has been over a cell there is nothing to choose: the dialog stays open.
    if (FCurrent < 0) return;
    ChosenColor = TRGB2TColor(FPalette[size_t(FCurrent)]);
    SetModalResult(mrOk);
}
