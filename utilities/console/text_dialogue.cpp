// Text console and text-mode dialogue: prompts, answers, keywords and help pages.
#include "utilities/console/text_dialogue.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cfg.h"
#include "base/elog.h"
#include "base/handover.h"
#include "base/lgn.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/process.h"

namespace {

// Shared by every dialogue call: the console streams (opened once), the end-of-input flag, and the
// help directory cached after its first use.
TextConsoleState g_state;

constexpr uint16_t CONSOLE_BUFFER = 128;
constexpr uint16_t HELP_PAGE_BUFFER = 1024;

// A null stream means the console, as does the console's own stream.
bool is_console_out(BufferedFile* out) { return out == nullptr || out == g_state.out; }
bool is_console_in(BufferedFile* in) { return in == nullptr || in == g_state.in; }

}  // namespace

TextConsoleState& txt_state() { return g_state; }

void txt_reset_for_tests() {
    // The streams are closed before the state is cleared so the next open starts afresh.
    if (g_state.in) bf_close(g_state.in);
    if (g_state.out) bf_close(g_state.out);
    g_state = TextConsoleState{};
}

// ---- Opening -------------------------------------------------------------------------

void txd_program_start(int argc, char** argv, const char* key, const char* version,
                       TxdProgramStart& start) {
    text_copy(start.device, sizeof start.device, argc > 1 ? argv[1] : "");
    // A non-empty instance argument that ho_instance_ok refuses ends the program with exit code 1.
    if (argc > 2 && argv[2][0] && !ho_instance_ok(argv[2])) {
        ho_refuse_instance(argv[2]);
        plat_exit(1);
    }
    // The instance is the number its argument begins with ("7x" is 7); one that begins with
    // no number is instance 1.
    int64_t instance = 1;
    if (argc > 2)
        text_parse_integer(argv[2], {.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY, .low = INT32_MIN, .high = INT32_MAX},
                           &instance);
    std::snprintf(start.instance, sizeof start.instance, "%d", static_cast<int>(instance));
    ho_file_name(start.handover, sizeof start.handover, start.instance);
    // The key is copied into 8 bytes, so only its first 7 characters are looked up.
    char program_key[8];
    text_copy(program_key, sizeof program_key, key);
    char entry[128] = "";
    lgn_find_program(entry, sizeof entry, program_key, 1);
    // The title is the program entry found by lgn_find_program, a space, then the version.
    std::snprintf(start.title, sizeof start.title, "%s %s", entry, version);
}

int txt_open_console(BufferedFile** in, BufferedFile** out) {
    elog_set_output_hook(txt_show_message);
    // The terminal keeps its own line editing and echo for the dialogue; only single-key
    // tools switch it to raw keys.
    plat_console_cooked();
    // Repeated calls reuse the streams already opened, so the console is opened once per run.
    if (!g_state.in) g_state.in = bf_open_handle(0, BF_READ | BF_NO_OPEN, CONSOLE_BUFFER);
    // Binary: the terminal (or the reader of a pipe) gets plain line feeds.
    if (!g_state.out)
        g_state.out = bf_open_handle(1, BF_WRITE | BF_NO_OPEN | BF_BINARY, CONSOLE_BUFFER);
    if (in) *in = g_state.in;
    if (out) *out = g_state.out;
    // 1 only when both directions are open.
    return g_state.in && g_state.out ? 1 : 0;
}

int txd_open_terminal(char* name_and_type, size_t cap, BufferedFile** in, BufferedFile** out) {
    elog_set_output_hook(txt_show_message);
    // An empty name falls back to "device.ini"; name_and_type is both the device file going in and
    // the terminal type coming out.
    if (name_and_type[0] == '\0') text_copy(name_and_type, cap, "device.ini");
    TextStream* s = lgn_open_config(name_and_type, nullptr);
    if (!s) {
        std::string message = std::string("TVK021 Can't open ") + name_and_type + ".";
        elog_write(message.c_str());
        return 0;
    }
    char line[CFG_LINE] = "";
    char type[CFG_LINE] = "";
    // The type stays empty when the file has no "%TERMINAL" heading.
    if (cfg_find_heading(s, line, sizeof line, "%TERMINAL")) {
        text_trim(type, sizeof type, line, TEXT_TRIM_BOTH, ' ');
        text_upper(type);
    }
    plat_stream_close(s);
    text_copy(name_and_type, cap, type);
    return txt_open_console(in, out);
}

