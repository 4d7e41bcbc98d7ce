// The schematic editor's program-wide state: its arguments and names, the design state, the
// flags that steer the end of the run, and the colour table and views of its screen.
//
// Page geometry, once for the whole editor: the drawing records (texts, polylines, pin
// lines, placements, route points) hold a page point as (row, column) in their x and y
// fields. The page view (view 4) shows the column across and the row upwards, so its world
// point is (column, row). sch_page_to_world and sch_world_to_page are the one exchange,
// made where a record is drawn and where a picked point is taken into a record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/gk_device.h"
#include "schematic/library/libcodec.h"

struct Placement;

// Views (normalisation transformations) of the schematic's screen.
enum SchView : int {
    SCH_VIEW_MENU = 1,
    SCH_VIEW_STATUS = 2,
    SCH_VIEW_ANSWER = 3,
    SCH_VIEW_PAGE = 4,
    SCH_VIEW_XY = 5,
    SCH_VIEW_HELP = 20,
};

// The page area of the screen (NDC), shared by the page view and the help view.
constexpr float SCH_PAGE_VIEWPORT[4] = {0.0f, 0.0f, 0.84375f, 0.59662f};

// Entries of the colour table (TerminalSettings::colours); a device file's "&COLOUR_MAP"
// lines change them ("%d %d": entry, colour index).
enum SchColour : int {
    SCH_COLOUR_DRAWING = 0,      // parts and symbols
    SCH_COLOUR_FORMAT = 1,       // the sheet format's frame and title block
    SCH_COLOUR_CONNECTION = 2,
    SCH_COLOUR_PAGE_TEXT = 3,    // texts and lines of a page
    SCH_COLOUR_GRID = 4,         // the snap grid on a colour display
    SCH_COLOUR_BACKGROUND = 5,
    SCH_COLOUR_MENU_TEXT = 6,
    SCH_COLOUR_MENU_MARK = 7,    // the highlighted item
    SCH_COLOUR_BUSY = 8,
    SCH_COLOUR_HELP_BOX = 9,     // the help strip's "?" boxes
    SCH_COLOUR_PANEL = 10,       // status panel, pan panels and forms: field boxes
    SCH_COLOUR_PANEL_TEXT = 11,
    SCH_COLOUR_YES = 12,
    SCH_COLOUR_NO = 13,
};

enum SchDesignState : int16_t {
    SCH_DESIGN_NEW = 1,
    SCH_DESIGN_FETCHED = 2,      // read by FETCH DESIGN and not changed since
    SCH_DESIGN_MODIFIED = 3,     // set by every command that changes the design
};

enum SchQuit : int16_t {
    SCH_QUIT_RUN = 0,
    SCH_QUIT_LEAVE = 1,          // leave without saving
    SCH_QUIT_SAVE = 2,           // write the design library, then leave
};

constexpr size_t SCH_DEVICE_NAME = 81;   // 80 characters and the terminator
constexpr const char* SCH_VERSION = "2.2.3";

struct SchProgram {
    char device[SCH_DEVICE_NAME];   // device-file name; the terminal type once it is read
    char instance[16];
    char program[64];               // the program of key "N" in "%PROGRAMS"
    char banner[96];                // program name and version
    char design[80];                // LIB_UNSPEC until a design is named
    char saving[80];                // the name EXIT saves under; the design's once it is saved
    char handover[32];              // "def<instance>.tmp"
    int16_t design_state;
    int16_t quit;
    bool save_defaults;             // write the defaults file at the end
    bool pan_by_key;                // key '2' on the page view pans
    bool keep_segments;             // leave the page's segments at the end
    bool symbol_edited;             // a symbol is being edited (the symbol editor sets it)
    Placement* edited_part;      // the part whose symbol is edited (null: none)
    double symbol_snap[2];          // the symbol editor's grid steps across and up (0: none)
    TerminalSettings terminal;
};

SchProgram& sch_program();
// The state a fresh run starts with: instance "1", design LIB_UNSPEC, state new, pan by key
// on, the default colour table.
void sch_program_reset();

// Every command that changes the design calls this (EXIT then asks to save it).
void sch_mark_modified();

// The page view's world point of a page point (row, column), and back.
void sch_page_to_world(double row, double column, double* wx, double* wy);
void sch_world_to_page(double wx, double wy, double* row, double* column);

// The page point of a point of a placed part's symbol given relative to the symbol origin
// (row, column): the column is taken from the other side of the symbol's width when the part
// is mirrored (flag bit value 1), then scaled, turned by the placement's orientation (in
// quarter turns, counter-clockwise as the page view shows it) and moved to the part's grid
// position (grid_x the row, grid_y the column).
void sch_placement_point(const Placement* placement, double row, double column, double* out_row,
                         double* out_column);
