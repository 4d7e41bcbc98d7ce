// Device file and palette file reading, and opening the workstation of the terminal type.
#include "graphics/gk_device.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cfg.h"
#include "base/elog.h"
#include "base/lgn.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

// Formats one warning into a 200-byte buffer and writes it to the error log. snprintf cuts off a
// long file name rather than overflowing. The caller is the one that skips the line.
void report_colour(const char* what, long value, const std::string& file) {
    char message[200];
    std::snprintf(message, sizeof message, "Colour %s %ld in %s is outside 0-255; line skipped.", what, value,
                  file.c_str());
    elog_write(message);
}

// Lines of a section from the current position up to (not including) the next heading.
bool next_section_line(TextStream* s, char* line, size_t cap) {
    // Gives false at the end of the stream and also at any line starting with '%'. That line is
    // the next section's heading, so every loop that reads a section stops there.
    if (!cfg_read_line(line, cap, s)) return false;
    return line[0] != '%';
}

}  // namespace

int gk_load_palette(const char* terminal_type, const char* program) {
    char palette_name[260];
    // The palette file's name is the terminal type resolved as a logical name.
    lgn_resolve(palette_name, sizeof palette_name, terminal_type, 0);
    TextStream* s = plat_stream_open(palette_name, PLAT_STREAM_READ);
    if (!s) return 0;
    std::string heading = std::string("%") + program + "_PALETTE";
    char line[CFG_LINE];
    line[0] = '\0';
    // Both a missing file and a missing section give 0. Once the section is found the result is 1,
    // even if none of its lines could be used.
    if (!cfg_find_heading(s, line, sizeof line, heading.c_str())) {
        plat_stream_close(s);
        return 0;
    }
    // cfg_find_heading left the first line of the section in line.
    bool have = true;
    while (have) {
        int index = 0;
        float r = 0, g = 0, b = 0;
        // Two line forms are accepted: "index r g b" (for example "5 0.2 0.4 1.0") sets a colour,
        // and "index entry" (for example "5 12") sets a colour-map entry. Any other line ends the
        // section.
        int fields = std::sscanf(line, "%d %f %f %f", &index, &r, &g, &b);
        if (fields == 4) {
            if (index < 0 || index > 255) report_colour("index", index, palette_name);
            else gk_set_colour_representation(terminal_type, index, r, g, b);
        } else if (fields == 2) {
            // With only two fields, the second number was scanned into r. It is rounded, so "5
            // 12.4" gives map entry 12.
            long entry = std::lround(r);
            if (index < 0 || index > 255) report_colour("index", index, palette_name);
            else if (entry < 0 || entry > 255) report_colour("map entry", entry, palette_name);
            else gk_set_colour_representation(terminal_type, index, r, 0.0, -1.0);
        } else {
            break;
        }
        have = next_section_line(s, line, sizeof line);
    }
    plat_stream_close(s);
    return 1;
}

int gk_open_device(char* name, size_t capacity, const char* program, TerminalSettings* settings) {
    if (!name || capacity < 2) return 0;
    // An empty name becomes "device.ini", so that default is what gets looked up.
    if (name[0] == '\0') text_substring(name, capacity, "device.ini", 1, 10);
    std::string opened;
    TextStream* s = lgn_open_config(name, &opened);
    if (!s) {
        plat_console_puts("\nTVK021 Can't find the initialization file: device.ini\n");
        return 0;
    }
    double factor = settings ? settings->window_factor : 1.0;
    // Only a factor in (0, 1] is kept. Anything else, including NaN (which fails both
    // comparisons), falls back to 1.0.
    if (!(factor > 0 && factor <= 1)) factor = 1.0;
    char line[CFG_LINE];
    line[0] = '\0';
    std::string terminal;
    if (cfg_find_heading(s, line, sizeof line, "%TERMINAL")) {
        char type[CFG_LINE] = "";
        double f = 0;
        // The first word is the terminal type and an optional second number is the factor. For
        // example, "FLASH 0.8" gives terminal FLASH and factor 0.8. Without the heading, the
        // terminal stays empty, and so does name.
        int fields = std::sscanf(line, "%81s %lf", type, &f);
        if (fields >= 1) terminal = type;
        if (fields == 2 && f > 0 && f <= 1) factor = f;
    }
    // The terminal type takes the place of the file name, bounded by the caller's buffer.
    text_trim(name, capacity, terminal.c_str(), TEXT_TRIM_BOTH, ' ');
    text_upper(name);
    // The program's section may stand anywhere in the file.
    plat_stream_seek(s, 0);
    std::string heading = std::string("%") + program + "_PALETTE";
    line[0] = '\0';
    if (program && *program && cfg_find_heading(s, line, sizeof line, heading.c_str())) {
        bool found = false;
        // Only lines after a "&COLOUR_MAP" line in the program's section are read. If the next
        // heading or the end of the file comes first, no entries are read.
        for (bool have = true; have; have = next_section_line(s, line, sizeof line)) {
            char trimmed[CFG_LINE];
            text_trim(trimmed, sizeof trimmed, line, TEXT_TRIM_BOTH, ' ');
            if (std::strcmp(trimmed, "&COLOUR_MAP") == 0) {
                found = true;
                break;
            }
        }
        // "WINSIZE f" sets the factor, and "entry colour" sets one table slot. For example, "3 14"
        // makes colours[3] 14. Any other line ends the map.
        while (found && next_section_line(s, line, sizeof line)) {
            double f = 0;
            int entry = 0, colour = 0;
            if (std::sscanf(line, " WINSIZE %lf", &f) == 1) {
                if (f > 0 && f <= 1) factor = f;
            } else if (std::sscanf(line, "%d %d", &entry, &colour) == 2) {
                // Entries outside 0 to GK_COLOUR_TABLE - 1 are skipped without a report.
                if (entry < 0 || entry >= GK_COLOUR_TABLE) continue;
                if (colour < 0 || colour > 255) report_colour("index", colour, opened);
                else if (settings) settings->colours[entry] = static_cast<int16_t>(colour);
            } else {
                break;
            }
        }
    }
    plat_stream_close(s);
    // The last valid factor wins, in this order: first settings, then %TERMINAL, then WINSIZE.
    if (settings) settings->window_factor = factor;
    gk_open_kernel();
    GkOpenArgs args{program, factor, nullptr};
    // If the workstation fails to open, the result is 0 and nothing is activated or inquired.
    if (!gk_open_workstation(name, &args)) return 0;
    gk_activate_workstation(name);
    uint8_t caps[3] = {0, 0, 0};
    gk_inquire_capabilities(&caps[0], &caps[1], &caps[2]);
    if (settings) std::memcpy(settings->capabilities, caps, sizeof caps);
    return 1;
}
