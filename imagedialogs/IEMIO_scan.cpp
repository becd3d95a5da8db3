// The multi-image component's scanner pages: each page the source delivers is inserted into the attached
// thumbnail view, from the selected image on, its parameters stored beside it.
#include <algorithm>
#include <exception>

#include "imagecore/iebitmap.h"
#include "imagecore/ieutils.h"
#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEMView.h"
#include "imagedialogs/imscan.h"
#include "platform/vcl/Controls.h"

namespace {
constexpr int32_t kScanPageDelay = 100; // ms between pages when the view plays them
} // namespace

int32_t TDarurIdMIO::AcquireInsertionIndex() const {
    if (!fMView) return 0;
    const int32_t selected = fMView->GetSelectedImage();
    return selected >= 0 ? selected : fMView->GetImageCount();
}

// A source that raises (or a page handler that does) ends the scan as one that brought nothing.
bool TDarurIdMIO::Acquire() {
    if (fAcquisition) return true;
    if (!fTWainParams) return false;
    const HWND owner = IEFindHandle(this);
    bool acquired = false;
    try {
        fAborting = false;
        fInsertionIndex = AcquireInsertionIndex();
        TProgressRec progress;
        progress.OnProgress = OnProgress;
        progress.Sender = this;
        progress.Aborting = &fAborting;
        acquired = IETW_Acquire(
            nullptr, true, [this](TIEBitmap* b, TIOParamsVals*& p) { TWMultiCallBack(b, p); },
            fTWainParams.get(), nullptr, &progress, fTWainParams->GetShared(), owner);
    } catch (const std::exception&) {
        acquired = false;
    }
    // The keyboard focus goes back to the window the source's dialog was shown over.
    if (TWinControl* c = owner ? FindControl(owner) : nullptr; c && c->CanFocus()) c->SetFocus();
    Update();
    return acquired;
}

bool TDarurIdMIO::AcquireOpen() {
    if (!fTWainParams || fAcquisition || !fMView) return false;
    fInsertionIndex = AcquireInsertionIndex();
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

// A cancelled choice leaves the selected source as it was, rather than falling back to the first one.
bool TDarurIdMIO::SelectAcquireSource() {
    if (!fTWainParams) return false;
    std::string name;
    const bool chosen = IETW_SelectImageSource(name, fTWainParams->GetShared(), IEFindHandle(this));
    if (chosen) fTWainParams->SelectSourceByName(name);
    return chosen;
}

// The page's size and resolution come in IOParams: evening out the resolution rescales the picture and
// changes them there, and the new image's parameters take them from there once IOParams points at them.
void TDarurIdMIO::TWMultiCallBack(TIEBitmap* Bitmap, TIOParamsVals*& IOParams) {
    bool handled = false;
    if (OnAcquireBitmap) OnAcquireBitmap(this, Bitmap, handled);
    if (handled || !fMView) return;
    // A modeless scan's view may have lost images since the last page.
    const int32_t idx = std::clamp(fInsertionIndex, 0, fMView->GetImageCount());
    fMView->InsertImageEx(idx);
    if (IOParams) AdjustDPI(Bitmap, *IOParams);
    if (!fMView->SetIEBitmapEx(idx, Bitmap)) {
        // The store is full: no image without its picture, and no more pages.
        fMView->DeleteImage(idx);
        fAborting = true;
        return;
    }
    fMView->SetImageDelayTime(idx, kScanPageDelay);
    IOParams = GetParams(idx);
    fInsertionIndex = idx + 1;
    Update();
}

void TDarurIdMIO::TWCloseCallBack() { fAcquisition = nullptr; }
