// The page structure of a TIFF without decoding a picture: counting pages, and copying IFDs with their
// strips or tiles and out-of-line values into a new TIFF (to delete, extract or insert pages), every
// offset rewritten for the new layout and numbers kept in the file's byte order. The EXIF, GPS and
// interoperability IFDs go along; other pointers, whose targets are not copied, are left out.
#include <algorithm>
#include <vector>

#include "imagecore/iedefs.h"
#include "imageio/Tiffilt_internal.h"
#include "platform/rtl/Classes.h"

namespace {

enum : uint16_t { TypeShort = 3, TypeLong = 4, TypeIFD = 13 };

// IFDs that are copied along with the page that points to them.
bool Relocated(uint16_t tag) { return tag == 34665 || tag == 34853 || tag == 40965; }

// Pointers to data that is not copied (sub-IFDs, old-style JPEG streams and tables): they would be stale.
bool Dropped(const TTIFFEntry& e) {
    switch (e.Tag) {
    case 330:
    case 400:
    case 513:
    case 514:
    case 519:
    case 520:
    case 521:
        return true;
    default:
        return e.Type == TypeIFD && !Relocated(e.Tag);
    }
}

// Sub-IFDs inside sub-IFDs are followed this deep at most.
constexpr int32_t MaxNesting = 4;

class TPageCopier {
  public:
    // Out receives a TIFF from its position on; its offsets count from there.
    TPageCopier(TStream* in, int64_t inBase, TStream* out, bool intel)
        : out_(out), outBase_(out->GetPosition()) {
        env_.Stream = in;
        env_.Base = inBase;
        env_.StreamSize = in->GetSize();
        env_.IntelOrder = intel;
    }

    // The 4 header bytes and an empty chain.
    void WriteHeader(const uint8_t header[4]) {
        Put(header, 4);
        link_ = Position();
        const uint8_t zero[4] = {};
        Put(zero, 4);
    }

    // Copies the IFD at Offset of the input and links it into the output's chain.
    void CopyPage(uint32_t offset) {
        visits_ = TIFDVisits();
        const uint32_t ifd = CopyIFD(offset, 0);
        const int64_t end = Position();
        PutLongAt(link_, ifd);
        out_->SetPosition(end);
        link_ = end - 4;
    }

    // Later pages come from In (same byte order).
    void SetInput(TStream* in, int64_t inBase) {
        env_.Stream = in;
        env_.Base = inBase;
        env_.StreamSize = in->GetSize();
    }

  private:
    uint32_t Position() { return uint32_t(out_->GetPosition() - outBase_); }
    void Put(const void* data, int64_t count) {
        if (count > 0) out_->WriteBuffer(data, int32_t(count));
    }
    // Values and IFDs start on a word boundary, as TIFF asks.
    void Align() {
        if (Position() % 2) Put("", 1);
    }
    void PutLongAt(uint32_t at, uint32_t value) {
        uint8_t b[4];
        TIFFPut32(b, value, env_.IntelOrder);
        out_->SetPosition(outBase_ + at);
        Put(b, 4);
    }

    // Count bytes of the input from Offset to the output's position, as far as the input holds them; the
    // bytes copied.
    int64_t CopyRange(int64_t offset, int64_t count) {
        const int64_t start = env_.Base + offset;
        count = std::clamp<int64_t>(std::min(count, env_.StreamSize - start), 0, INT32_MAX);
        if (count == 0) return 0;
        env_.Stream->SetPosition(start);
        return out_->CopyFrom(env_.Stream, count);
    }

    int64_t ValueBytes(const TTIFFEntry& e) const { return int64_t(e.Count) * TIFFTypeSize(e.Type); }

    // The values of a SHORT or LONG array entry.
    std::vector<uint32_t> Values(const TTIFFEntry& e) {
        TTIFFEnv one = env_;
        one.Entries = {e};
        std::vector<int32_t> v;
        TIFFReadArrayIntegers(one, v, e.Tag);
        return std::vector<uint32_t>(v.begin(), v.end());
    }

