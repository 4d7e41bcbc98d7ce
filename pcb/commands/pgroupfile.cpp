// GRPSAVE and GRPRECALL: group files written from a box of the board and placed back, turned.
#include "pcb/commands/pgroupfile.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/elog.h"
#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/menu.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptext.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pmove.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"
#include "platform/files.h"

namespace {

constexpr int32_t kMaxVertices = 101;

int type_of(const WordStore* s, int32_t r) { return pcb_id_type(ws_peek(s, r, 0)); }
int32_t sword(const WordStore* s, int32_t r, int32_t w) {
    return static_cast<int16_t>(ws_peek(s, r, w) & 0xFFFF);
}
bool member_words(int type, int32_t word6) {
    return (type == PCB_COMPONENT || type == PCB_FLAT_PACK) && static_cast<int16_t>(word6 & 0xFFFF) < 0;
}
bool labelled_type(int type) {
    return type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_PAD_GROUP || type == PCB_FLAT_PACK;
}
bool is_line(int type) { return type == PCB_TRACK || type == PCB_PLANE; }

// The point pairs a fixed element keeps from word 32: a pad group's outline, a flat pack of pad
// width 0 its pads.
int32_t pair_count(int type, const int32_t* w) {
    if (type == PCB_PAD_GROUP) return w[11] + 1;
    if (type == PCB_FLAT_PACK && w[14] == 0) return w[15] + 1;
    return 0;
}

// The words of a text field of n characters.
int field_words(int n) { return (n + 1) / 2; }

// Fills the record buffer of `to` with the first record of the element at record of `from`: the
// words as they are, the text fields read from `from` and written anew into `to`'s buffer (a
// long text becomes a text of `to`), the highlight reference cleared.
void load_buffer(WordStore* from, int32_t record, WordStore* to) {
    int32_t words[WS_RECORD_WORDS];
    for (int k = 0; k < WS_RECORD_WORDS; ++k) words[k] = sword(from, record, k);
    for (int k = 0; k < WS_RECORD_WORDS; ++k) ws_buffer_word(to, k) = words[k];
    PcbTextField fields[3];
    const int n = pcb_element_text_fields(words, fields);
    for (int i = 0; i < n; ++i) {
        const std::string text = ws_text_field(from, record, fields[i].word, fields[i].capacity);
        for (int k = 0; k < field_words(fields[i].capacity); ++k) ws_buffer_word(to, fields[i].word + k) = 0;
        ws_set_buffer_text(to, fields[i].word + 1, text.c_str(), fields[i].capacity);
    }
    const int hw = pcb_highlight_word(pcb_id_type(words[0]));
    if (hw >= 0) ws_buffer_word(to, hw) = ws_buffer_word(to, hw + 1) = 0;
}

}  // namespace

std::string pfile_group_file_name(const char* typed) {
    char stem[256];
    text_strip_extension(stem, sizeof stem, typed ? typed : "");
    return std::string(stem) + ".sub";
}

// ---- Checking a group file -------------------------------------------------------------------

