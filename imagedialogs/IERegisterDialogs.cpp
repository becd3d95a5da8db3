// Which unit of the image dialogs fills which slot of the input/output component.
#include "imagedialogs/IERegisterDialogs.h"

#include <memory>

#include "imagedialogs/IEOpenSaveDlg.h"
#include "imagedialogs/IOPreviews.h"
#include "imagedialogs/Previews.h"
#include "imagedialogs/imscan.h"
#include "imageio/iedialogslots.h"

// Fills four slots of the shared slot table. The two lambdas adapt the signatures: the previews
// slot hands back the form from IENewIOPreviews as a TCustomForm, and the scanner slot makes a new
// shared parameter set on each call.
void IERegisterDialogs() {
    TIEDialogSlots& slots = IEDialogSlots();
    slots.FileDialog = IEExecuteFileDialog;
    slots.PreviewsForm = [](TDarurIdIO* IO, TPreviewParams Pages, bool& Accepted) -> TCustomForm* {
        return IENewIOPreviews(IO, Pages, Accepted);
    };
    slots.ProcPreviewsForm = NewProcPreviews;
    slots.NewTWainParams = [](TComponent* Owner, bool MultiImageOwner) {
        return std::make_shared<TIETWainParams>(Owner, MultiImageOwner);
    };
}
