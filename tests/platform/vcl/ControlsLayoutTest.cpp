// Laying out controls in their parent: anchors followed when the parent's client area changes size,
// size constraints kept by every road a size takes, and the context-popup event ahead of a popup menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/QtHost.h"
#include "platform/qt/QtMenu.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TestHooks.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

std::string Describe(const TControl* c) {
    const TRect r = c->GetBoundsRect();
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
           std::to_string(r.Height());
}

// A 200 x 100 panel on a form, the parent of the controls under test.
struct ParentPanel {
    TForm* form = new TForm(nullptr);
    TPanel* parent = new TPanel(form);
    ParentPanel() {
        form->SetBounds(0, 0, 400, 300);
        parent->SetParent(form);
        parent->SetBounds(0, 0, 200, 100);
    }
    ~ParentPanel() { form->Free(); }
    ParentPanel(const ParentPanel&) = delete;
    ParentPanel& operator=(const ParentPanel&) = delete;
    template <typename T> T* Add(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
        T* c = new T(form);
        c->SetParent(parent);
        c->SetBounds(Left, Top, Width, Height);
        return c;
    }
};

TPopupMenu* MenuWith(TComponent* Owner, const std::string& Caption) {
    auto* menu = new TPopupMenu(Owner);
    menu->GetItems()->Add(NewItem(Caption, 0, false, true, nullptr, 0, ""));
    return menu;
}

} // namespace

// The parent grows by 100 x 60 and shrinks back; a windowed and a windowless control follow the same way.
TEST(TControl, AnchoredSidesKeepTheirDistanceWhenTheParentIsResized) {
    struct Case {
        TAnchors anchors;
        const char* grown;
    } cases[] = {
        {{akLeft, akTop}, "20,10 50x30"},
        {{akTop, akRight}, "120,10 50x30"},
        {{akLeft, akTop, akRight}, "20,10 150x30"},
        {{akLeft, akBottom}, "20,70 50x30"},
        {{akLeft, akTop, akRight, akBottom}, "20,10 150x90"},
        // Neither side: the centre keeps its proportion (45 of 200 -> 68 of 300, 25 of 100 -> 40 of 160).
        {{}, "43,25 50x30"},
    };
    for (const Case& c : cases) {
        ParentPanel p;
        std::vector<TControl*> controls{p.Add<TPanel>(20, 10, 50, 30), p.Add<TImage>(20, 10, 50, 30)};
        for (TControl* control : controls)
            control->SetAnchors(c.anchors);
        p.parent->SetBounds(0, 0, 300, 160);
        for (TControl* control : controls)
            EXPECT_EQ(Describe(control), c.grown) << control->ClassName();
        p.parent->SetBounds(0, 0, 200, 100);
        for (TControl* control : controls)
            EXPECT_EQ(Describe(control), "20,10 50x30") << control->ClassName();
    }
}

TEST(TControl, BoundsSetByCodeAndAParentTakenLaterAreTheNewAnchorDistances) {
    ParentPanel p;
    auto* button = p.Add<TPanel>(150, 10, 40, 20);
    button->SetAnchors({akTop, akRight});
    p.parent->SetWidth(300);
    EXPECT_EQ(button->GetLeft(), 250);
    button->SetLeft(100); // now 160 from the right edge
    p.parent->SetWidth(200);
    EXPECT_EQ(button->GetLeft(), 0);

    // Placed in another parent, the control measures its distances there.
    auto* other = new TPanel(p.form);
    other->SetParent(p.form);
    other->SetBounds(0, 100, 100, 50);
    button->SetParent(other);
    other->SetWidth(150);
    EXPECT_EQ(Describe(button), "50,10 40x20");
}

