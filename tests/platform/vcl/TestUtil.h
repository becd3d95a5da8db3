// Helpers shared by the window framework tests: pumping the event loop until something has happened.
#pragma once

#include <functional>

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

}  // namespace vcltest
