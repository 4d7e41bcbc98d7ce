// Pin and gate swapping (COMPONENT "Swap pins" 229 and "Swap gates" 230): equivalent pins or
// whole func parts of placed components exchange their nets on the board and in the loaded
// netlist together, and a ".SWA_PIN" or ".SWA_GAT" record goes into the back-annotation block
// (pcb/editor/pirp.h) for the schematic to follow.
//
// Pins and pads meet through the suite's one pin-name rule (docs/design-library.md): a pin lands
// on the pad whose number its name (the first PIN text) reads as ("%ld"). The records carry these
// names, which the schematic looks up the same way. See docs/layout-editing.md, "Pin and gate
// swapping".
#pragma once

#include <cstdint>
#include <vector>

#include "pcb/commands/pnet.h"
#include "pcb/netlist/dlib.h"

// One pin of a placed part as the netlist holds it.
struct PcmdPin {
    DlibPart* part = nullptr;
    int32_t func_part = 0;   // 1-based
    int32_t position = 0;    // its place in the func part's pin list, from 0
    int32_t pin = 0;         // index into the type's pin definitions
    const LibPinRecord* def = nullptr;
};

// The pins of the part placed as the element at record whose name reads as the pad number
// ("%ld"), in func-part order and, within a func part, in the order of its pin list. A pad-group
// member stands for its group (pad counted in the group). Empty without a netlist, for an
// element placed as no part and for a pad no pin names.
std::vector<PcmdPin> pcmd_pins_at_pad(int32_t record, int32_t pad);

// The net a pin is on (its connection in the current level), or null.
DlibConnection* pcmd_pin_connection(const PcmdPin& pin);

// Exchanges the copper of two board pads (element record and pad number as the drawing counts
// them, a member's own numbering): their connection words are exchanged word by word, and every
// track that ended on one pad ends on the other (end record, identity, pad number; the slot
// stays), its end vertex moved to that pad's centre and its box recomputed; the tracks are
// drawn anew. 0, changing nothing, when a pad has more connections than the other pad has words
// ("\nNo more connections to that pad." is shown) or a pad does not exist; else 1.
int pcmd_swap_pad_copper(PcmdPadRef a, PcmdPadRef b);

// The board pad of pad `pad` of a placed element (a pad group: the member holding it); false
// when the element has no such pad.
bool pcmd_board_pad(int32_t record, int32_t pad, PcmdPadRef* out);

// Swaps two pins of one part: the board copper of their pads, then in the netlist every pin of
// the part named like the first takes the other's net and the reverse (pins of one name in
// several func parts follow together), then the ".SWA_PIN" record. Two pins of one name (one pad
// picked twice) change nothing and give 1 without a record. 0 when the copper could not be
// exchanged (nothing changed).
int pcmd_swap_pin_pair(int32_t record_a, int32_t pad_a, const PcmdPin& a, int32_t record_b, int32_t pad_b,
                       const PcmdPin& b);

// Swaps the func parts of two pins: their pins are paired by position up to the shorter list;
// each pair whose names both read as pads of the elements exchanges its copper, every pair its
// nets; then the ".SWA_GAT" record with the two components' labels and the pairs. 0 when some
// pair's copper could not be exchanged (nothing changed).
int pcmd_swap_gate_pair(int32_t record_a, const PcmdPin& a, int32_t record_b, const PcmdPin& b);

// The handlers of "Swap pins" (229) and "Swap gates" (230).
void pcmd_swap_pins();
void pcmd_swap_gates();
