// Which unit of the image dialogs fills which slot of the input/output component.
#include "imagedialogs/IERegisterDialogs.h"

#include <memory>

#include "imagedialogs/IEOpenSaveDlg.h"
#include "imagedialogs/IOPreviews.h"
#include "imagedialogs/Previews.h"

#include "imagedialogs/ieprnform1.h"
#include "imagedialogs/ieprnform2.h"
#include "imagedialogs/imscan.h"
#include "imageio/iedialogslots.h"
#include "platform/vcl/Controls.h"

namespace {

// A print form owned by IO, with IO's unit, language and font.
template <typename Form>
TCustomForm* NewPrintForm(TDarurIdIO* IO) {
    auto* form = new Form(IO);
    form->io = IO;
    form->DialogsMeasureUnit = IO->GetDialogsMeasureUnit();
    form->SetLanguage(IO->GetMsgLanguage());
    form->GetFont()->Assign(IO->GetPreviewFont());
    return form;
}

} // namespace

void IERegisterDialogs() {
    TIEDialogSlots& slots = IEDialogSlots();
    slots.FileDialog = IEExecuteFileDialog;
    slots.PreviewsForm = [](TDarurIdIO* IO, TPreviewParams Pages, bool& Accepted) -> TCustomForm* {
        return IENewIOPreviews(IO, Pages, Accepted);
    };
    slots.ProcPreviewsForm = NewProcPreviews;
    slots.PrintForm = [](TDarurIdIO* IO, TIEDialogType Type) {
        return Type == iedtMaxi ? NewPrintForm<tfieprnform1>(IO) : NewPrintForm<Tfieprnform2>(IO);
    };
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
