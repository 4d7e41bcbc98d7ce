// Storing and erasing elements, finding them by label, pad connection words and the network
// attributes of a plane's holes.
#include "pcb/editor/pstore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "pcb/board/board.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"

namespace {

// The highest last-vertex index a line element may have; it also caps a command line's reservation
// at 101 vertices.
constexpr int32_t kMaxLastIndex = 100;
// The smallest reservation for a rats-nest track.
constexpr int32_t kRatsNestVertices = 21;

// Can be null, and every public function below checks for that before touching the store.
WordStore* store() { return pcb_editor().work_store; }

// A record that starts an element of the store (its link rises).
bool element_at(const WordStore* s, int32_t record) {
    // Records 1 and below, and records past the count, are never elements; a record starts one
    // only when its element record count is positive.
    return record > 1 && record <= ws_record_count(s) && pcb_element_records(s, record) > 0;
}

int type_at(const WordStore* s, int32_t record) { return pcb_id_type(ws_peek(s, record, 0)); }

// The whole records an element of size_words takes.
int32_t records_for(int32_t size_words) {
    // Rounds up, and a size of one record or less, including 0, takes a single record;
    // WS_RECORD_WORDS + 1 words takes 2.
    return size_words <= WS_RECORD_WORDS ? 1 : (size_words + WS_RECORD_WORDS - 1) / WS_RECORD_WORDS;
}

// The connection words of a pad that lie within the element's own records.
int32_t pad_words(const WordStore* s, int32_t record, int32_t pad, int32_t* first) {
    const int32_t count = pcb_pad_connection_words(type_at(s, record), ws_peek(s, record, 6), ws_peek(s, record, 11),
                                                   pad, first);
    // The pad's word count is cut to what lies inside the element. For example, a span of 64 words
    // with first = 60 and count 8 gives 4; a first past the span gives 0.
    const int32_t span = pcb_element_records(s, record) * WS_RECORD_WORDS;
    return std::clamp(span - *first, 0, count);
}

}  // namespace

int32_t pgeo_reserved_vertices(int32_t last_index, PgeoLineMode mode) {
    // Rats nest: k = 5 gives max(21, 6) = 21, and k = 30 gives 31. Command: 2k + 1 clamped to
    // 9..101, so k = 2 gives 9, k = 10 gives 21 and k = 60 gives 101.
    const int32_t own = last_index + 1;
    if (mode == PGEO_LINE_RATS_NEST) return std::max(kRatsNestVertices, own);
    return std::clamp(2 * last_index + 1, 9, kMaxLastIndex + 1);
}

int32_t pgeo_insert_fixed_element(int32_t size_words, PgeoReuse reuse, const char* text, DlibPart* part) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s) return 0;
    const int type = pcb_id_type(s->record_buffer[1]);
    int32_t pairs = 0;
    if (type == PCB_PAD_GROUP) pairs = ws_buffer_word(s, 11) + 1;
    else if (type == PCB_FLAT_PACK && ws_buffer_word(s, 14) == 0) pairs = ws_buffer_word(s, 15) + 1;
    // The pairs that fit in the records after the first. If size_words needs 3 records, room is
    // WS_RECORD_WORDS pairs.
    const int32_t room = (records_for(size_words) - 1) * WS_RECORD_WORDS / 2;
    // A negative count from the buffer words becomes 0, and one larger than the element holds is
    // cut to room.
    pairs = std::clamp(pairs, 0, room);
    std::vector<int32_t> continuation(static_cast<size_t>(2 * pairs), 0);
    const int32_t given = std::clamp(e.vertex_count, 0, PCB_VERTEX_BUFFER);
    // Pairs beyond the digitised vertices stay zero.
    for (int32_t i = 0; i < pairs && i < given; ++i) {
        continuation[2 * i] = e.vertex_x[i];
        continuation[2 * i + 1] = e.vertex_y[i];
    }
    // Text is passed only for a text element; for other types it is ignored.
    const int32_t record = pcb_store_element(s, size_words, reuse == PGEO_REUSE ? PCB_STORE_REUSE : PCB_STORE_AT_END,
                                             type == PCB_TEXT ? text : nullptr, continuation.data(),
                                             static_cast<int32_t>(continuation.size()));
    if (!record) return 0;
    // The part is marked as placed only once the store has accepted the element.
    if (part) part->placed_record = record;
    pcb_redraw(record, 1, 0, 0, PCB_COLOUR_BY_LAYER);
    pcb_mark_modified();
    return record;
}

