// Stroke fonts, bitmap fonts and the display's two text routines (see fonts.h).

#include "graphics/fonts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/elog.h"
#include "base/endian.h"
#include "base/lgn.h"
#include "base/mem.h"
#include "base/rfile.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "graphics/gk_display.h"
#include "platform/files.h"
#include "platform/raster/raster.h"

namespace {

// The fixed record length of the softfonts file; the record buffer and every column scan are
// bounded by it.
constexpr int RECORD = 80;
// Caps the point total a font may declare, and so its allocation; any parsed integer above ten
// times this is refused.
constexpr int32_t MAX_FONT_POINTS = 1000000;
constexpr int32_t MAX_COORDINATE = 1000000;

// The built-in glyph: one stroke of 12 points hatching the cell.
const float kBlockPoints[24] = {0, 0,   1, 0,   0, 0.2f, 1, 0.2f, 0, 0.4f, 1, 0.4f,
                                0, 0.6f, 1, 0.6f, 0, 0.8f, 1, 0.8f, 0, 1,    1, 1};
// A single stroke of all 12 points; font_stroke_text_cell makes its buffer at least 12 points so
// that this glyph always fits.
const int16_t kBlockCounts[1] = {12};

std::string softfonts_name() {
    char name[256];
    lgn_resolve(name, sizeof name, "softfonts", 0);
    return name;
}

RecordFile* open_softfonts() {
    // The access qualifier is appended to the resolved name so that the file is opened read-only.
    std::string qualified = softfonts_name() + "/access:ronly";
    RecordFile* f = rf_new_random(qualified.c_str());
    if (!f) return nullptr;
    // The descriptor owns the buffer from the open on, also when the open fails.
    char* buffer = rf_new_buffer(RECORD);
    if (!buffer || !rf_open(f, buffer, RECORD)) {
        rf_free(f);
        return nullptr;
    }
    return f;
}

// Free-format integers across the records of a record file.
struct IntegerReader {
    RecordFile* file;
    int column = RECORD;   // past the record: the next read fetches a record
    // Skips blanks and empty record tails, fetching records as needed, then parses one optionally
    // signed decimal; false at end of file, at a '%' record, on a malformed token or on a value
    // too large.
    bool next(int32_t* value) {
        const char* buf = rf_buffer(file);
        for (;;) {
            while (column < RECORD && buf[column] == ' ') ++column;
            // A NUL ends the useful part of a record just as the record end does.
            if (column < RECORD && buf[column] != '\0') break;
            if (!rf_read_record(file)) return false;
            buf = rf_buffer(file);
            if (buf[0] == '%') return false;   // the next font's data: this one is short
            column = 0;
        }
        int i = column;
        bool negative = false;
        if (buf[i] == '-' || buf[i] == '+') negative = buf[i++] == '-';
        long long v = 0;
        int digits = 0;
        while (i < RECORD && buf[i] >= '0' && buf[i] <= '9') {
            v = v * 10 + (buf[i++] - '0');
            // Checked at each digit, so v cannot overflow: anything above 10,000,000 fails.
            if (v > MAX_FONT_POINTS * 10LL) return false;
            ++digits;
        }
        // A token must end at a blank, a NUL or the record end: "12a" fails rather than yielding
        // 12.
        if (digits == 0 || (i < RECORD && buf[i] != ' ' && buf[i] != '\0')) return false;
        column = i;
        *value = static_cast<int32_t>(negative ? -v : v);
        return true;
    }
};

// Frees the two shared arrays and clears every per-glyph pointer into them, so a font that failed
// half-way looks unloaded and a later ensure_loaded reads it again.
void free_glyphs(StrokeFont* f) {
    mem_dispose(f->points);
    mem_dispose(f->counts);
    for (int g = 0; g < FONT_GLYPHS; ++g) {
        f->strokes[g] = 0;
        f->stroke_points[g] = nullptr;
        f->glyph_points[g] = nullptr;
    }
    f->point_total = 0;
    f->max_stroke_points = 0;
    f->loaded = 0;
}

// Reads the glyph data that begins at the file's current record (a title record that is
// passed over, then the integers). Every count is checked against the totals first given.
bool read_glyphs(StrokeFont* font, RecordFile* f) {
    if (!rf_read_record(f)) return false;
    IntegerReader in{f};
    int32_t total, xs, ys, depth;
    // The header holds the point total and the divisors xs and ys for x and y.
    if (!in.next(&total) || !in.next(&xs) || !in.next(&ys) || !in.next(&depth)) return false;
    // xs and ys divide every coordinate, so each must be at least 1.
    if (total < 0 || total > MAX_FONT_POINTS || xs < 1 || ys < 1) return false;
    // Both arrays get room for total entries (at least one); counts is large enough because
    // strokes are bounded by total in the same way points are.
    font->points = static_cast<float*>(mem_alloc(sizeof(float) * 2 * (total > 0 ? total : 1)));
    font->counts = static_cast<int16_t*>(mem_alloc(sizeof(int16_t) * (total > 0 ? total : 1)));
    if (!font->points || !font->counts) return false;
    int32_t used_points = 0, used_strokes = 0;
    int16_t largest = 0;
    for (int g = 0; g < FONT_GLYPHS; ++g) {
        int32_t strokes;
        // Strokes are bounded by what is left of total, so writes into counts stay in range.
        if (!in.next(&strokes) || strokes < 0 || strokes > total - used_strokes) return false;
        font->strokes[g] = static_cast<int16_t>(strokes);
        // A glyph's pointers aim into the shared arrays at the current fill positions; a glyph
        // with no strokes still gets valid positions.
        font->stroke_points[g] = font->counts + used_strokes;
        font->glyph_points[g] = font->points + 2 * used_points;
        for (int32_t s = 0; s < strokes; ++s) {
            int32_t n;
            // n must fit int16_t for counts and may not exceed the points left, so writes into
            // points stay in range.
            if (!in.next(&n) || n < 1 || n > 32767 || n > total - used_points) return false;
            font->counts[used_strokes++] = static_cast<int16_t>(n);
            if (n > largest) largest = static_cast<int16_t>(n);
            for (int32_t p = 0; p < n; ++p) {
                int32_t x, y;
                if (!in.next(&x) || !in.next(&y)) return false;
                if (x < -MAX_COORDINATE || x > MAX_COORDINATE || y < -MAX_COORDINATE ||
                    y > MAX_COORDINATE)
                    return false;
                // Coordinates are stored as fractions of the cell: with xs = 20, a stored x of 15
                // becomes 0.75.
                font->points[2 * used_points] = static_cast<float>(x) / static_cast<float>(xs);
                font->points[2 * used_points + 1] = static_cast<float>(y) / static_cast<float>(ys);
                ++used_points;
            }
        }
    }
    font->point_total = used_points;
    font->max_stroke_points = largest;
    font->loaded = 1;
    return true;
}

// Reads a font's glyphs when they are not read yet. False when they cannot be read.
bool ensure_loaded(StrokeFont* font) {
    if (font->loaded) return true;
    RecordFile* f = open_softfonts();
    if (!f) return false;
    bool ok = false;
    // Positions the file at the font's entry; only a positive result counts as found.
    int32_t t = rf_find_indexed_record(font->name, f, RF_INDEX_TARGET);
    if (t > 0) ok = read_glyphs(font, f);
    rf_free(f);
    // Any failure leaves the font unloaded with nothing allocated, so its next use tries again
    // from the start.
    if (!ok) free_glyphs(font);
    return ok;
}

void make_current(StrokeFont* font) {
    KernelState& k = gk_state();
    k.font = font->number;
    // The workstation's font byte keeps its top bit and takes the font number in its low seven
    // bits: 0x85 with font 3 becomes 0x83.
    if (k.current) k.current->font = static_cast<uint8_t>((k.current->font & 0x80) | (font->number & 0x7F));
}

// A directory line: name, a skipped integer, the font number; '*' last marks the default.
bool parse_directory_line(const char* line, std::string* name, int* number, bool* is_default) {
    // Trailing blanks and NULs are trimmed from the fixed-length record before anything is parsed.
    int end = RECORD;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\0')) --end;
    if (end == 0) return false;
    *is_default = line[end - 1] == '*';
    int i = 0;
    while (i < end && line[i] != ' ') ++i;
    if (i == 0 || i > 64) return false;
    name->assign(line, static_cast<size_t>(i));
    long values[2];
    for (long& v : values) {
        while (i < end && line[i] == ' ') ++i;
        int start = i;
        v = 0;
        while (i < end && line[i] >= '0' && line[i] <= '9' && i - start < 9) v = v * 10 + (line[i++] - '0');
        if (i == start) return false;
    }
    // Font numbers must fit the seven bits that make_current keeps.
    if (values[1] < 0 || values[1] > 127) return false;
    *number = static_cast<int>(values[1]);
    return true;
}

}  // namespace

