// CONNECTION Make and Via: digitising a track between contacts, and placing vias.
#include "pcb/commands/ptrack.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/editor/event.h"
#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pdigit.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pservice.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pstore.h"

namespace {

constexpr int32_t kViaHalf = 28;
constexpr int kMaxSegments = 100;

// The free connection words of a pad, and whether every word is -1 (a plain hole).
struct PadWords {
    int free = 0;
    bool plain = false;
};
PadWords pad_words_of(int32_t record, int32_t pad) {
    const PcmdChain c;
    PadWords p;
    int words = 0, holes = 0;
    for (const PcmdConnection& k : pcmd_connections(c, record)) {
        if (k.pad != pad) continue;
        ++words;
        const int32_t v = c.word(record, k.word);
        if (v == 0) ++p.free;
        if (v == -1) ++holes;
    }
    p.plain = words > 0 && holes == words;
    return p;
}

// The element a contact pick lies on: a pad (of a pad component or via on any side, of an edge
// connector or flat pack on the working layer), else copper on the working layer. Fills the
// end's element, index and identity and the contact point; false when nothing is there.
bool contact_at(double px, double py, TrackEnd* end, double* x, double* y) {
    WordStore* s = pcb_editor().work_store;
    *end = TrackEnd{};
    for (int type : {PCB_COMPONENT, PCB_VIA, PCB_EDGE, PCB_FLAT_PACK}) {
        int32_t pad = 0;
        if (!pcb_pick_element(type, 0, &pad, x, y, px, py, PCB_SCOPE_WORK) || pad < 1) continue;
        end->record = s->buffer_record;
        end->index = pad;
        end->identity = ws_peek(s, end->record, 0);
        int32_t cx = 0, cy = 0;
        if (pcb_pad_position_at(s, end->record, type, pad, &cx, &cy)) {
            *x = cx;
            *y = cy;
        }
        return true;
    }
    PcbLineHit hit{};
    if (!pcmd_pick_line_element(PCB_PICK_COPPER, 0, px, py, x, y, PCB_SCOPE_WORK, &hit)) return false;
    end->record = s->buffer_record;
    end->identity = ws_peek(s, end->record, 0);
    // The vertex the end lies on (0-based), or the segment whose far vertex takes the mark.
    end->index = hit.vertex ? hit.index - 1 : hit.index;
    return true;
}

// "Track start: VIA" / "Track start: %s, pad %ld" and the net when known.
void show_track_start(const TrackEnd& t) {
    const PcmdChain c;
    std::string text;
    if (c.type(t.record) == PCB_VIA) {
        text = "\nTrack start: VIA";
    } else {
        int32_t owner = t.record, pad = t.index;
        if (const int32_t group = pcmd_group_of(c, t.record)) {
            owner = group;
            pad += -c.word(t.record, 6) - 1;
        }
        text = text_format("\nTrack start: %s, pad %ld", ws_text_field(c.s, owner, 6, 6).c_str(), static_cast<long>(pad));
    }
    if (!t.label.empty()) text += text_format(", connected to %s", t.label.c_str());
    pui_message(text.c_str(), 0);
}

// The net a pad end starts with: its schematic net, else the label of copper on the pad.
void pad_label(TrackEnd* t) {
    if (pcmd_schematic_net_of_pad(t->record, t->index, &t->label) && !t->label.empty()) return;
    char label[64];
    pgeo_pad_net_label(label, sizeof label, t->record, t->index);
    t->label = label;
}

bool labels_clash(const TrackEnd& a, const TrackEnd& b) {
    if (a.label.empty() || b.label.empty() || a.label[0] == '#' || b.label[0] == '#') return false;
    if (pcb_net_labels_match(a.label.c_str(), b.label.c_str())) return false;
    pui_message(text_format("\nSorry, different connection labels (%s and %s)", a.label.c_str(), b.label.c_str()).c_str(),
                0);
    return true;
}

// One run of Make: the points held and the two ends.
struct MakeRun {
    TrackEnd start{};
    TrackEnd end{};

    int held() const { return pcb_editor().vertex_count; }
    void clear() {
        pcmd_clear_rubber();
        pcb_editor().vertex_count = 0;
        start = TrackEnd{};
    }
    static void add(double x, double y) { pcmd_add_vertex(x, y); }
    // Stores what is held with the end given; the next track starts afresh.
    int32_t store(TrackEnd* to) {
        const int32_t record = pcmd_store_track(held(), &start, to);
        clear();
        return record;
    }

