// Text console and text-mode dialogue of the text-mode programs (design rule checker,
// PROM generator, archive, laser plotter, simulator).
//
// The console is two BufferedFile streams: input on handle 0 and output on handle 1,
// neither opened nor closed by us. Writes to the console output stream and reads from the
// console input stream go through platform/console.h, so the screen shows them at once and
// keys come from the terminal or from a pipe alike. Any other stream passed in their place
// (a file, as tests do) is read and written through the BufferedFile functions.
//
// End of input is an answer: every reading function reports it (and txd_input_ended()
// stays true from then on); a line typed without its line end when the input ends is not
// an answer. Callers treat it as their quit command.
#pragma once

#include <cstddef>

#include "base/bfile.h"
#include "base/text.h"

// Longest line that txd_read_line accepts; a longer one is refused and asked again.
constexpr size_t TXD_MAX_LINE = 80;
// Size of an answer buffer that holds any accepted line.
constexpr size_t TXD_LINE_BUFFER = TXD_MAX_LINE + 1;

// ---- Opening -------------------------------------------------------------------------

// What a text-mode program takes from its command line and the program table at start.
struct TxdProgramStart {
    char device[128];     // device-file name (empty: "device.ini"); the terminal type once opened
    char instance[16];    // the instance number, default 1, formed with "%d"
    char handover[64];    // the hand-over file of the instance, "def<instance>.tmp"
    char title[160];      // the program of the key in "%PROGRAMS" (raw), a blank, the version
};
// Fills start from argv[1] (device file) and argv[2] (instance number, read with "%d"), both
// optional, and the program table entry of key. An instance that ho_instance_ok refuses is
// logged and ends the program with exit code 1.
void txd_program_start(int argc, char** argv, const char* key, const char* version,
                       TxdProgramStart& start);

// Reads the terminal type from the device file and opens the console. The buffer holds the
// device-file name on entry (empty: "device.ini") and the terminal type on return: the line
// after "%TERMINAL", blanks around it removed, upper-cased (empty when the heading is
// missing). A missing file logs "TVK021 Can't open <name>." and returns 0; else 1.
int txd_open_terminal(char* name_and_type, size_t cap, BufferedFile** in, BufferedFile** out);

// Opens the two console streams (once per run; later calls hand back the same streams) and
// routes the error log's messages to the console. Returns 1, or 0 when memory ran out.
int txt_open_console(BufferedFile** in, BufferedFile** out);

// ---- Output --------------------------------------------------------------------------

// Writes bytes to a stream; the console output stream (or null) writes to the screen at once.
void txt_write(BufferedFile* out, const char* bytes, size_t count);
void txt_puts(BufferedFile* out, const char* text);
void txt_printf(BufferedFile* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Shows a message of the error log on the console, with a line end when it has none.
void txt_show_message(const char* message);

// ---- Input ---------------------------------------------------------------------------

// One byte of input (0..255), or PLAT_KEY_EOF at end of input. The console input stream (or
// null) reads a key of the console; another stream reads its next byte.
int txt_read_key(BufferedFile* in);

// True once a read met the end of the input.
bool txd_input_ended();

// Writes the prompt, then reads characters up to a line feed: characters from blank upward
// are stored, control characters dropped. A line longer than 80 characters writes
// "\nToo long input line!" and asks again (prompt repeated). The line is trimmed of blanks
// by text_trim's mode unless it is TEXT_TRIM_NONE. buf holds cap bytes (at most 80 characters are
// stored). Returns 1, or 0 at end of input (buf then empty).
int txd_read_line(char* buf, size_t cap, const char* prompt, TextTrim trim_mode, BufferedFile* in,
                  BufferedFile* out);

// Writes the prompt, " (" default ")" when a default is given, and " : ", then reads a line.
// An empty answer gives the default; "?" writes a line feed, the help text and a line feed,
// and asks again; any other answer comes back with trailing blanks removed. Returns answer,
// or null at end of input (answer then empty).
char* txd_prompt_line(char* answer, size_t cap, const char* prompt, const char* default_answer,
                      const char* help, BufferedFile* in, BufferedFile* out);

// 1 when answer is a leading part of keyword, letters compared without regard to case;
// an empty answer matches.
int txd_match_keyword(const char* answer, const char* keyword);

// Shows the help pages of a topic: page k is the file "<dir><topic>.p<k>", lower-cased, the
// directory being the translation of the logical name "<program>_doc" (formed once per run).
// Every line of the page is written, then the answer is read with the prompt; "?" shows the
// next page. Returns 1 after a page was shown and answered (answered set to 1 and the answer,
// trailing blanks trimmed, in answer; at end of input answered is set to 0 and answer is
// empty), or 0 when a page cannot be opened ("Can't open <name>\n" is logged).
int txd_show_help(const char* program, const char* topic, const char* prompt, BufferedFile* in,
                  BufferedFile* out, char* answer, size_t answer_cap, int* answered);

// ---- State ---------------------------------------------------------------------------

struct TextConsoleState {
    BufferedFile* in;        // console input stream, handle 0
    BufferedFile* out;       // console output stream, handle 1
    bool input_ended;
    bool help_dir_formed;
    char help_dir[256];      // translation of "<program>_doc"
};
TextConsoleState& txt_state();
// Frees the console streams and forgets the help directory and the end of input.
void txt_reset_for_tests();
