// The date-time text and a pause.
#include "base/datetime.h"

#include <cstdint>
#include <cstdio>

#include "platform/clock.h"

namespace {

int clamp_year(int year) { return year < 0 ? 0 : year > 9999 ? 9999 : year; }

}  // namespace

char* date_time_text(char* out) {
    if (!out) return out;
    PlatDateTime t = plat_now();
    std::snprintf(out, DATE_TIME_TEXT, "%04d-%02d-%02d,%02d:%02d:%02d", clamp_year(t.year), t.month, t.day, t.hour,
                  t.minute, t.second);
    return out;
}

char* date_day_text(char* out) {
    if (!out) return out;
    PlatDateTime t = plat_now();
    std::snprintf(out, 11, "%04d-%02d-%02d", clamp_year(t.year), t.month, t.day);
    return out;
}

char* date_clock_text(char* out) {
    if (!out) return out;
    PlatDateTime t = plat_now();
    std::snprintf(out, 9, "%2.2d:%2.2d:%2.2d", t.hour, t.minute, t.second);
    return out;
}

void date_delay(double seconds) {
    if (!(seconds > 0)) return;
    // Held below a billion seconds before the single-precision step, which a larger
    // value (or infinity) would overflow.
    if (seconds > 1e9) seconds = 1e9;
    double ms = static_cast<float>(seconds) * 1000.0;
    plat_sleep_ms(static_cast<int64_t>(ms));
}
