/*
 * Implements the shared helpers of the single-control subcommands: strict text parsing of
 * integers, reals, points and sizes, a host form for the control, and PPM output of pixels read
 * through the test hooks. The parsers build on one another: ParsePoint and ParseSize split at a
 * separator and pass each half to ParseInt, bounded by plus or minus 1 << 20 (1048576).
 * SaveSurface and SaveWindow both send their packed pixels through one converter to RGB samples.
 */
#include "tools/iecli/ControlHarness.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/Ppm.h"
#include "tools/iecli/WindowShot.h"

namespace iecli {

bool ParseInt(const std::string& Text, int32_t Lo, int32_t Hi, int32_t& Value) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(Text.c_str(), &end, 10);
    // Rejects empty text, trailing characters ("12x"), overflow reported through errno, and values
    // outside Lo..Hi. strtoll still skips leading white space, so " 5" is accepted.
    if (Text.empty() || *end != '\0' || errno != 0 || v < Lo || v > Hi) return false;
    Value = int32_t(v);
    return true;
}

bool ParseReal(const std::string& Text, double& Value) {
    char* end = nullptr;
    const double v = std::strtod(Text.c_str(), &end);
    // Overflow such as "1e999" yields an infinite value and is refused by isfinite, as are "inf"
    // and "nan".
    if (Text.empty() || *end != '\0' || !std::isfinite(v)) return false;
    Value = v;
    return true;
}

namespace {
// Splits "A<Separator>B" at the first separator; false when there is none.
bool Split(const std::string& Text, char Separator, std::string& A, std::string& B) {
    // Only the first separator splits: "1,2,3" gives "1" and "2,3", and the second half then fails
    // ParseInt.
    const size_t at = Text.find(Separator);
    if (at == std::string::npos) return false;
    A = Text.substr(0, at);
    B = Text.substr(at + 1);
    return true;
}
constexpr int32_t kMaxCoordinate = 1 << 20;
} // namespace

bool ParsePoint(const std::string& Text, int32_t& X, int32_t& Y) {
    std::string a, b;
    return Split(Text, ',', a, b) && ParseInt(a, -kMaxCoordinate, kMaxCoordinate, X) &&
           ParseInt(b, -kMaxCoordinate, kMaxCoordinate, Y);
}

bool ParseRealPair(const std::string& Text, double& A, double& B) {
    std::string a, b;
    return Split(Text, ',', a, b) && ParseReal(a, A) && ParseReal(b, B);
}

bool ParseSize(const std::string& Text, int32_t& Width, int32_t& Height) {
    std::string w, h;
    return Split(Text, 'x', w, h) && ParseInt(w, 1, kMaxCoordinate, Width) && ParseInt(h, 1, kMaxCoordinate, Height);
}

int BadArguments(const Command& C) {
    Usage(C);
    return 1;
}

void ChooseOffscreen(bool Screenshot) {
    // This overwrites any QT_QPA_PLATFORM already set, and it affects only windows created after
    // the call.
    if (!Screenshot) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

TForm* NewHostForm(int32_t Width, int32_t Height) {
    auto* form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, Width, Height);
    return form;
}

void ShowOn(TForm* Form, TWinControl* Control) {
    Control->SetParent(Form);
    Control->SetBounds(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
    Form->Show();
}

namespace {
void SavePixels(const std::vector<uint32_t>& pixels, RawImage& image, const std::string& Path) {
    image.channels = 3;
    image.pixels.reserve(pixels.size() * 3);
    for (const uint32_t p : pixels) {
        // Each pixel is packed as 0xRRGGBB with the top byte ignored, so 0x00FF8040 becomes 255,
        // 128, 64.
        image.pixels.push_back(uint8_t(p >> 16));
        image.pixels.push_back(uint8_t(p >> 8));
        image.pixels.push_back(uint8_t(p));
    }
    WritePnm(Path, image);
}
}  // namespace

void SaveSurface(TWinControl* Control, const std::string& Path) {
    RawImage image;
    const std::vector<uint32_t> pixels = TestHooks::ReadSurface(Control, image.width, image.height);
    SavePixels(pixels, image, Path);
}

void SaveWindow(TWinControl* Control, const std::string& Path) {
    RawImage image;
    const std::vector<uint32_t> pixels = TestHooks::ReadWindow(Control, image.width, image.height);
    SavePixels(pixels, image, Path);
}

bool SaveShown(TForm* Form, TWinControl* Control, const std::string& Out, const std::string& Screenshot,
               const char* Command) {
    // The screenshot is taken first. The surface is saved whatever the screenshot's outcome, and
    // only the screenshot's success is returned.
    const bool shot = Screenshot.empty() || ShowAndSave(Form, Screenshot, Command, 300);
    SaveSurface(Control, Out);
    return shot;
}

} // namespace iecli
