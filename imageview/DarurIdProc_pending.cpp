// Operations whose units come later (clipboard, selection editing, magic wand): declared so that the
// combined view forwards to them; they change nothing and answer empty results until their units replace
// these bodies.
#include "imagecore/iemask.h"
#include "imageview/DarurIdProc.h"

void TDarurIdProc::ClearSel() {}
void TDarurIdProc::CropSel() {}
void TDarurIdProc::CopyToClipboard() {}
void TDarurIdProc::PasteFromClipboard() {}
void TDarurIdProc::SelCopyToClip() {}
void TDarurIdProc::SelCutToClip() {}
void TDarurIdProc::SelPasteFromClipStretch() {}
void TDarurIdProc::PointPasteFromClip(int32_t, int32_t) {}

std::vector<TPoint> _MakeMagicWandPoints(TBitmap*, int32_t, int32_t, bool, int32_t, int32_t& Count) {
    Count = 0;
    return {};
}
void _MakeMagicWandPointsEx(TBitmap*, int32_t, int32_t, bool, int32_t, TIEMask*) {}
void _MakeMagicWandPointsEx2(TBitmap*, int32_t, int32_t, int32_t, TIEMask*) {}
