// The splash window: its transition brings the splash picture in over a copy of the desktop beneath it,
// holds it, and takes it back out with another effect, so that it seems to rise from the desktop and sink
// into it again while the program starts.
#pragma once

#include "platform/vcl/Forms.h"

class TSlideStage;

class TFormSplash : public TForm {
  public:
    explicit TFormSplash(TComponent* AOwner);

    TSlideStage* SlideStage;

    // Centres the window and puts the desktop area it covers behind the splash picture.
    void FormCreate(TObject* Sender);
    // At the end of the way in: holds the picture for 2000 ms, picks a new style, turns the run back
    // and waits another 500 ms.
    void SlideStageProgress(TObject* Sender);

    // The pauses, in milliseconds (tests shorten them).
    uint32_t HoldMs = 2000;
    uint32_t TurnMs = 500;
};

extern TFormSplash* FormSplash;
