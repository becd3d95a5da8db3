/*
 * Builds the combined view's two companions and holds the members that write both companions or
 * test the source's type.
 */
#include "imageview/DarurId.h"

TDarurId::TDarurId(TComponent* AOwner) : TDarurIdView(AOwner) {
    // Called only for their effect, before any forwarding member can run.
    GetDarurIdIO();
    GetDarurIdProc();
}

void TDarurId::AssignIOParams(TObject* Source) {
    // Any other source type leaves the parameters untouched.
    if (auto* view = dynamic_cast<TDarurId*>(Source))
        GetDarurIdIO()->AssignParams(view->GetDarurIdIO());
    else if (auto* io = dynamic_cast<TDarurIdIO*>(Source))
        GetDarurIdIO()->AssignParams(io);
}

void TDarurId::Assign(TObject* Source) {
    AssignIOParams(Source);
    TDarurIdView::Assign(Source);
}

void TDarurId::SetMsgLanguage(TMsgLanguage Value) {
    GetDarurIdIO()->SetMsgLanguage(Value);
    GetDarurIdProc()->SetMsgLanguage(Value);
}

TFont* TDarurId::GetPreviewFont() { return GetDarurIdIO()->GetPreviewFont(); }

void TDarurId::SetPreviewFont(TFont* Value) {
    GetDarurIdIO()->SetPreviewFont(Value);
    GetDarurIdProc()->SetPreviewFont(Value);
}
