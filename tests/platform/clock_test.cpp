// The clock: the fixed time of CAE_CLOCK and the real clock.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testutil/testutil.h"

namespace {

// ScopedEnv sets CAE_CLOCK only for this test's scope. testutil::kFixedClock must spell 1991-10-08
// at 13:53:39, with date and time joined by a comma as in the next test. Reading the clock twice
// gives the same second.
TEST(Clock, FixedByTheEnvironment) {
    testutil::ScopedEnv clock("CAE_CLOCK", testutil::kFixedClock);
    PlatDateTime t = plat_now();
    EXPECT_EQ(t.year, 1991);
    EXPECT_EQ(t.month, 10);
    EXPECT_EQ(t.day, 8);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 53);
    EXPECT_EQ(t.second, 39);
    PlatDateTime again = plat_now();  // it stands still
    EXPECT_EQ(again.second, 39);
}

TEST(Clock, MalformedSettingsLeaveTheRealClock) {
    // Each setting here is rejected: month 13, February 30, a space in place of the comma, hour
    // 24, trailing text, and no date at all. In every case plat_now falls back to the real clock,
    // which shows as a year of at least 2020.
    for (const char* bad : {"1991-13-08,13:53:39", "1991-02-30,10:00:00", "1991-10-08 13:53:39",
                            "1991-10-08,24:00:00", "1991-10-08,13:53:39x", "yesterday"}) {
        testutil::ScopedEnv clock("CAE_CLOCK", bad);
        PlatDateTime t = plat_now();
        EXPECT_GE(t.year, 2020) << bad;
    }
    testutil::ScopedEnv clock("CAE_CLOCK", "2000-02-29,00:00:00");  // a leap day is fine
    EXPECT_EQ(plat_now().year, 2000);
}

TEST(Clock, RealClockIsPlausible) {
    testutil::ScopedEnv clock("CAE_CLOCK", nullptr);
    PlatDateTime t = plat_now();
    EXPECT_GE(t.year, 2020);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LE(t.second, 59);
    // The monotonic count must advance by at least the 5 ms slept, so plat_sleep_ms may not return
    // early.
    int64_t a = plat_monotonic_ms();
    plat_sleep_ms(5);
    EXPECT_GE(plat_monotonic_ms(), a + 5);
}

}  // namespace
