// TRulerBox: the new ruler's scale, grip limits and the events they raise, the fitted zoom, label texts,
// grip shapes and hit tests, clicks on grips and on the scale, and the auto-scroll beyond either end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "imagedialogs/RulerBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/imagedialogs/BoxFixtures.h"
#include "tests/imageview/ViewFixtures.h"

namespace {

using boxtest::Surface;

// A ruler whose mouse handlers and redraws a test can reach.
struct Probe : TRulerBox {
    using TRulerBox::MouseDown;
    using TRulerBox::MouseMove;
    using TRulerBox::MouseUp;
    int32_t updates = 0;
    explicit Probe(TComponent* Owner) : TRulerBox(Owner) {}
    void Update() override {
        ++updates;
        TRulerBox::Update();
    }
    // The timer that scrolls the view while the pointer stays beyond an end.
    TTimer* ScrollTimer() const {
        for (int32_t i = 0; i < GetComponentCount(); ++i)
            if (auto* t = dynamic_cast<TTimer*>(GetComponent(i))) return t;
        return nullptr;
    }
};

using Ruler = viewtest::Hosted<Probe>;

// Every event the ruler raises, in order, as text.
struct Recorded {
    Ruler ruler;
    std::vector<std::string> events;
    Recorded(int32_t W, int32_t H) : ruler(W, H) {
        Probe* r = ruler.View;
        r->HandleNeeded();
        r->OnRulerPosChange = [this, r](TObject*, int32_t g) {
            events.push_back("change " + std::to_string(g) + " " + std::to_string(r->GetGripsPos(g)));
        };
        r->OnRulerGripClick = [this](TObject*, int32_t g) { events.push_back("gripclick " + std::to_string(g)); };
        r->OnRulerGripDblClick = [this](TObject*, int32_t g) { events.push_back("dblclick " + std::to_string(g)); };
        r->OnRulerClick = [this](TObject*, double v) { events.push_back("click " + std::to_string(v)); };
    }
    Probe* operator->() const { return ruler.View; }
};

bool Dark(uint32_t Pixel) { return Pixel == 0; }
// Anything drawn on the band: text is smoothed, so its pixels need not be black.
bool Ink(uint32_t Pixel) { return Pixel != bitmaptest::Rgb(clBtnFace); }

} // namespace

// One triangle at 0; ticks every 10 pixels on the row above the band's inner edge; labels 0, 40, 80 …
// centred on every fourth tick, nothing drawn in the text rows half-way between them.
TEST(TRulerBox, ANewRulerHasOneTriangleAtZeroTicksEveryTenAndLabelsEveryForty) {
    Ruler ruler(300, 40);
    Probe* r = ruler.View;
    EXPECT_EQ(r->GetGripsCount(), 1);
    EXPECT_EQ(r->GetGripsKind(0), gkTriangle);
    EXPECT_EQ(r->GetGripsPos(0), 0.0);
    const Surface shown(r);
    const int32_t band = r->GetRulerHeight(), text = std::abs(r->GetFont()->GetHeight());
    ASSERT_GT(band, text + 2);
    for (int32_t x = 0; x < 300; ++x)
        EXPECT_EQ(Dark(shown.At(x, band - 1)), x % 10 == 0) << x;
    auto inkBetween = [&](int32_t from, int32_t to) {
        for (int32_t x = std::max(from, 0); x <= std::min(to, 299); ++x)
            for (int32_t y = 0; y < text; ++y)
                if (Ink(shown.At(x, y))) return true;
        return false;
    };
    for (int32_t p = 0; p < 300; p += 40) {
        EXPECT_TRUE(inkBetween(p - 10, p + 10)) << p;
        EXPECT_FALSE(inkBetween(p + 17, p + 23)) << p;
    }
}

TEST(TRulerBox, LabelTexts) {
    const std::pair<double, std::string> decimal[] = {
        {0, "0"}, {40, "40"}, {-120, "-120"}, {2.5, "2.5"}, {1.0 / 3, "0.333333333333333"}, {1e20, "1E020"},
        {1.5e-5, "1.5E-005"}};
    for (const auto& [v, text] : decimal)
        EXPECT_EQ(RulerLabelText(v, false), text) << v;
    const std::pair<double, std::string> hex[] = {
        {255, "FF"}, {-16, "-10"}, {0, "0"}, {16.9, "10"}, {0x1234567, "1234567"}, {4096, "1000"}};
    for (const auto& [v, text] : hex)
        EXPECT_EQ(RulerLabelText(v, true), text) << v;
}

