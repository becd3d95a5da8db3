// CCITT modified Huffman, T.4 (1-D and 2-D) and T.6 row decoders and encoders for bilevel TIFF strips.
// Decoded rows hold 1 for white; the encoders read 1 as black. Pixel 0 is the top bit of byte 0. The
// decoders look run codes up in two code trees (white, black) built when the program starts.
#pragma once

#include <cstdint>

class TStream;

// One modified-Huffman row from bit 0 of InBuf (InSize bytes, never read past); the whole bytes used.
int32_t CCITTHuffmanGetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t InSize, int32_t Width,
                            int32_t FillOrder);
// One T.4 one-dimensional row from BitPos; the bit position after it. Where the data end first, the rest
// of the row stays white.
int32_t _CCITTHuffmanGetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t InSize, int32_t Width,
                             int32_t FillOrder, int32_t BitPos);
// One two-dimensional row (T.4 2-D or T.6) against RefLine from BitPos; the bit position after it.
// RefLine then holds the decoded row.
int32_t CCITT3_2D_GetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t InSize, int32_t Width,
                          uint8_t* RefLine, int32_t BitPos, int32_t FillOrder, bool EOLByteAligned);

// One modified-Huffman row, padded to a byte. A short write sets Aborting.
void CCITTHuffmanPutLine(const uint8_t* Row, int32_t Width, TStream* Stream, bool& Aborting);
// One T.4 1-D row preceded by an EOL, continuing the pending bits. A null Row ends the strip: the pending
// bits are written, zero-padded.
void CCITTHuffmanPutLineG3(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                           int32_t& PendingBits, bool& Aborting);
// One T.4 2-D row (EOL and tag 1 and a 1-D code first, then EOL and tag 0 and 2-D codes). RefLine is
// allocated at the first row; a null Row writes the last EOL and the pending bits and frees RefLine.
void CCITTHuffmanPutLineG32D(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                             int32_t& PendingBits, uint8_t*& RefLine, bool& Aborting);
// One T.6 row against the previous one (all white before the first); a null Row writes the end of the
// block (two EOLs), the pending bits zero-padded, and frees RefLine.
void CCITTHuffmanPutLineG4(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                           int32_t& PendingBits, uint8_t*& RefLine, bool& Aborting);
// The one-dimensional code of a row ORed into BitBuffer (zeroed beforehand) from BitPos, which is
// advanced past it.
void _CCITTHuffmanPutLine(const uint8_t* Row, int32_t Width, uint8_t* BitBuffer, int32_t& BitPos);
