// Which unit of the image dialogs fills which slot of the input/output component.
#include "imagedialogs/IERegisterDialogs.h"

#include <memory>

#include "imagedialogs/IEOpenSaveDlg.h"
#include "imagedialogs/imscan.h"
#include "imageio/iedialogslots.h"
#include "platform/vcl/Controls.h"

void IERegisterDialogs() {
    TIEDialogSlots& slots = IEDialogSlots();
    slots.FileDialog = IEExecuteFileDialog;
    slots.NewTWainParams = [](TComponent* Owner, bool MultiImageOwner) {
        return std::make_shared<TIETWainParams>(Owner, MultiImageOwner);
    };
    slots.SelectSourceByName = [](TIETWainParams* Params, const std::string& Name) {
        return Params->SelectSourceByName(Name);
    };
    slots.FreeResources = [](TIETWainParams* Params) { Params->FreeResources(); };
    slots.IETW_SelectImageSource = [](std::string& Name, TIETWainParams* Params, HWND Parent) {
        return IETW_SelectImageSource(Name, Params->GetShared(), Parent);
    };
    slots.IETW_Acquire = [](TIEBitmap* Bitmap, TIETWainParams* Params, HWND Parent, TProgressRec& Progress,
                            TIOParamsVals* IOParams) {
        return IETW_Acquire(Bitmap, false, nullptr, Params, IOParams, &Progress, Params->GetShared(), Parent);
    };
    slots.IETWAINAcquireOpen = [](TIETWCloseCallBack Close, TIETWMultiCallBack Page, TIETWainParams* Params,
                                  TIOParamsVals* IOParams, HWND Window) {
        return IETWAINAcquireOpen(Close, Page, Params, Params->GetShared(), IOParams, FindControl(Window));
    };
    slots.IETWAINAcquireClose = [](TIEAcquisition& Acquisition) { IETWAINAcquireClose(Acquisition); };
}
