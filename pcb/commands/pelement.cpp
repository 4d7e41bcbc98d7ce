// References between elements, checked before they are followed.
#include "pcb/commands/pelement.h"

#include <algorithm>

#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/editor/peditor.h"

// With no working store, starts stays empty, so is_start refuses every record and nothing in the
// chain is followed.
PcmdChain::PcmdChain() : s(pcb_editor().work_store) {
    if (s) starts = pcb_element_starts(s);
}

// Record 0 and negative words are refused before the search, so a cleared reference never counts
// as an element; the binary search needs starts in ascending order.
bool PcmdChain::is_start(int32_t record) const {
    return record > 0 && std::binary_search(starts.begin(), starts.end(), record);
}

int PcmdChain::type(int32_t record) const { return pcb_id_type(ws_peek(s, record, 0)); }

int32_t PcmdChain::word(int32_t record, int32_t w) const { return ws_peek(s, record, w); }

bool pcmd_is_member(const PcmdChain& c, int32_t record) {
    const int t = c.type(record);
    return (t == PCB_COMPONENT || t == PCB_FLAT_PACK) && c.word(record, 6) < 0;
}

int32_t pcmd_label_of(const PcmdChain& c, int32_t record) {
    const int32_t label = c.word(record, 24);
    // Both directions must agree: component 40 with word 24 = 90 has a label only when record 90
    // starts a text whose own word 24 is 40.
    if (label == record || !c.is_start(label) || c.type(label) != PCB_TEXT) return 0;
    return c.word(label, 24) == record ? label : 0;
}

int32_t pcmd_group_of(const PcmdChain& c, int32_t member) {
    if (!pcmd_is_member(c, member)) return 0;
    const int32_t group = c.word(member, 8);
    if (!c.is_start(group) || c.type(group) != PCB_PAD_GROUP) return 0;
    // The group's identity word must equal the member's word 7, so a record now holding a
    // different pad group is not taken for this one.
    return c.word(group, 0) == c.word(member, 7) ? group : 0;
}

std::vector<int32_t> pcmd_members(const PcmdChain& c, int32_t group) {
    std::vector<int32_t> members;
    if (!c.is_start(group) || c.type(group) != PCB_PAD_GROUP) return members;
    // The walk follows word 26 and stops at the first record that is not a member naming this
    // group.
    for (int32_t r = c.word(group, 26); c.is_start(r) && pcmd_group_of(c, r) == group; r = c.word(r, 26)) {
        // A chain that loops back to an earlier member ends here instead of repeating forever.
        if (std::find(members.begin(), members.end(), r) != members.end()) break;
        members.push_back(r);
    }
    return members;
}

std::vector<PcmdConnection> pcmd_connections(const PcmdChain& c, int32_t record) {
    std::vector<PcmdConnection> out;
    const int type = c.type(record);
    if (!pcb_is_pad_type(type) || type == PCB_ANY_PAD) return out;
    const int32_t span = pcb_element_records(c.s, record) * WS_RECORD_WORDS;
    const int32_t pads = c.word(record, 11);
    for (int32_t pad = 1; pad <= pads; ++pad) {
        int32_t first = 0;
        const int32_t count = pcb_pad_connection_words(type, c.word(record, 6), pads, pad, &first);
        // Connection words are counted from the element's first record, so a pad whose first word
        // lies past the element's own records ends the walk, and later pads are skipped too.
        if (first >= span) break;
        for (int32_t i = 0; i < count && first + i < span; ++i) out.push_back({pad, first + i});
    }
    return out;
}

void pcmd_put(WordStore* s, int32_t record, int32_t word, int32_t value) {
    ws_seek(s, record, word);
    ws_put_word(s, value);
}

int32_t& pcmd_buffer_word(int word) { return ws_buffer_word(pcb_editor().work_store, word); }

void pcmd_clear_buffer() {
    WordStore* s = pcb_editor().work_store;
    for (int k = 1; k <= WS_RECORD_WORDS; ++k) s->record_buffer[k] = 0;
}

PcmdFrame pcmd_frame_of(const PcmdChain& c, int32_t record) {
    PcmdFrame f;
    const int type = c.type(record);
    f.x = c.word(record, 12);
    f.y = c.word(record, 13);
    // Only the low two bits of word 25 are the quadrant; higher bits, such as the 0x8000 highlight
    // mark of AUTO erase, are masked off.
    f.quadrant = c.word(record, 25) & 3;
    // A flat pack moves about pad 1, so its placement words are replaced by that pad's position.
    if (type == PCB_FLAT_PACK) pcb_pad_position_at(c.s, record, type, 1, &f.x, &f.y);
    // Bit 0 of word 10 set means the element lies on the other side, seen mirrored.
    if ((type == PCB_FLAT_PACK || type == PCB_PAD_GROUP) && (c.word(record, 10) & 1)) f.mirror = -1;
    return f;
}
