// The editing commands' shared services: layer letters and codes, the connection-limit
// message, new net labels, net label propagation and the value editor.
#include "pcb/commands/pservice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "pcb/board/board.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pstore.h"
#include "platform/ascii.h"

// Only the first character counts, upper-cased, so "4x" gives 4 and "c" gives LAYER_C; a null text
// is read as an empty one and gives -2.
int pcb_parse_layer_letter(const char* text) {
    const char c = text ? ascii_upper(text[0]) : '\0';
    if (c >= '1' && c <= '6') return c - '0';
    switch (c) {
    case 'C': return LAYER_C;
    case 'N': return LAYER_NC;
    case 'S': return -1;
    // 'Q' and any unknown letter both give -2, and only the quit flag tells them apart:
    // pcmd_ask_copper_layer checks it right after this call, so 'Q' ends its question while
    // another letter brings the illegal-layer message.
    case 'Q': pcb_editor().quit = true; return -2;
    default: return -2;
    }
}

void pcmd_report_connection_limit(int32_t identity, int32_t number) {
    pui_message(text_format("No more connections possible. %c%ld,%ld", pcb_type_letter(pcb_id_type(identity)),
                            static_cast<long>(pcb_id_number(identity)), static_cast<long>(number))
                    .c_str(),
                0);
}

namespace {

// Elements that lie on one copper side, whose layer word gives the side in bit 0.
bool side_bound(int type, int32_t layer) {
    // Pad groups split on bit 3 of the layer word: set makes them side-bound here, clear makes
    // them layer_less, so each pad group falls in exactly one of the two.
    return type == PCB_EDGE || type == PCB_FLAT_PACK || type == PCB_TEXT || (type == PCB_PAD_GROUP && (layer & 8));
}

bool layer_less(int type, int32_t layer) {
    return type == PCB_COMPONENT || type == PCB_VIA || (type == PCB_PAD_GROUP && !(layer & 8));
}

}  // namespace

int pcmd_layer_code(int type, int32_t layer, char* buffer, size_t capacity) {
    // The buffer is emptied first, so a result of 0 still leaves an empty string whenever there is
    // any room.
    if (capacity > 0) buffer[0] = '\0';
    if (capacity < 3 || layer_less(type, layer)) return 0;
    const char* code;
    char one[3] = {'?', ' ', '\0'};
    // Side-bound elements are tested before the layer values, so their code comes from bit 0
    // alone, whatever else the word holds.
    if (side_bound(type, layer)) code = (layer & 1) ? "N " : "C ";
    else if (layer == -1) code = "SP";
    else if (layer == LAYER_SC) code = "SC";
    else if (layer == LAYER_SNC) code = "SN";
    else {
        // Layers 0 to 7 index the string, e.g. 3 gives "3 " and 7 "N "; any other value keeps "?
        // ".
        if (layer >= LAYER_C && layer <= LAYER_NC) one[0] = "C123456N"[layer];
        code = one;
    }
    text_copy(buffer, capacity, code);
    return 2;
}

void pcmd_print_layer(int type, int32_t layer) {
    if (layer_less(type, layer)) return;
    char text[16];
    // Same order of tests as pcmd_layer_code, but without the trailing blank; inner layers print
    // as "L%ld", e.g. 3 gives "L3".
    if (side_bound(type, layer)) text_copy(text, sizeof text, (layer & 1) ? "N" : "C");
    else if (layer == -1) text_copy(text, sizeof text, "*");
    else if (layer == LAYER_C) text_copy(text, sizeof text, "C");
    else if (layer == LAYER_NC) text_copy(text, sizeof text, "N");
    else if (layer == LAYER_SC) text_copy(text, sizeof text, "SC");
    else if (layer == LAYER_SNC) text_copy(text, sizeof text, "SN");
    else std::snprintf(text, sizeof text, "L%ld", static_cast<long>(layer));
    pui_message(text, 0);
}

long pcmd_new_net_label(char* buffer, size_t capacity, long first) {
    // Only the labels of tracks (8 characters at word 20) are collected as taken; other element
    // types are not looked at.
    std::unordered_set<std::string> used;
    if (WordStore* s = pcb_editor().work_store)
        for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r))
            if (pcb_id_type(ws_peek(s, r, 0)) == PCB_TRACK) used.insert(ws_text_field(s, r, 20, 8));
    // Counts up from first past every taken label: with "#5" and "#6" taken and first 5, the
    // result is 7 and the buffer gets "#7".
    long n = first;
    while (used.count(text_format("#%ld", n))) ++n;
    text_copy(buffer, capacity, text_format("#%ld", n).c_str());
    return n;
}

