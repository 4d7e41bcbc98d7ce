// boarddump: shows a board, group or working file as readable records.
//
//   boarddump FILE       loads the file as the programs do (refusing a damaged one) and
//                        prints the header, then every element with its meaning and words
//   boarddump -r FILE    prints the raw 64-byte blocks and the bytes after them, without
//                        checking anything (for looking at damaged files)
//
// Words are printed signed, eight to a line, each line led by its word offset.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/endian.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/board/wordstore.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

// All output gathers here and is written in one go by flush; g_messages collects the word store's
// messages for the load-failure text.
std::string g_out;
std::string g_messages;

void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Each piece is formatted into 1024 bytes, and vsnprintf cuts a longer one short.
void out(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    g_out += buf;
}

void flush() {
    plat_console_write(g_out.data(), g_out.size());
    g_out.clear();
}

// Output gathered so far is written first, so it appears before the error.
void fail(const std::string& message) {
    flush();
    plat_console_error(message.data(), message.size());
}

// Leading line feeds are dropped so the messages follow "boarddump: " directly; they are joined in
// the order they come.
void collect_message(const char* message) {
    while (*message == '\n') ++message;
    g_messages += message;
}

// Prints 32 words as four lines of eight, led by offsets 0, 8, 16 and 24; the label appears only
// on the first line.
void print_words(const char* label, const int32_t* words) {
    for (int line = 0; line < 4; ++line) {
        out("%-6s %2d:", line == 0 ? label : "", line * 8);
        for (int k = 0; k < 8; ++k) out(" %6d", words[line * 8 + k]);
        out("\n");
    }
}

void print_record(const WordStore* s, int32_t record) {
    int32_t words[WS_RECORD_WORDS];
    for (int k = 0; k < WS_RECORD_WORDS; ++k) words[k] = ws_peek(s, record, k);
    char label[32];
    std::snprintf(label, sizeof label, "R%d", record);
    print_words(label, words);
}

// ws_get_text fills a 512-byte buffer with the text at that record and word; n is passed on
// unchanged.
std::string text_at(WordStore* s, int32_t record, int32_t word, int n) {
    char buf[512];
    ws_get_text(s, record, word, buf, sizeof buf, n);
    return buf;
}

