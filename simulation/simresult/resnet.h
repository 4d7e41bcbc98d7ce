// The network of a simulation result, rebuilt from the network file (<design>.xr, written
// by the network compiler of the simulation control) and the stimuli connection file
// (<design>.et, written by the stimuli editor): components, signals with their drivers and
// loads, and the stimuli element, numbered as the simulator numbered its elements.
//
// Element numbers: components 1 .. C, signals C + 1 .. C + S, the stimuli element C + S + 1.
// Every number read from the two files is checked against what the files declared before
// it is used; a file that does not fit is refused with a message and nothing is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/common/xr_codec.h"

// Pin names of one component type, by model pin: loads -1, -2, ..., drivers 1, 2, ...
struct ResPinNames {
    std::string key;                    // the type's key in the design's pin file
    std::vector<std::string> loads;     // loads[k - 1]: model pin -k
    std::vector<std::string> drivers;   // drivers[k - 1]: model pin k
};

// A connected model pin of a component and the signal element on it.
struct ResPinSignal {
    int32_t pin;
    int32_t signal;
};

struct ResComponent {
    std::string label;
    std::string type_name;
    std::string model_name;
    int32_t loads = 0;                  // model pins -1 .. -loads
    int32_t drivers = 0;                // model pins 1 .. drivers
    std::vector<ResPinSignal> pins;     // the connected pins, in the order read (kept as
                                        // read so that a file cannot make it grow beyond
                                        // its own size)
    const ResPinNames* names = nullptr; // from the design library; null until attached
};

// A pin on a signal: a component and its model pin, or the stimuli element (component 0)
// and its connection index.
struct ResPinRef {
    int32_t component;
    int32_t pin;
};

// Value of a signal's state that marks a connection the run never initialised.
constexpr uint8_t RES_NOT_INITIALISED = 4;

struct ResSignal {
    std::string name;
    std::string model_name;
    int32_t drivers = 0;
    int32_t loads = 0;
    bool single_driver = false;         // watched through its one driver (see resnet_load)
    std::vector<ResPinRef> driver_pins;
    std::vector<ResPinRef> load_pins;
    uint8_t state = 0;                  // RES_NOT_INITIALISED or 0
};

// The stimuli element: its connections are indexed -inputs .. outputs, 0 unused; an output
// (positive index) drives its signal, an input reads it.
struct ResStimuli {
    std::string name;
    std::string identity;
    int32_t inputs = 0;
    int32_t outputs = 0;
    std::vector<std::string> names;     // [inputs + index]: the signal name of the connection
    std::vector<int32_t> signals;       // [inputs + index]: its signal element, 0 until matched
};

struct ResultNetwork {
    int32_t components = 0;             // C
    int32_t signals = 0;                // S
    std::vector<ResComponent*> component;   // [1 .. C]; [0] unused
    std::vector<ResSignal*> signal;         // [1 .. S] for element C + k; [0] unused
    ResStimuli* stimuli = nullptr;
    std::vector<ResPinNames*> pin_types;    // owned; shared by the components of a type
};

// Where a field stands in the network file (see xr_codec.h).
struct ResXrAt {
    XrPlace place;
    size_t record;
    size_t field;
};

// Checks the fields of the network file, as the codec read it, for the loaders of the
// result, in file order: the first failure gives its message, TVK316 at the end of the
// file, else "\nBad <what> in <file>: "<field>"\n".
struct ResXrReader {
    const XrParsed* xr;
    std::string name;
    // False after the message for the field (an empty field is the end of the file).
    bool fail_at(const std::string& field, const char* what);
    // The whole number at `at` within [lo, hi]; value is what the codec read there.
    bool integer(int32_t* v, int32_t lo, int32_t hi, const char* what, ResXrAt at, int64_t value);
    // A field of any text; value is what the codec read there.
    bool word(std::string* s, const char* what, ResXrAt at, const std::string& value);
};

// Frees every record of the network and leaves it empty.
void resnet_free(ResultNetwork& net);

// The component, signal or stimuli of an element number; null when the number is not one.
ResComponent* resnet_component(const ResultNetwork& net, int32_t element);
ResSignal* resnet_signal(const ResultNetwork& net, int32_t element);
bool resnet_is_stimuli(const ResultNetwork& net, int32_t element);
// The signal element on a pin (a model pin, or a connection index of the stimuli element)
// of an element; 0 when there is none.
int32_t resnet_pin_signal(const ResultNetwork& net, int32_t element, int32_t pin);
// The signal element of a name (the first of that name), 0 when the network has none.
int32_t resnet_find_signal(const ResultNetwork& net, const std::string& name);
// The name of a model pin of a component ("" when its type's names lack it).
std::string resnet_pin_name(const ResComponent& c, int32_t model_pin);
// The model pin of a component's output (driver) of a name; 0 when it has none of that name.
int32_t resnet_output_pin(const ResComponent& c, const std::string& name);
// The component of a label (the first of that label); 0 when the network has none.
int32_t resnet_find_component(const ResultNetwork& net, const std::string& label);

// True for a signal whose one driver's transitions a run without connection delay hands
// straight to the receivers: a single-driver net with the single-driver flag, except a CMOS
// one (which must see its driver's Z to keep its level). Such a signal writes no record of
// its own; every other signal writes its level at its output pin 1.
bool resnet_hands_on_driver(const ResSignal& s);

// The records that show a signal's level: those of this element at this output pin.
struct ResWatch {
    int32_t element;
    int32_t pin;
};
// For a signal that hands on its driver: the driver (a component's output pin, or the
// stimuli element's connection); for every other signal: the signal element's own pin 1.
// {0, 0} when the element is no signal.
ResWatch resnet_watch(const ResultNetwork& net, int32_t signal);

// What the loading of the network was given from the result header.
struct ResNetInputs {
    const char* design;                 // the design name: the files are <design>.xr and .et
    bool check_stamps;                  // text form: the stamps below are compared
    std::string network_stamp;          // the last 19 characters of header record 2
    std::string stimuli_stamp;          // the last 19 characters of header record 3
    bool single_driver_resolution;      // the run had no connection delay
};

enum ResNetResult : int {
    RESNET_LOADED = 0,
    RESNET_REFUSED = 1,                 // the message was given; the network is empty
};

// Reads the network file and the stimuli connection file into net (which is freed first):
// the network file's stamp against the header ("Sorry, can't analyze this simulation
// result." when it differs), its "%NETWORK DEFINITION" counts, the stimuli connection file
// (a differing stamp only warns), the component and signal records and the pin connections
// of every signal. Numbered refusals (TVK305 - TVK310, TVK314 - TVK316) are logged. A signal
// with exactly one driver and a model name beginning with Z gets its single-driver flag
// when the run resolved single drivers. The network file is read into xr, which on
// RESNET_LOADED is kept for the parameter references and is emptied otherwise.
ResNetResult resnet_load(const ResNetInputs& in, ResultNetwork& net, XrParsed* xr);
