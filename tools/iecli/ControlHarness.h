// What the subcommands that drive a single control share (hist-box, hsv-box, ruler-box, palette-dialog,
// thumbs, stage-run): strict parsing of numbers, points and sizes, a form holding the control, and the
// control's surface written as a PPM file.
#pragma once

#include <cstdint>
#include <string>

#include "imagecore/iedefs.h"

class TForm;
class TWinControl;

namespace iecli {

struct Command;

// A whole decimal number within Lo .. Hi, nothing else in the text.
bool ParseInt(const std::string& Text, int32_t Lo, int32_t Hi, int32_t& Value);
// A finite decimal real, nothing else in the text.
bool ParseReal(const std::string& Text, double& Value);
// "X,Y" of whole numbers (either may be negative).
bool ParsePoint(const std::string& Text, int32_t& X, int32_t& Y);
// "A,B" of reals.
bool ParseRealPair(const std::string& Text, double& A, double& B);
// A message language by its lower-case English name ("system", "english", "italian", ..., "user").
bool ParseLanguage(const std::string& Name, TMsgLanguage& Language);
// "WxH", both above 0.
bool ParseSize(const std::string& Text, int32_t& Width, int32_t& Height);

// Prints the usage of the command to stderr; the exit status of a command given bad arguments (1).
int BadArguments(const Command& C);

// Qt's offscreen platform, unless a screenshot of the real window is wanted. Call before the first window.
void ChooseOffscreen(bool Screenshot);
// A borderless form whose client area is Width x Height, not shown yet.
TForm* NewHostForm(int32_t Width, int32_t Height);
// Puts Control on Form at 0, 0, filling its client area, and shows the form.
void ShowOn(TForm* Form, TWinControl* Control);
// The control's surface (what its window shows) read through the test hooks, written as a PPM file.
void SaveSurface(TWinControl* Control, const std::string& Path);
// The control's whole window, frame and scroll bars included, written as a PPM file.
void SaveWindow(TWinControl* Control, const std::string& Path);
// A screenshot of Form as the screen shows it (when Screenshot names a file), then the control's surface
// as Out. False when the screenshot could not be saved.
bool SaveShown(TForm* Form, TWinControl* Control, const std::string& Out, const std::string& Screenshot,
               const char* Command);

} // namespace iecli
