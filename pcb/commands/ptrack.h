// Tracks and vias: how a track is stored and tied to pads and other copper, how the net label
// and voltage of joined copper are decided and carried over the whole net, and the CONNECTION
// commands Make (with its RIP-UP and VIA buttons) and Via.
//
// Copper is every track on a copper layer (0-7) and every ground plane that is no blocking
// area (word 13 = 1). Silk-screen lines (tracks on layers 8 and 9) and blocking areas are
// never copper: nothing is tied to them, and no label or voltage reaches them.
//
// Tie rules (docs/layout-editing.md, "Track rules"): an end on a pad-like element names the
// element (words 6/7), its identity (8/9), the pad (12/13) and the connection word used
// (18/19), and the pad's connection word names the track; an end on a track or plane holds
// the segment number k (12/13) of the point it lies on, and a track so named gets the
// junction mark (a negative x) on its vertex k, counted from 0; a plane never gets one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Limits of a track's width in mils.
constexpr int32_t PCMD_TRACK_WIDTH_MIN = 1;
constexpr int32_t PCMD_TRACK_WIDTH_MAX = 250;
// A voltage argument that stands for "no voltage".
constexpr int32_t PCMD_NO_VOLTAGE = -32767;

// One end of a track being made.
struct TrackEnd {
    int32_t record;        // the element the end lies on; 0 for a free end
    int32_t index;         // the pad number (pad-like element) or the segment number (track, plane)
    int32_t slot;          // the connection word of the pad used, counted from the pad's first
    int32_t identity;      // the element's identity; 0 for a free end
    int32_t voltage_flag;  // 1 when the copper at the end carries a voltage
    int32_t voltage;
    std::string label;     // its net label ("" while not known)
};

struct PcmdChain;

// The copper of the working store and what ties it together, taken once for a walk over many
// elements: track ends tied to copper (by record and identity), planes and their holes, and
// pads with the copper their connection words name (tracks and the planes they are tied to).
// Walks built on it keep a set of visited elements; the map itself never recurses.
class PcmdCopperNet {
public:
    using PadKey = std::pair<int32_t, int32_t>;   // element record, pad number
    explicit PcmdCopperNet(const PcmdChain& c);
    // The copper tied to r directly (track ends, plane and hole).
    const std::vector<int32_t>& links(int32_t r) const;
    // The pads copper r is tied to, and the copper tied to a pad.
    const std::vector<PadKey>& pads_of(int32_t r) const;
    const std::vector<int32_t>& on_pad(int32_t element, int32_t pad) const;
    // The copper tied to r, directly or through a pad.
    std::vector<int32_t> neighbours(int32_t r) const;
    // The copper on every pad of a pad-like element.
    std::vector<int32_t> on_element(int32_t element) const;

private:
    std::map<int32_t, std::vector<int32_t>> links_;
    std::map<PadKey, std::vector<int32_t>> pads_;
    std::map<int32_t, std::vector<PadKey>> pads_of_;
    void link(int32_t a, int32_t b);
    void pad(int32_t copper, int32_t element, int32_t number);
};

// 1 when the element at record is copper (see above).
int pcmd_is_copper(int32_t record);

// Gives the net label and voltage to the copper element at record and to all copper joined to
// it: the elements at its ends, the tracks and planes whose ends lie on it, every track and
// plane in the connection words of a pad it ends on (a pad-like element given as record: of
// any of its pads), and a plane's holes and a hole's plane. The walk is iterative and visits
// each element once; an element other than record that already carries both the label and
// the voltage is visited but not walked through (what lies behind it carries them already).
// An empty label leaves labels alone, PCMD_NO_VOLTAGE voltages. Returns the number of
// elements changed.
int pcmd_spread_net_attributes(int32_t record, const char* label, int32_t voltage);

// Gives new_label to the copper joined to the copper element at record (not to record itself)
// that carries old_label (compared as supply aliases) or no label, walking on through what it
// relabels and what carries new_label already; copper of another label is left as it is and not
// walked through. Returns
// the number of elements relabelled; *joined (when given) tells whether any copper is joined to
// record at all.
int pcmd_relabel_joined_copper(int32_t record, const char* old_label, const char* new_label,
                               bool* joined = nullptr);

