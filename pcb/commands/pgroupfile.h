// GRPSAVE and GRPRECALL: a rectangular part of the board kept in a group file (".sub") and placed
// again, turned by quarter turns about a reference point.
//
// A group file is a word store (pcb/board/wordstore.h): record 1 word 0 = 1, word 1 = 5 (its
// first element), words 2-5 the extent of the stored components, flat packs, pad groups and vias
// (the group rectangle when there are none, zeros when nothing was stored), word 6 = 6 (the
// version; 5 is read as well), words 12-13 the reference point; records 1-4 are otherwise header
// space. The elements follow from record 5 with their board coordinates, a pad group directly
// followed by its members, a plane by its holes. References between stored elements (a pad
// group's members, a plane's holes, a label text's owner) name records of the file; a component's
// label word (24) is 0; track ends and pad connection words are kept as they were on the board and
// never used on recall, where connections are rebuilt from the copper (docs/layout-editing.md,
// "Group files").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcb/board/wordstore.h"

constexpr int32_t PFILE_GROUP_FIRST = 5;
constexpr int32_t PFILE_GROUP_VERSION = 6;

// The group file of a typed name: the name without its extension, ".sub" appended.
std::string pfile_group_file_name(const char* typed);

// 1 when the store is a sound group file: record 1 word 0 = 1, word 1 = 5, word 6 = 5 or 6; the
// element chain rising within the file to its end record; every type 0-7 or 15 (erased); the
// vertices of tracks and planes (at most 101) and the point pairs of pad groups and flat packs
// within the element's records; every pad group followed by the members its word 26 chains (word
// 19 of them, each naming the group in word 8), every hole (a plane with word 24 set) in the hole
// chain of a plane of the file, every label text naming an element of the file, an edge
// connector's key words (18, 19) naming its contacts, word 19 only beside a key on types 1-3.
// Else 0.
int pfile_group_file_is_legal(const WordStore* g);

// Builds the group file in the empty store g from the working store: the header with the
// reference point, then every element whose box lies wholly inside rect (x1, y1, x2, y2) in chain
// order, a pad group with its members, a plane with its holes, a label text only with its owner;
// members, holes and label texts are not taken on their own. Returns the number of elements
// stored (0 leaves the extent words 0).
int32_t pfile_collect_group(WordStore* g, int32_t ref_x, int32_t ref_y, const int32_t rect[4]);

// Where and how a group is placed: quarter turns, the new position of the reference point, and
// whether component and net labels are stripped.
struct PfileRecallPlan {
    int quadrant = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool strip = false;
};

// The group's extent (header words 2-5) turned and moved as the plan places it.
void pfile_group_extent(const WordStore* g, const PfileRecallPlan& plan, int32_t box[4]);

// What pfile_place_group did.
enum PfileRecall : int {
    PFILE_RECALLED = 0,        // the elements were added to the working store
    PFILE_RECALL_EMPTY = 1,    // the file holds no element
    PFILE_RECALL_NO_ROOM = 2,  // a point would leave the board, or the records or identities
                               // would not fit: nothing was stored
};
// Adds the elements of the legal group file g to the working store as the plan places them: every
// point turned and moved (x' = x cos - y sin + dx, y' = x sin + y cos + dy) and tested against the
// board, and the room for all of them checked, before any is stored. Each gets a new identity;
// references between them are turned into the new records; track ends, pad connection words,
// junction marks, highlight references and ground-plane tie counts start clear, an edge
// connector's key contacts and a plain hole's words are -1 again; label texts are placed again
// through the text box. Labels: see docs/layout-editing.md, "Group files". The copper tracks
// placed are appended to *tracks. The design is marked modified.
PfileRecall pfile_place_group(WordStore* g, const PfileRecallPlan& plan, std::vector<int32_t>* tracks);

// Ties the free ends of the given tracks to the pads and copper under them, on each track's own
// layer, by the track rules: a tie that would join two different real labels or two voltages is
// refused and the end stays free. Passes repeat while an end was tied. Returns the ends tied.
int pfile_tie_recalled_tracks(const std::vector<int32_t>& tracks);

// The handler of "GRPSAVE" and "GRPRECALL" (told apart by the current item's label).
void pfile_groups();
