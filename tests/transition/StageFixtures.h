// Pictures for the transition control's tests.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Graphics.h"

namespace stagetest {

// A 24-bit picture of one colour.
inline std::unique_ptr<TBitmap> Solid(int32_t w, int32_t h, TColor color) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->SetSize(w, h);
    return b;
}

} // namespace stagetest
