// Logical names and the program table of "cae.lgn".
#include "base/lgn.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/cfg.h"
#include "base/elog.h"
#include "base/mem.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace {

// Lines of "cae.lgn" may carry long installation paths; longer lines than this are cut.
constexpr size_t LGN_LINE = 512;

// lists[0] holds the local file's entries and lists[1] the system file's, each null until loaded;
// system_file caches the system path once system_formed is set; first_call_done marks that
// lgn_find_program has read "%RAM".
struct LgnState {
    LogicalName* lists[2] = {nullptr, nullptr};
    std::string system_file;
    bool system_formed = false;
    bool first_call_done = false;
};

// A function-local static, so the state is built on first use and shared by the whole process.
LgnState& state() {
    static LgnState s;
    return s;
}

std::string lower(const char* s) { return ascii_lower_copy(s ? s : ""); }

// The blank-separated fields of a line.
std::vector<std::string> fields(const char* line) {
    // Splits on spaces, tabs and CRs, dropping empty fields: "abc  def (lib)" gives the three
    // fields abc, def and (lib).
    std::vector<std::string> out;
    const char* p = line;
    while (*p) {
        while (*p && text_is_blank_char(*p, TEXT_BLANKS_SPACE_TAB_CR)) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !text_is_blank_char(*p, TEXT_BLANKS_SPACE_TAB_CR)) ++p;
        out.emplace_back(start, static_cast<size_t>(p - start));
    }
    return out;
}

void append(int list, LogicalName* entry) {
    // Appends at the tail, so entries keep file order and lgn_translate finds the first of
    // duplicate names.
    LogicalName** tail = &state().lists[list];
    while (*tail) tail = &(*tail)->next;
    *tail = entry;
}

void free_list(LogicalName*& head) {
    while (head) {
        LogicalName* next = head->next;
        mem_dispose(head->name);
        mem_dispose(head->value);
        mem_dispose(head);
        head = next;
    }
}

bool valid_list(int list) { return list == 0 || list == 1; }

}  // namespace

LogicalName* lgn_new_entry(const char* name, const char* value, int library) {
    // Zero-filled, so next starts null; if either string cannot be copied, the partial entry is
    // released and null returned.
    LogicalName* e = static_cast<LogicalName*>(mem_alloc_zeroed(sizeof(LogicalName)));
    if (!e) return nullptr;
    if (!text_assign(&e->name, name ? name : "") || !text_assign(&e->value, value ? value : "")) {
        mem_dispose(e->name);
        mem_dispose(e->value);
        mem_dispose(e);
        return nullptr;
    }
    e->library = library ? 1 : 0;
    return e;
}

int lgn_load_names(int list, const char* file_name) {
    if (!valid_list(list)) return 0;
    // List 1 gets no placeholder when its file cannot be opened, so it stays null and lgn_resolve
    // and lgn_name_lists try to load it again on each call.
    TextStream* s = file_name && *file_name ? plat_stream_open(file_name, PLAT_STREAM_READ) : nullptr;
    if (!s) {
        // The placeholder matches no lower-cased name and keeps the local file from being
        // looked for again.
        if (list == 0) {
            if (LogicalName* e = lgn_new_entry("A", "A", 0)) append(0, e);
        }
        return 0;
    }
    char line[LGN_LINE] = "";
    // A file without this heading still counts as read and returns 1.
    if (cfg_find_heading(s, line, sizeof line, "%LOGICAL NAMES")) {
        do {
            if (line[0] == '%') break;
            // Lower-casing comes before splitting, so names match lower-cased lookups and "(LIB)"
            // also marks a library entry.
            text_lower(line);
            std::vector<std::string> f = fields(line);
            if (f.size() < 2) continue;
            int library = f.size() >= 3 && f[2] == "(lib)";
            if (LogicalName* e = lgn_new_entry(f[0].c_str(), f[1].c_str(), library)) append(list, e);
        } while (cfg_read_line(line, sizeof line, s));
    }
    plat_stream_close(s);
    return 1;
}

int lgn_translate(char* out, size_t out_cap, int list, const char* name) {
    if (!valid_list(list) || !name) return 0;
    for (LogicalName* e = state().lists[list]; e; e = e->next) {
        if (std::strcmp(e->name, name) == 0) {
            text_copy(out, out_cap, e->value);
            return 1;
        }
    }
    // Without an exact match, the part before the first '.' is tried against entries that have no
    // '.': with "lib" mapped to "/x/lib", "lib.dat" gives "/x/lib.dat", and "a.b.c" keeps ".b.c"
    // after the value of "a".
    const char* dot = std::strchr(name, '.');
    if (!dot) return 0;
    std::string stem(name, static_cast<size_t>(dot - name));
    for (LogicalName* e = state().lists[list]; e; e = e->next) {
        if (std::strchr(e->name, '.')) continue;
        if (stem == e->name) {
            text_copy(out, out_cap, (std::string(e->value) + dot).c_str());
            return 1;
        }
    }
    return 0;
}

char* lgn_resolve(char* out, size_t out_cap, const char* name, int search) {
    std::string low = lower(name);
    // search 1 returns the lower-cased name when the local list has none; any search value other
    // than 0 or 1 goes straight to the system list, as 2 does.
    if (search == 0 || search == 1) {
        if (!state().lists[0]) lgn_load_names(0, "cae.lgn");
        if (lgn_translate(out, out_cap, 0, low.c_str())) return out;
        if (search == 1) {
            text_copy(out, out_cap, low.c_str());
            return out;
        }
    }
    const char* system_file = lgn_locate_system_file();
    if (!state().lists[1] && !lgn_load_names(1, system_file)) {
        text_copy(out, out_cap, low.c_str());
        return out;
    }
    if (!lgn_translate(out, out_cap, 1, low.c_str())) text_copy(out, out_cap, low.c_str());
    return out;
}

int lgn_lookup_program(char* out, size_t out_cap, const char* file_name, const char* key,
                       char* raw_out, size_t raw_cap, int mode) {
    // out is emptied first, so every early return leaves ""; raw_out is written only when a
    // program is found.
    text_copy(out, out_cap, "");
    TextStream* s = file_name && *file_name ? plat_stream_open(file_name, PLAT_STREAM_READ) : nullptr;
    if (!s) {
        if (mode == 1) elog_write("\nCan't open the lgn file.");
        return 0;
    }
    // The heading is looked for here rather than with cfg_find_heading, which cannot tell a
    // heading on the last line (an empty section: the key is absent) from no heading.
    char line[LGN_LINE] = "";
    // Only a line that is exactly "%PROGRAMS" counts as the heading.
    bool heading = false;
    while (!heading && cfg_read_line(line, sizeof line, s)) heading = std::strcmp(line, "%PROGRAMS") == 0;
    if (!heading) {
        plat_stream_close(s);
        if (mode == 1) elog_write("\nCan't find the heading: %PROGRAMS");
        return 0;
    }
    std::string wanted = key ? key : "";
    while (cfg_read_line(line, sizeof line, s)) {
        if (line[0] == '%') break;
        std::vector<std::string> f = fields(line);
        // The key is compared case-sensitively with the second field and the first matching line
        // wins; lgn_find_program upper-cases its keys before calling.
        if (f.size() < 2 || f[1] != wanted) continue;
        const std::string& program = f[0];
        if (program[0] == '(') {
            // A parenthesized program means none: keys O and Q give "O", which ho_leave_to_program
            // treats as no chaining, and any other key gives "", so lgn_find_program goes on
            // searching.
            text_copy(out, out_cap, wanted == "O" || wanted == "Q" ? "O" : "");
        } else {
            text_copy(raw_out, raw_cap, program.c_str());
            if (mode == 2)
                text_copy(out, out_cap, program.c_str());
            else
                lgn_resolve(out, out_cap, program.c_str(), 0);
        }
        break;
    }
    plat_stream_close(s);
    return 1;
}

