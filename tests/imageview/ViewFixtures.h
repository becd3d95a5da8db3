// Shared pieces of the view tests: a view on a form with a client area of a given size, pictures
// made pixel by pixel, reading back what the view shows, and running iecli and ImageMagick.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "imagecore/iedefs.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Forms.h"
#include "tests/imagecore/BitmapFixtures.h"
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
        if constexpr (std::is_base_of_v<TIEView, V>) View->SetBorderStyle(bsNone);
        View->SetParent(Form);
        View->SetBounds(0, 0, Width, Height);
    }
    ~Hosted() { Form->Free(); }
    Hosted(const Hosted&) = delete;
    Hosted& operator=(const Hosted&) = delete;
};

using bitmaptest::MakePicture;
using bitmaptest::PixelOf;
using bitmaptest::Ramp;
using bitmaptest::Rgb;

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
