// The colour depths the save-parameters dialog's colour lists stand for, shared by its pages and its
// preview (a unit-private header of IOPreviews).
#pragma once

#include <cstddef>
#include <cstdint>

namespace iopreviews {

struct TDepth {
    int32_t Bits, Samples;
};

// (bits per sample, samples per pixel) of each item.
inline constexpr TDepth kTiffColors[] = {{1, 1}, {4, 1}, {8, 1}, {16, 1}, {8, 3}};
inline constexpr TDepth kTiffSimplifiedColors[] = {{1, 1}, {4, 1}, {8, 1}, {8, 3}};
inline constexpr TDepth kBmpColors[] = {{1, 1}, {4, 1}, {8, 1}, {5, 3}, {8, 3}, {8, 3}};
inline constexpr TDepth kPcxColors[] = {{1, 1}, {4, 1}, {8, 1}, {8, 3}};
inline constexpr TDepth kPngColors[] = {{1, 1}, {8, 1}, {8, 3}};

// The pair of item Index, or Otherwise for an index outside the list.
template <size_t N> constexpr TDepth DepthOf(const TDepth (&Table)[N], int32_t Index, TDepth Otherwise) {
    return Index >= 0 && Index < int32_t(N) ? Table[Index] : Otherwise;
}

} // namespace iopreviews
