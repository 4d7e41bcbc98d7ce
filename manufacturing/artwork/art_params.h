// The artwork parameters: the 49 rows of the parameter pages, the design's ".pba" file,
// the rules that enable rows and turn answers into generation settings, and the number
// helpers the pages and the outputs share.
//
// Reals are held in inches; board values are board units (1/1000 inch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ArtRowKind : int {
    ART_YES_NO = 0,
    ART_CHAR = 1,
    ART_REAL = 2,
};

constexpr int ART_ROWS = 49;
// The version the parameter file is written with.
constexpr int ART_PBA_VERSION = 5;
// Drill rows the parameter file holds, and drill kinds a board may have.
constexpr int ART_MAX_DRILLS = 21;

// Rows by number (the order of the pages and of the parameter file).
enum ArtRow : int {
    ROW_PLAN_C = 0,
    ROW_PLAN_NC = 1,
    ROW_REVERSE_NC = 2,
    ROW_PLAN_INNER1 = 3,   // rows 3-8: inner layers 1-6
    ROW_REVERSE_INNER = 9,
    ROW_OUTLINE_IN_PLANS = 10,
    ROW_REF_MARKS = 11,
    ROW_INNER_ARTWORK = 12,
    ROW_OUTLINE_FILE = 13,
    ROW_HOLES_OPEN = 14,
    ROW_PLANE_HOLES_OPEN = 15,
    ROW_ROUNDED_BENDS = 16,
    ROW_THERMAL = 17,
    ROW_CUT_RING = 18,
    ROW_PLANES_NEGATIVE = 19,
    ROW_SILK_C = 20,
    ROW_SILK_NC = 21,
    ROW_OUTLINES_C_ONLY = 22,
    ROW_RESIST_C = 23,
    ROW_RESIST_NC = 24,
    ROW_COVER_VIAS = 25,
    ROW_RESIST_CLEARANCE = 26,
    ROW_PASTE_C = 27,
    ROW_GLUE_MASK_C = 28,
    ROW_GLUE_COORDS_C = 29,
    ROW_PASTE_NC = 30,
    ROW_GLUE_MASK_NC = 31,
    ROW_GLUE_COORDS_NC = 32,
    ROW_GLUE_MM = 33,
    ROW_GLUE_DIAMETER = 34,
    ROW_DRILL_PLAN_C = 35,
    ROW_DRILL_PLAN_NC = 36,
    ROW_DRILL_TABLE = 37,
    ROW_CROSSES = 38,
    ROW_HOLES_C = 39,
    ROW_HOLES_NC = 40,
    ROW_EXCELLON = 41,
    ROW_HOLES_MM = 42,
    ROW_SAME_ORIGIN = 43,
    ROW_DRILL_MM = 44,
    ROW_VIA_DRILL = 45,
    ROW_VIA_LAND = 46,
    ROW_VIA_LAND_INNER = 47,
    ROW_MARGIN = 48,
};

struct ArtworkParameter {
    const char* label;
    int kind;            // ArtRowKind
    double deflt;        // 0/1, a character code or inches
    double value;
    bool enabled;        // false: shown greyed, its setting off
    bool offered;        // false: left out of the page logic (a layer without copper)
};

// What the generation pass makes, derived from the rows by art_apply_parameters. Sides are
// indexed 0 (component side) and 1 (non-component side).
struct ArtSettings {
    bool plan[8];                // track plan of copper layer k
    bool reverse_nc;             // the non-component plan seen from the component side
    bool reverse_inner;          // inner-layer and voltage plans mirrored
    bool outline_in_plans;
    bool ref_marks;
    bool inner_artwork;
    bool outline_file;
    bool holes_open;             // pad holes left open (pads not filled)
    bool plane_holes_open;       // pad holes in ground planes left open
    bool rounded_bends;
    bool thermal;
    bool cut_ring;
    bool positive_planes;        // voltage layers plotted positive
    bool silk[2];
    bool outlines_both_sides;
    bool resist[2];
    bool cover_vias;
    int32_t resist_clearance;
    bool paste[2];
    bool glue_mask[2];
    bool glue_coords[2];
    bool glue_mm;
    int32_t glue_diameter;
    bool drill_plan[2];
    bool drill_table;
    bool crosses;
    bool hole_file[2];
    bool excellon;
    bool hole_mm;
    bool same_origin;
    bool drill_mm;
    int32_t via_drill;           // the via drill size (row 45, or the board's pad hole)
    double via_land;             // via land radius, outer layers
    double via_land_inner;       // via land radius, inner layers
    int32_t margin;              // board-margin clearance of voltage layers and outside fills
};

