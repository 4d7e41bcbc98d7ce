// The one wall clock, and the monotonic clock for waits.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Callers pass a month of 1 to 12. February gets 29 days in Gregorian leap years: a year divisible
// by 4 but not by 100, or by 400, so 2000 is leap and 1900 is not.
int days_in_month(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[month - 1];
}

// "YYYY-MM-DD,HH:MM:SS"; false for anything else, so a malformed setting leaves the
// real clock in charge.
bool parse_fixed(const char* text, PlatDateTime* out) {
    PlatDateTime t{};
    int used = 0;
    // %n stores how many characters the six fields used, and it is not counted in the result of 6.
    // The next check uses it to refuse trailing text after the seconds.
    if (std::sscanf(text, "%4d-%2d-%2d,%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &used) != 6)
        return false;
    if (text[used] != '\0') return false;
    if (t.year < 0 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month))
        return false;
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return false;
    *out = t;
    return true;
}

}  // namespace

PlatDateTime plat_now() {
    PlatDateTime t{};
    const char* fixed = std::getenv("CAE_CLOCK");
    if (fixed && *fixed && parse_fixed(fixed, &t)) return t;
    time_t now = ::time(nullptr);
    struct tm tm {};
    ::localtime_r(&now, &tm);
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    // tm_sec can be 60 during a leap second; clamping keeps the 0..59 range PlatDateTime promises.
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    return t;
}

int64_t plat_monotonic_ms() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds are joined into milliseconds, dropping any part below a millisecond.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {
PlatSleepHook g_sleep_hook = nullptr;
}  // namespace

void plat_set_sleep_hook(PlatSleepHook hook) { g_sleep_hook = hook; }

void plat_sleep_ms(int64_t ms) {
    if (ms <= 0) return;
    if (g_sleep_hook) {
        g_sleep_hook(ms);
        return;
    }
    struct timespec req;
    req.tv_sec = static_cast<time_t>(ms / 1000);
    req.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    // nanosleep writes the time still left back into req, so after a signal interrupts it the loop
    // sleeps only the remainder; any other error ends the sleep early.
    while (::nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}
