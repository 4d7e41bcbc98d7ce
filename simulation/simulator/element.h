// Element base and class descriptors.
//
// Every simulated object (an IC, a connection, the stimuli element) is an Element whose
// first field points to the ClassDescriptor of its model name: a table of 21 procedures
// shared by all elements of that model. A descriptor is filled in three layers: the
// element defaults when it is created, then (for ICs) the IC defaults while its evaluate
// slot is still empty, then the model's own procedures.
//
// Pins are numbered from -inputs to +outputs; 0 is not a pin. Pin arrays are indexed by
// inputs + pin. Levels: 0 low, 1 high, 2 X, 3 Z; other codes are the models' own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ring.h"
#include "simulation/simulator/signal_process.h"

struct Element;
struct SignalProcess;
struct ComponentType;

enum : uint8_t { LEVEL_LOW = 0, LEVEL_HIGH = 1, LEVEL_X = 2, LEVEL_Z = 3 };

// The deviation that every element without its own timing gives its delays; products of
// delay deviations up to this value count as uncorrelated.
constexpr double SIM_CORRELATION_THRESHOLD = 9.732215656029942e-06;

struct ClassDescriptor : RingNode {
    char* model_name;
    void (*final_report)(Element* e);                                   // 1
    int (*set_driver_type)(Element* e, int type);                       // 2
    void (*initial_evaluation)(Element* e);                             // 3
    void (*resume)(Element* e);                                         // 4
    void (*evaluate)(Element* e);                                       // 5 (empty by default)
    void (*read_model_parameters)(Element* e, int count);               // 6
    void (*read_user_parameters)(Element* e);                           // 7 (empty by default)
    int (*stimuli_set)(Element* e, int32_t first, int32_t second);      // 8
    int32_t (*pin_kind)(Element* e, int pin);                           // 9
    int32_t (*input_load)(Element* e, int pin);                         // 10
    int (*open_input_level)(Element* e, int pin);                       // 11
    int (*output_type)(Element* e, int pin);                            // 12
    const char* (*pin_name)(Element* e, char* buffer, size_t cap, int pin);  // 13
    uint8_t (*element_flag)(Element* e);                                // 14
    void (*drive_output)(Element* e, int pin, int level);               // 15
    double (*load_factor)(Element* e, int pin);                         // 16
    // 17: output pin, from level, to level, triggering pin, triggering level.
    double (*delay_mean)(Element* e, int pin, int from, int to, int trigger, int trigger_level);
    double (*delay_deviation)(Element* e, int row, int column);         // 18
    double (*timing_value)(Element* e, int row, int column);            // 19
    double (*pin_resistance)(Element* e, int pin, double* deviation);   // 20
    double (*load_delay)(Element* e, double mean, int pin, int kind);   // 21 (empty by default)
};

// The common head of every simulated object; models derive from it. Element records are
// plain data: they are released without running a destructor.
struct Element {
    ClassDescriptor* cls;
    int32_t number;               // index in the element table
    int16_t inputs;               // pins -1 .. -inputs
    int16_t outputs;              // pins 1 .. outputs
    int16_t net_code;             // 3 supply connection, 1 Z connection, 0 otherwise
    uint8_t net_cmos;             // connections: 1 for a CMOS net, which keeps its level
                                  // when its drivers go to Z
    uint8_t net_supply;           // connections: 1 for a supply net (net_mark_supply); kept
                                  // here, beside the fields a net's evaluation reads first
    // The pin arrays share one block, which begins with newest.
    int16_t* peer_pin;            // per pin: the pin at the other end of its link
    Element** peer_element;       // per pin: the element at the other end
    SignalProcess** newest;       // per pin: the newest signal process
    int32_t total_load;           // connections: sum of the receivers' input loads
    float load_spread;            // connections: relative spread of the load
    char* instance_name;
    char* type_name;
    uint8_t element_flag;
    uint8_t ic_scratch[10];
    float load_delay_term;        // written by the IC default load delay
    // What the IC default load delay worked out for the output pin it saw last, by the
    // direction of the transition (0 falling, 1 rising): the receivers' load added to the
    // mean (when they count any) and the load's deviation term. Only the network decides
    // them, so they hold while that pin's connection, its load and spread and the component
    // type are the ones kept here; pin 0 (set by elem_init_base) holds nothing.
    struct {
        const Element* connection;
        const ComponentType* type;
        int32_t total_load;
        uint32_t spread_bits;
        int16_t pin;
        uint8_t adds;
        double added[2];
        float term[2];
    } load_terms;
    ComponentType* component_type;
    uint8_t race_check;           // 1: the output propagation analyses races here
    uint8_t loop_free;            // 1 (set by the builder): no chain of links leads from the
                                  // element back to itself, so no cause of its transitions
                                  // is a transition of its own
    uint8_t initiated;            // connections: 1 once a transition of the net has taken
                                  // place (the statistics name those still at 0)
};

