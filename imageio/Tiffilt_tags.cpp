// The tag environment of one IFD: the walk along the IFD chain, the tag functions that read values in
// the file's byte order (never past the stream's end), and the tag reader object over them.
#include <algorithm>

#include "imageio/Tiffilt_internal.h"
#include "platform/rtl/Classes.h"

namespace {

// TIFF field type codes for SHORT, LONG and signed SHORT, the only integer types the indexed and
// array readers accept.
constexpr uint16_t TypeShort = 3, TypeLong = 4, TypeSShort = 8;

const TTIFFEntry* Find(const TTIFFEnv& Env, uint16_t Tag) {
    const int32_t i = TIFFFindTAG(Tag, Env);
    return i < 0 ? nullptr : &Env.Entries[size_t(i)];
}

int64_t ValueBytes(const TTIFFEntry& e) { return int64_t(e.Count) * TIFFTypeSize(e.Type); }

// Count bytes of the entry's value: from the entry itself when the value fits there, else from its offset.
std::string ValueBytesOf(const TTIFFEnv& Env, const TTIFFEntry& e, int64_t Count) {
    // Count is a byte count. A value of four bytes or fewer is cut from the entry's own Value
    // field, so a 3-byte ASCII value returns those 3 bytes and never more than 4.
    if (ValueBytes(e) <= 4)
        return std::string(reinterpret_cast<const char*>(e.Value), size_t(std::min<int64_t>(Count, 4)));
    const int64_t offset = TIFFGet32(e.Value, Env.IntelOrder);
    // The bytes left between the value's absolute position and the stream's end; an offset past
    // the end gives 0, not a negative size.
    const int64_t available = std::max<int64_t>(Env.StreamSize - (Env.Base + offset), 0);
    // Capped at INT32_MAX as well, because TIFFReadAt takes an int32_t count.
    std::string s(size_t(std::min({Count, available, int64_t(INT32_MAX)})), '\0');
    // Shrinks to what was actually read, so a value running past the stream's end comes back
    // shorter instead of padded.
    s.resize(size_t(TIFFReadAt(Env, offset, s.data(), int32_t(s.size()))));
    return s;
}

} // namespace

int32_t TIFFTypeSize(uint16_t Type) {
    // Byte size per TIFF field type; type 0 and any type beyond the table give 0, so their values
    // count as zero bytes.
    static const int32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return Type < std::size(sizes) ? sizes[Type] : 0;
}

// Offset counts from Env.Base. The result is the number of bytes read: 0 for a non-positive count
// or a position outside the stream. With StreamSize 100, a position of 96 and Count 8, only 4
// bytes are read.
int32_t TIFFReadAt(const TTIFFEnv& Env, int64_t Offset, void* Buffer, int32_t Count) {
    const int64_t pos = Env.Base + Offset;
    if (Count <= 0 || pos < 0 || pos >= Env.StreamSize) return 0;
    Count = int32_t(std::min<int64_t>(Count, Env.StreamSize - pos));
    Env.Stream->SetPosition(pos);
    return Env.Stream->Read(Buffer, Count);
}

// Linear search, so with duplicate tags the first entry wins; -1 when absent.
int32_t TIFFFindTAG(uint16_t Tag, const TTIFFEnv& Env) {
    for (size_t i = 0; i < Env.Entries.size(); ++i)
        if (Env.Entries[i].Tag == Tag) return int32_t(i);
    return -1;
}

// The element count, not bytes, clamped to INT32_MAX; an absent tag and a zero count both give 0.
int32_t TIFFGetDataLength(const TTIFFEnv& Env, uint16_t Tag) {
    const TTIFFEntry* e = Find(Env, Tag);
    return e ? int32_t(std::min<uint32_t>(e->Count, INT32_MAX)) : 0;
}

// Reads only the first value, straight from the entry's Value field.
int32_t TIFFReadSingleValDef(const TTIFFEnv& Env, uint16_t Tag, int32_t Default) {
    const TTIFFEntry* e = Find(Env, Tag);
    if (!e) return Default;
    switch (TIFFTypeSize(e->Type)) {
    case 1:
        return e->Value[0];
    case 2:
        // A signed SHORT is sign-extended, so 0xFFFF gives -1; an unsigned SHORT gives 65535.
        return e->Type == TypeSShort ? int16_t(TIFFGet16(e->Value, Env.IntelOrder))
                                     : TIFFGet16(e->Value, Env.IntelOrder);
    default:
        // Every other size, unknown types included, reads the four Value bytes as one 32-bit
        // number.
        return int32_t(TIFFGet32(e->Value, Env.IntelOrder));
    }
}

// A rational is 8 bytes, more than fits in an entry, so it is always read through the offset in
// Value at Index × 8.
double TIFFReadRationalIndex(const TTIFFEnv& Env, uint16_t Tag, int32_t Index) {
    const TTIFFEntry* e = Find(Env, Tag);
    // A negative index or one at or past Count gives 0.
    if (!e || Index < 0 || uint32_t(Index) >= e->Count) return 0;
    uint8_t v[8];
    if (TIFFReadAt(Env, int64_t(TIFFGet32(e->Value, Env.IntelOrder)) + int64_t(Index) * 8, v, 8) != 8)
        return 0;
    const int32_t numerator = int32_t(TIFFGet32(v, Env.IntelOrder));
    const int32_t denominator = int32_t(TIFFGet32(v + 4, Env.IntelOrder));
    // Both halves are read as signed; a zero denominator is taken as 1, so 5/0 yields 5.0.
    return double(numerator) / double(denominator == 0 ? 1 : denominator);
}

