// Format and the floating-point text forms of SysUtils.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace {

// The default number of significant digits for %g, %e and FloatToStr.
constexpr int kGeneralPrecision = 15;

[[noreturn]] void BadFormat(const std::string& fmt) {
    throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
}

// snprintf returns the length it needed, so output longer than 128 bytes is redone in a buffer of
// exactly that size. prec is consumed by the '*' in spec.
std::string Printf(const char* spec, int prec, long double v) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, spec, prec, v);
    if (n < int(sizeof buf)) return std::string(buf, size_t(n));
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec, prec, v);
    big.resize(size_t(n));
    return big;
}

std::string NonFinite(long double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

// The mantissa and exponent of v rounded to prec significant digits: "-1.2345E+06" style.
std::string Scientific(long double v, int prec) { return Printf("%.*LE", prec - 1, v); }

// The shorter form: fixed unless the exponent is below -4 or at least prec; no trailing zeros;
// exponents as "E20" / "E-5".
std::string General(long double v, int prec) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (v == 0) return "0";
    if (prec < 1 || prec > 18) prec = kGeneralPrecision;
    // The exponent is read after rounding to prec digits. For example, 99999.95 at prec 5 prints
    // as 1.0000E+05; exponent 5 >= 5 gives "1E5".
    const std::string sci = Scientific(v, prec);
    const size_t e = sci.find('E');
    const int exponent = std::stoi(sci.substr(e + 1));
    if (exponent < -4 || exponent >= prec) {
        std::string mantissa = sci.substr(0, e);
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0') mantissa.pop_back();
            if (mantissa.back() == '.') mantissa.pop_back();
        }
        return mantissa + "E" + std::to_string(exponent);
    }
    // prec - 1 - exponent decimals keeps prec significant digits: 0.00123 has exponent -3, so prec
    // 15 gives 17 decimals, trimmed to "0.00123".
    std::string fixed = Printf("%.*Lf", std::max(0, prec - 1 - exponent), v);
    if (fixed.find('.') != std::string::npos) {
        while (fixed.back() == '0') fixed.pop_back();
        if (fixed.back() == '.') fixed.pop_back();
    }
    return fixed == "-0" ? "0" : fixed;
}

// "-d.ddddE+ddd": prec significant digits, at least three exponent digits.
std::string Exponent(long double v, int prec) {
    if (!std::isfinite(v)) return NonFinite(v);
    std::string sci = Scientific(v, prec);
    const size_t e = sci.find('E');
    // e + 2 skips the 'E' and the sign; "1.5E+06" becomes "1.5E+006".
    std::string digits = sci.substr(e + 2);
    if (digits.size() < 3) digits = std::string(3 - digits.size(), '0') + digits;
    return sci.substr(0, e + 2) + digits;
}

std::string Fixed(long double v, int prec, bool thousands) {
    if (!std::isfinite(v)) return NonFinite(v);
    std::string s = Printf("%.*Lf", prec, v);
    if (!thousands) return s;
    const size_t start = s[0] == '-' ? 1 : 0;
    size_t point = s.find('.');
    if (point == std::string::npos) point = s.size();
    // Commas are inserted from the decimal point leftward: "1234567.00" becomes "1234,567.00",
    // then "1,234,567.00". start keeps a comma from following the '-'.
    for (size_t i = point; i > start + 3; i -= 3) s.insert(i - 3, ",");
    return s;
}

class Formatter {
public:
    Formatter(const std::string& fmt, std::initializer_list<TVarRec> args) : fmt_(fmt), args_(args) {}

    // Literal text is copied as it is, "%%" gives '%', and every other '%' is handed to Spec,
    // which moves p past the specifier.
    std::string Run() {
        std::string out;
        size_t p = 0;
        while (p < fmt_.size()) {
            const size_t percent = fmt_.find('%', p);
            if (percent == std::string::npos) {
                out.append(fmt_, p, std::string::npos);
                break;
            }
            out.append(fmt_, p, percent - p);
            p = percent + 1;
            if (p < fmt_.size() && fmt_[p] == '%') {
                out += '%';
                ++p;
                continue;
            }
            out += Spec(p);
        }
        return out;
    }

private:
    // Arguments are taken in order from next_, which an "index:" prefix can reset; running out
    // raises EConvertError.
    const TVarRec& Next() {
        if (next_ >= args_.size()) BadFormat(fmt_);
        return args_.begin()[next_++];
    }