int pfile_group_file_is_legal(const WordStore* g) {
    if (!g || ws_peek(g, 1, 0) != 1 || ws_peek(g, 1, 1) != PFILE_GROUP_FIRST) return 0;
    const int32_t version = ws_peek(g, 1, 6);
    if (version != 5 && version != PFILE_GROUP_VERSION) return 0;
    const int32_t records = ws_record_count(g);
    // The chain: links rise within the file; a link of 0 or less is the end record.
    std::vector<int32_t> starts;
    for (int32_t r = PFILE_GROUP_FIRST;;) {
        if (r > records) return 0;
        const int32_t link = sword(g, r, 1);
        if (link <= 0) break;
        if (link <= r || link > records) return 0;
        starts.push_back(r);
        r = link;
    }
    auto is_start = [&](int32_t r) { return r > 0 && std::binary_search(starts.begin(), starts.end(), r); };
    auto span = [&](int32_t r) { return pcb_element_records(g, r) * WS_RECORD_WORDS; };
    std::set<int32_t> chained;   // members and holes reached from their owner
    for (size_t i = 0; i < starts.size(); ++i) {
        const int32_t r = starts[i];
        const int type = type_of(g, r);
        if (type > PCB_VIA && type != PCB_ERASED) return 0;
        if (type == PCB_ERASED) continue;
        int32_t w[WS_RECORD_WORDS];
        for (int k = 0; k < WS_RECORD_WORDS; ++k) w[k] = sword(g, r, k);
        if (is_line(type)) {
            const int32_t n = (w[11] & 0xFF) + 1;
            if (n > kMaxVertices || WS_RECORD_WORDS + 2 * n > span(r)) return 0;
        }
        const int32_t pairs = pair_count(type, w);
        if (pairs < 0 || pairs > PCB_VERTEX_BUFFER || WS_RECORD_WORDS + 2 * pairs > span(r)) return 0;
        if (type == PCB_PAD_GROUP) {
            // The members follow the group directly, chained through word 26.
            int32_t m = w[26], count = 0;
            size_t next = i + 1;
            while (m != 0) {
                if (next >= starts.size() || starts[next] != m || !member_words(type_of(g, m), sword(g, m, 6)) ||
                    sword(g, m, 8) != r)
                    return 0;
                chained.insert(m);
                ++count;
                ++next;
                m = sword(g, m, 26);
            }
            if (count != w[19] || count == 0) return 0;
        }
        if (type == PCB_PLANE && w[24] == 0) {
            std::set<int32_t> seen;
            for (int32_t h = w[26]; h != 0; h = sword(g, h, 26)) {
                if (!is_start(h) || type_of(g, h) != PCB_PLANE || sword(g, h, 24) != r || !seen.insert(h).second)
                    return 0;
                chained.insert(h);
            }
        }
        if (type == PCB_TEXT && w[24] != 0 && (!is_start(w[24]) || !labelled_type(type_of(g, w[24]))))
            return 0;
        if (type == PCB_EDGE) {
            // The key contact and the contact opposite it name contacts of the connector; only a
            // keyed connector of types 1-3 has the opposite one.
            const int32_t key = w[18], opposite = w[19];
            if (key < 0 || key > w[11] || opposite < 0 || opposite > w[11]) return 0;
            if (opposite != 0 && (key == 0 || w[10] / 2 == 0 || opposite == key)) return 0;
        }
    }
    for (int32_t r : starts) {
        const int type = type_of(g, r);
        const bool member = member_words(type, sword(g, r, 6));
        const bool hole = type == PCB_PLANE && sword(g, r, 24) != 0;
        if ((member || hole) && !chained.count(r)) return 0;
    }
    return 1;
}

// ---- GRPSAVE ---------------------------------------------------------------------------------

