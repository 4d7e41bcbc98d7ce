// The commands that change the archive or the working directory: ARC stores a version,
// DEL deletes one, RET retrieves one.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/fs.h"
#include "base/text.h"
#include "platform/files.h"
#include "utilities/archive/arccollect.h"
#include "utilities/archive/archive.h"

namespace {

// The same prompt is used at the first read and at the help page, so an answer typed at the help
// page is read as if typed here.
const char* const LEVEL_PROMPT = "Level: /Brief/";

void say(ArchiveState& s, const std::string& text) { txt_puts(s.out, text.c_str()); }

ArcLevel ask_level(ArchiveState& s) {
    char line[TXD_LINE_BUFFER];
    // The line is read once before the loop; a help answer at 126 replaces it and is checked
    // without another read.
    archive_read_line(s, line, sizeof line, LEVEL_PROMPT, TEXT_TRIM_BOTH);
    for (;;) {
        text_upper(line);
        // An empty answer picks Brief; only the first letter counts after upper-casing, so "b",
        // "brief" and "Bxyz" all give Brief.
        if (line[0] == '\0' || line[0] == 'B') return ARC_LEVEL_BRIEF;
        if (line[0] == 'A') return ARC_LEVEL_ALL;
        if (line[0] == '?') {
            char answer[TXD_LINE_BUFFER];
            // When the help page cannot be shown, the loop falls through to 133 and asks the level
            // again.
            if (archive_help(s, "ARCLEV", LEVEL_PROMPT, answer, sizeof answer)) {
                text_trim(line, sizeof line, answer, TEXT_TRIM_BOTH, ' ');
                continue;
            }
        } else {
            say(s, std::string(line) + " is not a valid command\n");
            say(s, "Valid commands are: \nAll     Brief\n");
        }
        archive_read_line(s, line, sizeof line, LEVEL_PROMPT, TEXT_TRIM_BOTH);
    }
}

// Asks for a version id until one is given; empty_message answers an empty line.
std::string ask_id(ArchiveState& s, const char* help, const char* empty_message) {
    // arc_upper_answer trims and upper-cases the answer, so " v2 " and "V2" name the same version;
    // only an empty id repeats the question.
    char answer[TXD_LINE_BUFFER];
    for (;;) {
        archive_prompt(s, answer, sizeof answer, "Version: ", "", help);
        std::string id = arc_upper_answer(answer);
        if (!id.empty()) return id;
        say(s, empty_message);
    }
}

// Comment lines up to a line ending in '$' (or a first line that is empty or "$"), after
// the record "$$$$$". A line that would begin with a record mark is refused.
void read_comments(ArchiveState& s, std::vector<std::string>& records) {
    // The mark is pushed even when no comment line follows, so the section always exists in the
    // records.
    records.push_back(ARC_COMMENTS_MARK);
    char line[TXD_LINE_BUFFER];
    bool first = true;
    for (;;) {
        archive_read_line(s, line, sizeof line, "", TEXT_TRIM_TRAILING);
        size_t length = std::strlen(line);
        // Only the first accepted line can end the comments while empty or "$"; a refused line at
        // 165 leaves first set.
        if (first && (length == 0 || std::strcmp(line, "$") == 0)) return;
        bool last = length > 0 && line[length - 1] == '$';
        // The closing '$' is cut before trimming, so "Fixed timing  $" is stored as "Fixed
        // timing".
        if (last) line[length - 1] = '\0';
        char kept[TXD_LINE_BUFFER];
        text_trim(kept, sizeof kept, line, TEXT_TRIM_TRAILING, ' ');
        std::string text = kept;
        // A line that starts like a record mark would be read back as a new section, so it is
        // refused and asked again.
        if (arc_is_mark(text)) {
            say(s, "A line may not begin with $$$$$, %%%%% or &&&&&!\n");
            continue;
        }
        first = false;
        if (!last) {
            records.push_back(text);
            continue;
        }
        // A last line that was only "$" (or blanks and "$") ends the comments without adding an
        // empty record.
        if (!text.empty()) records.push_back(text);
        return;
    }
}

// Stores one file into records once; a file that cannot be read is reported and skipped.
void store_file(ArchiveState& s, std::vector<std::string>& records, std::vector<std::string>& stored,
                const std::string& name, char type) {
    // A name that would not restore inside the working directory is not even read.
    std::string bytes;
    if (arc_safe_name(name) && plat_read_file(name.c_str(), bytes) != 0) {
        say(s, "Can't find " + name + "\n");
        return;
    }
    // arc_store_records appends this file's records after those already gathered, so files come
    // back in the order they were stored.
    if (!arc_store_records(name, type, bytes, records)) {
        say(s, "Can't store " + name + "\n");
        return;
    }
    stored.push_back(name);
    say(s, "Storing: " + name + " (OK)\n");
}

// True when stored holds the name; DOS names do not differ by case.
bool already(const std::vector<std::string>& stored, const std::string& name) {
    // Both sides are upper-cased: "abc.doc" and "ABC.DOC" count as the same file.
    std::string key = name;
    text_upper(key.data());
    // other is a copy, so upper-casing it leaves the names in stored as they were typed.
    for (std::string other : stored) {
        text_upper(other.data());
        if (other == key) return true;
    }
    return false;
}

// Removes a temporary copy left by an earlier attempt; false (reported) when it stays.
bool remove_old_temp(ArchiveState& s) {
    // True when no temporary file is there or it was removed; a leftover that stays would block
    // building the new archive under the same name.
    if (!plat_exists(s.temp_name.c_str()) || plat_remove(s.temp_name.c_str()) == 0) return true;
    say(s, "Can't delete " + s.temp_name + "\n");
    return false;
}

// Writes the new archive; when that fails, says in a sentence what did not happen (what,
// e.g. "Version V2 was not stored") and that the archive is as it was.
void write_archive(ArchiveState& s, const std::vector<std::string>& records, const std::string& what) {
    std::string error;
    // arc_write builds the archive under temp_name and renames it over archive_name, so on failure
    // the old archive is untouched.
    if (arc_write(s.archive_name.c_str(), s.temp_name.c_str(), records, &error)) {
        // Recorded so that later failure messages in this run say that the archive is unchanged
        // rather than that none was made.
        s.archive_exists = true;
        return;
    }
    // Example: "Version V2 was not stored (reason); ABC.arc is unchanged."
    say(s, what + " (" + error + "); " +
               (s.archive_exists ? s.archive_name + " is unchanged.\n" : std::string("no archive was made.\n")));
}

// Creates the directories of a relative name that do not exist yet.
bool make_directories(const std::string& name) {
    // Each separator ends a directory name: "doc/sub/a.txt" checks or creates "doc", then
    // "doc/sub"; the file itself is not created here.
    for (size_t at = name.find_first_of("/\\"); at != std::string::npos;
         at = name.find_first_of("/\\", at + 1)) {
        std::string dir = name.substr(0, at);
        if (!plat_is_directory(dir.c_str()) && plat_make_directory(dir.c_str()) != 0) return false;
    }
    return true;
}

enum class Supersede { Yes, No };

Supersede ask_supersede(ArchiveState& s, const std::string& name) {
    std::string prompt = name + " already exists. Supersede it? /Yes/ ";
    char line[TXD_LINE_BUFFER];
    for (;;) {
        archive_read_line(s, line, sizeof line, prompt.c_str(), TEXT_TRIM_BOTH);
        text_upper(line);
        // An empty answer or one starting with Y supersedes; only N keeps the file; anything else
        // asks again.
        if (line[0] == '\0' || line[0] == 'Y') return Supersede::Yes;
        if (line[0] == 'N') return Supersede::No;
        say(s, "Yes or No!\n");
    }
}

}  // namespace