int pgeo_insert_line_element(PgeoLineMode mode, PgeoReuse reuse) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s) return 0;
    // The low byte allows up to 255, so the check below rejects anything past 100 before any
    // memory is sized from it.
    const int32_t k = ws_buffer_word(s, 11) & 0xFF;
    if (k > kMaxLastIndex) return 0;
    const int32_t reserved = pgeo_reserved_vertices(k, mode);
    std::vector<int32_t> vertices(static_cast<size_t>(2 * (k + 1)), 0);
    for (int32_t i = 0; i <= k && i < PCB_VERTEX_BUFFER; ++i) {
        vertices[2 * i] = e.vertex_x[i];
        vertices[2 * i + 1] = e.vertex_y[i];
    }
    // One record for words 0-31, plus two words for each reserved vertex.
    const int32_t record = pcb_store_element(s, WS_RECORD_WORDS + 2 * reserved,
                                             reuse == PGEO_REUSE ? PCB_STORE_REUSE : PCB_STORE_AT_END, nullptr,
                                             vertices.data(), static_cast<int32_t>(vertices.size()));
    if (!record) return 0;
    pcb_redraw(record, 1, 0, 0, PCB_COLOUR_BY_LAYER);
    const int32_t x = e.vertex_x[k];
    // The last point keeps the vertex's x without its sign.
    e.last_point[0] = x < 0 ? -x : x;
    e.last_point[1] = e.vertex_y[k];
    pcb_mark_modified();
    return 1;
}

int pgeo_find_label(const char* label, int32_t skip_record, int32_t* number) {
    WordStore* s = store();
    if (!s || !label || !label[0]) return 0;
    for (int32_t r = pcb_first_element(s); r > 0;) {
        const int type = type_at(s, r);
        int32_t next = pcb_next_element(s, r);
        const bool labelled = pcb_is_pad_type(type) || type == PCB_PAD_GROUP;
        // An element whose word 6 is negative as a 16-bit value is a group member, so it is never
        // matched directly.
        const bool member = static_cast<int16_t>(ws_peek(s, r, 6) & 0xFFFF) < 0;
        if (labelled && !member && r != skip_record && ws_text_field(s, r, 6, 6) == label) {
            // The matching element is read into the record buffer before the call returns.
            ws_read_record(s, r);
            *number = pcb_id_number(ws_peek(s, r, 0));
            return 1;
        }
        // Behind a pad group that did not match come its members: the walk skips them.
        if (type == PCB_PAD_GROUP) {
            const int32_t past = ws_peek(s, r, 28);
            // The jump past the members is taken only forward and only onto an element, so a bad
            // word 28 cannot send the walk backwards.
            if (past > r && element_at(s, past)) next = past;
        }
        r = next;
    }
    return 0;
}

int pgeo_find_free_pad_slot(int32_t record, int32_t pad, int32_t* slot) {
    *slot = -1;
    const WordStore* s = store();
    if (!s || !element_at(s, record)) return 1;
    int32_t first = 0;
    const int32_t count = pad_words(s, record, pad, &first);
    for (int32_t i = 0; i < count; ++i) {
        if (ws_peek(s, record, first + i) == 0) {
            *slot = i;
            return 0;
        }
    }
    return 1;
}

int pgeo_pad_net_label(char* out, size_t cap, int32_t record, int32_t pad) {
    // out is emptied first whenever it has room, so each return of 0 leaves it empty.
    if (cap > 0) out[0] = '\0';
    WordStore* s = store();
    if (!s || cap == 0 || !element_at(s, record)) return 0;
    int32_t first = 0;
    const int32_t count = pad_words(s, record, pad, &first);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = ws_peek(s, record, first + i);
        // Free words, negative words and words naming no element are passed over.
        if (v <= 0 || !element_at(s, v)) continue;
        const int type = type_at(s, v);
        if (type != PCB_TRACK && type != PCB_PLANE) continue;
        // The first track or plane the pad names carries its network, labelled or not.
        ws_get_text(s, v, 20, out, cap, 8);
        // The search stops at the first track or plane even when its label is empty, and then
        // returns 0.
        return out[0] ? 1 : 0;
    }
    return 0;
}

