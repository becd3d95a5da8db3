/*
 * Keeps the IPTC records of one image as a list of items, each holding a record number, a dataset
 * and its own copy of the bytes, plus an Edited flag that every change sets. It has two
 * serialisations. SaveToStream and LoadFromStream use a private layout of integers in machine byte
 * order, while SaveToStandardBuffer and LoadFromStandardBuffer build and parse the Photoshop
 * image-resource block, whose numbers are big-endian. LoadFromStandardBuffer walks the resources
 * and passes the data of each 0x0404 resource to ReadRecords, which adds items through
 * AddBufferItem. The free functions at the end read and set the UTF-8 declaration held in record
 * 1.
 */
#include "imagecore/ieiptc.h"

#include <algorithm>
#include <cstring>

#include "imagecore/ietext.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char kSignature[] = "Photoshop 3.0";  // written with its terminating zero: 14 bytes
constexpr int32_t kSignatureLen = 14;
constexpr uint16_t kIptcResource = 0x0404;

// Reads n bytes with the most significant first, so with n = 2 the bytes 0x01 0x02 give 258.
uint32_t BigEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Appends the low n bytes of v with the most significant first, the inverse of BigEndian.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// WriteInt and ReadInt use the machine's byte order, so LoadFromStream reads back what
// SaveToStream wrote on a machine of the same order.
void WriteInt(TStream* s, int32_t v) { s->WriteBuffer(&v, 4); }

bool ReadInt(TStream* s, int32_t& v) { return s->Read(&v, 4) == 4; }

}  // namespace

// Every getter and setter that takes an index goes through here, and an out-of-range index throws
// EListError, unlike GetStrings, which returns an empty string.
TIEIPTCInfoList::Item& TIEIPTCInfoList::At(int32_t index) {
    if (index < 0 || index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return Items[size_t(index)];
}

const TIEIPTCInfoList::Item& TIEIPTCInfoList::At(int32_t index) const {
    return const_cast<TIEIPTCInfoList*>(this)->At(index);
}

// Copies BufferLength bytes into the new item, and a length of zero or less copies nothing. It
// returns the index of the new item, which is always the last one.
int32_t TIEIPTCInfoList::AddBufferItem(int32_t RecordNumber, int32_t DataSet, const void* Buffer,
                                       int32_t BufferLength) {
    Item item;
    item.Info = {RecordNumber, DataSet, BufferLength};
    const auto* p = static_cast<const uint8_t*>(Buffer);
    if (BufferLength > 0) item.Data.assign(p, p + BufferLength);
    Items.push_back(std::move(item));
    Edited = true;
    return GetCount() - 1;
}

int32_t TIEIPTCInfoList::AddStringItem(int32_t RecordNumber, int32_t DataSet, const std::string& s) {
    return AddBufferItem(RecordNumber, DataSet, s.data(), int32_t(s.size()));
}

void TIEIPTCInfoList::InsertStringItem(int32_t index, int32_t RecordNumber, int32_t DataSet,
                                       const std::string& s) {
    // An index equal to the count is allowed and appends the item.
    if (index < 0 || index > GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    Item item;
    item.Info = {RecordNumber, DataSet, int32_t(s.size())};
    item.Data.assign(s.begin(), s.end());
    Items.insert(Items.begin() + index, std::move(item));
    Edited = true;
}

std::string TIEIPTCInfoList::GetStrings(int32_t index) const {
    if (index < 0 || index >= GetCount()) return {};
    const auto& d = Items[size_t(index)].Data;
    return std::string(d.begin(), d.end());
}

void TIEIPTCInfoList::SetStrings(int32_t index, const std::string& s) {
    // A bad index throws before anything changes, and Length is kept equal to the new data size.
    Item& item = At(index);
    item.Data.assign(s.begin(), s.end());
    item.Info.Length = int32_t(s.size());
    Edited = true;
}

int32_t TIEIPTCInfoList::GetRecordNumber(int32_t index) const { return At(index).Info.RecordNumber; }
int32_t TIEIPTCInfoList::GetDataSet(int32_t index) const { return At(index).Info.DataSet; }
const uint8_t* TIEIPTCInfoList::GetItemData(int32_t index) const { return At(index).Data.data(); }
int32_t TIEIPTCInfoList::GetItemLength(int32_t index) const { return At(index).Info.Length; }

void TIEIPTCInfoList::SetRecordNumber(int32_t index, int32_t value) {
    At(index).Info.RecordNumber = value;
    Edited = true;
}

void TIEIPTCInfoList::SetDataSet(int32_t index, int32_t value) {
    At(index).Info.DataSet = value;
    Edited = true;
}

int32_t TIEIPTCInfoList::IndexOf(int32_t RecordNumber, int32_t DataSet) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Items[size_t(i)].Info.RecordNumber == RecordNumber && Items[size_t(i)].Info.DataSet == DataSet)
            return i;
    return -1;
}

