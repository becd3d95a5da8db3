// The magic wand: the connected region and every similar pixel against a plain flood-fill model, and the
// outline's vertices for small shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imagecore/iemask.h"
#include "imageview/DarurIdProc.h"
#include "tests/imageview/ProcFixtures.h"

using proctest::MakePicture;
using proctest::Noise;

namespace {

// Shapes are drawn in kIn on a kOut background, and the two colours differ by far more than 64 in
// every channel, so at the tolerances used here a fill from a kIn seed stays on the shape's '#'
// cells.
const TRGB kIn = CreateRGB(200, 100, 50), kOut = CreateRGB(0, 0, 0);

// A picture of Width x Height whose pixels are kIn where Shape is '#' (rows of text).
void MakeShape(TBitmap* Bitmap, int32_t Width, int32_t Height, int32_t Left, int32_t Top,
               const std::vector<std::string>& Shape) {
    MakePicture(Bitmap, Width, Height, [&](int32_t x, int32_t y) {
        const int32_t u = x - Left, v = y - Top;
        // The row test comes first so Shape[v] is only indexed for an existing row, and each row
        // is checked against its own length, so rows may differ in length; any character other
        // than '#', and any cell past a row's end, gives kOut.
        const bool in = v >= 0 && v < int32_t(Shape.size()) && u >= 0 &&
                        u < int32_t(Shape[size_t(v)].size()) && Shape[size_t(v)][size_t(u)] == '#';
        return in ? kIn : kOut;
    });
}

// The count out-parameter starts at -1, so an implementation that returns points without setting
// it fails the EXPECT_EQ below.
std::vector<TPoint> Outline(TBitmap* Bitmap, int32_t X, int32_t Y, bool Dilate = false,
                            int32_t Tolerance = 0) {
    int32_t count = -1;
    std::vector<TPoint> points = _MakeMagicWandPoints(Bitmap, X, Y, Dilate, Tolerance, count);
    EXPECT_EQ(count, int32_t(points.size()));
    return points;
}

// The expected outline of a solid Side x Side square as pairs of segment ends on pixel boundaries,
// with the right and bottom edges one past the last pixel: Square(0, 0, 3) is (0,0)-(3,0),
// (3,0)-(3,3), (3,3)-(0,3), (0,3)-(0,0).
std::vector<TPoint> Square(int32_t x, int32_t y, int32_t Side) {
    return {{x, y},        {x + Side, y}, {x + Side, y}, {x + Side, y + Side}, {x + Side, y + Side},
            {x, y + Side}, {x, y + Side}, {x, y}};
}

// The model: a breadth-first 4-connected fill comparing each pixel with the seed's colour, then with
// Dilate each pixel's 8 neighbours within the picture.
std::vector<uint8_t> ModelRegion(TBitmap* Bitmap, int32_t X, int32_t Y, int32_t Tolerance, bool Dilate) {
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    // One byte per pixel in row-major order (index y * w + x), the same order Bits produces, so
    // the two vectors compare directly; the seed must lie inside the picture.
    std::vector<uint8_t> in(size_t(w * h), 0);
    const TRGB seed = proctest::At(Bitmap, X, Y);
    // Similarity is the largest of the three channel differences against the seed, so a pixel
    // passes only if every channel is within Tolerance.
    auto similar = [&](int32_t x, int32_t y) {
        const TRGB p = proctest::At(Bitmap, x, y);
        return std::max({std::abs(p.r - seed.r), std::abs(p.g - seed.g), std::abs(p.b - seed.b)}) <=
               Tolerance;
    };
    // The queue is walked by index and never popped, so after the fill it holds every region pixel
    // exactly once, and the dilation below reuses it.
    std::vector<TPoint> queue{{X, Y}};
    // The seed is marked without a similarity test because it always matches itself.
    in[size_t(Y * w + X)] = 1;
    for (size_t i = 0; i < queue.size(); ++i)
        for (const TPoint d : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}}) {
            const int32_t x = queue[i].X + d.X, y = queue[i].Y + d.Y;
            // Bounds are checked before indexing, and pixels already marked are skipped, which
            // keeps each pixel from being queued twice.
            if (x < 0 || y < 0 || x >= w || y >= h || in[size_t(y * w + x)] || !similar(x, y)) continue;
            in[size_t(y * w + x)] = 1;
            queue.push_back({x, y});
        }
    if (!Dilate) return in;
    // Each region pixel marks its clipped 3 x 3 block, centre included, so the grown mask always
    // contains the region itself.
    std::vector<uint8_t> grown(in.size(), 0);
    for (const TPoint p : queue)
        for (int32_t y = std::max(p.Y - 1, 0); y <= std::min(p.Y + 1, h - 1); ++y)
            for (int32_t x = std::max(p.X - 1, 0); x <= std::min(p.X + 1, w - 1); ++x)
                grown[size_t(y * w + x)] = 1;
    return grown;
}

