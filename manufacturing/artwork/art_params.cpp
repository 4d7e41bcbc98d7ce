// The artwork parameter table, its file, and the number helpers of pages and outputs.
#include "manufacturing/artwork/art_params.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"

namespace {

// One row's fixed description: the label the page shows, its ArtRowKind and its default.
// art_default_parameters copies each entry into the live table.
struct RowSpec {
    const char* label;
    int kind;
    double deflt;
};

// Yes/no rows hold their answer in the same double as real rows, as 1.0 or 0.0.
constexpr double YES = 1.0;
constexpr double NO = 0.0;

// Indexed by the ArtRow numbers. The order is both the page order and the parameter-file line
// order, so adding or moving an entry shifts every later file line and ArtRow constant. Real
// defaults are inches: 0.039 is 39 board units.
const RowSpec ROW_SPECS[ART_ROWS] = {
    {"Create Track plan file for component side", ART_YES_NO, NO},
    {"Create Track plan file for non-component side", ART_YES_NO, NO},
    {"Reverse non-component track plan (check plot)", ART_YES_NO, NO},
    {"Create Track plan file for internal layer 1", ART_YES_NO, NO},
    {"Create Track plan file for internal layer 2", ART_YES_NO, NO},
    {"Create Track plan file for internal layer 3", ART_YES_NO, NO},
    {"Create Track plan file for internal layer 4", ART_YES_NO, NO},
    {"Create Track plan file for internal layer 5", ART_YES_NO, NO},
    {"Create Track plan file for internal layer 6", ART_YES_NO, NO},
    {"Reverse track plan for internal layers and power planes", ART_YES_NO, NO},
    {"Include board outline in track plans", ART_YES_NO, NO},
    {"Include reference marks in track plans", ART_YES_NO, YES},
    {"Include Inner Board Artwork in track plans", ART_YES_NO, NO},
    {"Plot separate board outline file", ART_YES_NO, NO},
    {"Leave holes of pads open on pen plot", ART_YES_NO, NO},
    {"Leave pad holes in ground planes open", ART_YES_NO, NO},
    {"Rounded track bends", ART_YES_NO, YES},
    {"Thermal break on connected pads", ART_YES_NO, NO},
    {"Cut ring around un-connected pads", ART_YES_NO, NO},
    {"Plot power planes as negative", ART_YES_NO, YES},
    {"Create silkscreen file for component side", ART_YES_NO, NO},
    {"Create silkscreen file for non-component side", ART_YES_NO, NO},
    {"Component outlines on component side only", ART_YES_NO, YES},
    {"Create Solder resist file for component side", ART_YES_NO, NO},
    {"Create Solder resist file for non-component side", ART_YES_NO, NO},
    {"Cover VIAs with solder resist", ART_YES_NO, NO},
    {"Solder resist clearance", ART_REAL, 0.0},
    {"Create Solder paste file for component side", ART_YES_NO, NO},
    {"Create Glue mask file for component side", ART_YES_NO, NO},
    {"Create Glue coordinate file for component side", ART_YES_NO, NO},
    {"Create Solder paste file for non-component side", ART_YES_NO, NO},
    {"Create Glue mask file for non-component side", ART_YES_NO, NO},
    {"Create Glue coordinate file for non-component side", ART_YES_NO, NO},
    {"Glue coordinates in mm", ART_YES_NO, YES},
    {"Diameter of glue spot", ART_REAL, 0.02},
    {"Create Drill plan file for component side", ART_YES_NO, NO},
    {"Create Drill plan file for non-component side", ART_YES_NO, NO},
    {"Plot drill table", ART_YES_NO, YES},
    {"Plot crosses instead of pads in Drill Plan", ART_YES_NO, YES},
    {"Create Hole coordinate file for component side", ART_YES_NO, NO},
    {"Create Hole coordinate file for non-component side", ART_YES_NO, NO},
    {"Hole coordinate file type", ART_YES_NO, YES},
    {"Hole coordinates in mm", ART_YES_NO, YES},
    {"Coordinate files origin same as track plots", ART_YES_NO, YES},
    {"Drill sizes in mm", ART_YES_NO, YES},
    {"Diameter of standard hole for vias", ART_REAL, 0.039},
    {"Diameter of standard land for vias on C and NC side", ART_REAL, 0.056},
    {"Diameter of land for vias on internal layers", ART_REAL, 0.078},
    {"Board margin clearance for voltage layers (ground plane)", ART_REAL, 0.059},
};

// A whole decimal line; false for anything else.
bool parse_integer(const std::string& line, int32_t* out) {
    char buf[32];
    text_trim(buf, sizeof buf, line.c_str(), TEXT_TRIM_BOTH, ' ');
    if (!text_is_number(buf, true)) return false;
    long v = std::strtol(buf, nullptr, 10);
    // Only values that fit a signed 16-bit word are taken. For example, "40000" gives false, and
    // the caller then stops reading drill rows.
    if (v < -32768 || v > 32767) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// A real with nothing but blanks after it. "nan" and "inf" read as numbers here;
// art_length_refusal refuses them with the reason.
constexpr TextRealRules kRealLine{.tail = TEXT_TAIL_BLANKS, .finite = false};

}  // namespace

// For example, layer 4 gives 3 + 4 - 1 = row 6. Layers 0 and 7 are the outer copper layers, whose
// rows come first.
int art_plan_row(int layer) {
    if (layer == 0) return ROW_PLAN_C;
    if (layer == 7) return ROW_PLAN_NC;
    return ROW_PLAN_INNER1 + layer - 1;
}

// This also sets enabled and offered back to true, so a greyed or withheld state set earlier does
// not survive a reset.
void art_default_parameters(ArtworkParameter rows[ART_ROWS]) {
    for (int i = 0; i < ART_ROWS; ++i) {
        rows[i].label = ROW_SPECS[i].label;
        rows[i].kind = ROW_SPECS[i].kind;
        rows[i].deflt = ROW_SPECS[i].deflt;
        rows[i].value = ROW_SPECS[i].deflt;
        rows[i].enabled = true;
        rows[i].offered = true;
    }
}

namespace {

// A line of the parameter file as a message quotes it: trimmed, and cut when long.
std::string quoted_line(const std::string& line) {
    char buf[48];
    text_trim(buf, sizeof buf, line.c_str(), TEXT_TRIM_BOTH, ' ');
    return buf;
}

}  // namespace

int art_parse_parameter_file(const std::string& bytes, ArtworkParameter rows[ART_ROWS],
                             std::vector<ArtPbaDrill>* drills, std::vector<std::string>* refusals) {
    // refusals may be null, and then every message is dropped. The drills pointer, by contrast, is
    // always used.
    auto refuse = [&](const std::string& text) {
        if (refusals) refusals->push_back(text);
    };
    std::vector<std::string> lines = text_split_lines(bytes);
    size_t next = 0;
    int version = 0;
    int v = 0;
    char hash = 0;
    if (!lines.empty() && std::sscanf(lines[0].c_str(), " %c%d", &hash, &v) == 2 && hash == '#') {
        version = v;
        next = 1;
    }
    // The drill list is emptied before any row is read, so an early return leaves it empty.
    drills->clear();
    for (int i = 0; i < ART_ROWS; ++i) {
        // Older files lack these rows. Skipping them keeps the remaining lines aligned; in a
        // version-3 file, row 46 is followed directly by the drill rows.
        if (i == ROW_VIA_LAND_INNER && version < 4) continue;
        if (i == ROW_MARGIN && version < 5) continue;
        // When the file ends early, every later row keeps whatever value the caller put in it, and
        // no drills are read.
        if (next >= lines.size()) return version;
        const std::string& line = lines[next++];
        switch (rows[i].kind) {
            case ART_YES_NO:
                // Only the first character counts, and 'y' or 'Y' means yes. Anything else,
                // including an empty line, means no, so a yes/no row never stops the reading.
                rows[i].value = (!line.empty() && text_upper_char(line[0]) == 'Y') ? 1.0 : 0.0;
                break;
            case ART_CHAR:
                if (line.empty()) return version;
                rows[i].value = static_cast<unsigned char>(line[0]);
                break;
            default: {
                const int number = static_cast<int>(next);   // the 1-based line of this row
                double real = 0;
                // A real row that is no number ends reading. This row, all later rows and the
                // drills keep what they held.
                if (text_parse_real(line.c_str(), kRealLine, &real) != TEXT_NUMBER_OK) {
                    refuse(text_format("line %d: %s \"%s\" is no number; the rows from here keep their defaults.",
                                       number, rows[i].label, quoted_line(line).c_str()));
                    return version;
                }
                // Messages state the limits in inches (millimetre false), whatever the page's
                // display unit.
                const std::string why = art_length_refusal(i, real, false);
                if (!why.empty()) {
                    // The value is refused, not the file: the row keeps its default.
                    refuse(text_format("line %d: %s %s refused (%s); the default %s is kept.", number,
                                       rows[i].label, quoted_line(line).c_str(), why.c_str(),
                                       art_row_value_text(rows[i], i, false).c_str()));
                    break;
                }
                rows[i].value = real + 0.0;   // "-0.000" reads as 0
                break;
            }
        }
    }
    // From version 4 on, each drill takes three lines (size, code, plain). Earlier files have two,
    // and plain stays 0.
    const int fields = version >= 4 ? 3 : 2;
    while (drills->size() < static_cast<size_t>(ART_MAX_DRILLS)) {
        int32_t values[3] = {0, 0, 0};
        for (int f = 0; f < fields; ++f) {
            // A -1 in any field, a line that is no 16-bit integer, or the end of the text ends the
            // list. A partly read drill is not added: a size followed by -1 adds nothing.
            if (next >= lines.size() || !parse_integer(lines[next], &values[f]) || values[f] == -1)
                return version;
            ++next;
        }
        drills->push_back({values[0], values[1], values[2]});
    }
    return version;
}

std::string art_parameter_file_text(const ArtworkParameter rows[ART_ROWS]) {
    char line[64];
    // The current version is always written, so a file written here is read back with rows 47 and
    // 48.
    std::snprintf(line, sizeof line, "#%d\n", ART_PBA_VERSION);
    std::string out = line;
    for (int i = 0; i < ART_ROWS; ++i) {
        switch (rows[i].kind) {
            case ART_YES_NO:
                out += rows[i].value != 0 ? "Y\n" : "N\n";
                break;
            case ART_CHAR:
                out += static_cast<char>(static_cast<int>(rows[i].value));
                out += '\n';
                break;
            default:
                // Formatted whole: a huge value must not lose its line end.
                out += text_format("%5.3f\n", rows[i].value);
                break;
        }
    }
    return out;
}

std::string art_drill_rows_text(const std::vector<ArtPbaDrill>& drills) {
    std::string out;
    char line[64];
    for (const ArtPbaDrill& d : drills) {
        // Each drill takes three lines, the version-4 layout. No -1 line is written here; reading
        // also stops at the end of the text or after 21 drills.
        std::snprintf(line, sizeof line, "%d\n%d\n%d\n", d.size, d.code, d.plain);
        out += line;
    }
    return out;
}

std::string art_row_value_text(const ArtworkParameter& row, int number, bool millimetre) {
    switch (row.kind) {
        case ART_YES_NO:
            if (number == ROW_EXCELLON) return row.value != 0 ? "Excellon" : "Generic ";
            return row.value != 0 ? "Yes" : "No";
        case ART_CHAR:
            return std::string(1, static_cast<char>(static_cast<int>(row.value)));
        default: {
            // "%f" gives six decimals, which are then trimmed. In millimetre mode 0.039 becomes
            // 0.9906, printed "0.990600" and shown as "0.9906".
            std::string text = text_format("%f", millimetre ? row.value * 25.4 : row.value);
            art_trim_number(text.data());
            // art_trim_number ends the text with '\0' inside the std::string's buffer. Building
            // the result from c_str() cuts at that point, so the trimmed zeros do not come back.
            return text.c_str();
        }
    }
}

bool art_parse_length(const char* text, bool millimetre, double* inches) {
    char buf[64];
    // A null text is read as empty, which the n == 0 test below turns into false.
    text_trim(buf, sizeof buf, text ? text : "", TEXT_TRIM_BOTH, ' ');
    size_t n = std::strlen(buf);
    bool inch = !millimetre;
    // A trailing '"', 'I' or 'i' forces inches even in millimetre mode. For example, "1.5i" gives
    // 1.5 inches, while a plain "25.4" in millimetre mode gives 1.0 inch.
    if (n > 0 && (buf[n - 1] == '"' || buf[n - 1] == 'I' || buf[n - 1] == 'i')) {
        buf[--n] = '\0';
        inch = true;
    }
    double v = 0;
    // A suffix alone, such as "i", leaves nothing to parse and gives false.
    if (n == 0 || text_parse_real(buf, kRealLine, &v) != TEXT_NUMBER_OK) return false;
    *inches = inch ? v : v / 25.4;
    return true;
}

std::string art_length_refusal(int row, double inches, bool millimetre) {
    // For example, 0.039 inch becomes 39 units, so the limits below are in board units.
    const double units = inches * 1000.0;
    const bool diameter = row == ROW_GLUE_DIAMETER || row == ROW_VIA_DRILL;
    const bool land = row == ROW_VIA_LAND || row == ROW_VIA_LAND_INNER;
    // A length is a signed 16-bit word of the board; NaN fails every comparison.
    // A diameter must come to one board unit at least (less is no hole and no spot). The
    // hair by which decimal inches miss a whole unit in binary is forgiven at both ends, as
    // the settings' own truncation forgives it, so that what the file holds reads back.
    constexpr double HAIR = 1e-7;
    const double least = diameter ? 1.0 - HAIR : 0.0;
    // For a diameter, 0.001 inch (1 unit) passes and 0.0009 inch (0.9) is refused. A land or
    // clearance of 0 passes, and -0.001 is refused. Infinity exceeds the upper limit.
    const bool usable = units <= ART_MAX_LENGTH_UNITS + HAIR && units >= least;
    if (usable) return "";
    // 32767 units are 32.767 inch, and 32.767 x 25.4 = 832.2818 mm.
    const char* most = millimetre ? "832.2818 mm" : "32.767 inch";
    if (diameter)
        return text_format("a diameter must be at least %s and at most %s", millimetre ? "0.0254 mm" : "0.001 inch",
                           most);
    if (land) return text_format("a land may not be negative or above %s; 0 is the standard land", most);
    return text_format("a clearance may not be negative or above %s", most);
}

double art_mm_value(int32_t units, int decimals) {
    // decimals is held to 0..6, so scale is at most 10^6.
    if (decimals < 0) decimals = 0;
    if (decimals > 6) decimals = 6;
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // units x 0.0254 x 10^decimals = units x 254 x 10^decimals / 10000, exactly.
    const int64_t magnitude = units < 0 ? -static_cast<int64_t>(units) : units;
    // The division truncates. For example, 5 units at 2 decimals give 5 x 254 x 100 / 10000 = 12;
    // the last digit 2 is left alone, so the result is 0.12.
    int64_t n = magnitude * 254 * scale / 10000;
    switch (n % 10) {
        case 9:
        case 4: ++n; break;
        case 1:
        case 6: --n; break;
        default: break;
    }
    double value = static_cast<double>(n) / static_cast<double>(scale);
    // The sign is put back after the arithmetic, so -39 units give exactly -1.00.
    return units < 0 ? -value : value;
}

char* art_trim_number(char* text) {
    // Zeros are stripped only after a point, so "100" keeps them. For example, "0.500000" becomes
    // "0.5" and "2.000000" becomes "2".
    if (std::strchr(text, '.')) {
        size_t n = std::strlen(text);
        while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
        if (n > 0 && text[n - 1] == '.') text[--n] = '\0';
    }
    // This catches text that trims to nothing. For example, ".000" becomes "." and then "", and is
    // written "0".
    if (text[0] == '\0' || std::strcmp(text, ".") == 0) std::strcpy(text, "0");
    return text;
}

namespace {
// Board units are 16-bit words: a typed value beyond them is held at the limit.
double units_in_range(double inches) {
    double v = inches * 1000.0;
    // The negated comparison also catches NaN, which is held at -32767. The lower limit is -32767,
    // not -32768.
    if (!(v > -32767.0)) return -32767.0;
    return v > 32767.0 ? 32767.0 : v;
}
}  // namespace

// lround rounds halves away from zero. For example, 0.0395 inch is 39.5 units and becomes 40.
int32_t art_units_rounded(double inches) {
    return static_cast<int32_t>(std::lround(units_in_range(inches)));
}

int32_t art_units_truncated(double inches) {
    double v = units_in_range(inches);
    // The 1e-6 slack applies toward larger magnitude on each side. For example, 0.039 x 1000 may
    // come out just under 39 and still truncates to 39; -0.039 gives -39.
    return static_cast<int32_t>(v < 0 ? std::ceil(v - 1e-6) : std::floor(v + 1e-6));
}