// Aligned controls follow their alignment whatever their anchors say, and the anchored ones keep to the
// parent's client area while the aligned ones are placed.
TEST(TControl, AnchorsLeaveAlignedControlsToTheirAlignment) {
    ParentPanel p;
    auto* top = p.Add<TPanel>(0, 0, 10, 20);
    top->SetAnchors({akLeft, akTop, akRight, akBottom});
    top->SetAlign(alTop);
    auto* corner = p.Add<TPanel>(170, 70, 20, 20);
    corner->SetAnchors({akRight, akBottom});
    p.parent->SetBounds(0, 0, 260, 130);
    EXPECT_EQ(Describe(top), "1,1 258x20"); // inside the panel's bevel
    EXPECT_EQ(Describe(corner), "230,100 20x20");
    top->SetHeight(40); // realigns the parent without resizing it
    EXPECT_EQ(Describe(corner), "230,100 20x20");
}

// The user drags the form's frame: the window system reports the new size through the host.
TEST(TControl, AnchoredControlsFollowAFormTheUserResizes) {
    vcltest::Host host;
    auto* ok = host.Add<TPanel>();
    ok->SetBounds(210, 160, 80, 30);
    ok->SetAnchors({akRight, akBottom});
    host.form->Host()->SetBounds(0, 0, 360, 240);
    ASSERT_TRUE(PumpUntil([&] { return host.form->GetWidth() == 360 && host.form->GetHeight() == 240; }));
    EXPECT_EQ(Describe(ok), "270,200 80x30");
}

TEST(TSizeConstraints, SetBoundsAlignmentAndAnchorsKeepToTheLimits) {
    ParentPanel p;
    auto* c = p.Add<TPanel>(0, 0, 60, 30);
    TSizeConstraints* k = c->GetConstraints();
    k->SetMinWidth(50);
    k->SetMaxWidth(100);
    k->SetMinHeight(20);
    k->SetMaxHeight(40);
    struct Case {
        int32_t width, height;
        const char* result;
    } cases[] = {{10, 5, "0,0 50x20"}, {500, 500, "0,0 100x40"}, {70, 25, "0,0 70x25"}, {-5, 0, "0,0 50x20"}};
    for (const Case& s : cases) {
        c->SetBounds(0, 0, s.width, s.height);
        EXPECT_EQ(Describe(c), s.result) << s.width << "x" << s.height;
    }
    c->SetAlign(alClient);
    EXPECT_EQ(Describe(c), "1,1 100x40");
    c->SetAlign(alNone);
    c->SetAnchors({akLeft, akTop, akRight, akBottom});
    c->SetBounds(10, 10, 60, 30);
    p.parent->SetBounds(0, 0, 400, 300);
    EXPECT_EQ(Describe(c), "10,10 100x40");
    p.parent->SetBounds(0, 0, 150, 80);
    EXPECT_EQ(Describe(c), "10,10 50x20");
}

TEST(TSizeConstraints, ALimitSetAfterTheSizeAppliesAtOnce) {
    ParentPanel p;
    auto* c = p.Add<TPanel>(5, 5, 120, 60);
    int resizes = 0;
    c->OnResize = [&](TObject*) { ++resizes; };
    c->GetConstraints()->SetMaxWidth(100);
    EXPECT_EQ(Describe(c), "5,5 100x60");
    EXPECT_EQ(resizes, 1);
    c->GetConstraints()->SetMinHeight(70);
    EXPECT_EQ(Describe(c), "5,5 100x70");
    // A minimum above the maximum carries the maximum with it, and the other way round.
    c->GetConstraints()->SetMinWidth(150);
    EXPECT_EQ(c->GetConstraints()->GetMaxWidth(), 150);
    EXPECT_EQ(Describe(c), "5,5 150x70");
    c->GetConstraints()->SetMaxHeight(50);
    EXPECT_EQ(c->GetConstraints()->GetMinHeight(), 50);
    EXPECT_EQ(Describe(c), "5,5 150x50");
    c->GetConstraints()->SetMaxHeight(-3); // no bound
    EXPECT_EQ(c->GetConstraints()->GetMaxHeight(), 0);

    // Assigned from another control's, the limits apply to this one.
    auto* other = p.Add<TPanel>(0, 0, 10, 10);
    other->SetConstraints(c->GetConstraints());
    EXPECT_EQ(Describe(other), "0,0 150x50");
    EXPECT_EQ(c->GetConstraints()->GetMinWidth(), other->GetConstraints()->GetMinWidth());
}

