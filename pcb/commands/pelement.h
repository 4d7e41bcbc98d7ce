// References between elements of the working store, followed as the editing commands follow
// them: only to the first record of an element of the right type that names the element back,
// so that a damaged or stale word never leads a command into another element's data.
#pragma once

#include <cstdint>
#include <vector>

#include "pcb/board/wordstore.h"

// The element starts of the working store, taken once for a command step (the chain must not
// change while it is used, except by erasing, which keeps every start).
struct PcmdChain {
    WordStore* s = nullptr;
    std::vector<int32_t> starts;   // ascending
    PcmdChain();
    bool is_start(int32_t record) const;
    int type(int32_t record) const;   // pcb_id_type of word 0
    int32_t word(int32_t record, int32_t w) const;
};

// A pad component or flat pack that belongs to a pad group (word 6 negative).
bool pcmd_is_member(const PcmdChain& c, int32_t record);
// The label text (word 24) of an element when it is a text whose word 24 names the element;
// else 0.
int32_t pcmd_label_of(const PcmdChain& c, int32_t record);
// The pad group of a member (word 8, its identity in word 7), or 0.
int32_t pcmd_group_of(const PcmdChain& c, int32_t member);
// The members of a pad group along word 26, each a member naming the group; the walk ends at
// the first word that is not such a member, or at one met before.
std::vector<int32_t> pcmd_members(const PcmdChain& c, int32_t group);

// One pad connection word: its pad (1-based) and its word within the element.
struct PcmdConnection {
    int32_t pad;
    int32_t word;
};
// The pad connection words of a pad-like element (types 2, 3, 6, 7) that lie within its own
// records, pad by pad.
std::vector<PcmdConnection> pcmd_connections(const PcmdChain& c, int32_t record);

// Writes one word of a record of the store.
void pcmd_put(WordStore* s, int32_t record, int32_t word, int32_t value);

// The record buffer of the working store: word w (0-31), and all of it cleared.
int32_t& pcmd_buffer_word(int word);
void pcmd_clear_buffer();

// Where an element is moved and turned about: its reference point (pad 1 of a flat pack, the
// placement point words 12-13 of the others), its quadrant, and the mirror factor of an element
// seen from the other side (a flat pack on the non-component side, a pad group whose outline
// lies in that side's silk screen).
struct PcmdFrame {
    int32_t x = 0, y = 0;
    int quadrant = 0;
    int mirror = 1;
};
PcmdFrame pcmd_frame_of(const PcmdChain& c, int32_t record);
