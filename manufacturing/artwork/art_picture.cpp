// The artwork picture-file writer.
#include "manufacturing/artwork/art_picture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "manufacturing/artwork/art_params.h"
#include "manufacturing/artwork/artwork.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace {

// A record is one line of the picture file. apf_append starts a new line rather than pass 80
// characters, but a single longer piece still goes alone onto one line. apf_write_text also cuts
// text to this length.
constexpr size_t RECORD = 80;
// Radians per degree, used to write arc angles.
constexpr double DEGREE = 0.0174532;
// A width of 0 means the pen width 14 (13.8 rounded).
constexpr double DEFAULT_WIDTH = 14.0;

// The one picture state that every apf_ function shares, so only one file can be built at a time.
// apf_open, apf_abandon and apf_reset_for_tests replace it whole.
ArtPicture g_picture;

// " %7.5f", with values that print as zero written without a sign.
std::string real_field(double v) {
    // Values that " %7.5f" would print as 0.00000 are set to 0. For example, -0.000004 is written
    // " 0.00000", not "-0.00000".
    if (v > -0.000005 && v < 0.000005) v = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, " %7.5f", v);
    return buf;
}

// Sine and cosine of quarter turns, exactly.
constexpr int QSIN[4] = {0, 1, 0, -1};
// QSIN and QCOS are indexed by a direction in quarter turns, 0 to 3.
constexpr int QCOS[4] = {1, 0, -1, 0};

}  // namespace

ArtPicture& apf_picture() { return g_picture; }

void apf_reset_for_tests() { g_picture = ArtPicture{}; }

bool apf_open(const char* design, const char* extension, const char* title, bool plain) {
    const std::string name = ascii_lower_copy(std::string(design) + extension);
    g_picture = ArtPicture{};
    // Make sure the file can be made before the plot is drawn.
    bool existed = plat_exists(name.c_str());
    // The file is opened only to test that it can be made. It is closed at once and removed if it
    // did not exist, so a failed plot leaves no empty file. The contents are written whole later
    // by write_out.
    int h = plat_open(name.c_str(), PLAT_WRITE | PLAT_CREATE);
    if (h < 0) {
        art_message("\nCan't open %s", name.c_str());
        return false;
    }
    plat_close(h);
    if (!existed) plat_remove(name.c_str());
    g_picture.open = true;
    g_picture.name = name;
    // The title record is left out for plain files and once the run is quitting.
    if (!plain && !art_state().quit) {
        apf_append(title);
        apf_flush_record();
    }
    return true;
}

void apf_write_header(int32_t width, int32_t height, const char* format) {
    apf_flush_record();
    std::string head = "GKSM 500 ";
    head += format;
    apf_append(head.c_str());
    char buf[32];
    std::snprintf(buf, sizeof buf, " %4.2f", art_mm_value(width, 2));
    apf_append(buf);
    std::snprintf(buf, sizeof buf, " %4.2f", art_mm_value(height, 2));
    apf_append(buf);
    int32_t larger = width > height ? width : height;
    // The scale maps the larger side to 1.0. For example, 4000 x 3000 units gives a scale of
    // 1/4000 and header reals of 1.00000 and 0.75000. A zero-sized picture gives scale 0, and
    // every coordinate is then written as 0.
    g_picture.scale = larger > 0 ? 1.0 / larger : 0.0;
    apf_write_real(width * g_picture.scale);
    apf_write_real(height * g_picture.scale);
}

namespace {
bool write_out() {
    // The last pending record is added before writing. Whether or not the write succeeds, the
    // picture is then marked closed and its buffer emptied.
    apf_flush_record();
    bool ok = g_picture.open &&
              plat_replace_file(g_picture.name.c_str(), g_picture.data.data(), g_picture.data.size()) == 0;
    if (g_picture.open && !ok) art_message("\nCan't open %s", g_picture.name.c_str());
    g_picture.open = false;
    g_picture.data.clear();
    return ok;
}
}  // namespace

bool apf_close() {
    if (!g_picture.open) return false;
    // apf_close ends the file with an item 0 record, which write_out's flush appends.
    // apf_close_plain does not.
    apf_begin_item(0);
    return write_out();
}

bool apf_close_plain() {
    if (!g_picture.open) return false;
    return write_out();
}

void apf_abandon() { g_picture = ArtPicture{}; }

void apf_append(const char* text) {
    size_t n = std::strlen(text);
    // The check on pending being empty keeps an over-long piece from producing an empty line.
    if (!g_picture.pending.empty() && g_picture.pending.size() + n > RECORD) apf_flush_record();
    g_picture.pending += text;
}

void apf_flush_record() {
    if (g_picture.pending.empty()) return;
    g_picture.data += g_picture.pending;
    g_picture.data += '\n';
    g_picture.pending.clear();
}

void apf_begin_item(int n) {
    apf_flush_record();
    char buf[32];
    std::snprintf(buf, sizeof buf, "GKSM %d", n);
    // Each item starts its own line, and its parameters may run onto further lines through
    // apf_append.
    g_picture.pending = buf;
}

void apf_write_real(double value) { apf_append(real_field(value).c_str()); }

void apf_write_point(double x, double y, int side) {
    // Side 7 is mirrored about the board width before the shift and scale are applied.
    if (side == 7) x = g_picture.board_width - x;
    apf_write_real((x + g_picture.shift_x) * g_picture.scale);
    apf_write_real((y + g_picture.shift_y) * g_picture.scale);
}

void apf_set_line_width(double width) {
    // A width of 0 stands for the default. Item 23 is written only when the width actually
    // changes.
    if (width == 0) width = DEFAULT_WIDTH;
    if (width == g_picture.line_width) return;
    apf_begin_item(23);
    apf_write_real(width * g_picture.scale);
    g_picture.line_width = width;
}

