// IEJpegInjectIPTC: copies a JPEG stream marker by marker, replacing its APP13 blocks by one that carries
// the IPTC list, without decoding the picture. Two passes over the input: the first finds where the
// block goes and the image resources of the first APP13 (kept, except the IPTC resource), the second
// copies.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imagecore/ieiptc.h"
#include "imageio/Jpegfilt.h"
#include "imageio/Jpegfilt_glue.h"
#include "platform/rtl/Classes.h"

namespace {

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kAPP0 = 0xE0, kAPP1 = 0xE1, kAPP13 = 0xED;
constexpr size_t kMaxSegmentData = 65533;  // a 16-bit length that counts its own two bytes
const char kPhotoshop[] = "Photoshop 3.0"; // followed by its zero byte
constexpr size_t kPhotoshopLen = 14;
constexpr uint16_t kIptcResource = 0x0404;

class Reader {
  public:
    explicit Reader(TStream* s) : Stream(s), Buffer(IEJpegBufferSize) {}
    bool Get(uint8_t& b) {
        if (Pos == Len && !Fill()) return false;
        b = Buffer[Pos++];
        return true;
    }
    // The bytes up to the next 0xFF (or the buffer's end) without consuming them.
    size_t PlainRun(const uint8_t*& p) {
        if (Pos == Len && !Fill()) return 0;
        p = Buffer.data() + Pos;
        const void* ff = std::memchr(p, 0xFF, Len - Pos);
        return ff ? size_t(static_cast<const uint8_t*>(ff) - p) : Len - Pos;
    }
    void Skip(size_t n) { Pos += n; }
    void Rewind(int64_t Position) {
        Stream->SetPosition(Position);
        Pos = Len = 0;
    }

  private:
    bool Fill() {
        const int32_t n = Stream->Read(Buffer.data(), int32_t(Buffer.size()));
        Pos = 0;
        Len = n > 0 ? size_t(n) : 0;
        return Len > 0;
    }
    TStream* Stream;
    std::vector<uint8_t> Buffer;
    size_t Pos = 0, Len = 0;
};

// Collects output in 64 KB blocks; without a stream it only discards (the first pass).
class Writer {
  public:
    explicit Writer(TStream* s) : Stream(s) {
        if (s) Buffer.reserve(IEJpegBufferSize);
    }
    void Put(uint8_t b) { Write(&b, 1); }
    void Write(const uint8_t* p, size_t n) {
        if (!Stream) return;
        while (n > 0) {
            const size_t part = std::min(n, IEJpegBufferSize - Buffer.size());
            Buffer.insert(Buffer.end(), p, p + part);
            p += part;
            n -= part;
            if (Buffer.size() == IEJpegBufferSize) Flush();
        }
    }
    void Flush() {
        if (!Stream || Buffer.empty()) return;
        if (Stream->Write(Buffer.data(), int32_t(Buffer.size())) != int32_t(Buffer.size())) Failed = true;
        Buffer.clear();
    }
    bool Failed = false;

  private:
    TStream* Stream;
    std::vector<uint8_t> Buffer;
};

uint32_t BigEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// One image resource of an APP13 block: signature, identifier, padded name, size, padded data.
struct Resource {
    uint16_t Id;
    size_t Start, End;
};

// The resources of a "Photoshop 3.0" block in order; Tail is where the walk stopped (the end of the
// block, or the first bytes that are not a resource, which are kept as they are).
std::vector<Resource> Resources(const std::vector<uint8_t>& b, size_t& Tail) {
    std::vector<Resource> list;
    size_t pos = kPhotoshopLen;
    while (pos + 12 <= b.size()) {
        const size_t nameEnd = pos + 6 + ((size_t(b[pos + 6]) + 2) & ~size_t(1));
        if (nameEnd + 4 > b.size()) break;
        const size_t size = BigEndian(&b[nameEnd], 4);
        const size_t end = nameEnd + 4 + size + (size & 1);
        if (size > b.size() || end > b.size()) break;
        list.push_back({uint16_t(BigEndian(&b[pos + 4], 2)), pos, end});
        pos = end;
    }
    Tail = pos;
    return list;
}

// The new APP13 data: the IPTC resource built from the list, standing where the old block had its IPTC
// resource, among the old block's other resources (EXIF-like data, thumbnails, ...).
std::vector<uint8_t> BuildBlock(const TIEIPTCInfoList* IPTC, const std::vector<uint8_t>& Old) {
    std::vector<uint8_t> fresh =
        IPTC ? IPTC->SaveToStandardBuffer() : TIEIPTCInfoList().SaveToStandardBuffer();
    if (Old.size() < kPhotoshopLen || std::memcmp(Old.data(), kPhotoshop, kPhotoshopLen) != 0) return fresh;
    const std::vector<uint8_t> iptc(fresh.begin() + kPhotoshopLen, fresh.end());
    std::vector<uint8_t> block(Old.begin(), Old.begin() + kPhotoshopLen);
    size_t tail = 0;
    bool placed = false;
    for (const Resource& r : Resources(Old, tail)) {
        if (r.Id == kIptcResource) {
            if (!placed) block.insert(block.end(), iptc.begin(), iptc.end());
            placed = true;
        } else {
            block.insert(block.end(), Old.begin() + ptrdiff_t(r.Start), Old.begin() + ptrdiff_t(r.End));
        }
    }
    if (!placed) block.insert(block.end(), iptc.begin(), iptc.end());
    block.insert(block.end(), Old.begin() + ptrdiff_t(tail), Old.end());
    return block;
}

class Injector {
  public:
    Injector(TStream* Input, const TIEIPTCInfoList* List) : Source(Input), In(Input), IPTC(List) {}

