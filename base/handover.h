// The hand-over file "def%s.tmp" and program chaining.
#pragma once

#include <cstddef>

// Window terminal types ("GPR", "XWINDOW", "DWINDOWC", "ABC1600L" as prefixes).
bool ho_is_window_terminal(const char* terminal_type);

// Longest instance a command line may give. The instance goes into file names (the hand-over
// file, the backup journal, working stores), so it is kept short and plain.
constexpr size_t HO_MAX_INSTANCE = 8;
// True for an instance of 1 to HO_MAX_INSTANCE letters, digits, '-' or '_': no path can be
// named through it. Every program that takes an instance refuses any other before it
// writes anything.
bool ho_instance_ok(const char* instance);
// Logs the refusal of an instance (the error log and the message hook), for a program that
// then ends with exit code 1.
void ho_refuse_instance(const char* instance);

// The hand-over file name of an instance: "def<instance>.tmp".
void ho_file_name(char* out, size_t out_cap, const char* instance);

// Reads the design name into design (design_cap bytes; unchanged when the file is missing
// or holds none; an empty design line names none). 1 when the name began with '*' (the
// '*'s are removed), else 0.
int ho_read_design(char* design, size_t design_cap, const char* file_name);
// Rewrites the file as "%DESIGN", the name and "%&" (CR LF line ends), by writing a new file
// and renaming it over the old one. 1, or 0 when it cannot be written completely (the old
// file then stays as it was).
int ho_write_design(const char* design, const char* file_name);
// The decision at program end; never returns.
[[noreturn]] void ho_leave_to_program(const char* key, const char* file_name,
                                      const char* terminal_type, const char* instance);
// Writes "NXTPRG.BAT" unless the program is the main menu program; exits with code 0.
[[noreturn]] void ho_write_next_program(const char* program, const char* terminal_type,
                                        const char* instance);
