// Helpers shared by the window framework tests: pumping the event loop until something has happened, and
// running a shell command.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace vcltest {

// Runs the application's event loop until done() or until a watchdog timer has ticked Ticks times
// (so a test that fails never hangs). Returns done().
inline bool PumpUntil(const std::function<bool()>& done, int Ticks = 400) {
    TTimer watchdog(nullptr);
    watchdog.SetInterval(10);
    int ticks = 0;
    watchdog.OnTimer = [&](TObject*) { ++ticks; };
    while (!done() && ticks < Ticks) Application->HandleMessage();
    return done();
}

// Runs a shell command and answers what it printed; a command that fails fails the test.
inline std::string Shell(const std::string& Command) {
    std::string out;
    FILE* pipe = popen(Command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << Command;
        return out;
    }
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << Command;
    return out;
}

// How many pixels of R have the colour Colour in pixels read with TestHooks::ReadSurface.
inline int CountPixels(const std::vector<uint32_t>& Pixels, int32_t Width, const TRect& R, TColor Colour) {
    const COLORREF v = ColorToRGB(Colour);
    const uint32_t rgb = (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v);
    int n = 0;
    for (int32_t y = R.Top; y < R.Bottom; ++y)
        for (int32_t x = R.Left; x < R.Right; ++x)
            n += Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] == rgb;
    return n;
}

// A shown 300 x 200 form that holds the controls a test adds, freed with it.
struct Host {
    TForm* form = new TForm(nullptr);
    Host() {
        form->SetBounds(0, 0, 300, 200);
        form->Show();
    }
    ~Host() { form->Free(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    template <typename T> T* Add() {
        T* c = new T(form);
        c->SetParent(form);
        return c;
    }
};

}  // namespace vcltest
