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
    char label[21];        // its net label ("" while not known)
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
