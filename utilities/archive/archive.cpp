// The archive program: start-up, the command loop, names, and the commands that only read
// the archive (DIR, INS) or change the current design (DES, SHO, EXI).
#include "utilities/archive/archive.h"

#include <cstring>

#include "base/handover.h"
#include "base/text.h"
#include "platform/files.h"

namespace {

// The one program state. archive_state returns it, archive_main fills it, and
// archive_reset_for_tests replaces it with a default-constructed one.
ArchiveState g_state;

// The program whose help topics txd_show_help shows.
const char* const PROGRAM_NAME = "archive";
const char* const VERSION_TEXT = "2.2.3";
// The command prompt, used when reading a command and when help asks for the next one.
const char* const COMMAND_PROMPT = "A>";

bool valid_name(const std::string& name) {
    // The limit is strict, so a name of ARC_NAME_LIMIT characters is refused. arc_safe_name keeps
    // the derived file names inside the working directory.
    return !name.empty() && name.size() < ARC_NAME_LIMIT && arc_safe_name(name);
}

// The extension and storage type of each design file. The first BRIEF_FILES entries form the brief
// set and the whole table is level All, so the order matters.
const ArcDesignFile BRIEF_AND_ALL[] = {
    {"lib", ARC_DIRECT}, {"pin", ARC_DIRECT}, {"par", ARC_DIRECT}, {"sym", ARC_DIRECT},
    {"mac", ARC_DIRECT}, {"sch", ARC_DIRECT}, {"sti", ARC_TEXT},   {"spc", ARC_DIRECT},
    {"cif", ARC_TEXT},   {"dim", ARC_DIRECT}, {"pcs", ARC_DIRECT}, {"pcb", ARC_BINARY},
    {"nx", ARC_TEXT},
    // Level All adds:
    {"ed", ARC_TEXT},    {"et", ARC_TEXT},    {"log", ARC_TEXT},   {"mes", ARC_TEXT},
    {"sir", ARC_DIRECT}, {"sta", ARC_TEXT},   {"xr", ARC_TEXT},
};
// The number of entries before the Level All group, lib through nx. A new brief entry must go
// before that group and raise this count.
constexpr size_t BRIEF_FILES = 13;

}  // namespace

// ---- Names ------------------------------------------------------------------------------------

std::string arc_upper_answer(const char* answer) {
    // Blanks are trimmed at both ends before upper-casing, so " demo " becomes "DEMO".
    char buf[TXD_LINE_BUFFER];
    text_trim(buf, sizeof buf, answer, TEXT_TRIM_BOTH, ' ');
    text_upper(buf);
    return buf;
}

bool arc_design_name(const char* answer, std::string& design) {
    char cut[TXD_LINE_BUFFER];
    // The extension is stripped after upper-casing, and the rest must still be a valid name. An
    // empty answer gives an empty name and false.
    text_strip_extension(cut, sizeof cut, arc_upper_answer(answer).c_str());
    design = cut;
    return valid_name(design);
}

bool arc_further_file_name(const char* answer, std::string& name) {
    name = arc_upper_answer(answer);
    return valid_name(name);
}

bool arc_version_id(const char* answer, std::string& id) {
    id = arc_upper_answer(answer);
    // A blank would split the directory record, whose first field is the id. An id starting with a
    // mark would end the directory early in arc_parse. ARC_MAX_ID plus the blank and the
    // 19-character date-time fills exactly 80 columns.
    return !id.empty() && id.size() <= ARC_MAX_ID && id.find(' ') == std::string::npos &&
           !arc_is_mark(id);
}

size_t arc_design_files(ArcLevel level, const ArcDesignFile** files) {
    *files = BRIEF_AND_ALL;
    // Both levels share one table: the brief level gets 13 entries and any other level all 20.
    return level == ARC_LEVEL_BRIEF ? BRIEF_FILES : sizeof BRIEF_AND_ALL / sizeof BRIEF_AND_ALL[0];
}

// ---- State and dialogue -----------------------------------------------------------------------

ArchiveState& archive_state() { return g_state; }

void archive_reset_for_tests() { g_state = ArchiveState{}; }

void archive_set_design(ArchiveState& s, const std::string& design) {
    // The archive and temporary names follow the design: "DEMO" gives "DEMO.arc" and "DEMO.tmp".
    // The existence flag is refreshed for the new archive name.
    text_copy(s.design, sizeof s.design, design.c_str());
    s.archive_name = design + ".arc";
    s.temp_name = design + ".tmp";
    s.archive_exists = plat_exists(s.archive_name.c_str());
}

void archive_exit(ArchiveState& s) {
    // The current design goes to the handover before leaving for program "M", so the next program
    // starts with it.
    ho_write_design(s.design, s.start.handover);
    ho_leave_to_program("M", s.start.handover, s.start.device, s.start.instance);
}

