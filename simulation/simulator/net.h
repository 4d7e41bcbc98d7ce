// Nets: every connection of the design is an element between the IC outputs that drive it
// (its input pins, -1 .. -inputs) and the IC inputs that receive it (its output pins,
// 1 .. outputs). When a driver's transition reaches it, its evaluation works out the net's
// level and sends it on to the receivers.
//
// Families, by model name:
//   ZTTL ZECL ZMIX ZCMOS      single driver, connection delay; net code 1
//   ZWTTL ZWECL ZWMIX ZWCMOS  wired, connection delay; net code 3; drivers combined by
//                             strength and the net's driver type
//   TTL ECL MIX CMOS          plain: IC class, each receiver driven through the IC output
//                             propagation with the connection's delays
// A CMOS net keeps its level when its drivers go to Z. A level placed on pin 0 (a supply
// net's constant level, a level forced by the stimuli) replaces the computed one. The
// wired family W (WTTL ...) has no evaluation and is not built (the model factory refuses
// it).
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

struct NetElement : Element {
    uint8_t driver_type;          // column of the resolution table, 0-3
    uint8_t has_drivers;          // set by the wired set-up: open driver pins count as Z
    uint8_t visiting;             // the resistance walk is passing through this net
    uint8_t* strength;            // wired nets: per driver pin p at [-p] (index 0 unused)
};

// Constructors of the model factory: a net of the values being built (sim_run()'s model
// name, number and pin counts). Fatal when memory is exhausted.
Element* net_new_single();
Element* net_new_wired();
Element* net_new_plain();

// Makes connection c a supply net (net code 3): it keeps the constant level that its pin 0
// receives (sim_initial_level) whatever its drivers do, and passes nothing of theirs on
// before that level has come.
void net_mark_supply(Element* c);

// The level of a wired net that has `so_far` when a driver of equal strength brings
// `driver`, by the net's driver type: type 1 makes 0 dominant (wired AND), type 3 makes 1
// dominant (wired OR), types 0 and 2 turn a conflict into X. Codes above 3 count as X.
int net_resolve(int so_far, int driver, int driver_type);

// The level of connection c as its drivers other than those of element `excluded` make
// it, for models that pass a net's level on (a switch, a resistor): a level placed on pin 0
// decides; otherwise, starting from Z at strength 0, each linked driver (X when it has no
// transition yet; Z drivers skipped) of strength 3 (its pin_kind) decides alone, a stronger
// one replaces the level and one of equal strength is combined by net_resolve with driver
// type 0. Z when no driver is left.
int net_level_without(Element* c, Element* excluded);

// Installs the connections' operations of the element defaults into the run's hooks: the
// drive of an output through its connection (a transition to the level after the element's
// delay_mean, with the arriving transition's variance and no delay deviation) and the
// resistance that a connection sees towards its supply (0.0 on a supply net at 1, -1.0 on
// one at 0; a supply is a net with a level on its pin 0, or, before that level has come,
// with a supply name; on any other net, a wired one too, what the first of its other pins'
// elements answers, -1.0 when none does).
void net_install_hooks();
