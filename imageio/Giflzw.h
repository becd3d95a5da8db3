// The GIF variable-length LZW decoder and encoder (the procedures the application installs into the GIF
// codec hooks) and a run-length encoder that writes a valid GIF code stream.
#pragma once

#include <cstdint>
#include <functional>

class TStream;

// Height x Width indices into Buffer (display order), every one written: those the data don't reach are 0.
// On failure the stream is put back where it was.
void GIFLZWDecompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer);
// Row y of Width indices, complete.
using TGifRowDone = std::function<void(int32_t y, const uint8_t* Indices)>;
// Decodes as GIFLZWDecompress but hands each row to RowDone as soon as it is complete (interlaced pictures
// in their coded order) instead of keeping the whole picture's indices.
void GIFLZWDecompressRows(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced,
                          const TGifRowDone& RowDone);
// The code-size byte, the data sub-blocks and the zero terminator for Buffer.
void GIFLZWCompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer,
                    int32_t BitsPerPixel);
void GIFNONLZWCompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer,
                       int32_t BitsPerPixel);
