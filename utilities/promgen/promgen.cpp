// The PROM data generator: line input, value checks, PROM files and the editing session.
#include "utilities/promgen/promgen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/elog.h"
#include "base/fs.h"
#include "base/handover.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/files.h"
#include "utilities/console/text_dialogue.h"
#include "utilities/promgen/prom_file.h"

namespace {

// The single session state, shared by promgen_state, promgen_reset_for_tests and promgen_main.
PromgenState g_state;

const char* const PROGRAM_NAME = "promgen";
const char* const HELP_PROMPT = "More <?> else <CR>";
// The prompt ending in a dot is used for the data question on an existing file and in the word
// editor.
const char* const HELP_PROMPT_DOT = "More <?> else <CR>.";

// The blank-separated token at *pos (blanks in front skipped); *pos moves behind it.
std::string next_token(const char* text, size_t* pos) {
    size_t i = *pos;
    while (text[i] && text_is_blank_char(text[i], TEXT_BLANKS_WHITE)) ++i;
    size_t start = i;
    while (text[i] && !text_is_blank_char(text[i], TEXT_BLANKS_WHITE)) ++i;
    *pos = i;
    return std::string(text + start, i - start);
}

}  // namespace

// ---- Line input ------------------------------------------------------------------------

PromLineStatus promgen_read_line(char* answer, BufferedFile* in) {
    char line[PROM_LINE_BUFFER];
    size_t length = 0;
    bool overflow = false;   // more was typed than the buffer holds: too long in any case
    for (;;) {
        // Reading goes on to the line feed even after overflow, so the rest of a long line is
        // consumed. End of input drops whatever was typed.
        int key = txt_read_key(in);
        if (key == PLAT_KEY_EOF) {
            answer[0] = '\0';
            return PROM_LINE_END;
        }
        // Dropping CR and NUL makes CR LF lines read the same as LF lines.
        if (key == '\r' || key == '\0') continue;
        if (key == '\n') break;
        // A backslash erases the previous character; at the start of the line it does nothing.
        if (key == '\\') {
            if (length > 0) --length;
            continue;
        }
        // Characters are stored lower-cased, so answers such as 'Y' and "EXIT" match their
        // lower-case forms.
        if (length < PROM_LINE_BUFFER - 1)
            line[length++] = static_cast<char>(ascii_lower(key));
        else
            overflow = true;
    }
    line[length] = '\0';
    // A too-long line returns its message in `answer`, so `answer` must hold PROM_LINE_BUFFER
    // characters.
    if (overflow || length >= PROM_TOO_LONG) {
        text_copy(answer, PROM_LINE_BUFFER, "Too long input line.");
        return PROM_LINE_INVALID;
    }
    std::memcpy(answer, line, length + 1);
    // An empty line is INVALID with an empty answer; promgen_edit treats that as a step to the
    // next word.
    return length == 0 ? PROM_LINE_INVALID : PROM_LINE_VALID;
}

// ---- Recognition -----------------------------------------------------------------------

int promgen_recognise(const char* file_name, int32_t* words, int32_t* bits) {
    // Succeeds only when the end record "%&" follows zero or more lines of equal-width binary
    // digits, each ending in CR LF. The outputs are written only on success.
    PlatStream* s = plat_stream_open(file_name, PLAT_STREAM_READ_BYTES);
    if (!s) return 0;
    int32_t width = -1;    // bits per word, from the first line
    int32_t count = 0;
    int result = 0;
    for (;;) {
        int c = plat_stream_getc(s);
        // A '%' not followed by '&' ends the scan with 0. A file holding only the end record gives
        // width 0 and 0 words.
        if (c == '%') {
            if (plat_stream_getc(s) == '&') {
                result = 1;
                if (width < 0) width = 0;
            }
            break;
        }
        int32_t digits = 0;
        // Counting stops one digit past PROM_MAX_FILE_BITS, so a longer line is rejected without
        // reading all of it.
        while ((c == '0' || c == '1') && digits <= PROM_MAX_FILE_BITS) {
            ++digits;
            c = plat_stream_getc(s);
        }
        if (digits > PROM_MAX_FILE_BITS) break;
        if (width < 0) width = digits;
        // Every word line has the same length and a CR LF end, so word a is at a x (B + 2).
        if (digits != width || c != '\r' || plat_stream_getc(s) != '\n') break;
        // Keeps the word count from overflowing.
        if (count == INT32_MAX) break;
        ++count;
    }
    plat_stream_close(s);
    if (result) {
        *words = count;
        *bits = width;
    }
    return result;
}

