// The meaning of a board's words: header records, element kinds and identities,
// layers, text fields and the element chain.
//
// Units: every coordinate and size is a signed 16-bit word of 1/1000 inch (one mil),
// x to the right, y upwards, origin at the board's lower left corner. Words of an
// element are counted from 0 in its first record (word 0 identity, word 1 chain link,
// words 2-5 bounding box); continuation records carry on from word 32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcb/board/wordstore.h"

// ---- Element kinds and identities -------------------------------------------------------

enum PcbType : int {
    PCB_TEXT = 0,        // L: label text
    PCB_TRACK = 1,       // T: track or silk-screen line
    PCB_COMPONENT = 2,   // P: pads in one or two rows (also a via's layout)
    PCB_EDGE = 3,        // E: edge connector
    PCB_PAD_GROUP = 4,   // J: component whose pads are chained member elements
    PCB_PLANE = 5,       // G: ground plane, plane hole or blocking area (word 13 = 1)
    PCB_FLAT_PACK = 6,   // F
    PCB_VIA = 7,         // V
    PCB_OUTLINE = 8,     // B: the board outline of the header; never stored
    PCB_ERASED = 15,     // an erased element keeps its records with this type
    PCB_ANY_PAD = 31,    // any pad-like type, in pick requests
};

// The identity letters by type.
constexpr char PCB_TYPE_LETTERS[] = "LTPEJGFVB";
constexpr int32_t PCB_MAX_NUMBER = 4095;
// Word 0 of an erased element: type 15, number 0.
constexpr int32_t PCB_ERASED_ID = -4096;

// An element's identity (word 0 of its first record): type x 4096 + number; the type is
// the top 4 bits of the 16-bit word, so an erased element's identity is negative.
using ElementId = int32_t;
inline int pcb_id_type(ElementId id) { return static_cast<int>((static_cast<uint32_t>(id) & 0xFFFFu) >> 12); }
inline int32_t pcb_id_number(ElementId id) { return id & 0xFFF; }
// type x 4096 + number, or 0 when the type is not 0-8 or the number not 1-4095.
ElementId pcb_make_id(int type, int32_t number);
// The letter of a type: 'L' ... 'B'; '?' for any other type.
char pcb_type_letter(int type);
// "%c%ld": the type letter and the number ("T12"); an erased element prints as "?0".
char* pcb_id_text(char* buf, size_t cap, ElementId id);
// 1 for the pad-like types 2, 3, 6, 7 and for 31.
int pcb_is_pad_type(int type);

// ---- Layers ---------------------------------------------------------------------------

enum BoardLayer : int {
    LAYER_C = 0,    // component side
    LAYER_1 = 1,    // inner layers 1-6
    LAYER_6 = 6,
    LAYER_NC = 7,   // non-component side
    LAYER_SC = 8,   // silk screen, component side
    LAYER_SNC = 9,  // silk screen, non-component side
};
constexpr int PCB_LAYER_COUNT = 10;
// "C", "1"-"6", "NC", "SC", "SNC" as 4-byte texts.
extern const char PCB_LAYER_NAMES[PCB_LAYER_COUNT][4];
// The layer's name, or "?" outside 0-9.
const char* pcb_layer_name(int layer);

// One entry per copper layer 0-7: whether it is a voltage layer (a whole-plane supply)
// and its voltage. Header record 1 word 19 holds the flags as a mask, words 20-27 the
// voltages.
struct VoltageLayerTable {
    int16_t flag[8];
    int16_t voltage[8];
};
void pcb_read_voltage_table(const WordStore* s, VoltageLayerTable* t);
void pcb_write_voltage_table(WordStore* s, const VoltageLayerTable* t);

// ---- Text fields ----------------------------------------------------------------------

struct PcbTextField {
    int word;      // first word of the field
    int capacity;  // characters
};
constexpr PcbTextField PCB_RECORD1_TEXTS[2] = {{6, 14}, {28, 8}};   // title, designer
constexpr PcbTextField PCB_RECORD2_TEXTS[2] = {{6, 10}, {26, 12}};  // format name, sheet
// The text fields that may hold the long form in an element's first record (words 0-31,
// sign-extended or not): a text word 28; tracks and planes word 20; components, edge
// connectors, pad groups and flat packs words 6, 20 and 29, unless word 6 is negative
// (a pad-group member, whose words there are pad data). Returns the count (0-3).
int pcb_element_text_fields(const int32_t* words, PcbTextField out[3]);
// The first of the two words of a highlight-ring reference: 25 for a track, 29 for a
// ground plane, -1 for other types.
int pcb_highlight_word(int type);
// Tells the word store where board records keep their text fields and highlight
// references (ws_set_layout), so that loads and saves translate them. Every program and
// test that loads or saves a board calls it once at start-up (ws_reset_for_tests clears it).
void pcb_install_store_layout();

// ---- Header ---------------------------------------------------------------------------

