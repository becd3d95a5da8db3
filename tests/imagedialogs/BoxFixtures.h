// Shared pieces of the histogram, HSV, ruler and palette tests: what a control's window shows, read
// back through the test hooks, and a control class with design mode switched on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Controls.h"

namespace boxtest {

// The control's surface as 0xRRGGBB pixels, top row first, read through the test hooks (after the
// control's own Update).
struct Surface {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    explicit Surface(TWinControl* Control) { pixels = TestHooks::ReadSurface(Control, width, height); }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The control painted as it stands, without its Update: what a window paint shows of its picture now.
inline std::vector<uint32_t> Painted(TWinControl* Control) {
    Control->HandleNeeded();
    Control->Invalidate();
    Control->TWinControl::Update();
    TBitmap* s = Control->GetSurface();
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < s->GetHeight(); ++y) {
        const auto* row = static_cast<const uint8_t*>(s->GetScanLine(y));
        for (int32_t x = 0; x < s->GetWidth(); ++x)
            pixels.push_back(uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x]);
    }
    return pixels;
}

// C with csDesigning in its component state, as a form designer shows it.
template <typename C> struct Designing : C {
    explicit Designing(TComponent* Owner) : C(Owner) { this->SetComponentStateItem(csDesigning, true); }
};

} // namespace boxtest
