// The multi-image component's scanner pages: each page the source delivers is appended to the attached
// thumbnail view, its parameters stored beside it.
#include "imagecore/iebitmap.h"
#include "imagecore/ieutils.h"
#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEMView.h"
#include "imagedialogs/imscan.h"

bool TDarurIdMIO::Acquire() {
    if (!fTWainParams || fAcquisition) return false;
    fAborting = false;
    TProgressRec progress;
    progress.OnProgress = OnProgress;
    progress.Sender = this;
    progress.Aborting = &fAborting;
    const bool acquired =
        IETW_Acquire(nullptr, true, [this](TIEBitmap* b, TIOParamsVals*& p) { TWMultiCallBack(b, p); },
                     fTWainParams.get(), nullptr, &progress, fTWainParams->GetShared(), IEFindHandle(this));
    Update();
    return acquired;
}

bool TDarurIdMIO::AcquireOpen() {
    if (!fTWainParams || fAcquisition || !fMView) return false;
    fAborting = false;
    fTWainParams->FreeResources();
    fAcquisition = IETWAINAcquireOpen([this] { TWCloseCallBack(); },
                                      [this](TIEBitmap* b, TIOParamsVals*& p) { TWMultiCallBack(b, p); },
                                      fTWainParams.get(), fTWainParams->GetShared(), nullptr, fMView);
    return fAcquisition != nullptr;
}

void TDarurIdMIO::AcquireClose() {
    if (fAcquisition) IETWAINAcquireClose(fAcquisition);
    fAcquisition = nullptr;
}

bool TDarurIdMIO::SelectAcquireSource() {
    if (!fTWainParams) return false;
    std::string name;
    const bool chosen = IETW_SelectImageSource(name, fTWainParams->GetShared(), IEFindHandle(this));
    return chosen && fTWainParams->SelectSourceByName(name);
}

void TDarurIdMIO::TWMultiCallBack(TIEBitmap* Bitmap, TIOParamsVals*& IOParams) {
    IOParams = nullptr;
    bool handled = false;
    if (OnAcquireBitmap) OnAcquireBitmap(this, Bitmap, handled);
    if (handled || !fMView) return;
    const int32_t idx = fMView->AppendImage();
    fMView->SetIEBitmapEx(idx, Bitmap);
    IOParams = GetParams(idx);
    Update();
}

void TDarurIdMIO::TWCloseCallBack() { fAcquisition = nullptr; }