// ---- ARC ---------------------------------------------------------------------------------------

void archive_store(ArchiveState& s) {
    ArcLevel level = ask_level(s);
    std::string id;
    char answer[TXD_LINE_BUFFER];
    for (;;) {
        archive_prompt(s, answer, sizeof answer, "Version: ", "", "Id. for this version.");
        // An empty id gets its own message before arc_version_id checks length, blanks and record
        // marks.
        if (arc_upper_answer(answer).empty()) {
            say(s, "No version id. given");
            continue;
        }
        if (arc_version_id(answer, id)) break;
        say(s, "\nIllegal version id!\n");
    }
    Archive old;
    ArcLoadResult loaded = archive_load(s, old);
    // archive_load has already reported the damage; nothing is written so the damaged file stays
    // for inspection.
    if (loaded == ARC_DAMAGED) return;
    bool existed = loaded == ARC_LOADED;
    if (existed && arc_find_directory(old, id)) {
        say(s, "This version already exists!\n");
        return;
    }
    // The leftover temporary file is removed before any records are built, so a blocked temp name
    // stops the store early.
    if (!remove_old_temp(s)) return;

    char now[DATE_TIME_TEXT];
    date_time_text(now);
    std::vector<std::string> records;
    // The new archive's first record is a fresh stamp, followed by this version's directory
    // record.
    records.push_back(std::string(ARC_STAMP_PREFIX) + now);
    records.push_back(id + " " + now);
    if (existed) {
        // From an existing archive, its records after the first (its stamp, replaced at 278) up to
        // old.sections are kept: the older directory records and the design comments, which are
        // not asked again.
        records.insert(records.end(), old.records.begin() + 1, old.records.begin() + old.sections);
    } else {
        say(s, "Comments for this design (end with '$'):\n");
        read_comments(s, records);
    }
    // The version section starts with the mark and id, then this version's comments, then its
    // files.
    records.push_back(ARC_VERSION_MARK + id);
    say(s, "Comments for this version (End with '$'):\n");
    read_comments(s, records);

    std::vector<std::string> stored;
    const ArcDesignFile* files;
    size_t count = arc_design_files(level, &files);
    for (size_t i = 0; i < count; ++i)
        store_file(s, records, stored, std::string(s.design) + "." + files[i].extension,
                   files[i].type);

    // Library files found for the design are stored as text, skipping any name already stored
    // above.
    ArcCollection collected = arc_collect_library_files(s.design);
    for (const std::string& message : collected.messages) say(s, message);
    for (const std::string& name : collected.files)
        if (!already(stored, name)) store_file(s, records, stored, name, ARC_TEXT);

    for (;;) {
        archive_prompt(s, answer, sizeof answer,
                       "Other files you want to store within this design, if none <CR>: ", "",
                       "Other files associated with the design, eg. dumpfiles, documentation etc.");
        // An empty answer ends the list; the prompt's default is empty, so <CR> gives '\0'.
        if (answer[0] == '\0') break;
        std::string name;
        if (!arc_further_file_name(answer, name))
            say(s, "\nIllegal file name!\n");
        else if (already(stored, name))
            say(s, name + " is already stored\n");
        else
            store_file(s, records, stored, name, ARC_TEXT);
    }

    if (existed) {
        say(s, "WAIT!\n");
        // The older versions follow the new one, so the new version comes first in the rewritten
        // archive.
        records.insert(records.end(), old.records.begin() + old.sections, old.records.end());
    }
    write_archive(s, records, "Version " + id + " was not stored");
}

