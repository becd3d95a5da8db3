// Description edits of TIFF files in place: one page's ImageDescription entry gets the new text and every
// other byte of the file stays as it was, so that tags, metadata, strips, tiles and pages the codec does
// not know survive. Numbers are read and written in the file's byte order.
#include <cstring>
#include <string>

#include "imageio/Tiffilt_internal.h"
#include "platform/rtl/Classes.h"

namespace {

constexpr uint16_t TypeAscii = 2;
constexpr int64_t kEntry = 12;

class TDescriptionEdit {
  public:
    TDescriptionEdit(TMemoryStream& AFile, const std::string& Text)
        : File(AFile), Value(Text.substr(0, Text.find('\0')) + '\0') {}

    bool Run(int32_t Page) {
        if (!FindPage(Page)) return false;
        // Offsets are 32-bit: room for a new directory and the text, both word-aligned.
        if (File.GetSize() + 2 + kEntry * (Count + 1) + 4 + int64_t(Value.size()) + 2 > int64_t(UINT32_MAX))
            return false;
        for (int64_t entry = IFD + 2; entry < IFD + 2 + kEntry * Count; entry += kEntry)
            if (Get16(entry) == TagImageDescription) {
                PutInEntry(entry);
                return true;
            }
        return AddEntry();
    }

  private:
    uint8_t* At(int64_t Offset) { return static_cast<uint8_t*>(File.GetMemory()) + Offset; }
    uint32_t Get16(int64_t Offset) { return TIFFGet16(At(Offset), Intel); }
    uint32_t Get32(int64_t Offset) { return TIFFGet32(At(Offset), Intel); }

    // Walks the chain of directories from the header to the page's; each one on the way must lie whole in
    // the file, and the chain must not come back on itself.
    bool FindPage(int32_t Page) {
        const int64_t size = File.GetSize();
        if (size < 8) return false;
        const uint8_t* h = At(0);
        if (h[0] != h[1] || (h[0] != 'I' && h[0] != 'M')) return false;
        Intel = h[0] == 'I';
        if (Get16(2) != 42) return false;
        TIFDVisits visits;
        Link = 4;
        for (int32_t page = 0;; ++page) {
            IFD = Get32(Link);
            if (IFD == 0 || !visits.Enter(uint32_t(IFD)) || IFD + 2 > size) return false;
            Count = Get16(IFD);
            if (IFD + 2 + kEntry * Count + 4 > size) return false;
            if (page == Page) return true;
            Link = IFD + 2 + kEntry * Count;
        }
    }

    // Bytes added at the end of the file, on a word boundary as TIFF asks; their offset.
    int64_t Append(const std::string& Bytes) {
        File.Seek(0, soEnd);
        if (File.GetSize() % 2) File.WriteBuffer("", 1);
        const int64_t at = File.GetSize();
        File.WriteBuffer(Bytes.data(), int32_t(Bytes.size()));
        return at;
    }

    // The text goes into the entry's own value field when it fits there, over the old text when that is
    // long enough (the rest of it cleared), else at the end of the file. Old text that claims to lie in the
    // header or in the page's own directory is not written over.
    void PutInEntry(int64_t Entry) {
        const int64_t old = int64_t(Get32(Entry + 4)) * TIFFTypeSize(uint16_t(Get16(Entry + 2)));
        const int64_t oldAt = Get32(Entry + 8);
        const int64_t length = int64_t(Value.size());
        const bool oldPlaceFree = oldAt >= 8 && oldAt + old <= File.GetSize() &&
                                  (oldAt + old <= IFD || oldAt >= IFD + 2 + kEntry * Count + 4);
        TIFFPut16(At(Entry + 2), TypeAscii, Intel);
        TIFFPut32(At(Entry + 4), uint32_t(length), Intel);
        if (length <= 4) {
            std::memset(At(Entry + 8), 0, 4);
            std::memcpy(At(Entry + 8), Value.data(), size_t(length));
        } else if (old > 4 && length <= old && oldPlaceFree) {
            std::memcpy(At(oldAt), Value.data(), size_t(length));
            std::memset(At(oldAt + length), 0, size_t(old - length));
        } else {
            const int64_t at = Append(Value);
            TIFFPut32(At(Entry + 8), uint32_t(at), Intel);
        }
    }

    // A page without the tag gets its directory anew at the end of the file, with the entry put in tag
    // order, and the link that led to the old directory leads to the new one.
    bool AddEntry() {
        if (Count == 0xFFFF) return false;
        int64_t before = 0;
        while (before < Count && Get16(IFD + 2 + kEntry * before) < TagImageDescription)
            ++before;
        std::string directory(size_t(2 + kEntry * (Count + 1) + 4), '\0');
        auto* d = reinterpret_cast<uint8_t*>(directory.data());
        TIFFPut16(d, uint16_t(Count + 1), Intel);
        std::memcpy(d + 2, At(IFD + 2), size_t(kEntry * before));
        uint8_t* entry = d + 2 + kEntry * before;
        std::memcpy(entry + kEntry, At(IFD + 2 + kEntry * before), size_t(kEntry * (Count - before) + 4));
        TIFFPut16(entry, TagImageDescription, Intel);
        TIFFPut16(entry + 2, TypeAscii, Intel);
        TIFFPut32(entry + 4, uint32_t(Value.size()), Intel);
        if (Value.size() <= 4) std::memcpy(entry + 8, Value.data(), Value.size());
        const int64_t at = Append(directory);
        if (Value.size() > 4) {
            // Appending may move the file's memory: the place of the offset is taken after it.
            const int64_t text = Append(Value);
            TIFFPut32(At(at + 2 + kEntry * before + 8), uint32_t(text), Intel);
        }
        TIFFPut32(At(Link), uint32_t(at), Intel);
        return true;
    }

    TMemoryStream& File;
    const std::string Value;
    bool Intel = true;
    // The page's directory, its entry count, and where the offset that leads to it lies.
    int64_t IFD = 0;
    int64_t Count = 0;
    int64_t Link = 4;
};

} // namespace

bool TIFFReplaceDescription(TMemoryStream& File, int32_t Page, const std::string& Text) {
    return TDescriptionEdit(File, Text).Run(Page);
}