// A view range limits every grip: a position beyond it is corrected from inside the limit check (the
// first event) and reported again by the setter. Without a range a grip goes anywhere.
TEST(TRulerBox, GripLimitsCorrectThePositionAndRaiseTheEventTwice) {
    Recorded r(300, 40);
    r->SetViewMin(0);
    r->SetViewMax(255);
    r.events.clear();
    r->SetGripsPos(0, 300);
    EXPECT_EQ(r.events, (std::vector<std::string>{"change 0 255.000000", "change 0 255.000000"}));
    EXPECT_EQ(r->GetGripsPos(0), 255.0);
    r->SetGripsPos(0, -7);
    EXPECT_EQ(r->GetGripsPos(0), 0.0);
    r.events.clear();
    r->SetGripsPos(0, 100);
    EXPECT_EQ(r.events, (std::vector<std::string>{"change 0 100.000000"}));

    Recorded free(300, 40);
    free->SetGripsPos(0, -1000);
    free->SetViewPos(-5000);
    EXPECT_EQ(free->GetGripsPos(0), -1000.0);
    EXPECT_EQ(free->GetViewPos(), -5000.0);
    EXPECT_EQ(free.events.size(), 1u);
}

// Indexes beyond the grips are ignored by setters and answer 0; SetGripsKind redraws all the same.
// New grips take the background colour and the view range; GetGripsMin/Max follow SetViewMin/Max.
TEST(TRulerBox, GripsCountAndIgnoredIndexes) {
    Ruler ruler(300, 40);
    Probe* r = ruler.View;
    r->SetBackground(clYellow);
    r->SetViewMin(-10);
    r->SetViewMax(90);
    r->SetGripsCount(3);
    ASSERT_EQ(r->GetGripsCount(), 3);
    EXPECT_EQ(r->GetGripsCol(2), clYellow);
    EXPECT_EQ(r->GetGripsMin(2), -10.0);
    EXPECT_EQ(r->GetGripsMax(2), 90.0);
    EXPECT_EQ(r->GetGripsKind(2), gkTriangle);
    const int32_t updates = r->updates;
    r->SetGripsKind(7, gkArrow);
    EXPECT_EQ(r->updates, updates + 1);
    r->SetGripsPos(7, 5);
    r->SetGripsCol(-1, clRed);
    EXPECT_EQ(r->GetGripsPos(7), 0.0);
    EXPECT_EQ(r->GetGripsCol(-1), TColor(0));
    r->SetGripsCount(1);
    EXPECT_EQ(r->GetGripsCount(), 1);
    EXPECT_EQ(r->GetGripsPos(2), 0.0);
}

// FitInView spreads the view range over the width; a range of no width leaves the zoom, and a zoom of
// 0 or below is ignored. Steps of 0 or below draw no ticks (and end).
TEST(TRulerBox, FitInViewZoomAndStepsThatCannotBeDrawn) {
    Ruler ruler(300, 40);
    Probe* r = ruler.View;
    r->HandleNeeded();
    r->SetDPU(2.5);
    r->SetFitInView(true);
    EXPECT_EQ(r->GetDotPerUnit(), 2.5);
    r->SetViewMax(255);
    EXPECT_DOUBLE_EQ(r->GetDotPerUnit(), 300.0 / 255);
    r->SetFitInView(false);
    r->SetDPU(0);
    r->SetDPU(-3);
    EXPECT_DOUBLE_EQ(r->GetDotPerUnit(), 300.0 / 255);

    r->SetRulerColor(clWhite);
    r->SetFrequency(0);
    r->SetLabelFreq(-40);
    const Surface shown(r);
    for (int32_t y = 0; y <= r->GetRulerHeight(); ++y)
        for (int32_t x = 0; x < 300; ++x)
            ASSERT_EQ(shown.At(x, y), 0xFFFFFFu) << x << "," << y;
}