int32_t pfile_collect_group(WordStore* g, int32_t ref_x, int32_t ref_y, const int32_t rect[4]) {
    WordStore* s = pcb_editor().work_store;
    if (!s || !g) return 0;
    const PcmdChain c;
    auto inside = [&](int32_t r) {
        return c.word(r, 2) >= rect[0] && c.word(r, 3) >= rect[1] && c.word(r, 4) <= rect[2] && c.word(r, 5) <= rect[3];
    };
    // The members of a pad group, the holes of a plane, in the order of the owner's chain.
    auto chain_of = [&](int32_t r) {
        std::vector<int32_t> out;
        if (c.type(r) == PCB_PAD_GROUP) return pcmd_members(c, r);
        if (c.type(r) != PCB_PLANE || c.word(r, 24) != 0) return out;
        PcbGroupWalk walk;
        pcb_group_walk_begin(&walk, s, r);
        for (int32_t h = pcb_group_walk_next(&walk, r); h > 0; h = pcb_group_walk_next(&walk, h)) {
            if (c.type(h) != PCB_PLANE || c.word(h, 24) != r) break;
            out.push_back(h);
        }
        return out;
    };
    // The elements taken, in file order: an owner is followed by its members or holes.
    std::vector<int32_t> order;
    std::set<int32_t> taken;
    for (int32_t r : c.starts) {
        const int type = c.type(r);
        if (type == PCB_ERASED || type > PCB_VIA || !inside(r)) continue;
        if (pcmd_is_member(c, r)) continue;
        if (type == PCB_PLANE && c.word(r, 24) != 0) continue;
        if (type == PCB_TEXT && c.word(r, 24) != 0) continue;   // with its owner only
        // A pad group that lost its members is not taken.
        const std::vector<int32_t> chained = chain_of(r);
        if (type == PCB_PAD_GROUP && chained.empty()) continue;
        order.push_back(r);
        taken.insert(r);
        for (int32_t m : chained) {
            order.push_back(m);
            taken.insert(m);
        }
    }
    // Label texts whose owner was taken.
    for (int32_t r : c.starts) {
        if (c.type(r) != PCB_TEXT || !inside(r)) continue;
        const int32_t owner = c.word(r, 24);
        if (owner != 0 && taken.count(owner) && pcmd_label_of(c, owner) == r) order.push_back(r);
    }
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        // Chain order, except that members and holes stay behind their owner.
        auto key = [&](int32_t r) {
            int32_t owner = r;
            if (pcmd_is_member(c, r)) owner = c.word(r, 8);
            else if (c.type(r) == PCB_PLANE && c.word(r, 24) != 0) owner = c.word(r, 24);
            return std::pair<int32_t, int32_t>(owner, owner == r ? 0 : 1);
        };
        const auto ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        return a < b;
    });
    // Members and holes keep the order of their owner's chain.
    for (size_t i = 0; i < order.size(); ++i) {
        const int32_t r = order[i];
        const std::vector<int32_t> chained = chain_of(r);
        std::copy(chained.begin(), chained.end(), order.begin() + static_cast<long>(i) + 1);
    }

    // The file records, known before writing so that forward references can be written.
    std::map<int32_t, int32_t> file_record;
    int32_t at = PFILE_GROUP_FIRST;
    for (int32_t r : order) {
        file_record[r] = at;
        at += pcb_element_records(s, r);
    }
    auto mapped = [&](int32_t r) {
        auto it = file_record.find(r);
        return it == file_record.end() ? 0 : it->second;
    };

    // The header: records 1-4, and the end record at 5.
    ws_seek(g, 1, 0);
    pcb_put_zero_words(g, 4 * WS_RECORD_WORDS + WS_RECORD_WORDS);
    ws_seek(g, 1, 0);
    ws_put_word(g, 1);
    ws_put_word(g, PFILE_GROUP_FIRST);
    ws_seek(g, 1, 6);
    ws_put_word(g, PFILE_GROUP_VERSION);
    ws_seek(g, 1, 12);
    ws_put_word(g, ref_x);
    ws_put_word(g, ref_y);
    g->first_element_record = PFILE_GROUP_FIRST;
    pcb_forget_chain_end(g);

    int32_t extent[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    bool boxed = false;
    int32_t stored = 0;
    for (int32_t r : order) {
        const int type = c.type(r);
        load_buffer(s, r, g);
        auto word = [&](int k) -> int32_t& { return ws_buffer_word(g, k); };
        if (labelled_type(type) && !pcmd_is_member(c, r)) word(24) = 0;
        if (type == PCB_TEXT) word(24) = mapped(c.word(r, 24));
        if (type == PCB_PAD_GROUP) {
            const std::vector<int32_t> members = pcmd_members(c, r);
            word(26) = members.empty() ? 0 : mapped(members.front());
            word(28) = members.empty() ? 0 : mapped(members.back()) + pcb_element_records(s, members.back());
        }
        if (pcmd_is_member(c, r)) {
            word(8) = mapped(c.word(r, 8));
            word(26) = mapped(c.word(r, 26));
        }
        if (type == PCB_PLANE) {
            word(24) = mapped(c.word(r, 24));
            const int32_t next = c.word(r, 26);
            word(26) = next > 0 && c.type(next) == PCB_PLANE && c.word(next, 24) == (word(24) ? c.word(r, 24) : r)
                           ? mapped(next)
                           : 0;
        }
        std::vector<int32_t> rest;
        const int32_t span = pcb_element_records(s, r) * WS_RECORD_WORDS;
        for (int32_t k = WS_RECORD_WORDS; k < span; ++k) rest.push_back(sword(s, r, k));
        const std::string text = type == PCB_TEXT ? ws_text_field(s, r, 28, 8) : std::string();
        if (!pcb_store_element(g, span, PCB_STORE_AT_END, type == PCB_TEXT ? text.c_str() : nullptr, rest.data(),
                               static_cast<int32_t>(rest.size())))
            break;
        ++stored;
        if (type == PCB_COMPONENT || type == PCB_FLAT_PACK || type == PCB_PAD_GROUP || type == PCB_VIA) {
            boxed = true;
            for (int k = 0; k < 2; ++k) {
                extent[k] = std::min(extent[k], c.word(r, 2 + k));
                extent[2 + k] = std::max(extent[2 + k], c.word(r, 4 + k));
            }
        }
    }
    if (!boxed) std::copy(rect, rect + 4, extent);
    ws_seek(g, 1, 2);
    for (int k = 0; k < 4; ++k) ws_put_word(g, stored ? extent[k] : 0);
    return stored;
}

// ---- GRPRECALL -------------------------------------------------------------------------------

