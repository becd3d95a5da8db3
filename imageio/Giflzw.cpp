// Placeholder bodies until the GIF LZW coder is written: the decoder leaves the stream where it was (the
// GIF reader's sign of failure) and the encoders write nothing.
#include "imageio/Giflzw.h"

void GIFLZWDecompress(TStream*, int32_t, int32_t, bool, uint8_t*) {}
void GIFLZWCompress(TStream*, int32_t, int32_t, bool, uint8_t*, int32_t) {}
void GIFNONLZWCompress(TStream*, int32_t, int32_t, bool, uint8_t*, int32_t) {}