// ---- Stroke fonts ------------------------------------------------------------------------

StrokeFont* font_by_number(int number) {
    KernelState& k = gk_state();
    if (!k.fonts) return nullptr;
    for (StrokeFont* f = ring_first_as<StrokeFont>(k.fonts); f; f = ring_first_as<StrokeFont>(f))
        if (f->number == number) return f;
    return nullptr;
}

StrokeFont* font_current() {
    StrokeFont* f = font_by_number(gk_state().font);
    // A font that is listed but whose glyphs are not loaded counts as no current font.
    return f && f->loaded ? f : nullptr;
}

int gk_open_stroke_fonts() {
    KernelState& k = gk_state();
    if (!k.fonts) k.fonts = ring_new();
    if (!k.fonts) return 0;
    // The directory is read only once; later calls only report whether a current font is loaded.
    if (!ring_is_empty(k.fonts)) return font_current() ? 1 : 0;
    RecordFile* f = open_softfonts();
    if (!f) return 0;
    std::string default_name;
    bool marked = false;
    // Records 1 and 2: the access stamp and the count record.
    bool ok = rf_read_record(f) && rf_read_record(f);
    while (ok && rf_read_record(f)) {
        const char* line = rf_buffer(f);
        // A record beginning with '%' starts glyph data, which ends the directory.
        if (line[0] == '%') break;
        std::string name;
        int number;
        bool is_default;
        // A line that does not parse is skipped and the scan goes on.
        if (!parse_directory_line(line, &name, &number, &is_default)) continue;
        StrokeFont* font = mem_new<StrokeFont>();
        // Running out of memory ends the scan but keeps the fonts already listed.
        if (!font) break;
        font->number = static_cast<uint8_t>(number);
        text_assign(&font->name, name.c_str());
        ring_insert_before(font, k.fonts);
        // The first font marked '*' becomes the default; with no mark, the first font listed is
        // used.
        if (is_default && !marked) {
            default_name = name;
            marked = true;
        } else if (default_name.empty()) {
            default_name = name;
        }
    }
    rf_free(f);
    if (default_name.empty()) return 0;
    // If the default's glyphs cannot be read, font_current stays null and 0 is returned, though
    // the fonts listed stay in the ring.
    gk_load_font(default_name.c_str());
    return font_current() ? 1 : 0;
}

