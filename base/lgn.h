// Logical names and the program table.
//
// Installation file names are translated through "cae.lgn" before use: first the local
// file in the working directory, then the system file of the installation, which the
// local file overrides entry by entry. "%PROGRAMS" lists the suite's programs by key.
//
// The system file is "<root>/cae.lgn", the installation root being the PATH entry's part up
// to a directory named "korvin" (platform/files.h: plat_install_root); without one it is
// "/korvin/cae.lgn". A value beginning "/korvin/" names a file under that root when opened.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/cfg.h"


struct LogicalName {
    char* name;          // lower-cased
    char* value;
    LogicalName* next;
    unsigned char library;   // 1 when the line carried "(lib)"
};

// Translates a name (lower-cased first). search 0: local then system list; 1: local only;
// 2: system only. A name found nowhere comes back lower-cased. out holds out_cap bytes.
char* lgn_resolve(char* out, size_t out_cap, const char* name, int search);
// 1 when the list (0 local, 1 system) translates the name.
int lgn_translate(char* out, size_t out_cap, int list, const char* name);
// Reads "%LOGICAL NAMES" of a file onto a list; 1 when the file was read. A local file that
// cannot be opened leaves the placeholder entry "A" on list 0, so it is not looked for again.
int lgn_load_names(int list, const char* file_name);
LogicalName* lgn_new_entry(const char* name, const char* value, int library);
// The program of a key in one file; mode 0 quiet, 1 with messages, 2 raw (no translation).
// 0 when the file cannot be opened or has no "%PROGRAMS", else 1 (an absent key gives "").
int lgn_lookup_program(char* out, size_t out_cap, const char* file_name, const char* key,
                       char* raw_out, size_t raw_cap, int mode);
// The program of a key (local file, then system file, falling back to "M" unless raw).
// key is trimmed and upper-cased in place (it must hold at least 2 bytes). The first call
// of a run reads "%RAM" (mem_read_ram_section).
char* lgn_find_program(char* out, size_t out_cap, char* key, int raw);
// The system file's path, formed once per run.
const char* lgn_locate_system_file();
// Heads of the two lists (0 local, 1 system), loaded on first need.
LogicalName* lgn_name_lists(int list);
// Opens a configuration text file (a device file, a palette) as named in the working
// directory, else under its logical-name translation (search 0), so that the
// installation's copy serves a directory that has none. opened receives the name that was
// opened. Null when neither can be opened.
TextStream* lgn_open_config(const char* name, std::string* opened);
// The names that the logical-names files (the local one, then the system one) mark as library
// files "(lib)", each cut at its first '.' and listed once, in the order met.
std::vector<std::string> lgn_library_names();
// Forgets both lists, the system file name and the first-call work (for tests).
void lgn_reset_for_tests();