void TIEIPTCInfoList::DeleteItem(int32_t index) {
    // At is called only for its bounds check, so a bad index throws before erase runs.
    At(index);
    Items.erase(Items.begin() + index);
    Edited = true;
}

void TIEIPTCInfoList::Clear() {
    Items.clear();
    Edited = true;
}

void TIEIPTCInfoList::Assign(const TIEIPTCInfoList* Source) {
    // A null source changes nothing. Assigning the list to itself keeps the items but still marks
    // the list edited.
    if (!Source) return;
    if (Source != this) Items = Source->Items;
    Edited = true;
}

void TIEIPTCInfoList::SaveToStream(TStream* Stream) const {
    // Writes version 0 and the item count, then for each item its record number, dataset and
    // length as 4-byte integers, followed by Length data bytes.
    WriteInt(Stream, 0);
    WriteInt(Stream, GetCount());
    for (const auto& item : Items) {
        WriteInt(Stream, item.Info.RecordNumber);
        WriteInt(Stream, item.Info.DataSet);
        WriteInt(Stream, item.Info.Length);
        Stream->WriteBuffer(item.Data.data(), item.Info.Length);
    }
}

void TIEIPTCInfoList::LoadFromStream(TStream* Stream) {
    Clear();
    int32_t version = 0, count = 0;
    // The version value only moves the stream forward and is not compared with anything.
    if (!ReadInt(Stream, version) || !ReadInt(Stream, count)) return;
    for (int32_t i = 0; i < count; ++i) {
        TIPTCInfo info;
        if (!ReadInt(Stream, info.RecordNumber) || !ReadInt(Stream, info.DataSet) || !ReadInt(Stream, info.Length))
            return;
        // A negative length, or one larger than the bytes left in the stream, ends loading before
        // any buffer is allocated for it.
        const int64_t left = Stream->GetSize() - Stream->GetPosition();
        if (info.Length < 0 || info.Length > left) return;
        std::vector<uint8_t> data(size_t(info.Length));
        Stream->ReadBuffer(data.data(), info.Length);
        AddBufferItem(info.RecordNumber, info.DataSet, data.data(), info.Length);
    }
}

std::vector<uint8_t> TIEIPTCInfoList::SaveToStandardBuffer() const {
    // Begins with the 14-byte signature and a 12-byte resource header: "8BIM", id 0x0404, an empty
    // name padded to two bytes, and a 4-byte size left at zero until the records have been
    // counted.
    std::vector<uint8_t> out(kSignature, kSignature + kSignatureLen);
    const uint8_t resource[] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), resource, resource + sizeof resource);
    uint32_t total = 0;
    for (const auto& item : Items) {
        const TIPTCInfo& info = item.Info;
        if (info.RecordNumber == 2 && info.DataSet == 0) continue;  // the record version is never written
        // Each record is 0x1C, the record number, the dataset, a length and then the data; total
        // counts both headers and data.
        out.push_back(0x1C);
        out.push_back(uint8_t(info.RecordNumber));
        out.push_back(uint8_t(info.DataSet));
        // Lengths up to 0x7FFF use the 2-byte form with a 5-byte header. Longer ones use 0x80 0x04
        // followed by a 4-byte length, a 9-byte header, which ReadRecords reads back.
        if (info.Length <= 0x7FFF) {
            PutBigEndian(out, uint32_t(info.Length), 2);
            total += 5;
        } else {
            out.push_back(0x80);
            out.push_back(0x04);
            PutBigEndian(out, uint32_t(info.Length), 4);
            total += 9;
        }
        out.insert(out.end(), item.Data.begin(), item.Data.end());
        total += uint32_t(info.Length);
    }
    // The size field does not include this pad byte. For example, one 5-byte record 2:5 gives a
    // total of 10 and 14 + 12 + 10 = 36 bytes, so no pad is added.
    if (out.size() % 2) out.push_back(0);
    // The size goes at offset 22 = 14 + 4 + 2 + 2, written big-endian.
    for (int i = 0; i < 4; ++i) out[size_t(22 + i)] = uint8_t(total >> (8 * (3 - i)));
    return out;
}

