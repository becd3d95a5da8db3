// Zeroed memory for pictures without a zeroing pass: fresh pages from the system, which cost nothing until
// they are written. A block of 2 MB or more lies on 2 MB boundaries and asks for huge pages, so that tens
// of megabytes are faulted in 2 MB at a time rather than 4 KB at a time; a few such blocks given back are
// kept (96 MB at most) and zeroed again for the next one they can hold (or given back to the system when
// they can't). A smaller block comes from calloc.
// The drawing layer's DIBs and the image core's memory-stored bitmaps hold their pixels in one. A block
// asked for without Clear is for a caller that writes every byte at once: it is zeroed only where that
// costs nothing (fresh pages), and a kept block hands its old bytes over as they are.
#pragma once

#include <cstddef>
#include <cstdint>

class TZeroedBlock {
  public:
    TZeroedBlock() = default;
    // Empty when the memory can't be had.
    explicit TZeroedBlock(size_t Bytes, bool Clear = true);
    TZeroedBlock(TZeroedBlock&& Other) noexcept;
    TZeroedBlock& operator=(TZeroedBlock&& Other) noexcept;
    TZeroedBlock(const TZeroedBlock&) = delete;
    TZeroedBlock& operator=(const TZeroedBlock&) = delete;
    ~TZeroedBlock();

    uint8_t* get() const { return bits_; }
    explicit operator bool() const { return bits_ != nullptr; }
    void reset();

  private:
    uint8_t* bits_ = nullptr;
    void* mapping_ = nullptr; // set for a large block, which bits_ lies in
    size_t mapped_ = 0;
};