// Flattens the mask row by row, turning any nonzero pixel into 1, to match ModelRegion's layout.
std::vector<uint8_t> Bits(const TIEMask& Mask) {
    std::vector<uint8_t> bits;
    for (int32_t y = 0; y < Mask.GetHeight(); ++y)
        for (int32_t x = 0; x < Mask.GetWidth(); ++x)
            bits.push_back(Mask.GetPixel(x, y) ? 1 : 0);
    return bits;
}

void Allocate(TIEMask& Mask, TBitmap* Bitmap) {
    Mask.AllocateBits(Bitmap->GetWidth(), Bitmap->GetHeight(), 1);
}

} // namespace

TEST(MagicWand, OutlinesOfSmallShapes) {
    TBitmap b;
    MakeShape(&b, 12, 12, 5, 7, {"#"});
    // A lone pixel at (5, 7) is traced along its four sides, which is Square(5, 7, 1).
    EXPECT_EQ(Outline(&b, 5, 7),
              (std::vector<TPoint>{{5, 7}, {6, 7}, {6, 7}, {6, 8}, {6, 8}, {5, 8}, {5, 8}, {5, 7}}));
    // A ring in the top-left corner: the hole lies inside the outline.
    MakeShape(&b, 6, 6, 0, 0, {"###", "#.#", "###"});
    // A solid 3 x 3 square would give the same outline, so only the ring's outer boundary is
    // traced.
    EXPECT_EQ(Outline(&b, 0, 0), Square(0, 0, 3));
    // Dilating an L grows it inside its box only: the box's top-right pixel touches no pixel of the L.
    MakeShape(&b, 10, 10, 3, 2, {"#..", "#..", "###"});
    // The L covers (3,2), (3,3), (3,4), (4,4) and (5,4); after growing, its outline is its 3 x 3
    // box without pixel (5,2), so the top edge stops at x 5, drops to y 3 and steps out to x 6.
    EXPECT_EQ(Outline(&b, 3, 2, true),
              (std::vector<TPoint>{
                  {3, 2}, {5, 2}, {5, 2}, {5, 3}, {6, 3}, {6, 3}, {6, 5}, {6, 5}, {3, 5}, {3, 5}, {3, 2}}));
    const std::vector<TPoint> l = Outline(&b, 3, 2);
    EXPECT_NE(l, Square(3, 2, 3));
    for (const TPoint p : l) {
        EXPECT_TRUE(p.X >= 3 && p.X <= 6 && p.Y >= 2 && p.Y <= 5) << p.X << "," << p.Y;
    }
    // (4, 4) is where the vertical bar's right side at x 4 meets the bottom row's top at y 4.
    EXPECT_NE(std::find(l.begin(), l.end(), TPoint{4, 4}), l.end()) << "the L's inner corner";
}

TEST(MagicWand, TheMasksOfRingsDiagonalsAndAddedSelections) {
    TBitmap b;
    // A closed ring at the top left, and one pixel at (3, 3) that touches the ring's corner (2, 2)
    // only diagonally.
    MakeShape(&b, 6, 6, 0, 0, {"###.", "#.#.", "###.", "...#"});
    TIEMask region, all;
    Allocate(region, &b);
    Allocate(all, &b);
    _MakeMagicWandPointsEx(&b, 0, 0, false, 0, &region);
    EXPECT_FALSE(region.GetPixel(1, 1)) << "the hole stays out of the mask";
    EXPECT_FALSE(region.GetPixel(3, 3)) << "only diagonally connected";
    EXPECT_TRUE(region.GetPixel(2, 2));
    // The second call selects every pixel similar to the seed anywhere in the picture, connected
    // or not; the black hole still differs from the kIn seed.
    _MakeMagicWandPointsEx2(&b, 0, 0, 0, &all);
    EXPECT_TRUE(all.GetPixel(3, 3));
    EXPECT_FALSE(all.GetPixel(1, 1));
    // A second region adds to the first.
    _MakeMagicWandPointsEx(&b, 5, 5, false, 0, &region);
    EXPECT_TRUE(region.GetPixel(2, 2));
    EXPECT_TRUE(region.GetPixel(4, 4));
    EXPECT_FALSE(region.GetPixel(3, 3));
    // Tolerance 255 selects everything connected: the whole picture.
    TIEMask everything;
    Allocate(everything, &b);
    _MakeMagicWandPointsEx(&b, 1, 1, false, 255, &everything);
    // 36 is the 6 x 6 picture; no channel difference can exceed 255, so the fill from the hole
    // reaches every pixel.
    EXPECT_EQ(Bits(everything), std::vector<uint8_t>(36, 1));
}