// The editor's settings; all but displayed_pitch and connect_on_demand are kept in header
// record 1 words 14-18. Lengths in mils.
struct WorkingDefaults {
    int unit;                 // word 14 bit 0: 0 inch, 1 millimetre
    int elongated_pads;       // bit 1
    int socket_on_dil;        // bit 2
    int snap;                 // bit 3
    int digitise_by_default;  // bit 4
    int elongated_nc_only;    // bit 6
    int draw_pad1_square;     // bit 7
    int32_t space_tolerance;    // word 15 high byte
    int32_t track_width;        // word 15 low byte
    int32_t outline_clearance;  // word 16 high byte
    int32_t text_size;          // word 16 low byte
    int32_t grid_pitch;         // word 17
    int32_t pad_hole_diameter;  // word 18 high byte
    int32_t pad_land_diameter;  // word 18 low byte
    int32_t displayed_pitch;    // not in the header
    int connect_on_demand;      // not in the header
};
// The defaults of a new board: grid 100, hole 39, land 56, track 14, space 14, text 117,
// outline 39, displayed pitch 1, snap on, the rest off.
WorkingDefaults pcb_default_working_defaults();
// Unpacks words 14-18 (bytes unsigned); displayed_pitch and connect_on_demand stay.
void pcb_defaults_from_words(const int32_t words[5], WorkingDefaults* d);
// Packs the defaults into words 14-18; byte values are cut to 0-255.
void pcb_defaults_to_words(const WorkingDefaults* d, int32_t words[5]);
// Writes words 14-18 of header record 1.
void pcb_write_working_defaults(WordStore* s, const WorkingDefaults* d);

struct PcbHeader {
    int32_t word0;                 // record 1 word 0: 0 on a board, 1 on a group file
    int32_t first_element_record;  // record 1 word 1
    int32_t created;               // word 2, DOS packed date (0-65535)
    int32_t revised;               // word 3
    int32_t board_width;           // words 4, 5
    int32_t board_height;
    int32_t revision;              // word 13
    WorkingDefaults defaults;      // words 14-18
    VoltageLayerTable voltages;    // words 19-27
    // record 2
    int32_t format_width;          // words 4, 5
    int32_t format_height;
    int32_t last_outline_point;    // word 11 (boards of the old layout)
    int32_t long_text_count;       // word 12
    int32_t header_version;        // word 13: 5 when built, 6 after a save
    int32_t grid_origin_x;         // words 14, 15
    int32_t grid_origin_y;
    int32_t routing_area[4];       // words 22-25: x1, y1, x2, y2
};
// Reads the header words of records 1 and 2 (the texts are read with ws_get_text at
// PCB_RECORD1_TEXTS and PCB_RECORD2_TEXTS).
void pcb_read_header(const WordStore* s, PcbHeader* h);
// Record 1 word 0 is 0 and the first element record at least 5.
bool pcb_header_is_legal(const PcbHeader* h);
// A fresh board header: record 1 word 0 = 0, word 1 = the store's first element record,
// words 2 and 3 = today's packed date, 4-12 = 0, 13 = revision, then zeros through
// record 2 word 15.
void pcb_write_fresh_header(WordStore* s, int32_t revision);

// ---- Dates ----------------------------------------------------------------------------

// (year - 1980) x 512 + month x 32 + day, as an unsigned 16-bit value.
int32_t pcb_pack_date(int year, int month, int day);
// Today's packed date (platform clock; CAE_CLOCK fixes it).
int32_t pcb_today_packed();
// Splits a packed date, read as an unsigned 16-bit word.
void pcb_unpack_date(int32_t packed, int* year, int* month, int* day);
// "%02ld-%s-%02ld": day, "Jan" ... "Dec" and the last two digits of the year ("08-Oct-91",
// "17-Mar-05"). Empty for a word of 32 or less and for a month outside 1-12. Returns buf.
char* pcb_date_text(char* buf, size_t cap, int32_t packed);

// ---- Board drawing (header records 3 to first element - 1) -----------------------------

struct PcbPoint {
    int32_t x;
    int32_t y;
};
using PcbPolyline = std::vector<PcbPoint>;
struct PcbBoardDrawing {
    bool old_layout;  // first element record 5: one closed outline of (x, y) pairs
    std::vector<PcbPolyline> outline;
    std::vector<PcbPolyline> inner_artwork;
    std::vector<PcbPolyline> reference_marks;
};
// Reads the drawing in the layout chosen by the first element record. Old layout: the
// points from record 3 word 0, (low byte of record 2 word 11) + 1 of them, at most 32.
// Other boards: three groups of counted polylines (count, then the pairs; the count is
// negated for reference marks and read by its absolute value), each closed by a 0 word.
// Nothing past the header is read; a polyline cut by the header's end is dropped.
void pcb_read_board_drawing(const WordStore* s, PcbBoardDrawing* d);
// The same with the layout given: the pair layout of the old boards (and of a board loaded
// in old-board mode) or the counted groups.
void pcb_read_board_drawing_layout(const WordStore* s, PcbBoardDrawing* d, bool old_layout);

// ---- The element chain ----------------------------------------------------------------

