// The splash window's layout and its run over the desktop copy.
#include "app/UnitSplash.h"

#include "app/AppResources.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Windows.h"
#include "transition/SlideStage.h"

TFormSplash* FormSplash = nullptr;

// The stage fills the borderless, always-on-top 600 x 400 window and runs unthreaded.
TFormSplash::TFormSplash(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetBorderIcons({});
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientSize(600, 400);
    SlideStage = new TSlideStage(this);
    SlideStage->SetParent(this);
    SlideStage->SetAlign(alClient);
    SlideStage->SetBgMode(bmCentered);
    LoadResourcePicture("splash.jpg", SlideStage->GetPicture());
    SlideStage->SetStep(6);
    SlideStage->SetStyle(52);
    SlideStage->SetThreaded(false);
    SlideStage->SetThreadPriority(tpHighest);
    SlideStage->OnProgress = [this](TObject* s) { SlideStageProgress(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

// The window is centred by hand, e.g. 600 x 400 on 1920 x 1080 gives left 660, top 340. The screen
// area at that spot is copied as the stage background, and the form takes that copy's top-left
// colour.
void TFormSplash::FormCreate(TObject*) {
    TBitmap work;
    SetLeft((Screen->GetWidth() - GetWidth()) / 2);
    SetTop((Screen->GetHeight() - GetHeight()) / 2);
    work.SetPixelFormat(pf24bit);
    work.SetSize(GetWidth(), GetHeight());
    HDC screen = GetDC(nullptr);
    BitBlt(work.GetCanvas()->GetHandle(), 0, 0, GetWidth(), GetHeight(), screen, GetLeft(), GetTop(),
           SRCCOPY);
    ReleaseDC(nullptr, screen);
    SlideStage->GetBgPicture()->SetBitmap(&work);
    SetColor(work.GetCanvas()->GetPixels(0, 0));
}

void TFormSplash::SlideStageProgress(TObject*) {
    // Reverse is set below, so this runs once, at the first 100 % progress.
    if (SlideStage->GetProgress() != 100 || SlideStage->GetReverse()) return;
    Sleep(HoldMs);
    Randomize();
    // RandomRange gives 1 up to 126, excluding 127.
    SlideStage->SetStyle(RandomRange(1, 127));
    SlideStage->SetReverse(true);
    Sleep(TurnMs);
}
