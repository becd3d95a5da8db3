// TIFF LZW: the decoder keeps each table entry as its prefix code and last byte and writes strings
// backwards, so no string is ever copied; the encoder is the hashed coder of the GIF writer with TIFF's
// code conventions (no sub-blocks, one code stream per strip).
#include "imageio/Tiflzw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/rtl/Classes.h"

namespace {

constexpr int32_t ClearCode = 256;
constexpr int32_t EndCode = 257;
constexpr int32_t FirstFree = 258;
constexpr int32_t TableSize = 4096;
// The longest string a table of 4096 entries can hold.
constexpr int32_t LongestString = TableSize;
// Room after the decoder's buffer for the last eight-byte chunk of a string copy.
constexpr int32_t CopySlack = 8;

// Each table entry also remembers where its string was last written: the string of a new entry is the
// previous code's output and the first byte after it, so it lies in the output already. A code whose
// string is still in the buffer is copied from there; one whose string has been moved out is written
// backwards along its prefixes.
class TLzwDecoder {
  public:
    // The output buffer holds 50 rows, and at least a row plus the longest string; it is left
    // uninitialised, as only what the strings write is ever read.
    TLzwDecoder(const uint8_t* Data, int32_t Size, int32_t LineSize)
        : data_(Data), size_(std::max(Size, 0)), lineSize_(LineSize),
          capacity_(std::max<int64_t>(int64_t(LineSize) * 50, int64_t(LineSize) + LongestString)),
          out_(new uint8_t[size_t(capacity_ + CopySlack)]) {
        for (int32_t c = 0; c < 256; ++c)
            table_[c] = TEntry{0, uint8_t(c), uint8_t(c), 1, 0};
    }

    // The next row, or nullptr on corrupt data.
    uint8_t* NextRow() {
        if (error_) return nullptr;
        if (returned_) row_ += lineSize_;
        if (capacity_ - row_ < int64_t(lineSize_) + LongestString) {
            // Keep the rest of the decoded data; older strings are rebuilt from their prefixes.
            std::memmove(out_.get(), out_.get() + row_, size_t(fill_ - row_));
            base_ += row_;
            fill_ -= row_;
            row_ = 0;
        }
        while (fill_ - row_ < lineSize_ && !ended_)
            if (!Step()) {
                error_ = true;
                return nullptr;
            }
        if (fill_ - row_ < lineSize_) {
            std::memset(out_.get() + fill_, 0, size_t(row_ + lineSize_ - fill_));
            fill_ = row_ + lineSize_;
        }
        returned_ = true;
        return out_.get() + row_;
    }

  private:
    struct TEntry {
        uint16_t Prefix;
        uint8_t Last;
        uint8_t First;
        uint16_t Length;
        int64_t At; // where the string was written, counted from the strip's first decoded byte
    };

    // -1 when fewer than width bits are left.
    int32_t ReadCode() {
        if (bits_ < width_) {
            while (bits_ <= 56 && pos_ < size_) {
                acc_ = (acc_ << 8) | data_[pos_++];
                bits_ += 8;
            }
            if (bits_ < width_) return -1;
        }
        bits_ -= width_;
        return int32_t((acc_ >> bits_) & ((1u << width_) - 1));
    }

    void Reset() {
        next_ = FirstFree;
        width_ = 9;
    }

    void Output(int32_t code) {
        const TEntry& e = table_[code];
        uint8_t* dst = out_.get() + fill_;
        const int64_t start = base_ + fill_;
        last_ = start;
        fill_ += e.Length;
        if (e.Length == 1) {
            *dst = e.Last;
        } else if (e.At >= base_) {
            // A string that reaches into what is being written repeats its first byte at its end: copy
            // forwards, byte by byte, in that case.
            const uint8_t* src = out_.get() + (e.At - base_);
            if (e.At + e.Length <= start)
                CopyString(dst, src, e.Length);
            else
                for (int32_t i = 0; i < e.Length; ++i)
                    dst[i] = src[i];
        } else {
            uint8_t* p = dst + e.Length - 1;
            for (int32_t c = code; c >= 256; c = table_[c].Prefix)
                *p-- = table_[c].Last;
            *p = e.First;
        }
    }

    // Eight bytes at a time: the buffer has room past its end, and a source that lies less than eight
    // bytes before the destination is shorter than eight bytes.
    static void CopyString(uint8_t* dst, const uint8_t* src, int32_t length) {
        for (int32_t i = 0; i < length; i += 8) {
            uint64_t chunk;
            std::memcpy(&chunk, src + i, 8);
            std::memcpy(dst + i, &chunk, 8);
        }
    }

    // The new entry's string starts where the previous code's output did (At).
    bool Add(int32_t prefix, uint8_t last, int64_t at) {
        if (next_ >= TableSize) return false;
        const TEntry& p = table_[prefix];
        table_[next_] = TEntry{uint16_t(prefix), last, p.First, uint16_t(p.Length + 1), at};
        ++next_;
        if (next_ == 511 || next_ == 1023 || next_ == 2047) ++width_;
        return true;
    }

    // Decodes one code; false on corrupt data.
    bool Step() {
        int32_t code = ReadCode();
        if (code < 0 || code == EndCode) {
            ended_ = true;
            return true;
        }
        if (code == ClearCode) {
            Reset();
            while ((code = ReadCode()) == ClearCode) {
            }
            if (code < 0 || code == EndCode) {
                ended_ = true;
                return true;
            }
            if (code >= 256) return false;
            Output(code);
            prev_ = code;
            return true;
        }
        if (prev_ < 0) {
            // A strip that does not start with a clear code: its first code starts the string chain.
            if (code >= 256) return false;
            Output(code);
            prev_ = code;
            return true;
        }
        if (code < next_) {
            const int64_t previous = last_;
            Output(code);
            if (!Add(prev_, table_[code].First, previous)) return false;
        } else if (code == next_) {
            if (!Add(prev_, table_[prev_].First, last_)) return false;
            Output(code);
        } else {
            return false;
        }
        prev_ = code;
        return true;
    }

