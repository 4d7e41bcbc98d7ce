// Run state of the simulator: the parameters of the run, its counters, the element table,
// the run variables that the models share, and the hooks through which the core reaches
// the files of the run.
//
// The core writes no file itself. The result-file module fills the result and message
// hooks, the network builder the network-file reader and the connection operations, the
// run control the end-of-run hook. A hook left empty is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "simulation/common/netnames.h"

struct Element;
struct QueueRecord;
struct ComponentType;

// The values of the parameter block that the core uses, and those derived from it.
struct SimParameters {
    double total_time;            // length of the run after settling
    double confidence;            // k, a normal quantile
    double confidence_squared;    // k * k
    double confidence_probability;// Phi(k), single precision
    double confidence_percent;    // probability * 100
    double connection_delay;      // mean delay of every connection element
    int16_t temperature;          // -1 low, 0 normal, 1 high
    int16_t voltage;              // -1 low, 0 normal, 1 high
    int16_t queue_length;         // cause chains keep at most this many records in memory
    int16_t x_limit;              // limit of transitions to X; 0 or less: none
    uint8_t chip_design;          // 1: delays of different chips are correlated
    uint8_t race_off;             // 1: race calculations off
    uint8_t correlation_off;      // 1: correlation off
    uint8_t corrections;          // 1: corrections are reported
    uint8_t warnings;             // 1: warnings are reported
    uint8_t notes;                // 1: notes are reported
    // 1: the parameter block names a checkpoint, from which the run may go on under another
    // block (race calculations switched on among others): its cause chains keep the queue
    // length even with race calculations off.
    uint8_t checkpointed;
};

// Derives k squared and the confidence probability and percent.
void sim_derive_parameters(SimParameters& p);

// Counters of the run (the statistics and the result header report them).
struct SimCounters {
    int32_t transitions;          // counted transitions (not those of connections)
    int32_t to_x;                 // of these, transitions to X
    int32_t errors;
    int32_t warnings;
    int32_t corrections;
    int32_t notes;
    int32_t not_initialised;      // connections never initialised
    int32_t records;              // result records written (header records included)
};

// What a cause walk reads back of a written transition: the fields of its result record that
// the walk uses, as reading the result file gives them (the text form prints the reals
// with a few decimals; a column that overflowed reads 0).
struct ResultHistory {
    int32_t cause;                // record number of its cause; 0: none or unreadable
    int32_t element;              // source element
    float variance;
    float delay_deviation;
    int16_t output_pin;
    uint8_t level;
};

struct SimHooks {
    // Writes a transition as result record `record`. The record numbering is the core's.
    // Returns 1 when reading the record back gives its cause, element, output pin, level,
    // variance and delay deviation as given (the binary form always), 0 otherwise.
    int (*write_result)(void* context, int32_t record, const QueueRecord& r);
    // Reads the history of result record `record` back; 1 on success, 0 when absent.
    int (*read_result)(void* context, int32_t record, ResultHistory* out);
    // Begins keeping the history of the records written for read_result: a cause chain has
    // been cut, so a walk may read records back from now on. Null: nothing to begin.
    void (*begin_history)(void* context);
    void* result_context;
    // Appends text to the message file.
    void (*message)(void* context, const char* text);
    void* message_context;
    // Shows text on the console (progress line); null: straight to the screen.
    void (*console)(const char* text);
    // Reads the next integer of the network file (model parameters that a model skips).
    int32_t (*read_network_integer)(void* context);
    void* network_context;
    // Called when the limit of transitions to X is reached: ends the run.
    void (*end_run)();
    // Element defaults that belong to the connections: their propagation and their
    // resolution. Empty: an element without its own does nothing there.
    void (*connection_drive)(Element* e, int pin, int level);
    double (*connection_resistance)(Element* e, int pin, double* deviation);
};

struct TransitionRecord;

// How the stimuli program ended the run. A run it ended by an error is not a complete
// run: the statistics say so (sim_stimuli_note) and the program exits with
// SIM_EXIT_STIMULI_ERROR.
enum SimStimuliStatus : uint8_t {
    SIM_STIMULI_RUNNING = 0,    // the run ends at its stop time as usual
    SIM_STIMULI_ENDED = 1,      // an END statement of the program ended the run
    SIM_STIMULI_FAILED = 2,     // a run-time error of the stimuli ended the run
};

// Exit code of a run that a stimuli error ended (a fatal stop exits with 1).
constexpr int SIM_EXIT_STIMULI_ERROR = 2;

