// The framework's JPEG picture class: a graphic that keeps a JPEG file's bytes and shows them decoded by
// the library's JPEG codec. It is registered with the framework's picture for "jpg", "jpeg" and "jpe", so
// that pictures the framework loads by extension (the splash picture, the stage's background) take JPEG
// files.
#pragma once

#include "platform/vcl/Graphics.h"

class TJPEGImage : public TStoredGraphic {
  public:
    void Assign(const TPersistent* Source) override;
    // Keeps the bytes and decodes them; raises EInvalidGraphic "Jpeg corrupted file" for data the
    // decoder refuses.
    void LoadFromStream(TStream* Stream) override;
    TGraphic* NewInstance() const override { return new TJPEGImage; }
};

// Registers the class with the framework's picture; the library's start does it once.
void IERegisterJPEGImage();