// ---- DEL ---------------------------------------------------------------------------------------

void archive_delete(ArchiveState& s) {
    std::string id = ask_id(s, "Name of the version you want deleted.", "No version given\n");
    Archive a;
    if (archive_load(s, a) == ARC_DAMAGED) return;
    // Only the directory records decide whether the version exists.
    if (!arc_find_directory(a, id)) {
        say(s, "Version " + id + " does not exist in " + s.archive_name + "\n");
        return;
    }
    // Deleting the only version removes the whole archive file rather than writing one with no
    // versions.
    if (a.directory.size() == 1) {
        if (plat_remove(s.archive_name.c_str()) != 0) {
            say(s, "Can't delete " + s.archive_name + "\n");
            return;
        }
        s.archive_exists = false;
        say(s, "This was the last version in this archive, so the entire file is deleted\n");
        return;
    }
    if (!remove_old_temp(s)) return;
    say(s, "WAIT!\n");
    const ArcVersion* v = arc_find_version(a, id);
    // Records are marked by index: the version's directory record(s) and, when its section is
    // found, the range from v->record up to v->end.
    std::vector<bool> dropped(a.records.size(), false);
    for (const ArcDirectoryRecord& d : a.directory)
        if (d.id == id) dropped[d.record] = true;
    if (v) std::fill(dropped.begin() + v->record, dropped.begin() + v->end, true);
    std::vector<std::string> records;
    for (size_t i = 0; i < a.records.size(); ++i)
        if (!dropped[i]) records.push_back(a.records[i]);
    write_archive(s, records, "Version " + id + " was not deleted");
}

// ---- RET ---------------------------------------------------------------------------------------

void archive_retrieve(ArchiveState& s) {
    if (!plat_exists(s.archive_name.c_str())) {
        say(s, s.archive_name + " not found!\n");
        return;
    }
    std::string id = ask_id(s, "The version you want to unpack.", "No version id. is given\n");
    Archive a;
    // Stops on a damaged archive and on any other result that is not ARC_LOADED, such as a file
    // that went away after 358.
    if (archive_load(s, a) != ARC_LOADED) return;
    // The id must be in the directory and have a version section.
    const ArcVersion* v = arc_find_directory(a, id) ? arc_find_version(a, id) : nullptr;
    if (!v) {
        say(s, "No version " + id + " for this design\n");
        return;
    }
    // The whole version is checked before a file is written.
    std::vector<std::string> contents(v->files.size());
    // Every file's bytes are restored in memory first, so a damaged version writes no file at all.
    for (size_t i = 0; i < v->files.size(); ++i) {
        std::string error;
        if (!arc_restore_bytes(a, v->files[i], contents[i], &error)) {
            say(s, s.archive_name + " is damaged (" + error + ")\n");
            return;
        }
    }
    for (size_t i = 0; i < v->files.size(); ++i) {
        const std::string& name = v->files[i].header.name;
        // Answering No skips only this file; the others are still retrieved.
        if (fs_file_exists(name.c_str()) && ask_supersede(s, name) == Supersede::No) continue;
        // New files get lower-case names, as the suite's record files do.
        std::string target = name;
        text_lower(target.data());
        // On failure the retrieve stops, and files written before this one stay in the working
        // directory.
        if (!make_directories(target) ||
            plat_replace_file(target.c_str(), contents[i].data(), contents[i].size()) != 0) {
            say(s, "Can't create " + name + "\n");
            return;
        }
        say(s, "Retrieving " + name + " (OK)\n");
    }
}
