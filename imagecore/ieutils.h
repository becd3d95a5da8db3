// The utilities shared by codecs, processing and the bitmap stores: an integer hash set for colour
// counting, a growable byte buffer, the stream layouts of strings and string lists, a stream that only
// counts, the guarded write that raises the abort flag, 64-bit arithmetic on word pairs, bit and byte
// order, powers, tile copies between raw row buffers and bitmaps, integer geometry for selections,
// CIELAB conversion, tolerant number parsing and a few system queries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagecore/iedefs.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Messages.h"

class TBitmap;
class TComponent;
class TStrings;

// A set of 32-bit keys in 2^bits slots; colliding keys chain.
class THash1 : public TObject {
  public:
    explicit THash1(int32_t Bits_);
    int32_t HashFunc(uint32_t Key) const { return int32_t(Key & uint32_t(SlotCount - 1)); }
    // False when the key is already present.
    bool Insert(uint32_t Key);
    bool KeyPresent(uint32_t Key) const;
    int32_t GetCount() const { return Count; }

  private:
    std::vector<std::vector<uint32_t>> Slots;
    int32_t Bits;
    int32_t SlotCount;
    int32_t Count = 0;
};

// A byte buffer that grows in BlockSize steps and releases memory only when it shrinks by more than one.
class TIEByteArray : public TObject {
  public:
    TIEByteArray();
    void SetSize(int32_t n);
    int32_t GetSize() const { return Size; }
    int32_t GetCapacity() const { return Capacity; }
    int32_t GetBlockSize() const { return BlockSize; }
    uint8_t* GetData() { return Data.data(); }
    void AddByte(uint8_t b);
    void Clear();
    // Reads up to Count bytes from Stream's position onto the end; returns the number read.
    int32_t AppendFromStream(TStream* Stream, int32_t Count);

  private:
    void Reallocate(int32_t NewCapacity, int32_t Keep);

    int32_t Size = 0;
    int32_t Capacity = 0;
    int32_t BlockSize = 8192;
    std::vector<uint8_t> Data;
};

// Stores nothing and counts: writers run against it to learn the size of their output.
class TNulStream : public TStream {
  public:
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    // From the end the position goes Offset bytes back from Size.
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  private:
    int32_t Position = 0;
    int32_t Size = 0;
};

// int32 length (little-endian) then the bytes. Loading never reads past the stream's end: a length
// that is negative or larger than the bytes left is cut to what the stream holds.
void SaveStringToStream(TStream* Stream, const std::string& s);
void LoadStringFromStream(TStream* Stream, std::string& s);
// int32 count then each string; loading clears the list first.
void SaveStringListToStream(TStream* Stream, TStrings* List);
void LoadStringListFromStream(TStream* Stream, TStrings* List);
// Writes Count bytes; a short write sets Aborting (it is never cleared here).
void SafeStreamWrite(TStream* Stream, bool& Aborting, const void* Buffer, int32_t Count);
// The same for a writer that reports through its progress record: a short write sets its abort flag.
void SafeStreamWrite(TStream* Stream, TProgressRec& Progress, const void* Buffer, int32_t Count);

void IEMul64(uint32_t a, uint32_t b, uint32_t& low, uint32_t& high);
// True when the sum overflows 64 bits.
bool IEAdd64(uint32_t alow, uint32_t ahigh, uint32_t blow, uint32_t bhigh, uint32_t& low, uint32_t& high);
bool IEGreater64(uint32_t alow, uint32_t ahigh, uint32_t blow, uint32_t bhigh);

// Little-endian values in file headers.
inline uint16_t IEGetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t IEGetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void IEPutLE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void IEPutLE32(uint8_t* p, uint32_t v) {
    IEPutLE16(p, v);
    IEPutLE16(p + 2, v >> 16);
}

uint16_t IESwapWord(uint16_t w);
uint32_t IESwapDWord(uint32_t i);
void ReverseBitsB(uint8_t& b);
uint32_t ReverseBits(uint32_t& d);

long double IEPower(long double Base, long double Exponent);
long double IEIntPower(long double Base, int32_t Exponent);

// Copies a width x height rectangle between a raw buffer holding its rows bottom-up and a framework
// bitmap of 1, 8 or 24 bits; other depths copy nothing.
void IEBitmapMapXCopy(const void* Buffer, uint32_t BufferRowLen, uint32_t BufferBitCount, TBitmap* Bitmap,
                      uint32_t BufferX, uint32_t BufferRow, uint32_t BitmapX, uint32_t BitmapY,
                      uint32_t Width, uint32_t Height, int32_t Direction);
// Copies a width x height rectangle between a raw buffer holding its rows bottom-up and a bitmap:
// Direction 0 buffer to bitmap, 1 bitmap to buffer, anything else nothing.
void IEBitmapMapXCopyEx(const void* Buffer, uint32_t BufferRowLen, uint32_t BufferBitCount,
                        TIEBaseBitmap* Bitmap, uint32_t BufferX, uint32_t BufferRow, uint32_t BitmapX,
                        uint32_t BitmapY, uint32_t Width, uint32_t Height, int32_t Direction);

