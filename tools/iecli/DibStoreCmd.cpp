// iecli dibstore-stress: the DIB store under a run of adds, deletes, reused blocks and lent bitmaps
// written back at new sizes, every picture read back and compared with its source at the end.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedibstore.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Graphics.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// Declared ahead so that kStress can name the handler.
int RunStress(const Args& args);

const Command kStress{
    "dibstore-stress", "N W H BITS",
    "adds N random W x H pictures of 1 or 24 BITS to a DIB store, deletes every third, adds N/3 "
    "more, lends some out and writes them back changed and resized, then reads every picture "
    "back; prints FileSize=, MostMapped= and ok, or exits 1 at the first difference",
    RunStress};
const Register reg{kStress};

// Holds the store's handle for one picture together with an in-memory copy of what that picture
// must read back as.
struct Stored {
    TIEVirtualImageInfo* Image;
    std::unique_ptr<TIEBitmap> Source;
};

// Writes every byte of each row, GetRowLen bytes wide, so that row padding is random too.
void FillRandom(TIEBitmap& b) {
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < b.GetRowLen(); ++i)
            row[i] = uint8_t(Random(256));
    }
}

// Compares the sizes first, then each pixel through GetPixels, so that padding bytes play no part.
bool SamePixels(TIEBitmap& a, TIEBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (!(a.GetPixels(x, y) == b.GetPixels(x, y))) return false;
    return true;
}

class Stress {
  public:
    // Any Bits other than 1 gives 24-bit RGB; RunStress has already limited Bits to 1 or 24.
    Stress(int32_t W, int32_t H, int32_t Bits) : w_(W), h_(H), format_(Bits == 1 ? ie1g : ie24RGB) {}

    bool Add(int32_t w, int32_t h) {
        auto source = std::make_unique<TIEBitmap>();
        // The source stays in memory as the reference copy, apart from the store.
        source->SetLocation(ieMemory);
        source->Allocate(w, h, format_);
        FillRandom(*source);
        TIEVirtualImageInfo* image = store_.AddIEBitmap(source.get());
        // Sampled before the null check, so a failed add still counts towards MostMapped.
        Sample();
        if (!image) return false;
        pictures_.push_back({image, std::move(source)});
        return true;
    }

    bool Run(int32_t N) {
        for (int32_t i = 0; i < N; ++i)
            if (!Add(w_, h_)) return Fail("adding picture " + std::to_string(i));
        // Walking backwards means erasing entry i does not shift the entries still to be visited;
        // with N = 9 it deletes 8, 5 and 2, leaving 6.
        for (int32_t i = int32_t(pictures_.size()) - 1; i >= 0; --i)
            if (i % 3 == 2) {
                store_.Delete(pictures_[size_t(i)].Image);
                Sample();
                pictures_.erase(pictures_.begin() + i);
            }
        // Adds N/3 more at the same size after the deletes; with N = 9 that is 3, bringing the
        // count back to 9.
        for (int32_t i = 0; i < N / 3; ++i)
            if (!Add(w_, h_)) return Fail("adding picture " + std::to_string(N + i));
        // Lends every seventh picture (0, 7, 14 and so on), and its index varies the new size.
        for (size_t i = 0; i < pictures_.size(); i += 7)
            Lend(pictures_[i], int32_t(i));
        // Every picture still held is read back, and the first mismatch ends the run.
        for (size_t i = 0; i < pictures_.size(); ++i) {
            TIEBitmap back;
            store_.CopyToIEBitmap(pictures_[i].Image, &back);
            Sample();
            if (!SamePixels(back, *pictures_[i].Source))
                return Fail("picture " + std::to_string(i) + " differs");
        }
        return true;
    }

    uint64_t FileSize() const { return store_.GetFileSize(); }
    int32_t MostMapped() const { return mostMapped_; }

  private:
    // Lends the picture twice, changes it to another size through the bitmap and writes it back.
    void Lend(Stored& p, int32_t i) {
        // The second loan is not kept, because lent already points to the bitmap; the two
        // ReleaseBitmap calls below balance the two loans.
        TBitmap* lent = store_.GetBitmap(p.Image);
        store_.GetBitmap(p.Image);
        Sample();
        // When no bitmap is lent, the picture and its expected Source stay as they were.
        if (!lent) return;
        // The width changes by i % 5 - 2 (from -2 to +2) and the height grows by 0, 40 or 80,
        // never below 1; for i = 7 and W = 10 that is 10 x (H + 40).
        lent->SetSize(std::max(1, w_ + i % 5 - 2), std::max(1, h_ + i % 3 * 40));
        TIEBitmap changed;
        changed.CopyFromTBitmap(lent);
        FillRandom(changed);
        // New random content goes back into the lent bitmap, so the store gets changed pixels as
        // well as a new size.
        changed.CopyToTBitmap(lent);
        // Only the second release passes true.
        store_.ReleaseBitmap(lent, false);
        store_.ReleaseBitmap(lent, true);
        Sample();
        // Source becomes the changed picture, so the final read-back must match what was written
        // back.
        p.Source = std::make_unique<TIEBitmap>();
        p.Source->Assign(&changed);
    }

    // Keeps a running maximum of the store's mapped count, sampled after each store operation.
    void Sample() { mostMapped_ = std::max(mostMapped_, store_.GetMappedCount()); }

    bool Fail(const std::string& what) {
        std::fprintf(stderr, "iecli dibstore-stress: %s\n", what.c_str());
        return false;
    }

    TIEVirtualDIBList store_;
    std::vector<Stored> pictures_;
    int32_t w_, h_;
    TIEPixelFormat format_;
    // Starts at 0, so a run with N = 0 reports MostMapped=0.
    int32_t mostMapped_ = 0;
};

int RunStress(const Args& args) {
    if (args.size() != 4) return Usage(kStress);
    const int32_t n = StrToInt(args[0]), w = StrToInt(args[1]), h = StrToInt(args[2]),
                  bits = StrToInt(args[3]);
    // N = 0 is allowed: nothing is stored and the run prints ok.
    if (n < 0 || w <= 0 || h <= 0 || (bits != 1 && bits != 24)) return Usage(kStress);
    // A fixed seed makes the random pictures, and so the printed figures, the same from one run to
    // the next.
    SetRandSeed(24);
    Stress stress(w, h, bits);
    if (!stress.Run(n)) return 1;
    std::printf("FileSize=%llu\nMostMapped=%d\nok\n", static_cast<unsigned long long>(stress.FileSize()),
                stress.MostMapped());
    return 0;
}

} // namespace
} // namespace iecli
