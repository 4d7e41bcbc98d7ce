// Board formats: the formats file "<program>.frm" and applying a format to the working store.
//
// The file has two forms, told apart by its first line:
//   record form   "#<record length>", then records: a format starts at a record "%<name>";
//                 the next record holds board width, board height and the grid origin x, y;
//                 then three lists of polylines (board outline, inner board artwork,
//                 reference marks), each polyline a point count c and c x, y pairs, a count
//                 of 0 ending the list. Numbers are blank-separated integers (mils) and may
//                 run on over records. A record "%&" ends the file.
//   text form     the first line names the default format; a section starts at a line "$"
//                 or "%" followed by the format's name; its lines beginning "R" (or "r")
//                 give outline points as x,y pairs of decimal inches separated by commas.
//                 One point alone is the board's width and height and stands for the
//                 rectangle of that size; two or more are the outline's corners, at most 31
//                 of them kept. The board's size is the extent of the points.
// The default format is the first format of a record-form file (its name on the second
// line) or the one a text-form file names on its first line.
//
// Every number is checked: a count, coordinate or size that cannot be read or does not fit
// a board word makes the format unusable, and nothing is applied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"

enum PfileForm : int {
    PFILE_RECORD_FORM = 0,
    PFILE_TEXT_FORM = 1,
};

enum PfileResult : int {
    PFILE_FAILED = 0,
    PFILE_OK = 1,
};

// How a format is applied: to the new board at start-up without questions, or to the
// current board (FORMAT), with the trial questions when the format is smaller.
enum PfileMode : int {
    PFILE_NEW_BOARD = 1,
    PFILE_CURRENT_BOARD = 2,
};

// Why the default format's name could not be had.
enum PfileOpen : int {
    PFILE_OPENED = 0,
    PFILE_CANT_OPEN = 1,   // the file cannot be opened
    PFILE_CANT_READ = 2,   // its first line (or a record form's second) cannot be read
};

// A format read from the file; sizes and points in mils. A text-form format has one closed
// outline polyline and no other drawing.
struct BoardFormat {
    std::string name;
    PfileForm form = PFILE_RECORD_FORM;
    int32_t width = 0;
    int32_t height = 0;
    int32_t grid_origin[2] = {0, 0};
    std::vector<PcbPolyline> outline;
    std::vector<PcbPolyline> inner_artwork;
    std::vector<PcbPolyline> reference_marks;
    // Record form: the number of polylines and coordinates read (header record 2 word 11;
    // no reader uses it).
    int32_t values_read = 0;
};

// The default format's name from the file (blanks around it removed).
PfileOpen pfile_default_format(const char* file, std::string* name);

// Formats listed by pfile_format_names at most.
constexpr int PFILE_MAX_FORMATS = 500;
// The names of the formats of the file in file order (blanks around them removed, at most
// PFILE_MAX_FORMATS). PFILE_CANT_READ also for a record form whose record length cannot be
// read.
PfileOpen pfile_format_names(const char* file, std::vector<std::string>* names);

// Reads the format of that name. PFILE_FAILED when the file cannot be opened or read, the
// format is not in it, or a number of it cannot be read or lies outside a board word;
// a text-form point beyond 32767 mils logs "\n%s  Too big board size (X)" (or
// "(Y)") with the format's name.
PfileResult pfile_load_board_format(const char* file, const char* name, BoardFormat* out);

// The words that the drawing of the format takes in the layout chosen for the store (the
// pairs of the old boards whose first element record is 5, else the counted groups).
int32_t pfile_drawing_words(const WordStore* s, const BoardFormat& f);

// Writes the format into the store: board size and format name into the header, the routing
// area the whole board, for a new board the start of header record 2, the texts "n" and the
// first element record; and the drawing from record 3 on, in the layout the store's first
// element record chooses: bare (x, y) pairs only on a board of the older layout (first
// element at record 5), the counted groups on every other board, where a format of the text
// form is one outline polyline, so that every reader of the board finds it. A board without
// elements takes the drawing whole, its first element record moving behind it when needed; on
// a board with elements a polyline that does not fit is left out with the rest of the drawing
// ("\nNot enough space, part of outline or ref markers may be missing"). The editor keeps the
// new board size and leaves the old-board mode. PFILE_FAILED, with nothing written, when the
// drawing would not fit below the store's last record.
PfileResult pfile_apply_board_format(WordStore* s, const BoardFormat& f, PfileMode mode);

// Reads the named format from the file and applies it to the editor's working store. For
// the current board, a format smaller in width or height asks "Trial format" (yes shows
// its outline and asks "Go ahead and switch format"; no to that leaves the board as it
// was). PFILE_OK, or PFILE_FAILED when the format cannot be had, the trial was refused or
// there is no working store.
PfileResult pfile_read_board_formats(PfileMode mode, const char* file, const char* name);