// Walks the image resources; only the data of resource 0x0404 is read as IPTC records, so that bytes
// of value 0x1C in headers, sizes or other resources are never taken for a record start.
void TIEIPTCInfoList::LoadFromStandardBuffer(const void* Buffer, int32_t BufferLength) {
    // Clear and AddBufferItem both set Edited, and the last line clears it, so a freshly read list
    // reports no edits.
    Clear();
    const auto* b = static_cast<const uint8_t*>(Buffer);
    int64_t pos = 0;
    // Without the signature, the resources are read from the first byte.
    if (BufferLength >= kSignatureLen && std::memcmp(b, kSignature, size_t(kSignatureLen)) == 0) pos = kSignatureLen;
    while (b && pos + 8 <= BufferLength && std::memcmp(b + pos, "8BIM", 4) == 0) {
        const uint16_t id = uint16_t(BigEndian(b + pos + 4, 2));
        const int64_t nameLen = b[pos + 6];
        // The name is a length byte followed by that many characters, rounded up to even. nameLen
        // 0 takes 2 bytes, 3 takes 4 and 4 takes 6.
        int64_t p = pos + 6 + ((nameLen + 2) & ~int64_t(1));  // Pascal name padded to an even length
        if (p + 4 > BufferLength) break;
        const int64_t size = BigEndian(b + p, 4);
        p += 4;
        // A resource that runs past the end is read as far as the buffer goes, and then the walk
        // stops.
        const int64_t available = std::min<int64_t>(size, BufferLength - p);
        if (id == kIptcResource) ReadRecords(b + p, int32_t(available));
        if (size > available) break;
        // Resource data is also padded to even, so a size of 7 moves pos 8 bytes past the start of
        // the data.
        pos = p + size + (size & 1);
    }
    Edited = false;
}

// Records follow one another, each starting with 0x1C; any other byte, or a record running past the
// end, ends the reading. A record whose 5-byte header just fits is read, so an empty last record counts.
void TIEIPTCInfoList::ReadRecords(const uint8_t* p, int32_t len) {
    // Bytes before the first 0x1C are skipped. From there on, any byte other than 0x1C at a record
    // start ends the reading.
    int64_t i = 0;
    while (i < len && p[i] != 0x1C) ++i;
    while (i + 5 <= len && p[i] == 0x1C) {
        const int32_t record = p[i + 1], dataset = p[i + 2];
        int64_t length, data;
        // A set high bit in the length field marks the extended form. Its 4-byte length is read
        // right after the 5-byte header, which is how SaveToStandardBuffer writes it.
        if (p[i + 3] & 0x80) {
            if (i + 9 > len) return;
            length = int32_t(BigEndian(p + i + 5, 4));
            data = i + 9;
        } else {
            length = BigEndian(p + i + 3, 2);
            data = i + 5;
        }
        length = length < 0 ? -length : length;
        // A record whose data would pass len ends the reading, and the records before it are kept.
        if (data + length > len) return;
        AddBufferItem(record, dataset, p + data, int32_t(length));
        i = data + length;
    }
}

namespace {

constexpr int32_t kEnvelope = 1, kCharacterSet = 90, kApplication = 2;
const char kUTF8Declaration[] = "\x1B%G";

// Record 2 holds texts, except its version number (0) and the object preview and its format (200 to 202).
bool IsApplicationText(const TIEIPTCInfoList& List, int32_t i) {
    const int32_t dataSet = List.GetDataSet(i);
    return List.GetRecordNumber(i) == kApplication && dataSet != 0 && (dataSet < 200 || dataSet > 202);
}

} // namespace

bool IPTCDeclaresUTF8(const TIEIPTCInfoList& List) {
    // IndexOf gives -1 when 1:90 is missing, and GetStrings turns -1 into an empty string, so a
    // list without the declaration reads as false.
    return List.GetStrings(List.IndexOf(kEnvelope, kCharacterSet)) == kUTF8Declaration;
}

void IPTCDeclareUTF8(TIEIPTCInfoList& List) {
    // Returning early here stops texts from being converted a second time once the list already
    // declares UTF-8.
    if (IPTCDeclaresUTF8(List)) return;
    for (int32_t i = 0; i < List.GetCount(); ++i)
        if (IsApplicationText(List, i)) List.SetStrings(i, IEDecodeText(List.GetStrings(i)));
    const int32_t index = List.IndexOf(kEnvelope, kCharacterSet);
    // An existing 1:90 with a different value is overwritten in place.
    if (index >= 0) return List.SetStrings(index, kUTF8Declaration);
    // The new item goes after the leading run of items whose record number is 1 or lower. With
    // 1:0, 1:20, 2:5 it lands at index 2, and if the first item is of record 2 it lands at index
    // 0.
    int32_t at = 0;
    while (at < List.GetCount() && List.GetRecordNumber(at) <= kEnvelope)
        ++at;
    List.InsertStringItem(at, kEnvelope, kCharacterSet, kUTF8Declaration);
}