// ---- Values ----------------------------------------------------------------------------

int promgen_hex_bits(const char* text) {
    // The bits a hex value needs. The first digit gives 1 to 4 bits by its value and each later
    // digit gives 4. So "1f" needs 5, "8" needs 4, and "00ff" needs 13, because leading zeros
    // count.
    if (text[0] == '\0') return -1;
    int bits = 0;
    for (size_t i = 0; text[i]; ++i) {
        int v = ascii_hex_digit(text[i]);
        if (v < 0) return -1;
        if (i > 0) {
            bits += 4;
        } else {
            bits += v < 2 ? 1 : v < 4 ? 2 : v < 8 ? 3 : 4;
        }
        if (bits > 1024) bits = 1024;   // far beyond any word; keeps the count bounded
    }
    return bits;
}

bool promgen_valid_binary(const char* text, int32_t bits) {
    size_t n = std::strlen(text);
    // The text must be exactly `bits` characters, all of them '0' or '1'.
    if (static_cast<int64_t>(n) != bits) return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] != '0' && text[i] != '1') return false;
    return true;
}

bool promgen_valid_hex(const char* text, int32_t bits) {
    int need = promgen_hex_bits(text);
    // A hex value fits when the bits it needs are no more than the word's bits, so "1f" fits a
    // 5-bit word.
    return need >= 0 && need <= bits;
}

bool promgen_valid_address(const char* text, bool hex) {
    if (text[0] == '\0') return false;
    for (size_t i = 0; text[i]; ++i) {
        int v = ascii_hex_digit(text[i]);
        // Decimal addresses reject the digits a to f.
        if (v < 0 || (!hex && v > 9)) return false;
    }
    return true;
}

