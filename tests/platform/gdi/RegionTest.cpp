/*
 * Tests the region calls: creating regions from rectangles, ellipses, round rectangles and
 * polygons, combining and offsetting them, and hit-testing points and rectangles. They also check
 * that the batch builder CreateRgnFromRects gives the same region as joining the same rectangles
 * one at a time with CombineRgn. Area and Rows turn a region into numbers and per-row span strings
 * through GetRegionRects. Rgn owns one handle and deletes it at the end of its scope, so each loop
 * pass frees its own regions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/gdi/Gdi.h"

namespace {

// Adds up width times height of each rectangle GetRegionRects returns. This equals the pixel count
// only while those rectangles do not overlap. The 64-bit sum holds sizes like the 1920 x 1080
// board below.
int64_t Area(HRGN r) {
    int64_t a = 0;
    for (const RECT& q : GetRegionRects(r))
        a += int64_t(q.Width()) * q.Height();
    return a;
}

// The region's rows as "x0-x1 x2-x3" per row, top to bottom, for readable comparisons.
std::vector<std::string> Rows(HRGN r) {
    // For each row of the bounding box, lists the spans of the rectangles that cover that row, in
    // the order GetRegionRects returns them. An empty region has an empty box and gives no rows.
    RECT box;
    GetRgnBox(r, &box);
    std::vector<std::string> rows;
    for (int32_t y = box.Top; y < box.Bottom; ++y) {
        std::string s;
        for (const RECT& q : GetRegionRects(r))
            if (q.Top <= y && y < q.Bottom)
                s += (s.empty() ? "" : " ") + std::to_string(q.Left) + "-" + std::to_string(q.Right);
        rows.push_back(s);
    }
    return rows;
}

// Converts implicitly to HRGN, so it passes straight into the region calls while still deleting
// the handle itself.
struct Rgn {
    HRGN h;
    explicit Rgn(HRGN r) : h(r) {}
    ~Rgn() { DeleteObject(h); }
    operator HRGN() const { return h; }
};

} // namespace

TEST(Regions, ReversedOrEmptyRectanglesGiveTheEmptyRegion) {
    for (RECT r : {RECT{10, 0, 0, 10}, RECT{0, 10, 10, 0}, RECT{5, 5, 5, 9}, RECT{0, 0, 0, 0}}) {
        Rgn rgn(CreateRectRgnIndirect(&r));
        // The box starts out non-zero, so the check shows that GetRgnBox writes the zero rectangle
        // and does not leave the box as it was.
        RECT box{1, 1, 1, 1};
        EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
        EXPECT_EQ(box, (RECT{0, 0, 0, 0}));
        EXPECT_FALSE(PtInRegion(rgn, 5, 5));
    }
    Rgn ok(CreateRectRgn(2, 3, 7, 9));
    RECT box;
    EXPECT_EQ(GetRgnBox(ok, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 3, 7, 9}));
    EXPECT_TRUE(PtInRegion(ok, 2, 3));
    EXPECT_FALSE(PtInRegion(ok, 7, 3)); // right and bottom are exclusive
    EXPECT_FALSE(PtInRegion(ok, 2, 9));
}

TEST(Regions, EllipsesTakeThePixelsWhoseCentresAreInside) {
    Rgn circle(CreateEllipticRgn(0, 0, 4, 4));
    // Worked case, row 0 of the 4 x 4 circle: the pixel centre (0.5, 0.5) lies 1.5 and 1.5 from
    // the centre (2, 2), giving 2.25 + 2.25 > 4, so it is out. The centre (1.5, 0.5) gives 0.25 +
    // 2.25 < 4, so it is in. The row is therefore 1-3.
    EXPECT_EQ(Rows(circle), (std::vector<std::string>{"1-3", "0-4", "0-4", "1-3"}));
    Rgn wide(CreateEllipticRgn(0, 0, 9, 3));
    EXPECT_EQ(Rows(wide), (std::vector<std::string>{"1-8", "0-9", "1-8"}));
}

TEST(Regions, RoundRectCornersAreClampedToTheRectangle) {
    // A corner ellipse larger than the rectangle is clamped to it: the whole shape is the ellipse.
    Rgn huge(CreateRoundRectRgn(0, 0, 10, 6, 100, 100));
    Rgn ellipse(CreateEllipticRgn(0, 0, 10, 6));
    EXPECT_TRUE(EqualRgn(huge, ellipse));
    Rgn rr(CreateRoundRectRgn(0, 0, 10, 8, 4, 4));
    EXPECT_EQ(Rows(rr),
              (std::vector<std::string>{"1-9", "0-10", "0-10", "0-10", "0-10", "0-10", "0-10", "1-9"}));
    Rgn flat(CreateRoundRectRgn(0, 0, 10, 8, 0, 0));
    // A zero corner ellipse leaves the plain 10 x 8 rectangle, 80 pixels.
    EXPECT_EQ(Area(flat), 80);
}

TEST(Regions, SelfIntersectingStarFillsItsCentreOnlyWithWinding) {
    // The points are listed in pentagram order, so the inner pentagon is wound twice. Alternate
    // drops the pentagon, winding keeps it, and both keep the tips, which are wound once.
    const POINT star[5] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
    Rgn winding(CreatePolygonRgn(star, 5, WINDING));
    Rgn alternate(CreatePolygonRgn(star, 5, ALTERNATE));
    EXPECT_TRUE(PtInRegion(winding, 50, 50));
    EXPECT_FALSE(PtInRegion(alternate, 50, 50));
    for (POINT tip : {POINT{50, 10}, POINT{20, 38}, POINT{80, 38}, POINT{28, 80}, POINT{72, 80}}) {
        EXPECT_TRUE(PtInRegion(winding, tip.X, tip.Y)) << tip.X << "," << tip.Y;
        EXPECT_TRUE(PtInRegion(alternate, tip.X, tip.Y)) << tip.X << "," << tip.Y;
    }
    Rgn centre(CreateRgnFromRects({}));
    // Winding minus alternate leaves the pentagon alone. Alternate lies inside winding, so the
    // reverse difference is empty.
    CombineRgn(centre, winding, alternate, RGN_DIFF);
    EXPECT_GT(Area(centre), 500);
    Rgn outside(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(CombineRgn(outside, alternate, winding, RGN_DIFF), NULLREGION);
}

TEST(Regions, PolygonEdgesFollowThePixelCentreRule) {
    const POINT tri[3] = {{0, 0}, {4, 0}, {0, 4}};
    Rgn t(CreatePolygonRgn(tri, 3, ALTERNATE));
    // The edge from (4, 0) to (0, 4) is x = 4 - y. At the row centres y 0.5, 1.5 and 2.5 it
    // reaches x 3.5, 2.5 and 1.5, so the rows take 3, 2 and 1 pixel centres.
    EXPECT_EQ(Rows(t), (std::vector<std::string>{"0-3", "0-2", "0-1"}));
    const POINT line[3] = {{0, 0}, {10, 10}, {0, 0}};
    Rgn degenerate(CreatePolygonRgn(line, 3, WINDING));
    // A path out to (10, 10) and back encloses no area.
    EXPECT_EQ(Area(degenerate), 0);
}

TEST(Regions, CombineModes) {
    struct Case {
        int32_t mode;
        int32_t kind;
        int64_t area;
    };
    // The squares are 10 x 10 and overlap by 5 x 5 = 25. That gives union 200 - 25 = 175, XOR 175
    // - 25 = 150, DIFF 100 - 25 = 75, and COPY is a alone at 100.
    for (Case c : {Case{RGN_AND, SIMPLEREGION, 25}, Case{RGN_OR, COMPLEXREGION, 175},
                   Case{RGN_XOR, COMPLEXREGION, 150}, Case{RGN_DIFF, COMPLEXREGION, 75},
                   Case{RGN_COPY, SIMPLEREGION, 100}}) {
        Rgn a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(5, 5, 15, 15)), out(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
        EXPECT_EQ(Area(out), c.area) << c.mode;
    }
    Rgn a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(20, 0, 30, 10)), out(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION); // the destination may be an operand
    EXPECT_EQ(Rows(a)[0], "0-10 20-30");
    // Adjacent pieces merge into one rectangle.
    Rgn left(CreateRectRgn(0, 0, 5, 5)), right(CreateRectRgn(5, 0, 10, 5)), below(CreateRectRgn(0, 5, 10, 9));
    CombineRgn(left, left, right, RGN_OR);
    CombineRgn(left, left, below, RGN_OR);
    EXPECT_EQ(GetRegionRects(left), (std::vector<RECT>{{0, 0, 10, 9}}));
}

TEST(Regions, OffsetAndRectInRegion) {
    Rgn r(CreateEllipticRgn(0, 0, 10, 10));
    OffsetRgn(r, 100, -5);
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box, (RECT{100, -5, 110, 5}));
    RECT hit{104, 0, 106, 2}, miss{0, 0, 50, 50};
    EXPECT_TRUE(RectInRegion(r, &hit));
    EXPECT_FALSE(RectInRegion(r, &miss));
}

TEST(Regions, BatchUnionEqualsJoiningOneByOne) {
    // Tops within a picture's height, and spread over more rows than the batch counts into place.
    for (int32_t spread : {150, 40000}) {
        // The fixed seed makes every run repeat the same rectangles. Width and height run from -3
        // to 26, so both the batch and the loop must drop the empty and reversed ones.
        std::mt19937 rng(7);
        std::vector<RECT> rects;
        for (int i = 0; i < 400; ++i) {
            int32_t x = int32_t(rng() % 200) - 20, y = int32_t(rng() % uint32_t(spread)) - 20;
            int32_t w = int32_t(rng() % 30) - 3, h = int32_t(rng() % 30) - 3; // some empty or reversed
            rects.push_back({x, y, x + w, y + h});
        }
        Rgn batch(CreateRgnFromRects(rects));
        Rgn joined(CreateRectRgn(0, 0, 0, 0));
        for (const RECT& r : rects) {
            Rgn piece(CreateRectRgnIndirect(&r));
            CombineRgn(joined, joined, piece, RGN_OR);
        }
        EXPECT_TRUE(EqualRgn(batch, joined)) << spread;
        // The brute-force check only covers rows up to 160, so with a spread of 40000 just the top
        // of the region is compared point by point.
        for (int32_t y = -25; y < std::min(spread + 10, 160); y += 3)
            for (int32_t x = -25; x < 210; x += 3) {
                bool in = false;
                for (const RECT& r : rects)
                    in = in || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
                ASSERT_EQ(PtInRegion(batch, x, y), in) << spread << ": " << x << "," << y;
            }
    }
}

TEST(Regions, BatchUnionOfManySquaresAndBars) {
    // Tens of thousands of pieces, as the random-square and bar effects build them.
    std::vector<RECT> squares;
    // 135 rows of 8-pixel squares, with the start shifted by 8 on every other row, and 120 squares
    // per row: 16200 squares. None overlap, so the area is the count times 64.
    for (int32_t y = 0; y < 1080; y += 8)
        for (int32_t x = (y / 8) % 2 * 8; x < 1920; x += 16)
            squares.push_back({x, y, x + 8, y + 8});
    ASSERT_GT(squares.size(), 16000u);
    Rgn board(CreateRgnFromRects(squares));
    EXPECT_EQ(Area(board), int64_t(squares.size()) * 64);
    std::vector<RECT> bars;
    // There are 384 bars 5 wide, each running down to 1080. The bar at x 5 starts at 35 * 7 % 300
    // = 35, so (7, 30) lies above it and (7, 1079) lies inside it.
    for (int32_t x = 0; x < 1920; x += 5)
        bars.push_back({x, (x * 7) % 300, x + 5, 1080});
    Rgn comb(CreateRgnFromRects(bars));
    EXPECT_TRUE(PtInRegion(comb, 7, 1079));
    EXPECT_FALSE(PtInRegion(comb, 7, 30));
}

TEST(Regions, JoiningPiecesTopToBottomOneByOneAppends) {
    // Effects join each band's piece to the running result as they go down the picture.
    std::vector<RECT> pieces;
    // Pieces on odd rows are two rows tall, so they overlap the next piece. Left edges stay below
    // 11 and right edges are at least 12, so no piece is empty.
    for (int32_t y = 0; y < 20000; ++y)
        pieces.push_back({(y * 37) % 11, y, (y * 53) % 500 + 12, y + 1 + y % 2});
    Rgn joined(CreateRectRgn(0, 0, 0, 0));
    for (const RECT& r : pieces) {
        Rgn piece(CreateRectRgnIndirect(&r));
        CombineRgn(joined, joined, piece, RGN_OR);
    }
    Rgn batch(CreateRgnFromRects(pieces));
    EXPECT_TRUE(EqualRgn(joined, batch));
}