bool _InRect(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool _InRectO(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool _RectXRect(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                int32_t by2);
// 2: b inside a; 1: b crosses a with a corner coordinate inside; 0: otherwise.
int32_t _RectPRect(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                   int32_t by2);
int32_t IEFloor(long double x);
double _DistPoint2Point(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double _DistPoint2Line(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// 1,000,000 when the nearest end lies more than 45000 away on an axis.
double _DistPoint2Seg(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double _DistPoint2Polyline(int32_t x, int32_t y, const TPoint* Points, int32_t Count, int32_t OriginX,
                           int32_t OriginY, int32_t OffsetX, int32_t OffsetY, double ScaleX, double ScaleY);
// Snaps (x, y) to a horizontal, vertical or 45-degree edge from the anchor (x0, y0).
void _CastPolySelCC(int32_t x0, int32_t y0, int32_t& x, int32_t& y);

TIELAB IERGB2CIELAB(TRGB Colour);
TRGB IECIELAB2RGB(const TIELAB& Colour);
// Accepts either decimal separator; Default when the text is no number.
long double IEStrToFloatDef(const std::string& Text, long double Default);

// The version tests answer as an NT 5.1 system, the platform family our stand-in layer provides
// everything of: IEIs_Win2000_ME_XP true, IEIs_XP true, IEIs_98 false, always.
bool IEIs_Win2000_ME_XP();
bool IEIs_XP();
bool IEIs_98();
// Low 32 bits of the file's size; -1 when it cannot be opened.
int32_t _getfilesize(const std::string& FileName);
// The window handle of the first windowed control among Component and its owners, when that window
// exists; 0 otherwise.
HWND IEFindHandle(TComponent* Component);

// Caps the readers of large pictures (TIFF, PNG, JPEG 2000) apply before allocating, whatever their data
// would back, and the same in every build, fuzzing included, so that what fuzzing meets is what users
// meet: a side of at most 2^24 pixels, and at most 1 GB for a chunk, a picture or a decoder's samples.
constexpr int64_t IEMaxReaderSide = int64_t(1) << 24;
constexpr int64_t IEMaxReaderBytes = int64_t(1) << 30;

// A reader's guard before it allocates what a header declares: true when a picture of Width x Height at
// BitCount bits a pixel (rows padded to 4 bytes) can come from AvailableBytes of file data expanded at
// most MaxExpansion times. Pictures up to 16 MB always pass, so that small files cut short still load in
// part. No product of declared sizes can overflow here.
bool IEDeclaredSizeFits(int32_t Width, int32_t Height, int32_t BitCount, int64_t AvailableBytes,
                        int64_t MaxExpansion);
// Bytes of a row padded to 4 bytes, in 64 bits so that a declared width can't overflow it.
inline int64_t IERowLen64(int32_t Width, int32_t BitCount) {
    return ((int64_t(Width) * BitCount + 31) / 32) * 4;
}
// Allocates the picture a reader fills; false, with the picture left empty, when its memory or temporary
// file can't be had. Uncleared is for a reader that writes every row or clears the rows it did not
// reach (IEClearRows): a memory-stored TIEBitmap is then not zeroed first.
bool IEAllocateForReading(TIEBaseBitmap* Bitmap, int32_t Width, int32_t Height, TIEPixelFormat Format,
                          bool Uncleared = false);
// Zeroes rows First to Last (none when First > Last): the rows a reader did not reach stay black.
void IEClearRows(TIEBaseBitmap* Bitmap, int32_t First, int32_t Last);

// A stream read through a buffer of its own, so that readers can take a byte at a time. Past the
// stream's end it yields zeros and remembers that the data fell short. It places the stream itself before
// each read, so the stream may be moved by others in between; the stream's position afterwards is
// wherever the last read left it.
class TIEBufferedReader {
  public:
    explicit TIEBufferedReader(TStream* AStream, int32_t BufferSize = 8192);
    // The next byte, or -1 at the end of the stream.
    int32_t Next() {
        if (Pos == Fill && !Refill()) return -1;
        return Buffer[size_t(Pos++)];
    }
    // The next byte, or 0 (and short) at the end of the stream.
    uint8_t Byte() {
        const int32_t c = Next();
        if (c >= 0) return uint8_t(c);
        Short = true;
        return 0;
    }
    // Reads Count bytes; what lies past the end is zeroed and makes the reader short. False when short.
    bool Read(void* Destination, int64_t Count);
    void Skip(int64_t Count);
    // The stream position of the next byte.
    int64_t GetPosition() const { return BufferStart + Pos; }
    void SetPosition(int64_t Position);
    // True once a read went past the end of the stream.
    bool GetShort() const { return Short; }
    int64_t GetSize() const { return Stream->GetSize(); }

  private:
    bool Refill();

    TStream* Stream;
    std::vector<uint8_t> Buffer;
    int64_t BufferStart = 0;
    int32_t Pos = 0;
    int32_t Fill = 0;
    bool Short = false;
};