    // An array written back as SHORT or LONG (LONG when the entry had another type or a value no longer
    // fits a SHORT): in the entry when it fits, else at the output's position.
    void SetValues(TTIFFEntry& e, const std::vector<uint32_t>& values) {
        if (e.Type != TypeShort || std::any_of(values.begin(), values.end(), [](uint32_t v) { return v > 0xFFFF; }))
            e.Type = TypeLong;
        const int32_t size = TIFFTypeSize(e.Type);
        e.Count = uint32_t(values.size());
        std::vector<uint8_t> bytes(std::max<size_t>(values.size() * size_t(size), 4), 0);
        for (size_t i = 0; i < values.size(); ++i)
            if (size == 2)
                TIFFPut16(&bytes[i * 2], uint16_t(values[i]), env_.IntelOrder);
            else
                TIFFPut32(&bytes[i * 4], values[i], env_.IntelOrder);
        if (values.size() * size_t(size) <= 4) {
            std::copy(bytes.begin(), bytes.begin() + 4, e.Value);
        } else {
            Align();
            TIFFPut32(e.Value, Position(), env_.IntelOrder);
            Put(bytes.data(), int64_t(bytes.size()));
        }
    }

    // The strips or tiles: copied, their new offsets and the lengths copied. Without byte counts a strip
    // runs to the next strip's start or to the end of the input.
    void CopyData(TTIFFEntry& offsets, TTIFFEntry* counts) {
        const std::vector<uint32_t> at = Values(offsets);
        std::vector<uint32_t> length = counts ? Values(*counts) : std::vector<uint32_t>();
        std::vector<uint32_t> moved(at.size()), copied(at.size());
        for (size_t k = 0; k < at.size(); ++k) {
            int64_t count = k < length.size() ? int64_t(length[k]) : -1;
            if (count < 0) {
                count = env_.StreamSize - env_.Base - int64_t(at[k]);
                for (uint32_t other : at)
                    if (other > at[k]) count = std::min<int64_t>(count, int64_t(other) - at[k]);
            }
            moved[k] = Position();
            copied[k] = uint32_t(CopyRange(at[k], count));
        }
        SetValues(offsets, moved);
        if (counts) SetValues(*counts, copied);
    }

    // Copies an IFD (with its data and the IFDs it relocates) and writes it, its next link 0; where it lies.
    uint32_t CopyIFD(uint32_t offset, int32_t nesting) {
        TTIFFEnv ifd = env_;
        if (!TIFFLoadIFD(ifd, offset)) ifd.Entries.clear();
        std::vector<TTIFFEntry>& entries = ifd.Entries;
        std::vector<bool> keep(entries.size(), true);
        TTIFFEntry* counts = nullptr;
        for (TTIFFEntry& e : entries)
            if (e.Tag == TagStripByteCounts || e.Tag == TagTileByteCounts) counts = &e;
        bool countsDone = false;
        for (TTIFFEntry& e : entries)
            if (e.Tag == TagStripOffsets || e.Tag == TagTileOffsets) {
                CopyData(e, counts);
                countsDone = counts != nullptr;
            }
        for (size_t i = 0; i < entries.size(); ++i) {
            TTIFFEntry& e = entries[i];
            const uint32_t value = TIFFGet32(e.Value, env_.IntelOrder);
            if (Dropped(e) || (Relocated(e.Tag) && (nesting >= MaxNesting || !visits_.Enter(value)))) {
                keep[i] = false;
            } else if (Relocated(e.Tag)) {
                TIFFPut32(e.Value, CopyIFD(value, nesting + 1), env_.IntelOrder);
            } else if (e.Tag == TagStripOffsets || e.Tag == TagTileOffsets || (&e == counts && countsDone) ||
                       ValueBytes(e) <= 4) {
                continue;
            } else if (env_.Base + int64_t(value) + ValueBytes(e) > env_.StreamSize) {
                keep[i] = false; // a value the input does not hold in full is left out rather than cut short
            } else {
                Align();
                TIFFPut32(e.Value, Position(), env_.IntelOrder);
                CopyRange(value, ValueBytes(e));
            }
        }
        Align();
        const uint32_t at = Position();
        const size_t kept = size_t(std::count(keep.begin(), keep.end(), true));
        std::vector<uint8_t> bytes(2 + kept * 12 + 4, 0);
        TIFFPut16(bytes.data(), uint16_t(kept), env_.IntelOrder);
        uint8_t* p = &bytes[2];
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!keep[i]) continue;
            TIFFPut16(p, entries[i].Tag, env_.IntelOrder);
            TIFFPut16(p + 2, entries[i].Type, env_.IntelOrder);
            TIFFPut32(p + 4, entries[i].Count, env_.IntelOrder);
            std::copy(entries[i].Value, entries[i].Value + 4, p + 8);
            p += 12;
        }
        Put(bytes.data(), int64_t(bytes.size()));
        return at;
    }

    TTIFFEnv env_;
    TStream* out_;
    int64_t outBase_;
    uint32_t link_ = 4;
    TIFDVisits visits_;
};

