// The date-time text of the error log and the reports, from the platform clock (CAE_CLOCK
// fixes it), and a pause.
#pragma once

#include <cstddef>

// "1991-10-08,13:53:39": four-digit year, then two digits each. out holds at least 20 bytes.
constexpr size_t DATE_TIME_TEXT = 20;
char* date_time_text(char* out);
char* date_day_text(char* out);      // "1991-10-08" (at least 11 bytes)
char* date_clock_text(char* out);    // "13:53:39" (at least 9 bytes)
// Pauses for the given number of seconds.
void date_delay(double seconds);