namespace {

// The turn and move of a recall.
struct Placement {
    int32_t ref_x, ref_y;
    PfileRecallPlan plan;
    void point(int32_t x, int32_t y, int32_t* ox, int32_t* oy) const {
        const int32_t in[4] = {x, y, x, y};
        int32_t out[4];
        pgeo_transform_box(in, ref_x, ref_y, plan.x, plan.y, plan.quadrant & 3, 0, 1, out);
        *ox = out[0];
        *oy = out[1];
    }
    void box(const int32_t in[4], int32_t out[4]) const {
        pgeo_transform_box(in, ref_x, ref_y, plan.x, plan.y, plan.quadrant & 3, 0, 1, out);
    }
};

Placement placement_of(const WordStore* g, const PfileRecallPlan& plan) {
    return Placement{sword(g, 1, 12), sword(g, 1, 13), plan};
}

// One element of the file as it will be stored.
struct Planned {
    int32_t file = 0;             // its record in the file
    int type = 0;
    int32_t w[WS_RECORD_WORDS] = {};
    std::vector<int32_t> points;  // vertices or point pairs, x with its mark where it has one
    std::string label;            // components: the label kept ("" cleared); lines: the net label
    std::string text;             // a text's string
    int32_t records = 0;
    bool dropped = false;         // a label text whose owner lost its label
};

// The board: whether a point lies on it.
struct BoardLimits {
    int32_t width, height;
    bool holds(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x <= width && y <= height; }
};

// Turns the element's boxes, origin, quadrant and points; false when a point leaves the board.
bool place_words(const Placement& p, const BoardLimits& b, Planned* e) {
    int32_t* w = e->w;
    bool ok = true;
    auto box = [&](int word) {
        const int32_t in[4] = {w[word], w[word + 1], w[word + 2], w[word + 3]};
        int32_t out[4];
        p.box(in, out);
        for (int k = 0; k < 4; ++k) w[word + k] = out[k];
        ok = ok && b.holds(out[0], out[1]) && b.holds(out[2], out[3]);
    };
    box(2);
    if (e->type == PCB_COMPONENT || e->type == PCB_EDGE || e->type == PCB_VIA) box(14);
    for (size_t i = 0; i + 1 < e->points.size(); i += 2) {
        const int32_t x = e->points[i];
        int32_t nx = 0, ny = 0;
        p.point(std::abs(x), e->points[i + 1], &nx, &ny);
        ok = ok && b.holds(nx, ny);
        // Tracks lose their junction marks; a plane keeps its hidden edges, an outline its pen-ups.
        e->points[i] = (x < 0 && e->type != PCB_TRACK) ? -nx : nx;
        e->points[i + 1] = ny;
    }
    if (!is_line(e->type)) {
        int32_t x = 0, y = 0;
        p.point(w[12], w[13], &x, &y);
        ok = ok && b.holds(x, y);
        w[12] = x;
        w[13] = y;
        const int turn = p.plan.quadrant & 3;
        if (e->type == PCB_TEXT) {
            // A text on the non-component side reads mirrored: the turn runs the other way.
            const int mirror = w[10] ? -1 : 1;
            const int q = (w[25] + mirror * turn) & 3;
            w[25] = (w[25] & ~3) | q;
            int32_t tb[4];
            pcmd_text_box(w[9], w[11], x, y, q, mirror, tb);
            for (int k = 0; k < 4; ++k) w[2 + k] = tb[k];
            ok = ok && b.holds(tb[0], tb[1]) && b.holds(tb[2], tb[3]);
        } else {
            w[25] = (w[25] & ~3) | ((w[25] + turn) & 3);
        }
    } else {
        // The box of a line is that of its vertices.
        int32_t bx[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (size_t i = 0; i + 1 < e->points.size(); i += 2) {
            bx[0] = std::min(bx[0], e->points[i]);
            bx[1] = std::min(bx[1], e->points[i + 1]);
            bx[2] = std::max(bx[2], e->points[i]);
            bx[3] = std::max(bx[3], e->points[i + 1]);
        }
        if (!e->points.empty()) std::copy(bx, bx + 4, w + 2);
    }
    return ok;
}

// The words the store does not clear: references, marks and ties that named board elements.
void clear_references(Planned* e) {
    int32_t* w = e->w;
    const bool member = member_words(e->type, w[6]);
    switch (e->type) {
    case PCB_TRACK:
        for (int k : {6, 7, 8, 9, 12, 13, 18, 19}) w[k] = 0;
        break;
    case PCB_VIA:
        for (int k = 28; k < 32; ++k) w[k] = 0;
        w[25] &= 0x7F;   // ground-plane ties
        break;
    case PCB_COMPONENT:
    case PCB_FLAT_PACK:
        if (member)
            for (int k = 28; k < 32; ++k) w[k] = 0;
        if (e->type == PCB_COMPONENT) w[25] &= 0x7F;
        break;
    default: break;
    }
    if (labelled_type(e->type) && !member) w[24] = 0;
}

// The supply voltage of a net label, and new generated labels per recalled net.
struct NetLabels {
    std::map<std::string, std::string> renamed;
    long next = 1;
    std::string fresh() {
        char buffer[24];
        next = pcmd_new_net_label(buffer, sizeof buffer, next) + 1;
        return buffer;
    }
    std::string of(const std::string& label, bool strip) {
        // A generated label names no real net: it would merge with the board's net of that name.
        if (label.empty() || (!strip && label[0] != '#')) return label;
        auto it = renamed.find(label);
        if (it != renamed.end()) return it->second;
        return renamed[label] = fresh();
    }
};

// The first element of the netlist placed under a label that no element holds yet.
DlibPart* unplaced_part(const std::string& label) {
    const EditorState& e = pcb_editor();
    if (label.empty() || !e.netlist || !e.netlist_loaded || !e.netlist->parts) return nullptr;
    DlibPart* part = dlib_find_part(label.c_str(), e.netlist->parts);
    return part && part->placed_record == 0 ? part : nullptr;
}

int32_t records_for(int32_t words) { return std::max<int32_t>(1, (words + WS_RECORD_WORDS - 1) / WS_RECORD_WORDS); }

// Sets the connection words of every pad of the element at record to -1 (all, or the first four).
void block_pad(WordStore* s, int32_t record, int32_t pad, bool first_four) {
    int32_t first = 0;
    const int32_t count = pcb_pad_connection_words(type_of(s, record), sword(s, record, 6), sword(s, record, 11), pad,
                                                   &first);
    const int32_t span = pcb_element_records(s, record) * WS_RECORD_WORDS;
    for (int32_t i = 0; i < count && (!first_four || i < 4) && first + i < span; ++i) pcmd_put(s, record, first + i, -1);
}

}  // namespace

void pfile_group_extent(const WordStore* g, const PfileRecallPlan& plan, int32_t box[4]) {
    const int32_t in[4] = {sword(g, 1, 2), sword(g, 1, 3), sword(g, 1, 4), sword(g, 1, 5)};
    placement_of(g, plan).box(in, box);
}

PfileRecall pfile_place_group(WordStore* g, const PfileRecallPlan& plan, std::vector<int32_t>* tracks) {
    EditorState& ed = pcb_editor();
    WordStore* s = ed.work_store;
    if (!s || !g || !pfile_group_file_is_legal(g)) return PFILE_RECALL_NO_ROOM;
    const Placement p = placement_of(g, plan);
    const BoardLimits limits{ed.board_width, ed.board_height};

    // Everything is planned and tested before anything is stored.
    std::vector<Planned> plan_list;
    std::map<int32_t, size_t> index;   // file record -> entry
    NetLabels nets;
    std::set<std::string> kept_labels;
    for (int32_t r : pcb_element_starts(g)) {
        const int type = type_of(g, r);
        if (type == PCB_ERASED) continue;
        Planned e;
        e.file = r;
        e.type = type;
        for (int k = 0; k < WS_RECORD_WORDS; ++k) e.w[k] = sword(g, r, k);
        int32_t pairs = is_line(type) ? (e.w[11] & 0xFF) + 1 : pair_count(type, e.w);
        for (int32_t i = 0; i < pairs; ++i) {
            e.points.push_back(sword(g, r, WS_RECORD_WORDS + 2 * i));
            e.points.push_back(sword(g, r, WS_RECORD_WORDS + 2 * i + 1));
        }
        if (type == PCB_TEXT) e.text = ws_text_field(g, r, 28, 8);
        if (labelled_type(type) && !member_words(type, e.w[6])) {
            e.label = ws_text_field(g, r, 6, 6);
            int32_t number = 0;
            if (plan.strip || kept_labels.count(e.label) || pgeo_find_label(e.label.c_str(), 0, &number))
                e.label.clear();
            if (!e.label.empty()) kept_labels.insert(e.label);
        }
        if (is_line(type)) e.label = nets.of(ws_text_field(g, r, 20, 8), plan.strip);
        clear_references(&e);
        if (!place_words(p, limits, &e)) return PFILE_RECALL_NO_ROOM;
        e.records = is_line(type)
                        ? records_for(WS_RECORD_WORDS + 2 * pgeo_reserved_vertices(pairs - 1, PGEO_LINE_COMMAND))
                        : pcb_element_records(g, r);
        index[r] = plan_list.size();
        plan_list.push_back(std::move(e));
    }
    if (plan_list.empty()) return PFILE_RECALL_EMPTY;
    // A label text goes with its owner's label.
    for (Planned& e : plan_list) {
        if (e.type != PCB_TEXT || e.w[24] == 0) continue;
        auto it = index.find(e.w[24]);
        if (it == index.end() || plan_list[it->second].label.empty()) e.dropped = true;
    }
    // Holes take their plane's label.
    for (Planned& e : plan_list)
        if (e.type == PCB_PLANE && e.w[24] != 0) {
            auto it = index.find(e.w[24]);
            if (it != index.end()) e.label = plan_list[it->second].label;
        }
    // Room: records below the store's limit and identities of each type.
    int32_t total = 1;
    int32_t needed[8] = {};
    for (const Planned& e : plan_list)
        if (!e.dropped) {
            total += e.records;
            ++needed[e.type];
        }
    if (!pcb_room_at_end(s, total)) return PFILE_RECALL_NO_ROOM;
    int32_t on_board[8] = {};
    for (int32_t r : pcb_element_starts(s))
        if (type_of(s, r) <= PCB_VIA) ++on_board[type_of(s, r)];
    for (int t = 0; t < 8; ++t)
        if (on_board[t] + needed[t] > PCB_MAX_NUMBER) return PFILE_RECALL_NO_ROOM;

    // Storing, in file order, at the store's end.
    std::map<int32_t, int32_t> placed;   // file record -> board record
    for (Planned& e : plan_list) {
        if (e.dropped) continue;
        for (int k = 0; k < WS_RECORD_WORDS; ++k) ws_buffer_word(s, k) = e.w[k];
        const ElementId id = pcb_new_element_id(s, e.type, &ed.highest[e.type]);
        if (!id) break;
        ws_buffer_word(s, 0) = id;
        // Text fields: the file's handles mean nothing here.
        PcbTextField fields[3];
        const int n = pcb_element_text_fields(e.w, fields);
        for (int i = 0; i < n; ++i) {
            std::string text = ws_text_field(g, e.file, fields[i].word, fields[i].capacity);
            if (fields[i].word != 20 && labelled_type(e.type)) text = e.label;   // words 6 and 29
            if (is_line(e.type)) text = e.label;
            for (int k = 0; k < field_words(fields[i].capacity); ++k) ws_buffer_word(s, fields[i].word + k) = 0;
            if (e.type != PCB_TEXT) ws_set_buffer_text(s, fields[i].word + 1, text.c_str(), fields[i].capacity);
        }
        const int hw = pcb_highlight_word(e.type);
        if (hw >= 0) ws_buffer_word(s, hw) = ws_buffer_word(s, hw + 1) = 0;
        // References to other elements of the file are written once every element is placed.
        if (e.type == PCB_PAD_GROUP) ws_buffer_word(s, 26) = ws_buffer_word(s, 28) = 0;
        if (member_words(e.type, e.w[6])) ws_buffer_word(s, 7) = ws_buffer_word(s, 8) = ws_buffer_word(s, 26) = 0;
        if (e.type == PCB_PLANE) ws_buffer_word(s, 24) = ws_buffer_word(s, 25) = ws_buffer_word(s, 26) = 0;
        if (e.type == PCB_TEXT) ws_buffer_word(s, 24) = 0;
        const int32_t pairs = static_cast<int32_t>(e.points.size() / 2);
        for (int32_t i = 0; i < pairs && i < PCB_VERTEX_BUFFER; ++i) {
            ed.vertex_x[i] = e.points[2 * i];
            ed.vertex_y[i] = e.points[2 * i + 1];
        }
        ed.vertex_count = std::min(pairs, PCB_VERTEX_BUFFER);
        int32_t record = 0;
        if (is_line(e.type)) {
            if (pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END)) record = s->buffer_record;
        } else {
            record = pgeo_insert_fixed_element(e.records * WS_RECORD_WORDS, PGEO_AT_END,
                                               e.type == PCB_TEXT ? e.text.c_str() : nullptr, unplaced_part(e.label));
        }
        ed.vertex_count = 0;
        if (!record) break;
        placed[e.file] = record;
        if (e.type == PCB_TRACK && pcmd_is_copper(record)) tracks->push_back(record);
    }
    auto to_board = [&](int32_t file) {
        auto it = placed.find(file);
        return it == placed.end() ? 0 : it->second;
    };

