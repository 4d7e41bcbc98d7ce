// Error log "cae.err" and the date-time text.
#pragma once

#include <cstddef>

// Shows a message to the user. Graphic programs set it to print on the dialogue line,
// text programs to print on the console. Null: the message is written to stderr.
using ElogOutputHook = void (*)(const char* message);
void elog_set_output_hook(ElogOutputHook hook);

// Appends the date-time text and the message, each as a line (CR LF), to "cae.err" in the
// working directory, then shows the message through the output hook. A log that cannot be
// opened is skipped.
void elog_write(const char* message);

// "1991-10-08,13:53:39": four-digit year, then two digits each. out holds at least 20 bytes.
constexpr size_t DATE_TIME_TEXT = 20;
char* date_time_text(char* out);
char* date_day_text(char* out);      // "1991-10-08" (at least 11 bytes)
char* date_clock_text(char* out);    // "13:53:39" (at least 9 bytes)
// Pauses for the given number of seconds.
void date_delay(double seconds);