struct SimRun {
    SimParameters params;
    SimCounters counters;
    SimHooks hooks;
    double start_time;            // current time when settling ended; 0 while settling
    // Element table: entry 0 unused, 1..ic_count the ICs, then the connections, then
    // the stimuli element at element_count + 1.
    Element** elements;
    int32_t element_count;        // ICs plus connections
    int32_t connection_count;
    int32_t ic_count;
    int current_pin;              // pin whose transition is being evaluated; 0: none
    uint32_t transition_counter;  // last transition number given
    TransitionRecord* root;       // cause of every transition without a triggering input
    // The element being built: the model factory sets these before a constructor runs.
    const char* build_model;
    int32_t build_number;
    int16_t build_inputs;
    int16_t build_outputs;
    // Component types created for the run, released with it.
    ComponentType* types;
    // Blocks of the models' own data (sim_run_block), released with the run.
    void* blocks;
    // The design: every file of the run is its name and an extension (sim_set_design).
    char design[SIM_DESIGN_NAME_MAX + 1];
    // The network file's stamp: the 19 characters after "LAST ACCESS: " of its first line
    // (network_stamped 1), or the whole first line trimmed when it has no such stamp.
    char network_stamp[83];
    uint8_t network_stamped;
    // "%s %s" of the program's name and version, for the statistics and message files.
    char banner[64];
    // The first line of the stimuli connection file (<design>.et), for the result header.
    char stimuli_stamp[82];
    SimStimuliStatus stimuli_status;
    int32_t stimuli_error_line;   // source line of the statement that failed
    double stimuli_error_time;    // time since the end of settling when it failed
    // The progress line last written to the console (sim_console_progress) and its time;
    // empty once anything else has been written there.
    char progress_text[40];
    double progress_time;
};

extern SimRun sim_run_state;
inline SimRun& sim_run() { return sim_run_state; }

// Takes the design name of the run; a name that sim_design_name_ok refuses (more than 46
// characters, or characters outside [A-Za-z0-9_-]) stops the program with
// "TVK618 Illegal design name: %s".
void sim_set_design(const char* name);
// The banner of the run ("TALVEK 2.0" until the program sets its own).
const char* sim_banner();

// Creates the element table for element_count elements of which connection_count are
// connections (entries element_count + 2). 1, or 0 when memory is exhausted.
int sim_create_element_table(int32_t element_count, int32_t connection_count);
// A zeroed block of `size` bytes that lives as long as the run, for data that models share
// between elements or keep beside them; the reset releases it. Fatal when memory is
// exhausted.
void* sim_run_block(size_t size);
// sim_run_block for `count` values of T (at least one), zeroed; T must be trivially
// constructible, as no constructor runs.
template <typename T>
T* sim_run_blocks(size_t count) {
    return static_cast<T*>(sim_run_block((count ? count : 1) * sizeof(T)));
}
// Releases every block of sim_run_block (the reset does).
void sim_run_free_blocks();

// The element of a number, or null outside the table.
inline Element* sim_element(int32_t number) {
    const SimRun& run = sim_run_state;
    if (!run.elements || number < 1 || number > run.element_count + 1) return nullptr;
    return run.elements[number];
}
// True for the element numbers of connections.
inline bool sim_is_connection_number(int32_t number) {
    const SimRun& run = sim_run_state;
    return number > run.ic_count && number <= run.element_count;
}
// The delay of an element whose class keeps the default: the run's connection delay for a
// connection, none for anything else.
inline double sim_default_delay(int32_t number) {
    return sim_is_connection_number(number) ? sim_run_state.params.connection_delay : 0.0;
}

// The exit code of a run that ends normally: 0, or SIM_EXIT_STIMULI_ERROR when a stimuli
// error ended it.
int sim_end_exit_code();
// The line that the statistics file adds after its counts when a stimuli error ended the
// run; empty otherwise.
std::string sim_stimuli_note();

// Writes text to the message file through the hook; printf-style.
void sim_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes text to the console through the hook; printf-style.
void sim_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the progress line of a running simulation, "\r" and the time as "%lf" writes it,
// unless the console shows that very text already (the last thing written to it).
void sim_console_progress(double time);

// Reads the history of result record `number` back through the read hook: true when it was
// there; false without a hook, for a number of 0 or less, or when the record is absent.
bool sim_read_result(int32_t number, ResultHistory* out);
// Tells the result module through its hook that records may be read back from now on.
void sim_begin_history();
