// Shared pieces of the thumbnail view tests: a view on a form with a client area of a given size, solid
// pictures, picture files written by ImageMagick, and painting the view into a bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "imagedialogs/IEMView.h"
#include "tests/imageview/ViewFixtures.h"

namespace mviewtest {

using bitmaptest::PixelOf;
using bitmaptest::Rgb;
using imagecore_test::Shell;
using imagecore_test::TempPath;
using View = viewtest::Hosted<TDarurIdMView>;

// A solid Width x Height 24-bit picture of 0xRRGGBB.
inline std::unique_ptr<TBitmap> Solid(int32_t Width, int32_t Height, uint32_t Rgb) {
    auto b = std::make_unique<TBitmap>();
    const TRGB c = CreateRGB(uint8_t(Rgb >> 16), uint8_t(Rgb >> 8), uint8_t(Rgb));
    bitmaptest::MakePicture(b.get(), Width, Height, [&](int32_t, int32_t) { return c; });
    return b;
}

// Appends Count entries, each with a solid picture of that size.
inline void AddPictures(TDarurIdMView* View, int32_t Count, int32_t Width = 10, int32_t Height = 10,
                        uint32_t Rgb = 0x808080) {
    auto b = Solid(Width, Height, Rgb);
    for (int32_t i = 0; i < Count; ++i)
        View->SetImageEx(View->AppendImage(), b.get());
    View->Deselect();
}

// The view painted (PaintTo) into a bitmap of its client size.
inline std::unique_ptr<TBitmap> Painted(TDarurIdMView* View) {
    auto sheet = std::make_unique<TBitmap>();
    sheet->SetPixelFormat(pf24bit);
    sheet->SetSize(View->GetClientWidth(), View->GetClientHeight());
    View->PaintTo(sheet->GetCanvas());
    return sheet;
}

// A picture file made by ImageMagick from Spec (for example "-size 40x30 xc:red"), named after the test.
inline std::string PictureFile(const std::string& Name, const std::string& Spec) {
    const std::string path = TempPath(Name);
    EXPECT_EQ(Shell("convert " + Spec + " " + path), 0) << Spec;
    return path;
}

} // namespace mviewtest