bool archive_help(ArchiveState& s, const char* topic, const char* prompt, char* answer,
                  size_t cap) {
    int answered = 0;
    // False only when help could not be shown. When help was shown but got no answer, the program
    // leaves through archive_exit; otherwise answer holds the reply.
    if (!txd_show_help(PROGRAM_NAME, topic, prompt, s.in, s.out, answer, cap, &answered))
        return false;
    if (!answered) archive_exit(s);
    return true;
}

void archive_read_line(ArchiveState& s, char* buf, size_t cap, const char* prompt, TextTrim trim_mode) {
    // A failed read leaves the program through archive_exit, as a failed prompt does below.
    if (!txd_read_line(buf, cap, prompt, trim_mode, s.in, s.out)) archive_exit(s);
}

void archive_prompt(ArchiveState& s, char* answer, size_t cap, const char* prompt,
                    const char* default_answer, const char* help) {
    if (!txd_prompt_line(answer, cap, prompt, default_answer, help, s.in, s.out)) archive_exit(s);
}

ArcLoadResult archive_load(ArchiveState& s, Archive& a) {
    std::string error;
    ArcLoadResult r = arc_load(s.archive_name.c_str(), a, &error);
    // Only a damaged archive is reported here; a missing one is left to the caller.
    if (r == ARC_DAMAGED) txt_puts(s.out, (s.archive_name + " is damaged (" + error + ")\n").c_str());
    // A damaged archive still counts as existing, so Old or New and later commands treat it as
    // present.
    s.archive_exists = r != ARC_MISSING;
    return r;
}

namespace {

void write_old_or_new(ArchiveState& s) {
    txt_puts(s.out, s.archive_exists ? "Old\n" : "New\n");
}

// Loads the archive for a command that only reads it; false (reported) when there is none.
bool load_existing(ArchiveState& s, Archive& a) {
    ArcLoadResult r = archive_load(s, a);
    // archive_load has already reported a damaged archive, so only a missing one needs a message
    // here.
    if (r == ARC_MISSING)
        txt_puts(s.out, ("Can't find any archive (" + s.archive_name + ")\n").c_str());
    return r == ARC_LOADED;
}

}  // namespace

// ---- Commands that read ----------------------------------------------------------------------

void archive_list(ArchiveState& s) {
    Archive a;
    if (!load_existing(s, a)) return;
    txt_puts(s.out, "Different versions of this design:\n");
    for (const ArcDirectoryRecord& d : a.directory)
        txt_puts(s.out, (d.id + " stored " + d.stamp + "\n").c_str());
}

void archive_comments(ArchiveState& s) {
    Archive a;
    // Without an archive file the prompt is skipped, and load_existing is called only for its
    // "Can't find" message.
    if (!plat_exists(s.archive_name.c_str())) {
        load_existing(s, a);
        return;
    }
    char answer[TXD_LINE_BUFFER];
    archive_prompt(s, answer, sizeof answer, "Version", "All",
                   "<CR> gives comments for all version, else for a specific one.");
    // The default "All", in any case, upper-cases to "ALL".
    std::string id = arc_upper_answer(answer);
    if (!load_existing(s, a)) return;
    bool all = id == "ALL";
    // A specific id must be in the directory; arc_parse has already ensured that each listed id
    // has a section.
    if (!all && !arc_find_directory(a, id)) {
        txt_puts(s.out, ("No version: " + id + " for this design.\n").c_str());
        return;
    }
    // The design comments are shown whether one version or all are asked for.
    if (a.design_comments.empty()) {
        txt_puts(s.out, "No special comments for the entire design\n");
    } else {
        txt_puts(s.out, "Comments for the entire design: \n");
        for (const std::string& line : a.design_comments) txt_puts(s.out, (line + "\n").c_str());
    }
    txt_puts(s.out, "\n\n");
    // Sections are shown in archive order, and only the matching one when an id was given.
    for (const ArcVersion& v : a.versions) {
        if (!all && v.id != id) continue;
        if (v.comments.empty()) {
            txt_puts(s.out, ("No comments for version " + v.id + "\n").c_str());
            continue;
        }
        txt_puts(s.out, ("Comments for version: " + v.id + "\n").c_str());
        for (const std::string& line : v.comments) txt_puts(s.out, (line + "\n").c_str());
    }
}

void archive_change_design(ArchiveState& s) {
    char answer[TXD_LINE_BUFFER];
    archive_prompt(s, answer, sizeof answer, "New design: ", s.design,
                   "Name of new design to deal with.");
    std::string design;
    // An illegal name keeps the previous design. The flag is still refreshed, and Old or New is
    // shown for whichever design is current.
    if (arc_design_name(answer, design))
        archive_set_design(s, design);
    else
        txt_puts(s.out, "\nIllegal design name!\n");
    s.archive_exists = plat_exists(s.archive_name.c_str());
    write_old_or_new(s);
}

// ---- Command loop -----------------------------------------------------------------------------

