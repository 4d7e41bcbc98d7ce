// Continuous backup: the journal of every input, written as it is made, and its replay.
//
// The journal "bku<instance>.tmp" is a text file (CR LF on disk): the line "BACKUP", then one
// entry per input in the order made:
//   locator   "%d %s %f %f" and a line end: transformation, key, world x and y. A key from
//             '!' to '~' stands as itself; any other key as '#' and its decimal code ("#13"
//             for Enter). A bare '#' is the key '#'.
//   delay     the same with transformation -1, key D and the seconds as x.
//   line      the typed line and a line end.
//   key       the key's byte alone, no line end (it runs on into the next entry).
// Restoring copies the journal the user names into the program's own journal and replays
// it through the input routines; when the replay ends, the journal holds exactly what was
// replayed and recording goes on behind it. The user's file is only read.
#pragma once

#include <cstddef>
#include <cstdint>

struct FormField;
struct PlatStream;

enum : int { BK_ON = -1, BK_OFF = -2, BK_RESTORE = -3, BK_QUIT = -4 };

struct BackupState {
    char instance[16];           // the program's instance number ("1" by default)
    PlatStream* replay;          // the journal while it is replayed
    char replay_name[256];       // the file replayed (the journal, or the user's file when
                                 // no journal could be made)
    long long entry_start;       // offset of the entry last handed to an input routine
};
BackupState& bk_state();
// Closes a replay and forgets the state, for tests (the kernel's journal name stays the
// kernel's).
void bk_reset_for_tests();

// "bku<instance>.tmp" (instance cut to 8 characters; empty means "1").
void bk_journal_name(char* out, size_t cap, const char* instance);

// The start-up question: a form in the viewport (NDC box) offering continuous backup YES or
// NO, a restore from a backup file, and QUIT; the key R asks for the backup file at once.
// 0 when the user chose QUIT, else 1 (backup on, off, or a restore under way).
int bk_backup_form(const char* instance, const float* viewport);
// The call-back of the form's fields; user is the address of an int holding the choice.
// Returns the choice, or 0 when the restore prompt was answered with an empty line.
int bk_open_backup(FormField* field, intptr_t user);

// Carries out a choice without the form (the form's call-back uses it). For BK_RESTORE the
// file name is asked on the dialogue line. Returns the choice or 0 as bk_open_backup does.
int bk_choose(int choice);

// Installs the recording and replay routines into the kernel's journal hooks.
void bk_install_hooks();
