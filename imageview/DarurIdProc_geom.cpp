// Geometric operations of the processing component on its current image: mirroring, canvas size and
// rotation by any angle, each with its undo copy and update; the pixel work is done by the bitmap
// workers of iegeom.
#include <string>

#include "imagecore/iegeom.h"
#include "imagecore/iepixel.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdView.h"
#include "platform/rtl/SysUtils.h"

void TDarurIdProc::Flip(TFlipDir Dir) {
    if (!FIEBitmap) return;
    if (FAutoUndo) SaveUndoCaptioned("Flip");
    IEFlipBitmap(FIEBitmap, Dir);
    Update();
}

void TDarurIdProc::ImageResize(int32_t NewWidth, int32_t NewHeight) {
    if (!FIEBitmap || NewWidth <= 0 || NewHeight <= 0) return;
    if (FAutoUndo)
        SaveUndoCaptioned("ImageResize " + std::to_string(NewWidth) + "," + std::to_string(NewHeight));
    FIEBitmap->GetCanvas()->GetBrush()->SetColor(GetReBackground());
    FIEBitmap->GetCanvas()->GetBrush()->SetStyle(bsSolid);
    FIEBitmap->SetWidth(NewWidth);
    FIEBitmap->SetHeight(NewHeight);
    if (FAttachedDarurId) FAttachedDarurId->RemoveAlphaChannel();
    Update();
}

void TDarurIdProc::Rotate(double Angle, bool Antialias) {
    if (!FIEBitmap || Angle == 0) return;
    if (FAutoUndo) SaveUndoCaptioned("Rotate " + FloatToStr(Angle));
    RotateTo(Angle, Antialias);
    Update();
}

void TDarurIdProc::RotateTo(double Angle, bool Antialias) {
    if (FIEBitmap->GetWidth() <= 0 || FIEBitmap->GetHeight() <= 0) return;
    TProgressRec progress = MakeProgress();
    // A system colour is resolved before it decides the fill.
    const COLORREF background = ColorToRGB(GetReBackground());
    if (FIEBitmap->GetPixelFormat() == pf1bit) {
        _rotate1bit(FIEBitmap, Angle, background != 0 ? 1 : 0, progress);
        return;
    }
    IERotateBitmap(FIEBitmap, Angle, Antialias, TColor2TRGB(GetReBackground()), progress);
}