namespace {

// One run of the label propagation over the working store.
class Propagation {
public:
    // The start list is read once, when the run begins; is_start searches it with binary_search,
    // so it relies on the list being in ascending order.
    explicit Propagation(WordStore* s) : s_(s), starts_(pcb_element_starts(s)) {}

    long given() const { return given_; }

    // One pass; true when something changed. A conflict sets the quit flag.
    bool pass() {
        // changed_ is cleared per pass and set by give alone, so a pass that only finds matches or
        // conflicts returns false.
        changed_ = false;
        for (int32_t r : starts_) {
            if (stopped()) break;
            const int type = type_of(r);
            if (type == PCB_TRACK) track(r);
            else if (type == PCB_PLANE) plane(r);
        }
        return changed_;
    }

private:
    WordStore* s_;
    std::vector<int32_t> starts_;
    long given_ = 0;
    bool changed_ = false;

    static bool stopped() { return pcb_editor().quit || pcb_editor().abort; }
    int type_of(int32_t r) const { return pcb_id_type(ws_peek(s_, r, 0)); }
    bool is_start(int32_t r) const { return r > 0 && std::binary_search(starts_.begin(), starts_.end(), r); }
    std::string label(int32_t r) const { return ws_text_field(s_, r, 20, 8); }

    // The element at end `end` of a track, when the end is tied to it (its identity named).
    int32_t end_element(int32_t track, int end) const {
        const int32_t r = ws_peek(s_, track, 6 + end), id = ws_peek(s_, track, 8 + end);
        // A tie counts only when the identity at word 8+end is positive and equals word 0 of the
        // record at word 6+end, so a reference to a record that now holds another element is
        // ignored.
        return id > 0 && is_start(r) && ws_peek(s_, r, 0) == id ? r : 0;
    }

    void give(int32_t r, const std::string& text) {
        ws_put_text(s_, r, 20, text.c_str(), 8);
        // Each give fills a label that read empty with a non-empty one, and nothing here clears a
        // label, so the passes cannot go on changing forever.
        ++given_;
        changed_ = true;
    }

    void conflict(int32_t r) {
        EditorState& e = pcb_editor();
        e.quit = true;
        const int32_t id = ws_peek(s_, r, 0);
        pui_message("\nVoltage conflict on ", 0);
        pui_message(text_format("%c%ld", pcb_type_letter(pcb_id_type(id)), static_cast<long>(pcb_id_number(id))).c_str(),
                    0);
        pcmd_print_layer(pcb_id_type(id), ws_peek(s_, r, 10));
        pui_message("\n", 0);
    }

    // A labelled element meets another: it takes the label when it has none; a different
    // label is a conflict. False on a conflict.
    bool meet(int32_t other, const std::string& text) {
        const std::string theirs = label(other);
        if (theirs.empty()) give(other, text);
        else if (!pcb_net_labels_match(theirs.c_str(), text.c_str())) {
            conflict(other);
            return false;
        }
        return true;
    }

    void track(int32_t r) {
        for (int end = 0; end < 2 && !stopped(); ++end) {
            const int32_t other = end_element(r, end);
            if (!other) continue;
            const int type = type_of(other);
            const std::string mine = label(r);
            if (type == PCB_TRACK || type == PCB_PLANE) {
                const std::string theirs = label(other);
                // Here the track itself is reported, not the element at its end; two empty labels
                // are left as they are.
                if (!mine.empty() && !theirs.empty() && !pcb_net_labels_match(mine.c_str(), theirs.c_str())) conflict(r);
                else if (mine.empty() && !theirs.empty()) give(r, theirs);
                else if (!mine.empty() && theirs.empty()) give(other, mine);
            } else if (pcb_is_pad_type(type) && !mine.empty()) {
                // The pad number stored at word 12+end picks which of the pad element's connection
                // lists is scanned.
                pad(other, ws_peek(s_, r, 12 + end), r, mine);
            }
        }
    }

