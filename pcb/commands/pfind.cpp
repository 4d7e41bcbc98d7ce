// FIND, and the single-item silk-screen edits -modify and Erase-1.
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pnet.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/ptext.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"
#include "platform/ascii.h"

namespace {

// The longest text -modify takes, as TEXT-new.
constexpr size_t kTextMax = 80;

// True only for a non-empty word made wholly of the digits 0-9; a sign, a space or a letter makes
// it false, so "-5" or "1a" is read as a component label rather than a track number.
bool all_digits(const std::string& word) {
    if (word.empty()) return false;
    for (char ch : word)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// A positive whole number of 32 bits.
bool positive(const std::string& word, int32_t* v) { return text_to_int32(word.c_str(), v) && *v > 0; }

// Shows "\n<what> not found." in the message area; the callers then give up on that query.
void not_found(const std::string& what) { pui_message(text_format("\n%s not found.", what.c_str()).c_str(), 0); }

}  // namespace

// A first word of digits asks for a track and needs exactly two positive words, with the number at
// most PCB_MAX_NUMBER: "12 3" gives track 12, vector 3, while "12" alone is rejected. Any other
// first word is a component label, upper-cased, with an optional positive pin: "u1 4" gives "U1"
// pin 4, and "u1" gives pin 0. Rejected text returns the query as it was default-constructed.
PcmdFindQuery pcmd_parse_find(const char* text) {
    PcmdFindQuery q;
    const std::vector<std::string> words = text_split_words(text ? text : "");
    if (words.empty() || words.size() > 2) return q;
    if (all_digits(words[0])) {
        int32_t number = 0, vector = 0;
        if (words.size() != 2 || !positive(words[0], &number) || number > PCB_MAX_NUMBER || !positive(words[1], &vector))
            return q;
        q.kind = PcmdFindQuery::TRACK;
        q.number = number;
        q.vector = vector;
        return q;
    }
    int32_t pin = 0;
    // A second word that is not a positive number rejects the whole query; with one word the pin
    // stays 0, meaning the component's own point.
    if (words.size() == 2 && !positive(words[1], &pin)) return q;
    q.kind = PcmdFindQuery::COMPONENT;
    q.label = ascii_upper_copy(words[0]);
    q.number = pin;
    return q;
}

// A found label leaves its element at buffer_record, and its placement point (words 12, 13) is the
// result unless a pin is asked for. The pin is then checked against the pad count: word 9 for a
// pad group, word 11 for the other types.
PcmdFindResult pcmd_locate(const PcmdFindQuery& q) {
    PcmdFindResult found;
    WordStore* s = pcb_editor().work_store;
    if (!s || q.kind == PcmdFindQuery::MALFORMED) return found;
    if (q.kind == PcmdFindQuery::COMPONENT) {
        int32_t number = 0;
        if (!pgeo_find_label(q.label.c_str(), 0, &number)) {
            not_found(q.label);
            return found;
        }
        const int32_t r = s->buffer_record;
        const int type = pcb_id_type(ws_peek(s, r, 0));
        int32_t x = ws_peek(s, r, 12), y = ws_peek(s, r, 13);
        if (q.number > 0) {
            const int32_t pads = type == PCB_PAD_GROUP ? ws_peek(s, r, 9) : ws_peek(s, r, 11);
            if (q.number > pads || !pcb_pad_position_at(s, r, type, q.number, &x, &y)) {
                not_found(text_format("%s pin %ld", q.label.c_str(), static_cast<long>(q.number)));
                return found;
            }
        }
        found = {true, x, y, r};
        return found;
    }
    const ElementId id = pcb_make_id(PCB_TRACK, q.number);
    const PcmdChain c;
    int32_t r = 0;
    // When several chain starts carry the identity, the last one found is kept.
    for (int32_t k : c.starts)
        if (c.word(k, 0) == id) r = k;
    if (!r) {
        char name[16];
        not_found(pcb_id_text(name, sizeof name, id));
        return found;
    }
    PcbElementView v;
    pcb_element_view(s, r, &v);
    // Vector k joins vertices k-1 and k, so a track of 4 vertices has 3 vectors. The parser
    // guarantees the vector is at least 1, so only the upper bound is checked.
    const int32_t vectors = pcb_vertex_count(v) - 1;
    if (q.vector > vectors) {
        pui_message(text_format("\nOnly %ld vector%s in track %ld", static_cast<long>(vectors), vectors == 1 ? "" : "s",
                                static_cast<long>(q.number))
                        .c_str(),
                    0);
        return found;
    }
    const PcbPoint a = pcb_vertex(s, v, q.vector - 1), b = pcb_vertex(s, v, q.vector);
    // The point is the midpoint of the vector, halved by integer division: ends at x 3 and 8 give
    // x 5.
    found = {true, (a.x + b.x) / 2, (a.y + b.y) / 2, r};
    return found;
}

// Asks repeatedly until an empty answer or an abort. A pending prompt is used in place of
// "\nIdentity = ". Malformed text shows the accepted forms; an unfound item has already reported
// itself, so both go back to the question.
void pcmd_find() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, pui_current_prompt()[0] ? pui_current_prompt() : "\nIdentity = ",
                        TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return;
        const PcmdFindQuery q = pcmd_parse_find(answer);
        if (q.kind == PcmdFindQuery::MALFORMED) {
            pui_message("\n<comp. label> ( <pin number>) or\n\"<track number> <vector>\"", 0);
            continue;
        }
        const PcmdFindResult f = pcmd_locate(q);
        if (!f.found) continue;
        pui_centre_drawing_window(f.x, f.y);
        pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
        e.last_point[0] = f.x;
        e.last_point[1] = f.y;
        pcmd_mark_point();
    }
}

