// Design libraries made in the tests through the codec: types with their pins and macro
// levels, written as ".lib", ".pin", ".mac" (and ".pcs" when a type has parameters).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pcb/netlist/dlib.h"
#include "schematic/library/libcodec.h"

struct TestType {
    std::string name;
    bool has_pins = false;
    LibPinTypeEntry pins;
    bool macro = false;
    LibMacEntry mac;
    std::string second = "#";
    std::string special = "#";
    std::string library = LIB_UNSPEC;   // the source library its ".lib" entry names
    std::vector<LibPcbParameter> pcb;   // written to ".pcs" when not empty
};

// A type of one func part with the given pins: (number, name) in file order (negative
// numbers first).
TestType test_type(const std::string& name, const std::vector<std::pair<int, std::string>>& pins,
                   const std::string& family = "TTL");
// A macro type: its own pins as test_type, and its level.
TestType test_macro(const std::string& name, const std::vector<std::pair<int, std::string>>& pins,
                    const LibMacEntry& level);
// The root type of a design with its level.
TestType test_root(const LibMacEntry& level);
// A signal of a ".mac" entry: (component, part, pin) triples.
LibMacSignal test_signal(const std::string& name, const std::vector<LibPinRef>& pins, int flags = 0);
LibMacComponent test_component(const std::string& identity, const std::string& type);

// Writes the design library "<base>.lib" ... in the working directory; keys in the other
// files are the type names. Further ".pcs" entries (footprints: their records, the first
// "%" and the key) go in beside the types'.
void write_test_library(const std::string& base, const std::vector<TestType>& types,
                        const std::vector<std::vector<std::string>>& more_pcs = {});

// A design whose top level holds one part of each type, labelled U1, U2, ... in order; each
// type (two pins) comes from the source library `library` and names its footprints in PCB
// parameters "PACKAGE" (a type given none has no footprint).
using TestFootprints = std::vector<std::pair<std::string, std::vector<std::string>>>;
void write_footprint_design(const std::string& base, const TestFootprints& types, const std::string& library);

// "label type" per part of a ring.
std::vector<std::string> parts_of(RingNode* parts);
// "name 'class': label/part/pin-name(pin-number) ..." per signal of a level ("<own>" for a
// pin of the level's own macro, "?" for a pin not found).
std::vector<std::string> signals_of(const DlibLevel* level);
