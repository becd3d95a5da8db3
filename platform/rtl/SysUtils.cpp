/*
 * Provides conversions between strings and numbers, plus ASCII case handling. Every integer
 * conversion goes through ParseInteger, with the type's range and hex width. Float parsing checks
 * the characters first, then runs strtold under the C numeric locale. Case mapping and
 * case-insensitive comparison change only ASCII letters, and the Ansi variants call the same
 * functions.
 */
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <locale.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

void Abort() { throw EAbort("Operation aborted"); }

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal within [lo, hi], or hexadecimal of at most hexBits bits (read as two's complement).
std::optional<int64_t> ParseInteger(const std::string& s, int64_t lo, int64_t hi, int hexBits) {
    // Only spaces are skipped before the sign; a leading tab or any trailing blank makes the parse
    // fail.
    size_t p = 0;
    while (p < s.size() && s[p] == ' ') ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    bool hex = false;
    if (p < s.size() && s[p] == '$') {
        hex = true;
        ++p;
    } else if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
        hex = true;
        p += 2;
    }
    // An empty string, or a sign or prefix with no digits after it, is not a number.
    if (p == s.size()) return std::nullopt;
    uint64_t magnitude = 0;
    // A negative decimal may reach hi + 1, so the minimum parses: "-2147483648" has magnitude
    // 2147483648, which equals the limit, and it negates to INT32_MIN.
    const uint64_t limit = hex ? (hexBits == 64 ? ~uint64_t{0} : (uint64_t{1} << hexBits) - 1)
                               : uint64_t(hi) + (negative ? 1 : 0);
    for (; p < s.size(); ++p) {
        const int digit = hex ? HexValue(s[p]) : (s[p] >= '0' && s[p] <= '9' ? s[p] - '0' : -1);
        if (digit < 0) return std::nullopt;
        const uint64_t base = hex ? 16 : 10;
        // Equivalent to testing magnitude * base + digit > limit, but without overflowing.
        if (magnitude > (limit - uint64_t(digit)) / base) return std::nullopt;
        magnitude = magnitude * base + uint64_t(digit);
    }
    int64_t value;
    // 32-bit hex is read as two's complement, so "$FFFFFFFF" gives -1 rather than 4294967295.
    if (hex && hexBits == 32)
        value = int32_t(uint32_t(magnitude));
    else
        value = int64_t(magnitude);
    if (negative) value = int64_t(0 - uint64_t(value));
    // A hex value already fits hexBits, so only decimal values are range-checked here.
    if (!hex && (value < lo || value > hi)) return std::nullopt;
    return value;
}

[[noreturn]] void InvalidInteger(const std::string& s) {
    throw EConvertError("'" + s + "' is not a valid integer value");
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

}  // namespace

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string platform::detail::HexDigits(uint64_t bits, int32_t digits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), hex[bits & 15]);
        bits >>= 4;
    } while (bits != 0);
    // Padded on the left to at least digits, never cut: bits 0x1F with digits 4 give "001F", and
    // bits 0 give "0".
    if (int32_t(s.size()) < digits) s.insert(0, size_t(digits) - s.size(), '0');
    return s;
}

bool TryStrToInt(const std::string& s, int32_t& value) {
    auto v = ParseInteger(s, INT32_MIN, INT32_MAX, 32);
    // value is left unchanged when parsing fails.
    if (v) value = int32_t(*v);
    return v.has_value();
}

int32_t StrToInt(const std::string& s) {
    int32_t v;
    if (!TryStrToInt(s, v)) InvalidInteger(s);
    return v;
}

int32_t StrToIntDef(const std::string& s, int32_t Default) {
    int32_t v;
    return TryStrToInt(s, v) ? v : Default;
}

int64_t StrToInt64(const std::string& s) {
    auto v = ParseInteger(s, INT64_MIN, INT64_MAX, 64);
    if (!v) InvalidInteger(s);
    return *v;
}

int64_t StrToInt64Def(const std::string& s, int64_t Default) {
    return ParseInteger(s, INT64_MIN, INT64_MAX, 64).value_or(Default);
}

bool TryStrToFloat(const std::string& s, long double& value) {
    const std::string t = Trim(s);
    if (t.empty()) return false;
    // Only digits, sign, point and exponent: strtold would also take "inf", "nan" and hex floats.
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' ||
              c == 'E'))
            return false;
    // The decimal separator is always '.', whatever locale the process runs in.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    // uselocale switches only the calling thread, and the old locale is restored before returning.
    locale_t old = uselocale(c);
    char* end = nullptr;
    errno = 0;
    const long double v = std::strtold(t.c_str(), &end);
    // The whole text must be consumed, and an out-of-range result is refused.
    const bool ok = end == t.c_str() + t.size() && errno != ERANGE;
    uselocale(old);
    freelocale(c);
    if (ok) value = v;
    return ok;
}

long double StrToFloat(const std::string& s) {
    long double v;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

long double StrToFloatDef(const std::string& s, long double Default) {
    long double v;
    return TryStrToFloat(s, v) ? v : Default;
}

std::string TrimLeft(const std::string& s) {
    // Every byte up to and including space is trimmed, control characters included; the unsigned
    // cast keeps bytes above 127.
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(0, e);
}

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

std::string UpperCase(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = Upper(c);
    return r;
}

std::string LowerCase(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = Lower(c);
    return r;
}

std::string AnsiUpperCase(const std::string& s) { return UpperCase(s); }
std::string AnsiLowerCase(const std::string& s) { return LowerCase(s); }

int32_t CompareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Bytes compare unsigned after ASCII uppercasing: "abc" against "ABD" gives 'C' - 'D' =
        // -1. When one string is a prefix of the other, the result is the length difference.
        const int d = int(static_cast<unsigned char>(Upper(a[i]))) - int(static_cast<unsigned char>(Upper(b[i])));
        if (d != 0) return d;
    }
    return int32_t(a.size()) - int32_t(b.size());
}

int32_t AnsiCompareText(const std::string& a, const std::string& b) { return CompareText(a, b); }

int32_t CompareStr(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    // Normalised to -1, 0 or 1, unlike CompareText, which returns the raw difference.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t AnsiCompareStr(const std::string& a, const std::string& b) { return CompareStr(a, b); }

bool SameText(const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }
