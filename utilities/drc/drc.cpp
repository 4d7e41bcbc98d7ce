// The checker's dialogue: the design and the report file asked on the console, the report
// written, the design library closed.
#include <cstring>
#include <string>

#include "base/elog.h"
#include "base/fs.h"
#include "base/mem.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "utilities/drc/drc.h"

namespace {

const char* const VERSION = "2.2.3";
const char* const DESIGN_PROMPT = "\nDesign = ";
const char* const DESIGN_HELP = "Enter the name of the design that you want to check.";
const char* const REPORT_PROMPT = "\nOutput file = ";
const char* const REPORT_HELP = "Enter the name of the file, where the check report will be stored.";
constexpr int REPORT_LENGTH = 80;

// Logged messages stand on lines of their own.
void show_logged(const char* message) {
    txt_puts(nullptr, "\n");
    txt_puts(nullptr, message);
    txt_puts(nullptr, "\n");
}

// EXIT or QUIT, or a leading part of at least three letters of either, typed alone.
bool is_end_answer(const char* answer) {
    return std::strlen(answer) >= 3 && (txd_match_keyword(answer, "EXIT") || txd_match_keyword(answer, "QUIT"));
}

// Asks for the design until one loads. False when the user ends the program (or the input
// ends).
bool ask_design(DrcState& s) {
    for (;;) {
        char line[TXD_LINE_BUFFER];
        if (!txd_prompt_line(line, sizeof line, DESIGN_PROMPT, "", DESIGN_HELP, s.in, s.out)) return false;
        char answer[TXD_LINE_BUFFER];
        text_trim(answer, sizeof answer, line, TEXT_TRIM_BOTH, ' ');
        text_lower(answer);
        if (is_end_answer(answer)) return false;
        char name[TXD_LINE_BUFFER];
        text_strip_extension(name, sizeof name, answer);
        if (name[0] == '\0') continue;
        if (drc_load_design(name)) return true;
    }
}

// The answer to "S(upersede) or A(ppend)": 'a' or 's' for a leading part of APPEND or
// SUPERSEDE ("a", "app", "S", ...), 0 for any other answer, -1 when the input ended.
int ask_supersede_or_append(DrcState& s, const char* name) {
    std::string prompt = std::string(name) + " already exists. S(upersede) or A(ppend) ? ";
    char reply[TXD_LINE_BUFFER];
    if (!txd_read_line(reply, sizeof reply, prompt.c_str(), TEXT_TRIM_BOTH, s.in, s.out)) return -1;
    text_lower(reply);
    if (reply[0] == '\0') return 0;
    if (txd_match_keyword(reply, "append")) return 'a';
    if (txd_match_keyword(reply, "supersede")) return 's';
    return 0;
}

// True when a superseded report may replace the file of its name: a file that cannot be opened
// for writing is written in place, so that its open fails and says so.
bool may_be_replaced(const std::string& name) {
    if (!fs_file_exists(name.c_str())) return true;
    int handle = plat_open(name.c_str(), PLAT_WRITE);
    if (handle < 0) return false;
    plat_close(handle);
    return true;
}

// The report file opened for writing, or null: the new file beside it of out when there is one.
RecordFile* open_report(const std::string& file, const FsReplacement& out) {
    RecordFile* f = rf_new_sequential(file.c_str());
    char* buffer = rf_new_buffer(REPORT_LENGTH);
    if (f && !rf_write_beside(f, out)) {
        rf_free(f);
        f = nullptr;
    }
    if (f && rf_open(f, buffer, REPORT_LENGTH)) return f;
    if (f)
        rf_free(f);   // it owns the buffer
    else
        mem_dispose(buffer);
    return nullptr;
}

// Asks for the report file and writes the report into it. Returns the exit code: 0, also
// when no report was asked for; 1 when the report could not be written whole.
int write_report(DrcState& s) {
    for (;;) {
        char line[TXD_LINE_BUFFER];
        if (!txd_prompt_line(line, sizeof line, REPORT_PROMPT, "", REPORT_HELP, s.in, s.out)) return 0;
        char name[TXD_LINE_BUFFER];
        text_trim(name, sizeof name, line, TEXT_TRIM_BOTH, ' ');
        if (name[0] == '\0') return 0;
        bool append = false;
        if (fs_file_exists(name)) {
            int choice = ask_supersede_or_append(s, name);
            if (choice < 0) return 0;
            if (choice == 0) continue;
            append = choice == 'a';
        }
        // A superseded report goes only once the new one is complete: a report that cannot be
        // written whole leaves the old one as it was. A report appended to a file that ends short
        // is cut off again, so that the file is what it was.
        const std::string report = ascii_lower_copy(name);
        FsReplacement out;
        RecordFile* f = nullptr;
        FsAppendMark mark;  // an append only: a supersede leaves the old file by itself
        if (append) {
            mark = fs_append_mark(report.c_str());
            f = open_report(report + "/access:append", out);
        } else {
            fs_replace_begin(&out, report.c_str());
            if (!out.temp.empty() && !may_be_replaced(report)) fs_replace_in_place(&out);
            f = open_report(report, out);
            // Where no new file can be made, the report is written in place.
            if (!f && !out.temp.empty()) f = open_report(fs_replace_in_place(&out), out);
        }
        if (!f) {
            txt_puts(s.out, "Can't open ");
            txt_puts(s.out, name);
            txt_puts(s.out, "\n");
            continue;
        }
        drc_write_report(f, s.design);
        // The report is complete only once closed; a failure is logged by the close.
        int closed = rf_close(f);
        rf_free(f);
        if (fs_replace_end(&out, closed != 0) < 0) {
            txt_puts(s.out, "Can't open ");
            txt_puts(s.out, name);
            txt_puts(s.out, "\n");
            closed = 0;
        }
        if (!closed && append) fs_append_undo(mark, report.c_str());
        return closed ? 0 : 1;
    }
}

}  // namespace

int drc_main(int argc, char** argv) {
    DrcState& s = drc_state();
    txd_program_start(argc, argv, "DRC", VERSION, s.start);
    if (!txd_open_terminal(s.start.device, sizeof s.start.device, &s.in, &s.out)) return 1;
    elog_set_output_hook(show_logged);
    txt_puts(s.out, s.start.title);
    txt_puts(s.out, "\n\n");
    int code = 0;
    if (ask_design(s)) {
        drc_flatten_design();
        code = write_report(s);
        for (LibraryFiles* l = ring_first_as<LibraryFiles>(s.net.libraries); l; l = ring_first_as<LibraryFiles>(l))
            drc_close_library(l);
    }
    drc_reset();
    return code;
}