void pgeo_copy_net_attributes(PgeoNetAttribute mode, int32_t record) {
    WordStore* s = store();
    if (!s || !element_at(s, record)) return;
    // The source values are read once, before the walk writes anything.
    const int32_t flag = ws_peek(s, record, 14), voltage = ws_peek(s, record, 15);
    const std::string label = ws_text_field(s, record, 20, 8);
    PcbGroupWalk walk;
    pcb_group_walk_begin(&walk, s, record);
    for (int32_t r = pcb_group_walk_next(&walk, record); r > 0; r = pcb_group_walk_next(&walk, r)) {
        if (type_at(s, r) != PCB_PLANE) continue;
        if (mode == PGEO_COPY_VOLTAGE) {
            // The voltage flag and voltage are written as words 14 and 15, in one seek followed by
            // two puts.
            ws_seek(s, r, 14);
            ws_put_word(s, flag);
            ws_put_word(s, voltage);
        } else {
            ws_put_text(s, r, 20, label.c_str(), 8);
        }
    }
}

void pcmd_erase_element(PcmdErase erase) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s) return;
    // The element to erase is the one whose record the buffer currently names.
    const int32_t record = s->buffer_record;
    if (!element_at(s, record)) return;
    ws_read_record(s, record);
    pcb_redraw(record, 1, 0, 0, PCB_COLOUR_BACKGROUND);
    if (erase == PCMD_UNDRAW_ONLY) return;
    const int type = type_at(s, record);
    // Type and number are captured before pcb_erase_element, because the erased identity replaces
    // them.
    const int32_t number = pcb_id_number(ws_peek(s, record, 0));
    pcb_erase_element(s, record);
    // Undrawing painted the background over whatever lies under the element (a plane's hatch,
    // tracks across it): the board there is painted again once the element is gone.
    pcb_redraw_element_area(record);
    if (e.netlist && e.netlist->parts)
        ring_for_each<DlibPart>(e.netlist->parts, [&](DlibPart* p) {
            if (p->placed_record == record) p->placed_record = 0;
        });
    ring_for_each<PcbMarker>(e.markers, [&](PcbMarker* m) {
        if (m->record != record) return;
        // The marker's segment is dropped before the marker is unlinked and freed.
        pgeo_drop_segment(m->segment);
        ring_unlink(m);
        mem_delete(m);
    });
    pcb_mark_modified();
    // Only erasing the highest number triggers a rescan. With vias up to 12, erasing via 12
    // rescans the board; erasing via 7 leaves 12.
    if (type >= 0 && type <= PCB_VIA && number == e.highest[type]) e.highest[type] = pcb_highest_number(s, type);
    // Read again so the buffer shows the record as it stands after the erase.
    ws_read_record(s, record);
}

void pgeo_shift_end_indices(int32_t record, int32_t from, int32_t delta) {
    WordStore* s = store();
    if (!s) return;
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        if (type_at(s, r) != PCB_TRACK) continue;
        // Start: words 6, 8, 12; end: words 7, 9, 13.
        for (int end = 0; end < 2; ++end) {
            // For example, with record 40, from 3 and delta 2: a track whose word 6 is 40, word 8
            // is positive and word 12 is 5 gets 7 there, while an index of 3 stays.
            if (ws_peek(s, r, 6 + end) != record || ws_peek(s, r, 8 + end) <= 0) continue;
            const int32_t index = ws_peek(s, r, 12 + end);
            if (index <= from) continue;
            ws_seek(s, r, 12 + end);
            ws_put_word(s, index + delta);
        }
    }
}

void pcb_copy_longs(int32_t* dst, const int32_t* src, int32_t n) {
    if (n < 0) return;
    // Copies n + 1 entries, so n = 0 copies one entry and a negative n copies none.
    std::copy(src, src + n + 1, dst);
}
