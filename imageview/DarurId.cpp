#include "imageview/DarurId.h"

TDarurId::TDarurId(TComponent* AOwner) : TDarurIdView(AOwner) { GetDarurIdProc(); }

void TDarurId::SetMsgLanguage(TMsgLanguage Value) { GetDarurIdProc()->SetMsgLanguage(Value); }

TFont* TDarurId::GetPreviewFont() { return GetDarurIdProc()->GetPreviewFont(); }

void TDarurId::SetPreviewFont(TFont* Value) { GetDarurIdProc()->SetPreviewFont(Value); }
