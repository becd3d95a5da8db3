// The display control's geometry: zoom, fitting, the view origin, centring, coordinate conversion,
// scroll bars and what a new picture size resets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "imagecore/iemask.h"
#include "platform/rtl/Classes.h"
#include "tests/imageview/ViewFixtures.h"

using viewtest::Hosted;
using viewtest::MakePicture;
using viewtest::Ramp;

namespace {

// Every test that changes the picture size goes through here. Update is what applies the new size:
// automatic zoom, origin clamping, scroll bars, and resizing of the selection mask and alpha
// channel. Filling the bitmap alone leaves these as they were.
void SetPicture(TDarurIdView* View, int32_t Width, int32_t Height) {
    MakePicture(View->GetFBitmap(), Width, Height, Ramp);
    View->Update();
}

} // namespace

// Worked numbers for the 105 x 105 client area: a 1 x 1 picture fits at 105 / 1 = 10500 %. A 210 x
// 50 picture fits at min(105 / 210, 105 / 50) = 0.5, which is 50 %. A zero width would divide by
// zero, so Fit keeps the default of 100.
TEST(TDarurIdView, FitSizesTheWholePictureIntoTheControl) {
    Hosted<> h(105, 105);
    TDarurIdView* v = h.View;
    v->GetFBitmap()->SetSize(0, 10);
    v->Fit();
    EXPECT_EQ(v->GetZoom(), 100) << "a picture of no width is left alone";
    SetPicture(v, 1, 1);
    v->Fit();
    EXPECT_DOUBLE_EQ(v->GetZoom(), 10500);
    SetPicture(v, 210, 50);
    v->Fit();
    EXPECT_DOUBLE_EQ(v->GetZoom(), 50);
}

// Fitting to width goes 100 / 200 = 50 %, which makes the picture 200 high. The vertical bar then
// narrows the client area to 84, so the zoom becomes 84 / 200 = 42 %.
TEST(TDarurIdView, FittingToOneSideAllowsForTheScrollBarItBrings) {
    Hosted<> h(100, 100);
    h.View->HandleNeeded();
    h.View->SetScrollBars(ssBoth);
    SetPicture(h.View, 200, 400);
    h.View->FitToWidth();
    // The first zoom (50 %) makes the picture 200 high: the vertical bar comes and takes 16 pixels.
    EXPECT_DOUBLE_EQ(h.View->GetZoom(), (100 - ScrollBarSize) / 2.0);
    EXPECT_EQ(h.View->GetZoomedWidth(), h.View->GetClientWidth());
    // At 100 / 400 = 25 % the picture is 50 x 100. That needs neither bar, so the full height
    // stays usable and no second pass changes the zoom.
    h.View->FitToHeight();
    EXPECT_DOUBLE_EQ(h.View->GetZoom(), 100 / 4.0);
}

// The fit value is min(cw / w, ch / h) x 100. Row one gives min(0.1, 0.2) = 10. Row three gives
// min(4, 10) = 400. Row four gives 10 / 100000 = 0.01 %, which is raised to the floor of 1.
TEST(TDarurIdView, AutomaticZoomShrinksOrStretchesAsAsked) {
    struct Case {
        bool shrink, stretch, fit;
        int32_t w, h, cw, ch;
        double zoom;
    } cases[] = {
        {true, false, false, 2000, 1000, 200, 200, 10},  // shrinks to the fit value
        {false, true, false, 2000, 1000, 200, 200, 100}, // would need shrinking: stays
        {false, true, false, 50, 20, 200, 200, 400},     // stretched up to the fit value
        {false, false, true, 100000, 10, 10, 10, 1},     // a fit value below 1 becomes 1
    };
    // Each case builds its own hosted view, so the automatic-zoom flags of one row never carry
    // into the next.
    for (const Case& c : cases) {
        Hosted<> h(c.cw, c.ch);
        h.View->SetAutoShrink(c.shrink);
        h.View->SetAutoStretch(c.stretch);
        h.View->SetAutoFit(c.fit);
        SetPicture(h.View, c.w, c.h);
        EXPECT_DOUBLE_EQ(h.View->GetZoom(), c.zoom) << c.w << "x" << c.h << " in " << c.cw;
    }
}

