/*
 * Tests the base view: setting the resolution keeps the old value for any axis given as zero,
 * bitmap-change callbacks are registered and called, and abstract operations throw. StyledView
 * exposes the protected CreateParams, so the window frame chosen by border style and 3D look can
 * be checked, along with whether the window is recreated.
 */
#include "imagecore/ieview.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TIEView, ZeroResolutionKeepsTheOldOne) {
    TIEView view(nullptr);
    view.SetDPI(300, 200);
    // Zero for an axis keeps its previous value, so (150, 0) changes only X.
    view.SetDPI(0, 0);
    EXPECT_EQ(view.GetDpiX(), 300);
    EXPECT_EQ(view.GetDpiY(), 200);
    view.SetDPI(150, 0);
    EXPECT_EQ(view.GetDpiX(), 150);
    EXPECT_EQ(view.GetDpiY(), 200);
}

TEST(TIEView, RegistrationsAreCalledInOrderAndToldOnceOfTheEnd) {
    std::vector<std::string> calls;
    auto* view = new TIEView(nullptr);
    auto event = [&](const char* name) {
        return [&calls, name](TObject* Sender, bool destroying) {
            calls.push_back(std::string(name) + (destroying ? " end" : " new"));
        };
    };
    const int32_t a = view->RegisterBitmapChangeEvent(event("a"));
    // The same callback registered twice gets two ids and is called twice; `c` is removed before
    // the call, and removing it again or removing -1 has no effect.
    const int32_t b = view->RegisterBitmapChangeEvent(event("a"));
    const int32_t c = view->RegisterBitmapChangeEvent(event("c"));
    EXPECT_NE(a, b);
    view->RemoveBitmapChangeEvent(c);
    view->RemoveBitmapChangeEvent(c);  // already gone
    view->RemoveBitmapChangeEvent(-1); // never registered
    view->CallBitmapChangeEvents();
    // Deleting the view calls each remaining callback once with destroying true.
    delete view;
    EXPECT_EQ(calls, (std::vector<std::string>{"a new", "a new", "a end", "a end"}));
}

TEST(TIEView, AbstractOperationsRaiseTheAbstractError) {
    TIEView view(nullptr);
    EXPECT_THROW(view.LockPaint(), EAbstractError);
    EXPECT_THROW(view.GetAlphaChannel(), EAbstractError);
    EXPECT_EQ(view.GetFBitmap(), nullptr);
    EXPECT_EQ(view.GetBackground(), clBtnFace);
}

namespace {
struct StyledView : TIEView {
    using TIEView::TIEView;
    // Fills the parameters a new window would be created with.
    TCreateParams Params() const {
        TCreateParams p;
        CreateParams(p);
        return p;
    }
};
} // namespace

// bsSingle asks for the sunken edge with the 3D look and a plain line without it, bsNone for nothing;
// the class never asks to be painted whole on resizing. A change makes the window anew.
TEST(TIEView, TheBorderStyleAndTheThreeDLookChooseTheWindowFrame) {
    const struct {
        TBorderStyle border;
        bool ctl3d;
        uint32_t style, exStyle;
    } cases[] = {{bsSingle, true, 0, WS_EX_CLIENTEDGE},
                 {bsSingle, false, WS_BORDER, 0},
                 {bsNone, true, 0, 0},
                 {bsNone, false, 0, 0}};
    TForm* form = new TForm(nullptr);
    auto* view = new StyledView(form);
    view->SetParent(form);
    EXPECT_EQ(view->GetBorderStyle(), bsSingle);
    EXPECT_TRUE(view->GetCtl3D());
    for (const auto& c : cases) {
        // Ensures a window exists so the handle can be compared after the settings change.
        view->HandleNeeded();
        const HWND before = view->GetHandle();
        // The window should be recreated only when a setting actually differs; the first case
        // matches the defaults, so its handle stays the same.
        const bool changes = c.border != view->GetBorderStyle() || c.ctl3d != view->GetCtl3D();
        view->SetBorderStyle(c.border);
        view->SetCtl3D(c.ctl3d);
        const TCreateParams p = view->Params();
        EXPECT_EQ(p.Style & WS_BORDER, c.style);
        EXPECT_EQ(p.ExStyle & WS_EX_CLIENTEDGE, c.exStyle);
        EXPECT_EQ(p.WindowClass.style & (CS_HREDRAW | CS_VREDRAW), 0u);
        EXPECT_EQ(view->GetHandle() != before, changes);
    }
    form->Free();
}
