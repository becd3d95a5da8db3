// Operations whose units come later (Fourier transform, morphology, edge detection): declared so that the
// combined view forwards to them; they change nothing and answer empty results until their units replace
// these bodies.
#include "imagecore/iemask.h"
#include "imageview/DarurIdProc.h"

void TDarurIdProc::Maximum(int32_t) {}
void TDarurIdProc::Minimum(int32_t) {}
void TDarurIdProc::Opening(int32_t) {}
void TDarurIdProc::Closing(int32_t) {}
void TDarurIdProc::EdgeDetect_ShenCastan(double, double, int32_t, int32_t, bool) {}
TIEFtImage* TDarurIdProc::FTCreateImage(TIEFtImageType, int32_t, int32_t) { return nullptr; }
void TDarurIdProc::FTConvertFrom(TIEFtImage*) {}
void TDarurIdProc::FTDisplayFrom(TIEFtImage*) {}
