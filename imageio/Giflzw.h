// The GIF variable-length LZW decoder and encoder (the procedures the application installs into the GIF
// codec hooks) and a run-length encoder that writes a valid GIF code stream.
#pragma once

#include <cstdint>

class TStream;

// Height x Width indices into Buffer (display order). On failure the stream is put back where it was.
void GIFLZWDecompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer);
// The code-size byte, the data sub-blocks and the zero terminator for Buffer.
void GIFLZWCompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer,
                    int32_t BitsPerPixel);
void GIFNONLZWCompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer,
                       int32_t BitsPerPixel);
