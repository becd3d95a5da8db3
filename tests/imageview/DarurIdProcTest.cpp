// The processing component: attachment, undo and redo, the selection it reads, the operation pattern,
// resampling and clearing.
#include <gtest/gtest.h>

#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/iemask.h"
#include "imagecore/ieresample.h"
#include "imagecore/iestretch.h"
#include "imageview/DarurId.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "tests/imageview/ViewFixtures.h"

using viewtest::Hosted;
using viewtest::MakePicture;
using viewtest::PixelOf;
using viewtest::Ramp;
using viewtest::Rgb;

namespace {

// Byte-for-byte equality of two framework bitmaps' rows (padding left out).
bool SameRows(TBitmap* a, TBitmap* b) {
    // Format is compared too, since the byte count per row below depends on it.
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetPixelFormat() != b->GetPixelFormat())
        return false;
    // This counts three bytes per pixel for pf24bit and one otherwise. Only these leading bytes of
    // each row are compared, so padding after them is ignored.
    const size_t bytes = size_t(a->GetWidth()) * (a->GetPixelFormat() == pf24bit ? 3 : 1);
    for (int32_t y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), bytes) != 0) return false;
    return true;
}

} // namespace

TEST(TDarurIdProc, ResampleEqualsTheImageCoresResamplerAndKeepsOneUndoCopy) {
    // rfNone is checked against the plain stretch and every other filter against _ResampleEx; the
    // component's result must equal these byte for byte.
    const TResampleFilter filters[] = {rfNone, rfTriangle, rfLanczos3, rfMitchell, rfFastLinear};
    for (TResampleFilter f : filters) {
        TDarurId view(nullptr);
        MakePicture(view.GetFBitmap(), 61, 37, Ramp);
        TIEBitmap source, expected;
        source.CopyFromTBitmap(view.GetFBitmap());
        // The 25 x 90 target differs in both size and aspect from the 61 x 37 source.
        expected.Allocate(25, 90, ie24RGB);
        if (f == rfNone)
            _IEBmpStretchEx(&source, &expected);
        else
            _ResampleEx(&source, &expected, f, nullptr, nullptr);
        TBitmap before;
        IECopyBitmap(view.GetFBitmap(), &before);
        view.Resample(25, 90, f);
        view.Resample(-1, 45, f); // a second call replaces the undo copy
        TBitmap afterFirst;
        // The copy saved by the second call holds the first call's 25 x 90 result. Undoing brings
        // that result back to compare with the image core's.
        view.Undo();
        IECopyBitmap(view.GetFBitmap(), &afterFirst);
        TBitmap reference;
        expected.CopyToTBitmap(&reference);
        EXPECT_TRUE(SameRows(&afterFirst, &reference)) << int(f);
        // One entry remains after two calls because the second call's copy took the first's place.
        // Its caption keeps the arguments as passed, -1 included.
        EXPECT_EQ(view.GetUndoCount(), 1);
        EXPECT_EQ(view.GetUndoCaptions(0), "Resample -1,45");
        EXPECT_FALSE(SameRows(&afterFirst, &before));
    }
}

TEST(TDarurIdProc, ResampleSizesFromNegativeArguments) {
    struct Case {
        int32_t w, h, ew, eh;
    } cases[] = {{200, -1, 200, 150}, {-1, 100, 133, 100}, {-1, -1, 400, 300}};
    // A -1 side keeps the aspect of the 400 x 300 picture. Width 200 gives height 300 x 200 / 400
    // = 150; height 100 gives width 400 x 100 / 300 = 133.3, kept as 133; two -1 sides keep the
    // size.
    for (const Case& c : cases) {
        TDarurId view(nullptr);
        MakePicture(view.GetFBitmap(), 400, 300, Ramp);
        view.Resample(c.w, c.h, rfNone);
        EXPECT_EQ(view.GetFBitmap()->GetWidth(), c.ew) << c.w << "," << c.h;
        EXPECT_EQ(view.GetFBitmap()->GetHeight(), c.eh);
        EXPECT_EQ(view.GetUndoCount(), 1) << "even a call that changes nothing keeps its undo copy";
    }
}

