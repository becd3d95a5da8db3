// Streams, lists, string lists and threads of the runtime.
#pragma once

#include <cstdint>

#include "platform/rtl/System.h"

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };
constexpr uint16_t soFromBeginning = 0;
constexpr uint16_t soFromCurrent = 1;
constexpr uint16_t soFromEnd = 2;

// A sequence of bytes with a position. Read and Write move as far as they can and return the count;
// ReadBuffer and WriteBuffer raise EReadError / EWriteError when the full count can't be moved.
class TStream : public TObject {
public:
    virtual int32_t Read(void* Buffer, int32_t Count) = 0;
    virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    int64_t GetPosition();
    void SetPosition(int64_t Pos);
    virtual int64_t GetSize();
    virtual void SetSize(int64_t NewSize);

    void ReadBuffer(void* Buffer, int32_t Count);
    void WriteBuffer(const void* Buffer, int32_t Count);
    // Copies Count bytes from Source's position (Count 0: all of Source, from its start).
    int64_t CopyFrom(TStream* Source, int64_t Count);
};