void gk_load_font(const char* name) {
    KernelState& k = gk_state();
    if (!k.fonts || !name) return;
    for (StrokeFont* f = ring_first_as<StrokeFont>(k.fonts); f; f = ring_first_as<StrokeFont>(f)) {
        if (std::strcmp(f->name ? f->name : "", name) != 0) continue;
        // Only the first font with that name is tried; when its glyphs cannot be read, the current
        // font is left as it was.
        if (ensure_loaded(f)) make_current(f);
        return;
    }
}

void gk_select_font(int number) {
    StrokeFont* f = font_by_number(number);
    if (f && ensure_loaded(f)) make_current(f);
}

StrokeGlyph font_glyph(const StrokeFont* font, int code) {
    // Codes outside 32 to 126, or a missing or unloaded font, get the hatched block glyph.
    if (!font || !font->loaded || code < 32 || code > 126) return {1, kBlockCounts, kBlockPoints};
    int g = code - 32;
    return {font->strokes[g], font->stroke_points[g], font->glyph_points[g]};
}

void font_free_all() {
    KernelState& k = gk_state();
    if (!k.fonts) return;
    while (StrokeFont* f = ring_first_as<StrokeFont>(k.fonts)) {
        ring_unlink(f);
        free_glyphs(f);
        mem_dispose(f->name);
        mem_delete(f);
    }
}