TEST(TDarurIdProc, ResampleKeepsOrConvertsThePixelFormat) {
    struct Case {
        TPixelFormat from;
        TResampleFilter filter;
        TPixelFormat to;
    } cases[] = {{pf1bit, rfNone, pf1bit}, {pf1bit, rfTriangle, pf24bit}, {pf8bit, rfTriangle, pf24bit}};
    // A 1-bit picture keeps its format only under rfNone; a filter returns 24-bit, as it does for
    // 8-bit.
    for (const Case& c : cases) {
        TDarurIdProc proc(nullptr);
        TBitmap b;
        MakePicture(&b, 20, 10, [](int32_t x, int32_t) {
            return x < 10 ? CreateRGB(0, 0, 0) : CreateRGB(255, 255, 255);
        });
        b.SetPixelFormat(c.from);
        proc.SetAttachedBitmap(&b);
        proc.Resample(40, 20, c.filter);
        EXPECT_EQ(b.GetPixelFormat(), c.to) << int(c.from) << " " << int(c.filter);
        // The result is turned to 24-bit so PixelOf reads every case the same way. (2,2) and
        // (37,17) lie well inside the black left half and the white right half of the doubled
        // picture.
        b.SetPixelFormat(pf24bit);
        // The picture's content survives, also for depths the filters do not read directly.
        EXPECT_EQ(PixelOf(&b, 2, 2), 0x000000u);
        EXPECT_EQ(PixelOf(&b, 37, 17), 0xFFFFFFu);
    }
}

TEST(TDarurIdProc, ResampleKeepsAFullAlphaFullAndResamplesAPartialOne) {
    TDarurIdView view(nullptr);
    MakePicture(view.GetFBitmap(), 10, 10, Ramp);
    // An alpha filled with 255 is full, and after the resample it is still reported full at the
    // new 20 x 20 size.
    view.GetAlphaChannel()->Fill(255);
    view.GetDarurIdProc()->Resample(20, 20, rfLanczos3);
    EXPECT_TRUE(view.GetAlphaChannel()->GetFull());
    EXPECT_EQ(view.GetAlphaChannel()->GetWidth(), 20);
    // This makes the left half transparent, so the next resample has a sharp edge at x = 10 to
    // carry over.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 10; ++x)
            view.GetAlphaChannel()->SetPixel(x, y, 0);
    view.GetDarurIdProc()->Resample(40, 40, rfNone);
    EXPECT_EQ(view.GetAlphaChannel()->GetWidth(), 40);
    // Doubling moves the edge to about x = 20. Points x = 2 and 37 lie well away from it, while x
    // = 19 gets a blend, although the picture itself uses rfNone.
    EXPECT_EQ(view.GetAlphaChannel()->GetPixel(2, 20), 0);
    EXPECT_EQ(view.GetAlphaChannel()->GetPixel(37, 20), 255);
    const int32_t edge = view.GetAlphaChannel()->GetPixel(19, 20);
    EXPECT_GT(edge, 0) << "bilinear across the edge";
    EXPECT_LT(edge, 255);
}

TEST(TDarurIdProc, UndoRestoresThePictureAndItsAlphaByteForByte) {
    TDarurIdView view(nullptr);
    MakePicture(view.GetFBitmap(), 33, 17, Ramp);
    view.GetAlphaChannel()->Fill(77);
    TBitmap original;
    IECopyBitmap(view.GetFBitmap(), &original);
    TDarurIdProc* proc = view.GetDarurIdProc();
    // Two entries are saved here, "first" and Rotate's own, yet one remains, so Rotate's copy
    // replaced "first". That copy was taken before rotating and holds the original picture with
    // its alpha of 77.
    proc->SaveUndoCaptioned("first");
    proc->Rotate(30, true);
    // Changing the alpha after the rotation shows that undo restores the channel too, not only the
    // picture.
    view.GetAlphaChannel()->Fill(5);
    proc->Undo();
    EXPECT_TRUE(SameRows(view.GetFBitmap(), &original));
    EXPECT_EQ(view.GetAlphaChannel()->GetPixel(32, 16), 77);
    EXPECT_EQ(proc->GetUndoCount(), 1) << "the entry stays after an undo";
    EXPECT_EQ(proc->GetUndoCaptions(0), "Rotate 30");
}