    const uint8_t* data_;
    int32_t size_;
    int32_t pos_ = 0;
    uint64_t acc_ = 0;
    int32_t bits_ = 0;
    int32_t width_ = 9;
    int32_t prev_ = -1;
    int32_t next_ = FirstFree;
    int32_t lineSize_;
    int64_t capacity_;
    std::unique_ptr<uint8_t[]> out_;
    int64_t base_ = 0; // the strip's decoded byte held at out_[0]
    int64_t row_ = 0;  // the next row, in out_
    int64_t fill_ = 0; // decoded bytes in out_
    int64_t last_ = 0; // where the previous code's output started
    bool returned_ = false;
    bool ended_ = false;
    bool error_ = false;
    TEntry table_[TableSize];
};

constexpr int32_t HashSize = 5003;
constexpr int32_t HashShift = 4; // 5003 doubled four times passes 65536
constexpr int32_t LargestBeforeClear = 4093;

class TLzwEncoder {
  public:
    explicit TLzwEncoder(TStream* Stream) : stream_(Stream) {
        ClearHash();
        Output(ClearCode);
    }

    void Encode(const uint8_t* data, int32_t size) {
        int32_t i = 0;
        if (prefix_ < 0 && size > 0) prefix_ = data[i++];
        for (; i < size; ++i) {
            const int32_t c = data[i];
            const int32_t key = (c << 12) + prefix_;
            int32_t slot = (c << HashShift) ^ prefix_;
            if (htab_[slot] == key) {
                prefix_ = codetab_[slot];
                continue;
            }
            if (htab_[slot] >= 0 && Probe(key, slot)) continue;
            Output(prefix_);
            if (next_ > LargestBeforeClear) {
                ClearHash();
                next_ = FirstFree;
                clearFlag_ = true;
                Output(ClearCode);
            } else {
                codetab_[slot] = uint16_t(next_++);
                htab_[slot] = key;
            }
            prefix_ = c;
        }
    }

    void Finish() {
        if (prefix_ >= 0) Output(prefix_);
        Output(EndCode);
    }

  private:
    // Looks on past an occupied slot; true (prefix updated) on a hit, else slot is the free one found.
    bool Probe(int32_t key, int32_t& slot) {
        const int32_t disp = slot == 0 ? 1 : HashSize - slot;
        do {
            slot -= disp;
            if (slot < 0) slot += HashSize;
            if (htab_[slot] == key) {
                prefix_ = codetab_[slot];
                return true;
            }
        } while (htab_[slot] > 0);
        return false;
    }

    void ClearHash() { std::fill(std::begin(htab_), std::end(htab_), -1); }

    void Output(int32_t code) {
        acc_ = (acc_ << width_) | uint32_t(code);
        bits_ += width_;
        while (bits_ >= 8) {
            bits_ -= 8;
            Put(uint8_t(acc_ >> bits_));
        }
        if (clearFlag_) {
            width_ = 9;
            maxCode_ = 511;
            clearFlag_ = false;
        } else if (next_ >= maxCode_ && width_ < 12) {
            ++width_;
            maxCode_ = width_ == 12 ? 4095 : (1 << width_) - 1;
        }
        if (code == EndCode) {
            if (bits_ > 0) Put(uint8_t(acc_ << (8 - bits_)));
            bits_ = 0;
            Flush();
        }
    }

    void Put(uint8_t b) {
        buffer_[fill_++] = b;
        if (fill_ == int32_t(sizeof buffer_)) Flush();
    }

    void Flush() {
        if (fill_ > 0) stream_->WriteBuffer(buffer_, fill_);
        fill_ = 0;
    }

    TStream* stream_;
    uint32_t acc_ = 0;
    int32_t bits_ = 0;
    int32_t width_ = 9;
    int32_t maxCode_ = 511;
    int32_t next_ = FirstFree;
    bool clearFlag_ = false;
    int32_t prefix_ = -1;
    int32_t htab_[HashSize];
    uint16_t codetab_[HashSize] = {};
    uint8_t buffer_[16384];
    int32_t fill_ = 0;
};

} // namespace

uint8_t* TIFFLZWDecompress(uint8_t* CompressedData, int32_t CompressedSize, int32_t LineSize, void*& Handle) {
    auto* decoder = static_cast<TLzwDecoder*>(Handle);
    if (!CompressedData) {
        delete decoder;
        Handle = nullptr;
        return nullptr;
    }
    if (!decoder) {
        if (LineSize <= 0) return nullptr;
        try {
            decoder = new TLzwDecoder(CompressedData, CompressedSize, LineSize);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        Handle = decoder;
    }
    return decoder->NextRow();
}

void TIFFLZWCompress(uint8_t* Data, int32_t Size, TStream* Stream, void*& Handle) {
    auto* encoder = static_cast<TLzwEncoder*>(Handle);
    if (!Data) {
        if (!encoder) return;
        Handle = nullptr;
        std::unique_ptr<TLzwEncoder> owned(encoder);
        owned->Finish();
        return;
    }
    if (!encoder) {
        encoder = new TLzwEncoder(Stream);
        Handle = encoder;
    }
    encoder->Encode(Data, Size);
}