// Expects text already checked by promgen_valid_address. Values past 32 bits saturate to
// UINT32_MAX, which the callers then clamp to the word count.
uint32_t promgen_address_value(const char* text, bool hex) {
    uint64_t value = 0;
    unsigned radix = hex ? 16 : 10;
    for (size_t i = 0; text[i]; ++i) {
        value = value * radix + static_cast<unsigned>(ascii_hex_digit(text[i]));
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

int64_t promgen_size_value(const char* text, int64_t limit) {
    // Returns -1 for an empty value, any non-digit, or a value above `limit`. The limit is tested
    // after each digit, so the value never grows past 10 times the limit plus 9.
    if (text[0] == '\0') return -1;
    int64_t value = 0;
    for (size_t i = 0; text[i]; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
        if (value > limit) return -1;
    }
    return value;
}

// ---- State -----------------------------------------------------------------------------

PromgenState& promgen_state() { return g_state; }

void promgen_reset_for_tests() {
    // Closes and frees any open file before returning to the default state.
    if (g_state.file) {
        rf_close(g_state.file);
        rf_free(g_state.file);   // frees the record buffer too
    }
    g_state = PromgenState{};
}

// ---- Questions -------------------------------------------------------------------------

namespace {

// Asks until the answer is valid and holds no '?' ('?' shows the topic's help first).
// False at end of input.
bool ask(PromgenState& s, const char* prompt, const char* topic, const char* help_prompt,
         char* answer) {
    for (;;) {
        txt_puts(s.out, prompt);
        PromLineStatus status = promgen_read_line(answer, s.in);
        if (status == PROM_LINE_END) return false;
        // Any '?' in the answer shows the help and asks again, even when the rest is a valid
        // answer. End of input during the help ends the question.
        if (std::strchr(answer, '?')) {
            char reply[TXD_LINE_BUFFER];
            int answered = 0;
            txd_show_help(PROGRAM_NAME, topic, help_prompt, s.in, s.out, reply, sizeof reply,
                          &answered);
            if (txd_input_ended()) return false;
            continue;
        }
        // Empty or too-long lines just repeat the prompt.
        if (status == PROM_LINE_VALID) return true;
    }
}

bool ask_file_name(PromgenState& s) {
    char answer[PROM_LINE_BUFFER];
    for (;;) {
        if (!ask(s, "PROM file name = ", "promaa", HELP_PROMPT, answer)) return false;
        size_t pos = 0;
        // Only the first token of the answer is used as the file name.
        std::string name = next_token(answer, &pos);
        if (name.empty()) continue;
        text_copy(s.file_name, sizeof s.file_name, name.c_str());
        // Cleared here so that a new file starts with no existing words or width.
        s.existing = false;
        s.existing_words = 0;
        s.bits = 0;
        if (!fs_file_exists(s.file_name)) return true;
        txt_puts(s.out, s.file_name);
        txt_puts(s.out, " already exists.\n");
        txt_puts(s.out, "I'll check if it's a PROM/ROM-file.\n");
        int32_t words = 0, bits = 0;
        if (promgen_recognise(s.file_name, &words, &bits)) {
            s.existing = true;
            s.bits = bits;
            // Words too narrow for the end record cannot be kept: the file starts anew.
            s.existing_words = bits >= PROM_MIN_BITS ? words : 0;
            return true;
        }
        // The text runs on into the repeated prompt: "File isn't a PROM-file. New PROM file name =
        // ".
        txt_puts(s.out, "File isn't a PROM-file. New ");
    }
}

bool ask_words(PromgenState& s) {
    char answer[PROM_LINE_BUFFER];
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, "Number of words in ROM  /%ld/ = ",
                  static_cast<long>(s.existing_words));
    // Word a is reached by record number at a x (B + 2), which must stay a 32-bit offset:
    // the wide words of some existing files allow fewer words.
    int64_t limit = PROM_MAX_WORDS;
    // Example: an existing file of 1000-bit words allows at most INT32_MAX / 1002 = 2143197 words.
    // For a new file, s.bits is still 0, so only PROM_MAX_WORDS applies.
    if (s.bits >= PROM_MIN_BITS) limit = std::min<int64_t>(limit, INT32_MAX / (s.bits + 2));
    for (;;) {
        if (!ask(s, prompt, "promab", HELP_PROMPT, answer)) return false;
        int64_t value = promgen_size_value(answer, limit);
        if (value < 0) continue;
        // A PROM file is never shortened.
        int32_t words = value > s.existing_words ? static_cast<int32_t>(value) : s.existing_words;
        if (words == 0) continue;
        s.words = words;
        return true;
    }
}

bool ask_bits(PromgenState& s) {
    char answer[PROM_LINE_BUFFER];
    for (;;) {
        if (!ask(s, "Number of bits/word = ", "promac", HELP_PROMPT, answer)) return false;
        int64_t value = promgen_size_value(answer, PROM_MAX_BITS);
        if (value < PROM_MIN_BITS) continue;
        s.bits = static_cast<int32_t>(value);
        return true;
    }
}

}  // namespace

int promgen_dialogue(PromgenState& s) {
    char answer[PROM_LINE_BUFFER];
    if (!ask_file_name(s) || !ask_words(s)) return 0;
    if (!ask(s, "Do you want to represent the address in HEX-code. (y/n)", "promad", HELP_PROMPT,
             answer))
        return 0;
    // Any answer not starting with 'y' means no.
    s.hex_address = answer[0] == 'y';
    // An existing file with a width of at least PROM_MIN_BITS keeps that width, and the bits
    // question is skipped.
    bool new_width = !s.existing || s.bits < PROM_MIN_BITS;
    for (;;) {
        if (!ask(s, "Do you want to represent the data in HEX-code. (y/n)", "promae",
                 s.existing ? HELP_PROMPT_DOT : HELP_PROMPT, answer))
            return 0;
        s.hex_data = answer[0] == 'y';
        if (new_width && !ask_bits(s)) return 0;
        // Hex data is refused above PROM_MAX_HEX_BITS. The data question, and the bits question
        // for a new width, are then asked again.
        if (s.hex_data && s.bits > PROM_MAX_HEX_BITS) {
            txt_puts(s.out, "You can't use more than 29 bits/word if you want to\n");
            txt_puts(s.out, "represent DATA in HEX.\n");
            continue;
        }
        break;
    }
    txt_printf(s.out, "Number of bits = %ld\n", static_cast<long>(s.bits));
    return 1;
}

// ---- The PROM file ---------------------------------------------------------------------

namespace {

void report(const char* what, const char* file_name) {
    // The message is framed by line feeds in the error log.
    std::string message = std::string("\n") + what + file_name + "\n";
    elog_write(message.c_str());
}

// Writes the file anew beside the old one: the first kept_words words of the old file,
// words of ones up to the last word, and the end record; then renames it over the old
// file. A failure leaves the old file (or no file) as it was. Returns 0 when written,
// 1 when no file could be created there, 2 when writing failed.
int write_filled_file(PromgenState& s, int32_t kept_words) {
    std::string temp = plat_temp_name_beside(s.file_name);
    // The exclusive create fails if the temporary name already exists, so no other file is
    // overwritten.
    int out = plat_open(temp.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
    if (out < 0) return 1;
    txt_puts(s.out, "I'll fill the file with /1/, just a minute.\n");
    // Each record is B characters plus CR LF, the layout promgen_recognise accepts.
    const size_t record = static_cast<size_t>(s.bits) + 2;
    const size_t chunk_size = 65536;
    std::string chunk;
    bool ok = true;
    if (kept_words > 0) {
        int in = plat_open(s.file_name, PLAT_READ);
        ok = in >= 0;
        // The kept words are copied byte for byte from the start of the old file, relying on its
        // fixed record length.
        long long left = static_cast<long long>(kept_words) * static_cast<long long>(record);
        chunk.resize(chunk_size);
        while (ok && left > 0) {
            size_t want = left < static_cast<long long>(chunk_size) ? static_cast<size_t>(left)
                                                                     : chunk_size;
            long got = plat_read(in, chunk.data(), want);
            // A read returning 0 before all kept bytes arrive counts as a failure.
            ok = got > 0 && plat_write(out, chunk.data(), static_cast<size_t>(got)) == got;
            left -= got;
        }
        if (in >= 0) plat_close(in);
        chunk.clear();
    }
    std::string ones = std::string(static_cast<size_t>(s.bits), '1') + "\r\n";
    for (int32_t r = kept_words + 1; ok && r <= s.words; ++r) {
        chunk += ones;
        if (chunk.size() >= chunk_size) {
            ok = plat_write(out, chunk.data(), chunk.size()) == static_cast<long>(chunk.size());
            chunk.clear();
        }
    }
    // The end record is "%&" padded with blanks to B characters, so it has the same length as a
    // word record.
    chunk += PROM_END_MARK + std::string(static_cast<size_t>(s.bits) - 2, ' ') + "\r\n";
    if (ok) ok = plat_write(out, chunk.data(), chunk.size()) == static_cast<long>(chunk.size());
    // The data is synced before the rename, so the file renamed over the old one is already
    // written out.
    if (ok) ok = plat_sync(out) == 0;
    if (plat_close(out) != 0) ok = false;
    if (ok) ok = plat_rename(temp.c_str(), s.file_name) == 0;
    if (!ok) plat_remove(temp.c_str());
    return ok ? 0 : 2;
}

}  // namespace

int promgen_prepare_file(PromgenState& s) {
    // A PROM file that may not be written is refused before anything is prepared.
    if (plat_exists(s.file_name)) {
        // An existing file must open for both reading and writing.
        int h = plat_open(s.file_name, PLAT_READ | PLAT_WRITE);
        if (h < 0) {
            report("Can't open PROM file ", s.file_name);
            return 0;
        }
        plat_close(h);
    }
    // Words of an old file narrower than the end record are not kept.
    int32_t kept = s.existing ? s.existing_words : 0;
    // The file is rewritten when it is new, when it grows, or when it has no words to keep. An
    // existing file of the same or greater length is used as it is.
    if (!s.existing || s.words > kept || kept == 0) {
        int failed = write_filled_file(s, kept);
        if (failed) {
            report(failed == 1 ? "Can't open PROM file " : "Can't write PROM file ", s.file_name);
            return 0;
        }
    }
    // A random-access record file with records B characters long.
    s.file = rf_new_random(s.file_name);
    s.record = s.file ? rf_new_buffer(s.bits) : nullptr;
    if (!s.file || !s.record || !rf_open(s.file, s.record, s.bits)) {
        report("Can't open PROM file ", s.file_name);
        // rf_open took the buffer over, also when it failed.
        if (s.file) rf_free(s.file);
        s.file = nullptr;
        s.record = nullptr;
        return 0;
    }
    // Record 1 holds address 0.
    rf_seek_record(s.file, 1);
    return 1;
}

int promgen_close_file(PromgenState& s) {
    // Returns 0 with no open file, or when the close fails. The file is freed and the state
    // cleared in either case.
    if (!s.file) return 0;
    int closed = rf_close(s.file);
    rf_free(s.file);
    s.file = nullptr;
    s.record = nullptr;
    if (!closed) return 0;
    txt_puts(s.out, "PROM content saved in file = ");
    txt_puts(s.out, s.file_name);
    txt_puts(s.out, "\n");
    return 1;
}

// ---- Word editor -----------------------------------------------------------------------

namespace {

bool read_word(PromgenState& s, int32_t address, std::string* word) {
    // Address a is record a + 1.
    rf_seek_record(s.file, address + 1);
    if (!rf_read_record(s.file)) return false;
    word->assign(static_cast<size_t>(s.bits) + 1, '\0');
    rf_get_chars(word->data(), word->size(), s.file, s.bits);
    // The word is cut at the first NUL that rf_get_chars leaves.
    word->resize(std::strlen(word->c_str()));
    return true;
}

void write_word(PromgenState& s, int32_t address, const std::string& digits) {
    rf_seek_record(s.file, address + 1);
    rf_set_column(s.file, 1);
    rf_put_string(s.file, digits.c_str());
    rf_write_record(s.file);
}

unsigned long long word_value(const std::string& word) {
    unsigned long long v = 0;
    // Most significant bit first, and any character other than '1' counts as 0: "0101" gives 5.
    for (char c : word) v = (v << 1) | (c == '1' ? 1u : 0u);
    return v;
}

void write_address(PromgenState& s, int32_t address) {
    // The address is written five wide, in hex or decimal as chosen.
    txt_printf(s.out, s.hex_address ? "%5lx :" : "%5ld :", static_cast<long>(address));
}

bool valid_data(const PromgenState& s, const char* text) {
    return s.hex_data ? promgen_valid_hex(text, s.bits) : promgen_valid_binary(text, s.bits);
}

// The B binary digits of a valid data value.
std::string data_digits(const PromgenState& s, const char* text) {
    // Example: with 8-bit words, "1f" gives 31, which becomes "00011111".
    if (!s.hex_data) return text;
    unsigned long long v = 0;
    for (size_t i = 0; text[i]; ++i) v = (v << 4) | static_cast<unsigned>(ascii_hex_digit(text[i]));
    std::string digits(static_cast<size_t>(s.bits), '0');
    for (int32_t i = 0; i < s.bits; ++i)
        if ((v >> i) & 1u) digits[static_cast<size_t>(s.bits - 1 - i)] = '1';
    return digits;
}

// The target of a list or fill: the address, or the last word for an address beyond it.
int32_t range_target(const PromgenState& s, const std::string& address) {
    uint32_t v = promgen_address_value(address.c_str(), s.hex_address);
    return v >= static_cast<uint32_t>(s.words) ? s.words - 1 : static_cast<int32_t>(v);
}

enum class EditStep { Next, Refused, Exit, ReadError };

EditStep interpret(PromgenState& s, const char* answer) {
    // The answer is tried in this order: empty, data value, 'j' jump, '-' list or fill, then
    // "exi". In hex data mode, a token such as "e" is taken as data.
    if (answer[0] == '\0') {
        ++s.address;
        return EditStep::Next;
    }
    size_t pos = 0;
    std::string first = next_token(answer, &pos);
    if (valid_data(s, first.c_str())) {
        write_word(s, s.address, data_digits(s, first.c_str()));
        ++s.address;
        return EditStep::Next;
    }
    if (answer[0] == 'j') {
        pos = 1;
        std::string address = next_token(answer, &pos);
        if (promgen_valid_address(address.c_str(), s.hex_address)) {
            uint32_t v = promgen_address_value(address.c_str(), s.hex_address);
            // A jump past the last word sets the address to the word count, which promgen_edit
            // then wraps to 0. Example: 256 words with "j300" goes to 0.
            s.address = v >= static_cast<uint32_t>(s.words) ? s.words : static_cast<int32_t>(v);
            return EditStep::Next;
        }
    }
    if (answer[0] == '-') {
        pos = 1;
        std::string address = next_token(answer, &pos);
        std::string second = next_token(answer, &pos);
        if (promgen_valid_address(address.c_str(), s.hex_address) && !second.empty()) {
            int32_t target = range_target(s, address);
            // "-20 p" at address 10 lists words 11 to 19 and then shows word 20. The target must
            // lie above the current address.
            if (second[0] == 'p') {
                if (target <= s.address) return EditStep::Refused;
                std::string word;
                for (int32_t a = s.address + 1; a < target; ++a) {
                    if (!read_word(s, a, &word)) return EditStep::ReadError;
                    write_address(s, a);
                    if (s.hex_data)
                        txt_printf(s.out, "%5llx \n", word_value(word));
                    else
                        txt_printf(s.out, "%s\n", word.c_str());
                }
                s.address = target;
                return EditStep::Next;
            }
            // "-13 ff" at address 10 writes ff to words 10 through 13 and moves on to 14.
            if (target <= s.address || !valid_data(s, second.c_str())) return EditStep::Refused;
            std::string digits = data_digits(s, second.c_str());
            for (int32_t a = s.address; a <= target; ++a) write_word(s, a, digits);
            s.address = target + 1;
            return EditStep::Next;
        }
    }
    // Any first token starting with "exi" ends the editing.
    if (first.compare(0, 3, "exi") == 0) return EditStep::Exit;
    return EditStep::Refused;
}

}  // namespace

int promgen_edit(PromgenState& s) {
    s.address = 0;
    char answer[PROM_LINE_BUFFER];
    std::string word;
    for (;;) {
        // Each pass shows the word at the current address, then reads one line for it.
        if (!read_word(s, s.address, &word)) {
            std::string message = std::string("\nCan't read the word at address ") +
                                  std::to_string(s.address) + " of " + s.file_name + "\n";
            elog_write(message.c_str());
            return 0;
        }
        write_address(s, s.address);
        if (s.hex_data)
            txt_printf(s.out, "%5llx ", word_value(word));
        else
            txt_printf(s.out, "%s  ", word.c_str());
        PromLineStatus status = promgen_read_line(answer, s.in);
        // End of input counts as a normal end, returning 1, and promgen_main still closes the
        // file.
        if (status == PROM_LINE_END) {
            txt_puts(s.out, "\n");
            return 1;
        }
        if (std::strchr(answer, '?')) {
            char reply[TXD_LINE_BUFFER];
            int answered = 0;
            txd_show_help(PROGRAM_NAME, "promaf", HELP_PROMPT_DOT, s.in, s.out, reply,
                          sizeof reply, &answered);
            if (txd_input_ended()) {
                txt_puts(s.out, "\n");
                return 1;
            }
            continue;
        }
        // A too-long line is refused without being interpreted; an empty line goes to interpret as
        // a step.
        EditStep step = status == PROM_LINE_INVALID && answer[0] != '\0' ? EditStep::Refused
                                                                           : interpret(s, answer);
        if (step == EditStep::ReadError) {
            elog_write((std::string("\nCan't read the PROM file ") + s.file_name + "\n").c_str());
            return 0;
        }
        if (step == EditStep::Refused) {
            // s.error is set by a refused line and cleared by the next accepted one.
            s.error = true;
            txt_printf(s.out, "  ??%s??\n", answer);
            continue;
        }
        s.error = false;
        if (step == EditStep::Exit) return 1;
        // Stepping past the last word wraps to address 0.
        if (s.address >= s.words) s.address = 0;
    }
}

// ---- Program ---------------------------------------------------------------------------

namespace {

// Leaves for the next program and never returns.
[[noreturn]] void hand_over(PromgenState& s, const char* terminal_type) {
    ho_leave_to_program("M", s.start.handover, terminal_type, s.start.instance);
}

}  // namespace

void promgen_main(int argc, char** argv) {
    PromgenState& s = g_state;
    txd_program_start(argc, argv, "R", "2.2.3", s.start);

    // Without a terminal, control is handed over at once with an empty terminal type.
    if (!txd_open_terminal(s.start.device, sizeof s.start.device, &s.in, &s.out)) hand_over(s, "");

    // This default stands unless the handover supplies a design name.
    text_copy(s.design, sizeof s.design, "<unspec>");
    ho_read_design(s.design, sizeof s.design, s.start.handover);
    txt_puts(s.out, "\n");
    txt_puts(s.out, s.start.title);
    txt_puts(s.out, "\n\n");

    // When the file cannot be prepared, the questions start again from the file name.
    for (;;) {
        if (!promgen_dialogue(s)) {
            // The input ended before the questions were answered: nothing is written.
            txt_puts(s.out, "\n");
            ho_write_design(s.design, s.start.handover);
            hand_over(s, s.start.device);
        }
        if (promgen_prepare_file(s)) break;
    }
    int edited = promgen_edit(s);
    int saved = promgen_close_file(s);
    // Only this case is logged here; each failing return of promgen_edit has already written its
    // own message.
    if (edited && !saved) {
        std::string message = std::string("\nCan't save the PROM file ") + s.file_name + "\n";
        elog_write(message.c_str());
    }
    ho_write_design(s.design, s.start.handover);
    hand_over(s, s.start.device);
}
