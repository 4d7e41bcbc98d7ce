// The editor's write path into the board: storing the element that a command built in the
// record buffer, erasing elements, finding elements by label, the connection words of pads
// and the network attributes carried along a ground plane's holes.
//
// Every function works on the editor's working store (pcb_editor().work_store) and leaves
// the record buffer as its contract says; the buffer's record number is how a caller learns
// where an element went.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcb/netlist/dlib.h"

// Where a new element goes (the reuse flag of the insert functions).
enum PgeoReuse : int {
    PGEO_AT_END = 0,   // behind the last element
    PGEO_REUSE = 1,    // into an erased element of exactly the size needed, else at the end
};

// What a line element is stored for: every command, or a link of the rats nest.
enum PgeoLineMode : char {
    PGEO_LINE_COMMAND = ' ',
    PGEO_LINE_RATS_NEST = 'A',
};

// The room a line element of k + 1 vertices (last index k) reserves for later editing, in
// vertices: 2k + 1 but at least 9 and at most 101; a rats-nest track at least 21 and never
// fewer than its own vertices.
int32_t pgeo_reserved_vertices(int32_t last_index, PgeoLineMode mode);

// Stores the element of the record buffer that has no vertex list (text, pad component, edge
// connector, pad group, flat pack, via): size_words rounded up to whole records; a text
// element gets text at word 28 (long form beyond 8 characters); a pad group takes word 11 + 1
// point pairs, a flat pack of pad width 0 (word 14) word 15 + 1 pairs, from the digitised
// vertex buffer (no more than the buffer and the element hold). A given netlist part gets the
// element as its placed element. The element is read back into the record buffer (its
// record is the buffer's record), drawn, and the design marked modified. Returns the record,
// or 0 when the store refused the element (its message shown).
int32_t pgeo_insert_fixed_element(int32_t size_words, PgeoReuse reuse, const char* text, DlibPart* part);

// Stores the track, ground plane, blocking area or silk-screen line of the record buffer:
// words 0-31 from the buffer (word 11 low byte = last vertex index k), vertices 0..k from the
// digitised vertex buffer, room reserved as pgeo_reserved_vertices says. The element is read
// back and drawn, its last vertex becomes the last digitised point, and the design is marked
// modified. 1, or 0 when k is above 100 or the store refused it (nothing stored).
int pgeo_insert_line_element(PgeoLineMode mode, PgeoReuse reuse);

// The first pad-like element (types 2, 3, 6, 7) or pad group whose label (word 6, 6
// characters) equals label, passing over the element at skip_record and, behind a pad group
// that does not match, its members (the walk goes on at the group's word 28). 1 with the
// element in the record buffer and its number (identity modulo 4096) in *number; 0 when
// nothing matches or the label is empty.
int pgeo_find_label(const char* label, int32_t skip_record, int32_t* number);

// The first free (0) connection word of pad `pad` of the element at record: its index from
// the pad's first connection word in *slot, or -1 when none is free. Returns 1 when none is
// free, else 0.
int pgeo_find_free_pad_slot(int32_t record, int32_t pad, int32_t* slot);

// The network label of the first track or ground plane that a connection word of the pad
// names (free, negative and other words passed over), into out. 1 when that label is not
// empty, else 0 (out empty).
int pgeo_pad_net_label(char* out, size_t cap, int32_t record, int32_t pad);

// What pgeo_copy_net_attributes copies.
enum PgeoNetAttribute : int {
    PGEO_COPY_LABEL = 0,     // the network label (word 20)
    PGEO_COPY_VOLTAGE = 1,   // the voltage flag and voltage (words 14, 15)
};
// Copies an attribute of the ground plane at record to the planes chained to it through word
// 26 (its holes). Only planes carry network attributes along a chain: elements of other
// types (a pad group's members, whose words there are pad data) are left alone.
void pgeo_copy_net_attributes(PgeoNetAttribute mode, int32_t record);

// Whether pcmd_erase_element erases or only takes the element off the screen.
enum PcmdErase : int {
    PCMD_UNDRAW_ONLY = 0,
    PCMD_ERASE = 1,
};
// The element whose record the record buffer names is read again and drawn in the background
// colour. PCMD_ERASE also frees its long texts and highlight ring, unplaces the netlist part
// placed as it, removes the markers that name it, writes the erased identity, marks the
// design modified and, when its number was the highest of its type, takes the highest number
// of that type from the board again.
void pcmd_erase_element(PcmdErase erase);

// Tracks tied to the track at record at a vertex index above `from` (start: word 6 = record,
// word 8 above 0, index word 12; end: words 7, 9, 13) get delta added to that index.
void pgeo_shift_end_indices(int32_t record, int32_t from, int32_t delta);

// Copies entries 0..n of src to dst.
void pcb_copy_longs(int32_t* dst, const int32_t* src, int32_t n);
