// The Targa codec: colour-mapped, true-colour and grey pictures, raw or run-length coded, with the 2.0
// extension area; 32-bit alpha goes to a mask.
#pragma once

#include <cstdint>
#include <string>

class TStream;
class TMemoryStream;
class TIEBitmap;
class TIOParamsVals;
class TIEMask;
struct TProgressRec;

// Restores the stream's position.
bool TryTGA(TStream* Stream);
// With Preview only the parameters; IgnoreAlpha leaves Alpha alone (else it is created when null).
void ReadTGAStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview, TIEMask*& Alpha, bool IgnoreAlpha);
void WriteTGAStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    TIEMask* Alpha);
// Puts Text (cut to fit, as the writer cuts it) as the identification field of the Targa file held whole
// in File; the colour map, the pixels and the 2.0 areas stay as they were, the offsets that point to
// them moved by the change of length. False, changing nothing, when File holds no Targa header or an
// offset points where the edit can't follow it.
bool TGAReplaceDescription(TMemoryStream& File, const std::string& Text);

// The 2.0 file layout shared by the reader and the writer: the footer at the end of the file (extension
// area offset, developer directory offset, signature) and the extension area it points to.
inline constexpr int32_t kTgaFooterSize = 26;
inline constexpr int32_t kTgaExtensionSize = 495;
inline constexpr char kTgaSignature[18] = "TRUEVISION-XFILE.";
