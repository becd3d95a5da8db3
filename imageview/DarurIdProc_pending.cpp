// Operations whose units come later (clipboard, selection editing, Fourier transform, morphology, edge
// detection, magic wand): declared so that the combined view forwards to them; they change nothing and
// answer empty results until their units replace these bodies.
#include "imagecore/iemask.h"
#include "imageview/DarurIdProc.h"

void TDarurIdProc::ClearSel() {}
void TDarurIdProc::CropSel() {}
void TDarurIdProc::Maximum(int32_t) {}
void TDarurIdProc::Minimum(int32_t) {}
void TDarurIdProc::Opening(int32_t) {}
void TDarurIdProc::Closing(int32_t) {}
void TDarurIdProc::EdgeDetect_ShenCastan(double, double, int32_t, int32_t, bool) {}
void TDarurIdProc::CopyToClipboard() {}
void TDarurIdProc::PasteFromClipboard() {}
void TDarurIdProc::SelCopyToClip() {}
void TDarurIdProc::SelCutToClip() {}
void TDarurIdProc::SelPasteFromClipStretch() {}
void TDarurIdProc::PointPasteFromClip(int32_t, int32_t) {}
TIEFtImage* TDarurIdProc::FTCreateImage(TIEFtImageType, int32_t, int32_t) { return nullptr; }
void TDarurIdProc::FTConvertFrom(TIEFtImage*) {}
void TDarurIdProc::FTDisplayFrom(TIEFtImage*) {}

std::vector<TPoint> _MakeMagicWandPoints(TBitmap*, int32_t, int32_t, bool, int32_t, int32_t& Count) {
    Count = 0;
    return {};
}
void _MakeMagicWandPointsEx(TBitmap*, int32_t, int32_t, bool, int32_t, TIEMask*) {}
void _MakeMagicWandPointsEx2(TBitmap*, int32_t, int32_t, int32_t, TIEMask*) {}