    // References between the placed elements.
    for (const Planned& e : plan_list) {
        const int32_t r = to_board(e.file);
        if (!r) continue;
        const int32_t id = ws_peek(s, r, 0);
        if (e.type == PCB_PAD_GROUP) {
            int32_t last = 0;
            pcmd_put(s, r, 26, to_board(e.w[26]));
            for (int32_t m = e.w[26]; m != 0; m = sword(g, m, 26)) {
                const int32_t mr = to_board(m);
                if (!mr) break;
                pcmd_put(s, mr, 7, id);
                pcmd_put(s, mr, 8, r);
                pcmd_put(s, mr, 26, to_board(sword(g, m, 26)));
                last = mr;
            }
            pcmd_put(s, r, 28, last ? last + pcb_element_records(s, last) : 0);
        }
        if (e.type == PCB_PLANE) {
            const int32_t owner = to_board(e.w[24]);
            pcmd_put(s, r, 24, owner);
            pcmd_put(s, r, 25, owner ? ws_peek(s, owner, 0) : 0);
            pcmd_put(s, r, 26, to_board(e.w[26]));
        }
        if (e.type == PCB_TEXT) {
            const int32_t owner = to_board(e.w[24]);
            pcmd_put(s, r, 24, owner);
            if (owner) pcmd_put(s, owner, 24, r);
        }
        if (e.type == PCB_EDGE)
            for (int k : {18, 19})
                if (e.w[k] >= 1 && e.w[k] <= e.w[11]) block_pad(s, r, e.w[k], true);
        if (e.type == PCB_COMPONENT && e.w[9] < 0)
            for (int32_t pad = 1; pad <= e.w[11]; ++pad) block_pad(s, r, pad, false);
    }
    pcb_forget_chain_end(s);
    pcb_mark_modified();
    return PFILE_RECALLED;
}

