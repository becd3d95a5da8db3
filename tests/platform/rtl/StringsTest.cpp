/*
 * Checks the text and conversion helpers of SysUtils. Integer parsing accepts decimal and both hex
 * prefixes and falls back to a default or raises EConvertError. IntToHex gives padded two's
 * complement digits, FloatToStr gives 15 significant digits in the shortest form, and StrToFloat
 * reads only point decimals. Format's specifiers, index and star arguments, and its errors are
 * covered, along with trimming and case-insensitive comparison.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

TEST(StrToIntDef, ReadsDecimalAndBothHexFormsElseTheDefault) {
    const struct {
        const char* s;
        int32_t expected;
    } cases[] = {{"0x1F", 31},  {"$1F", 31},   {"0X1f", 31},       {"12a", -7},         {"12", 12},
                 {"-12", -12},  {"+5", 5},     {"  42", 42},       {"42 ", -7},         {"", -7},
                 {"$", -7},     {"0x", -7},    {"2147483647", 2147483647}, {"2147483648", -7},
                 {"-2147483648", INT32_MIN},   {"$FFFFFFFF", -1}, {"$100000000", -7}, {"1.5", -7}};
    // Leading blanks are allowed but trailing ones are not. "2147483648" overflows 32 bits, and
    // "$FFFFFFFF" is taken as the 32-bit pattern of -1, while "$100000000" needs 33 bits; both
    // failures give the default.
    for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.s, -7), c.expected) << '"' << c.s << '"';
}

TEST(StrToInt, RaisesConvertErrorWithTheValueInTheMessage) {
    try {
        StrToInt("12a");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'12a' is not a valid integer value");
    }
    // The most negative 64-bit value parses without overflow.
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
}

TEST(IntToHex, PadsAndShowsTheTypesTwosComplement) {
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The digit count is only a minimum, so a 32-bit -1 still shows all 8 digits.
    EXPECT_EQ(IntToHex(int32_t(-1), 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t(-1), 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(uint8_t(0xAB), 1), "AB");
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

TEST(FloatToStr, FifteenDigitsAndShortestForm) {
    const struct {
        long double v;
        const char* expected;
    } cases[] = {{0.0, "0"},   {1.5, "1.5"},  {-0.25, "-0.25"}, {0.1, "0.1"},  {1e20, "1E20"}, {1.5e-5, "1.5E-5"},
                 {0.0001, "0.0001"}, {123456789012345.0, "123456789012345"}, {1e15, "1E15"},
                 {2.0 / 3.0, "0.666666666666667"}};
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.expected);
}

TEST(StrToFloat, ReadsPointDecimalsAndRejectsTheRest) {
    EXPECT_DOUBLE_EQ(double(StrToFloat(" 2.5 ")), 2.5);
    EXPECT_DOUBLE_EQ(double(StrToFloat("-1e3")), -1000.0);
    EXPECT_THROW(StrToFloat("2,5"), EConvertError);
    // Text such as "nan" is refused.
    EXPECT_THROW(StrToFloat("nan"), EConvertError);
    EXPECT_DOUBLE_EQ(double(StrToFloatDef("x", 3.0)), 3.0);
}

TEST(Format, FollowsTheRuntimesSpecifiers) {
    EXPECT_EQ(Format("%d of %d", 3, 10), "3 of 10");
    EXPECT_EQ(Format("%s: %5d|%-5d|%.3d", "n", 42, 42, 7), "n:    42|42   |007");
    // %u shows -1 as its 32-bit unsigned value.
    EXPECT_EQ(Format("%x %.4X %u", 255, 255, -1), "FF 00FF 4294967295");
    EXPECT_EQ(Format("%.2f %f %8.3f", 3.14159, 2.0, -1.5), "3.14 2.00   -1.500");
    // %e shows 15 significant digits and a three-digit exponent.
    EXPECT_EQ(Format("%e", 1234.5), "1.23450000000000E+003");
    // %n adds thousands separators and two decimals.
    EXPECT_EQ(Format("%g %n", 0.5, 1234567.891), "0.5 1,234,567.89");
    // An explicit index is followed by the next argument, so after "%0:s" the plain %s takes index
    // 1, "b".
    EXPECT_EQ(Format("%1:s %0:s %s", "a", "b"), "b a b");
    // Each star takes the next argument: width 4 for 7, then precision 2 for "abc".
    EXPECT_EQ(Format("%*d|%.*s", 4, 7, 2, "abc"), "   7|ab");
    EXPECT_EQ(Format("100%%", {}), "100%");
    EXPECT_EQ(Format("[%d]", {5}), "[5]");
}

TEST(Format, RaisesOnMissingOrMismatchedArguments) {
    // Too few arguments, a wrong argument type, a lone '%' and an unknown specifier each raise.
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("%d", "text"), EConvertError);
    EXPECT_THROW(Format("%s", 5), EConvertError);
    EXPECT_THROW(Format("%", 5), EConvertError);
    EXPECT_THROW(Format("%q", 5), EConvertError);
}

TEST(Trim, RemovesBlanksAndControlCharacters) {
    // Tabs, CR and LF count as blanks too.
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
}

TEST(CompareText, IgnoresAsciiCaseAndComparesLettersAsUpperCase) {
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "abd"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
    // '_' sorts after the letters because letters compare in upper case.
    EXPECT_GT(CompareText("_", "a"), 0);
    EXPECT_NE(CompareStr("a", "A"), 0);
    // Only ASCII letters change case, so "é" stays as it is.
    EXPECT_EQ(UpperCase("aBc1é"), "ABC1é");
    EXPECT_EQ(LowerCase("AbC"), "abc");
    EXPECT_TRUE(SameText("Photo.JPG", "photo.jpg"));
}
