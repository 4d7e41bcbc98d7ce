// Saving stimuli to their three files and loading ".gsd" files: the dialogue around the
// codecs of stimfiles.h and the staged writes.
#include "simulation/stimedit/files.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/common/netnames.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimfiles.h"
#include "simulation/stimedit/stimuli.h"

namespace {

// Size of a typed answer and of a name buffer: 80 characters and the terminator.
constexpr size_t kAnswer = 81;

// Files written beside their targets, renamed over them together once all are written.
class StagedFiles {
public:
    // On any early return, the destructor removes the files not yet renamed.
    ~StagedFiles() { discard(); }

    // Writes the bytes to a new file beside target; false (with the message) on failure.
    bool add(const std::string& target, const void* bytes, size_t count) {
        std::string temp = plat_temp_name_beside(target.c_str());
        // The exclusive create fails rather than reuse a file that already has the temporary name.
        int h = plat_open(temp.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
        if (h < 0) {
            se_say(true, "\nCan't open %s", target);
            return false;
        }
        // The file is recorded before writing, so discard also removes the file of a failed write.
        files_.push_back({target, temp});
        // A short write or a failed sync counts as failure, as does a failed close.
        bool ok = plat_write(h, bytes, count) == static_cast<long>(count) && plat_sync(h) == 0;
        if (plat_close(h) != 0) ok = false;
        if (!ok) se_say(true, "\nCan't write to %s", target);
        return ok;
    }

    // Renames every file over its target, in the order added; false when one fails (the
    // files not yet renamed are removed).
    bool commit() {
        for (Staged& f : files_) {
            // A renamed entry has an empty temp name, so it is neither renamed again nor removed.
            if (f.temp.empty()) continue;
            if (plat_rename(f.temp.c_str(), f.target.c_str()) != 0) {
                se_say(true, "\nCan't write to %s", f.target);
                // Targets renamed before this one stay replaced; the rest are removed when the
                // object is destroyed.
                return false;
            }
            f.temp.clear();
        }
        return true;
    }

    void discard() {
        for (Staged& f : files_)
            if (!f.temp.empty()) plat_remove(f.temp.c_str());
        files_.clear();
    }

private:
    struct Staged {
        std::string target;
        std::string temp;
    };
    std::vector<Staged> files_;
};

// The three files' bytes of a stimuli, checked against the 16-bit counts first.
struct FileImages {
    std::string gsd;
    std::string et;
    std::vector<uint8_t> sif;
    char date[DATE_TIME_TEXT];
};

bool make_images(const Stimuli* s, bool with_gsd, FileImages* out) {
    for (StimuliSignal* g = se_first_signal(s); g; g = se_next_signal(g))
        if (se_transition_count(g) > SE_MAX_COUNT || g->name.size() >= static_cast<size_t>(SE_MAX_COUNT)) {
            se_say(true, "\nSorry, signal %s has more than 32767 transitions; nothing saved.", g->name);
            return false;
        }
    if (se_sif_encode(s, s->name + ".sif", &out->sif) != SE_FILE_OK) {
        se_say(true, "\nSorry, %s needs more than 32767 statements; nothing saved.", s->name);
        return false;
    }
    // One date serves both the .gsd and the .et file.
    date_time_text(out->date);
    if (with_gsd && se_gsd_encode(s, out->date, &out->gsd) != SE_FILE_OK) {
        se_say(true, "\nSorry, %s cannot be written; nothing saved.", s->name);
        return false;
    }
    out->et = se_et_text(s, out->date);
    return true;
}

// Every image is built before the first file is opened, and no target is replaced until all are
// written.
bool write_files(Stimuli* s, bool with_gsd) {
    FileImages images;
    if (!make_images(s, with_gsd, &images)) return false;
    StagedFiles staged;
    // The files are written, and later renamed, in the order .gsd, .et, .sif.
    if (with_gsd && !staged.add(s->name + ".gsd", images.gsd.data(), images.gsd.size())) return false;
    if (!staged.add(s->name + ".et", images.et.data(), images.et.size())) return false;
    if (!staged.add(s->name + ".sif", images.sif.data(), images.sif.size())) return false;
    if (!staged.commit()) return false;
    // The stored header is brought in line with the written file only after the renames succeed.
    if (with_gsd) {
        // The header as written.
        StimuliHeader& h = s->header;
        std::snprintf(h.title, sizeof h.title, "%s", SE_GSD_TITLE);
        std::snprintf(h.saved, sizeof h.saved, "%s", images.date);
        h.version = 1;
        h.reserved[0] = h.reserved[1] = 0;
        h.signal_count = se_signal_count(s);
    }
    return true;
}

// A typed name as a stimuli name: cut at its first '.', lower-cased.
std::string typed_name(const char* answer) {
    char name[kAnswer];
    // For example, "Adder.GSD" becomes "adder".
    text_strip_extension(name, sizeof name, answer);
    text_lower(name);
    return name;
}

// Asks the name of a stimuli that has none of the user's; false when cancelled.
bool ask_name(Stimuli* s) {
    char prompt[160];
    std::snprintf(prompt, sizeof prompt, "\n%s: Stimuli name = ", s->name.c_str());
    for (;;) {
        char answer[kAnswer];
        if (se_read_string(prompt, answer, sizeof answer) == 0) return false;
        std::string name = typed_name(answer);
        // A name that fails the check has been reported there, and the question is asked again.
        if (!se_check_stimuli_name(name)) continue;
        Stimuli* other = se_find_stimuli(se_editor().list, name.c_str());
        // The stimuli's own name may be typed again.
        if (other && other != s) {
            se_say(true, "\n%s already exists!", name);
            continue;
        }
        s->name = name;
        // Only the current stimuli's name is on the screen.
        if (s == se_editor().current) se_draw_stimuli_name();
        return true;
    }
}

// Loads one stimuli by name; the message tells why not.
bool load_one(const std::string& name) {
    if (!se_check_stimuli_name(name)) return false;
    // A stimuli already in the list is not loaded twice.
    if (se_find_stimuli(se_editor().list, name.c_str())) {
        se_say(true, "\n%s already exists!", name);
        return false;
    }
    std::string file = name + ".gsd";
    std::string bytes;
    if (plat_read_file(file.c_str(), bytes) != 0) {
        se_say(true, "\nCan't open %s", file);
        return false;
    }
    // The decoder fills the new stimuli; on failure it is freed before the message.
    Stimuli* s = se_stimuli_new(name.c_str(), 1.0, 0);
    if (!s) return false;
    SeFileResult r = se_gsd_decode(bytes.data(), bytes.size(), s);
    if (r != SE_FILE_OK) {
        se_stimuli_free(s);
        const char* format = r == SE_FILE_PREMATURE_END ? "\nPremature end-of-file in %s"
                             : r == SE_FILE_UNRECOGNIZED ? "\nUnrecognized format for %s"
                                                         : "\nCan't read from file %s";
        se_say(true, format, file);
        return false;
    }
    // The stimuli is marked as saved under its own name, so saving it again needs no supersede
    // question.
    s->named = true;
    s->modified = false;
    s->file_name = name;
    se_append_stimuli(s);
    se_make_current(s);
    return true;
}

}  // namespace

bool se_valid_stimuli_name(const char* name) { return sim_design_name_ok(name); }

bool se_check_stimuli_name(const std::string& name) {
    if (se_valid_stimuli_name(name.c_str())) return true;
    se_say(true, "\nIllegal stimuli name: %s", name);
    return false;
}

bool se_supersede_needed(const Stimuli* stimuli) {
    if (!stimuli) return false;
    std::string gsd = stimuli->name + ".gsd";
    // The question is asked when a .gsd of this name exists that this stimuli was not loaded from
    // or saved to, such as a new stimuli named "adder" beside adder.gsd.
    return plat_exists(gsd.c_str()) && stimuli->file_name != stimuli->name;
}

int se_save_stimuli(Stimuli* stimuli) {
    if (!stimuli) return 0;
    // An unnamed stimuli, or one whose name fails the check, is named first; cancelling saves
    // nothing.
    if (!stimuli->named || !se_valid_stimuli_name(stimuli->name.c_str()))
        if (!ask_name(stimuli)) return 0;
    if (se_supersede_needed(stimuli)) {
        char question[160];
        std::snprintf(question, sizeof question, "%s.gsd already exists, supersede it?", stimuli->name.c_str());
        if (!se_ask_yes_no(question)) return 0;
    }
    if (!write_files(stimuli, true)) return 0;
    // The flags change only after all three files are in place.
    stimuli->modified = false;
    stimuli->named = true;
    stimuli->file_name = stimuli->name;
    return 1;
}

int se_write_simulation_files(Stimuli* stimuli) {
    // Only .et and .sif are written; the header, the flags and any .gsd stay as they were.
    if (!stimuli || !se_valid_stimuli_name(stimuli->name.c_str())) return 0;
    return write_files(stimuli, false) ? 1 : 0;
}

void se_load_stimuli() {
    char answer[kAnswer];
    if (se_read_string("\nStimuli = ", answer, sizeof answer) == 0) return;
    text_lower(answer);
    // "@" takes the rest of the answer as a file with one name per line. The whole answer, file
    // name included, has already been lower-cased.
    if (answer[0] != '@') {
        load_one(typed_name(answer));
        return;
    }
    std::string bytes;
    if (plat_read_file(answer + 1, bytes) != 0) {
        se_say(true, "\nCan't open %s", answer + 1);
        return;
    }
    for (const std::string& line : text_split_lines(bytes)) {
        char name[kAnswer];
        text_trim(name, sizeof name, line.c_str(), TEXT_TRIM_BOTH, ' ');
        if (name[0] == '\0') continue;
        text_lower(name);
        // Each name loads on its own: a failure is reported and the next line is still read. Each
        // loaded stimuli becomes current in turn.
        load_one(typed_name(name));
    }
}

void se_save_current_stimuli() {
    if (se_editor().current) se_save_stimuli(se_editor().current);
}

void se_save_all_stimuli() {
    RingNode* list = se_editor().list;
    if (!list) return;
    // Each save asks its own questions. Its result is not checked, so a cancelled or failed save
    // does not stop the rest.
    for (Stimuli* s = ring_first_as<Stimuli>(list); s; s = ring_first_as<Stimuli>(s)) se_save_stimuli(s);
}