// ---- Output --------------------------------------------------------------------------

void txt_write(BufferedFile* out, const char* bytes, size_t count) {
    // An empty write returns before any flush, so it has no effect on the order of output.
    if (count == 0) return;
    if (is_console_out(out)) {
        // Bytes that someone put in the stream's buffer go first, so the order holds.
        BufferedFile* f = g_state.out;
        // Console bytes are written directly; bytes still buffered in the console stream are
        // flushed first so they appear before these.
        if (f && f->writing && f->current > f->start) bf_flush(f, BF_FLUSH_ALL);
        plat_console_write(bytes, count);
        return;
    }
    bf_write(out, bytes, count);
}

void txt_puts(BufferedFile* out, const char* text) { txt_write(out, text, std::strlen(text)); }

void txt_printf(BufferedFile* out, const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    // n is the length the full text needs; when it is 256 or more, the text is formatted again
    // into a buffer of n + 1 (e.g. 300 gives 301).
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        txt_write(out, small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The argument list was used by the first vsnprintf, so it must be started again before the
    // second.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    txt_write(out, big.data(), static_cast<size_t>(n));
}

void txt_show_message(const char* message) {
    size_t n = std::strlen(message);
    txt_write(nullptr, message, n);
    // A message without a final line feed gets one; an empty message prints just a line feed.
    if (n == 0 || message[n - 1] != '\n') txt_write(nullptr, "\n", 1);
}

// ---- Input ---------------------------------------------------------------------------

int txt_read_key(BufferedFile* in) {
    int key;
    if (is_console_in(in)) {
        key = plat_console_key();
    } else if (in->current < in->end || bf_fill(in)) {
        key = static_cast<unsigned char>(*in->current++);
    } else {
        key = PLAT_KEY_EOF;
    }
    // The flag stays set once input has ended; only txt_reset_for_tests clears it.
    if (key == PLAT_KEY_EOF) g_state.input_ended = true;
    return key;
}

bool txd_input_ended() { return g_state.input_ended; }

int txd_read_line(char* buf, size_t cap, const char* prompt, TextTrim trim_mode, BufferedFile* in,
                  BufferedFile* out) {
    // The usable length is cap - 1, never above TXD_MAX_LINE; cap 0 allows only an empty line.
    size_t limit = cap > 0 ? cap - 1 : 0;
    if (limit > TXD_MAX_LINE) limit = TXD_MAX_LINE;
    char line[TXD_MAX_LINE + 1];
    for (;;) {
        txt_puts(out, prompt);
        // Characters past the buffer are still counted, so an over-long line is detected and
        // refused instead of cut.
        size_t length = 0;   // characters typed, stored or not
        int key;
        while ((key = txt_read_key(in)) != '\n' && key != PLAT_KEY_EOF) {
            // Control characters (including a carriage return before the line feed) and DEL are
            // dropped and not counted.
            if (key < ' ' || key == 0x7F) continue;
            if (length < TXD_MAX_LINE) line[length] = static_cast<char>(key);
            ++length;
        }
        if (key == PLAT_KEY_EOF) {
            // A line without its line end was never confirmed.
            if (cap > 0) buf[0] = '\0';
            return 0;
        }
        // Example: cap 10 gives limit 9; a 12-character line prints the message and asks the whole
        // line again.
        if (length > limit) {
            txt_puts(out, "\nToo long input line!");
            continue;
        }
        line[length] = '\0';
        if (trim_mode != TEXT_TRIM_NONE) {
            char trimmed[TXD_MAX_LINE + 1];
            text_trim(trimmed, sizeof trimmed, line, trim_mode, ' ');
            text_copy(buf, cap, trimmed);
        } else {
            text_copy(buf, cap, line);
        }
        return 1;
    }
}

char* txd_prompt_line(char* answer, size_t cap, const char* prompt, const char* default_answer,
                      const char* help, BufferedFile* in, BufferedFile* out) {
    std::string full = prompt ? prompt : "";
    // With prompt "Level" and default "B" the full prompt reads "Level (B) : ".
    if (default_answer && *default_answer) full += std::string(" (") + default_answer + ")";
    full += " : ";
    char line[TXD_LINE_BUFFER];
    for (;;) {
        // At end of input the answer is emptied and nullptr returned, so callers can tell it from
        // an empty reply.
        if (!txd_read_line(line, sizeof line, full.c_str(), TEXT_TRIM_TRAILING, in, out)) {
            if (cap > 0) answer[0] = '\0';
            return nullptr;
        }
        if (line[0] == '\0') {
            text_copy(answer, cap, default_answer ? default_answer : "");
            return answer;
        }
        // Trailing blanks are already trimmed, so "? " asks for help, but " ?" is an ordinary
        // answer.
        if (std::strcmp(line, "?") == 0) {
            txt_puts(out, "\n");
            txt_puts(out, help ? help : "");
            txt_puts(out, "\n");
            continue;
        }
        text_copy(answer, cap, line);
        return answer;
    }
}

int txd_match_keyword(const char* answer, const char* keyword) {
    // True when answer is a leading part of keyword, ignoring case: "di" matches "DIR", "dirx"
    // does not; an empty answer matches any keyword.
    for (; *answer; ++answer, ++keyword) {
        if (*keyword == '\0') return 0;
        if (ascii_lower(*answer) != ascii_lower(*keyword)) return 0;
    }
    return 1;
}

int txd_show_help(const char* program, const char* topic, const char* prompt, BufferedFile* in,
                  BufferedFile* out, char* answer, size_t answer_cap, int* answered) {
    // The directory is resolved from "<program>_doc" once and kept for every later call.
    if (!g_state.help_dir_formed) {
        std::string logical = std::string(program) + "_doc";
        lgn_resolve(g_state.help_dir, sizeof g_state.help_dir, logical.c_str(), 0);
        g_state.help_dir_formed = true;
    }
    for (int page = 1;; ++page) {
        char name[sizeof g_state.help_dir + 64];
        // Pages are numbered from 1 and the name lower-cased: topic "ARCLEV", page 2 gives
        // "<dir>arclev.p2".
        std::snprintf(name, sizeof name, "%s%s.p%d", g_state.help_dir, topic, page);
        text_lower(name);
        BufferedFile* f = bf_open(name, BF_READ, HELP_PAGE_BUFFER);
        // A page that cannot be opened is logged and the call ends with 0.
        if (!f) {
            std::string message = std::string("Can't open ") + name + "\n";
            elog_write(message.c_str());
            return 0;
        }
        char line[HELP_PAGE_BUFFER];
        while (bf_read_line(f, line, sizeof line)) {
            txt_puts(out, line);
            txt_puts(out, "\n");
        }
        bf_close(f);
        char reply[TXD_LINE_BUFFER];
        // End of input at a page still returns 1, with answered set to 0 and an empty answer.
        if (!txd_read_line(reply, sizeof reply, prompt, TEXT_TRIM_TRAILING, in, out)) {
            if (answer_cap > 0) answer[0] = '\0';
            if (answered) *answered = 0;
            return 1;
        }
        if (answered) *answered = 1;
        text_copy(answer, answer_cap, reply);
        // The reply is stored with its trailing blanks removed.
        text_copy(answer, answer_cap, text_trimmed(answer, TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE).c_str());
        // Only "?" shows the next page; any other reply, empty included, ends the help with the
        // reply as the answer.
        if (std::strcmp(reply, "?") != 0) return 1;
    }
}
