// Run-length coded DIB pixels (BI_RLE8 and BI_RLE4) expanded to palette indices: the one decoder behind
// both the bitmap class's file images and the image library's BMP reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform::detail {

// Coded data may expand a lot (a run of 255 pixels in two bytes, rows skipped by escapes); a picture that
// would take more than this many bytes per coded byte is not believed.
constexpr int64_t kMaxRleExpansion = 1024;

// How far the coded data reached: to its end-of-bitmap escape or past the top row, only part of the
// picture before the data ran out, or to a row after which the caller asked to stop.
enum class TRleEnd { Picture, DataShort, Stopped };

// Bytes of coded data after the headers: the file size less the headers when the file header gives one,
// else the image size of the information header; never more than the stream still holds.
inline int64_t RleDataLength(int64_t FileSize, int64_t HeadersRead, int64_t ImageSize, int64_t Available) {
    const int64_t length = FileSize != 0 ? FileSize - HeadersRead : ImageSize;
    return std::clamp<int64_t>(length, 0, std::max<int64_t>(Available, 0));
}

// Expands Size bytes of coded data for a Width x Height picture, starting at the left of row 0 (the first
// row stored, the bottom one of a bottom-up DIB). Runs repeat an index (RLE4: the high and low nibble in
// turn); escapes end a line, end the bitmap, move right and up by a delta, or start an absolute run padded
// to an even number of bytes. Put(x, y, index) gets only pixels inside the picture: what runs past a
// row's end or above the top row is dropped. RowDone() is called for each row the position leaves and
// answers whether to go on.
template <typename PutFn, typename RowDoneFn>
TRleEnd ExpandRle(const uint8_t* Data, size_t Size, bool Rle8, int32_t Width, int32_t Height, PutFn&& Put,
                  RowDoneFn&& RowDone) {
    size_t at = 0;
    int64_t x = 0; // runs past the row may add up beyond 32 bits
    int32_t y = 0;
    auto put = [&](uint8_t Index) {
        if (x < Width) Put(int32_t(x), y, Index);
        ++x;
    };
    auto nibble = [&](uint8_t Byte, int32_t i) {
        return uint8_t(Rle8 ? Byte : (i & 1) ? Byte & 15 : Byte >> 4);
    };
    auto leaveRows = [&](int32_t Count) {
        for (int32_t i = 0; i < Count && y < Height; ++i, ++y)
            if (!RowDone()) return false;
        return true;
    };
    while (y < Height) {
        if (Size - at < 2) return TRleEnd::DataShort;
        const uint8_t n = Data[at], c = Data[at + 1];
        at += 2;
        if (n > 0) {
            for (int32_t i = 0; i < n; ++i)
                put(nibble(c, i));
        } else if (c == 0) {
            x = 0;
            if (!leaveRows(1)) return TRleEnd::Stopped;
        } else if (c == 1) {
            return TRleEnd::Picture;
        } else if (c == 2) {
            if (Size - at < 2) return TRleEnd::DataShort;
            x += Data[at];
            const int32_t up = Data[at + 1];
            at += 2;
            if (!leaveRows(up)) return TRleEnd::Stopped;
        } else {
            const size_t bytes = Rle8 ? c : (c + 1u) / 2, padded = bytes + (bytes & 1);
            if (Size - at < padded) return TRleEnd::DataShort;
            for (int32_t i = 0; i < c; ++i)
                put(nibble(Data[at + size_t(Rle8 ? i : i / 2)], i));
            at += padded;
        }
    }
    return TRleEnd::Picture;
}

} // namespace platform::detail
