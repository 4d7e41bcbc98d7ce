// Board formats: reading the formats file in its two forms and writing a format into the
// header of the working store.
#include "pcb/editor/pformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/elog.h"
#include "base/num.h"
#include "base/rfile.h"
#include "base/text.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pview.h"
#include "platform/files.h"

namespace {

constexpr int32_t kWordMin = -32768;
constexpr int32_t kWordMax = 32767;
// A polyline's count and its points take 1 + 2c words of the header.
constexpr int32_t kMaxPoints = (kWordMax - 1) / 2;
// A text-form outline keeps this many points before its closing point.
constexpr int kTextOutlinePoints = 31;
// The pair layout of the old boards holds records 3 and 4.
constexpr int kPairPoints = 32;
constexpr int32_t kOldFirstElement = 5;
constexpr int32_t kDrawingRecord = 3;

// The file opened as a text stream with its first line read, or null: *why tells whether it
// could not be opened or not read.
PlatStream* open_first_line(const char* file, std::string* first, PfileOpen* why) {
    PlatStream* s = plat_stream_open(file, PLAT_STREAM_READ);
    if (!s) {
        *why = PFILE_CANT_OPEN;
        return nullptr;
    }
    if (!plat_stream_getline(s, *first)) {
        plat_stream_close(s);
        *why = PFILE_CANT_READ;
        return nullptr;
    }
    *why = PFILE_OPENED;
    return s;
}

// A whole decimal integer within [low, high].
bool parse_integer(const std::string& token, int32_t low, int32_t high, int32_t* out) {
    if (token.size() > 12 || !text_is_number(token.c_str(), true)) return false;
    const long v = std::strtol(token.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// ---- Record form ---------------------------------------------------------------------------

// Blank-separated tokens over the records of one format; the next record beginning with
// '%' ends them.
struct RecordTokens {
    RecordFile* f;
    bool loaded = false;
    int column = 0;

    bool next(std::string* token) {
        for (;;) {
            if (!loaded) {
                if (!rf_read_record(f)) return false;
                if (rf_buffer(f)[0] == '%') return false;
                loaded = true;
                column = 0;
            }
            const char* b = rf_buffer(f);
            const int length = f->length;
            while (column < length && b[column] && text_is_blank_char(b[column], TEXT_BLANKS_SPACE_TAB)) ++column;
            if (column >= length || !b[column]) {
                loaded = false;
                continue;
            }
            const int start = column;
            while (column < length && b[column] && !text_is_blank_char(b[column], TEXT_BLANKS_SPACE_TAB)) ++column;
            token->assign(b + start, static_cast<size_t>(column - start));
            return true;
        }
    }

    bool integer(int32_t low, int32_t high, int32_t* out) {
        std::string token;
        return next(&token) && parse_integer(token, low, high, out);
    }
};

// One list of polylines, ended by a count of 0.
bool read_polylines(RecordTokens& t, std::vector<PcbPolyline>* list, int32_t* values) {
    for (;;) {
        int32_t count;
        if (!t.integer(0, kMaxPoints, &count)) return false;
        if (count == 0) return true;
        PcbPolyline line;
        line.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            PcbPoint p;
            if (!t.integer(kWordMin, kWordMax, &p.x) || !t.integer(kWordMin, kWordMax, &p.y)) return false;
            line.push_back(p);
        }
        list->push_back(std::move(line));
        *values += 1 + 2 * count;
    }
}

// The records of a record-form file, opened and standing behind its first record
// ("#<length>"); null when the record length cannot be read or the file cannot be opened.
RecordFile* open_records(const char* file, const std::string& first_line) {
    int32_t length;
    if (!parse_integer(text_trimmed(first_line.substr(1), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB), 1, RF_MAX_LENGTH, &length)) return nullptr;
    RecordFile* f = rf_new_stream(file);
    if (!f) return nullptr;
    // The descriptor owns the buffer once it is handed to rf_open, opened or not.
    char* buffer = rf_new_buffer(length);
    if (!buffer || !rf_open(f, buffer, length)) {
        rf_free(f);
        return nullptr;
    }
    rf_read_record(f);
    return f;
}

PfileResult load_record_form(const char* file, const std::string& first_line, const char* name, BoardFormat* out) {
    RecordFile* f = open_records(file, first_line);
    if (!f) return PFILE_FAILED;
    bool found = false;
    while (rf_read_record(f)) {
        const char* b = rf_buffer(f);
        if (b[0] != '%') continue;
        if (b[1] == '&') break;
        if (text_trimmed(b + 1, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB) == name) {
            found = true;
            break;
        }
    }
    bool ok = found;
    if (ok) {
        RecordTokens t{f};
        BoardFormat g;
        g.name = name;
        g.form = PFILE_RECORD_FORM;
        ok = t.integer(1, kWordMax, &g.width) && t.integer(1, kWordMax, &g.height) &&
             t.integer(kWordMin, kWordMax, &g.grid_origin[0]) && t.integer(kWordMin, kWordMax, &g.grid_origin[1]) &&
             read_polylines(t, &g.outline, &g.values_read) && read_polylines(t, &g.inner_artwork, &g.values_read) &&
             read_polylines(t, &g.reference_marks, &g.values_read);
        if (ok) *out = std::move(g);
    }
    rf_free(f);
    return ok ? PFILE_OK : PFILE_FAILED;
}

// ---- Text form -----------------------------------------------------------------------------

// Mils of one decimal number of inches; false when it is no number.
bool parse_inches(const std::string& field, double* mils) {
    const std::string s = text_trimmed(field, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB);
    if (s.size() > 20 || !text_is_number(s.c_str(), false)) return false;
    const double inches = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(inches) || std::fabs(inches) > 1.0e6) return false;
    *mils = num_round(inches * 1000.0);
    return true;
}

// The points of an "R" line appended to points; false for a field that cannot be read or a
// point outside a board word (one beyond 32767 mils is logged as too big).
bool read_points(const std::string& rest, const std::string& name, std::vector<PcbPoint>* points) {
    std::vector<double> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = rest.find(',', start);
        double v;
        if (!parse_inches(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &v))
            return false;
        values.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (values.size() % 2 != 0) return false;
    for (size_t i = 0; i < values.size(); i += 2) {
        for (int axis = 0; axis < 2; ++axis) {
            const double v = values[i + axis];
            if (v > kWordMax) {
                char message[160];
                std::snprintf(message, sizeof message, "\n%.60s  Too big board size (%c)", name.c_str(),
                              axis == 0 ? 'X' : 'Y');
                elog_write(message);
                return false;
            }
            if (v < kWordMin) return false;
        }
        points->push_back({static_cast<int32_t>(values[i]), static_cast<int32_t>(values[i + 1])});
    }
    return true;
}

PfileResult load_text_form(PlatStream* s, const char* name, BoardFormat* out) {
    std::string line;
    bool found = false;
    while (plat_stream_getline(s, line)) {
        if (line.empty() || (line[0] != '$' && line[0] != '%')) continue;
        if (line.compare(0, 2, "%&") == 0) break;
        if (text_trimmed(line.substr(1), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB) == name) {
            found = true;
            break;
        }
    }
    if (!found) return PFILE_FAILED;
    std::vector<PcbPoint> points;
    while (plat_stream_getline(s, line)) {
        if (line.empty()) continue;
        if (line[0] == '$' || line[0] == '%') break;
        if (line[0] != 'R' && line[0] != 'r') continue;
        if (!read_points(line.substr(1), name, &points)) return PFILE_FAILED;
    }
    if (points.empty()) return PFILE_FAILED;
    if (points.size() == 1) {
        const PcbPoint c = points[0];
        points = {{0, 0}, {c.x, 0}, {c.x, c.y}, {0, c.y}};
    }
    if (points.size() > static_cast<size_t>(kTextOutlinePoints)) points.resize(kTextOutlinePoints);
    int32_t width = 0, height = 0;
    for (const PcbPoint& p : points) {
        width = std::max(width, p.x);
        height = std::max(height, p.y);
    }
    if (width < 1 || height < 1) return PFILE_FAILED;
    // The closing point, then the outline cleaned of flat and folded corners.
    points.push_back(points[0]);
    std::vector<int32_t> x, y;
    for (const PcbPoint& p : points) {
        x.push_back(p.x);
        y.push_back(p.y);
    }
    int n = static_cast<int>(points.size());
    pgeo_check_outline_corners(x.data(), y.data(), &n);
    pgeo_simplify_vertices(x.data(), y.data(), &n);
    PcbPolyline outline;
    for (int i = 0; i < n; ++i) outline.push_back({x[i], y[i]});
    BoardFormat g;
    g.name = name;
    g.form = PFILE_TEXT_FORM;
    g.width = width;
    g.height = height;
    g.outline.push_back(std::move(outline));
    *out = std::move(g);
    return PFILE_OK;
}

// ---- Applying ------------------------------------------------------------------------------

bool pair_layout(const WordStore* s) { return ws_peek(s, 1, 1) == kOldFirstElement; }

// The first polyline of the outline as the old boards keep it, at most 32 points.
PcbPolyline pair_points(const BoardFormat& f) {
    PcbPolyline p = f.outline.empty() ? PcbPolyline{} : f.outline[0];
    if (p.size() > static_cast<size_t>(kPairPoints)) p.resize(kPairPoints);
    return p;
}

const std::vector<PcbPolyline>* group(const BoardFormat& f, int g) {
    return g == 0 ? &f.outline : g == 1 ? &f.inner_artwork : &f.reference_marks;
}

void put_polyline(WordStore* s, const PcbPolyline& line, bool negate) {
    const int32_t count = static_cast<int32_t>(line.size());
    ws_put_word(s, negate ? -count : count);
    for (const PcbPoint& p : line) {
        ws_put_word(s, p.x);
        ws_put_word(s, p.y);
    }
}

// Writes the drawing from record 3 word 0; returns the words written.
int32_t write_drawing(WordStore* s, const BoardFormat& f, int32_t room, bool with_elements) {
    ws_seek(s, kDrawingRecord, 0);
    if (pair_layout(s)) {
        const PcbPolyline p = pair_points(f);
        for (const PcbPoint& q : p) {
            ws_put_word(s, q.x);
            ws_put_word(s, q.y);
        }
        return 2 * static_cast<int32_t>(p.size());
    }
    int32_t written = 0;
    bool cut = false;
    for (int g = 0; g < 3 && !cut; ++g) {
        for (const PcbPolyline& line : *group(f, g)) {
            const int32_t need = 1 + 2 * static_cast<int32_t>(line.size());
            // Room for the polyline and the word that closes its group.
            if (with_elements && written + need + 1 > room) {
                cut = true;
                break;
            }
            put_polyline(s, line, g == 2);
            written += need;
        }
        if (written < room || !with_elements) {
            ws_put_word(s, 0);
            ++written;
        }
    }
    if (cut) pui_message("\nNot enough space, part of outline or ref markers may be missing", 0);
    return written;
}

// Zero words from the current position up to (not including) record `end`.
void zero_up_to(WordStore* s, int32_t written, int32_t end) {
    const int32_t total = (end - kDrawingRecord) * WS_RECORD_WORDS;
    if (written < total) pcb_put_zero_words(s, total - written);
}

// The trial of a smaller format: its outline in a marker segment of the drawing view.
void draw_trial(const BoardFormat& f) {
    const int saved = gk_state().current_transformation ? gk_state().current_transformation->number : 0;
    pui_select_view(PCB_VIEW_DRAWING);
    pgeo_drop_segment(PCB_SEG_FORMAT_TRIAL);
    gk_create_segment(PCB_SEG_FORMAT_TRIAL);
    gk_set_segment_mode(PCB_SEG_FORMAT_TRIAL, 0);
    gk_set_line_colour(PCB_COLOUR_HIGHLIGHT);
    for (const PcbPolyline& line : f.outline) {
        std::vector<float> xy;
        for (const PcbPoint& p : line) {
            xy.push_back(static_cast<float>(p.x));
            xy.push_back(static_cast<float>(p.y));
        }
        if (xy.size() >= 4) gk_polyline(static_cast<int>(xy.size() / 2), xy.data());
    }
    gk_close_segment();
    pui_select_view(saved);
}

// The trial questions; false when the user refused the switch, or ended the first question
// (Q, or a close of the window) without answering it.
bool trial_accepted(const BoardFormat& f) {
    if (!pui_ask_yes_no_here("Trial format")) {
        const EditorState& e = pcb_editor();
        return !(e.quit || e.abort);
    }
    draw_trial(f);
    const bool go = pui_ask_yes_no_here("Go ahead and switch format") != 0;
    pgeo_drop_segment(PCB_SEG_FORMAT_TRIAL);
    return go;
}

}  // namespace

