// Shared pieces of the view tests: a view on a form with a client area of a given size, pictures
// made pixel by pixel, reading back what the view shows, and running iecli and ImageMagick.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "imagecore/iedefs.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Forms.h"
#include "tests/imagecore/ExternalTools.h"

namespace viewtest {

// A view of class V on its own form; the view's client area is Width x Height (no frame, no bars).
template <typename V = TDarurIdView> struct Hosted {
    TForm* Form;
    V* View;
    Hosted(int32_t Width, int32_t Height) {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, Width + 40, Height + 40);
        View = new V(Form);
        View->SetParent(Form);
        View->SetBounds(0, 0, Width, Height);
    }
    ~Hosted() { Form->Free(); }
    Hosted(const Hosted&) = delete;
    Hosted& operator=(const Hosted&) = delete;
};

// Fills a 24-bit picture from a function of the pixel position.
inline void MakePicture(TBitmap* Bitmap, int32_t Width, int32_t Height,
                        const std::function<TRGB(int32_t, int32_t)>& At) {
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Width, Height);
    for (int32_t y = 0; y < Height; ++y) {
        auto* row = static_cast<TRGB*>(Bitmap->GetScanLine(y));
        for (int32_t x = 0; x < Width; ++x)
            row[x] = At(x, y);
    }
}

// A picture whose every pixel is different: red = x, green = y, blue = x + y (mod 256).
inline TRGB Ramp(int32_t x, int32_t y) { return CreateRGB(uint8_t(x), uint8_t(y), uint8_t(x + y)); }

// 0xRRGGBB of a 24- or 32-bit framework bitmap pixel.
inline uint32_t PixelOf(TBitmap* Bitmap, int32_t x, int32_t y) {
    const auto* row = static_cast<const uint8_t*>(Bitmap->GetScanLine(y));
    const int32_t bytes = Bitmap->GetPixelFormat() == pf32bit ? 4 : 3;
    const uint8_t* p = row + x * bytes;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

inline uint32_t Rgb(TRGB c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
inline uint32_t Rgb(TColor c) {
    const COLORREF v = ColorToRGB(c);
    return uint32_t(GetRValue(v)) << 16 | uint32_t(GetGValue(v)) << 8 | GetBValue(v);
}

// Paints the view through the window's own paint and answers what its surface shows.
inline TBitmap* Shown(TDarurIdView* View) {
    View->HandleNeeded();
    View->Invalidate();
    View->TWinControl::Update();
    return View->GetSurface();
}

using imagecore_test::Iecli;
using imagecore_test::Shell;
using imagecore_test::TempPath;

// ImageMagick's count of pixels that differ by more than Fuzz percent.
inline std::string DifferentPixels(const std::string& a, const std::string& b,
                                   const std::string& Fuzz = "0") {
    const std::string out = TempPath("ae.txt");
    Shell("compare -fuzz " + Fuzz + "% -metric AE " + a + " " + b + " null: 2>" + out);
    std::FILE* f = std::fopen(out.c_str(), "r");
    char text[64] = {};
    if (f) {
        if (!std::fgets(text, sizeof text, f)) text[0] = 0;
        std::fclose(f);
    }
    return text;
}

} // namespace viewtest