void font_stroke_text(const StrokeFont* font, double x, double y, const char* text, int length,
                      double width, double height, double spacing, double angle, StrokeEmit emit,
                      void* context) {
    double c, s;
    int a = static_cast<int>(angle);
    // Whole multiples of 90 degrees take exact values, so text lies exactly on the axes: -90 gives
    // q = 3, c = 0 and s = -1.
    if (a == angle && a % 90 == 0) {
        static const int cosines[4] = {1, 0, -1, 0};
        int q = ((a / 90) % 4 + 4) % 4;
        c = cosines[q];
        s = cosines[(q + 3) % 4];
    } else {
        double r = angle * 3.14159265358979323846 / 180.0;
        c = std::cos(r);
        s = std::sin(r);
    }
    // Maps a glyph's unit x along the baseline scaled by width and its unit y across it scaled by
    // height; the pen advances width plus spacing along the baseline.
    StrokeCell cell{width * c, width * s, -height * s, height * c, (width + spacing) * c, (width + spacing) * s};
    font_stroke_text_cell(font, x, y, text, length, cell, emit, context);
}

void font_stroke_text_cell(const StrokeFont* font, double x, double y, const char* text, int length,
                           const StrokeCell& cell, StrokeEmit emit, void* context) {
    if (!text || length <= 0 || !emit) return;
    // Large enough for the font's longest stroke and for the 12 points of the block glyph, since
    // any character may fall back to it.
    int cap = font && font->max_stroke_points > 12 ? font->max_stroke_points : 12;
    float* xy = static_cast<float*>(mem_alloc(sizeof(float) * 2 * static_cast<size_t>(cap)));
    if (!xy) return;
    double pen_x = x, pen_y = y;
    for (int i = 0; i < length; ++i) {
        // The unsigned char cast keeps bytes above 127 from becoming negative codes; they get the
        // block glyph.
        StrokeGlyph g = font_glyph(font, static_cast<unsigned char>(text[i]));
        const float* p = g.points;
        for (int k = 0; k < g.strokes; ++k) {
            int n = g.counts[k];
            for (int j = 0; j < n; ++j) {
                double gx = p[2 * j], gy = p[2 * j + 1];
                xy[2 * j] = static_cast<float>(pen_x + gx * cell.width_x + gy * cell.height_x);
                xy[2 * j + 1] = static_cast<float>(pen_y + gx * cell.width_y + gy * cell.height_y);
            }
            emit(xy, n, context);
            // A glyph's strokes lie back to back in its point array, so p steps past each stroke
            // in turn.
            p += 2 * n;
        }
        pen_x += cell.advance_x;
        pen_y += cell.advance_y;
    }
    mem_dispose(xy);
}

namespace {

// Strokes go straight to the raster in the colour and mode the display's text operation
// set, always solid.
void emit_to_raster(const float* xy, int n, void*) {
    // Strokes of up to 64 points use the stack array; longer ones use a heap vector.
    int p[2 * 64] = {};
    std::vector<int> big;
    int* q = p;
    if (n > 64) {
        big.resize(2 * static_cast<size_t>(n));
        q = big.data();
    }
    for (int i = 0; i < 2 * n; ++i) q[i] = gk_display_pixel(xy[i]);
    // A one-point stroke is drawn as a single pixel.
    if (n == 1) ras_set_pixel(q[0], q[1]);
    else ras_polyline(q, n);
}

}  // namespace

void font_draw_stroke_text(float x, float y, const char* text, int length) {
    KernelState& k = gk_state();
    WorkstationDescription* ws = k.current;
    if (!ws || ws->char_height <= 0 || ws->char_width <= 0) return;
    // The low seven bits of the workstation's font byte choose the font; if it cannot be loaded
    // the kernel's current font is used, and with neither every character is drawn as the block
    // glyph.
    StrokeFont* font = font_by_number(ws->font & 0x7F);
    if (font && !ensure_loaded(font)) font = nullptr;
    if (!font) font = font_current();
    // The display sets its line style again for every polyline it draws.
    ras_set_line_style(RAS_SOLID);
    font_stroke_text(font, x, y, text, length, ws->char_width, ws->char_height, ws->char_spacing,
                     ws->char_angle, emit_to_raster, nullptr);
}

// Codes 0 to 3 give (sine, cosine) of 0, 90, 180 and 270 degrees: (0,1), (1,0), (0,-1), (-1,0);
// any other code leaves the outputs untouched.
void gk_text_path_vectors(int32_t code, int32_t* sine, int32_t* cosine) {
    static const int32_t sines[4] = {0, 1, 0, -1};
    if (code < 0 || code > 3 || !sine || !cosine) return;
    *sine = sines[code];
    *cosine = sines[(code + 1) % 4];
}

// ---- Bitmap fonts ------------------------------------------------------------------------

