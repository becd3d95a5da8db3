// Data hidden in the lowest bits of a 24-bit picture's colour bytes, and read back. The layout is a
// stored format: the first 3 x width - 2 colour bytes of each row, top row first, carry the message
// (four zero bytes, the data length as a little-endian int32, the data), each message byte in eight
// carrier bytes, least significant bit first.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "imagecore/ieutils.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"

using namespace imageview::proc;

namespace {

constexpr int32_t kHeaderSize = 8;

// Walks the carrier bytes of a picture in their order.
class TCarrier {
  public:
    explicit TCarrier(TBitmap* Bitmap)
        : Bitmap(Bitmap), PerRow(std::max<int64_t>(3 * int64_t(Bitmap->GetWidth()) - 2, 0)),
          Height(Bitmap->GetHeight()) {}

    // The number of whole bytes the picture carries.
    int64_t Capacity() const { return Height * PerRow / 8; }

    bool ReadByte(uint8_t& Value) {
        Value = 0;
        for (int32_t k = 0; k < 8; ++k) {
            const uint8_t* p = Next();
            if (!p) return false;
            Value = uint8_t(Value | (*p & 1) << k);
        }
        return true;
    }

    // A byte whose lowest bit must change moves up by one, except 255, which becomes 254.
    bool WriteByte(uint8_t Value) {
        for (int32_t k = 0; k < 8; ++k) {
            uint8_t* p = Next();
            if (!p) return false;
            const int32_t bit = (Value >> k) & 1;
            if ((*p & 1) != bit) *p = *p == 255 ? 254 : uint8_t(*p + 1);
        }
        return true;
    }

  private:
    uint8_t* Next() {
        if (Offset == PerRow) {
            ++Row;
            Offset = 0;
            Line = nullptr;
        }
        if (PerRow == 0 || Row >= Height) return nullptr;
        if (!Line) Line = RowBytes(Bitmap, Row);
        return Line + Offset++;
    }

    TBitmap* Bitmap;
    int64_t PerRow;
    int64_t Height;
    int32_t Row = 0;
    int64_t Offset = 0;
    uint8_t* Line = nullptr;
};

// The data length of the picture's message; 0 when the header is not one this layout writes (a
// picture that holds no message, or a length the picture could not carry).
int32_t ReadHeader(TCarrier& Carrier, int32_t Space) {
    uint8_t header[kHeaderSize];
    for (uint8_t& b : header)
        if (!Carrier.ReadByte(b)) return 0;
    const auto length = int32_t(IEGetLE32(header + 4));
    if (IEGetLE32(header) != 0 || length < 0 || length > Space) return 0;
    return length;
}

} // namespace

int32_t TDarurIdProc::GetHiddenDataSpace() {
    if (!Is24(FIEBitmap)) return 0;
    const int64_t space = TCarrier(FIEBitmap).Capacity() - kHeaderSize;
    return int32_t(std::clamp<int64_t>(space, 0, std::numeric_limits<int32_t>::max()));
}

// A message larger than the space is refused whole: written in part it would claim a length that its
// picture does not hold.
int32_t TDarurIdProc::WriteHiddenData(const void* Data, int32_t Size) {
    if (!Is24(FIEBitmap) || Size < 0 || Size > GetHiddenDataSpace() || (Size > 0 && !Data)) return 0;
    if (FAutoUndo) SaveUndoCaptioned("WriteHiddenData");
    uint8_t header[kHeaderSize] = {};
    IEPutLE32(header + 4, uint32_t(Size));
    TCarrier carrier(FIEBitmap);
    for (uint8_t b : header)
        carrier.WriteByte(b);
    for (int32_t i = 0; i < Size; ++i)
        carrier.WriteByte(static_cast<const uint8_t*>(Data)[i]);
    Update();
    return Size;
}

int32_t TDarurIdProc::ReadHiddenData(void* Data, int32_t Size) {
    if (!Is24(FIEBitmap)) return 0;
    TCarrier carrier(FIEBitmap);
    const int32_t length = ReadHeader(carrier, GetHiddenDataSpace());
    const int32_t wanted = Data ? std::clamp(Size, 0, length) : 0;
    for (int32_t i = 0; i < wanted; ++i)
        carrier.ReadByte(static_cast<uint8_t*>(Data)[i]);
    return length;
}

void TDarurIdProc::WriteHiddenText(const std::string& Text) {
    if (Text.size() <= size_t(std::numeric_limits<int32_t>::max()))
        WriteHiddenData(Text.data(), int32_t(Text.size()));
}

std::string TDarurIdProc::ReadHiddenText() {
    const int32_t length = ReadHiddenData(nullptr, 0);
    if (length <= 0) return {};
    std::string text(size_t(length), '\0');
    ReadHiddenData(text.data(), length);
    return text;
}
