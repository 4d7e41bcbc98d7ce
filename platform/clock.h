// The one clock of the suite. All date and time comes from plat_now().
//
// CAE_CLOCK="1991-10-08,13:53:39" fixes the wall clock at that moment (it then stands
// still), so stamps, identities and golden files are reproducible.
#pragma once

#include <cstdint>

struct PlatDateTime {
    int year;    // full year, e.g. 1991
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;  // 0..59
    int second;  // 0..59
};

// Local date and time now, or the fixed moment of CAE_CLOCK.
PlatDateTime plat_now();

// Milliseconds of a monotonic clock (for delays and time-outs; not wall time).
int64_t plat_monotonic_ms();

// Sleeps for the given number of milliseconds: through the sleep hook when one is set,
// else on the wall clock.
void plat_sleep_ms(int64_t ms);

// While a display is open it serves the sleeps (the headless driver moves its virtual
// clock instead of waiting); null puts the wall clock back.
using PlatSleepHook = void (*)(int64_t ms);
void plat_set_sleep_hook(PlatSleepHook hook);
