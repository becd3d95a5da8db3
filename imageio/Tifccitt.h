// CCITT modified Huffman, T.4 (1-D and 2-D) and T.6 row decoders and encoders for bilevel TIFF strips.
// Decoded rows hold 1 for white; the encoders read 1 as black.
#pragma once

#include <cstdint>

class TStream;

// One modified-Huffman row from bit 0 of InBuf; the whole bytes used.
int32_t CCITTHuffmanGetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t Width, int32_t FillOrder);
// One T.4 one-dimensional row from BitPos; the bit position after it.
int32_t _CCITTHuffmanGetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t Width, int32_t FillOrder,
                             int32_t BitPos);
// One two-dimensional row against RefLine from BitPos; the bit position after it. RefLine then holds the
// decoded row.
int32_t CCITT3_2D_GetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t InSize, int32_t Width,
                          uint8_t* RefLine, int32_t BitPos, int32_t FillOrder, bool EOLByteAligned);

void CCITTHuffmanPutLine(const uint8_t* Row, int32_t Width, TStream* Stream, bool& Aborting);
// A null Row (Width 0) ends the strip, writing the pending bits.
void CCITTHuffmanPutLineG3(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                           int32_t& PendingBits, bool& Aborting);
void CCITTHuffmanPutLineG32D(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                             int32_t& PendingBits, uint8_t*& RefLine, bool& Aborting);
void CCITTHuffmanPutLineG4(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                           int32_t& PendingBits, uint8_t*& RefLine, bool& Aborting);
// The one-dimensional code of a row into BitBuffer from BitPos (advanced past it).
void _CCITTHuffmanPutLine(const uint8_t* Row, int32_t Width, uint8_t* BitBuffer, int32_t& BitPos);
