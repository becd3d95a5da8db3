// Calendar dates and times of day as date-time values.
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/rtl/SysUtils.h"

namespace {

using namespace std::chrono;

// Adding this count to a day number counted by sys_days gives the date-time day number; for
// example, the sys_days epoch day 0 becomes 25569.
constexpr int32_t kDaysFrom1899To1970 = 25569;
constexpr int64_t kMillisecondsPerDay = 86400000;

// Whole days of a date-time value (toward minus infinity for dates before 1899) and the milliseconds
// of its time of day.
void Split(double DateTime, int64_t& Days, int64_t& Milliseconds) {
    // floor rather than truncation keeps the time of day positive before 1899: -1.25 gives Days -2
    // and 0.75 of a day, which is 64800000 ms.
    const double days = std::floor(DateTime);
    Days = int64_t(days);
    Milliseconds = std::llround((DateTime - days) * kMillisecondsPerDay);
    // Rounding a fraction just under 1 can give a whole day of 86400000 ms; it is carried into
    // Days so Milliseconds stays in 0..86399999.
    if (Milliseconds >= kMillisecondsPerDay) {
        ++Days;
        Milliseconds -= kMillisecondsPerDay;
    }
}

} // namespace

// Today's local date at midnight, with no fraction; result stays 0 when TryEncodeDate refuses the
// date.
double Date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    double result = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, result);
    return result;
}

bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, double& Result) {
    // The range checks come first so the chrono types only see small values; ok() then rejects
    // days past the month's end, such as day 31 of month 4.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > 31) return false;
    const year_month_day ymd{year{Year}, month{unsigned(Month)}, day{unsigned(Day)}};
    if (!ymd.ok()) return false;
    // Day 0 of sys_days is added to the 1899 offset, so that day yields 25569.0.
    Result = double(sys_days(ymd).time_since_epoch().count() + kDaysFrom1899To1970);
    return true;
}

bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, double& Result) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        return false;
    // For example, 12:00:00.000 is 43200000 ms, giving 43200000 / 86400000 = 0.5.
    Result = double(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / kMillisecondsPerDay;
    return true;
}

void DecodeDate(double DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
    int64_t days = 0, ms = 0;
    Split(DateTime, days, ms);
    // Subtracting the offset turns the day number back into a sys_days count, which chrono
    // converts to year, month and day.
    const year_month_day ymd{sys_days{std::chrono::days{days - kDaysFrom1899To1970}}};
    Year = uint16_t(int32_t(ymd.year()));
    Month = uint16_t(unsigned(ymd.month()));
    Day = uint16_t(unsigned(ymd.day()));
}

void DecodeTime(double DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
    int64_t days = 0, ms = 0;
    Split(DateTime, days, ms);
    // Split keeps ms below one day, so Hour stays in 0..23.
    Hour = uint16_t(ms / 3600000);
    Min = uint16_t(ms / 60000 % 60);
    Sec = uint16_t(ms / 1000 % 60);
    MSec = uint16_t(ms % 1000);
}