// A frame dragged past the limits: the form keeps to them and the window is taken back.
TEST(TSizeConstraints, AFormTheUserResizesKeepsToTheLimits) {
    vcltest::Host host;
    host.form->GetConstraints()->SetMaxWidth(400);
    host.form->GetConstraints()->SetMinHeight(150);
    host.form->Host()->SetBounds(0, 0, 500, 100);
    ASSERT_TRUE(PumpUntil([&] {
        int32_t w = 0, h = 0;
        TestHooks::ReadWindow(host.form, w, h);
        return w == 400 && h == 150;
    }));
    EXPECT_EQ(Describe(host.form), "0,0 400x150");
}

TEST(TControl, OnContextPopupComesBeforeThePopupMenuAndMayKeepItAway) {
    vcltest::Host host;
    auto* panel = host.Add<TPanel>();
    panel->SetBounds(20, 30, 100, 80);
    panel->SetPopupMenu(MenuWith(host.form, "Panel"));
    std::vector<TPoint> asked;
    bool handle = true;
    panel->OnContextPopup = [&](TObject* Sender, TPoint MousePos, bool& Handled) {
        EXPECT_EQ(Sender, panel);
        asked.push_back(MousePos);
        Handled = handle;
    };
    TestHooks::ClearPopups();
    TestHooks::Click(panel, 10, 12, true);
    EXPECT_TRUE(TestHooks::Popups().empty());
    handle = false;
    TestHooks::ScriptPopupChoice("");
    TestHooks::Click(panel, 10, 12, true);
    // From the keyboard: no mouse position, and the menu opens at the control's corner.
    TestHooks::ScriptPopupChoice("");
    panel->Perform(WM_CONTEXTMENU, 0, -1);
    EXPECT_EQ(asked, (std::vector<TPoint>{{10, 12}, {10, 12}, {-1, -1}}));
    const auto popups = TestHooks::Popups();
    ASSERT_EQ(popups.size(), 2u);
    const TPoint click = panel->ClientToScreen({10, 12}), corner = panel->ClientToScreen({0, 0});
    EXPECT_EQ((TPoint{popups[0].X, popups[0].Y}), click);
    EXPECT_EQ((TPoint{popups[1].X, popups[1].Y}), corner);
}

// A control without a menu hands the request on: the parent hears of it in its own client coordinates,
// and may handle it too.
TEST(TControl, AControlWithoutAMenuHandsTheContextPopupToItsParent) {
    vcltest::Host host;
    auto* panel = host.Add<TPanel>();
    panel->SetBounds(20, 30, 100, 80);
    panel->SetPopupMenu(MenuWith(host.form, "Panel"));
    auto* image = new TImage(host.form);
    image->SetParent(panel);
    image->SetBounds(5, 6, 40, 40);
    std::vector<std::pair<TObject*, TPoint>> asked;
    bool handle = false;
    auto hear = [&](TObject* Sender, TPoint MousePos, bool& Handled) {
        asked.push_back({Sender, MousePos});
        Handled = handle && Sender == panel;
    };
    image->OnContextPopup = hear;
    panel->OnContextPopup = hear;
    TestHooks::ClearPopups();
    TestHooks::ScriptPopupChoice("");
    TestHooks::Click(panel, 7, 9, true);
    ASSERT_EQ(TestHooks::Popups().size(), 1u);
    EXPECT_EQ(TestHooks::Popups()[0].Captions, (std::vector<std::string>{"Panel"}));
    EXPECT_EQ(panel->GetPopupMenu()->GetPopupComponent(), panel);
    handle = true;
    TestHooks::Click(panel, 7, 9, true);
    EXPECT_EQ(TestHooks::Popups().size(), 1u);
    const std::vector<std::pair<TObject*, TPoint>> expected{
        {image, {2, 3}}, {panel, {7, 9}}, {image, {2, 3}}, {panel, {7, 9}}};
    EXPECT_EQ(asked, expected);
}
