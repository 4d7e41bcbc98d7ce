// The date-time text from the platform clock.
#include "base/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "testutil/testutil.h"

namespace {

// CAE_CLOCK replaces the platform clock with the given text. The full text is 19 characters, the
// day text is its first ten, and the clock text is its last eight. The output is filled with Z
// first, so a missing terminator would show.
TEST(DateTimeText, FourDigitYearsAndTwoDigitFields) {
    struct {
        const char* clock;
        const char* date_time;
        const char* day;
        const char* time;
    } cases[] = {
        {"1991-03-05,07:04:09", "1991-03-05,07:04:09", "1991-03-05", "07:04:09"},
        {"2005-03-05,07:04:09", "2005-03-05,07:04:09", "2005-03-05", "07:04:09"},
        {"1999-12-31,23:59:07", "1999-12-31,23:59:07", "1999-12-31", "23:59:07"},
        {"2000-02-29,00:00:00", "2000-02-29,00:00:00", "2000-02-29", "00:00:00"},
    };
    for (const auto& c : cases) {
        testutil::ScopedEnv clock("CAE_CLOCK", c.clock);
        char out[DATE_TIME_TEXT];
        std::memset(out, 'Z', sizeof out);
        EXPECT_STREQ(date_time_text(out), c.date_time);
        EXPECT_EQ(std::strlen(out), 19u);
        char day[11];
        EXPECT_STREQ(date_day_text(day), c.day);
        char time[9];
        EXPECT_STREQ(date_clock_text(time), c.time);
    }
}

// Passing nullptr removes CAE_CLOCK, so the real clock is used, and only the positions of the
// separators and the century digit can be checked.
TEST(DateTimeText, RealClockHasTheSameShape) {
    testutil::ScopedEnv clock("CAE_CLOCK", nullptr);
    char out[DATE_TIME_TEXT];
    date_time_text(out);
    ASSERT_EQ(std::strlen(out), 19u);
    for (int i : {4, 7}) EXPECT_EQ(out[i], '-');
    EXPECT_EQ(out[10], ',');
    for (int i : {13, 16}) EXPECT_EQ(out[i], ':');
    EXPECT_EQ(out[0], '2');  // this century
}

}  // namespace
