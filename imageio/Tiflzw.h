// The TIFF LZW decoder and encoder (the procedures the application installs into the TIFF codec hooks),
// working a row at a time on one code stream per strip: codes of 9 to 12 bits, most significant bit
// first, clear code 256, end code 257, the width growing one code early.
#pragma once

#include <cstdint>

class TStream;

// The next LineSize decoded bytes of the strip, or nullptr on corrupt data. The first call (Handle
// nullptr) takes the whole strip of CompressedSize bytes, which is never read past; later calls ignore
// the data unless it is nullptr. Rows the strip's data end before (an early end code, or no more codes)
// come back zero-filled. The row is the decoder's history: the caller reads it and leaves it unchanged,
// until the next call. A nullptr CompressedData releases the state.
uint8_t* TIFFLZWDecompress(uint8_t* CompressedData, int32_t CompressedSize, int32_t LineSize, void*& Handle);
// Codes Size bytes onto Stream as a continuation of Handle's code stream (Handle nullptr starts one);
// a nullptr Data finishes it and releases the state. Write errors raise the stream's exception.
void TIFFLZWCompress(uint8_t* Data, int32_t Size, TStream* Stream, void*& Handle);