// The IFD offsets of the main chain of the TIFF whose header lies at Base; false when it is not a TIFF.
bool Chain(TStream* stream, int64_t base, uint8_t header[4], bool& intel, std::vector<uint32_t>& ifds) {
    TTIFFEnv env;
    env.Stream = stream;
    env.Base = base;
    env.StreamSize = stream->GetSize();
    uint8_t h[8];
    if (TIFFReadAt(env, 0, h, 8) != 8 || h[0] != h[1] || (h[0] != 'I' && h[0] != 'M')) return false;
    std::copy(h, h + 4, header);
    intel = env.IntelOrder = h[0] == 'I';
    TIFDVisits visits;
    for (uint32_t offset = TIFFGet32(h + 4, intel); offset != 0 && visits.Enter(offset);) {
        uint8_t count[2], next[4];
        if (TIFFReadAt(env, offset, count, 2) != 2) break;
        ifds.push_back(offset);
        if (TIFFReadAt(env, int64_t(offset) + 2 + int64_t(TIFFGet16(count, intel)) * 12, next, 4) != 4) break;
        offset = TIFFGet32(next, intel);
    }
    return true;
}

} // namespace

int32_t _EnumTIFFImStream(TStream* Stream) {
    int32_t pages = 0;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEMask* noMask = nullptr;
    TIFFReadStream(nullptr, Stream, pages, nullptr, progress, false, noMask, true, true);
    return pages;
}

int32_t _DeleteTIFFImStream(TStream* Stream, int32_t Index) {
    const int64_t start = Stream->GetPosition();
    uint8_t header[4];
    bool intel = true;
    std::vector<uint32_t> ifds;
    if (!Chain(Stream, start, header, intel, ifds)) return 0;
    TMemoryStream rebuilt;
    TPageCopier copier(Stream, start, &rebuilt, intel);
    copier.WriteHeader(header);
    for (size_t i = 0; i < ifds.size(); ++i)
        if (int32_t(i) != Index) copier.CopyPage(ifds[i]);
    Stream->SetSize(start);
    Stream->SetPosition(start);
    rebuilt.SetPosition(0);
    Stream->CopyFrom(&rebuilt, rebuilt.GetSize());
    return int32_t(ifds.size());
}

int32_t _ExtractTIFFImStream(TStream* Source, int32_t Index, TStream* Dest) {
    uint8_t header[4];
    bool intel = true;
    std::vector<uint32_t> ifds;
    if (!Chain(Source, 0, header, intel, ifds)) return 0;
    TPageCopier copier(Source, 0, Dest, intel);
    copier.WriteHeader(header);
    if (Index >= 0 && size_t(Index) < ifds.size()) copier.CopyPage(ifds[size_t(Index)]);
    return Index >= 0 && size_t(Index) < ifds.size() ? 1 : 0;
}

// Files of different byte orders are not merged: the result would mix them under one header.
int32_t _InsertTIFFImStream(TStream* Source, TStream* Inserting, int32_t Index, TStream* Dest) {
    uint8_t header[4], insertedHeader[4];
    bool intel = true, insertedIntel = true;
    std::vector<uint32_t> ifds, inserted;
    if (!Chain(Source, 0, header, intel, ifds) ||
        !Chain(Inserting, 0, insertedHeader, insertedIntel, inserted) || intel != insertedIntel)
        return 0;
    TPageCopier copier(Source, 0, Dest, intel);
    copier.WriteHeader(header);
    auto insert = [&] {
        copier.SetInput(Inserting, 0);
        for (uint32_t ifd : inserted)
            copier.CopyPage(ifd);
        copier.SetInput(Source, 0);
    };
    for (size_t i = 0; i < ifds.size(); ++i) {
        if (int32_t(i) == Index) insert();
        copier.CopyPage(ifds[i]);
    }
    if (size_t(Index) == ifds.size() && Index >= 0) insert();
    return int32_t(ifds.size() + (Index >= 0 && size_t(Index) <= ifds.size() ? inserted.size() : 0));
}
