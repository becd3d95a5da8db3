// The TIFF LZW decoder and encoder (the procedures the application installs into the TIFF codec hooks),
// working a row at a time on one code stream per strip.
#pragma once

#include <cstdint>

class TStream;

// The next LineSize decoded bytes of the strip, or nullptr on error. Handle starts as nullptr; a nullptr
// CompressedData releases the state.
uint8_t* TIFFLZWDecompress(uint8_t* CompressedData, int32_t LineSize, void*& Handle);
// Codes Size bytes onto Stream as a continuation of Handle's code stream; a nullptr Data finishes it.
void TIFFLZWCompress(uint8_t* Data, int32_t Size, TStream* Stream, void*& Handle);
