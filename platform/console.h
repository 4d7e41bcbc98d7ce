// Console keyboard and screen of the text-mode programs.
//
// On a terminal, keys are read raw (no echo, no line editing) through termios and the
// terminal is restored at exit. Otherwise (a pipe or a file, as in tests) stdin is read
// as plain bytes. End of input is reported as PLAT_KEY_EOF, never waited on again.
#pragma once

#include <cstddef>

constexpr int PLAT_KEY_EOF = -1;
constexpr int PLAT_KEY_NONE = -2;   // no key came in time

// True when stdin is a terminal.
bool plat_console_is_terminal();
// Puts the terminal in raw mode (no-op when stdin is not a terminal). Restored at exit
// and by plat_console_cooked().
void plat_console_raw();
void plat_console_cooked();
// Reads one key: a byte 0..255, or PLAT_KEY_EOF at end of input. Waits for it.
int plat_console_key();
// Reads one key when one is waiting, else returns PLAT_KEY_NONE at once. PLAT_KEY_EOF at end.
int plat_console_poll_key();
// Reads one key when one comes within ms milliseconds, else returns PLAT_KEY_NONE.
// PLAT_KEY_EOF at end.
int plat_console_key_within(int ms);
// Reads a line (without its line end) of at most cap - 1 bytes; the rest of a longer line
// is discarded. Returns false at end of input with nothing read.
bool plat_console_read_line(char* buf, size_t cap);
// Writes bytes to the screen (stdout) and flushes them.
void plat_console_write(const char* bytes, size_t count);
void plat_console_puts(const char* text);
// Writes a text that the next one overwrites (a progress line beginning with "\r"). It
// reaches the screen in order with everything else, but is flushed by itself only when the
// screen has not been flushed for the interval below: a program that writes one thousands
// of times a second makes a system call for a few of them, and a person still sees the
// line move. Any other write, and waiting for a key or a line, flushes it.
void plat_console_write_transient(const char* bytes, size_t count);
// How long, in milliseconds, a transient text may wait to be flushed (50 unless set; 0
// flushes each one). Restored by plat_console_reset_for_tests().
void plat_console_set_transient_interval(int ms);
// Writes bytes to the error output (stderr) after flushing the screen.
void plat_console_error(const char* bytes, size_t count);
// Bell.
void plat_console_bell();
// Restores the terminal and forgets an end of input seen before (for tests).
void plat_console_reset_for_tests();
