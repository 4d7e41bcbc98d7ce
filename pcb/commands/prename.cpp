// Rename all: the reading order of the components and their new labels.
#include "pcb/commands/prename.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "base/num.h"
#include "pcb/board/pads.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pirp.h"
#include "platform/ascii.h"

namespace {

int32_t band(int32_t v) {
    return static_cast<int32_t>(std::floor(static_cast<double>(v) / PCB_RENAME_BAND));
}

struct Candidate {
    int32_t record;
    std::string label;
    std::string prefix;
    PcbPoint at;
};

// The labelled pad-like elements and pad groups in chain order (a pad group's members, which
// carry no label, are passed over through its word 28).
std::vector<Candidate> candidates(WordStore* s) {
    std::vector<Candidate> out;
    for (int32_t r = pcb_first_element(s); r > 0;) {
        const int type = pcb_id_type(ws_peek(s, r, 0));
        int32_t next = pcb_next_element(s, r);
        const bool member = static_cast<int16_t>(ws_peek(s, r, 6) & 0xFFFF) < 0;
        if ((pcb_is_pad_type(type) || type == PCB_PAD_GROUP) && type != PCB_VIA && !member) {
            const std::string label = ws_text_field(s, r, 6, 6);
            const std::string prefix = pcb_label_prefix(label);
            if (!prefix.empty()) out.push_back({r, label, prefix, {ws_peek(s, r, 12), ws_peek(s, r, 13)}});
        }
        if (type == PCB_PAD_GROUP) {
            const int32_t past = ws_peek(s, r, 28);
            if (past > r && past <= ws_record_count(s) && pcb_element_records(s, past) > 0) next = past;
        }
        r = next;
    }
    return out;
}

// The label text attached to the element at record gets the new text; it grows or shrinks
// about its centre along its reading direction.
void relabel_text(WordStore* s, int32_t record, const std::string& label) {
    const int32_t t = ws_peek(s, record, 24);
    if (t <= 1 || t > ws_record_count(s) || pcb_element_records(s, t) <= 0) return;
    if (pcb_id_type(ws_peek(s, t, 0)) != PCB_TEXT || ws_peek(s, t, 24) != record) return;
    pcb_redraw(t, 1, 0, 0, PCB_COLOUR_BACKGROUND);
    const int32_t old_count = ws_peek(s, t, 9);
    const int32_t new_count = static_cast<int32_t>(label.size());
    const int32_t grow = (new_count - old_count) * ws_peek(s, t, 11);
    const int32_t half = num_round_to_long(grow / 2.0);
    int32_t dx = 0, dy = 0;
    pcb_turn_quadrant(1, 0, ws_peek(s, t, 25) & 3, &dx, &dy);
    if (ws_peek(s, t, 10) != 0) dx = -dx;   // the other side reads mirrored
    const int axis = dx != 0 ? 0 : 1;       // the box grows along x or along y
    const int32_t low = ws_peek(s, t, 2 + axis) - half, high = ws_peek(s, t, 4 + axis) + (grow - half);
    ws_seek(s, t, 2 + axis);
    ws_put_word(s, low);
    ws_seek(s, t, 4 + axis);
    ws_put_word(s, high);
    ws_seek(s, t, 9);
    ws_put_word(s, new_count);
    ws_seek(s, t, 12);
    ws_put_word(s, ws_peek(s, t, 12) - dx * half);
    ws_put_word(s, ws_peek(s, t, 13) - dy * half);
    ws_put_text(s, t, 28, label.c_str(), 8);
    pcb_redraw(t, 1, 0, 0, PCB_COLOUR_BY_LAYER);
}

}  // namespace

std::vector<size_t> pcb_rename_order(const std::vector<PcbPoint>& positions, int32_t board_width,
                                     int32_t board_height, const PcbRenameOrder& order) {
    struct Key {
        int32_t first, second;
    };
    std::vector<Key> keys;
    for (const PcbPoint& p : positions) {
        const int32_t x = order.left_to_right ? p.x : board_width - p.x;
        const int32_t y = order.top_to_bottom ? board_height - p.y : p.y;
        keys.push_back(order.horizontal ? Key{band(y), band(x)} : Key{band(x), band(y)});
    }
    std::vector<size_t> index(positions.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
        if (keys[a].first != keys[b].first) return keys[a].first < keys[b].first;
        return keys[a].second < keys[b].second;
    });
    return index;
}

std::string pcb_label_prefix(const std::string& label) {
    std::string prefix;
    for (char c : label) {
        if (!ascii_is_letter(c)) break;
        prefix += ascii_upper(c);
    }
    return prefix;
}

int pcmd_rename_components(const PcbRenameOrder& order, bool by_type) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    if (!s) return 0;
    const std::vector<Candidate> found = candidates(s);
    std::vector<PcbPoint> positions;
    positions.reserve(found.size());
    for (const Candidate& c : found) positions.push_back(c.at);
    std::map<std::string, long> counters;
    int changed = 0;
    for (size_t i : pcb_rename_order(positions, e.board_width, e.board_height, order)) {
        const Candidate& c = found[i];
        const long number = ++counters[by_type ? c.prefix : std::string()];
        const std::string label = c.prefix + std::to_string(number);
        if (label == c.label) continue;
        ws_put_text(s, c.record, 6, label.c_str(), 6);
        relabel_text(s, c.record, label);
        pui_irp_rename(c.label, label);
        ++changed;
    }
    if (changed) pcb_mark_modified();
    return changed;
}

void pcmd_rename_all() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    bool answers[4];
    const char* const questions[4] = {"Number by type", "Left to right", "Top to bottom",
                                      "Priority in horizontal direction"};
    for (int i = 0; i < 4; ++i) {
        answers[i] = pui_ask_yes_no_here(questions[i]) != 0;
        if (e.quit || e.abort) return;
    }
    pcmd_rename_components(PcbRenameOrder{answers[1], answers[2], answers[3]}, answers[0]);
}
