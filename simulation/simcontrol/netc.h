// Network file compiler: turns the design library of the current design and its stimuli
// connection file into the network file "<design>.xr" that the simulator builds its
// network from.
//
// The design is loaded and flattened by the design-library loader (pcb/netlist) in its
// network style; the compiler decides which macro instances are expanded (by the level's
// expand mode and the type's model name), numbers the model pins, counts drivers and loads,
// adds the stimuli connections, names the net models and writes the seven sections. The
// file's layout and the agreements the simulator and the result analysis rely on are in
// docs/simulator-parameter-layout.md.
//
// The new file is written whole under a temporary name and renamed over the old one, so a
// compile that fails at any step leaves the old network file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ring.h"
#include "pcb/netlist/dlib.h"

struct NetComponent;

// A pin definition of a type with its number in the simulator's model.
struct NetPinDef {
    int32_t index;        // the pin number of the pin file: negative a load, else a driver
    int16_t model_pin;    // 0: the pin cannot be simulated
    std::string name;
};

struct NetFuncPart {
    int32_t number;
    int32_t counts[2];             // the two pin counts as the pin file gives them
    std::vector<int32_t> pins;     // indexes into the type's pins
};

// A component or macro type named by the design (the design's own root type first).
struct NetComponentType : RingNode {
    std::string name;
    std::string entry_names[3];    // source library, special-data name, second text
    std::string model;             // the model name (see netc_model_name)
    LibKeyRecord keys[4];          // pin, parameter, special-data and macro entries
    int32_t pin_table[2];          // the two further integers of the pin entry
    int32_t usage;                 // instances in the flattened network
    std::string family;            // logic family: the pin entry's second text ("#": none)
    std::vector<NetFuncPart> parts;
    std::vector<NetPinDef> pins;   // in pin-file order
    DlibLevel* level;              // its macro level (null: none)
    int32_t par_record;            // its entry in the parameter file (0: none)
    int32_t amp_record;            // the '&' record of that entry (0: none, no model group)
    std::vector<NetComponent*> instances;   // in network order
    DlibComponentType* source;
};

// A component of the flattened network.
struct NetComponent : RingNode {
    uint8_t kind;                  // 2
    NetComponentType* type;
    int32_t index;                 // its number in the network file
    DlibLevel* level;              // the level of a macro instance kept whole
    std::string label;
    std::string user_key;          // key of its user-defined parameters ("": none)
};
constexpr uint8_t NETC_COMPONENT = 2;

struct NetPinRef {
    NetComponent* component;       // null: a stimulus connection
    const NetPinDef* pin;
};

struct NetSignal : RingNode {
    std::string name;
    int32_t drivers;
    int32_t loads;
    int32_t index;
    std::vector<NetPinRef> refs;   // component pins in net order, then stimuli
    std::string family;
    int32_t flags;                 // DLIB_SIGNAL_SUPPLY for a net joined by name
};

struct StimulusConnection : RingNode {
    std::string name;
    int32_t drivers;
    int32_t loads;
};

struct ComponentModule : RingNode {
    std::string name;              // lower case
};

// Numbers are kept in 32 bits: a network file holds decimal numbers, and a large design
// has more than 32767 components and signals.

// The network of the last compile; it lives until the next call.
struct NetworkCompiler {
    DesignNetlist net;
    RingNode* types = nullptr;        // NetComponentType
    RingNode* components = nullptr;   // NetComponent
    RingNode* signals = nullptr;      // NetSignal
    RingNode* stimuli = nullptr;      // StimulusConnection
    RingNode* modules = nullptr;      // ComponentModule
    std::string file_name;            // "<design>.xr", lower case
    // Why the run cannot go on although the compile went to its end (it goes on past a
    // missing library file or a pin without a model number, so that every one is reported):
    // the first such fault, "" when there was none.
    std::string refusal;
};

// Compiles the current design (simctl_state().design) into its network file. On any
// failure the error flag of simctl_state() is set to 1 and the old network file stays;
// on success the flag is left as it was. A model pin of 0 (TVK228) and a missing pin,
// parameter or macro file (TVK229 - TVK231) set the flag too, but the file is written; the
// compiler's refusal then says why the run cannot go on.
void netc_write_network_file();

NetworkCompiler& netc_state();
// Frees the network of the last compile.
void netc_reset();

// The model name of a type from its ".lib" entry: the second text when it is not "#",
// otherwise the special-data name ("#" for a type without a model).
std::string netc_model_name(const LibTypeEntry& entry);
