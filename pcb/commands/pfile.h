// The design-file commands: FETCH DESIGN, FORMAT and EXIT.
#pragma once

#include <string>
#include <vector>

#include "pcb/board/wordstore.h"
#include "pcb/netlist/dlib.h"

// FETCH DESIGN ("FETCH DESIGN     "; start-up runs it with the item's code -1, which takes the
// design of the hand-over file without asking). Once per run: loads the design library and,
// when "<design>.pcb" exists, the board into a new working store. A board file that cannot
// be read, or that would replace a changed board the user keeps, leaves the board on the
// screen; EXIT then asks before it writes over that file.
void pfile_fetch_design();

// Every labelled pad component, pad group, flat pack and edge connector of the store whose
// label names a part of the netlist places that part (its placed record).
void pfile_place_netlist_parts(WordStore* s, DesignNetlist* net);

// EXIT ("EXIT             "): asks whether to save ("The design is modified, save it?", a no
// confirmed with "Are you sure?"), asks the design name, saves the working store and renames
// it over "<design>.pcb" (the old file stays until the new one replaces it), appends the
// back-annotation block, writes the hand-over file and hands over to the main menu program.
// A failed save or rename is logged and leaves the editor running with its board; a Q typed
// at a question abandons EXIT.
void pfile_exit();

// What pfile_save_board did.
enum PfileSave : int {
    PFILE_BOARD_SAVED = 0,     // "<design>.pcb" holds the board
    PFILE_SAVE_FAILED = 1,     // the working copy could not be written (logged); nothing moved
    PFILE_RENAME_FAILED = 2,   // saved in the working copy, which could not replace the board
                               // file (logged); the old file is as it was
};
// EXIT's save: clears the highlight references, writes the working defaults into the header,
// writes the working store to its file and renames that over "<design>.pcb". Only then is the
// board marked unmodified: a failed save or rename leaves the mark as it was.
PfileSave pfile_save_board(const std::string& design);

// FORMAT ("FORMAT           "): lists the formats of the board-formats file; each format
// picked is applied to the board (with the trial questions when it is smaller); a pick in the
// menus closes the list and runs the item picked; other inputs ring the bell.
void pfile_format();

// The board-formats file: "<program>.frm" of the program's lower-cased name, through the
// logical names.
std::string pfile_formats_file();