// The five shapes on a 300 x 41 ruler without its band (tips at 0 with gdUp, at 40 with gdDown), grip at
// pixel 100 (position 60, ViewPos 10, two dots a unit), GripBaseDim 12; a vertical ruler swaps x and y.
TEST(TRulerBox, GripPolygonsAndRectsOfEveryKindDirectionAndOrientation) {
    struct Case {
        TGripKind kind;
        TGripsDir dir;
        std::vector<TPoint> poly;  // along, across
        TRect rect;                // along, across
    };
    const Case cases[] = {
        {gkTriangle, gdUp, {{94, 40}, {106, 40}, {100, 0}}, {94, 0, 107, 41}},
        {gkLeftTriangle, gdUp, {{94, 40}, {100, 40}, {100, 0}}, {94, 0, 101, 41}},
        {gkRightTriangle, gdUp, {{100, 40}, {106, 40}, {100, 0}}, {100, 0, 107, 41}},
        {gkArrow, gdUp, {{97, 40}, {103, 40}, {103, 13}, {106, 13}, {100, 0}, {94, 13}, {97, 13}}, {94, 0, 107, 41}},
        {gkArrow2, gdUp, {{94, 40}, {106, 40}, {106, 20}, {100, 0}, {94, 20}}, {94, 0, 107, 41}},
        {gkTriangle, gdDown, {{94, 0}, {106, 0}, {100, 40}}, {94, 0, 107, 41}},
        {gkLeftTriangle, gdDown, {{94, 0}, {100, 0}, {100, 40}}, {94, 0, 101, 41}},
        {gkRightTriangle, gdDown, {{100, 0}, {106, 0}, {100, 40}}, {100, 0, 107, 41}},
        {gkArrow, gdDown, {{97, 0}, {103, 0}, {103, 26}, {106, 26}, {100, 40}, {94, 26}, {97, 26}}, {94, 0, 107, 41}},
        {gkArrow2, gdDown, {{94, 0}, {106, 0}, {106, 20}, {100, 40}, {94, 20}}, {94, 0, 107, 41}},
    };
    for (const TRulerDir orientation : {rdHorizontal, rdVertical}) {
        const bool swap = orientation == rdVertical;
        Ruler ruler(swap ? 41 : 300, swap ? 300 : 41);
        Probe* r = ruler.View;
        r->HandleNeeded();
        r->SetRulerDir(orientation);
        r->SetRuler(false);
        r->SetDPU(2);
        r->SetViewPos(10);
        r->SetGripsPos(0, 60);
        for (const Case& c : cases) {
            r->SetGripsDir(c.dir);
            r->SetGripsKind(0, c.kind);
            std::vector<TPoint> expected = c.poly;
            TRect rect = c.rect;
            if (swap) {
                for (TPoint& p : expected)
                    std::swap(p.X, p.Y);
                rect = Rect(c.rect.Top, c.rect.Left, c.rect.Bottom, c.rect.Right);
            }
            const std::string what = std::to_string(c.kind) + (c.dir == gdUp ? " up" : " down") +
                                     (swap ? " vertical" : " horizontal");
            EXPECT_EQ(r->GetGripPoly(0), expected) << what;
            TRect got;
            r->GetGripRect(0, got);
            EXPECT_EQ(got, rect) << what;
        }
    }
}

// With the band the tips touch it at its thickness (gdUp) or stop short of it (gdDown); in design mode
// grips stand side by side whatever their positions; the box of the highest grip wins a click.
TEST(TRulerBox, TipsMeetTheBandDesignSpacingAndTheClickedGrip) {
    Ruler ruler(300, 40);
    Probe* r = ruler.View;
    r->HandleNeeded();
    const int32_t band = r->GetRulerHeight();
    EXPECT_EQ(r->GetGripPoly(0)[2], (TPoint{0, band}));
    r->SetGripsDir(gdDown);
    EXPECT_EQ(r->GetGripPoly(0)[2], (TPoint{0, 39 - band}));
    EXPECT_TRUE(r->GetGripPoly(5).empty());

    r->SetGripsDir(gdUp);
    r->SetGripsCount(3);
    r->SetGripsPos(0, 50);
    r->SetGripsPos(1, 50);
    r->SetGripsPos(2, 200);
    EXPECT_EQ(r->GetClickedGrip(50, 38), 1);
    EXPECT_EQ(r->GetClickedGrip(56, 38), 1);
    EXPECT_EQ(r->GetClickedGrip(57, 38), -1);
    EXPECT_EQ(r->GetClickedGrip(200, band), 2);
    EXPECT_EQ(r->GetClickedGrip(120, 38), -1);

    viewtest::Hosted<boxtest::Designing<TRulerBox>> designed(300, 40);
    designed.View->SetGripsCount(3);
    designed.View->SetGripsPos(2, 250);
    EXPECT_EQ(designed.View->GetGripPoly(2)[2].X, 2 * 17);
}

