// The component's dialogs and scanner: the open and save dialogs, the parameters preview form, and
// acquisition from the scanner, modal and modeless. The dialogs, forms and scanner calls are reached
// through the slots that the image dialogs fill (iedialogslots.h).
#include "imagecore/iebitmap.h"
#include "imagecore/ieutils.h"
#include "imageio/DarurIdIO.h"
#include "imageio/iedialogslots.h"
#include "platform/vcl/Forms.h"

namespace {

// The keyboard focus goes back to the window the scanner's dialogs were shown over.
void FocusWindow(HWND Window) {
    // Focus moves only when the handle maps to a known control that can take focus; a null handle
    // or an unknown window leaves focus where it is.
    TWinControl* c = Window ? FindControl(Window) : nullptr;
    if (c && c->CanFocus()) c->SetFocus();
}

} // namespace

// The open and save dialogs both go through here, and Save tells the slot which one to show; the
// component's two DPI settings travel with the caller's options.
std::string TDarurIdIO::ExecuteFileDialog(bool Save, const std::string& InitialDir,
                                          const std::string& InitialFileName, bool AlwaysAnimate,
                                          int32_t FilterIndex, const std::string& ExtendedFilters) {
    const auto& slot = IEDialogSlots().FileDialog;
    // Without a filled file dialog slot, no dialog is shown and the result is an empty name.
    if (!slot) return {};
    return slot(this, Save,
                {InitialDir, InitialFileName, AlwaysAnimate, FilterIndex, ExtendedFilters, fAutoAdjustDPI,
                 fFilteredAdjustDPI});
}

std::string TDarurIdIO::ExecuteOpenDialog(const std::string& InitialDir, const std::string& InitialFileName,
                                          bool AlwaysAnimate, int32_t FilterIndex,
                                          const std::string& ExtendedFilters) {
    return ExecuteFileDialog(false, InitialDir, InitialFileName, AlwaysAnimate, FilterIndex, ExtendedFilters);
}

std::string TDarurIdIO::ExecuteSaveDialog(const std::string& InitialDir, const std::string& InitialFileName,
                                          bool AlwaysAnimate, int32_t FilterIndex,
                                          const std::string& ExtendedFilters) {
    return ExecuteFileDialog(true, InitialDir, InitialFileName, AlwaysAnimate, FilterIndex, ExtendedFilters);
}

bool TDarurIdIO::DoPreviews(TPreviewParams Pages) {
    bool handled = false;
    // The OnDoPreviews handler runs first; if it sets handled, the built-in form is skipped and
    // the call reports true.
    if (OnDoPreviews) OnDoPreviews(this, handled);
    if (handled) return true;
    const auto& slot = IEDialogSlots().PreviewsForm;
    if (!fIEBitmap || !slot) return false;
    Rewrap();
    const TIEPixelFormat format = fIEBitmap->GetPixelFormat();
    // The form works on a 24-bit RGB or 1-bit gray buffer, so any other pixel format is converted
    // here, and the conversion stays after the form closes.
    if (format != ie24RGB && format != ie1g) fIEBitmap->SetPixelFormat(ie24RGB);
    bool accepted = false;
    // The slot builds the form and reports through accepted whether to show it; a form that isn't
    // shown is freed here, so the result is true only when a form was shown and ShowDialogForm
    // returned true.
    TCustomForm* form = slot(this, Pages, accepted);
    bool ok = false;
    if (form && accepted)
        ok = ShowDialogForm(form);
    else if (form)
        form->Free();
    Update();
    return ok;
}

bool TDarurIdIO::Acquire() {
    // While a modeless acquisition opened by AcquireOpen is running, modal acquisition is skipped
    // and reported as success.
    if (fAcquisition) return true;
    if (StartAsync([this] { Acquire(); })) return true;
    fAborting = false;
    TProgressRec progress = NewProgress();
    bool acquired = false;
    WithFinishWork([&] {
        if (!fIEBitmap) return;
        Rewrap();
        const HWND owner = IEFindHandle(this);
        const auto& slot = IEDialogSlots().IETW_Acquire;
        // Both the slot and the scanner parameters are needed; the slot fills the buffer and
        // fIOParams, and DPI handling below follows only its success.
        acquired =
            slot && fTWainParams && slot(fIEBitmap, fTWainParams.get(), owner, progress, fIOParams.get());
        if (acquired) {
            if (fAutoAdjustDPI) AdjustDPI();
            if (fAttachedView) {
                fAttachedView->SetDPIX(fIOParams->DpiX);
                fAttachedView->SetDPIY(fIOParams->DpiY);
            }
        }
        // Focus goes back to the owner window and Update runs even when nothing was acquired.
        FocusWindow(owner);
        Update();
    });
    return acquired;
}

bool TDarurIdIO::SelectAcquireSource() {
    const TIEDialogSlots& slots = IEDialogSlots();
    if (!slots.IETW_SelectImageSource || !fTWainParams) return false;
    std::string name;
    const bool chosen = slots.IETW_SelectImageSource(name, fTWainParams.get(), IEFindHandle(this));
    // The name from the dialog is passed on whether or not the dialog reported a choice; only the
    // dialog's answer is returned.
    if (slots.SelectSourceByName) slots.SelectSourceByName(fTWainParams.get(), name);
    return chosen;
}

bool TDarurIdIO::AcquireOpen() {
    const TIEDialogSlots& slots = IEDialogSlots();
    // Modeless acquisition needs an attached view, whose window handle is given to the scanner,
    // and a second open is refused while one is active.
    if (fAcquisition || !fAttachedView) return false;
    fAborting = false;
    if (!slots.IETWAINAcquireOpen || !fTWainParams) return false;
    if (slots.FreeResources) slots.FreeResources(fTWainParams.get());
    // The close callback clears fAcquisition and the multi callback receives each arriving bitmap;
    // a null handle means the open failed.
    fAcquisition = slots.IETWAINAcquireOpen(
        [this] { TWCloseCallBack(); }, [this](TIEBitmap* b, TIOParamsVals*& p) { TWMultiCallBack(b, p); },
        fTWainParams.get(), fIOParams.get(), fAttachedView->GetHandle());
    return fAcquisition != nullptr;
}

void TDarurIdIO::AcquireClose() {
    if (!fAcquisition) return;
    if (const auto& slot = IEDialogSlots().IETWAINAcquireClose) slot(fAcquisition);
    // Cleared even when no close slot is filled, so a later AcquireOpen can start again.
    fAcquisition = nullptr;
}

void TDarurIdIO::TWMultiCallBack(TIEBitmap* Bitmap, TIOParamsVals*& IOParams) {
    Rewrap();
    bool handled = false;
    // When OnAcquireBitmap takes the bitmap, the buffer is untouched and the caller's IOParams
    // pointer keeps its value.
    DoAcquireBitmap(Bitmap, handled);
    if (handled || !fIEBitmap) return;
    // The caller's pointer is turned to the component's parameters, so the scanner's data for this
    // image lands in fIOParams.
    IOParams = fIOParams.get();
    fIEBitmap->Assign(Bitmap);
    if (fAutoAdjustDPI) AdjustDPI();
    Update();
}

// Called when the source closes, so that Acquire and AcquireOpen are no longer blocked.
void TDarurIdIO::TWCloseCallBack() { fAcquisition = nullptr; }

void TDarurIdIO::DoAcquireBitmap(TIEBitmap* Bitmap, bool& Handled) {
    if (OnAcquireBitmap) OnAcquireBitmap(this, Bitmap, Handled);
}
