// TIEQuantizer, the library's one colour quantizer: reduces a 24-bit picture to at most N colours and
// maps colours to palette indices. A grey framework bitmap asked for 256 colours gets the grey ramp, a
// picture with no more than N distinct colours gets exactly those colours, otherwise fewer than 128
// colours use median cut and the rest NeuQuant. The palette writers and the conversion to the paletted
// format build one and read its palette.
#pragma once

#include <cstdint>
#include <memory>

#include "imagecore/iedefs.h"

class TBitmap;
class TNeuQuant;
struct TMedianCutState;
struct TExactPalette;

class TIEQuantizer : public TObject {
  public:
    // Picture holds 24 bits per pixel. ColorMap receives up to 256 entries; the exact palette writes
    // all NColors of them, its colours first and black after them. Quality -1 lets the picture's size
    // choose the sampling of NeuQuant; 0..100 chooses it directly. Method is kept for callers that pass
    // it; the number of colours decides the method.
    TIEQuantizer(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality = -1,
                 int32_t Method = 0);
    TIEQuantizer(TBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality = -1, int32_t Method = 0);
    ~TIEQuantizer() override;
    TIEQuantizer(const TIEQuantizer&) = delete;
    TIEQuantizer& operator=(const TIEQuantizer&) = delete;

    int32_t GetRGBIndex(TRGB Color) const;
    // 0 NeuQuant, 1 median cut: the method the number of colours selects. It runs only when neither
    // the grey ramp nor the exact palette applies.
    int32_t GetMethod() const { return Method_; }
    bool GetGrey() const { return Grey; }
    // True when the picture had no more distinct colours than asked for: the colour map holds exactly
    // those colours and every one of them maps to its own entry.
    bool GetExact() const { return Exact != nullptr; }

  private:
    void Build(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality, bool GreyPicture);

    int32_t Method_ = 0;
    bool Grey = false;
    std::unique_ptr<TNeuQuant> Neural;
    std::unique_ptr<TExactPalette> Exact;
    TMedianCutState* MedianCut = nullptr;
};