TEST(TDarurIdProc, UndoLimitAndIndexesOutOfRange) {
    TDarurIdProc proc(nullptr);
    TBitmap b;
    MakePicture(&b, 4, 4, Ramp);
    proc.SetAttachedBitmap(&b);
    proc.SetUndoLimit(0); // acts as 1
    proc.SaveUndoCaptioned("a");
    proc.SaveUndoCaptioned("b");
    EXPECT_EQ(proc.GetUndoCount(), 1);
    EXPECT_EQ(proc.GetUndoCaptions(0), "b");
    proc.SetUndoLimit(3);
    proc.SaveUndoCaptioned("c");
    proc.SaveUndoCaptioned("d");
    proc.SaveUndoCaptioned("e");
    EXPECT_EQ(proc.GetUndoCount(), 3);
    // With limit 3, saving c, d and e on top of b drops b, the oldest; index 2 is then the oldest
    // entry kept.
    EXPECT_EQ(proc.GetUndoCaptions(2), "c");
    // An index past either end gives an empty caption, and the undo and clear calls below ignore
    // such an index.
    EXPECT_EQ(proc.GetUndoCaptions(3), "");
    EXPECT_EQ(proc.GetUndoCaptions(-1), "");
    proc.UndoAt(-1);      // ignored
    proc.ClearUndoAt(-2); // ignored
    // Removing index 1 takes out d, so c moves up to index 1 behind e.
    proc.ClearUndoAt(1);
    EXPECT_EQ(proc.GetUndoCount(), 2);
    EXPECT_EQ(proc.GetUndoCaptions(1), "c");
    proc.SetUndoCaptions(0, "E");
    EXPECT_EQ(proc.GetUndoCaptions(0), "E");
    // A redo copy is a separate stack: nothing moves between the two.
    proc.SaveRedoCaptioned("r");
    EXPECT_EQ(proc.GetRedoCount(), 1);
    proc.ClearAllUndo();
    EXPECT_FALSE(proc.GetCanUndo());
    EXPECT_EQ(proc.GetRedoCaptions(0), "r");
}

TEST(TDarurIdProc, AFreedViewTakesTheCurrentImageWithIt) {
    TDarurIdProc proc(nullptr);
    // The view lives on the heap so it can be deleted while still attached.
    auto* view = new TDarurIdView(nullptr);
    MakePicture(view->GetFBitmap(), 8, 8, Ramp);
    proc.SetAttachedDarurId(view);
    ASSERT_EQ(proc.GetAttachedBitmap(), view->GetFBitmap());
    // Deleting the view clears both attachments, so later operations find no bitmap.
    delete view;
    EXPECT_EQ(proc.GetAttachedDarurId(), nullptr);
    EXPECT_EQ(proc.GetAttachedBitmap(), nullptr);
    proc.Resample(4, 4, rfNone); // nothing left to work on, and nothing touched
    proc.Clear();
    // Neither call saved an undo copy, because each found nothing attached.
    EXPECT_EQ(proc.GetUndoCount(), 0);
}

TEST(TDarurIdProc, ABitmapWithoutViewStaysAttachedAfterANilBitmap) {
    TDarurIdView view(nullptr);
    TDarurIdProc proc(nullptr);
    proc.SetAttachedDarurId(&view);
    // A nil bitmap leaves the view attached but takes the component off the view's bitmap-change
    // handlers, which the count of zero shows.
    proc.SetAttachedBitmap(nullptr);
    EXPECT_EQ(proc.GetAttachedDarurId(), &view);
    EXPECT_EQ(view.GetBitmapChangeEventCount(), 0) << "no longer registered";
}

// The view is freed while attached but no longer registered: the free notice reaches the component after
// the view's own destructor, so the component must not call into it (the sanitizer build checks that).
TEST(TDarurIdProc, AViewFreedAfterANilBitmapIsForgotten) {
    TDarurIdProc proc(nullptr);
    auto* view = new TDarurIdView(nullptr);
    proc.SetAttachedDarurId(view);
    proc.SetAttachedBitmap(nullptr);
    view->Free();
    EXPECT_EQ(proc.GetAttachedDarurId(), nullptr);
}