PfileOpen pfile_default_format(const char* file, std::string* name) {
    std::string line;
    PfileOpen r;
    PlatStream* s = open_first_line(file, &line, &r);
    if (!s) return r;
    if (line.empty() || line[0] != '#') {
        *name = text_trimmed(line, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB);
    } else if (plat_stream_getline(s, line)) {
        *name = text_trimmed(line.empty() ? line : line.substr(1), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB);
    } else {
        r = PFILE_CANT_READ;
    }
    plat_stream_close(s);
    return r;
}

PfileOpen pfile_format_names(const char* file, std::vector<std::string>* names) {
    names->clear();
    std::string first;
    PfileOpen r;
    PlatStream* s = open_first_line(file, &first, &r);
    if (!s) return r;
    auto add = [&](const std::string& line) {
        if (static_cast<int>(names->size()) < PFILE_MAX_FORMATS) names->push_back(text_trimmed(line.substr(1), TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB));
    };
    if (first.empty() || first[0] != '#') {
        std::string line;
        while (plat_stream_getline(s, line)) {
            if (line.empty() || (line[0] != '$' && line[0] != '%')) continue;
            if (line.compare(0, 2, "%&") == 0) break;
            add(line);
        }
        plat_stream_close(s);
        return PFILE_OPENED;
    }
    plat_stream_close(s);
    RecordFile* f = open_records(file, first);
    if (!f) return PFILE_CANT_READ;
    while (rf_read_record(f)) {
        const std::string record = rf_buffer(f);
        if (record.empty() || record[0] != '%') continue;
        if (record.compare(0, 2, "%&") == 0) break;
        add(record);
    }
    rf_free(f);
    return PFILE_OPENED;
}