// The first element record (record 1 word 1), or 0 when it is not a record of the store.
int32_t pcb_first_element(const WordStore* s);
// The record of the element after the one at record, or 0 at the end record (a link of
// 0 or less) and for a link that does not rise or leaves the store.
int32_t pcb_next_element(const WordStore* s, int32_t record);
// The end record of the chain (the all-zero record after the last element). The store keeps
// the end record last found and takes it again while it still lies at or behind the first
// element and is no element itself; code that rewrites chain links other than through
// pcb_store_element and pcb_erase_element calls pcb_forget_chain_end.
int32_t pcb_end_record(const WordStore* s);
// Forgets what the store keeps of its chain (the end record, the count of erased elements).
void pcb_forget_chain_end(WordStore* s);
// 1 when records more records fit behind the end record (links stop at 32767), else 0.
// Code that builds elements at the end record itself checks this first.
int pcb_room_at_end(const WordStore* s, int32_t records);
// Records an element occupies (its link minus its record; 0 at the end record).
int32_t pcb_element_records(const WordStore* s, int32_t record);
// The highest number of a type on the board.
int32_t pcb_highest_number(const WordStore* s, int type);
// The identity of a new element of a type: highest + 1 while that stays within 4095
// (highest is raised), else the lowest number of the type not on the board. 0, with
// "\nBoard full: no %c number left." shown, when every number is taken.
ElementId pcb_new_element_id(const WordStore* s, int type, int32_t* highest);

// The width drawing code of word 16 of a track or silk line of the given width (mils):
// q = width / 29 and r = width / 2 when q is 0, else width / (2q), each to the nearest whole
// number; the code is 256 q + r (14 gives 7, 60 gives 527).
int32_t pcb_width_code(int32_t width);

// ---- Net labels ------------------------------------------------------------------------

// 1 when two net labels name the same net: the same text, or two spellings of one supply.
// The supply spellings, letters in either case: "VCC", "5V", "+5V" and "P5V" are one net,
// "GND", "0V", "+0V" and "P0V" another, and for any whole number N, "NV", "+NV" and "PNV"
// alike. Every command that compares labels of copper compares them through this. Two
// empty labels match; an empty and a non-empty one do not.
int pcb_net_labels_match(const char* a, const char* b);

// Where pcb_store_element puts an element.
enum PcbStorePlace : int {
    PCB_STORE_AT_END = 0,  // at the end record, whose link becomes end + records
    PCB_STORE_REUSE = 1,   // in the first erased element of exactly that many records, else
                           // at the end
};
// Stores the element of the record buffer (entry 1 its identity, entries 3-32 words
// 2-31) in records of its own: the size in words is rounded up to whole records; at the
// end, the new end record is cleared. A text is written at word 28 (capacity 8, long form
// when longer); the continuation words (point pairs, vertices) follow from word 32 and
// the rest of the element is zero. The element is then read back into the buffer.
// Returns its record, or 0 when refused: an identity that is not of type 0-7 with a
// number 1-4095 ("\nIllegal element identity."), or no room below record 32767
// ("\nBoard full.").
int32_t pcb_store_element(WordStore* s, int32_t size_words, PcbStorePlace place, const char* text,
                          const int32_t* continuation, int32_t continuation_count);
// Frees the element's long texts and highlight ring and writes the erased identity
// -4096 into its word 0; its records stay in the chain for reuse.
void pcb_erase_element(WordStore* s, int32_t record);

// ---- Group chains (word 26) -----------------------------------------------------------

// Word 26 links an element to the next one of its group only in a pad group (its first
// member), a pad-group member (word 6 negative: the next member) and a ground plane or
// plane hole (its first or next hole). Elsewhere word 26 is data: a pad's oval length,
// half of a track's highlight reference.
// 1 when the element whose first-record words are given carries such a link.
int pcb_has_group_link(const int32_t* words);
// The first records of every element of the chain, ascending (links rise).
std::vector<int32_t> pcb_element_starts(const WordStore* s);
// One walk along a group chain. A link is followed only from an element that carries one,
// and only to the first record of an element of the chain that the walk has not visited,
// so a damaged file can neither loop nor lead the walk into the middle of an element.
struct PcbGroupWalk {
    const WordStore* store;
    std::vector<int32_t> starts;   // pcb_element_starts, taken when the walk begins
    std::vector<int32_t> visited;
};
// Begins a walk at record (which counts as visited).
void pcb_group_walk_begin(PcbGroupWalk* walk, const WordStore* s, int32_t record);
// Begins another walk at record with the same element starts (the store's chain unchanged).
void pcb_group_walk_restart(PcbGroupWalk* walk, int32_t record);
// The element after record in its group chain, or 0 at the chain's end.
int32_t pcb_group_walk_next(PcbGroupWalk* walk, int32_t record);

// ---- Pad connection words -------------------------------------------------------------

// Where the connection words of a pad lie: a via, and a pad-group member (word 6
// negative), from word 28 + 4 x (pad - 1); any other element from word 32 + 4 x (pad - 1).
// Sets first_word and returns the count: 32 for an element with one pad (word 11 = 1)
// that is neither a via nor a member, else 4.
int32_t pcb_pad_connection_words(int type, int32_t word6, int32_t word11, int32_t pad,
                                 int32_t* first_word);