namespace {

// A picture control that counts its paints.
class TCountingImage : public TImage {
  public:
    using TImage::TImage;
    // Counts Paint calls so the test can tell whether an operation made the control repaint.
    int32_t Paints = 0;

  protected:
    void Paint() override {
        ++Paints;
        // The base paint still runs, so the surface read later shows the real picture.
        TImage::Paint();
    }
};

} // namespace

// The component follows the control's picture: another picture frees the bitmap it held, and freeing
// the control leaves no current image (the sanitizer build checks that nothing freed is touched).
TEST(TDarurIdProc, WorksOnAPictureControlsCurrentPictureAndRepaintsIt) {
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 80, 80);
    auto* image = new TCountingImage(form);
    image->SetParent(form);
    image->SetBounds(5, 5, 40, 40);
    MakePicture(image->GetPicture()->GetBitmap(), 20, 20, Ramp);
    TDarurIdProc proc(nullptr);
    proc.SetUndoLimit(5);
    proc.SetReBackground(clRed);
    proc.SetTImage(image);
    EXPECT_EQ(proc.GetAttachedTImage(), image);
    EXPECT_EQ(proc.GetAttachedBitmap(), image->GetPicture()->GetBitmap());
    form->Show();
    // The first paint is processed before the counter is reset, so only paints caused by Clear are
    // counted.
    Application->ProcessMessages();
    image->Paints = 0;
    proc.Clear();
    Application->ProcessMessages();
    EXPECT_GT(image->Paints, 0) << "the operation repaints the control";
    int32_t w = 0, h = 0;
    // Form pixel (10,10) lies inside the control placed at 5,5 with size 40 x 40. It must show the
    // red that Clear filled the picture with.
    std::vector<uint32_t> surface = TestHooks::ReadSurface(form, w, h);
    EXPECT_EQ(surface[size_t(10 * w + 10)], 0xFF0000u);

    TPicture other;
    MakePicture(other.GetBitmap(), 6, 4, Ramp);
    // Assigning another picture replaces the bitmap the component held. The second Clear must
    // reach the new 6 x 4 bitmap and fill it blue.
    image->SetPicture(&other);
    proc.SetReBackground(clBlue);
    proc.Clear();
    TBitmap* now = image->GetPicture()->GetBitmap();
    EXPECT_EQ(now->GetWidth(), 6);
    EXPECT_EQ(PixelOf(now, 5, 3), 0x0000FFu);
    // There are two entries, one per Clear, within the limit of 5.
    EXPECT_EQ(proc.GetUndoCount(), 2);

    image->Free();
    // Freeing the control clears both attachments, so the Clear that follows does nothing and
    // saves no copy.
    EXPECT_EQ(proc.GetAttachedTImage(), nullptr);
    EXPECT_EQ(proc.GetAttachedBitmap(), nullptr);
    proc.Clear();
    EXPECT_EQ(proc.GetUndoCount(), 2) << "nothing left to work on";
    form->Free();
}

TEST(TDarurIdProc, ABitmapOrAViewReplacesThePictureControl) {
    TImage image(nullptr);
    MakePicture(image.GetPicture()->GetBitmap(), 4, 4, Ramp);
    TDarurIdProc proc(nullptr);
    // Each attachment replaces the others. A bitmap or a view drops the picture control, the
    // control drops the view, and a nil control leaves no bitmap.
    proc.SetTImage(&image);
    TBitmap own;
    proc.SetAttachedBitmap(&own);
    EXPECT_EQ(proc.GetAttachedTImage(), nullptr);
    EXPECT_EQ(proc.GetAttachedBitmap(), &own);
    proc.SetTImage(&image);
    TDarurIdView view(nullptr);
    proc.SetAttachedDarurId(&view);
    EXPECT_EQ(proc.GetAttachedTImage(), nullptr);
    EXPECT_EQ(proc.GetAttachedBitmap(), view.GetFBitmap());
    proc.SetTImage(&image);
    EXPECT_EQ(proc.GetAttachedDarurId(), nullptr);
    proc.SetTImage(nullptr);
    EXPECT_EQ(proc.GetAttachedBitmap(), nullptr);
}

