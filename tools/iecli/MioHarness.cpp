// The thumbnail view with its multi-image component that mio-load and scan-pages drive.
#include "tools/iecli/MioHarness.h"

#include "imagecore/iebitmap.h"
#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEMView.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/ControlHarness.h"

namespace iecli {

namespace {
// Size and count of the black placeholders that AddPlaceholders appends.
constexpr int32_t kPlaceholderSize = 8;
constexpr int32_t kPlaceholders = 3;
} // namespace

// View and MIO are created with Form as owner, so freeing Form in the destructor is the only
// cleanup.
TMioHarness::TMioHarness() {
    ChooseOffscreen(false);
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 320, 240);
    View = new TDarurIdMView(Form);
    View->SetParent(Form);
    View->SetBounds(0, 0, 320, 240);
    MIO = new TDarurIdMIO(Form);
    MIO->SetAttachedMView(View);
}

TMioHarness::~TMioHarness() { Form->Free(); }

void TMioHarness::AddPlaceholders(int32_t Select) {
    // One bitmap is reused for all three appends; Select is not checked against the view's image
    // count.
    if (Select < 0) return;
    TIEBitmap black;
    black.Allocate(kPlaceholderSize, kPlaceholderSize, ie24RGB);
    black.Fill(0);
    for (int32_t i = 0; i < kPlaceholders; ++i)
        View->SetIEBitmapEx(View->AppendImage(), &black);
    View->SetSelectedItem(Select);
}

} // namespace iecli
