// The hand-over file and the decision at program end.
#include "base/handover.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/cfg.h"
#include "base/elog.h"
#include "base/lgn.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// Size of the key and program-name buffers that ho_leave_to_program and ho_write_next_program hand
// to the logical-name lookups.
constexpr size_t PROGRAM_NAME = 256;

std::string backslashes(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

}  // namespace

bool ho_is_window_terminal(const char* terminal_type) {
    if (!terminal_type) return false;
    // Each test compares only as many characters as the literal has, so these are prefix matches:
    // "XWINDOW2" counts as a window terminal and "XWIN" does not.
    return std::strncmp(terminal_type, "GPR", 3) == 0 || std::strncmp(terminal_type, "XWINDOW", 7) == 0 ||
           std::strncmp(terminal_type, "DWINDOWC", 8) == 0 || std::strncmp(terminal_type, "ABC1600L", 8) == 0;
}

bool ho_instance_ok(const char* instance) {
    if (!instance) return false;
    size_t n = std::strlen(instance);
    // With HO_MAX_INSTANCE 8, "ab-1_c" passes this length test and "abcdefghi" (9 characters)
    // fails it; a '.' or '/' anywhere fails the character test below.
    if (n == 0 || n > HO_MAX_INSTANCE) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = instance[i];
        if (!ascii_is_letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
    }
    return true;
}

void ho_refuse_instance(const char* instance) {
    // The %.20s cap keeps an overlong refused instance from being echoed in full.
    elog_write(text_format("Illegal instance \"%.20s\": 1 to %zu letters, digits, '-' or '_'", instance ? instance : "",
                           HO_MAX_INSTANCE).c_str());
}

void ho_file_name(char* out, size_t out_cap, const char* instance) {
    text_copy(out, out_cap, (std::string("def") + (instance ? instance : "") + ".tmp").c_str());
}

int ho_read_design(char* design, size_t design_cap, const char* file_name) {
    TextStream* s = file_name && *file_name ? plat_stream_open(file_name, PLAT_STREAM_READ) : nullptr;
    if (!s) return 0;
    int result = 0;
    std::string line;
    // Every %DESIGN section is read and a later one overwrites design and result, so the last
    // named design in the file wins; lines not starting with '%' are skipped.
    while (plat_stream_getline(s, line)) {
        if (line.empty() || line[0] != '%') continue;
        if (line.compare(0, 2, "%&") == 0) break;
        if (text_trimmed(text_trimmed(line, TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE_TAB_CR), TEXT_TRIM_LEADING, TEXT_BLANKS_SPACE_TAB) != "%DESIGN") continue;
        // The name is the line right after "%DESIGN"; end of file or an immediate "%&" stops the
        // scan with the results so far.
        if (!plat_stream_getline(s, line) || line.compare(0, 2, "%&") == 0) break;
        // The name is a C text: it ends at a NUL, so that what is read is what is used.
        std::string name = text_trimmed(text_trimmed(line.substr(0, line.find('\0')), TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE_TAB_CR), TEXT_TRIM_LEADING, TEXT_BLANKS_SPACE_TAB);
        if (name.empty()) continue;   // an empty design line names no design
        int starred = 0;
        size_t stars = 0;
        while (stars < name.size() && name[stars] == '*') ++stars;
        // "**board" gives design "board" and result 1: all leading stars are removed, inner ones
        // kept.
        if (stars) {
            name.erase(0, stars);
            starred = 1;
        }
        if (name.empty()) continue;   // nor does a line of stars alone
        text_copy(design, design_cap, name.c_str());
        result = starred;
    }
    plat_stream_close(s);
    return result;
}

int ho_write_design(const char* design, const char* file_name) {
    if (!file_name || !*file_name) return 0;
    // The new text goes to a file beside the old one and replaces it only once it is
    // completely written, so a failed write leaves the previous hand-over file.
    std::string temp = plat_temp_name_beside(file_name);
    BufferedFile* f = bf_open(temp.c_str(), BF_WRITE, 128);
    if (!f) return 0;
    std::string text = std::string("%DESIGN\n") + (design ? design : "") + "\n%&\n";
    int ok = bf_write_text(f, text.c_str());
    // A failed close also counts as a failed write.
    if (!bf_close(f)) ok = 0;
    if (ok && plat_rename(temp.c_str(), file_name) != 0) ok = 0;
    if (!ok) plat_remove(temp.c_str());
    return ok;
}

[[noreturn]] void ho_leave_to_program(const char* key, const char* file_name, const char* terminal_type,
                                      const char* instance) {
    std::string k = text_trimmed(text_trimmed(key ? key : "", TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE_TAB_CR), TEXT_TRIM_LEADING, TEXT_BLANKS_SPACE_TAB);
    // On a window terminal a blank or "M" key ends the program without chaining and keeps the
    // hand-over file.
    if ((k.empty() || k == "M") && ho_is_window_terminal(terminal_type)) plat_exit(0);
    char key_buf[PROGRAM_NAME];
    // A blank key is looked up as "M"; the copy is needed because lgn_find_program trims and
    // upper-cases its key in place.
    text_copy(key_buf, sizeof key_buf, k.empty() ? "M" : k.c_str());
    char program[PROGRAM_NAME];
    lgn_find_program(program, sizeof program, key_buf, 0);
    if (program[0] && std::strcmp(program, "O") != 0)
        ho_write_next_program(program, terminal_type, instance);
    // ho_write_next_program never returns, so the hand-over file is removed only when the lookup
    // gives no program or "O"; a chained program, or the main program itself, leaves it in place.
    if (file_name && *file_name) plat_remove(file_name);
    plat_exit(0);
}

[[noreturn]] void ho_write_next_program(const char* program, const char* terminal_type,
                                        const char* /*instance*/) {
    // A writable two-byte key, since lgn_find_program may rewrite it in place.
    char key[2] = "M";
    char main_program[PROGRAM_NAME];
    lgn_find_program(main_program, sizeof main_program, key, 0);
    std::string path = program ? program : "";
    // A case-insensitive match with the main program's path ends the run without a batch file.
    if (ascii_equal_nocase(main_program, path)) plat_exit(0);

    BufferedFile* f = bf_open("NXTPRG.BAT", BF_WRITE, 512);
    if (!f) plat_exit(0);
    char cad[PROGRAM_NAME];
    lgn_resolve(cad, sizeof cad, "CAD", 0);
    // The batch file runs the chosen program with the terminal type as its argument, then
    // NXTPRG2.BAT when present and deletes it, then the program "CAD" translates to ("cad" when no
    // logical name gives one).
    std::string text = "ECHO OFF\n" + backslashes(path) + " " + (terminal_type ? terminal_type : "") +
                       "\nIF EXIST NXTPRG2.BAT NXTPRG2\nIF EXIST NXTPRG2.BAT DEL NXTPRG2.BAT\nECHO OFF\n" +
                       backslashes(cad) + "\n";
    bf_write_text(f, text.c_str());
    bf_close(f);
    plat_exit(0);
}