TEST(TDarurIdProc, ClearFillsEverythingWithTheViewsBackground) {
    Hosted<TDarurId> h(60, 60);
    MakePicture(h.View->GetFBitmap(), 20, 20, Ramp);
    h.View->Update();
    h.View->SetBackGround(clRed);
    h.View->SetSelectionBase(iesbBitmap);
    h.View->Select(2, 2, 5, 5, iespReplace);
    // The selection covers only 2..5, yet both corners outside it turn red, so Clear fills the
    // whole picture.
    h.View->Clear();
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), 19, 19), 0xFF0000u);
    EXPECT_EQ(h.View->GetUndoCaptions(0), "Clear");
}

TEST(TDarurIdProc, SelectionIsReadAsRectangleMaskAndPolygon) {
    Hosted<TDarurId> h(60, 60);
    MakePicture(h.View->GetFBitmap(), 30, 20, Ramp);
    h.View->Update();
    TDarurIdProc* proc = h.View->GetDarurIdProc();
    int32_t x1, y1, x2, y2, count;
    TPoint* poly;
    TIEMask* mask;
    // Without a selection GetReSel returns false but still sets the whole picture as the rectangle
    // (30 x 20 here) and gives a mask.
    EXPECT_FALSE(proc->GetReSel(x1, y1, x2, y2, poly, count, mask));
    EXPECT_EQ(x2, 30);
    EXPECT_EQ(y2, 20);
    EXPECT_NE(mask, nullptr);
    h.View->SetSelectionBase(iesbBitmap);
    h.View->Select(4, 3, 9, 7, iespReplace);
    // Selecting 4,3 to 9,7 gives an end of 10,8, one past the last selected pixel. The rectangle
    // also comes back as a four-point polygon whose third corner has X 10.
    ASSERT_TRUE(proc->GetReSel(x1, y1, x2, y2, poly, count, mask));
    EXPECT_EQ(x1, 4);
    EXPECT_EQ(y1, 3);
    EXPECT_EQ(x2, 10);
    EXPECT_EQ(y2, 8);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(poly[2].X, 10);
}

namespace {

// Exposes the operation pattern with a worker that paints its rectangle white.
class WhiteningProc : public TDarurIdProc {
  public:
    using TDarurIdProc::TDarurIdProc;
    void Whiten() {
        // ApplyToSelection takes the caption for the undo entry, the format rule, and the worker
        // that receives the bitmap and the rectangle to change.
        ApplyToSelection("Whiten", Only24Bit,
                         [](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec&) {
                             for (int32_t y = y1; y < y2; ++y)
                                 for (int32_t x = x1; x < x2; ++x)
                                     static_cast<TRGB*>(b->GetScanLine(y))[x] = CreateRGB(255, 255, 255);
                         });
    }
};

} // namespace

TEST(TDarurIdProc, OperationsWorkThroughTheSelectionMask) {
    Hosted<> h(60, 60);
    MakePicture(h.View->GetFBitmap(), 30, 30, [](int32_t, int32_t) { return CreateRGB(0, 0, 0); });
    h.View->Update();
    WhiteningProc proc(nullptr);
    proc.SetAttachedDarurId(h.View);
    // A triangle: the box copy is whitened whole, but only the pixels under the mask come back.
    h.View->SetSelectionBase(iesbBitmap);
    // Three points make a triangle whose bounding box runs from 0 to 20 on both axes.
    h.View->AddSelPoint(0, 0);
    h.View->AddSelPoint(20, 0);
    h.View->AddSelPoint(0, 20);
    proc.Whiten();
    TBitmap* b = h.View->GetFBitmap();
    // (2,2) is inside the triangle; (17,17) has x + y = 34, beyond the slanted edge where x + y =
    // 20.
    EXPECT_EQ(PixelOf(b, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(b, 17, 17), 0x000000u) << "inside the box, outside the triangle";
    EXPECT_EQ(PixelOf(b, 25, 25), 0x000000u);
    EXPECT_EQ(proc.GetUndoCaptions(0), "Whiten");
    // With no selection the worker's rectangle is the whole picture, so (25,25), outside the
    // earlier box, turns white.
    h.View->DeSelect();
    proc.Whiten();
    EXPECT_EQ(PixelOf(b, 25, 25), 0xFFFFFFu) << "nothing selected: the whole picture";
}
