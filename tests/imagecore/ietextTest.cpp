// File text bytes to UTF-8 and back: what reads as UTF-8, what reads as Windows-1252, and which code page
// a text goes back in; no byte and no character is ever lost.
#include "imagecore/ietext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(IEDecodeText, UTF8StaysAndEverythingElseIsWindows1252) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"plain", "plain"},
        {"Caf\xC3\xA9 \xE2\x98\x80 \xF0\x9F\x93\xB7", "Café ☀ 📷"},
        {"Caf\xE9 cr\xE8me \xE0 No\xEBl", "Café crème à Noël"},
        {"\x80\x81\x8D\x8F\x90\x9D\x9F", "€\u0081\u008D\u008F\u0090\u009DŸ"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        // Not well-formed UTF-8: an overlong form, a surrogate, a cut sequence, a value above U+10FFFF.
        {"\xC0\xAF", "À¯"},
        {"\xED\xA0\x80", "í\u00A0€"},
        {"ab\xE2\x98", "abâ˜"},
        {"\xF4\x90\x80\x80", "ô\u0090€€"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IEDecodeText(c.bytes), c.text);
    }
}

// Every byte decodes to a character of its own, and the text goes back to the same bytes.
TEST(IEDecodeText, EveryByteComesBackThroughIEEncodeText) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const std::string text = IEDecodeText(all);
    EXPECT_TRUE(IEIsUTF8(text));
    EXPECT_EQ(text.find(kReplacement), std::string::npos);
    EXPECT_EQ(IEEncodeText(text, all), all);
    for (int b = 0x80; b < 256; ++b) {
        const std::string one(1, char(b));
        EXPECT_EQ(IEEncodeText(IEDecodeText(one), one), one) << b;
    }
}

TEST(IEEncodeText, Windows1252OnlyForATextFromThereThatFitsIt) {
    const std::string latin1 = "Caf\xE9";
    const struct {
        const char* what;
        std::string text, previous;
        bool declared;
        std::string bytes;
    } cases[] = {
        {"from Windows-1252, fits", "Café crème ok €", latin1, false, "Caf\xE9 cr\xE8me ok \x80"},
        {"from Windows-1252, beyond it", "Fête ☀", latin1, false, "Fête ☀"},
        {"from UTF-8", "Café", "Caf\xC3\xA9", false, "Café"},
        {"from plain ASCII", "Café", "Cafe", false, "Café"},
        {"a new field", "Café", "", false, "Café"},
        {"declared UTF-8", "Café", latin1, true, "Café"},
        {"plain ASCII", "ok", latin1, false, "ok"},
        // Its Windows-1252 bytes C3 A9 would read back as "é".
        {"bytes that would read as UTF-8", "Ã©", latin1, false, "Ã©"},
        {"no UTF-8 given", "Caf\xE9", latin1, false, "Caf\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = IEEncodeText(c.text, c.previous, c.declared);
        EXPECT_EQ(bytes, c.bytes);
        if (IEIsUTF8(c.text)) EXPECT_EQ(IEDecodeText(bytes), c.text);
    }
}

} // namespace
