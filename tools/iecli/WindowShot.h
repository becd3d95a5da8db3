// The demo subcommands' common end: show a form, let it paint, save a screenshot, free it.
#pragma once

#include <string>

class TForm;

namespace iecli {
// Shows Form, runs the event loop until everything has been painted, saves the window as a PNG file at
// Path and frees the form. Returns the exit status (1 with a message on stderr when the file can't be
// written).
int ShowAndSaveScreenshot(TForm* Form, const std::string& Path, const char* Command);
}  // namespace iecli