    void first_contact(double px, double py) {
        double x = px, y = py;
        if (contact_at(px, py, &start, &x, &y)) {
            if (pcb_is_pad_type(pcb_id_type(start.identity))) {
                const PadWords p = pad_words_of(start.record, start.index);
                if (p.plain || p.free == 0) {
                    pui_message(p.plain ? "\nSorry, this is a plain hole." : "\nSorry, no more connections to that pad.", 0);
                    start = TrackEnd{};
                    return;
                }
                pad_label(&start);
                show_track_start(start);
            } else {
                start.label = ws_text_field(pcb_editor().work_store, start.record, 20, 8);
                pui_message(text_format("\nAttached to %s", start.label.c_str()).c_str(), 0);
            }
        } else {
            pcb_snap_to_grid(&x, &y);
            x = num_round(x);
            y = num_round(y);
            pui_message("\nNOTE! Unconnected end.", 0);
        }
        add(x, y);
    }

    void next_point(double px, double py) {
        EditorState& e = pcb_editor();
        const int n = held();
        if (n > kMaxSegments) {
            pui_message("\nToo many bends in track.", 0);
            return;
        }
        double x = px, y = py;
        TrackEnd to{};
        if (contact_at(px, py, &to, &x, &y)) {
            if (pcb_is_pad_type(pcb_id_type(to.identity))) {
                const PadWords p = pad_words_of(to.record, to.index);
                const bool same = start.record == to.record && start.index == to.index;
                if (p.plain) {
                    pui_message("\nSorry, this is a plain hole.", 0);
                    return;
                }
                if (p.free < (same ? 2 : 1)) {
                    pui_message("\nNo more connections to that pad.", 0);
                    return;
                }
                pad_label(&to);
            } else {
                to.label = ws_text_field(e.work_store, to.record, 20, 8);
            }
            if (labels_clash(start, to)) return;
            add(x, y);
            end = to;
            store(&end);
            return;
        }
        pcb_snap_to_grid(&x, &y);
        pcmd_constrain_point(e.line_angle, std::abs(e.vertex_x[n - 1]), e.vertex_y[n - 1], e.defaults.snap != 0,
                             e.defaults.grid_pitch, &x, &y);
        add(x, y);
    }

    // VIA: the track so far ends on a new via at its last point and goes on from there on the
    // layer chosen.
    void via() {
        EditorState& e = pcb_editor();
        const int n = held();
        if (n < 2) {
            pui_message("\nCan't make a via at the first point.", 0);
            return;
        }
        const double at[2] = {static_cast<double>(std::abs(e.vertex_x[n - 1])), static_cast<double>(e.vertex_y[n - 1])};
        int32_t via = 0;
        if (pcmd_place_via(at, 0, &via) != PCMD_VIA_STORED) return;
        TrackEnd on{};
        on.record = via;
        on.index = 1;
        on.identity = ws_peek(e.work_store, via, 0);
        if (!store(&on)) {
            // The track was refused: the via goes again, and the board is as it was.
            ws_read_record(e.work_store, via);
            pcmd_erase_element(PCMD_ERASE);
            return;
        }
        if (!choose_layer()) return;
        start = TrackEnd{};
        start.record = via;
        start.index = 1;
        start.identity = on.identity;
        pad_label(&start);
        add(at[0], at[1]);
    }

    // "Working layer /%s/ = ": the other surface layer offered. False on a Q or ended input.
    static bool choose_layer() {
        EditorState& e = pcb_editor();
        const int offer = e.work_layer == LAYER_NC ? LAYER_C : LAYER_NC;
        for (;;) {
            char answer[81];
            pui_prompt_line(answer, sizeof answer, text_format("\nWorking layer /%s/ = ", pcb_layer_name(offer)).c_str(),
                            TEXT_TRIM_BOTH);
            if (e.abort) return false;
            int layer = offer;
            if (answer[0]) {
                layer = pcb_parse_layer_letter(answer);
                if (e.quit) return false;
                if (layer < LAYER_C || layer > LAYER_NC) {
                    pui_message("\nIllegal layer.", 0);
                    continue;
                }
            }
            e.work_layer = layer;
            pui_refresh_status_panel();
            return true;
        }
    }
};

}  // namespace

int pcmd_track_contact(double px, double py, TrackEnd* end, double* x, double* y) {
    return contact_at(px, py, end, x, y) ? 1 : 0;
}

int pcmd_pad_free_words(int32_t record, int32_t pad, int* plain) {
    const PadWords p = pad_words_of(record, pad);
    *plain = p.plain ? 1 : 0;
    return p.free;
}