char* lgn_find_program(char* out, size_t out_cap, char* key, int raw) {
    if (!out || out_cap == 0 || !key) return out;
    out[0] = '\0';
    LgnState& st = state();
    if (!st.first_call_done) {
        st.first_call_done = true;
        mem_read_ram_section();
        // The DOS auxiliary and printer handles (3 and 4) have no counterpart in a POSIX
        // process, so there is nothing to close; handles 3 and 4 may be real files here.
    }
    // raw asks for untranslated programs from both files; otherwise the local lookup is quiet and
    // the system one logs its failures.
    int mode_local = raw ? 2 : 0;
    int mode_system = raw ? 2 : 1;
    for (;;) {
        // Trimming never lengthens the key, so the copy back fits its own buffer; an all-blank key
        // becomes "M".
        text_copy(key, std::strlen(key) + 1, text_trimmed(key, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE).c_str());
        if (!*key)
            std::strcpy(key, "M");
        else
            text_upper(key);
        char program_raw[LGN_LINE];
        lgn_lookup_program(out, out_cap, "cae.lgn", key, program_raw, sizeof program_raw, mode_local);
        // A local match stops at once, so the local file overrides the system file key by key.
        if (*out) break;
        if (!lgn_lookup_program(out, out_cap, lgn_locate_system_file(), key, program_raw,
                                sizeof program_raw, mode_system)) {
            elog_write("\nConsult your local CAE system expert.\n");
            out[0] = '\0';
            return out;
        }
        if (*out) break;
        // Without raw, key "x" found in neither file becomes "X", then "M", and out gets the main
        // program, leaving the caller's key as "M"; with raw, the upper-cased key itself is
        // returned.
        if (raw) {
            text_copy(out, out_cap, key);
            break;
        }
        if (std::strcmp(key, "M") != 0) {
            std::strcpy(key, "M");
            continue;
        }
        elog_write("\nCan't find entry for main program.");
        elog_write("\nConsult your local CAE system expert.\n");
        out[0] = '\0';
        return out;
    }
    size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == ' ') out[--n] = '\0';
    return out;
}

const char* lgn_locate_system_file() {
    LgnState& st = state();
    if (!st.system_formed) {
        // The installation root comes from the PATH entry that holds a directory "korvin";
        // without one the name stays as it is.
        std::string root = plat_install_root();
        st.system_file = root.empty() ? "/korvin/cae.lgn" : root + "/cae.lgn";
        st.system_formed = true;
    }
    return st.system_file.c_str();
}

LogicalName* lgn_name_lists(int list) {
    if (!valid_list(list)) return nullptr;
    // A missing local file leaves the placeholder, so list 0 is non-null afterwards; a missing
    // system file leaves list 1 null.
    if (!state().lists[list]) lgn_load_names(list, list == 0 ? "cae.lgn" : lgn_locate_system_file());
    return state().lists[list];
}

void lgn_reset_for_tests() {
    LgnState& st = state();
    free_list(st.lists[0]);
    free_list(st.lists[1]);
    st.system_file.clear();
    st.system_formed = false;
    st.first_call_done = false;
}

TextStream* lgn_open_config(const char* name, std::string* opened) {
    if (opened) *opened = name;
    TextStream* s = plat_stream_open(name, PLAT_STREAM_READ);
    if (s) return s;
    char translated[260];
    lgn_resolve(translated, sizeof translated, name, 0);
    std::string lower = ascii_lower_copy(name);
    // lgn_resolve returns the lower-cased name when no list translates it, so equality here means
    // no translation and no second open.
    if (lower == translated) return nullptr;   // no logical name: nothing else to try
    if (opened) *opened = translated;
    return plat_stream_open(translated, PLAT_STREAM_READ);
}

std::vector<std::string> lgn_library_names() {
    std::vector<std::string> names;
    for (int list = 0; list < 2; ++list) {
        for (const LogicalName* n = lgn_name_lists(list); n; n = n->next) {
            if (!n->library || !n->name) continue;
            std::string name = n->name;
            // Cut at the first '.', so "lib.dat" and "lib.idx" both give "lib", listed once; local
            // entries come before system ones.
            name = name.substr(0, name.find('.'));
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    return names;
}
