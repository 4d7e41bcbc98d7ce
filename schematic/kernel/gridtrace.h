// Following the grid map's writes (kernel-internal): the cell writes of gridmap.cpp consult
// this state so that the record of the page's items (gridrecord.cpp) learns which cells each
// item takes, and which cells were written by anything else (the router, a command marking one
// item) since the map was last brought up to date.
#pragma once

#include <cstdint>
#include <vector>

enum class SchGridTraceMode : uint8_t {
    OFF,      // no record of the map: writes are not followed
    TRACK,    // the record holds: every write notes its cell as written outside it
    RECORD,   // an item is entered: its cells are written and noted in `cells`
    PROBE,    // an item's cells are noted in `cells`, nothing is written
    REPLAY,   // items are entered again: only cells flagged in `flags` are written
};

struct SchGridTrace {
    SchGridTraceMode mode = SchGridTraceMode::OFF;
    std::vector<int32_t>* cells = nullptr;   // RECORD, PROBE: where the item's cells go
    std::vector<uint8_t> flags;              // one per cell: written outside the record / to re-enter
    std::vector<int32_t> written;            // the flagged cells, each once
    bool pristine = false;                   // nothing written since the map was cleared or made
};

SchGridTrace& sch_grid_trace();

// The number of a cell of the map: (row - 1) x 4 x words per row + column. The caller has
// checked that the cell lies on the map.
int32_t sch_grid_cell_number(int row, int column);
// The cells a map of the present size numbers (the size of the flags).
int32_t sch_grid_cell_count();

// Sets a cell given by its number to free, without following the write.
void sch_grid_free_cell_number(int32_t number);

// Notes a cell that an item may write depending on what the cell holds (a connection symbol
// goes only on a free cell), so that the item's cells include it whatever the map holds.
void sch_grid_touch(int row, int column);

// An item of the page marked into the map by a command (not by a build or an update): its
// record is looked at again at the next update; one the record does not know (its listing
// was not told) makes the next update a build.
enum class SchGridMarked : uint8_t { PART, CONNECTION, TEXT, POLYLINE };
void sch_grid_item_marked(SchGridMarked what, const void* item);

// The record of the page's items no longer matches the map (the map was cleared, made anew
// or given up): the next update builds the map whole.
void sch_grid_forget_record();
// Frees the record (the map is reset).
void sch_grid_free_record();
