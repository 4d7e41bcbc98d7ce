// The routing grid map: one 4-bit code per grid cell of the current page's format, telling
// the router what occupies the cell (0 free, 15 an obstacle; the router's own codes lie in
// between).
//
// Cells are packed four to a 16-bit word: a row of the map holds the C + 1 cells of columns
// 0..C in (C + 4) / 4 words, the cell of column c in word c / 4 at nibble c mod 4 (nibble 0
// the low bits); row r (1..R) starts at word (r - 1) x words per row. Cell (r, c) is the unit
// square of the page whose lower corner is the page point (row r, column c).
//
// The map's block is given up to the memory manager when the heap runs out (the router then
// has no map and commands route by hand), except while a walk over the map is under way: a
// SchGridWalk held by the walking code keeps the block.
#pragma once

#include <cstdint>
#include <string>

struct Page;
struct SheetFormat;
struct Text;
struct Polyline;
struct Placement;
struct Connection;
struct RouteLeg;

constexpr int SCH_CELL_FREE = 0;
constexpr int SCH_CELL_SYMBOL = 2;       // a connection symbol drawn at a pin
constexpr int SCH_CELL_JUNCTION = 4;     // a corner or end made on an existing wire
constexpr int SCH_CELL_CORNER = 5;       // a corner or end of a wire made on a free cell
constexpr int SCH_CELL_HORIZONTAL = 6;   // a wire along a row
constexpr int SCH_CELL_CROSSING = 7;     // a wire along a row crossing one along a column
constexpr int SCH_CELL_VERTICAL = 8;     // a wire along a column
constexpr int SCH_CELL_PINS = 9;         // two pins of one connection meet
constexpr int SCH_CELL_NO_CROSS = 14;    // a wire cell that may not be crossed
constexpr int SCH_CELL_OBSTACLE = 15;

struct RoutingGrid {
    uint16_t* words;          // null: no map
    int32_t rows;             // R
    int32_t columns;          // C
    int32_t words_per_row;
    int32_t last_word;        // index of the last word of the block
    int16_t* bands;           // one entry per band of B columns (0: a trunk may run there)
    int32_t band_count;
    int walkers;              // walks under way (the block is kept while any runs)
    bool given_up;            // the block went to the memory manager; the note is pending
};

RoutingGrid& sch_grid();
// Frees the map and forgets it (tests; the end of a run).
void sch_grid_reset();

// Makes a map for a format's R, C and band width, reusing the present one when R and the
// words per row are the same (its column table then made anew when C / B + 1 differs). 1 when
// a map is there, 0 when it could not be allocated (there
// is then no map).
int sch_grid_allocate(int rows, int columns, int band_width);

// The whole grid unit under a page coordinate (rounded down), held within a little beyond the
// largest map, so that values far off the page or not numbers (files may hold any) convert
// safely: the row or column of the cell of a point.
int sch_grid_unit(double v);

// The code of a cell, read only (routes are checked cell by cell with it); cells outside rows
// 1..R and columns 0..C (and every cell without a map) read as obstacles.
int sch_grid_cell(int row, int column);
// Sets a cell to a code; writes outside the map are dropped.
void sch_grid_set_cell(int row, int column, int code);
// Sets every cell of a block of rows and columns (clipped to the map) to a code.
void sch_grid_set_box(int row1, int column1, int row2, int column2, int code);

// Every cell and every band entry to 0 (nothing without a map).
void sch_clear_routing_grid();
// Closes the format's area blocks (code 15); rows not above 0 are skipped, rows beyond R and
// columns beyond C are left out.
void sch_mark_format_areas(const SheetFormat* format);
// Marks (or with add 0 clears) the grid box of a text or polyline given in page points.
void sch_mark_item_in_grid(const Text* text, const Polyline* polyline, int code, int add);
// Marks (or clears) the body, pin lines and texts of a placed part at a grid position.
void sch_mark_part_in_grid(const Placement* placement, int grid_x, int grid_y, int add);
// Marks a connection's route in the map (the connection must lie on the current page): each
// line along a row turns free cells into 6 and cells of a wire along a column into 7, each line
// along a column turns free cells into 8 and cells of a wire along a row into 7; the corners
// and the ends of each leg that do not lie at a pin become 5 on a free cell and 4 on a wire.
// Dotted legs (line type 3: pairs left unrouted) and slanted lines mark nothing. A signal drawn
// with connection symbols has no wires: the free end cells of its pins on the page become 2.
// With remove set the connection is taken out again: the map becomes what entering the page
// anew without it gives (sch_refresh_routing_grid_without), so every cell gets back the value it
// would have without the connection.
void sch_mark_connection_in_grid(const Connection* connection, int remove);
// Marks one leg of a connection of the current page as sch_mark_connection_in_grid marks each
// of its legs (a route rebuilt leg by leg enters each new leg before the next is walked).
void sch_mark_leg_in_grid(const Connection* connection, const RouteLeg* leg);
// Enters the current page into a cleared map: its placed parts, its connections' routes, its
// texts and polylines, and its format's texts (except page-numbered ones) and polylines. On a
// map cleared (or made) just before, the build also keeps a record of the cells each item
// takes, which sch_refresh_routing_grid works from.
void sch_build_routing_grid();
// Brings the map to exactly what sch_clear_routing_grid and sch_build_routing_grid would leave,
// entering again only the cells of what changed: items of the page added, taken away, changed
// or entered in another order since the last build or refresh, and cells written meanwhile by
// anything else (the router, a command marking one item). A cell's code depends only on the
// items over it, entered in page order, so those are entered again over the changed cells
// alone. Without a record (the map was cleared, made anew or given up since, or the page or
// its format changed) the map is cleared and built whole. The column table is cleared, as a
// clear does.
void sch_refresh_routing_grid();
// How sch_refresh_routing_grid brings the map up to date: from the record of the last build
// and the changes the database told of since (the default), or by clearing and building it
// whole every time (the two give the same map; tests compare them), or as the default and
// then checking every item of the page against the record (tests: a change the database did
// not tell of is named). sch_grid_reset returns to the default.
enum SchGridUpdate { SCH_GRID_UPDATE_CHANGED, SCH_GRID_UPDATE_WHOLE, SCH_GRID_UPDATE_CHECKED };
void sch_grid_set_update(SchGridUpdate update);
// The changes the checked update found untold since the last call, a line each ("changed
// part", "unrecorded connection", "out of place part", "recorded but gone"), and the stale
// links sdb_stale_links names on the page; taking them clears them.
std::string sch_grid_take_untold_changes();
// sch_refresh_routing_grid as though the connection were not on the page (taking a connection
// out of the map; the router then enters its new route).
void sch_refresh_routing_grid_without(const Connection* connection);

// The low-memory handler registered at start-up: gives up the map's block unless a walk is
// under way. 1 when it released memory.
int sch_grid_low_memory();
// The note to show once the map was given up ("\nNOTE! Can't autoroute. Not enough memory"),
// or null; taking it clears it.
const char* sch_grid_take_note();

// Held while code walks the map, so that the block is not given up under it.
struct SchGridWalk {
    SchGridWalk();
    ~SchGridWalk();
    SchGridWalk(const SchGridWalk&) = delete;
    SchGridWalk& operator=(const SchGridWalk&) = delete;
};