TEST(MagicWand, SeedsOutsideThePictureAndOtherDepthsSelectNothing) {
    TBitmap b;
    MakeShape(&b, 8, 6, 0, 0, {"##"});
    // Each seed lies one step past an edge: x 8 is the width and y 6 the height.
    for (const TPoint seed : {TPoint{8, 0}, TPoint{0, 6}, TPoint{-1, 0}, TPoint{0, -1}}) {
        // Starting count at 5 checks that a refused seed resets it to 0.
        int32_t count = 5;
        EXPECT_TRUE(_MakeMagicWandPoints(&b, seed.X, seed.Y, false, 15, count).empty());
        EXPECT_EQ(count, 0);
        TIEMask mask;
        Allocate(mask, &b);
        _MakeMagicWandPointsEx(&b, seed.X, seed.Y, true, 15, &mask);
        _MakeMagicWandPointsEx2(&b, seed.X, seed.Y, 15, &mask);
        EXPECT_TRUE(mask.IsEmpty()) << seed.X << "," << seed.Y;
    }
    // Switching to 8-bit makes even an in-picture seed select nothing, from either call.
    b.SetPixelFormat(pf8bit);
    TIEMask mask;
    Allocate(mask, &b);
    _MakeMagicWandPointsEx(&b, 0, 0, false, 15, &mask);
    _MakeMagicWandPointsEx2(&b, 0, 0, 15, &mask);
    EXPECT_TRUE(mask.IsEmpty());
}

// Posterised noise makes regions of every shape; the masks must equal the model's exactly.
TEST(MagicWand, MasksEqualAFloodFillModel) {
    TBitmap b;
    MakePicture(&b, 67, 41, [](int32_t x, int32_t y) {
        const TRGB n = Noise(x / 3, y / 2, 5);
        // Noise is sampled per 3 x 2 block; red keeps its top two bits (0, 64, 128 or 192), green
        // its top bit (0 or 128), and blue is a diagonal ramp from 0 to 39, e.g. 7 at (1, 0) and 5
        // at (0, 1). At tolerance 64, neighbouring red levels join, but the 128 green step never
        // does.
        return CreateRGB(uint8_t(n.r & 0xC0), uint8_t(n.g & 0x80), uint8_t((x * 7 + y * 5) % 40));
    });
    for (const int32_t tolerance : {0, 20, 64})
        for (const bool dilate : {false, true})
            for (const TPoint seed : {TPoint{0, 0}, TPoint{33, 20}, TPoint{66, 40}, TPoint{10, 30}}) {
                TIEMask mask;
                Allocate(mask, &b);
                _MakeMagicWandPointsEx(&b, seed.X, seed.Y, dilate, tolerance, &mask);
                EXPECT_EQ(Bits(mask), ModelRegion(&b, seed.X, seed.Y, tolerance, dilate))
                    << tolerance << " " << dilate << " " << seed.X << "," << seed.Y;
            }
    TIEMask all;
    Allocate(all, &b);
    _MakeMagicWandPointsEx2(&b, 33, 20, 20, &all);
    const TRGB s = proctest::At(&b, 33, 20);
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 67; ++x) {
            const TRGB p = proctest::At(&b, x, y);
            const bool similar =
                std::abs(p.r - s.r) <= 20 && std::abs(p.g - s.g) <= 20 && std::abs(p.b - s.b) <= 20;
            // ASSERT stops at the first differing pixel instead of reporting all 2747.
            ASSERT_EQ(all.GetPixel(x, y) != 0, similar) << x << "," << y;
        }
}