// The net of pad `pad` of the element at record in the editor's netlist: the signal of the pin
// of the part placed as the element (a pad-group member: as its group, the pad counted in the
// group) whose number text is the pad number, else the supply of the type's power pin on that
// pad ("5V" for P5V), into *label. Returns 1 when found and when no netlist is loaded (the label
// then empty), 0 when the part or pin has no net.
int pcmd_schematic_net_of_pad(int32_t record, int32_t pad, std::string* label);

// Decides the net of a track just stored at record from its two ends and ties the ends: an end
// without a label takes the label of the copper it lies on (on a pad, of the first track or
// plane the pad names), and without a voltage its voltage. The label: a real one (not
// beginning "#") wins over a generated one, two real ones must match (pcb_net_labels_match;
// the start's is taken), of two generated ones the start's, none at all gives a new generated
// label. Two voltages must be equal. The track takes the label and voltage (the start's, else
// the end's), both are spread over the net (pcmd_spread_net_attributes), then each pad end
// writes the track into its connection word (slot) and each end on a track marks that track's
// vertex k. Returns 1; 0 on a clash, shown as "\nSorry, different connection labels (%s and
// %s)" or "\nCannot connect %ld Volt to %ld Volt.", with nothing changed.
int pcmd_join_track_ends(int32_t track, TrackEnd* start, TrackEnd* end);

// Stores the `count` points of the editor's vertex buffer as a track from start to end on the
// working layer: the rubber edges go, repeated and straight-through points are dropped, the
// width is the working track width held to 1-250 (code pcb_width_code), the identity a new T
// number; pad ends get their connection words (a second one when both ends lie on one pad).
// Then the ends are joined; a refused join erases the track again and sets the editor's
// refused flag. Returns the track's record, or 0 when nothing was stored: fewer than two
// points left, more than 100 segments ("\nToo many bends in Track"), a pad beyond the element's
// pads, no free connection word ("\nNo more connections to that pad."), or a refused join.
int32_t pcmd_store_track(int count, TrackEnd* start, TrackEnd* end);

// The contact under a pick as Make takes it: a pad of a pad component or via on any side, of an
// edge connector or flat pack on the working layer (index the pad, (*x, *y) its centre), else a
// track or plane of copper on the working layer (index the vertex or segment the end takes,
// (*x, *y) the point on it). Fills record, index and identity of *end, clearing the rest; 0
// when nothing is there.
int pcmd_track_contact(double px, double py, TrackEnd* end, double* x, double* y);
// The free connection words of a pad; *plain is 1 when every word of the pad is -1 (a plain hole).
int pcmd_pad_free_words(int32_t record, int32_t pad, int* plain);

// How pcmd_place_via ended.
enum PcmdVia : int {
    PCMD_VIA_MENU = 0,      // asking for a position, a menu pick (or ended input) ended it
    PCMD_VIA_STORED = 1,
    PCMD_VIA_REFUSED = 2,   // no room: off the board, or a space violation not accepted
};
// Places a via (a one-pad element, box ± 28 mils) at `at` (x, y), or, with at null, at a
// position asked for ("\nDigitize position of Via.", snapped; other views than the drawing ring
// the bell). The box is tested for clearance as a new pad on every layer: off the board
// "\nNo room for Via."; too close, with accept_violation the via is stored anyway, else
// "Accept space violation" is asked (no: refused, or, when asking, another position). *record
// gets the via's record.
PcmdVia pcmd_place_via(const double* at, int accept_violation, int32_t* record);

// The handler of CONNECTION "Make" (302): tracks digitised from a first contact (a pad, copper
// on the working layer, or a free point) to an end contact, with the "RIP-UP" and "VIA" buttons;
// see docs/layout-editing.md.
void pcmd_make_track();
// The handler of CONNECTION "Via" (334): vias at picked positions until a menu pick.
void pcmd_via_command();