// Reads the whole file, cuts it into WS_RECORD_BYTES blocks of little-endian 16-bit words and
// prints leftover bytes in hex, checking nothing: with 64-byte blocks a 200-byte file gives 3
// blocks and an 8-byte tail.
int raw_dump(const char* name) {
    int handle = plat_open(name, PLAT_READ);
    if (handle < 0) {
        fail(std::string("boarddump: can't open ") + name + "\n");
        return 1;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    long got;
    while ((got = plat_read(handle, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    plat_close(handle);
    size_t blocks = bytes.size() / WS_RECORD_BYTES;
    out("file %s: %zu bytes, %zu whole blocks\n", name, bytes.size(), blocks);
    for (size_t b = 0; b < blocks; ++b) {
        int32_t words[WS_RECORD_WORDS];
        for (int k = 0; k < WS_RECORD_WORDS; ++k) {
            const unsigned char* p = bytes.data() + b * WS_RECORD_BYTES + 2 * k;
            // The int16_t cast makes 0xFFFF print as -1, matching the signed words of the readable
            // dump.
            words[k] = static_cast<int16_t>(le_get16(p));
        }
        char label[32];
        // Blocks are numbered from 1, like the R records.
        std::snprintf(label, sizeof label, "B%zu", b + 1);
        print_words(label, words);
    }
    size_t tail = bytes.size() - blocks * WS_RECORD_BYTES;
    if (tail > 0) {
        out("tail %zu bytes:", tail);
        for (size_t i = 0; i < tail; ++i) out(" %02x", bytes[blocks * WS_RECORD_BYTES + i]);
        out("\n");
    }
    flush();
    return 0;
}

// Title, sheet, author and format texts are read at fixed word offsets in records 1 and 2;
// everything else comes from pcb_read_header.
void print_header(WordStore* s) {
    PcbHeader h;
    pcb_read_header(s, &h);
    char created[32], revised[32];
    pcb_date_text(created, sizeof created, h.created);
    pcb_date_text(revised, sizeof revised, h.revised);
    out("header\n");
    out("  title \"%s\"  sheet \"%s\"  drawn by \"%s\"  revision %d\n",
        text_at(s, 1, 6, 14).c_str(), text_at(s, 2, 26, 12).c_str(), text_at(s, 1, 28, 8).c_str(),
        h.revision);
    out("  created %s  revised %s  board %d x %d  format \"%s\" %d x %d\n", created, revised,
        h.board_width, h.board_height, text_at(s, 2, 6, 10).c_str(), h.format_width,
        h.format_height);
    out("  grid %d origin %d %d  routing area %d %d %d %d  header version %d\n",
        h.defaults.grid_pitch, h.grid_origin_x, h.grid_origin_y, h.routing_area[0],
        h.routing_area[1], h.routing_area[2], h.routing_area[3], h.header_version);
    const WorkingDefaults& d = h.defaults;
    out("  defaults %s  track %d  space %d  text %d  outline %d  hole %d  land %d%s%s%s%s%s%s\n",
        d.unit ? "mm" : "inch", d.track_width, d.space_tolerance, d.text_size,
        d.outline_clearance, d.pad_hole_diameter, d.pad_land_diameter,
        d.elongated_pads ? "  elongated" : "", d.elongated_nc_only ? "  elongated-NC" : "",
        d.socket_on_dil ? "  socket" : "", d.snap ? "  snap" : "",
        d.digitise_by_default ? "  digitise" : "", d.draw_pad1_square ? "  pad1-square" : "");
    out("  voltage layers");
    bool any = false;
    // Only layers whose flag is set are listed, and " none" is printed when no flag is set.
    for (int k = 0; k < 8; ++k) {
        if (h.voltages.flag[k]) {
            out(" %s=%dV", pcb_layer_name(k), h.voltages.voltage[k]);
            any = true;
        }
    }
    out("%s\n", any ? "" : " none");
    PcbBoardDrawing drawing;
    pcb_read_board_drawing(s, &drawing);
    // Each polyline of a group goes on its own line as a list of points.
    auto lines = [&](const char* what, const std::vector<PcbPolyline>& group) {
        for (const PcbPolyline& line : group) {
            out("  %s", what);
            for (const PcbPoint& p : line) out(" (%d,%d)", p.x, p.y);
            out("\n");
        }
    };
    lines("outline", drawing.outline);
    lines("inner", drawing.inner_artwork);
    lines("mark", drawing.reference_marks);
}

// Nothing is printed for a count below 1, and listing stops at the first pad whose position cannot
// be read.
void print_pads(WordStore* s, int32_t record, int type, int32_t count) {
    if (count < 1) return;
    out("  pads");
    for (int32_t i = 1; i <= count; ++i) {
        int32_t x = 0, y = 0;
        if (!pcb_pad_position_at(s, record, type, i, &x, &y)) break;
        // Edge connectors and flat packs have their pads on one side: NC is marked.
        bool sided = type == PCB_EDGE || type == PCB_FLAT_PACK;
        out(" %d:(%d,%d)%s", i, x, y, sided && pcb_pad_side(s, record, type, i) ? "N" : "");
    }
    out("\n");
}

// w[0] gives the type and id, w[1] the next record; a negative w[6] marks a member, whose owner is
// in w[8] and first pad is -w[6].
void print_element(WordStore* s, int32_t record) {
    int32_t w[WS_RECORD_WORDS];
    for (int k = 0; k < WS_RECORD_WORDS; ++k) w[k] = ws_peek(s, record, k);
    int type = pcb_id_type(w[0]);
    char id[16];
    pcb_id_text(id, sizeof id, w[0]);
    out("element %s at R%d next R%d", type == PCB_ERASED ? "erased" : id, record, w[1]);
    bool member = w[6] < 0;
    switch (type) {
        case PCB_TEXT:
            out("  text \"%s\"  %s  side %s  size %d", text_at(s, record, 28, 8).c_str(),
                w[18] ? "silk" : "copper", w[10] ? "NC" : "C", w[11]);
            if (w[24]) {
                out("  attached to R%d\n", w[24]);
            } else {
                out("  free\n");
            }
            break;
        case PCB_TRACK:
        case PCB_PLANE: {
            // The low byte of w[11] holds the vertex count less one: 0x0103 gives 4 vertices, read
            // as x,y pairs from words 32 to 39; at most 128 are printed.
            int32_t vertices = (w[11] & 0xFF) + 1;
            out("  layer %s  label \"%s\"", pcb_layer_name(w[10]), text_at(s, record, 20, 8).c_str());
            if (type == PCB_TRACK) {
                out("  width %d  start R%d id %d at %d  end R%d id %d at %d", w[17], w[6], w[8],
                    w[12], w[7], w[9], w[13]);
            } else {
                out("  %s%s", w[13] == 1 ? "blocking area" : (w[24] ? "hole" : "plane"),
                    (w[12] & 1) ? "  filled outside" : "");
                if (w[24]) out(" of R%d", w[24]);
            }
            if (w[14] & 1) out("  %d V", w[15]);
            out("\n  vertices");
            for (int32_t i = 0; i < vertices && i < 128; ++i)
                out(" (%d,%d)", ws_peek(s, record, 32 + 2 * i), ws_peek(s, record, 33 + 2 * i));
            out("\n");
            break;
        }
        case PCB_COMPONENT:
        case PCB_VIA:
        case PCB_EDGE:
        case PCB_FLAT_PACK:
            if (member) {
                out("  member of R%d from pad %d", w[8], -w[6]);
            } else if (type != PCB_VIA) {
                out("  label \"%s\"  type \"%s\"", text_at(s, record, 6, 6).c_str(),
                    text_at(s, record, 20, 8).c_str());
            }
            out("  pads %d  origin (%d,%d)  quadrant %d\n", w[11], w[12], w[13], w[25] & 3);
            print_pads(s, record, type, w[11]);
            break;
        case PCB_PAD_GROUP:
            out("  label \"%s\"  type \"%s\"  pads %d  members %d from R%d  walk on at R%d\n",
                text_at(s, record, 6, 6).c_str(), text_at(s, record, 20, 8).c_str(), w[9], w[19],
                w[26], w[28]);
            print_pads(s, record, type, w[9]);
            break;
        default:
            out("\n");
            break;
    }
    // Every record the element spans is printed raw after its summary line.
    int32_t records = pcb_element_records(s, record);
    for (int32_t r = record; r < record + records; ++r) print_record(s, r);
}

// The message hook and the store layout are set before ws_open, so a refused load leaves its
// reason in g_messages.
int readable_dump(const char* name) {
    ws_set_message_hook(collect_message);
    pcb_install_store_layout();
    WordStore* s = ws_open(name, name, WS_LOAD);
    if (!s) {
        fail("boarddump: " + g_messages + "\n");
        return 1;
    }
    // Word 1 of record 1 gives the first element record; the records before it are printed raw
    // after the header.
    int32_t first = ws_peek(s, 1, 1);
    int32_t end = pcb_end_record(s);
    out("file %s: records %d, first element R%d, end R%d, long texts %zu\n", name,
        ws_record_count(s), first, end, s->references.size());
    print_header(s);
    for (int32_t r = 1; r < first; ++r) print_record(s, r);
    // Elements are followed from pcb_first_element through pcb_next_element until a record number
    // of 0 or less.
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) print_element(s, r);
    out("end R%d\n", end);
    flush();
    ws_free(s);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // "-r FILE" needs exactly three arguments; any form other than these two prints usage and
    // exits 2, while a failed dump exits 1.
    bool raw = argc == 3 && std::strcmp(argv[1], "-r") == 0;
    if (!(argc == 2 || raw)) {
        fail("usage: boarddump [-r] FILE\n");
        return 2;
    }
    return raw ? raw_dump(argv[2]) : readable_dump(argv[1]);
}
