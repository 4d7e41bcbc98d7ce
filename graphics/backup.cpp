// Continuous backup (see backup.h).

#include "graphics/backup.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cfg.h"
#include "base/elog.h"
#include "base/fs.h"
#include "base/text.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "platform/files.h"
#include "platform/raster/raster.h"

namespace {

BackupState g_backup;

int kChoiceOn = BK_ON;
int kChoiceOff = BK_OFF;
int kChoiceRestore = BK_RESTORE;
int kChoiceQuit = BK_QUIT;

void log_name(const char* format, const char* name) {
    char message[400];
    std::snprintf(message, sizeof message, format, name);
    elog_write(message);
}

bool read_prefix(const char* name, long long length, std::string* out) {
    PlatStream* s = plat_stream_open(name, PLAT_STREAM_READ_BYTES);
    if (!s) return false;
    out->clear();
    for (long long i = 0; i < length; ++i) {
        int c = plat_stream_getc(s);
        if (c < 0) break;
        out->push_back(static_cast<char>(c));
    }
    plat_stream_close(s);
    return static_cast<long long>(out->size()) == length;
}

// Ends a replay: the journal keeps what was replayed and loses the entry that was refused
// and everything behind it, so that recording goes on right behind the replayed inputs.
void finish_replay(long long cut) {
    BackupState& b = g_backup;
    if (!b.replay) return;
    plat_stream_close(b.replay);
    b.replay = nullptr;
    KernelState& k = gk_state();
    if (!k.journal_name.empty() && std::strcmp(b.replay_name, k.journal_name.c_str()) == 0 &&
        cut < plat_file_size(b.replay_name)) {
        std::string kept;
        if (read_prefix(b.replay_name, cut, &kept)) plat_replace_file(b.replay_name, kept.data(), kept.size());
    }
    b.replay_name[0] = '\0';
}

// The next journal line (line end removed). False at the end of the journal.
bool next_line(std::string* line) {
    BackupState& b = g_backup;
    if (!b.replay) return false;
    b.entry_start = plat_stream_tell(b.replay);
    line->clear();
    bool any = false;
    for (;;) {
        int c = plat_stream_getc(b.replay);
        if (c < 0) break;
        any = true;
        if (c == '\n') break;
        line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

// ---- Recording ---------------------------------------------------------------------------

void append(const char* bytes, size_t count) {
    KernelState& k = gk_state();
    // A replay that the kernel ended on its own (a line that did not fit) is closed first.
    if (g_backup.replay) finish_replay(g_backup.entry_start);
    if (k.journal_name.empty()) return;
    PlatStream* s = plat_stream_open(k.journal_name.c_str(), PLAT_STREAM_APPEND);
    if (!s) return;   // this input goes unrecorded; the next one tries again
    plat_stream_write(s, bytes, count);
    plat_stream_close(s);
}

void key_field(int key, char* out, size_t cap) {
    key &= 0xFF;
    if (key >= '!' && key <= '~') std::snprintf(out, cap, "%c", key);
    else std::snprintf(out, cap, "#%d", key);
}

void record_locator(int transformation, int key, double x, double y) {
    char field[8];
    key_field(key, field, sizeof field);
    char entry[160];
    int n = std::snprintf(entry, sizeof entry, "%d %s %f %f\r\n", transformation, field, x, y);
    if (n > 0 && static_cast<size_t>(n) < sizeof entry) append(entry, static_cast<size_t>(n));
}

void record_line(const char* line) {
    std::string entry = line ? line : "";
    entry += "\r\n";
    append(entry.data(), entry.size());
}

void record_key(int key) {
    char c = static_cast<char>(key & 0xFF);
    append(&c, 1);
}

// ---- Replay ------------------------------------------------------------------------------

bool replay_locator(int* transformation, int* key, double* x, double* y) {
    std::string line;
    if (!next_line(&line)) {
        finish_replay(g_backup.entry_start);
        return false;
    }
    int t;
    char field[16];
    double rx, ry;
    char tail;
    bool ok = std::sscanf(line.c_str(), "%d %15s %lf %lf %c", &t, field, &rx, &ry, &tail) == 4;
    int k = -1;
    if (ok) {
        size_t len = std::strlen(field);
        if (len == 1) {
            k = static_cast<unsigned char>(field[0]);
        } else if (field[0] == '#' && text_is_number(field + 1, true) && len <= 4) {
            k = std::atoi(field + 1);
        }
        // The kernel keeps points in single precision: a point beyond it (or no number
        // at all) is damage, not an input.
        ok = k >= 0 && k <= 255 && std::isfinite(rx) && std::isfinite(ry) && std::fabs(rx) <= FLT_MAX &&
             std::fabs(ry) <= FLT_MAX;
    }
    if (!ok) {
        finish_replay(g_backup.entry_start);
        return false;
    }
    *transformation = t;
    *key = k;
    *x = rx;
    *y = ry;
    return true;
}

bool replay_line(std::string* line) {
    if (!next_line(line)) {
        finish_replay(g_backup.entry_start);
        return false;
    }
    return true;
}

bool replay_key(int* key) {
    BackupState& b = g_backup;
    if (!b.replay) return false;
    b.entry_start = plat_stream_tell(b.replay);
    int c = plat_stream_getc(b.replay);
    if (c < 0) {
        finish_replay(b.entry_start);
        return false;
    }
    *key = c;
    return true;
}

// ---- Choices -----------------------------------------------------------------------------

int start_journal() {
    KernelState& k = gk_state();
    char name[32];
    bk_journal_name(name, sizeof name, g_backup.instance);
    PlatStream* s = plat_stream_open(name, PLAT_STREAM_WRITE);
    bool ok = s && plat_stream_write(s, "BACKUP\r\n", 8);
    if (s && plat_stream_close(s) != 0) ok = false;
    if (!ok) {
        tw_show(1);
        log_name("\nSorry, can't open %s. No backup.", name);
        k.journal_mode = GK_JOURNAL_SUSPENDED;
        k.journal_name.clear();
        return 0;
    }
    k.journal_mode = GK_JOURNAL_LIVE;
    k.journal_name = name;
    return 1;
}

// Checks the named file; 1 when it is a backup file, else the message is logged.
int check_backup_file(const char* name) {
    PlatStream* s = plat_stream_open(name, PLAT_STREAM_READ);
    if (!s) {
        log_name("\nCan't open %s", name);
        return 0;
    }
    char first[CFG_LINE];
    bool got = plat_stream_gets(first, sizeof first, s);
    plat_stream_close(s);
    if (!got) {
        log_name("\n%s is empty.", name);
        return 0;
    }
    if (std::strncmp(first, "BACKUP", 6) != 0) {
        log_name("\n%s is not a backup file.", name);
        return 0;
    }
    return 1;
}

int restore_from(const char* named) {
    KernelState& k = gk_state();
    BackupState& b = g_backup;
    char journal[32];
    bk_journal_name(journal, sizeof journal, b.instance);
    // The user's file is copied into the program's journal and only read; the replay and
    // the recording after it work on the copy.
    bool same = plat_resolve(named) == plat_resolve(journal);
    const char* source = journal;
    if (!same && fs_copy_file(named, journal) != FS_DONE) {
        tw_show(1);
        log_name("\nSorry, can't open %s. No backup.", journal);
        source = named;
    }
    b.replay = plat_stream_open(source, PLAT_STREAM_READ_BYTES);
    if (!b.replay) {
        log_name("\nCan't open %s", source);
        return 0;
    }
    std::snprintf(b.replay_name, sizeof b.replay_name, "%s", source);
    std::string first;
    next_line(&first);
    k.journal_name = source == journal ? journal : "";
    k.journal_mode = GK_JOURNAL_REPLAY;
    return 1;
}

// True when the pick lies in a field of the form (borders included).
bool hits_field(const Form* form, int t, double x, double y) {
    if (t != form->transformation) return false;
    for (auto* f = ring_first_as<FormField>(form->fields); f; f = ring_first_as<FormField>(f))
        if (x >= f->box[0] && x <= f->box[2] && y >= f->box[1] && y <= f->box[3]) return true;
    return false;
}

}  // namespace

BackupState& bk_state() { return g_backup; }

void bk_reset_for_tests() {
    if (g_backup.replay) plat_stream_close(g_backup.replay);
    g_backup = BackupState{};
}

void bk_journal_name(char* out, size_t cap, const char* instance) {
    // A DOS name: the instance text is cut to eight characters.
    std::snprintf(out, cap, "bku%.8s.tmp", instance && *instance ? instance : "1");
}

int bk_choose(int choice) {
    KernelState& k = gk_state();
    switch (choice) {
    case BK_ON:
        start_journal();
        return choice;
    case BK_OFF:
        k.journal_mode = GK_JOURNAL_SUSPENDED;
        return choice;
    case BK_RESTORE: {
        tw_show(1);
        for (;;) {
            char answer[81];
            tw_read_line(answer, sizeof answer, "\nBackup file = ", TEXT_TRIM_BOTH);
            if (answer[0] == '\0') return 0;
            if (!check_backup_file(answer)) continue;
            if (restore_from(answer)) return choice;
        }
    }
    default:
        return choice;
    }
}

int bk_open_backup(FormField*, intptr_t user) {
    const int* choice = reinterpret_cast<const int*>(user);
    return choice ? bk_choose(*choice) : 0;
}

int bk_backup_form(const char* instance, const float* viewport) {
    std::snprintf(g_backup.instance, sizeof g_backup.instance, "%s", instance && *instance ? instance : "1");
    static const float window[4] = {0, 0, 40, 9};
    Form* form = form_create(gk_new_segment_number(), window, viewport);
    if (!form) return 1;
    form->save_screen = 1;
    KernelState& k = gk_state();
    int old_precision = k.text_precision;
    gk_set_text_precision(1);
    // Characters 0.7 of a unit wide, whatever the viewport's shape.
    double unit_x = (viewport[2] - viewport[0]) / 40.0, unit_y = (viewport[3] - viewport[1]) / 9.0;
    double height = 1.0, width = 0.7 * unit_x / (FONT_WIDTH_RATIO * height * unit_y), spacing = 0.25;
    form_add_label(form, 1, height, width, spacing, 1.5, 6.3, "Continuous backup :");
    form_add_label(form, 1, height, width, spacing, 1.5, 3.8, "Restore from backup file :");
    struct Button {
        float box[4];
        const char* caption;
        int* choice;
    };
    const Button buttons[4] = {{{27, 5.6f, 31.5f, 7.8f}, "YES", &kChoiceOn},
                               {{33, 5.6f, 37.5f, 7.8f}, "NO", &kChoiceOff},
                               {{27, 3.1f, 37.5f, 5.3f}, "FILE", &kChoiceRestore},
                               {{27, 0.6f, 37.5f, 2.8f}, "QUIT", &kChoiceQuit}};
    FormField* restore = nullptr;
    for (const Button& bt : buttons) {
        FormField* f = form_add_field(form, bt.box, 12, 1, 1, height, width, spacing, gk_new_segment_number(),
                                      nullptr, bk_open_backup, reinterpret_cast<intptr_t>(bt.choice));
        double text_width = std::strlen(bt.caption) * (0.7 + spacing) - spacing;
        form_set_field_text(f, (bt.box[0] + bt.box[2] - text_width) / 2, bt.box[1] + 0.6, 0, bt.caption);
        if (bt.choice == &kChoiceRestore) restore = f;
    }
    gk_set_text_precision(old_precision);
    form_show(form, 1, 0, 1);
    int result = 0;
    while (result == 0) {
        // The window's close box is QUIT, also while the restore prompt was asked.
        if (ras_take_close_request()) {
            result = BK_QUIT;
            break;
        }
        // The question is the program's first wait for a command: window tests wait for it.
        ras_note_command_loop();
        int t = -1;
        double x = 0, y = 0;
        int key = gk_request_locator(&t, &x, &y);
        if (key == 0) {
            result = BK_QUIT;   // the input was cancelled: nothing more can be asked
        } else if (key == 'R') {
            result = bk_open_backup(restore, reinterpret_cast<intptr_t>(&kChoiceRestore));
        } else {
            result = form_pick(t, x, y);
            // 0 also comes from an empty answer to the restore prompt: only a pick beside
            // every field is a miss.
            if (result == 0 && !hits_field(form, t, x, y)) tw_print("\nYou missed.", 1);
        }
    }
    form_hide(form);
    form_delete(form);
    return result == BK_QUIT ? 0 : 1;
}

void bk_install_hooks() {
    GkJournalHooks& j = gk_state().journal;
    j.record_locator = record_locator;
    j.record_line = record_line;
    j.record_key = record_key;
    j.replay_locator = replay_locator;
    j.replay_line = replay_line;
    j.replay_key = replay_key;
}
