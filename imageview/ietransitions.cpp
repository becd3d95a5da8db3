#include "imageview/ietransitions.h"

#include "platform/vcl/Graphics.h"

namespace {
std::unique_ptr<TBitmap> NewPicture() {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(1, 1);
    return b;
}
} // namespace

TIETransitionEffects::TIETransitionEffects(TIEView* View)
    : FSourceBitmap(NewPicture()), FTargetBitmap(NewPicture()), FFrameBitmap(NewPicture()), FView(View) {}

TIETransitionEffects::~TIETransitionEffects() = default;

void TIETransitionEffects::SetSizes(int32_t Width, int32_t Height) {
    Stop();
    FWidth = Width;
    FHeight = Height;
    FFrameBitmap->SetSize(Width, Height);
    FSourceBitmap->SetSize(Width, Height);
    FTargetBitmap->SetSize(Width, Height);
}

// Without effects a run has nothing to draw: the view keeps showing its new picture.
void TIETransitionEffects::Run(bool Update) { FRunning = false; }

void TIETransitionEffects::Stop() { FRunning = false; }
