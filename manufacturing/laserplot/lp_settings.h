// Printer settings of the laser plotter: the printer settings file "laserjet.ini" and the
// sheet formats named in it.
//
// The file's first line begins "LASERJET PLOT PARAMETERS"; every further line, trailing
// blanks removed, is a comment ("/*"), empty, or begins with a keyword:
//   #PORTRAIT            default orientation portrait (landscape otherwise)
//   #FONT name           default stroke font
//   #BITMAP_X n          bitmap width in dots        (1 .. LP_BITMAP_MAX)
//   #BITMAP_Y n          bitmap height in dots       (1 .. LP_BITMAP_MAX)
//   #XYCORR r            y correction factor         (above 0, at most LP_XYCORR_MAX)
//   #DPI n               resolution, dots per inch   (1 .. LP_DPI_MAX)
//   #PORT name           printer port
//   #COMPACT             rows sent PackBits-compressed
//   #BAUDRATE n          serial line rate (0 or less: line left as it is)
//   #INIT / #FINISH      blocks of lines up to "#END": the start and end sequences
//   #FORMAT name [PORTRAIT] [font]   a sheet format
//   #FORMAT_INIT         a block: the start sequence of the last #FORMAT
// Block lines: "\n" one byte of value n (0..255), "FF word" a form feed and the word,
// "ESC word" an escape and the word, any other line its characters as they stand. A
// sequence holds at most LP_SEQUENCE_MAX bytes; names at most LP_NAME_MAX characters.
#pragma once

#include <cstdint>
#include <string>

#include "base/bfile.h"
#include "base/ring.h"

constexpr int LP_SEQUENCE_MAX = 1024;
constexpr int LP_NAME_MAX = 80;
constexpr int32_t LP_BITMAP_MAX = 32767;
constexpr int32_t LP_DPI_MAX = 2400;
constexpr double LP_XYCORR_MAX = 10.0;

enum LpOrientation : uint8_t { LP_PORTRAIT = 1, LP_LANDSCAPE = 2 };

// A sheet format: its name as written, orientation, font and own start sequence.
struct PlotSheetFormat : RingNode {
    std::string name;
    LpOrientation orientation;
    std::string font;
    std::string init;          // bytes sent after the start sequence
};

struct LaserSettings {
    int32_t bitmap_x;
    int32_t bitmap_y;
    double xycorr;
    int32_t dpi;
    double dot_mm;             // 25.4 / dpi
    std::string port;
    bool compact;
    int32_t baud;
    LpOrientation orientation;
    std::string font;
    std::string init;          // start sequence
    std::string finish;        // end sequence
    bool init_given;           // the file had an #INIT block
    RingNode* formats;         // PlotSheetFormat records
};

enum LpSettingsResult {
    LP_SETTINGS_READ,          // the file was read
    LP_SETTINGS_DEFAULTS,      // no file: the built-in settings hold
    LP_SETTINGS_BAD,           // the file is refused (the message was written)
};

// The settings of this run.
LaserSettings& lp_settings();
// Back to the built-in settings, the format list emptied (at the start of a run, and for
// tests).
void lp_settings_restore_defaults();

// The built-in start sequence for a resolution: ESC "E", ESC "&l4D", ESC "&l56P",
// ESC "&l55F", ESC "&a346H", ESC "*t<dpi>R", ESC "*r1A".
std::string lp_default_init(int32_t dpi);
// The built-in end sequence: ESC "*rB", ESC "&a1R", form feed.
std::string lp_default_finish();

// Reads "laserjet.ini" from the working directory, else through its logical name. A bad file
// writes its message to out and changes nothing; without an #INIT block the start sequence
// is the built-in one at the file's resolution.
LpSettingsResult lp_read_settings(BufferedFile* out);
// Reads a settings file of the given name (as lp_read_settings does).
LpSettingsResult lp_read_settings_file(const char* name, BufferedFile* out);

// The format of that name; a name not on the list is added with the default orientation
// and font. Null only when memory ran out.
PlotSheetFormat* lp_find_format(const char* name);
