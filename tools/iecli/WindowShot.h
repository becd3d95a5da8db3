// The demo subcommands' common end: show a form, let it paint, save a screenshot.
#pragma once

#include <string>

class TForm;

namespace iecli {
// Runs the event loop for about Milliseconds (timers fire, windows paint).
void RunEventLoopFor(int Milliseconds);

// Shows Form, runs the event loop for about Milliseconds so that every window is shown and painted (and
// timers such as the selection's outline have run), and saves the window as a PNG file at Path. False,
// with a message on stderr naming Command, when the file can't be written.
bool ShowAndSave(TForm* Form, const std::string& Path, const char* Command, int Milliseconds);

// ShowAndSave after 300 ms, then frees the form. Returns the exit status.
int ShowAndSaveScreenshot(TForm* Form, const std::string& Path, const char* Command);
} // namespace iecli