// ---- Silk-screen items ----------------------------------------------------------------------------

int pcmd_set_text(int32_t record, const std::string& text) {
    // Only a text at the start of a chain takes new, non-empty text. The old area is saved and the
    // text drawn in the background colour before words 9, 28 and the box (words 2-5) change. Both
    // the old and the new area are then redrawn, because a shorter text leaves part of the old one
    // showing.
    const PcmdChain c;
    if (!c.is_start(record) || c.type(record) != PCB_TEXT || text.empty()) return 0;
    const int32_t n = static_cast<int32_t>(text.size());
    int32_t before[4];
    pcb_element_area(record, before);
    pcb_redraw(record, 1, 0, 0, PCB_COLOUR_BACKGROUND);
    ws_put_text(c.s, record, 28, text.c_str(), 8);
    pcmd_put(c.s, record, 9, n);
    int32_t box[4];
    pcmd_text_box(n, c.word(record, 11), c.word(record, 12), c.word(record, 13), c.word(record, 25) & 3,
                  c.word(record, 10) ? -1 : 1, box);
    for (int k = 0; k < 4; ++k) pcmd_put(c.s, record, 2 + k, box[k]);
    pcb_redraw_area(before);
    pcb_redraw_element_area(record);
    pcb_mark_modified();
    return 1;
}

// An empty answer leaves the picked text as it was, since pcmd_set_text refuses it. An abort ends
// the picking by returning false.
void pcmd_modify_text() {
    EditorState& e = pcb_editor();
    pcmd_for_each_pick(PCB_TEXT, "\nYou missed.", [&](int32_t r) {
        char answer[kTextMax + 1] = {};
        pui_prompt_line(answer, sizeof answer, "\nNew Text = ", TEXT_TRIM_BOTH);
        if (e.abort) return false;
        pcmd_set_text(r, answer);
        return true;
    });
}

// A text is tried before a line, and a line counts only on layer SC or SNC. A miss goes straight
// to the next pick without showing the prompt again. Each erase asks "Are you sure" first, and a
// quit or abort during it ends the command.
void pcmd_erase_silk_item() {
    EditorState& e = pcb_editor();
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        int32_t index = 0;
        double px = 0, py = 0;
        WordStore* s = e.work_store;
        if (pcb_pick_element(PCB_TEXT, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE)) {
            pcmd_erase_text(s->buffer_record, 1);
        } else if (pcb_pick_element(PCB_TRACK, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE) &&
                   (ws_peek(s, s->buffer_record, 10) == LAYER_SC || ws_peek(s, s->buffer_record, 10) == LAYER_SNC)) {
            pcmd_erase_line_element(s->buffer_record, 1, PCMD_LINE_ERASE);
        } else {
            pui_message("\nYou missed.", 0);
            continue;
        }
        if (e.quit || e.abort) return;
        pcmd_show_prompt();
    }
}