void apf_set_text(double size, int direction, bool mirror) {
    direction &= 3;
    if (g_picture.text_set && size == g_picture.text_size && direction == g_picture.text_direction &&
        mirror == g_picture.text_mirror)
        return;
    const double s = size * g_picture.scale;
    // The height vector is turned by the direction, and the width vector is 2/3 of the height at
    // right angles to it. For example, direction 1 gives h = (-s, 0) and w = (0, 2s/3).
    double hx = -s * QSIN[direction], hy = s * QCOS[direction];
    double wx = 2.0 / 3.0 * s * QCOS[direction], wy = 2.0 / 3.0 * s * QSIN[direction];
    if (mirror) {
        hx = -hx;
        wx = -wx;
    }
    apf_begin_item(34);
    apf_write_real(hx);
    apf_write_real(hy);
    apf_write_real(wx);
    apf_write_real(wy);
    // This is computed before the stored size is overwritten. Item 32 follows only when the size
    // has changed, not on a change of direction or mirror alone.
    const bool size_changed = !g_picture.text_set || size != g_picture.text_size;
    g_picture.text_set = true;
    g_picture.text_size = size;
    g_picture.text_direction = direction;
    g_picture.text_mirror = mirror;
    if (size_changed) {
        apf_begin_item(32);
        apf_write_real(size / 3.0 * g_picture.scale);
    }
}

void apf_write_text(double x, double y, int side, const char* text) {
    std::string t(text ? text : "");
    // The text is cut to one record, and line breaks become 127 so they cannot split a record.
    if (t.size() > RECORD) t.resize(RECORD);
    for (char& c : t)
        if (c == '\n' || c == '\r') c = 127;
    apf_begin_item(13);
    apf_write_point(x, y, side);
    char buf[32];
    // The character count comes before the text, with a blank on each side.
    std::snprintf(buf, sizeof buf, " %d ", static_cast<int>(t.size()));
    apf_append(buf);
    if (!t.empty()) apf_append(t.c_str());
}

void apf_write_text_font() {
    apf_begin_item(30);
    apf_append(" 0 2");
}

void apf_write_linetype(int type) {
    apf_begin_item(22);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %d", type);
    apf_append(buf);
}

void apf_begin_segment() {
    apf_begin_item(81);
    char buf[32];
    // Segment numbers count up from 1 after each reset of the picture.
    std::snprintf(buf, sizeof buf, " %d", ++g_picture.segment);
    apf_append(buf);
}

void apf_end_segment() { apf_begin_item(82); }

void apf_write_polygon(int kind, int n, const double* xs, const double* ys, int side) {
    if (n < 1) return;
    // Points 0 to n are read, so the arrays need n + 1 entries. A point equal to the last kept
    // point is dropped. For example, (0,0),(0,0),(5,0) with n = 2 keeps two points, and fewer than
    // two distinct points write nothing.
    std::vector<int> keep;
    keep.push_back(0);
    for (int i = 1; i <= n; ++i)
        if (xs[i] != xs[keep.back()] || ys[i] != ys[keep.back()]) keep.push_back(i);
    if (keep.size() < 2) return;
    apf_begin_item(kind == APF_FILLED_BOX ? 14 : kind == APF_FILLED_POLYGON ? 403 : 11);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %d", static_cast<int>(keep.size()));
    apf_append(buf);
    for (int i : keep) apf_write_point(xs[i], ys[i], side);
}

void apf_write_line(double x1, double y1, double x2, double y2, int side) {
    apf_begin_item(11);
    apf_append(" 2");
    apf_write_point(x1, y1, side);
    apf_write_point(x2, y2, side);
}

void apf_write_arc(double cx, double cy, int side, double radius, double start, double end) {
    if (side == 7) {
        // A mirror in x turns angle a into 180 - a and reverses the sense of the arc.
        double s = 180.0 - end;
        end = 180.0 - start;
        start = s;
    }
    // The sweep is kept while the start is folded into 0..360. For example, -30 to 30 becomes 330
    // to 390.
    double sweep = end - start;
    start = std::fmod(start, 360.0);
    if (start < 0) start += 360.0;
    end = start + sweep;
    apf_begin_item(301);
    apf_write_point(cx, cy, side);
    apf_write_real(radius * g_picture.scale);
    apf_write_real(start * DEGREE);
    apf_write_real(end * DEGREE);
}

void apf_write_flash(int kind, double x, double y, int side, double size1, double size2,
                     double x_size, double y_size) {
    const double s = g_picture.scale;
    switch (kind) {
        case APF_RING: {
            // size1 is the radius of the middle of the stroke, and the outer and inner radii are
            // half a pen width either side. For example, size1 50 with width 14 gives 57 and 43,
            // before scaling.
            const double w = g_picture.line_width > 0 ? g_picture.line_width : DEFAULT_WIDTH;
            apf_begin_item(400);
            apf_write_point(x, y, side);
            apf_write_real((size1 + w / 2) * s);
            apf_write_real((size1 - w / 2) * s);
            break;
        }
        case APF_ROUND:
            apf_begin_item(400);
            apf_write_point(x, y, side);
            apf_write_real(size1 * s);
            apf_write_real(size2 * s);
            break;
        case APF_RECT:
            apf_begin_item(401);
            apf_write_point(x, y, side);
            apf_write_real(x_size * s);
            apf_write_real(y_size * s);
            apf_write_real(size2 * s);
            break;
        default:
            apf_begin_item(402);
            apf_write_point(x, y, side);
            apf_write_real(size1 * s);
            break;
    }
}