PfileResult pfile_load_board_format(const char* file, const char* name, BoardFormat* out) {
    if (!file || !name || !out) return PFILE_FAILED;
    std::string first;
    PfileOpen why;
    PlatStream* s = open_first_line(file, &first, &why);
    if (!s) return PFILE_FAILED;
    if (!first.empty() && first[0] == '#') {
        plat_stream_close(s);
        return load_record_form(file, first, name, out);
    }
    const PfileResult r = load_text_form(s, name, out);
    plat_stream_close(s);
    return r;
}

int32_t pfile_drawing_words(const WordStore* s, const BoardFormat& f) {
    if (pair_layout(s)) return 2 * static_cast<int32_t>(pair_points(f).size());
    int32_t words = 3;
    for (int g = 0; g < 3; ++g)
        for (const PcbPolyline& line : *group(f, g)) words += 1 + 2 * static_cast<int32_t>(line.size());
    return words;
}

PfileResult pfile_apply_board_format(WordStore* s, const BoardFormat& f, PfileMode mode) {
    if (!s) return PFILE_FAILED;
    // Record 1 word 1: the first element, or the end record of a board without elements.
    const int32_t first = ws_peek(s, 1, 1);
    if (first < kOldFirstElement || first >= WS_MAX_RECORD) return PFILE_FAILED;
    const bool with_elements = pcb_first_element(s) != 0;
    const int32_t words = pfile_drawing_words(s, f);
    const int32_t room = (first - kDrawingRecord) * WS_RECORD_WORDS;
    int32_t new_first = first;
    if (!with_elements && !pair_layout(s) && words > room) new_first = words / WS_RECORD_WORDS + 4;
    // The end record behind the drawing must stay a record of the store.
    if (new_first >= WS_MAX_RECORD) return PFILE_FAILED;

    // Header record 2: the format's size, name and grid origin.
    if (mode == PFILE_NEW_BOARD) {
        ws_seek(s, 2, 0);
        for (int32_t v : {1, 0, 0, 0}) ws_put_word(s, v);
    }
    ws_seek(s, 2, 4);
    ws_put_word(s, f.width);
    ws_put_word(s, f.height);
    ws_put_text(s, 2, PCB_RECORD2_TEXTS[0].word, f.name.c_str(), PCB_RECORD2_TEXTS[0].capacity);
    // Word 11: the index of the last outline point where the outline is kept as pairs (the
    // readers of those boards count the points by it), else the values read.
    ws_seek(s, 2, 11);
    const int32_t pairs = static_cast<int32_t>(pair_points(f).size());
    const int32_t last_point = pairs > 0 ? pairs - 1 : 0;
    ws_put_word(s, f.form == PFILE_TEXT_FORM || pair_layout(s) ? last_point : std::min(f.values_read, kWordMax));
    ws_put_word(s, 0);
    ws_put_word(s, 5);
    ws_put_word(s, f.grid_origin[0]);
    ws_put_word(s, f.grid_origin[1]);
    if (mode == PFILE_NEW_BOARD) pcb_put_zero_words(s, 16);

    // The drawing, the rest of the header zero; a board without elements keeps its end
    // record behind the drawing.
    const int32_t written = write_drawing(s, f, with_elements ? room : words, with_elements);
    zero_up_to(s, written, new_first);
    if (new_first != first) {
        pcb_put_zero_words(s, WS_RECORD_WORDS);   // the end record
        s->first_element_record = new_first;
    }

    if (mode == PFILE_NEW_BOARD) {
        ws_put_text(s, 1, PCB_RECORD1_TEXTS[0].word, "n", PCB_RECORD1_TEXTS[0].capacity);
        ws_put_text(s, 2, PCB_RECORD2_TEXTS[1].word, "n", PCB_RECORD2_TEXTS[1].capacity);
        ws_put_text(s, 1, PCB_RECORD1_TEXTS[1].word, "n", PCB_RECORD1_TEXTS[1].capacity);
    }
    if (mode == PFILE_NEW_BOARD || new_first != first) {
        ws_seek(s, 1, 1);
        ws_put_word(s, new_first);
        pcb_forget_chain_end(s);
    }
    ws_seek(s, 1, 4);
    ws_put_word(s, f.width);
    ws_put_word(s, f.height);
    ws_seek(s, 2, 22);
    for (int32_t v : {0, 0, f.width, f.height}) ws_put_word(s, v);

    EditorState& e = pcb_editor();
    if (e.work_store == s) {
        e.board_width = f.width;
        e.board_height = f.height;
        e.grid_origin[0] = f.grid_origin[0];
        e.grid_origin[1] = f.grid_origin[1];
    }
    if (e.old_board_mode == 2) e.old_board_mode = 0;
    return PFILE_OK;
}

PfileResult pfile_read_board_formats(PfileMode mode, const char* file, const char* name) {
    EditorState& e = pcb_editor();
    if (!e.work_store) return PFILE_FAILED;
    BoardFormat f;
    if (pfile_load_board_format(file, name, &f) != PFILE_OK) return PFILE_FAILED;
    if (mode == PFILE_CURRENT_BOARD && (f.width < e.board_width || f.height < e.board_height) && !trial_accepted(f))
        return PFILE_FAILED;
    return pfile_apply_board_format(e.work_store, f, mode);
}
