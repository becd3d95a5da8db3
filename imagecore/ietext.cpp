// Text bytes of image files to UTF-8 and back: UTF-8 is taken as it is, anything else is Windows-1252.
#include "imagecore/ietext.h"

#include <cstdint>
#include <optional>

namespace {

// The characters of the bytes 0x80 to 0x9F; the five the code page leaves undefined keep their own value.
constexpr char32_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t From1252(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kHigh1252[b - 0x80] : char32_t(b); }

std::optional<uint8_t> To1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return uint8_t(c);
    for (uint8_t i = 0; i < 32; ++i)
        if (kHigh1252[i] == c) return uint8_t(0x80 + i);
    return std::nullopt;
}

void AppendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The code point starting at Bytes[i] and its length in bytes; 0 bytes when no well-formed one starts there.
struct TCodePoint {
    char32_t Value = 0;
    size_t Length = 0;
};

TCodePoint NextCodePoint(std::string_view Bytes, size_t i) {
    const auto byte = [&](size_t k) { return uint8_t(Bytes[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    // Lead bytes C0, C1 and F5 to FF never start a well-formed sequence.
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4                                ? 4
                                                                                        : 0;
    if (length == 0) return {};
    constexpr char32_t kLowest[5] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t value = lead & (0x7F >> length);
    if (i + length > Bytes.size()) return {};
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {};
        value = value << 6 | (byte(i + k) & 0x3F);
    }
    if (value < kLowest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length};
}

// Text (valid UTF-8) in Windows-1252, or nothing when a character has no byte there.
std::optional<std::string> As1252(std::string_view Text) {
    std::string out;
    for (size_t i = 0; i < Text.size();) {
        const TCodePoint c = NextCodePoint(Text, i);
        const std::optional<uint8_t> b = To1252(c.Value);
        if (!b) return std::nullopt;
        out += char(*b);
        i += c.Length;
    }
    return out;
}

} // namespace

bool IEIsASCII(std::string_view Bytes) {
    for (char c : Bytes)
        if (uint8_t(c) >= 0x80) return false;
    return true;
}

bool IEIsUTF8(std::string_view Bytes) {
    for (size_t i = 0; i < Bytes.size();) {
        const size_t length = NextCodePoint(Bytes, i).Length;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string IEDecodeText(std::string_view Bytes) {
    if (IEIsUTF8(Bytes)) return std::string(Bytes);
    std::string out;
    out.reserve(Bytes.size() * 2);
    for (char b : Bytes)
        AppendUTF8(out, From1252(uint8_t(b)));
    return out;
}

std::string IEEncodeText(std::string_view Text, std::string_view Previous, bool DeclaredUTF8) {
    if (DeclaredUTF8 || IEIsUTF8(Previous) || !IEIsUTF8(Text) || IEIsASCII(Text)) return std::string(Text);
    const std::optional<std::string> bytes = As1252(Text);
    if (!bytes || IEIsUTF8(*bytes)) return std::string(Text);
    return *bytes;
}
