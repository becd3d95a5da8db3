/*
 * Tests date serials, where day 0 is 1899-12-30 and the time of day is the fraction. It checks
 * round trips, refusal of invalid values and time rounding.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

TEST(Dates, EncodeAndDecodeRoundTrip) {
    const struct {
        int32_t y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 2, 29, 36585}, {1970, 1, 1, 25569}, {1899, 12, 29, -1}};
    for (const auto& c : cases) {
        double v = 1234;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(v, c.value);
        uint16_t y, m, d;
        // The 0.75 added, 18:00, must not change the decoded date.
        DecodeDate(v + 0.75, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(Dates, InvalidValuesAreRefused) {
    double v = 7;
    EXPECT_FALSE(TryEncodeDate(2001, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(2000, 13, 1, v));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, v));
    // The failed Try calls leave v at 7.
    EXPECT_EQ(v, 7);
}

TEST(Dates, TimeOfDayIsTheFraction) {
    double t = 0;
    ASSERT_TRUE(TryEncodeTime(18, 30, 15, 250, t));
    uint16_t h, m, s, ms;
    DecodeTime(40000 + t, h, m, s, ms);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(m, 30);
    EXPECT_EQ(s, 15);
    EXPECT_EQ(ms, 250);
    // This value lies within a millisecond of the next day, so rounding to milliseconds gives hour
    // 0.
    DecodeTime(40000.9999999999, h, m, s, ms); // rounds up to the next midnight
    EXPECT_EQ(h, 0);
    EXPECT_GT(Date(), 40000);
    // Date() has no time part.
    EXPECT_EQ(Date(), double(int64_t(Date())));
}
