#include "imagecore/iequantizer.h"

#include <algorithm>

#include "imagecore/NeurQuant.h"
#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "platform/vcl/Graphics.h"
#include "imagecore/Stdquant.h"

TIEQuantizer::TIEQuantizer(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality, int32_t) {
    Build(Picture, ColorMap, NColors, Quality, false);
}

// Only a framework bitmap can take the grey ramp; its pixels are read in place through a lent TIEBitmap.
TIEQuantizer::TIEQuantizer(TBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality, int32_t) {
    TIEBitmap lent;
    lent.EncapsulateTBitmap(Picture);
    Build(&lent, ColorMap, NColors, Quality, NColors == 256 && _IsGrayScaleBitmap(Picture));
}

TIEQuantizer::~TIEQuantizer() {
    if (MedianCut) FreeMedianCutQuantizer(MedianCut);
}

void TIEQuantizer::Build(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality, bool GreyPicture) {
    Grey = NColors == 256 && GreyPicture;
    if (Grey) {
        for (int32_t i = 0; i < 256; ++i) ColorMap[i] = TRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
        return;
    }
    if (NColors < 128) {
        Method_ = 1;
        MedianCut = CreateMedianCutQuantizer(Picture, ColorMap, NColors);
        return;
    }
    Method_ = 0;
    const int64_t pixels = int64_t(Picture->GetWidth()) * Picture->GetHeight();
    const int32_t factor = Quality < 0 ? TNeuQuant::SamplingFactorForSize(pixels)
                                       : TNeuQuant::SamplingFactorForQuality(std::min(Quality, 100));
    Neural = std::make_unique<TNeuQuant>(Picture, ColorMap, NColors, factor);
}

int32_t TIEQuantizer::GetRGBIndex(TRGB Color) const {
    if (Grey) return Color.r;
    if (Neural) return Neural->Lookup(Color);
    if (MedianCut) return MedianCutFindIndex(MedianCut, Color);
    return 0;
}