// One drill row of the parameter file.
struct ArtPbaDrill {
    int32_t size;
    int32_t code;     // the category's character code, negated when the size is not plotted
    int32_t plain;
};

// The row of copper layer k's track plan (layer 0 row 0, layer 7 row 1, layers 1-6 rows 3-8).
int art_plan_row(int layer);

// Fills the table with labels, kinds and defaults and sets every value to its default.
void art_default_parameters(ArtworkParameter rows[ART_ROWS]);

// Reads the parameter file's text into the rows (which hold their defaults) and the drill
// rows; returns the file's version (0 when the first line is not "#" and a number, in which
// case that line is read as row 0). Rows 47 and 48 are read only from versions 4 and 5 on;
// drill rows until a -1 or 21 rows, the plain flag from version 4 on. Reading stops at the
// first line that cannot be read; the rows after it keep their defaults. A length that
// art_length_refusal refuses leaves its row at the default and reading goes on. Each
// refused length, and a real row that is no number, adds a message naming the line and the
// row to refusals (when given), e.g. "line 47: Diameter of standard hole for vias -5 refused
// (...); the default 0.039 is kept."
int art_parse_parameter_file(const std::string& bytes, ArtworkParameter rows[ART_ROWS],
                             std::vector<ArtPbaDrill>* drills, std::vector<std::string>* refusals = nullptr);

// The parameter file's text: "#5" and the 49 rows, each line ended by a line feed.
std::string art_parameter_file_text(const ArtworkParameter rows[ART_ROWS]);
// The drill rows' text: size, category code and plain flag, a line each.
std::string art_drill_rows_text(const std::vector<ArtPbaDrill>& drills);

// The value of a row as the pages show it: "Yes"/"No" ("Excellon"/"Generic " for row 41),
// the character, or the real with "%f" trimmed, times 25.4 in millimetre mode.
std::string art_row_value_text(const ArtworkParameter& row, int number, bool millimetre);

// The longest length a row may hold, in board units: the board's signed 16-bit word.
constexpr double ART_MAX_LENGTH_UNITS = 32767.0;

// Why a length (in inches) cannot be taken for real row `row`, as the reason of a message
// with the limits in the display unit; empty when it can. What a board house can use:
// the via hole and the glue spot at least one board unit, via lands and clearances not
// negative (zero clearance is none, a zero land stands for the standard land), nothing
// beyond ART_MAX_LENGTH_UNITS, and no NaN or infinity.
std::string art_length_refusal(int row, double inches, bool millimetre);

// Parses a typed length: a plain number is millimetres in millimetre mode, else inches; a
// trailing '"' or letter I marks inches. False (value unchanged) when it is no number.
bool art_parse_length(const char* text, bool millimetre, double* inches);

// The length of board units in millimetres with the given decimals, by integer arithmetic:
// n = units x 0.0254 x 10^decimals truncated; a last digit of 9 or 4 rounds up by one, of 1
// or 6 down by one; the result is n / 10^decimals (39 units give 1.00, 31 give 0.78).
double art_mm_value(int32_t units, int decimals);

// Removes trailing zeros after a decimal point, then a trailing point; an empty result or
// "." becomes "0". Returns text.
char* art_trim_number(char* text);

// Board units of an inch value times 1000: rounded, or truncated (a value a hair below a
// whole unit through binary fractions still counts as that unit).
int32_t art_units_rounded(double inches);
int32_t art_units_truncated(double inches);
