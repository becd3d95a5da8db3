// The JPEG marker segments (comments and APP0 to APP15) that the JPEG reader keeps from a file so that
// the writer can put them into the next JPEG unchanged. Each image-parameters object owns one list;
// the parameters file stores it in its own stream form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/System.h"

class TStream;
class TMemoryStream;

class TIEMarkerList : public TObject {
public:
    TIEMarkerList();
    ~TIEMarkerList() override;
    TIEMarkerList(const TIEMarkerList&) = delete;
    TIEMarkerList& operator=(const TIEMarkerList&) = delete;

    int32_t GetCount() const { return int32_t(Types.size()); }
    // Indices outside 0..GetCount() - 1 raise EListError.
    uint8_t GetMarkerType(int32_t Index) const;
    int32_t GetMarkerLength(int32_t Index) const;
    // The payload (valid until the marker is changed or removed).
    void* GetMarkerData(int32_t Index) const;
    // The payload's stream, positioned at 0.
    TMemoryStream* GetMarkerStream(int32_t Index) const;
    // First marker of that type; -1 when none.
    int32_t IndexOf(uint8_t MarkerType) const;

    // Payloads are copied; a JPEG segment carries at most 65,535 of them, hence the 16-bit length.
    int32_t AddMarker(uint8_t MarkerType, const void* Data, uint16_t Length);
    void SetMarker(int32_t Index, uint8_t MarkerType, const void* Data, uint16_t Length);
    void InsertMarker(int32_t Index, const void* Data, uint8_t MarkerType, uint16_t Length);
    void DeleteMarker(int32_t Index);
    void Clear();
    void Assign(const TIEMarkerList* Source);

    // Version byte 0, int32 count, then per marker its type, int32 length and payload.
    void SaveToStream(TStream* Stream) const;
    // Reads what the stream holds; a stream that ends early, or a length that is negative, beyond the
    // bytes left or beyond 16 bits, ends the reading with the markers read so far.
    void LoadFromStream(TStream* Stream);

private:
    void Check(int32_t Index) const;
    static std::unique_ptr<TMemoryStream> Copy(const void* Data, uint16_t Length);

    std::vector<std::unique_ptr<TMemoryStream>> Data;
    std::vector<uint8_t> Types;
};
