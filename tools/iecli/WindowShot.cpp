#include "tools/iecli/WindowShot.h"

#include <cstdio>

#include "platform/qt/TestHooks.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace iecli {

int ShowAndSaveScreenshot(TForm* Form, const std::string& Path, const char* Command) {
    Form->Show();
    // Three hundred milliseconds of event loop: every window shown and painted.
    TTimer clock(nullptr);
    clock.SetInterval(20);
    int ticks = 0;
    clock.OnTimer = [&](TObject*) { ++ticks; };
    while (ticks < 15) Application->HandleMessage();
    const bool saved = TestHooks::SaveWindowImage(Form, Path);
    Form->Free();
    if (!saved) {
        std::fprintf(stderr, "iecli %s: cannot write %s\n", Command, Path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace iecli
