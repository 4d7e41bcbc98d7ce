// Working defaults of the schematic editor and the defaults file that keeps them between
// runs.
//
// The defaults file (".nx") is a text file of five lines (CR LF):
//     DEFAULT VALUES 4
//     Comp.id Comp.type Conn.id Symb.name Auto.alloc Merge Grid Answer snap-x snap-y
//     connection prefix
//     block prefix
//     snap text
// A file whose first line is not "DEFAULT VALUES n" with n of 4 or more, or whose second
// line is not exactly ten integers, changes nothing. Each value is checked on its own and a
// value out of range keeps the one before: ON/OFF values 0 or 1, Merge and Answer 0..2, Grid
// 0 or 1, snap steps 0..32767, prefixes of 1 to 20 characters without blanks or control
// characters. The snap text is always formed from the snap steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum SchMerge : int16_t { SCH_MERGE_NO = 0, SCH_MERGE_YES = 1, SCH_MERGE_QUE = 2 };
enum SchGrid : int16_t { SCH_GRID_FINE = 0, SCH_GRID_COARSE = 1 };
enum SchAnswer : int16_t { SCH_ANSWER_QUE = 0, SCH_ANSWER_NO = 1, SCH_ANSWER_YES = 2 };

constexpr size_t SCH_PREFIX_MAX = 20;
constexpr int SCH_DEFAULTS_VERSION = 4;

struct SchWorkingDefaults {
    int16_t component_identity = 1;   // ON
    int16_t component_type = 1;       // ON
    int16_t connection_identity = 0;  // OFF
    int16_t symbol_name = 1;          // ON
    int16_t auto_allocate = 0;        // OFF
    int16_t merge = SCH_MERGE_NO;
    int16_t grid = SCH_GRID_FINE;
    int16_t answer = SCH_ANSWER_QUE;
    int16_t snap_x = 0;               // row step of the snap grid (0: off)
    int16_t snap_y = 0;               // column step (0: off)
    std::string connection_prefix = "C";
    std::string block_prefix = "IC";
    std::string snap_text = "OFF, OFF";
};

SchWorkingDefaults& sch_defaults();
void sch_defaults_reset();

enum SchDefaultsRead : int {
    SCH_DEFAULTS_READ = 1,
    SCH_DEFAULTS_MISSING = 0,   // the file cannot be opened
    SCH_DEFAULTS_REFUSED = -1,  // first or second line wrong: nothing changed
};

// Reads a defaults file into the working defaults (see above for what is taken), then calls
// the panel-update hook when one is set.
int sch_read_defaults(const char* file_name);
// Writes the working defaults to a file, replacing it only once the new one is complete.
// 1, or 0 when it cannot be written.
int sch_write_defaults(const char* file_name);

// The display form of snap steps: "%d, " or "OFF, ", then "%d" or "OFF".
std::string sch_snap_text(int snap_x, int snap_y);
// True for a prefix the defaults may hold.
bool sch_prefix_ok(const std::string& prefix);

// Called after the defaults were read (the status panel shows Grid and Answer again).
void sch_set_defaults_hook(void (*changed)());