// ---- Tying the recalled tracks -------------------------------------------------------------

namespace {

// What lies under an end point on a layer: a pad (pad components and vias of any side, edge
// connectors and flat packs of that side), else a copper track or plane of that layer other than
// the track itself. The contact point goes to (x, y).
bool contact_under(int32_t track, int layer, int32_t px, int32_t py, TrackEnd* end, double* x, double* y) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    const int saved_layer = e.work_layer;
    e.work_layer = layer;
    *end = TrackEnd{};
    bool found = false;
    for (int type : {PCB_COMPONENT, PCB_VIA, PCB_EDGE, PCB_FLAT_PACK}) {
        int32_t pad = 0;
        if (!pcb_pick_element(type, 0, &pad, x, y, px, py, PCB_SCOPE_WORK) || pad < 1) continue;
        end->record = s->buffer_record;
        end->index = pad;
        found = true;
        break;
    }
    if (!found) {
        PcbLineHit hit{};
        if (pcmd_pick_line_element(PCB_PICK_COPPER, track, px, py, x, y, PCB_SCOPE_WORK, &hit) &&
            s->buffer_record != track) {
            end->record = s->buffer_record;
            end->index = hit.vertex ? hit.index - 1 : hit.index;
            found = true;
        }
    }
    e.work_layer = saved_layer;
    if (found) end->identity = ws_peek(s, end->record, 0);
    return found;
}

