/*
 * Holds a list of markers as two parallel vectors, Types and Data, which are kept the same length
 * and in the same order. Each payload is a memory-stream copy owned by the list. Every indexed
 * accessor checks the index through Check and throws EListError when it is out of range.
 * SaveToStream and LoadFromStream write and read a version byte and a count, then for each marker
 * a type byte, a 4-byte length and the payload, with integers in machine byte order.
 */
#include "imagecore/iemarkers.h"

#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

TIEMarkerList::TIEMarkerList() = default;

TIEMarkerList::~TIEMarkerList() = default;

void TIEMarkerList::Check(int32_t Index) const {
    if (Index < 0 || Index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Lengths are 16-bit, so a marker holds at most 65535 bytes. The copy is rewound so that it reads
// from the start.
std::unique_ptr<TMemoryStream> TIEMarkerList::Copy(const void* Data, uint16_t Length) {
    auto s = std::make_unique<TMemoryStream>();
    s->WriteBuffer(Data, Length);
    s->SetPosition(0);
    return s;
}

uint8_t TIEMarkerList::GetMarkerType(int32_t Index) const {
    Check(Index);
    return Types[size_t(Index)];
}

int32_t TIEMarkerList::GetMarkerLength(int32_t Index) const {
    Check(Index);
    return int32_t(Data[size_t(Index)]->GetSize());
}

void* TIEMarkerList::GetMarkerData(int32_t Index) const {
    Check(Index);
    return Data[size_t(Index)]->GetMemory();
}

// Rewinds the stream on each call. The list keeps ownership, and the pointer stays valid until
// that marker is set or deleted, or the list is cleared.
TMemoryStream* TIEMarkerList::GetMarkerStream(int32_t Index) const {
    Check(Index);
    Data[size_t(Index)]->SetPosition(0);
    return Data[size_t(Index)].get();
}

// Returns the first marker of that type, or -1 if there is none.
int32_t TIEMarkerList::IndexOf(uint8_t MarkerType) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Types[size_t(i)] == MarkerType) return i;
    return -1;
}

int32_t TIEMarkerList::AddMarker(uint8_t MarkerType, const void* Data_, uint16_t Length) {
    Data.push_back(Copy(Data_, Length));
    Types.push_back(MarkerType);
    return GetCount() - 1;
}

void TIEMarkerList::SetMarker(int32_t Index, uint8_t MarkerType, const void* Data_, uint16_t Length) {
    Check(Index);
    Data[size_t(Index)] = Copy(Data_, Length);
    Types[size_t(Index)] = MarkerType;
}

// Takes the data before the type, the reverse of AddMarker and SetMarker. Index may equal the
// count, which appends the marker.
void TIEMarkerList::InsertMarker(int32_t Index, const void* Data_, uint8_t MarkerType, uint16_t Length) {
    if (Index < 0 || Index > GetCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    Data.insert(Data.begin() + Index, Copy(Data_, Length));
    Types.insert(Types.begin() + Index, MarkerType);
}

void TIEMarkerList::DeleteMarker(int32_t Index) {
    Check(Index);
    Data.erase(Data.begin() + Index);
    Types.erase(Types.begin() + Index);
}

void TIEMarkerList::Clear() {
    Data.clear();
    Types.clear();
}

void TIEMarkerList::Assign(const TIEMarkerList* Source) {
    // Assigning null or the list itself changes nothing.
    if (!Source || Source == this) return;
    Clear();
    for (int32_t i = 0; i < Source->GetCount(); ++i)
        AddMarker(Source->Types[size_t(i)], Source->Data[size_t(i)]->GetMemory(),
                  uint16_t(Source->Data[size_t(i)]->GetSize()));
}

void TIEMarkerList::SaveToStream(TStream* Stream) const {
    const uint8_t version = 0;
    const int32_t count = GetCount();
    Stream->WriteBuffer(&version, 1);
    Stream->WriteBuffer(&count, 4);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = int32_t(Data[size_t(i)]->GetSize());
        Stream->WriteBuffer(&Types[size_t(i)], 1);
        Stream->WriteBuffer(&length, 4);
        Stream->WriteBuffer(Data[size_t(i)]->GetMemory(), length);
    }
}

void TIEMarkerList::LoadFromStream(TStream* Stream) {
    Clear();
    uint8_t version = 0;
    int32_t count = 0;
    if (Stream->Read(&version, 1) != 1 || Stream->Read(&count, 4) != 4) return;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        int32_t length = 0;
        if (Stream->Read(&type, 1) != 1 || Stream->Read(&length, 4) != 4) return;
        // Lengths above 0xFFFF are rejected as well, so the cast to uint16_t below is exact.
        if (length < 0 || length > 0xFFFF || length > Stream->GetSize() - Stream->GetPosition()) return;
        // One spare byte keeps data() pointing at allocated storage even when the length is zero.
        std::vector<uint8_t> payload(size_t(length) + 1);
        if (Stream->Read(payload.data(), length) != length) return;
        AddMarker(type, payload.data(), uint16_t(length));
    }
}
