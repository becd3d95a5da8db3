/*
 * Shows a form, runs the event loop for a set time so that windows paint and timers fire, and
 * saves the window through the platform's test hook; ShowAndSaveScreenshot does this with a 300 ms
 * wait and then frees the form.
 */
#include "tools/iecli/WindowShot.h"

#include <cstdio>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace iecli {

void RunEventLoopFor(int Milliseconds, bool (*Done)()) {
    constexpr int kTick = 20;
    TTimer clock(nullptr);
    clock.SetInterval(kTick);
    int ticks = 0;
    clock.OnTimer = [&](TObject*) { ++ticks; };
    // The wait is counted in 20 ms ticks: 800 ms gives 40 ticks, and less than 20 ms gives none. A
    // Done callback that returns true ends the loop early.
    while (ticks < Milliseconds / kTick && !(Done && Done()))
        Application->HandleMessage();
}

bool ShowAndSave(TForm* Form, const std::string& Path, const char* Command, int Milliseconds) {
    Form->Show();
    RunEventLoopFor(Milliseconds);
    if (TestHooks::SaveWindowImage(Form, Path)) return true;
    std::fprintf(stderr, "iecli %s: cannot write %s\n", Command, Path.c_str());
    return false;
}

int ShowAndSaveScreenshot(TForm* Form, const std::string& Path, const char* Command) {
    const bool saved = ShowAndSave(Form, Path, Command, 300);
    Form->Free();
    return saved ? 0 : 1;
}

} // namespace iecli