    // A number or "*" at p; -1 when there is none.
    int Number(size_t& p) {
        if (p < fmt_.size() && fmt_[p] == '*') {
            ++p;
            const TVarRec& a = Next();
            if (a.kind != TVarRec::vtInteger) BadFormat(fmt_);
            return int(a.i);
        }
        if (p >= fmt_.size() || !std::isdigit(static_cast<unsigned char>(fmt_[p]))) return -1;
        int n = 0;
        while (p < fmt_.size() && std::isdigit(static_cast<unsigned char>(fmt_[p])))
            n = std::min(n * 10 + (fmt_[p++] - '0'), 1 << 20);
        return n;
    }

    std::string Spec(size_t& p) {
        // A leading number is an index when ':' follows, as in "%1:s"; otherwise it is the width,
        // and then no '-' may follow it.
        int first = Number(p);
        if (p < fmt_.size() && fmt_[p] == ':') {
            if (first < 0) BadFormat(fmt_);
            next_ = size_t(first);
            ++p;
            first = -1;
        }
        bool left = false;
        if (first < 0 && p < fmt_.size() && fmt_[p] == '-') {
            left = true;
            ++p;
        }
        const int width = first >= 0 ? first : Number(p);
        int prec = -1;
        if (p < fmt_.size() && fmt_[p] == '.') {
            ++p;
            prec = Number(p);
        }
        if (p >= fmt_.size()) BadFormat(fmt_);
        // The type letter is case-insensitive. The value is taken after any '*' width and
        // precision, so those arguments come before it.
        const char type = char(std::tolower(static_cast<unsigned char>(fmt_[p++])));
        std::string text = Convert(type, prec, Next());
        // Width only pads with spaces and never truncates; "%-4d" of 7 gives "7   ".
        if (width > int(text.size())) text.insert(left ? text.size() : 0, size_t(width) - text.size(), ' ');
        return text;
    }

    std::string Convert(char type, int prec, const TVarRec& a) {
        switch (type) {
        case 'd':
        case 'u':
        case 'x': return Integer(type, prec, a);
        // An out-of-range %e precision falls back to 15; %f and %n default to 2 decimals and are
        // capped at 18.
        case 'e': return Exponent(Float(a), prec < 0 || prec > 18 ? kGeneralPrecision : prec);
        case 'f': return Fixed(Float(a), prec < 0 ? 2 : std::min(prec, 18), false);
        case 'g': return General(Float(a), prec < 0 ? kGeneralPrecision : prec);
        case 'n': return Fixed(Float(a), prec < 0 ? 2 : std::min(prec, 18), true);
        case 'p':
            if (a.kind != TVarRec::vtPointer) BadFormat(fmt_);
            return platform::detail::HexDigits(uint64_t(a.i), 8);
        case 's':
            if (a.kind != TVarRec::vtString) BadFormat(fmt_);
            // For %s, the precision truncates: "%.2s" of "abc" gives "ab".
            return prec >= 0 && size_t(prec) < a.s.size() ? a.s.substr(0, size_t(prec)) : a.s;
        default: BadFormat(fmt_);
        }
    }

    std::string Integer(char type, int prec, const TVarRec& a) {
        if (a.kind != TVarRec::vtInteger) BadFormat(fmt_);
        // Values that fit in 32 bits are shown as 32-bit unsigned for %u and %x, so %u of -1 gives
        // "4294967295".
        const bool fits32 = a.i >= INT32_MIN && a.i <= INT32_MAX;
        std::string digits;
        bool negative = false;
        if (type == 'x') {
            digits = platform::detail::HexDigits(fits32 ? uint64_t(uint32_t(a.i)) : uint64_t(a.i), 0);
        } else if (type == 'u') {
            digits = std::to_string(fits32 ? uint64_t(uint32_t(a.i)) : uint64_t(a.i));
        } else {
            negative = a.i < 0;
            // Negating as unsigned also handles INT64_MIN.
            digits = std::to_string(negative ? 0 - uint64_t(a.i) : uint64_t(a.i));
        }
        // The precision pads with zeros after the sign: "%.4d" of -7 gives "-0007".
        if (prec > int(digits.size())) digits.insert(0, size_t(prec) - digits.size(), '0');
        return negative ? "-" + digits : digits;
    }

    long double Float(const TVarRec& a) {
        if (a.kind == TVarRec::vtFloat) return a.f;
        // Integers are also accepted by the floating-point types.
        if (a.kind == TVarRec::vtInteger) return (long double)a.i;
        BadFormat(fmt_);
    }

    // fmt_ is a reference, so a Formatter must not outlive the string passed in; Format creates
    // and runs it within one call.
    const std::string& fmt_;
    std::initializer_list<TVarRec> args_;
    size_t next_ = 0;
};

}  // namespace

std::string Format(const std::string& fmt, std::initializer_list<TVarRec> args) {
    return Formatter(fmt, args).Run();
}

// The same text as %g with its default precision: 15 significant digits, so 1e20 gives "1E20".
std::string FloatToStr(long double value) { return General(value, kGeneralPrecision); }