    // The other tracks and planes tied to the pad of a labelled track.
    void pad(int32_t element, int32_t pad_number, int32_t track, const std::string& text) {
        int32_t first = 0;
        const int32_t count = pcb_pad_connection_words(type_of(element), ws_peek(s_, element, 6),
                                                       ws_peek(s_, element, 11), pad_number, &first);
        // The scan is cut to the words the element's records hold after first: with count 5 and 3
        // words left, only 3 are read.
        const int32_t room = pcb_element_records(s_, element) * WS_RECORD_WORDS - first;
        for (int32_t i = 0; i < std::min(count, room) && !stopped(); ++i) {
            const int32_t other = ws_peek(s_, element, first + i);
            // Skips the labelled track itself and any word that is not an element start, such as
            // 0.
            if (other == track || !is_start(other)) continue;
            const int type = type_of(other);
            if ((type == PCB_TRACK || type == PCB_PLANE) && !meet(other, text)) return;
        }
    }

    // The tracks tied to a plane, in store order.
    std::vector<int32_t> tracks_on(int32_t plane) const {
        std::vector<int32_t> found;
        for (int32_t r : starts_)
            if (type_of(r) == PCB_TRACK && (end_element(r, 0) == plane || end_element(r, 1) == plane)) found.push_back(r);
        return found;
    }

    void plane(int32_t r) {
        const std::vector<int32_t> tracks = tracks_on(r);
        // An unlabelled plane takes the label of the first labelled track in store order; a tied
        // track with a different label then conflicts in the meet loop below.
        if (label(r).empty()) {
            for (int32_t t : tracks) {
                const std::string theirs = label(t);
                if (theirs.empty()) continue;
                give(r, theirs);
                pgeo_copy_net_attributes(PGEO_COPY_LABEL, r);
                pgeo_copy_net_attributes(PGEO_COPY_VOLTAGE, r);
                break;
            }
        }
        const std::string mine = label(r);
        if (mine.empty()) return;
        for (int32_t t : tracks)
            if (!meet(t, mine)) return;
    }
};

}  // namespace

long pcmd_propagate_net_labels() {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    if (!s) return 0;
    Propagation run(s);
    // Runs passes until one gives nothing; quit and abort are checked before each pass, so a
    // conflict ends the run even when its pass gave labels.
    while (!e.quit && !e.abort && run.pass()) {
    }
    const long n = run.given();
    if (n) pcb_mark_modified();
    pui_message(text_format("%4ld new label%s.\n", n, n > 1 ? "s" : "").c_str(), 0);
    return n;
}

int pcmd_edit_value(int32_t* result, int32_t lower, int32_t upper, const char* name, int32_t current, int32_t scale) {
    const bool length = scale > 1;
    const char* unit = pui_unit_text();
    std::string prompt;
    if (current >= 0) {
        const std::string shown = length ? pui_display_length_text(current * 1000.0 / scale)
                                         : text_format("%ld", static_cast<long>(current));
        prompt = text_format("\nCurrent %s : %s\nNew %s %s : ", name, shown.c_str(), name, unit);
    } else {
        prompt = scale > 0 ? text_format("\n%s %s : ", name, unit) : text_format("\n%s : ", name);
    }
    return pcmd_edit_value_prompt(result, lower, upper, prompt, scale);
}

int pcmd_edit_value_prompt(int32_t* result, int32_t lower, int32_t upper, const std::string& prompt, int32_t scale) {
    EditorState& e = pcb_editor();
    const bool length = scale > 1;
    // Lengths are compared in the display unit, as the user reads the limits.
    const double to_display = length ? (e.defaults.unit ? 25.4 : 1.0) / scale : 1.0;
    const double low = std::min(lower, upper) * to_display, high = std::max(lower, upper) * to_display;
    // The limits are shown with six decimals: a limit typed as shown is accepted.
    const double tolerance = length ? 5e-7 : 0.0;
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, prompt.c_str(), TEXT_TRIM_BOTH);
        // An empty answer or abort returns 0 before *result is touched.
        if (answer[0] == '\0' || e.abort) return 0;
        double v = 0;
        if (!pui_parse_real(answer, &v)) {
            pui_message("\nIllegal value", 0);
            continue;
        }
        if (v < low - tolerance || v > high + tolerance) {
            pui_message(text_format("\nSorry, valid range is %lf to %lf", low, high).c_str(), 0);
            continue;
        }
        // Converting back and clamping keeps an answer let in by the tolerance within the limits
        // before it is rounded to whole board units.
        const double units = std::clamp(v / to_display, static_cast<double>(std::min(lower, upper)),
                                        static_cast<double>(std::max(lower, upper)));
        *result = num_round_to_long(units);
        return 1;
    }
}