    bool Run(TStream* Out) {
        const int64_t start = Source->GetPosition();
        Writer scan(nullptr);
        if (!Pass(scan)) return false;
        // A file with none of APP0, APP1 and APP13 gets its block right after the start of image.
        AfterSOI = !SawApp;
        Block = BuildBlock(IPTC, FirstApp13);
        if (Block.size() > kMaxSegmentData) return false;
        In.Rewind(start);
        Written = false;
        Writer out(Out);
        const bool ok = Pass(out);
        out.Flush();
        return ok && Written && !out.Failed;
    }

  private:
    // Walks the whole input; false at a byte sequence that cannot be a JPEG stream.
    bool Pass(Writer& Out) {
        uint8_t b = 0, m = 0;
        for (;;) {
            const uint8_t* run = nullptr;
            if (const size_t n = In.PlainRun(run)) {
                Out.Write(run, n);
                In.Skip(n);
                continue;
            }
            if (!In.Get(b)) return true; // the input is exhausted
            if (!In.Get(m)) {
                Out.Put(b);
                return true;
            }
            if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= kSOI)) {
                PutMarker(Out, m);
                if (m == kSOI && AfterSOI) WriteBlock(Out);
            } else if (m == kEOI) {
                PutMarker(Out, m);
                CopyRest(Out);
                return true;
            } else if (m == kAPP13) {
                SawApp = true;
                if (!DropApp13(Out)) return false;
                WriteBlock(Out);
            } else if (m == kAPP0) {
                SawApp = true;
                if (!CopySegment(Out, m)) return false;
                WriteBlock(Out);
            } else if (m == kAPP1) {
                SawApp = true;
                WriteBlock(Out);
                if (!CopySegment(Out, m)) return false;
            } else if (m >= 0xC0 && m != 0xFF) {
                if (!CopySegment(Out, m)) return false;
            } else {
                return false; // 02 to BF, or FF before a marker
            }
        }
    }

    void PutMarker(Writer& Out, uint8_t m) {
        Out.Put(0xFF);
        Out.Put(m);
    }

    // The two length bytes; false for a length below 2. At the end of the input Length is 0 and the
    // caller copies what was there.
    bool ReadLength(uint8_t (&Bytes)[2], size_t& Count, size_t& Length) {
        Count = 0;
        Length = 0;
        while (Count < 2 && In.Get(Bytes[Count]))
            ++Count;
        if (Count < 2) return true;
        Length = BigEndian(Bytes, 2);
        return Length >= 2;
    }

    bool CopySegment(Writer& Out, uint8_t m) {
        uint8_t len[2];
        size_t count = 0, length = 0;
        if (!ReadLength(len, count, length)) return false;
        PutMarker(Out, m);
        Out.Write(len, count);
        uint8_t b;
        for (size_t i = 2; i < length && In.Get(b); ++i)
            Out.Put(b);
        return true;
    }

    bool DropApp13(Writer& Out) {
        uint8_t len[2];
        size_t count = 0, length = 0;
        if (!ReadLength(len, count, length)) return false;
        std::vector<uint8_t> data;
        uint8_t b;
        for (size_t i = 2; i < length && In.Get(b); ++i)
            data.push_back(b);
        if (!SawFirstApp13) FirstApp13 = std::move(data);
        SawFirstApp13 = true;
        return true;
    }

    void CopyRest(Writer& Out) {
        const uint8_t* run = nullptr;
        uint8_t b;
        for (;;) {
            if (const size_t n = In.PlainRun(run)) {
                Out.Write(run, n);
                In.Skip(n);
            } else if (In.Get(b)) {
                Out.Put(b);
            } else {
                return;
            }
        }
    }

    void WriteBlock(Writer& Out) {
        if (Written) return;
        Written = true;
        PutMarker(Out, kAPP13);
        const size_t length = Block.size() + 2;
        Out.Put(uint8_t(length >> 8));
        Out.Put(uint8_t(length));
        Out.Write(Block.data(), Block.size());
    }

    TStream* Source;
    Reader In;
    const TIEIPTCInfoList* IPTC;
    std::vector<uint8_t> FirstApp13;
    std::vector<uint8_t> Block;
    bool SawFirstApp13 = false;
    bool SawApp = false;
    bool AfterSOI = false;
    bool Written = false;
};

} // namespace

bool IEJpegInjectIPTC(TStream* InputStream, TStream* OutputStream, TIEIPTCInfoList* IPTC) {
    return Injector(InputStream, IPTC).Run(OutputStream);
}
