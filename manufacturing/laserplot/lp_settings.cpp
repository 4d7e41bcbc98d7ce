// Printer settings of the laser plotter: the settings file reader and the sheet formats.

#include "manufacturing/laserplot/lp_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/cfg.h"
#include "base/lgn.h"
#include "base/mem.h"
#include "base/text.h"
#include "utilities/console/text_dialogue.h"

namespace {

// The one settings object, given its defaults on the first lp_settings call.
LaserSettings g_settings;
bool g_initialised = false;

const char* const SETTINGS_NAME = "laserjet.ini";
const char* const FIRST_LINE = "LASERJET PLOT PARAMETERS";
constexpr char ESC = 27;
constexpr char FF = 12;
// A settings line longer than this cannot be a valid one.
constexpr size_t LINE_MAX_BYTES = 4096;

// Unlinks and deletes every format on the ring but keeps the ring head itself; callers that drop
// the head dispose of it afterwards.
void free_formats(LaserSettings& s) {
    if (!s.formats) return;
    ring_for_each<PlotSheetFormat>(s.formats, [](PlotSheetFormat* f) {
        ring_unlink(f);
        mem_delete(f);
    });
}

// dot_mm is kept equal to 25.4 / dpi, and init is built for the same 150 dpi; init_given false
// lets a file without #INIT get an init for its own DPI. The formats ring is left as it is.
void set_defaults(LaserSettings& s) {
    s.bitmap_x = 1550;
    s.bitmap_y = 1096;
    s.xycorr = 1.0;
    s.dpi = 150;
    s.dot_mm = 25.4 / 150;
    s.port = "COM2";
    s.compact = false;
    s.baud = -1;
    s.orientation = LP_LANDSCAPE;
    s.font.clear();
    s.init = lp_default_init(150);
    s.finish = lp_default_finish();
    s.init_given = false;
}

// A prefix test, so the order of tests matters wherever one keyword begins another, as #PORT and
// #PORTRAIT, or #FORMAT and #FORMAT_INIT.
bool starts_with(const std::string& line, const char* keyword) {
    return line.compare(0, std::strlen(keyword), keyword) == 0;
}

// The blank-separated words of a text.
int split_words(const std::string& text, std::string* words, int max) {
    // Stops after max words and ignores the rest; a caller that must refuse extra words asks for
    // one more than it allows.
    int n = 0;
    size_t i = 0;
    while (i < text.size() && n < max) {
        while (i < text.size() && text_is_blank_char(text[i], TEXT_BLANKS_SPACE_TAB)) ++i;
        if (i >= text.size()) break;
        size_t start = i;
        while (i < text.size() && !text_is_blank_char(text[i], TEXT_BLANKS_SPACE_TAB)) ++i;
        words[n++] = text.substr(start, i - start);
    }
    return n;
}

// A whole decimal number (sign allowed, blanks around it) within lo..hi.
bool parse_long(const std::string& text, long lo, long hi, long* value) {
    std::string t = text_trimmed(text, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB);
    if (t.empty()) return false;
    // errno catches an out-of-range value and the end check refuses trailing text, so " -5 "
    // passes and "12x" fails.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *value = v;
    return true;
}

bool parse_positive_real(const std::string& text, double hi, double* value) {
    std::string t = text_trimmed(text, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB);
    if (t.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // !(v > 0.0) also refuses NaN, since every comparison with NaN is false.
    if (*end != '\0' || !(v > 0.0) || v > hi) return false;
    *value = v;
    return true;
}

// The next line of the file without its line end and trailing blanks. False at the end.
bool next_line(TextStream* s, std::string* line, bool* too_long) {
    // too_long is judged on the raw line, before trailing blanks and a carriage return are cut, so
    // CRLF files read like LF files.
    if (!plat_stream_getline(s, *line)) return false;
    *too_long = line->size() > LINE_MAX_BYTES;
    size_t n = line->size();
    while (n > 0 && (text_is_blank_char((*line)[n - 1], TEXT_BLANKS_SPACE_TAB) || (*line)[n - 1] == '\r')) --n;
    line->resize(n);
    return true;
}

bool is_comment(const std::string& line) { return line.compare(0, 2, "/*") == 0; }

// The bytes of one block line; false for a line that gives no valid bytes.
bool block_line_bytes(const std::string& line, std::string* bytes) {
    // A backslash line is one byte given in decimal 0..255: the line \27 gives byte 27.
    if (!line.empty() && line[0] == '\\') {
        long v;
        if (!parse_long(line.substr(1), 0, 255, &v)) return false;
        bytes->assign(1, static_cast<char>(v));
        return true;
    }
    // A line starting FF or ESC gives that control byte followed by the first blank-separated word
    // after the keyword; later words are dropped, so ESC &l1O gives ESC then &l1O. Any other line
    // is taken byte for byte.
    for (const auto& [word, code] : {std::pair<const char*, char>{"FF", FF}, {"ESC", ESC}}) {
        if (!starts_with(line, word)) continue;
        std::string rest[1];
        int n = split_words(line.substr(std::strlen(word)), rest, 1);
        bytes->assign(1, code);
        if (n == 1) *bytes += rest[0];
        return true;
    }
    *bytes = line;
    return true;
}

enum BlockResult { BLOCK_DONE, BLOCK_UNENDED, BLOCK_BAD };

// Reads block lines up to "#END" into the sequence.
BlockResult read_block(TextStream* s, std::string* sequence) {
    std::string line, bytes, result;
    bool too_long;
    while (next_line(s, &line, &too_long)) {
        if (too_long) return BLOCK_BAD;
        // #END is tested before comments, and the sequence is stored only here, so a block that
        // fails leaves its target unchanged.
        if (starts_with(line, "#END")) {
            *sequence = result;
            return BLOCK_DONE;
        }
        if (is_comment(line)) continue;
        if (!block_line_bytes(line, &bytes)) return BLOCK_BAD;
        // The whole block, not each line, is held to LP_SEQUENCE_MAX bytes.
        if (result.size() + bytes.size() > static_cast<size_t>(LP_SEQUENCE_MAX)) return BLOCK_BAD;
        result += bytes;
    }
    return BLOCK_UNENDED;
}

PlotSheetFormat* add_format(LaserSettings& s, const std::string& name, LpOrientation orientation,
                            const std::string& font) {
    // The ring head is made with the first format; each new format goes before the head, after the
    // formats already there. Null comes back when either allocation fails.
    if (!s.formats) s.formats = ring_new();
    if (!s.formats) return nullptr;
    PlotSheetFormat* f = mem_new<PlotSheetFormat>();
    if (!f) return nullptr;
    f->name = name;
    f->orientation = orientation;
    f->font = font;
    ring_insert_before(f, s.formats);
    return f;
}

void say(BufferedFile* out, const std::string& text) { txt_puts(out, text.c_str()); }

// Reads the lines after the first into s. On a refusal the message is written and false
// comes back.
bool read_body(TextStream* in, const std::string& file, LaserSettings& s, BufferedFile* out) {
    // last_format is the latest #FORMAT, which a following #FORMAT_INIT fills in; a #FORMAT_INIT
    // before any #FORMAT refuses the file.
    PlotSheetFormat* last_format = nullptr;
    std::string line;
    bool too_long;
    while (next_line(in, &line, &too_long)) {
        // Blank lines and comments are passed over, but an over-long line is refused even when it
        // is a comment.
        if (line.empty() || (!too_long && is_comment(line))) continue;
        bool ok = !too_long;
        long n = 0;
        if (!ok) {
        } else if (starts_with(line, "#PORTRAIT")) {
            // Reached for #PORTRAIT lines only because this test comes before #PORT, which it
            // begins with.
            s.orientation = LP_PORTRAIT;
        } else if (starts_with(line, "#FONT")) {
            s.font = text_trimmed(line.substr(5), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB);
            // An empty #FONT gives an empty font name, which is allowed.
            ok = s.font.size() <= static_cast<size_t>(LP_NAME_MAX);
        } else if (starts_with(line, "#BITMAP_X")) {
            ok = parse_long(line.substr(9), 1, LP_BITMAP_MAX, &n);
            if (ok) s.bitmap_x = static_cast<int32_t>(n);
        } else if (starts_with(line, "#BITMAP_Y")) {
            ok = parse_long(line.substr(9), 1, LP_BITMAP_MAX, &n);
            if (ok) s.bitmap_y = static_cast<int32_t>(n);
        } else if (starts_with(line, "#XYCORR")) {
            ok = parse_positive_real(line.substr(7), LP_XYCORR_MAX, &s.xycorr);
        } else if (starts_with(line, "#DPI")) {
            ok = parse_long(line.substr(4), 1, LP_DPI_MAX, &n);
            if (ok) {
                s.dpi = static_cast<int32_t>(n);
                // dot_mm follows the DPI: #DPI 300 gives 25.4 / 300 = 0.0847 mm.
                s.dot_mm = 25.4 / static_cast<double>(n);
            }
        } else if (starts_with(line, "#PORT")) {
            s.port = text_trimmed(line.substr(5), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB);
            ok = !s.port.empty() && s.port.size() <= static_cast<size_t>(LP_NAME_MAX);
        } else if (starts_with(line, "#COMPACT")) {
            s.compact = true;
        } else if (starts_with(line, "#BAUDRATE")) {
            ok = parse_long(line.substr(9), -32768, 32767, &n);
            if (ok) s.baud = static_cast<int32_t>(n);
        } else if (starts_with(line, "#INIT") || starts_with(line, "#FINISH") ||
                   starts_with(line, "#FORMAT_INIT")) {
            // These tests come before #FORMAT, which #FORMAT_INIT begins with; each reads the
            // lines after it up to #END.
            std::string what;
            std::string* target;
            if (starts_with(line, "#INIT")) {
                what = "INIT";
                target = &s.init;
                s.init_given = true;
            } else if (starts_with(line, "#FINISH")) {
                what = "FINISH";
                target = &s.finish;
            } else {
                what = "FORMAT_INIT";
                if (!last_format) {
                    say(out, "Homeless FORMAT_INIT statement in file " + file + "\n");
                    return false;
                }
                target = &last_format->init;
            }
            // A block without #END, or with a bad line, refuses the whole file.
            if (read_block(in, target) != BLOCK_DONE) {
                say(out, "Syntax error in " + what + " statement in file " + file + "\n");
                return false;
            }
        } else if (starts_with(line, "#FORMAT")) {
            // Only PORTRAIT as the second word changes the orientation; anything else takes the
            // orientation read so far, and a missing font takes the #FONT read so far, so
            // #PORTRAIT and #FONT apply only to formats after them. Four words are asked for so
            // that a fourth is caught.
            std::string words[4];
            int count = split_words(line.substr(7), words, 4);
            ok = count >= 1 && count <= 3;
            for (int i = 0; ok && i < count; ++i) ok = words[i].size() <= static_cast<size_t>(LP_NAME_MAX);
            if (ok) {
                LpOrientation o = count >= 2 && words[1] == "PORTRAIT" ? LP_PORTRAIT : s.orientation;
                last_format = add_format(s, words[0], o, count == 3 ? words[2] : s.font);
                ok = last_format != nullptr;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            // An over-long line is echoed only up to LINE_MAX_BYTES.
            say(out, (too_long ? line.substr(0, LINE_MAX_BYTES) : line) + "\nSyntax error in " + file + "\n");
            return false;
        }
    }
    return true;
}

}  // namespace

LaserSettings& lp_settings() {
    if (!g_initialised) {
        g_initialised = true;
        set_defaults(g_settings);
    }
    return g_settings;
}

// Formats are freed first because set_defaults does not touch them; the empty ring head stays.
void lp_settings_restore_defaults() {
    LaserSettings& s = lp_settings();
    free_formats(s);
    set_defaults(s);
}

std::string lp_default_init(int32_t dpi) {
    std::string e(1, ESC);
    return e + "E" + e + "&l4D" + e + "&l56P" + e + "&l55F" + e + "&a346H" + e + "*t" + std::to_string(dpi) + "R" +
           e + "*r1A";
}

std::string lp_default_finish() {
    std::string e(1, ESC);
    return e + "*rB" + e + "&a1R" + std::string(1, FF);
}

// With no file found the defaults stand; a wrong first line or a refused body writes its message
// and gives LP_SETTINGS_BAD.
LpSettingsResult lp_read_settings_file(const char* name, BufferedFile* out) {
    std::string opened;
    TextStream* in = lgn_open_config(name, &opened);
    if (!in) return LP_SETTINGS_DEFAULTS;
    std::string first;
    bool too_long = false;
    bool has_first = next_line(in, &first, &too_long);
    if (!has_first || !starts_with(first, FIRST_LINE)) {
        plat_stream_close(in);
        say(out, opened + " is not a LASERJET init file.\n(The first line is not: LASERJET PLOT PARAMETERS)\n");
        return LP_SETTINGS_BAD;
    }
    // Read into a copy, so that a refused file changes nothing.
    LaserSettings& s = lp_settings();
    LaserSettings fresh = s;
    // The copy starts with no formats, so the file's formats gather on a ring of their own and the
    // known ring is not touched until the file is accepted.
    fresh.formats = nullptr;
    bool ok = read_body(in, opened, fresh, out);
    plat_stream_close(in);
    if (!ok) {
        free_formats(fresh);
        mem_dispose(fresh.formats);
        return LP_SETTINGS_BAD;
    }
    // Without #INIT the default init is rebuilt for the file's DPI, so #DPI 300 yields *t300R.
    if (!fresh.init_given) fresh.init = lp_default_init(fresh.dpi);
    // The file's formats follow those already known.
    RingNode* old_formats = s.formats;
    // Assigning fresh would drop the known ring, so its pointer is put back before the new formats
    // are moved onto it.
    s = fresh;
    s.formats = old_formats;
    if (fresh.formats) {
        // Each format of the file moves to the end of the known ring; the loop runs until fresh's
        // ring shows no first format. If a ring head cannot be made, the formats left behind are
        // deleted just below.
        while (PlotSheetFormat* f = ring_first_as<PlotSheetFormat>(fresh.formats)) {
            if (!s.formats) s.formats = ring_new();
            if (!s.formats) break;
            ring_insert_before(f, s.formats);
        }
        free_formats(fresh);
        mem_dispose(fresh.formats);
    }
    return LP_SETTINGS_READ;
}

LpSettingsResult lp_read_settings(BufferedFile* out) { return lp_read_settings_file(SETTINGS_NAME, out); }

// Searches by exact name in ring order, ring_first_as on a format giving the next one. An unknown
// name is added with the current orientation and font, so null comes back only when that
// allocation fails.
PlotSheetFormat* lp_find_format(const char* name) {
    LaserSettings& s = lp_settings();
    if (s.formats)
        for (PlotSheetFormat* f = ring_first_as<PlotSheetFormat>(s.formats); f; f = ring_first_as<PlotSheetFormat>(f))
            if (f->name == name) return f;
    return add_format(s, name, s.orientation, s.font);
}
