#include "imagecore/ieview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TIEView, ZeroResolutionKeepsTheOldOne) {
    TIEView view(nullptr);
    view.SetDPI(300, 200);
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
    const int32_t b = view->RegisterBitmapChangeEvent(event("a"));
    const int32_t c = view->RegisterBitmapChangeEvent(event("c"));
    EXPECT_NE(a, b);
    view->RemoveBitmapChangeEvent(c);
    view->RemoveBitmapChangeEvent(c);  // already gone
    view->RemoveBitmapChangeEvent(-1); // never registered
    view->CallBitmapChangeEvents();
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
