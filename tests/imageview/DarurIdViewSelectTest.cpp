// The display control's selection: rectangles, polygons and their break markers, the mask they are
// fixed into, the marching ants, grips, moving and the magic wand's seed.
#include <gtest/gtest.h>

#include "imagecore/iemask.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/imageview/ViewFixtures.h"

using viewtest::Hosted;
using viewtest::MakePicture;
using viewtest::PixelOf;
using viewtest::Ramp;
using viewtest::Shown;

namespace {

// A 40 x 30 picture at zoom 100 in a 60 x 50 view; selection coordinates in bitmap pixels.
struct Selecting : Hosted<> {
    // The view is 60 x 50 and the picture 40 x 30, so clipping at columns 39 and 29 can be seen.
    Selecting() : Hosted<>(60, 50) {
        MakePicture(View->GetFBitmap(), 40, 30, Ramp);
        View->Update();
        View->SetSelectionBase(iesbBitmap);
    }
    TIEMask* Mask() const { return View->GetSelectionMask(); }
    std::vector<TPoint> Poly() const { return View->GetSelectionPolygon()->Poly; }
};

// Bitmap is a 24-bit copy of the Width x Height block of the ramp picture whose top left is (X0, Y0).
::testing::AssertionResult HoldsRampBlock(TBitmap* Bitmap, int32_t X0, int32_t Y0, int32_t Width,
                                          int32_t Height) {
    // The format is checked first, so a bitmap of the right size in another format still fails.
    if (Bitmap->GetPixelFormat() != pf24bit) return ::testing::AssertionFailure() << "not 24-bit";
    if (Bitmap->GetWidth() != Width || Bitmap->GetHeight() != Height)
        return ::testing::AssertionFailure() << Bitmap->GetWidth() << " x " << Bitmap->GetHeight();
    // The first differing pixel ends the check and names its position.
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            if (PixelOf(Bitmap, x, y) != viewtest::Rgb(Ramp(X0 + x, Y0 + y)))
                return ::testing::AssertionFailure() << "differs at " << x << ", " << y;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ViewSelection, RectanglesOfNoWidthAreRefusedAndCornersAreOrderedAndCut) {
    Selecting s;
    // x1 equals x2, so the rectangle has no width, and neither a selection nor a polygon is made.
    s.View->SelectEx(10, 10, 10, 50, iespReplace, false);
    EXPECT_FALSE(s.View->GetSelected());
    EXPECT_TRUE(s.Poly().empty());
    s.View->Select(20, 15, 5, 3, iespReplace);
    EXPECT_EQ(s.Mask()->GetX1(), 5);
    EXPECT_EQ(s.Mask()->GetY1(), 3);
    EXPECT_EQ(s.Mask()->GetX2(), 20);
    EXPECT_EQ(s.Mask()->GetY2(), 15);
    // Mask corners are inclusive pixels, but the polygon runs on pixel boundaries, so its opposite
    // corner is one past: (21, 16).
    EXPECT_EQ(s.Poly()[2], (TPoint{21, 16}));
    s.View->Select(30, 20, 100, 100, iespReplace);
    // The corner (100, 100) is clipped to the 40 x 30 picture's last pixel (39, 29).
    EXPECT_EQ(s.Mask()->GetX2(), 39) << "cut at the last column";
    EXPECT_EQ(s.Mask()->GetY2(), 29);
    EXPECT_FALSE(s.Mask()->IsPointInside(5, 3)) << "replaced";
}

TEST(ViewSelection, AddingKeepsTheFirstRectangleBehindABreakMarker) {
    Selecting s;
    s.View->Select(0, 0, 4, 4, iespReplace);
    s.View->Select(10, 10, 14, 14, iespAdd);
    EXPECT_TRUE(s.Mask()->IsPointInside(2, 2));
    EXPECT_TRUE(s.Mask()->IsPointInside(12, 12));
    EXPECT_FALSE(s.Mask()->IsPointInside(7, 7));
    // Nine points: four for each rectangle and the separator at index 4 between them.
    ASSERT_EQ(s.Poly().size(), 9u);
    EXPECT_EQ(s.Poly()[4].X, IEPolygonSeparator);
    // An index past the nine points gives (0, 0).
    EXPECT_EQ(s.View->GetPolySel(100), (TPoint{0, 0}));
}

TEST(ViewSelection, RemovingTheLastPointTakesATrailingMarkerWithIt) {
    Selecting s;
    TIEAnimPoly* p = s.View->AnimPolygonNew(clRed, clBlue, false, false);
    auto fill = [&](std::initializer_list<TPoint> points) {
        p->Poly.assign(points);
        s.View->AnimPolygonRemoveLastPoint(p);
        return p->Poly.size();
    };
    // Removing (2, 2) leaves the separator last, and it goes too, leaving one point.
    EXPECT_EQ(fill({{1, 1}, {IEPolygonSeparator, 0}, {2, 2}}), 1u);
    // Here the separator is itself the last point, so one point remains.
    EXPECT_EQ(fill({{1, 1}, {IEPolygonSeparator, 0}}), 1u);
    EXPECT_EQ(fill({}), 0u);
    p->Poly.assign({{1, 1}, {2, 1}, {IEPolygonSeparator, 0}, {5, 5}, {6, 5}});
    // Removing the last polygon drops everything from the separator on, so 5 points become 2.
    s.View->AnimPolygonRemoveLast(p);
    EXPECT_EQ(p->Poly.size(), 2u);
    s.View->AnimPolygonDel(p);
}

TEST(ViewSelection, DashesAreThreeAndThreeAndMarchWithTheTimer) {
    Selecting s;
    s.View->SetBackGround(clWhite);
    Shown(s.View);
    TIEAnimPoly* p = s.View->AnimPolygonNew(clRed, clBlue, true, false);
    // The rectangle's top edge runs along row 40, below the 30-pixel picture, over the white
    // background.
    p->Poly = {{2, 40}, {20, 40}, {20, 45}, {2, 45}};
    // A pass with the view as sender draws the dashes without advancing them; the timer as sender
    // advances them by one pixel.
    s.View->OutlinePass(s.View, true);
    TBitmap* surface = s.View->GetSurface();
    auto row = [&] {
        std::string r;
        for (int32_t x = 2; x < 14; ++x)
            r += PixelOf(surface, x, 40) == 0xFF0000 ? 'r' : 'b';
        return r;
    };
    EXPECT_EQ(row(), "rrrbbbrrrbbb");
    s.View->OutlinePass(s.View->GetSelectionTimer(), true);
    EXPECT_EQ(row(), "rrbbbrrrbbbr") << "one pixel further after a tick";
    EXPECT_TRUE(s.View->GetSelectionTimer()->GetEnabled());
}

TEST(ViewSelection, TheMaskOutlineIsDrawnOverThePicture) {
    Selecting s;
    s.View->Select(5, 5, 20, 20, iespReplace);
    TBitmap* surface = Shown(s.View);
    // The outline runs along the selection's border; the inside shows the picture.
    int32_t ants = 0;
    for (int32_t x = 5; x <= 20; ++x) {
        const uint32_t c = PixelOf(surface, x, 5);
        // Of the 16 pixels on row 5 between columns 5 and 20, more than 12 must be black or white
        // ants.
        ants += c == 0x000000 || c == 0xFFFFFF;
    }
    EXPECT_GT(ants, 12);
    EXPECT_EQ(PixelOf(surface, 12, 12), viewtest::Rgb(Ramp(12, 12)));
}

TEST(ViewSelection, GripsAreFoundAtCornersAndEdges) {
    Selecting s;
    s.View->Select(5, 5, 34, 27, iespReplace); // the polygon's box is (5, 5) - (35, 28)
    struct Case {
        // Grips: 0 to 3 are the corners, clockwise from top left, 4 and 5 the left and right
        // edges, 6 and 7 the top and bottom, and -1 is none. (37, 3), two pixels beyond the
        // top-right corner, still finds grip 1.
        int32_t x, y, grip;
    } cases[] = {{5, 5, 0},   {37, 3, 1}, {35, 28, 2}, {5, 28, 3},   {6, 16, 4},
                 {34, 16, 5}, {20, 6, 6}, {20, 27, 7}, {20, 16, -1}, {50, 40, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(s.View->GetResizingGrip(c.x, c.y), c.grip) << c.x << "," << c.y;
    EXPECT_EQ(s.View->GetMovingGrip(20, 15), 0);
    EXPECT_EQ(s.View->GetMovingGrip(37, 15), -1);
    // Leaving out the moveable and sizeable options disables both kinds of grip.
    s.View->SetSelectionOptions({iesoAnimated});
    EXPECT_EQ(s.View->GetMovingGrip(20, 15), -1) << "not moveable";
    EXPECT_EQ(s.View->GetResizingGrip(5, 5), -1) << "not sizeable";
}

TEST(ViewSelection, KeepingTheAspectTheRightEdgeResizesAsTheCorner) {
    Selecting s;
    s.View->Select(0, 0, 39, 19, iespReplace); // 40 x 20
    Shown(s.View);
    // Forcing the ALT key keeps the 2:1 aspect, so pulling the right edge from 40 to 29 gives a
    // width of 30 and a height of 15.
    s.View->SetForceALTkey(true);
    s.View->SetMouseInteract({miSelect});
    ASSERT_EQ(s.View->GetResizingGrip(40, 10), 5);
    s.View->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
    s.View->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(29, 10));
    s.View->Perform(WM_LBUTTONUP, 0, MAKELPARAM(29, 10));
    EXPECT_EQ(s.Mask()->GetX2() - s.Mask()->GetX1() + 1, 30);
    EXPECT_EQ(s.Mask()->GetY2() - s.Mask()->GetY1() + 1, 15);
}

TEST(ViewSelection, MovingStaysInsideUnlessBordersAreCut) {
    Selecting s;
    s.View->Select(30, 20, 35, 25, iespReplace);
    // Moving (30..35) by 20 is clamped so X2 reaches 39, giving X1 34; the polygon edge sits at
    // 40, one past.
    EXPECT_EQ(s.View->SelectMoveEx(0, 20, 0), 0);
    EXPECT_EQ(s.Mask()->GetX1(), 34) << "moved only as far as the picture allows";
    EXPECT_EQ(s.Mask()->GetX2(), 39);
    EXPECT_EQ(s.Poly()[1].X, 40);
    s.View->SetSelectionOptions({iesoAnimated, iesoSizeable, iesoMoveable, iesoCutBorders});
    // With cut borders the box moves freely: 34 + 3 is 37, while 39 + 3 is clipped to 39, and the
    // part past the edge is lost.
    s.View->SelectMoveEx(0, 3, 0);
    EXPECT_EQ(s.Mask()->GetX1(), 37);
    EXPECT_EQ(s.Mask()->GetX2(), 39) << "the part pushed out is lost";
}

TEST(ViewSelection, MagicWandRefusesSeedsOutsideThePicture) {
    Selecting s;
    s.View->SetMagicWandMode(iewExclusive);
    for (TPoint seed : {TPoint{40, 0}, TPoint{0, 30}, TPoint{-1, 5}}) {
        // A selection is made first so that a refused seed can be seen to leave it untouched.
        s.View->Select(1, 1, 5, 5, iespReplace);
        s.View->SelectMagicWand(seed.X, seed.Y, iespReplace);
        EXPECT_TRUE(s.Mask()->IsPointInside(2, 2)) << seed.X << "," << seed.Y << " refused: nothing changed";
    }
    s.View->SelectMagicWand(39, 29, iespReplace);
    EXPECT_FALSE(s.Mask()->IsPointInside(2, 2)) << "a seed inside replaces the selection";
}

TEST(ViewSelection, InvertingAndDeselecting) {
    Selecting s;
    s.View->Select(0, 0, 19, 29, iespReplace);
    s.View->InvertSelection();
    EXPECT_FALSE(s.Mask()->IsPointInside(5, 5));
    // The columns 0 to 19 were selected, so after inverting, 20 to 39 are selected.
    EXPECT_TRUE(s.Mask()->IsPointInside(25, 5));
    s.View->SetCursor(crIECross2);
    s.View->DeSelect();
    EXPECT_TRUE(s.Mask()->IsEmpty());
    EXPECT_FALSE(s.View->GetSelected());
    // Deselecting leaves the cursor that was set beforehand.
    EXPECT_EQ(s.View->TIEView::GetCursor(), crIECross2);
}

TEST(ViewSelection, SelectedPixelsCanBeCopiedAndColoured) {
    Selecting s;
    s.View->Select(3, 4, 7, 6, iespReplace);
    TBitmap part;
    s.View->CopySelectionToBitmap(&part);
    // Corners (3, 4) and (7, 6) are inclusive, giving 5 x 3 pixels.
    EXPECT_EQ(part.GetWidth(), 5);
    EXPECT_EQ(part.GetHeight(), 3);
    EXPECT_EQ(PixelOf(&part, 0, 0), viewtest::Rgb(Ramp(3, 4)));
    s.View->SetSelectedPixelsColor(CreateRGB(1, 2, 3));
    EXPECT_EQ(PixelOf(s.View->GetFBitmap(), 7, 6), 0x010203u);
    // Only the selected pixels are recoloured: (7, 6) is inside, (8, 6) just outside.
    EXPECT_EQ(PixelOf(s.View->GetFBitmap(), 8, 6), viewtest::Rgb(Ramp(8, 6)));
}

TEST(ViewSelection, AnImageControlReceivesTheSelectionOrTheWholePicture) {
    Selecting s;
    auto* image = new TImage(s.Form);
    image->SetParent(s.Form);
    image->SetAutoSize(true);
    // A bitmap of another size and format beforehand, which the copy replaces.
    TBitmap* before = image->GetPicture()->GetBitmap();
    before->SetPixelFormat(pf32bit);
    before->SetSize(3, 3);
    before->SetModified(false);
    s.View->Select(3, 4, 12, 9, iespReplace);
    s.View->AssignSelTo(image);
    TBitmap* shown = image->GetPicture()->GetBitmap();
    // Columns 3 to 12 and rows 4 to 9 give a 10 x 6 block, which replaces the 32-bit 3 x 3 bitmap
    // with a 24-bit one.
    EXPECT_TRUE(HoldsRampBlock(shown, 3, 4, 10, 6));
    EXPECT_TRUE(shown->GetModified());
    EXPECT_EQ(image->GetWidth(), 10) << "the control follows its picture";
    EXPECT_TRUE(s.Mask()->IsPointInside(3, 4)) << "the view keeps its selection";
    // With nothing selected the whole picture goes.
    s.View->DeSelect();
    shown->SetModified(false);
    s.View->AssignSelTo(image);
    shown = image->GetPicture()->GetBitmap();
    EXPECT_TRUE(HoldsRampBlock(shown, 0, 0, 40, 30));
    EXPECT_TRUE(shown->GetModified());
    EXPECT_EQ(image->GetWidth(), 40);
}

TEST(ViewSelection, AssigningToItselfOrItsOwnBitmap) {
    for (bool own : {false, true}) {
        Selecting s;
        // The target is the view itself or the bitmap it shows.
        TObject* target = own ? static_cast<TObject*>(s.View->GetFBitmap()) : s.View;
        s.View->AssignSelTo(target);
        // Without a selection the whole picture is assigned onto itself and stays unchanged.
        EXPECT_TRUE(HoldsRampBlock(s.View->GetFBitmap(), 0, 0, 40, 30)) << own;
        s.View->Select(3, 4, 12, 9, iespReplace);
        s.View->AssignSelTo(target);
        // With a selection the picture is cut down to the selected block, the selection is dropped
        // and the mask takes the new 10-pixel width.
        EXPECT_TRUE(HoldsRampBlock(s.View->GetFBitmap(), 3, 4, 10, 6)) << own;
        EXPECT_FALSE(s.View->GetSelected()) << own;
        EXPECT_EQ(s.Mask()->GetWidth(), 10) << own;
    }
}

TEST(ViewSelection, ZoomingToTheSelectionFillsTheView) {
    Selecting s;
    s.View->Select(10, 10, 19, 19, iespReplace);
    s.View->ZoomSelection();
    EXPECT_FALSE(s.View->GetSelected());
    // The 10 x 10 box must fit the 50-pixel height of the 60 x 50 view, so 500 percent.
    EXPECT_DOUBLE_EQ(s.View->GetZoom(), 500);
    Shown(s.View);
    // The 50 x 50 pixels of the box, centred across the 60 pixels of the view.
    EXPECT_EQ(s.View->XScr2Bmp(5), 10);
    EXPECT_EQ(s.View->YScr2Bmp(0), 10);
}
