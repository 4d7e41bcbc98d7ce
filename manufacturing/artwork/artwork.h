// The artwork program: turns a board file into its manufacturing files in one pass.
//
// The pass: the board is opened read-only, scanned, the parameter pages and the drill-table
// pages are shown, then every requested output is written: track plans per copper layer
// (voltage-layer plans for whole-plane supplies), screen prints, solder resist and paste,
// glue masks and glue coordinates, drill plans, the drill-table picture, hole coordinate
// files with the drill-table document, and the board outline. Sides are the copper layers
// 0 (component side) and 7 (non-component side); an output of side 7 is seen from that
// side, its x mirrored to board width - x.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "manufacturing/artwork/art_params.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"

// What the board scan found (reset at the start of each pass).
struct ArtScan {
    bool layer_used[8];          // a copper text, track or ground plane lies on the layer
    bool thin_tracks[8];         // a track narrower than 10 units lies on the layer
    bool floating_tracks;        // a track end lies on nothing it is tied to
    bool tracks_on_voltage_layers;
    bool has_planes;
    bool outside_fill;           // a plane filled between its outline and the board outline
    bool flat_packs[2];          // flat packs on the component / non-component side
};

// One distinct drill kind of the board.
struct ArtDrillRow {
    int32_t size;       // hole diameter in board units; 0 stands for the via drill
    int32_t count;      // holes of this size and kind
    int32_t plain;      // 1 for holes without copper land
    int32_t category;   // the category letter, negated when the size is not plotted
};

// A pad tied to a ground plane through its connection words.
struct ArtPlanePad {
    int32_t record;     // the pad's element
    int32_t pad;        // its number
    int32_t plane;      // the plane's record
};

// The key of a pad in ArtState::plane_of_pad.
inline int64_t art_pad_key(int32_t record, int32_t pad) { return static_cast<int64_t>(record) * 65536 + pad; }

// The extent every plot of one view shares (board units).
struct ArtExtent {
    int32_t width;
    int32_t height;
    int32_t shift_x;    // added to board coordinates in the plotted view
    int32_t shift_y;
};

// Shows a message on the program's dialogue line; null writes to stderr.
using ArtMessageHook = void (*)(const char* message);

// How the parameter pages ended.
enum ArtPagesResult : int {
    ART_PAGES_QUIT = 0,
    ART_PAGES_GO = 1,
};

// The pages of the pass; tests replace them. parameter_pages returns an ArtPagesResult;
// drill_pages sets each drill row's category.
struct ArtPageHooks {
    int (*parameter_pages)();
    void (*drill_pages)();
};

struct ArtState {
    // Program.
    std::string terminal_type;
    std::string instance = "1";
    std::string handover_file = "def1.tmp";
    std::string design_name = "<unspec>";
    std::string banner;
    bool quit = false;
    // Board.
    WordStore* store = nullptr;
    PcbHeader header{};
    PcbBoardDrawing drawing;
    std::string format_name;     // header record 2 words 6-10
    int32_t pad_hole = 0;        // the board's default pad hole and land diameters
    int32_t pad_land = 0;
    bool pad1_square = false;
    // Parameters.
    ArtworkParameter rows[ART_ROWS]{};
    int pba_version = 0;
    std::vector<ArtPbaDrill> pba_drills;   // drill rows read from the parameter file
    bool display_mm = false;
    ArtSettings set{};
    // Pass.
    ArtScan scan{};
    std::vector<ArtDrillRow> drills;
    std::vector<ArtPlanePad> plane_pads;
    std::unordered_map<int64_t, int32_t> plane_of_pad;   // art_pad_key -> plane record
    bool drill_table_written = false;
    bool unscaled_reported = false;
    // Hooks.
    ArtMessageHook message = nullptr;
    ArtPageHooks pages{nullptr, nullptr};
};

ArtState& art_state();
// Frees the board and forgets every state (for tests); the hooks are cleared too.
void art_reset_for_tests();
// Shows a message through the hook (formatted as printf does).
void art_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Program (art_main.cpp) -----------------------------------------------------------

// The whole program: arguments device file and instance. Returns the exit code.
int art_main(int argc, char** argv);
// The design question and the board open; sets quit on failure or "quit".
void art_open_board();
// Opens "<design>.pcb" read-only, checks and reads the header, shows the title block.
// False (quit set, "\nIllegal board file." shown) for a board the store or the header
// check refuses; false without a message when the file is missing.
bool art_load_board(const char* design);
// The title block of the dialogue line for the loaded board.
std::string art_title_block();

// ---- Parameters (art_apply.cpp) -------------------------------------------------------

// Builds the table with its defaults and reads "<design>.pba" when it exists.
void art_load_parameters();
// Writes "<design>.pba" with the version line and the 49 rows.
void art_write_parameters();
// Writes "<design>.pba" again: the version line and the 49 rows, then the drill rows of the
// drill table.
void art_write_drill_rows();
// Enables or greys the rows and derives the generation settings from them.
void art_apply_parameters();
// Sets every row to its default.
void art_reset_parameters();

// ---- Pass (art_generate.cpp) -----------------------------------------------------------

// The generation pass over the loaded board.
void art_generate();
// Walks the board once and fills the scan results.
void art_scan_board();
// The plot extent of a view (0 the component side, 7 the non-component side, mirrored).
ArtExtent art_plot_extent(int view);
// Collects the pads tied to ground planes.
void art_collect_plane_pads();

// ---- Drilling (art_drill.cpp) ------------------------------------------------------------

// Builds the drill table from the pad components and vias; false (with a message) when the
// board has more distinct drill kinds than the table holds.
bool art_collect_drill_sizes();
// Gives each row its category from the parameter file's drill rows ('A' + index and
// plotted by default).
void art_default_drill_categories();
// The text of a drill row on the drill-table pages.
std::string art_drill_row_label(const ArtDrillRow& row);
// The hole coordinate file of a side (0 or 7) and the drill-table document.
void art_write_hole_file(int side);
// The drill-table picture (at most once per pass).
void art_drill_table_picture();
// The drill size a row stands for (the via drill for size 0).
int32_t art_drill_size(const ArtDrillRow& row);