double TIFFReadSingleRational(const TTIFFEnv& Env, uint16_t Tag) {
    return TIFFReadRationalIndex(Env, Tag, 0);
}

int32_t TIFFReadIndexValN(const TTIFFEnv& Env, uint16_t Tag, int32_t Index) {
    const TTIFFEntry* e = Find(Env, Tag);
    // Only SHORT and LONG entries are read; any other type or an out-of-range index gives 0.
    if (!e || (e->Type != TypeShort && e->Type != TypeLong) || Index < 0 || uint32_t(Index) >= e->Count)
        return 0;
    const int32_t size = TIFFTypeSize(e->Type);
    uint8_t v[4] = {};
    // A value that fits in the entry is indexed inside Value: for two SHORTs, index 1 copies
    // Value[2..3].
    if (ValueBytes(*e) <= 4)
        std::copy(e->Value + Index * size, e->Value + (Index + 1) * size, v);
    else if (TIFFReadAt(Env, int64_t(TIFFGet32(e->Value, Env.IntelOrder)) + int64_t(Index) * size, v, size) !=
             size)
        return 0;
    // Here a SHORT is unsigned, so 0xFFFF gives 65535.
    return size == 2 ? TIFFGet16(v, Env.IntelOrder) : int32_t(TIFFGet32(v, Env.IntelOrder));
}

int32_t TIFFReadArrayIntegers(const TTIFFEnv& Env, std::vector<int32_t>& Values, uint16_t Tag) {
    // Cleared first, so a missing tag or a wrong type leaves an empty vector and returns 0.
    Values.clear();
    const TTIFFEntry* e = Find(Env, Tag);
    if (!e || (e->Type != TypeShort && e->Type != TypeLong)) return 0;
    const int32_t size = TIFFTypeSize(e->Type);
    const std::string bytes = ValueBytesOf(Env, *e, ValueBytes(*e));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // A trailing partial element is dropped: 5 bytes of SHORT data give 2 values.
    Values.resize(bytes.size() / size_t(size));
    for (size_t i = 0; i < Values.size(); ++i, p += size)
        Values[i] = size == 2 ? TIFFGet16(p, Env.IntelOrder) : int32_t(TIFFGet32(p, Env.IntelOrder));
    return int32_t(Values.size());
}