// Ties one free end of a recalled track; 1 when tied.
int tie_end(int32_t track, int end) {
    WordStore* s = pcb_editor().work_store;
    PcbElementView v;
    pcb_element_view(s, track, &v);
    const int32_t last = pcb_vertex_count(v) - 1;
    if (last < 1 || v.w[6 + end] != 0) return 0;
    const PcbPoint at = pcb_vertex(s, v, end == 0 ? 0 : last);
    TrackEnd to{};
    double x = at.x, y = at.y;
    if (!contact_under(track, v.w[10], at.x, at.y, &to, &x, &y)) return 0;
    const bool pad = pcb_is_pad_type(pcb_id_type(to.identity));
    if (pad) {
        if (pgeo_find_free_pad_slot(to.record, to.index, &to.slot)) {
            int32_t first = 0;
            const int32_t count = pcb_pad_connection_words(type_of(s, to.record), sword(s, to.record, 6),
                                                           sword(s, to.record, 11), to.index, &first);
            bool plain = count > 0;
            for (int32_t i = 0; i < count; ++i) plain = plain && sword(s, to.record, first + i) == -1;
            if (!plain) pcmd_report_connection_limit(to.identity, to.index);
            return 0;
        }
        int32_t cx = 0, cy = 0;
        if (pcb_pad_position_at(s, to.record, pcb_id_type(to.identity), to.index, &cx, &cy)) {
            x = cx;
            y = cy;
        }
        pcmd_schematic_net_of_pad(to.record, to.index, &to.label);
    }
    // The track itself stands at the other side of the join with its own label and voltage.
    TrackEnd self{};
    self.label = ws_text_field(s, track, 20, 8);
    self.voltage_flag = v.w[14] & 1;
    self.voltage = v.w[15];
    const int32_t words[][2] = {{6, to.record}, {8, to.identity}, {12, to.index}, {18, pad ? to.slot : 0}};
    for (const auto& [w, value] : words) pcmd_put(s, track, w + end, value);
    const int joined = end == 0 ? pcmd_join_track_ends(track, &to, &self) : pcmd_join_track_ends(track, &self, &to);
    if (!joined) {
        for (const auto& word : words) pcmd_put(s, track, word[0] + end, 0);
        return 0;
    }
    const int32_t nx = num_round_to_long(x), ny = num_round_to_long(y);
    if (nx != at.x || ny != at.y) pcmd_tie_to_track(track, end, end == 0 ? 1 : last, nx, ny);
    return 1;
}

}  // namespace

int pfile_tie_recalled_tracks(const std::vector<int32_t>& tracks) {
    int tied = 0;
    for (bool again = true; again;) {
        again = false;
        for (int32_t t : tracks) {
            if (!pcmd_is_copper(t)) continue;
            for (int end = 0; end < 2; ++end)
                if (tie_end(t, end)) {
                    ++tied;
                    again = true;
                }
        }
    }
    return tied;
}