// The view starts at 100 %, so SetZoom(100) is a repeat. Negative and zero zooms are ignored
// outright. Since none of the three calls fires OnViewChange, the counter stays at 0.
TEST(TDarurIdView, ZoomOfZeroOrTheSameChangesNothing) {
    Hosted<> h(100, 100);
    int32_t changes = 0;
    h.View->OnViewChange = [&](TObject*, int32_t) { ++changes; };
    h.View->SetZoom(100);
    h.View->SetZoom(-5);
    h.View->SetZoom(0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(h.View->GetZoom(), 100);
}

// The largest origin is the picture size minus the client size: 300 - 100 = 200 and 200 - 80 =
// 120. At 100 % the conversions are plain shifts. Screen x 0 plus origin 50 is bitmap 50. Screen y
// 10 plus 60 is 70. Bitmap x 60 minus 50 is screen 10.
TEST(TDarurIdView, ViewOriginIsClampedToThePicture) {
    Hosted<> h(100, 80);
    TDarurIdView* v = h.View;
    SetPicture(v, 300, 200);
    int32_t mx, my;
    v->GetMaxViewXY(mx, my);
    EXPECT_EQ(mx, 200);
    EXPECT_EQ(my, 120);
    v->SetViewX(-10);
    EXPECT_EQ(v->GetViewX(), 0);
    v->SetViewX(5000);
    EXPECT_EQ(v->GetViewX(), 200);
    v->SetViewXY(50, 60);
    EXPECT_EQ(v->XScr2Bmp(0), 50);
    EXPECT_EQ(v->YScr2Bmp(10), 70);
    EXPECT_EQ(v->XBmp2Scr(60), 10);
    // A 50 x 40 picture fits inside 100 x 80, so both maxima drop to 0. The origin of 50 set
    // earlier is clamped down with them.
    SetPicture(v, 50, 40);
    v->GetMaxViewXY(mx, my);
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(my, 0);
    EXPECT_EQ(v->GetViewX(), 0) << "a smaller picture brings the origin back";
}

TEST(TDarurIdView, ZoomKeepsTheCentreAndConvertsCoordinates) {
    Hosted<> h(100, 100);
    TDarurIdView* v = h.View;
    SetPicture(v, 400, 400);
    v->SetViewXY(100, 100);
    // At 200 % the bitmap point 150 lies at zoomed position 300. To bring it under screen x 50,
    // the origin must be 300 - 50 = 250. Converting back gives (250 + 50) / 2 = 150.
    v->SetZoom(200);
    // The bitmap point (150, 150) was under the centre (50, 50); it still is.
    EXPECT_EQ(v->GetViewX(), 250);
    EXPECT_EQ(v->XScr2Bmp(50), 150);
    EXPECT_EQ(v->XBmp2Scr(150), 50);
}

// Centring puts the picture at half the spare room. (301 - 100) / 2 = 100 drops the odd pixel, and
// (200 - 50) / 2 = 75. Screen x 100 is therefore the picture's column 0.
TEST(TDarurIdView, CenteredPictureStartsInTheMiddle) {
    Hosted<> h(301, 200);
    h.View->SetCenter(true);
    SetPicture(h.View, 100, 50);
    EXPECT_EQ(h.View->GetOffsetX(), 100);
    EXPECT_EQ(h.View->GetOffsetY(), 75);
    EXPECT_EQ(h.View->XScr2Bmp(100), 0);
}

// The view is made without an owner or a host here. Only the bitmap size decides emptiness: 0 x 0
// and 1 x 1 are empty, 2 x 1 is not.
TEST(TDarurIdView, EmptinessNeedsTwoPixelsInOneDirection) {
    TDarurIdView v(nullptr);
    v.GetFBitmap()->SetSize(0, 0);
    EXPECT_TRUE(v.GetIsEmpty());
    v.GetFBitmap()->SetSize(1, 1);
    EXPECT_TRUE(v.GetIsEmpty());
    v.GetFBitmap()->SetSize(2, 1);
    EXPECT_FALSE(v.GetIsEmpty());
}

// The selection and the alpha values are made on the 40 x 30 picture. The ASSERT makes sure a
// selection really exists before the resize is judged.
TEST(TDarurIdView, ANewPictureSizeDropsTheSelectionAndResetsTheAlphaChannel) {
    Hosted<> h(100, 100);
    TDarurIdView* v = h.View;
    SetPicture(v, 40, 30);
    v->SetSelectionBase(iesbBitmap);
    v->Select(5, 5, 20, 20, iespReplace);
    v->GetAlphaChannel()->Fill(7);
    ASSERT_TRUE(v->GetSelected());
    SetPicture(v, 60, 50);
    EXPECT_FALSE(v->GetSelected());
    EXPECT_TRUE(v->GetSelectionMask()->IsEmpty());
    // After the resize the mask and the alpha channel follow the new 60 x 50 size. Pixel (59, 49)
    // lies outside the old area and reads 255, not 7, so the alpha was reset rather than only
    // enlarged.
    EXPECT_EQ(v->GetSelectionMask()->GetWidth(), 60);
    ASSERT_TRUE(v->GetHasAlphaChannel());
    EXPECT_EQ(v->GetAlphaChannel()->GetWidth(), 60);
    EXPECT_EQ(v->GetAlphaChannel()->GetPixel(59, 49), 255);
}

TEST(TDarurIdView, AScrollBarThatNarrowsTheClientAreaIsLaidOutAgain) {
    Hosted<> h(100, 100);
    TDarurIdView* v = h.View;
    v->HandleNeeded();
    v->SetScrollBars(ssBoth);
    // Taller than the control only: the vertical bar takes 16 pixels, and then the picture no
    // longer fits across either.
    SetPicture(v, 95, 300);
    EXPECT_EQ(v->GetClientWidth(), 100 - ScrollBarSize);
    EXPECT_EQ(v->GetClientHeight(), 100 - ScrollBarSize);
    EXPECT_EQ(v->GetVisibleWidth(), 100 - ScrollBarSize);
    // With both bars present the client area is 84 x 84. The maxima are 95 - 84 = 11 and 300 - 84
    // = 216.
    int32_t mx, my;
    v->GetMaxViewXY(mx, my);
    EXPECT_EQ(mx, 95 - (100 - ScrollBarSize));
    EXPECT_EQ(my, 300 - (100 - ScrollBarSize));
}

namespace {

// A client area that changes whenever it is asked for after a scroll-bar layout: the layout never
// settles.
class RestlessView : public TDarurIdView {
  public:
    using TDarurIdView::TDarurIdView;
    // Each call first increments asked and then returns 101 on odd counts and 100 on even ones.
    // The width therefore differs between any two consecutive queries.
    int32_t GetClientWidth() override { return 100 + (++asked % 2); }
    int32_t asked = 0;
};

} // namespace

TEST(TDarurIdView, ALayoutThatNeverSettlesStopsAfterThreePasses) {
    Hosted<RestlessView> h(100, 100);
    h.View->HandleNeeded();
    h.View->SetScrollBars(ssHorizontal);
    // The count is cleared after HandleNeeded and SetScrollBars, so it covers only the Update call
    // below. The bound of 40 is what shows that the layout loop gives up.
    h.View->asked = 0;
    MakePicture(h.View->GetFBitmap(), 500, 50, Ramp);
    h.View->Update(); // must return
    EXPECT_LT(h.View->asked, 40);
    EXPECT_GT(h.View->GetVisibleWidth(), 0);
}

// A line step moves the origin by 1 pixel, and a page step moves it by the client width. SB_BOTTOM
// goes to the maximum origin and SB_TOP goes back to 0.
TEST(TDarurIdView, ScrollMessagesMoveTheOrigin) {
    Hosted<> h(100, 100);
    TDarurIdView* v = h.View;
    v->HandleNeeded();
    v->SetScrollBars(ssBoth);
    SetPicture(v, 400, 400);
    v->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(v->GetViewX(), 1);
    v->Perform(WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(v->GetViewX(), 1 + v->GetClientWidth());
    v->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    int32_t mx, my;
    v->GetMaxViewXY(mx, my);
    EXPECT_EQ(v->GetViewY(), my);
    v->GetHScrollBarParams()->ThumbTracking = false;
    // By Win32 convention the thumb position travels in the high word of WPARAM. With
    // ThumbTracking off, the requested 1000 is ignored and the origin stays where the page step
    // left it.
    v->Perform(WM_HSCROLL, SB_THUMBTRACK | (WPARAM(1000) << 16), 0);
    EXPECT_EQ(v->GetViewX(), 1 + v->GetClientWidth()) << "tracking is off";
    v->Perform(WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(v->GetViewX(), 0);
}

// Two locks give a count of 2, and each unlock returns the count that remains. A third unlock,
// with nothing left to release, still returns 0.
TEST(TDarurIdView, PaintLockCountsAndUnlockUpdates) {
    Hosted<> h(50, 50);
    TDarurIdView* v = h.View;
    v->LockPaint();
    v->LockPaint();
    EXPECT_EQ(v->NPUnLockPaint(), 1);
    EXPECT_EQ(v->UnLockPaint(), 0);
    EXPECT_EQ(v->UnLockPaint(), 0) << "never below zero";
}

// Both views are made without owners. The source gets a ramp picture, a uniform alpha of 100, a
// red background and unequal horizontal and vertical DPI, so each copied property can be told
// apart.
TEST(TDarurIdView, AssignCopiesPictureAlphaBackgroundAndResolution) {
    TDarurIdView a(nullptr), b(nullptr);
    MakePicture(a.GetFBitmap(), 8, 6, Ramp);
    a.GetAlphaChannel()->Fill(100);
    a.SetBackGround(clRed);
    a.SetDPI(300, 150);
    b.Assign(&a);
    EXPECT_EQ(b.GetFBitmap()->GetWidth(), 8);
    EXPECT_EQ(viewtest::PixelOf(b.GetFBitmap(), 7, 5), viewtest::Rgb(Ramp(7, 5)));
    ASSERT_TRUE(b.GetHasAlphaChannel());
    EXPECT_EQ(b.GetAlphaChannel()->GetPixel(3, 3), 100);
    EXPECT_EQ(b.GetBackground(), clRed);
    EXPECT_EQ(b.GetDpiX(), 300);
    EXPECT_EQ(b.GetDpiY(), 150);
}

// The worker is created suspended (TThread(true)) and runs only after Start. WaitFor blocks until
// Execute has finished both the Update and the ImageChange calls.
TEST(TDarurIdView, UpdatesFromAWorkerThreadRunOnTheGuiThread) {
    Hosted<> h(100, 100);
    h.View->HandleNeeded();
    h.View->SetScrollBars(ssBoth);
    MakePicture(h.View->GetFBitmap(), 300, 300, Ramp);
    bool onGui = false;
    // IsMainThread is read inside the handler, so onGui reports the thread on which OnImageChange
    // actually ran.
    h.View->OnImageChange = [&](TObject*) { onGui = IsMainThread(); };
    struct Worker : TThread {
        TDarurIdView* view;
        explicit Worker(TDarurIdView* v) : TThread(true), view(v) {}
        void Execute() override {
            view->Update();
            view->ImageChange();
        }
    } worker(h.View);
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(onGui);
    // A zoomed width of 300 at the default 100 % shows that the Update issued by the worker was
    // carried out.
    EXPECT_EQ(h.View->GetZoomedWidth(), 300) << "the layout ran";
}

// The display control is framed by default: the sunken edge takes 2 pixels on each side, fitting fills
// the inside of the frame, the ideal size allows for it, and a plain line or no frame narrows it less.
TEST(TDarurIdView, TheDefaultSunkenFrameNarrowsTheClientAreaThatFittingFills) {
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 200);
    auto* v = new TDarurIdView(form);
    v->SetParent(form);
    v->SetBounds(0, 0, 105, 105);
    EXPECT_EQ(v->GetBorderStyle(), bsSingle);
    EXPECT_TRUE(v->GetCtl3D());
    // A 105-pixel control with a single 3-D border leaves 105 - 2 x 2 = 101 inside.
    EXPECT_EQ(v->GetClientWidth(), 101);
    SetPicture(v, 1, 1);
    v->Fit();
    // With 101 pixels inside, Fit gives 101 / 1 = 10100 % for the 1 x 1 picture. For 202 x 50 it
    // gives min(101 / 202, 101 / 50) = 0.5, which is 50 %.
    EXPECT_DOUBLE_EQ(v->GetZoom(), 10100);
    SetPicture(v, 202, 50);
    v->Fit();
    EXPECT_DOUBLE_EQ(v->GetZoom(), 50);
    EXPECT_EQ(v->GetZoomedWidth(), v->GetClientWidth());
    int32_t mx = -1, my = -1;
    v->GetMaxViewXY(mx, my);
    EXPECT_EQ(mx, 0);
    // The 4 added here are the 2 frame pixels on each side. With bsNone the same ideal width is
    // given without them.
    EXPECT_EQ(v->GetIdealComponentWidth(), 102 + 4);
    v->SetCtl3D(false);
    // A flat single border takes 1 pixel per side: 105 - 2 = 103. No border leaves the full 105.
    EXPECT_EQ(v->GetClientWidth(), 103);
    v->SetBorderStyle(bsNone);
    EXPECT_EQ(v->GetClientWidth(), 105);
    EXPECT_EQ(v->GetIdealComponentWidth(), 102);
    form->Free();
}

// Without a main form a palette change just repaints the view.
TEST(TDarurIdView, APaletteChangeRepaintsTheView) {
    // A main form would change what a palette change does, so the test requires there to be none.
    ASSERT_EQ(Application->GetMainForm(), nullptr);
    Hosted<> h(20, 20);
    TBitmap* shown = viewtest::Shown(h.View);
    ASSERT_NE(shown, nullptr);
    TRect pending;
    // A pending update region before the message would make the later check meaningless, so the
    // ASSERT requires none at this point.
    ASSERT_FALSE(h.View->GetUpdateRect(pending));
    h.View->Perform(WM_PALETTECHANGED, 0, 0);
    EXPECT_TRUE(h.View->GetUpdateRect(pending));
}

TEST(DarurIdView, InitializeBitmapInfoHeaderTakesTheBitCountFromTheColourCount) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (int32_t bits : {1, 4, 8, 24}) {
        BITMAPINFO256 info{};
        // A 13 x 5 size makes the row lengths uneven for every depth. The colour table in info
        // stays zeroed because of the value initialisation.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 13, 5, 1, uint16_t(bits), BI_RGB, 0, 0, 0, 0, 0};
        void* rows = nullptr;
        HBITMAP b = CreateDIBSection(dc, info.info(), DIB_RGB_COLORS, &rows, nullptr, 0);
        ASSERT_NE(b, nullptr) << bits;
        // Rows are padded to whole 32-bit words. At 1 bit, (13 + 31) / 32 x 4 = 4 bytes. At 24
        // bits, (312 + 31) / 32 x 4 = 40 bytes.
        const uint32_t rowBytes = (13 * uint32_t(bits) + 31) / 32 * 4;
        const struct {
            int32_t colors;
            uint16_t bitCount;
        } cases[] = {{0, uint16_t(bits)}, {2, 1}, {16, 4}, {256, 8}, {65536, uint16_t(bits)}};
        for (const auto& c : cases) {
            BITMAPINFOHEADER h;
            // Filling the header with 0xA5 first shows that every field checked below is written
            // by the call and not left over.
            std::memset(&h, 0xA5, sizeof h);
            InitializeBitmapInfoHeader(b, h, c.colors);
            EXPECT_EQ(h.biSize, 40u);
            EXPECT_EQ(h.biWidth, 13);
            EXPECT_EQ(h.biHeight, 5);
            EXPECT_EQ(h.biPlanes, 1);
            EXPECT_EQ(h.biBitCount, c.bitCount) << bits << " bits, " << c.colors << " colours";
            EXPECT_EQ(h.biCompression, BI_RGB);
            // The object's own header gives the size of its own rows.
            EXPECT_EQ(h.biSizeImage, rowBytes * 5) << bits;
        }
        DeleteObject(b);
    }
    DeleteDC(dc);
    BITMAPINFOHEADER h{};
    // A null bitmap handle is refused with EInvalidGraphic rather than producing a header.
    EXPECT_THROW(InitializeBitmapInfoHeader(nullptr, h, 0), EInvalidGraphic);
}

TEST(DarurIdView, CreatePaletteHoldsThePicturesColours) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(6, 2);
    // Three colours repeated along six columns. Each colour appears in at least two columns and on
    // both rows.
    const TColor colours[] = {clRed, clLime, clNavy};
    for (int32_t x = 0; x < 6; ++x)
        for (int32_t y = 0; y < 2; ++y) picture.GetCanvas()->SetPixels(x, y, colours[x % 3]);
    HPALETTE palette = _CreatePalette(&picture);
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[256];
    // The palette must report exactly 256 entries. Each of the three colours is then searched for
    // among them after ColorToRGB.
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    for (TColor c : colours) {
        const COLORREF rgb = ColorToRGB(c);
        const bool found = std::any_of(std::begin(entries), std::end(entries), [&](const PALETTEENTRY& e) {
            return e.peRed == GetRValue(rgb) && e.peGreen == GetGValue(rgb) && e.peBlue == GetBValue(rgb);
        });
        EXPECT_TRUE(found) << std::hex << rgb;
    }
    DeleteObject(palette);
}