std::vector<uint8_t> TIFFReadRawData(const TTIFFEnv& Env, uint16_t Tag) {
    const TTIFFEntry* e = Find(Env, Tag);
    if (!e) return {};
    const std::string bytes = ValueBytesOf(Env, *e, e->Count);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string TIFFReadString(const TTIFFEnv& Env, uint16_t Tag) {
    const TTIFFEntry* e = Find(Env, Tag);
    if (!e) return {};
    std::string s = ValueBytesOf(Env, *e, e->Count);
    // Only trailing NULs are removed; embedded ones stay in the string.
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

std::string TIFFReadMiniString(const TTIFFEnv& Env, uint16_t Tag) {
    const TTIFFEntry* e = Find(Env, Tag);
    if (!e) return {};
    // Takes up to four bytes directly from the Value field without following an offset.
    return std::string(reinterpret_cast<const char*>(e->Value), std::min<uint32_t>(e->Count, 4));
}

namespace {

std::vector<TTIFFEntry> ReadEntries(const TTIFFEnv& Env, uint32_t Offset, int32_t Count) {
    std::vector<uint8_t> raw(size_t(Count) * 12);
    // Entries are 12 bytes each and start after the 2-byte count. A read cut short by the stream's
    // end is rounded down to whole entries, so fewer entries than declared may come back.
    raw.resize(size_t(TIFFReadAt(Env, int64_t(Offset) + 2, raw.data(), int32_t(raw.size()))) / 12 * 12);
    std::vector<TTIFFEntry> entries(raw.size() / 12);
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint8_t* r = &raw[i * 12];
        entries[i].Tag = TIFFGet16(r, Env.IntelOrder);
        entries[i].Type = TIFFGet16(r + 2, Env.IntelOrder);
        entries[i].Count = TIFFGet32(r + 4, Env.IntelOrder);
        // The four value bytes are kept in file order; the readers decode them later using
        // Env.IntelOrder.
        std::copy(r + 8, r + 12, entries[i].Value);
    }
    return entries;
}

} // namespace

// Fails only when the entry count can't be read; the entry list may still be shorter than
// declared.
bool TIFFLoadIFD(TTIFFEnv& Env, uint32_t Offset) {
    uint8_t count[2];
    if (TIFFReadAt(Env, Offset, count, 2) != 2) return false;
    Env.Entries = ReadEntries(Env, Offset, TIFFGet16(count, Env.IntelOrder));
    return true;
}

bool TIFFWalkChain(TTIFFEnv& Env, int64_t HeaderPos, int32_t Index, int32_t& Pages, bool& Found) {
    Pages = 0;
    Found = false;
    Env.Entries.clear();
    Env.CutOff = false;
    uint8_t header[8];
    Env.Stream->SetPosition(HeaderPos);
    // The header must start with "II" or "MM"; bytes 2 and 3 are not checked. A bad header is the
    // only false result.
    if (Env.Stream->Read(header, 8) != 8 || header[0] != header[1] || (header[0] != 'I' && header[0] != 'M'))
        return false;
    Env.IntelOrder = header[0] == 'I';
    TIFDVisits visits;
    uint32_t offset = TIFFGet32(header + 4, Env.IntelOrder);
    // The walk ends at a zero link, at an offset visits refuses, or at an unreadable count or
    // link. It continues past the chosen page so that Pages counts the whole chain.
    while (offset != 0 && visits.Enter(offset)) {
        uint8_t count[2];
        if (TIFFReadAt(Env, offset, count, 2) != 2) break;
        const int32_t entries = TIFFGet16(count, Env.IntelOrder);
        if (Pages == Index) {
            Env.Entries = ReadEntries(Env, offset, entries);
            // CutOff marks the chosen IFD as truncated by the stream's end.
            Env.CutOff = Env.Entries.size() < size_t(entries);
            Found = true;
        }
        ++Pages;
        uint8_t next[4];
        // The next link follows the entries: an IFD at 8 with 10 entries has its link at 8 + 2 +
        // 120 = 130.
        if (TIFFReadAt(Env, int64_t(offset) + 2 + int64_t(entries) * 12, next, 4) != 4) break;
        offset = TIFFGet32(next, Env.IntelOrder);
    }
    return true;
}

bool TIFFLoadTags(TStream* Stream, int32_t& ImageCount, int32_t Index, TTIFFEnv& Env) {
    // A full reset, so entries from an earlier load never survive a failed one.
    Env = TTIFFEnv{};
    Env.Stream = Stream;
    Env.StreamSize = Stream->GetSize();
    bool found = false;
    ImageCount = 0;
    // The chain is walked from the stream's current position, which must be at the TIFF header.
    // ImageCount is set even when Index is never reached.
    TIFFWalkChain(Env, Stream->GetPosition(), Index, ImageCount, found);
    return found;
}

void TIFFFreeTags(TTIFFEnv& Env) {
    Env.Entries.clear();
    Env.Entries.shrink_to_fit();
}

// --- TIETifTagsReader ----------------------------------------------------------------------------------

TIETifTagsReader::TIETifTagsReader(const std::string& FileName, int32_t ImageIndex)
    : fOwnedStream(std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite)),
      fStream(fOwnedStream.get()) {
    // The result is ignored: a missing page leaves no entries, and every getter then returns its
    // empty or zero default.
    TIFFLoadTags(fStream, fImageCount, ImageIndex, fEnv);
}

TIETifTagsReader::TIETifTagsReader(TStream* Stream, int32_t ImageIndex) : fStream(Stream) {
    // Getters read values through this stream, so it must stay valid for the reader's lifetime.
    TIFFLoadTags(fStream, fImageCount, ImageIndex, fEnv);
}

TIETifTagsReader::~TIETifTagsReader() { TIFFFreeTags(fEnv); }

// The tag is truncated to 16 bits, so 65536 + 256 looks up tag 256.
int32_t TIETifTagsReader::GetInteger(int32_t Tag) { return TIFFReadSingleValDef(fEnv, uint16_t(Tag), 0); }
int32_t TIETifTagsReader::GetIntegerIndexed(int32_t Tag, int32_t Index) {
    return TIFFReadIndexValN(fEnv, uint16_t(Tag), Index);
}
int32_t TIETifTagsReader::GetIntegerArray(int32_t Tag, std::vector<int32_t>& Values) {
    return TIFFReadArrayIntegers(fEnv, Values, uint16_t(Tag));
}
double TIETifTagsReader::GetRational(int32_t Tag) { return TIFFReadSingleRational(fEnv, uint16_t(Tag)); }
double TIETifTagsReader::GetRationalIndexed(int32_t Tag, int32_t Index) {
    return TIFFReadRationalIndex(fEnv, uint16_t(Tag), Index);
}
std::string TIETifTagsReader::GetString(int32_t Tag) { return TIFFReadString(fEnv, uint16_t(Tag)); }
std::string TIETifTagsReader::GetMiniString(int32_t Tag) { return TIFFReadMiniString(fEnv, uint16_t(Tag)); }
std::vector<uint8_t> TIETifTagsReader::GetRawData(int32_t Tag) {
    return TIFFReadRawData(fEnv, uint16_t(Tag));
}
int32_t TIETifTagsReader::TagLength(int32_t Tag) { return TIFFGetDataLength(fEnv, uint16_t(Tag)); }
bool TIETifTagsReader::TagExists(int32_t Tag) { return TIFFFindTAG(uint16_t(Tag), fEnv) >= 0; }