// ---- The handler -----------------------------------------------------------------------------

namespace {

std::string ask_file_name() {
    char answer[128];
    if (pui_prompt_line(answer, sizeof answer, "\nGroup file name = ", TEXT_TRIM_BOTH) <= 0) return "";
    return pfile_group_file_name(answer);
}

void group_save() {
    EditorState& e = pcb_editor();
    const std::string name = ask_file_name();
    if (name.empty() || e.abort) return;
    if (plat_exists(name.c_str()) && !pui_ask_yes_no_here("Output file exists. Replace it")) return;
    pui_message("\nPick the reference point (I suggest a pad)", 0);
    double px = 0, py = 0;
    if (!pcmd_next_pick(&px, &py)) return;
    int32_t pad = 0;
    double rx = px, ry = py;
    int32_t cx = 0, cy = 0;
    WordStore* s = e.work_store;
    if (pcb_pick_element(PCB_ANY_PAD, 0, &pad, &rx, &ry, px, py, PCB_SCOPE_ACTIVE) && pad >= 1 &&
        pcb_pad_position_at(s, s->buffer_record, type_of(s, s->buffer_record), pad, &cx, &cy)) {
        rx = cx;
        ry = cy;
    } else {
        rx = px;
        ry = py;
        pcb_snap_to_grid(&rx, &ry);
    }
    pui_message("\nDigitise diag. opposite corners of rectangle bounding Group", 0);
    double box[4];
    if (!pcmd_digitise_box(box)) return;
    const int32_t rect[4] = {num_round_to_long(box[0]), num_round_to_long(box[1]), num_round_to_long(box[2]),
                             num_round_to_long(box[3])};
    WordStore* g = ws_new(name.c_str());
    if (!g) return;
    const int32_t stored = pfile_collect_group(g, num_round_to_long(rx), num_round_to_long(ry), rect);
    if (stored == 0) pui_message("\nNo data stored in this group", 0);
    if (ws_save(g, WS_KEEP_PAGES) == WS_SAVE_FAILED)
        elog_write(text_format("Can't save group on %s (maybe disk full)", name.c_str()).c_str());
    ws_free(g);
}

// "\nOrientation code (0,1,2 or 3) : " until one of them is typed; -1 when the input ended.
int ask_orientation() {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[32];
        pui_prompt_line(answer, sizeof answer, "\nOrientation code (0,1,2 or 3) : ", TEXT_TRIM_BOTH);
        if (e.abort || e.quit) return -1;
        if (answer[0] >= '0' && answer[0] <= '3' && answer[1] == '\0') return answer[0] - '0';
        pui_message("\n0, 1, 2 or 3, please", 0);
    }
}

void group_recall() {
    EditorState& e = pcb_editor();
    const std::string name = ask_file_name();
    if (name.empty() || e.abort || !e.work_store) return;
    WordStore* g = ws_open(name.c_str(), name.c_str(), WS_LOAD);
    if (!g) {
        pui_message(text_format("\nCan't open %s", name.c_str()).c_str(), 0);
        return;
    }
    struct Closer {
        WordStore*& g;
        ~Closer() { ws_free(g); }
    } closer{g};
    if (!pfile_group_file_is_legal(g)) {
        pui_message("\nIllegal Group file.", 0);
        return;
    }
    PfileRecallPlan plan;
    plan.quadrant = ask_orientation();
    if (plan.quadrant < 0) return;
    double x = 0, y = 0;
    if (!pcmd_next_pick(&x, &y)) return;
    pcb_snap_to_grid(&x, &y);
    plan.x = num_round_to_long(x);
    plan.y = num_round_to_long(y);
    int32_t box[4];
    pfile_group_extent(g, plan, box);
    if (pcmd_check_room(0, {}, PGEO_FILTER_ANY, box, 0, "\nNo room for Group.", nullptr) != PCMD_ROOM_FREE) return;
    plan.strip = pui_ask_yes_no_here("Strip component and network labels") != 0;
    if (e.quit || e.abort) return;
    std::vector<int32_t> tracks;
    const PfileRecall how = pfile_place_group(g, plan, &tracks);
    if (how == PFILE_RECALL_EMPTY) {
        pui_message("\nNo data stored in this group", 0);
        return;
    }
    if (how == PFILE_RECALL_NO_ROOM) {
        pui_message("\nNo room for Group.", 0);
        return;
    }
    pui_message("\nTrying to tie up floating ends", 0);
    pfile_tie_recalled_tracks(tracks);
    pui_clear_dialogue();
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
}

}  // namespace

void pfile_groups() {
    const MenuItem* item = menu_state().current_item;
    const std::string label = item ? item->label : "";
    if (label.rfind("GRPSAVE", 0) == 0) group_save();
    else group_recall();
}