namespace {

enum ArcCommand { CMD_EXI, CMD_ARC, CMD_DIR, CMD_RET, CMD_DES, CMD_DEL, CMD_INS, CMD_SHO };

struct CommandEntry {
    const char* word;
    const char* topic;
    ArcCommand command;
};

// Each command's three-letter word and its help topic. The words are distinct, so at most one
// entry matches.
const CommandEntry COMMANDS[] = {
    {"EXI", "EXIARC", CMD_EXI}, {"ARC", "ARCARC", CMD_ARC}, {"DIR", "ARCDIR", CMD_DIR},
    {"RET", "ARCRET", CMD_RET}, {"DES", "ARCDES", CMD_DES}, {"DEL", "ARCDEL", CMD_DEL},
    {"INS", "ARCINS", CMD_INS}, {"SHO", "ARCSHO", CMD_SHO},
};

// Shows a topic at the prompt "A>"; the answer becomes the next command line.
void help_at_prompt(ArchiveState& s, const char* topic) {
    char answer[TXD_LINE_BUFFER];
    // The reply to the help prompt becomes the next command line instead of a new read.
    if (archive_help(s, topic, COMMAND_PROMPT, answer, sizeof answer)) {
        text_copy(s.pending, sizeof s.pending, answer);
        s.has_pending = true;
    }
}

void run(ArchiveState& s, ArcCommand command) {
    switch (command) {
    case CMD_EXI: archive_exit(s);
    case CMD_ARC: archive_store(s); break;
    case CMD_DIR: archive_list(s); break;
    case CMD_RET: archive_retrieve(s); break;
    case CMD_DES: archive_change_design(s); break;
    case CMD_DEL: archive_delete(s); break;
    case CMD_INS: archive_comments(s); break;
    case CMD_SHO:
        txt_puts(s.out, (std::string("Current default design is: ") + s.design + "\n").c_str());
        break;
    }
}

[[noreturn]] void command_loop(ArchiveState& s) {
    char line[TXD_LINE_BUFFER];
    for (;;) {
        // A line queued by help runs before any new line is read.
        if (s.has_pending) {
            text_copy(line, sizeof line, s.pending);
            s.has_pending = false;
        } else {
            archive_read_line(s, line, sizeof line, COMMAND_PROMPT, TEXT_TRIM_TRAILING);
        }
        // The command is the first word, wherever the line's blanks put it.
        const char* text = line + std::strspn(line, " ");
        if (text[0] == '\0') continue;
        // A "?" at the start of the first word asks for general help.
        if (text[0] == '?') {
            help_at_prompt(s, "ARCHLP");
            continue;
        }
        std::string word(text, std::strcspn(text, " "));
        text_upper(word.data());
        // Only the first three letters decide, so "DIRECTORY" runs DIR and "DI" is refused.
        if (word.size() < 3) {
            txt_puts(s.out, (word + " is not a valid command.\n").c_str());
            continue;
        }
        const CommandEntry* found = nullptr;
        for (const CommandEntry& c : COMMANDS)
            if (word.compare(0, 3, c.word) == 0) found = &c;
        if (!found) {
            txt_puts(s.out, "Illegal command!\n");
            help_at_prompt(s, "ARCHLP");
            continue;
        }
        // The line is not empty here, so its last character exists. A line ending in "?", as "DIR
        // ?" or "DIR?", shows that command's topic instead of running it.
        if (line[std::strlen(line) - 1] == '?') {
            help_at_prompt(s, found->topic);
            continue;
        }
        run(s, found->command);
    }
}

}  // namespace

// ---- Program ----------------------------------------------------------------------------------

void archive_main(int argc, char** argv) {
    ArchiveState& s = g_state;
    txd_program_start(argc, argv, "A", VERSION_TEXT, s.start);

    // A placeholder set before the terminal opens, meaning that no design is known yet.
    text_copy(s.design, sizeof s.design, "<unspec>");
    // Without a terminal the program leaves for "M" with an empty device.
    if (!txd_open_terminal(s.start.device, sizeof s.start.device, &s.in, &s.out))
        ho_leave_to_program("M", s.start.handover, "", s.start.instance);

    ho_read_design(s.design, sizeof s.design, s.start.handover);
    // The placeholder is never offered as the default answer, but a design from the handover is.
    const char* known = std::strcmp(s.design, "<unspec>") == 0 ? "" : s.design;
    char default_design[TXD_LINE_BUFFER];
    text_copy(default_design, sizeof default_design, known);
    txt_puts(s.out, s.start.title);
    txt_puts(s.out, "\n\n\n");

    char answer[TXD_LINE_BUFFER];
    std::string design;
    // The design is asked for until a valid name is given; a failed read leaves through
    // archive_exit.
    for (;;) {
        archive_prompt(s, answer, sizeof answer, "Design name = ", default_design,
                       "The name of the design you want to archive or retrieve.");
        if (arc_design_name(answer, design)) break;
        txt_puts(s.out, "\nIllegal design file name!\n");
    }
    archive_set_design(s, design);
    write_old_or_new(s);
    command_loop(s);
}