// A press and release on a grip without moving is a grip click; moving between them is not (the grip
// follows the pointer). A double press reports a double click. A press off the grips reports the value
// under the pointer, along y on a vertical ruler.
TEST(TRulerBox, ClicksOnGripsAndOnTheScale) {
    Recorded r(300, 40);
    r->GetParent()->Show();
    TestHooks::Click(r.ruler.View, 0, 38);
    EXPECT_EQ(r.events, (std::vector<std::string>{"gripclick 0"}));
    r.events.clear();
    TestHooks::MouseDrag(r.ruler.View, 0, 38, r.ruler.View, 30, 38);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back(), "change 0 30.000000");
    for (const std::string& e : r.events)
        EXPECT_NE(e, "gripclick 0");
    r.events.clear();
    r->MouseDown(mbLeft, {ssLeft, ssDouble}, 30, 38);
    r->MouseUp(mbLeft, {}, 30, 38);
    EXPECT_EQ(r.events, (std::vector<std::string>{"dblclick 0", "gripclick 0"}));

    Recorded v(40, 300);
    v->SetRulerDir(rdVertical);
    v->SetDPU(2);
    v->SetViewPos(10);
    v.events.clear();
    v->GetParent()->Show();
    TestHooks::Click(v.ruler.View, 5, 100);
    EXPECT_EQ(v.events, (std::vector<std::string>{"click 60.000000"}));
}

// Beyond the left end the grip stays one pixel before the start and the view scrolls one pixel a tick
// until ViewPos reaches ViewMin; releasing the button stops the ticks. Past the right end it scrolls the
// other way; coming back inside stops it too.
TEST(TRulerBox, DraggingAGripBeyondAnEndScrollsTheViewOnePixelATick) {
    Recorded r(300, 40);
    r->SetViewMin(0);
    r->SetViewMax(1000);
    r->SetViewPos(5);
    r->SetGripsPos(0, 20);
    TTimer* timer = r->ScrollTimer();
    ASSERT_NE(timer, nullptr);
    r.events.clear();
    r->MouseDown(mbLeft, {ssLeft}, 15, 38);
    r->MouseMove({ssLeft}, -10, 38);
    EXPECT_EQ(r->GetViewPos(), 4.0);
    EXPECT_EQ(r->GetGripsPos(0), 4.0);
    EXPECT_TRUE(timer->GetEnabled());
    std::vector<double> views;
    for (int32_t i = 0; i < 6; ++i) {
        TestHooks::ElapseTimer(timer);
        views.push_back(r->GetViewPos());
    }
    EXPECT_EQ(views, (std::vector<double>{3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(r->GetGripsPos(0), 0.0);
    r->MouseUp(mbLeft, {}, -10, 38);
    EXPECT_FALSE(timer->GetEnabled());
    TestHooks::ElapseTimer(timer);
    EXPECT_EQ(r->GetViewPos(), 0.0);

    r->SetGripsPos(0, 290);
    r->MouseDown(mbLeft, {ssLeft}, 290, 38);
    r->MouseMove({ssLeft}, 350, 38);
    TestHooks::ElapseTimer(timer);
    TestHooks::ElapseTimer(timer);
    EXPECT_EQ(r->GetViewPos(), 3.0);
    EXPECT_EQ(r->GetGripsPos(0), 302.0);
    r->MouseMove({ssLeft}, 150, 38);
    EXPECT_FALSE(timer->GetEnabled());
    EXPECT_EQ(r->GetGripsPos(0), 153.0);
    r->MouseUp(mbLeft, {}, 150, 38);
}
