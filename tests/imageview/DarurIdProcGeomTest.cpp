// The processing component's mirrors, canvas size and rotation by any angle on its current image.
#include <gtest/gtest.h>

#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imageview/DarurId.h"
#include "tests/imageview/ViewFixtures.h"

using viewtest::MakePicture;
using viewtest::PixelOf;
using viewtest::Ramp;
using viewtest::Rgb;

namespace {

// A processing component working on a bitmap of its own, without undo copies.
struct OnBitmap {
    // The component is built with no owner. The attached bitmap below is what every operation then
    // changes directly.
    TDarurIdProc Proc{nullptr};
    TBitmap Bitmap;
    explicit OnBitmap(int32_t w, int32_t h) {
        MakePicture(&Bitmap, w, h, Ramp);
        Proc.SetAttachedBitmap(&Bitmap);
        // With automatic undo off, operations keep no copies of the bitmap.
        Proc.SetAutoUndo(false);
    }
};

} // namespace

TEST(Flip, MirrorsEveryDepthByItsOwnPixelSize) {
    OnBitmap o(13, 3);
    // A horizontal flip moves column x to 12 - x on this 13-wide picture, so (12, 1) now holds the
    // old (0, 1).
    o.Proc.Flip(fdHorizontal);
    EXPECT_EQ(PixelOf(&o.Bitmap, 12, 1), Rgb(Ramp(0, 1)));
    // After the vertical flip, (12, 2) holds what was at (12, 0), which the first flip had filled
    // from (0, 0).
    o.Proc.Flip(fdVertical);
    EXPECT_EQ(PixelOf(&o.Bitmap, 12, 2), Rgb(Ramp(0, 0)));
    // Flipping both axes a second time undoes the first pair and puts every pixel back.
    o.Proc.Flip(fdVertical);
    o.Proc.Flip(fdHorizontal);
    EXPECT_EQ(PixelOf(&o.Bitmap, 5, 2), Rgb(Ramp(5, 2)));

    // 1 bit, 13 pixels wide: the first pixel becomes the thirteenth.
    TBitmap bits;
    bits.SetPixelFormat(pf1bit);
    bits.SetSize(13, 1);
    // Clearing the first four bytes covers all 13 bits, so pixel 0 is the only one set.
    std::memset(bits.GetScanLine(0), 0, 4);
    _SetPixelbw(static_cast<uint8_t*>(bits.GetScanLine(0)), 0, 1);
    // The same component is re-attached to another bitmap; later flips act on that one.
    o.Proc.SetAttachedBitmap(&bits);
    o.Proc.Flip(fdHorizontal);
    const auto* row = static_cast<const uint8_t*>(bits.GetScanLine(0));
    EXPECT_TRUE(_GetPixelbw(row, 12));
    EXPECT_FALSE(_GetPixelbw(row, 0));

    // 8 and 16 bits mirror whole samples, not bits.
    for (TPixelFormat f : {pf8bit, pf16bit}) {
        TBitmap b;
        b.SetPixelFormat(f);
        b.SetSize(5, 1);
        // Each row byte is numbered 1..5 x bytes, so its new position shows where it came from.
        // For 16 bits, p[0] becomes 9 and p[1] becomes 10: the last pixel's two bytes arrive in
        // their own order.
        const int32_t bytes = f == pf8bit ? 1 : 2;
        auto* p = static_cast<uint8_t*>(b.GetScanLine(0));
        for (int32_t i = 0; i < 5 * bytes; ++i)
            p[i] = uint8_t(i + 1);
        o.Proc.SetAttachedBitmap(&b);
        o.Proc.Flip(fdHorizontal);
        EXPECT_EQ(p[0], 4 * bytes + 1) << int(f);
        EXPECT_EQ(p[bytes - 1], 5 * bytes) << int(f);
        EXPECT_EQ(p[4 * bytes], 1) << int(f);
    }
}

TEST(ImageResize, GrowsOverTheBackgroundAndIgnoresAZeroSize) {
    TDarurIdView view(nullptr);
    MakePicture(view.GetFBitmap(), 4, 3, Ramp);
    view.SetBackGround(clLime);
    // An alpha channel is requested before the resize. The last check expects the resize to leave
    // the view without one.
    view.GetAlphaChannel();
    TDarurIdProc* proc = view.GetDarurIdProc();
    // A zero width leaves the picture as it is and records no undo copy.
    proc->ImageResize(0, 10);
    EXPECT_EQ(proc->GetUndoCount(), 0);
    proc->ImageResize(6, 5);
    EXPECT_EQ(proc->GetUndoCaptions(0), "ImageResize 6,5");
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 3, 2), Rgb(Ramp(3, 2)));
    // The area the resize adds is filled with the lime background.
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 5, 4), 0x00FF00u);
    EXPECT_FALSE(view.GetHasAlphaChannel());
}

TEST(Rotate, MultiplesOfNinetyAreExactQuarterTurns) {
    TBitmap ccw;
    {
        TBitmap src;
        MakePicture(&src, 7, 4, Ramp);
        // _Rot90 builds the reference turn. The inner scope releases the source picture once ccw
        // holds the result.
        _Rot90(&src, &ccw);
    }
    // 450 - 360 and -270 + 360 both give 90. Each angle must therefore yield the same 4 x 7
    // picture as the reference, pixel for pixel.
    for (double angle : {90.0, 450.0, -270.0}) {
        OnBitmap o(7, 4);
        o.Proc.Rotate(angle, true);
        ASSERT_EQ(o.Bitmap.GetWidth(), 4) << angle;
        ASSERT_EQ(o.Bitmap.GetHeight(), 7);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(PixelOf(&o.Bitmap, x, y), PixelOf(&ccw, x, y));
    }
    // 360 and 720 are whole turns, and 0.0004 is barely off zero. The picture keeps its size and
    // pixels, yet one undo copy is still recorded.
    for (double angle : {360.0, 720.0, 0.0004}) {
        TDarurIdView view(nullptr);
        MakePicture(view.GetFBitmap(), 7, 4, Ramp);
        view.GetDarurIdProc()->Rotate(angle, false);
        EXPECT_EQ(view.GetFBitmap()->GetWidth(), 7) << angle;
        EXPECT_EQ(PixelOf(view.GetFBitmap(), 6, 3), Rgb(Ramp(6, 3)));
        EXPECT_EQ(view.GetDarurIdProc()->GetUndoCount(), 1);
    }
}

TEST(Rotate, SystemColoursAreResolvedBeforeTheyChooseTheFill) {
    TDarurIdView view(nullptr);
    view.GetFBitmap()->SetPixelFormat(pf1bit);
    view.GetFBitmap()->SetSize(20, 20);
    view.SetBackGround(clWindowText); // black, though its value is not 0
    view.GetDarurIdProc()->Rotate(45, false);
    TBitmap* b = view.GetFBitmap();
    // The corner left uncovered by a 45-degree turn takes the fill. On a 1-bit picture, a cleared
    // bit is black.
    EXPECT_FALSE(_GetPixelbw(static_cast<const uint8_t*>(b->GetScanLine(0)), 0)) << "a black corner";
    view.SetBackGround(clBtnFace);
    MakePicture(b, 20, 20, Ramp);
    view.GetDarurIdProc()->Rotate(45, false);
    // On the 24-bit picture, the uncovered corner takes the button-face background.
    EXPECT_EQ(PixelOf(b, 0, 0), Rgb(clBtnFace));
}