PcmdVia pcmd_place_via(const double* at, int accept_violation, int32_t* record) {
    EditorState& e = pcb_editor();
    *record = 0;
    for (;;) {
        double x = 0, y = 0;
        if (at) {
            x = at[0];
            y = at[1];
        } else {
            pui_message("\nDigitize position of Via.", 0);
            const EditorInput in = editor_next_input(-1, x, y);
            // The menu pick is handed on by the caller, once the via is given up.
            if (in.kind == EDITOR_INPUT_CLOSED || in.kind == EDITOR_INPUT_MENU) return PCMD_VIA_MENU;
            x = in.x;
            y = in.y;
            if (in.view != PCB_VIEW_DRAWING) {
                gk_bell(1);
                continue;
            }
            pcb_snap_to_grid(&x, &y);
        }
        const int32_t cx = num_round_to_long(x), cy = num_round_to_long(y);
        const int32_t box[4] = {cx - kViaHalf, cy - kViaHalf, cx + kViaHalf, cy + kViaHalf};
        // A via goes through the board: texts and flat packs of every layer are in its way.
        const int found = pgeo_space_test(0, PGEO_FILTER_NEW_PAD, box[0], box[1], box[2], box[3], 1, PGEO_SPACE_LAYER,
                                          PCB_SIDE_C);
        if (found == PGEO_SPACE_OFF_BOARD) {
            pgeo_highlight_box(box[0], box[1], box[2], box[3]);
            pui_message("\nNo room for Via.", 0);
            pgeo_remove_highlight();
            return PCMD_VIA_REFUSED;
        }
        if (found != PGEO_SPACE_FREE && !accept_violation) {
            const PcmdRoom room = pcmd_check_room(0, {}, PGEO_FILTER_NEW_PAD, box, 1, "\nNo room for Via.", nullptr);
            if (room == PCMD_ROOM_ABANDON) return PCMD_VIA_REFUSED;
            if (room == PCMD_ROOM_REFUSED) {
                if (at) return PCMD_VIA_REFUSED;
                continue;
            }
        }
        WordStore* s = e.work_store;
        const ElementId id = pcb_new_element_id(s, PCB_VIA, &e.highest[PCB_VIA]);
        if (!id) return PCMD_VIA_REFUSED;
        pcmd_clear_buffer();
        s->record_buffer[1] = id;
        const int32_t words[][2] = {{2, box[0]}, {3, box[1]}, {4, box[2]}, {5, box[3]}, {11, 1}, {12, cx}, {13, cy},
                                    {14, box[0]}, {15, box[1]}, {16, box[2]}, {17, box[3]}};
        for (const auto& [word, value] : words) pcmd_buffer_word(word) = value;
        *record = pgeo_insert_fixed_element(WS_RECORD_WORDS, PGEO_AT_END, nullptr, nullptr);
        return *record ? PCMD_VIA_STORED : PCMD_VIA_REFUSED;
    }
}

void pcmd_via_command() {
    const EditorState& e = pcb_editor();
    pcmd_show_prompt();
    int32_t via = 0;
    for (;;) {
        if (pcmd_place_via(nullptr, 0, &via) == PCMD_VIA_MENU) {
            editor_hand_over_menu_input();
            return;
        }
        // Q at the space question gives the command up, as at every question of a command.
        if (e.quit || e.abort) return;
    }
}

void pcmd_make_track() {
    EditorState& e = pcb_editor();
    if (e.work_layer >= LAYER_SC) {
        pui_message("\nSelect a working layer other than silk screen, please", 0);
        return;
    }
    pcmd_show_rip_up();
    pcmd_show_via_button();
    pcmd_show_prompt();
    MakeRun run;
    e.vertex_count = 0;
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (in.kind == EDITOR_INPUT_CLOSED) break;
        const int view = in.view, key = in.key;
        double x = in.x, y = in.y;
        if (editor_is_pick(key) && pcmd_rip_up_hit(view, x, y)) {
            if (run.held() > 1) {
                pcmd_drop_rubber_edge(run.held() - 1);
                --e.vertex_count;
            }
            continue;
        }
        if (editor_is_pick(key) && pcmd_via_button_hit(view, x, y)) {
            run.via();
            if (e.quit) break;
            continue;
        }
        if (!editor_is_pick(key) || in.kind == EDITOR_INPUT_MENU) {
            if (run.held() >= 2) {
                TrackEnd free_end{};
                run.store(&free_end);
            } else {
                run.clear();
            }
            // The run is stored first; then a pick on the menus ends the command, a key typed
            // there does not.
            if (editor_is_pick(key) && editor_input_ends_command(in)) break;
            continue;
        }
        if (view != PCB_VIEW_DRAWING) {
            gk_bell(1);
            continue;
        }
        if (run.held() == 0) run.first_contact(x, y);
        else run.next_point(x, y);
    }
    pcmd_clear_rubber();
    e.vertex_count = 0;
    pcmd_remove_via_button();
    pcmd_remove_rip_up();
}
