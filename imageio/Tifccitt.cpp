// Placeholder bodies until the CCITT coders are written: decoders consume nothing, encoders set the
// abort flag.
#include "imageio/Tifccitt.h"

int32_t CCITTHuffmanGetLine(uint8_t*, const uint8_t*, int32_t, int32_t) { return 0; }
int32_t _CCITTHuffmanGetLine(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t BitPos) { return BitPos; }
int32_t CCITT3_2D_GetLine(uint8_t*, const uint8_t*, int32_t, int32_t, uint8_t*, int32_t BitPos, int32_t,
                          bool) {
    return BitPos;
}
void CCITTHuffmanPutLine(const uint8_t*, int32_t, TStream*, bool& Aborting) { Aborting = true; }
void CCITTHuffmanPutLineG3(const uint8_t*, int32_t, TStream*, uint8_t&, int32_t&, bool& Aborting) {
    Aborting = true;
}
void CCITTHuffmanPutLineG32D(const uint8_t*, int32_t, TStream*, uint8_t&, int32_t&, uint8_t*&,
                             bool& Aborting) {
    Aborting = true;
}
void CCITTHuffmanPutLineG4(const uint8_t*, int32_t, TStream*, uint8_t&, int32_t&, uint8_t*&, bool& Aborting) {
    Aborting = true;
}
void _CCITTHuffmanPutLine(const uint8_t*, int32_t, uint8_t*, int32_t&) {}
