// The design archive program: a text-mode command loop at the prompt "A>" that stores,
// lists, retrieves and deletes versions of the current design in its archive file
// "<DESIGN>.arc" (format in arcformat.h) and shows their comments.
//
// Stores and deletes build the new archive under "<DESIGN>.tmp" and rename it over the
// archive only after it was written and closed, so a failure leaves the archive as it was
// and a leftover temporary file is only a failed attempt (the next store removes it).
// Every reading function ends the program as EXI does when the input ends.
#pragma once

#include <cstddef>
#include <string>

#include "base/bfile.h"
#include "base/text.h"
#include "utilities/archive/arcformat.h"
#include "utilities/console/text_dialogue.h"

// Design names (and the names of further files) are shorter than this.
constexpr size_t ARC_NAME_LIMIT = 15;

// The design name of an answer: cut at its first '.', upper-cased. True when it is a name
// the archive can use: not empty, shorter than 15 characters, and a name that restores
// inside the working directory (arc_safe_name).
bool arc_design_name(const char* answer, std::string& design);
// A further file name typed at ARC: upper-cased; valid as a design name but without the cut.
bool arc_further_file_name(const char* answer, std::string& name);
// An answer with the blanks around it removed, upper-cased (ids, yes/no answers).
std::string arc_upper_answer(const char* answer);
// A version id typed at ARC: blanks around it removed, upper-cased. True when it is not
// empty, at most 60 characters, holds no blank and does not begin with a record mark.
bool arc_version_id(const char* answer, std::string& id);

enum ArcLevel {
    ARC_LEVEL_BRIEF,
    ARC_LEVEL_ALL,
};

// The design's own files of a level, in the order they are stored: extension and type.
struct ArcDesignFile {
    const char* extension;
    char type;
};
// Count and table of the files of a level.
size_t arc_design_files(ArcLevel level, const ArcDesignFile** files);

// The values of one run of the program.
struct ArchiveState {
    BufferedFile* in;
    BufferedFile* out;
    TxdProgramStart start;       // device file (then terminal type), instance, hand-over, title
    char design[TXD_LINE_BUFFER];   // current design, upper-cased
    std::string archive_name;    // "<DESIGN>.arc"
    std::string temp_name;       // "<DESIGN>.tmp"
    bool archive_exists;
    char pending[TXD_LINE_BUFFER];   // the next command line, answered at a help page
    bool has_pending;
};
ArchiveState& archive_state();
void archive_reset_for_tests();

// Makes a valid design current: its archive and temporary names, and whether the archive
// exists.
void archive_set_design(ArchiveState& s, const std::string& design);

// The commands. Each returns normally when done; at end of input it ends the program.
void archive_store(ArchiveState& s);       // ARC
void archive_list(ArchiveState& s);        // DIR
void archive_retrieve(ArchiveState& s);    // RET
void archive_delete(ArchiveState& s);      // DEL
void archive_comments(ArchiveState& s);    // INS
void archive_change_design(ArchiveState& s);   // DES

// Writes the current design to the hand-over file and hands over to the main menu program
// (EXI, and every end of input).
[[noreturn]] void archive_exit(ArchiveState& s);

// Shared by the command files: a help topic with the given help prompt; the answer given at
// the help page is kept in answer. False when no page could be shown; at end of input
// the program ends.
bool archive_help(ArchiveState& s, const char* topic, const char* prompt, char* answer,
                  size_t cap);
// Reads a line with txd_read_line (ends the program at end of input).
void archive_read_line(ArchiveState& s, char* buf, size_t cap, const char* prompt, TextTrim trim_mode);
// Asks with txd_prompt_line (ends the program at end of input).
void archive_prompt(ArchiveState& s, char* answer, size_t cap, const char* prompt,
                    const char* default_answer, const char* help);
// Loads the current archive. A damaged one writes "<name> is damaged (<reason>)\n" and
// gives ARC_DAMAGED.
ArcLoadResult archive_load(ArchiveState& s, Archive& a);

// The whole program; ends the process through the hand-over.
[[noreturn]] void archive_main(int argc, char** argv);