// Index of a pin in the pin arrays.
inline int elem_pin_index(const Element* e, int pin) { return e->inputs + pin; }
// True when pin is a pin of the element.
inline bool elem_has_pin(const Element* e, int pin) {
    return pin != 0 && pin >= -e->inputs && pin <= e->outputs;
}
// The newest signal process of a pin, or null for a number that is not a pin (0 included).
inline SignalProcess* elem_newest(const Element* e, int pin) {
    return elem_has_pin(e, pin) ? e->newest[elem_pin_index(e, pin)] : nullptr;
}
// True for every entry of the pin arrays: the pins and pin 0, where a connection keeps the
// constant level of a supply net or a level forced by the stimuli.
inline bool elem_has_slot(const Element* e, int pin) {
    return pin >= -e->inputs && pin <= e->outputs;
}

// ---- Set-up (called by each model's constructor) ------------------------------------

// Finds the descriptor of the model being built (sim_run().build_model) on the ring of
// descriptors, or creates it with the element defaults; sets the element's number and pin
// counts from the values being built and allocates its three pin arrays. Fatal when
// memory is exhausted.
void elem_init_base(Element* e);
// The ring of descriptors (created on first use).
RingNode* elem_descriptors();
// Installs the element defaults into a descriptor (the IC defaults are in ic.h).
void elem_install_element_defaults(ClassDescriptor* c);
// Links pin pin_a of a with pin pin_b of b, both ways.
void elem_link(Element* a, int pin_a, Element* b, int pin_b);
// Pairs input pins without a peer with the element's own output of the same name, both
// ways, so that a bidirectional pin is wired to itself.
void ic_pair_pins(Element* e);
// Calls the evaluate slot when it is set. Inline: every transition that reaches a pin
// calls it.
inline void elem_evaluate(Element* e) {
    if (e && e->cls && e->cls->evaluate) e->cls->evaluate(e);
}

// ---- Pin services ----------------------------------------------------------------------

// As elem_pin_level, but Z stays Z. Inline, as are the two below: every evaluation reads
// a few of its pins' levels.
inline int elem_pin_level_with_z(const Element* e, int pin) {
    if (!elem_has_slot(e, pin)) return LEVEL_X;
    const SignalProcess* s = e->newest[elem_pin_index(e, pin)];
    return s ? sig_level(s) : LEVEL_X;
}
// The level a signal process gives pin `pin`: X without one; Z at an input reads X.
inline int elem_level_at(const SignalProcess* s, int pin) {
    int level = s ? sig_level(s) : LEVEL_X;
    return (pin < 0 && level == LEVEL_Z) ? LEVEL_X : level;
}
// Level of the pin's newest signal process; X when it has none; Z at an input reads X.
// Pin 0 of a connection reads the level placed there.
inline int elem_pin_level(const Element* e, int pin) {
    return elem_has_slot(e, pin) ? elem_level_at(e->newest[elem_pin_index(e, pin)], pin) : LEVEL_X;
}
// Level of the signal process before the newest (X when none; Z at an input reads X).
inline int elem_previous_pin_level(const Element* e, int pin) {
    if (!elem_has_slot(e, pin)) return LEVEL_X;
    const SignalProcess* s = e->newest[elem_pin_index(e, pin)];
    return s ? elem_level_at(s->previous, pin) : LEVEL_X;
}
// Time of the pin's newest signal process that has taken place; -10000.0 when none.
double elem_last_transition_time(Element* e, int pin);
// Copies the names into buffer (cap bytes) and returns it.
char* elem_instance_name(Element* e, char* buffer, size_t cap);
char* elem_type_name(Element* e, char* buffer, size_t cap);
// The pin name through slot 13.
const char* elem_pin_name(Element* e, char* buffer, size_t cap, int pin);

// ---- Messages --------------------------------------------------------------------------

// True once the run proper has begun: messages are written only then.
bool elem_after_settling();
// Counts an error; after settling writes it with the time and the current pin.
void elem_report_error(Element* e, const char* text);
// Counts a warning; writes it after settling when the warnings switch is on.
void elem_report_warning(Element* e, const char* text);

// ---- Element defaults that models reuse ------------------------------------------------

// Slot 16: a load factor of 0.1 for every pin.
double elem_default_load_factor(Element* e, int pin);
// Slot 17: the connection delay for a connection, 0.0 for any other element.
double elem_default_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level);
// Slot 18: SIM_CORRELATION_THRESHOLD for every row and column.
double elem_default_delay_deviation(Element* e, int row, int column);
// Slot 13: the pin number as text.
const char* elem_default_pin_name(Element* e, char* buffer, size_t cap, int pin);
