// Placeholder bodies until the TIFF LZW coder is written: the decoder reports an error, the encoder
// writes nothing.
#include "imageio/Tiflzw.h"

uint8_t* TIFFLZWDecompress(uint8_t*, int32_t, void*&) { return nullptr; }
void TIFFLZWCompress(uint8_t*, int32_t, TStream*, void*&) {}