namespace {

PixFontState g_pix;

// Rows are padded to whole bytes: widths 1 to 8 take one byte, a width of 10 takes two.
int row_bytes(const PixFont& f) { return (f.width - 1) / 8 + 1; }
size_t glyph_bytes(const PixFont& f) {
    return static_cast<size_t>(row_bytes(f)) * static_cast<size_t>(f.above + f.below);
}

void log_file_message(const char* format, const char* name) {
    char message[320];
    std::snprintf(message, sizeof message, format, name);
    elog_write(message);
}

bool read_exact(int handle, void* buf, size_t count) {
    size_t got = 0;
    while (got < count) {
        long n = plat_read(handle, static_cast<char*>(buf) + got, count - got);
        // A zero or negative read (end of file or error) fails the whole read; short reads are
        // continued.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

PixFontState& pixfont_state() { return g_pix; }

void pixfont_free_all() {
    for (int i = 0; i < PIXFONT_MAX; ++i) mem_dispose(g_pix.fonts[i].glyphs);
    // Zeroed after the glyphs are freed, so the state reads as no fonts and no file name.
    std::memset(&g_pix, 0, sizeof g_pix);
}

int gk_read_pixfonts() {
    pixfont_free_all();
    lgn_resolve(g_pix.file, sizeof g_pix.file, "pixfonts", 0);
    int h = plat_open(g_pix.file, PLAT_READ);
    if (h < 0) {
        log_file_message("Can't open %s\n", g_pix.file);
        return 0;
    }
    long long size = plat_file_size(g_pix.file);
    uint8_t header[8];
    bool ok = read_exact(h, header, sizeof header);
    // The first little-endian 16-bit word of the 8-byte header is the font count, which must be 1
    // to PIXFONT_MAX.
    int count = ok ? static_cast<int>(le_get16(header)) : 0;
    ok = ok && count >= 1 && count <= PIXFONT_MAX;
    // Without a descriptor marked default, the last font is the default.
    int default_font = count - 1;
    for (int i = 0; ok && i < count; ++i) {
        uint8_t d[16];
        if (!read_exact(h, d, sizeof d)) {
            ok = false;
            break;
        }
        PixFont& f = g_pix.fonts[i];
        f.above = static_cast<int16_t>(le_get16(d));
        f.width = static_cast<int16_t>(le_get16(d + 2));
        f.below = static_cast<int16_t>(le_get16(d + 4));
        f.extra = static_cast<int16_t>(le_get16(d + 6));
        f.is_default = static_cast<int16_t>(le_get16(d + 10));
        // The glyph offset is built from two 16-bit halves, low half first.
        f.offset = le_get16(d + 12) | (static_cast<uint32_t>(le_get16(d + 14)) << 16);
        int rows = f.above + f.below;
        // A descriptor is accepted only if its sizes are in range and its whole glyph block,
        // starting at offset, lies within the file; the glyphs themselves are read later.
        ok = f.above >= 0 && f.below >= 0 && rows >= 1 && rows <= 128 && f.width >= 1 &&
             f.width <= 64 && f.extra >= 0 && f.extra <= 64 &&
             static_cast<long long>(f.offset) + PIXFONT_GLYPHS * static_cast<long long>(glyph_bytes(f)) <= size;
        // When several descriptors are marked, the last one marked wins.
        if (f.is_default == 1) default_font = i;
    }
    plat_close(h);
    if (!ok) {
        log_file_message("Can't read pixfonts from %s\n", g_pix.file);
        // The file name is kept across the reset, so the state still shows which file was tried.
        char file[sizeof g_pix.file];
        std::memcpy(file, g_pix.file, sizeof file);
        pixfont_free_all();
        std::memcpy(g_pix.file, file, sizeof file);
        return 0;
    }
    g_pix.count = static_cast<int16_t>(count);
    g_pix.default_font = static_cast<int16_t>(default_font);
    return 1;
}

int gk_load_pixfont_glyphs(int i) {
    if (i < 0 || i >= g_pix.count) return 0;
    PixFont& f = g_pix.fonts[i];
    // Glyphs are read once per font and kept until pixfont_free_all.
    if (f.glyphs) return 1;
    int h = plat_open(g_pix.file, PLAT_READ);
    if (h < 0) {
        log_file_message("Can't open %s\n", g_pix.file);
        return 0;
    }
    size_t bytes = PIXFONT_GLYPHS * glyph_bytes(f);
    uint8_t* glyphs = static_cast<uint8_t*>(mem_alloc(bytes));
    // The seek must land exactly on the offset before the block is read.
    bool ok = glyphs && plat_seek(h, f.offset, 0) == static_cast<long long>(f.offset) &&
              read_exact(h, glyphs, bytes);
    plat_close(h);
    if (!ok) {
        mem_dispose(glyphs);
        log_file_message("Can't read pixfonts from %s\n", g_pix.file);
        return 0;
    }
    f.glyphs = glyphs;
    return 1;
}

int pixfont_choose(double device_height) {
    if (g_pix.count <= 0) return -1;
    // A height that is zero, negative or NaN selects the default font.
    if (!(device_height > 0)) return g_pix.default_font;
    int best = g_pix.default_font;
    double best_gap = 1e30;
    for (int i = 0; i < g_pix.count; ++i) {
        // The font whose total rows are nearest the height wins, an earlier font on a tie: for
        // fonts of 10, 14 and 20 rows and a height of 16, the gaps are 6, 2 and 4, so the 14-row
        // font.
        double gap = std::fabs(g_pix.fonts[i].above + g_pix.fonts[i].below - device_height);
        if (gap < best_gap) {
            best_gap = gap;
            best = i;
        }
    }
    return best;
}

const uint8_t* pixfont_glyph(int i, int code) {
    if (!gk_load_pixfont_glyphs(i)) return nullptr;
    const PixFont& f = g_pix.fonts[i];
    // Only the codes 32 to 127 have glyphs; every other code shows the block of 127.
    if (code < 32 || code > 127) code = 127;
    // Glyphs start at code 32, so code c is glyph c - 32 of the block.
    return f.glyphs + static_cast<size_t>(code - 32) * glyph_bytes(f);
}

void pixfont_draw(int i, int x, int y, const char* text, int length, int angle) {
    if (i < 0 || i >= g_pix.count || !text) return;
    const PixFont& f = g_pix.fonts[i];
    // Rounded to the nearest quarter turn: 100 degrees gives 1 (90), -90 gives 3.
    int quarter = ((static_cast<int>(std::lround(angle / 90.0)) % 4) + 4) % 4;
    static const int cosines[4] = {1, 0, -1, 0};
    int c = cosines[quarter], s = cosines[(quarter + 3) % 4];
    int rows = f.above + f.below, bpr = row_bytes(f);
    int advance = f.width + f.extra;
    for (int k = 0; k < length; ++k) {
        const uint8_t* g = pixfont_glyph(i, static_cast<unsigned char>(text[k]));
        if (!g) return;
        // Each character's origin steps width plus extra pixels along the turned baseline.
        int ox = x + k * advance * c, oy = y + k * advance * s;
        if (quarter == 0) {
            // Unturned glyphs are copied whole, with the top row placed at y + above - 1.
            ras_bitmap(ox, oy + f.above - 1, g, f.width, rows, bpr);
            continue;
        }
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < f.width; ++col) {
                // Within each row of bpr bytes, bits run from the most significant downwards.
                if (!(g[r * bpr + col / 8] & (0x80 >> (col % 8)))) continue;
                // dy counts rows above the baseline (negative below it), and (dx, dy) is then
                // turned by the quarter turn.
                int dx = col, dy = f.above - 1 - r;
                ras_set_pixel(ox + dx * c - dy * s, oy + dx * s + dy * c);
            }
    }
}

void font_draw_bitmap_text(float x, float y, const char* text, int length) {
    WorkstationDescription* ws = gk_state().current;
    // With no workstation, a height of 0 makes pixfont_choose take the default font.
    double height = ws ? ws->char_height : 0;
    int angle = ws ? ws->char_angle : 0;
    pixfont_draw(pixfont_choose(height), static_cast<int>(std::lround(x)),
                 static_cast<int>(std::lround(y)), text, length, angle);
}

// Connects the kernel's font hooks and its two text routines to the functions above.
void font_install_hooks() {
    KernelState& k = gk_state();
    k.font_hooks.open_stroke_fonts = gk_open_stroke_fonts;
    k.font_hooks.close_stroke_fonts = font_free_all;
    k.font_hooks.read_pixfonts = gk_read_pixfonts;
    k.bitmap_text = font_draw_bitmap_text;
    k.stroke_text = font_draw_stroke_text;
}
