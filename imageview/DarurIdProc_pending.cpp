// Operations whose units come later (filters, colour, histograms, clipboard, hidden data, Fourier
// transform, magic wand): declared so that the combined view forwards to them; they change nothing
// and answer empty results until their units replace these bodies.
#include "imagecore/iemask.h"
#include "imageview/DarurIdProc.h"

void TDarurIdProc::ClearSel() {}
void TDarurIdProc::CropSel() {}
void TDarurIdProc::Merge(TBitmap*, int32_t) {}
void TDarurIdProc::Negative() {}
void TDarurIdProc::HSLvar(int32_t, int32_t, int32_t) {}
void TDarurIdProc::HSVvar(int32_t, int32_t, int32_t) {}
void TDarurIdProc::IntensityRGBall(int32_t, int32_t, int32_t) {}
void TDarurIdProc::Contrast(int32_t) {}
void TDarurIdProc::ConvertToGray() {}
void TDarurIdProc::CastColorRange(TRGB, TRGB, TRGB) {}
void TDarurIdProc::Threshold(TRGB, TRGB, TRGB, TRGB) {}
void TDarurIdProc::HistEqualize(TRGB, TRGB) {}
void TDarurIdProc::HistAutoEqualize() {}
void TDarurIdProc::ConvertTo(int32_t) {}
void TDarurIdProc::ConvertToBWOrdered() {}
void TDarurIdProc::ConvertToBWThreshold(int32_t) {}
void TDarurIdProc::ConvertTo24Bit() {}
void TDarurIdProc::ApplyFilter(TGraphFilter) {}
void TDarurIdProc::ApplyFilterPreset(TIEFilterPresets) {}
void TDarurIdProc::BumpMapping(int32_t, int32_t, int32_t, int32_t, int32_t, TRGB) {}
void TDarurIdProc::Lens(int32_t, int32_t, int32_t, int32_t, double) {}
void TDarurIdProc::Wave(int32_t, int32_t, int32_t, bool) {}
void TDarurIdProc::Maximum(int32_t) {}
void TDarurIdProc::Minimum(int32_t) {}
void TDarurIdProc::Opening(int32_t) {}
void TDarurIdProc::Closing(int32_t) {}
void TDarurIdProc::EdgeDetect_ShenCastan(double, double, int32_t, int32_t, bool) {}
void TDarurIdProc::GetHistogram(THistogramItem*) {}
void TDarurIdProc::CalcImagePalette(TRGB*, int32_t, int32_t) {}
int32_t TDarurIdProc::CalcImageNumColors() { return 0; }
TBitmap* TDarurIdProc::GetHSVChannel(int32_t) { return nullptr; }
void TDarurIdProc::GetHSVChannelAll(TBitmap*, TBitmap*, TBitmap*) {}
TBitmap* TDarurIdProc::GetRGBChannel(int32_t) { return nullptr; }
void TDarurIdProc::GetRGBChannelAll(TBitmap*, TBitmap*, TBitmap*) {}
void TDarurIdProc::CopyToClipboard() {}
void TDarurIdProc::PasteFromClipboard() {}
void TDarurIdProc::SelCopyToClip() {}
void TDarurIdProc::SelCutToClip() {}
void TDarurIdProc::SelPasteFromClipStretch() {}
void TDarurIdProc::PointPasteFromClip(int32_t, int32_t) {}
void TDarurIdProc::WriteHiddenText(const std::string&) {}
void TDarurIdProc::WriteHiddenData(const void*, int32_t) {}
std::string TDarurIdProc::ReadHiddenText() { return {}; }
int32_t TDarurIdProc::ReadHiddenData(void*, int32_t) { return 0; }
int32_t TDarurIdProc::GetHiddenDataSpace() { return 0; }
TIEFtImage* TDarurIdProc::FTCreateImage(TIEFtImageType, int32_t, int32_t) { return nullptr; }
void TDarurIdProc::FTConvertFrom(TIEFtImage*) {}
void TDarurIdProc::FTDisplayFrom(TIEFtImage*) {}

std::vector<TPoint> _MakeMagicWandPoints(TBitmap*, int32_t, int32_t, bool, int32_t, int32_t& Count) {
    Count = 0;
    return {};
}
void _MakeMagicWandPointsEx(TBitmap*, int32_t, int32_t, bool, int32_t, TIEMask*) {}
void _MakeMagicWandPointsEx2(TBitmap*, int32_t, int32_t, int32_t, TIEMask*) {}
