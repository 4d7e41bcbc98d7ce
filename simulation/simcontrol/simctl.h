// State of the simulation-control program that its parts share: the design being worked
// on, the run's parameters as the form shows and keeps them, the error flag that a failed
// step sets, and where texts go.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "simulation/common/sysblock.h"

// Where the program's texts go. Every hook may stay null.
struct SimControlHooks {
    void (*show)(const char* text);     // the dialogue window (null: the console)
    void (*report)(const char* text);   // logged and shown (null: the error log)
    void (*fatal)(const char* text);    // shown with the bell (null: the console and its bell)
    void (*begin)();                    // a run starts: the dialogue window cleared and shown
};

// The form's 36 items: the title and the fields in form order (the number is the field's
// help number).
enum ScItem : int {
    SC_TITLE = 0,
    SC_DESIGN = 1,
    SC_SIM_TIME = 2,
    SC_QUALITY = 3,
    SC_NORMAL_START = 4,
    SC_AFTER = 5,
    SC_DEADLINE = 6,
    SC_MAX_CPU = 7,
    SC_PRIORITY = 8,
    SC_MAX_PAGES = 9,
    SC_JOB_ID = 10,
    SC_PROTECTION = 11,
    SC_CORE = 12,
    SC_BATCH_QUEUE = 13,
    SC_QUEUE = 14,
    SC_RACE = 15,
    SC_CHIP = 16,
    SC_CORRELATION = 17,
    SC_NOTES = 18,
    SC_WARNINGS = 19,
    SC_CORRECTIONS = 20,
    SC_X_LIMIT = 21,
    SC_CHECKPOINT = 22,
    SC_BUILD = 23,
    SC_COMPRESSED = 24,
    SC_TEMPERATURE = 25,
    SC_SUPPLY = 26,
    SC_WIRE = 27,
    SC_RUN = 28,
    SC_SUBMIT = 29,
    SC_QUIT = 30,
    SC_ITEMS = 36,
};

// The nine texts of the batch queue, kept in the defaults file but not used here.
enum ScBatchText : int {
    SC_BATCH_AFTER,
    SC_BATCH_DEADLINE,
    SC_BATCH_MAX_CPU,
    SC_BATCH_PRIORITY,
    SC_BATCH_MAX_PAGES,
    SC_BATCH_JOB_ID,
    SC_BATCH_PROTECTION,
    SC_BATCH_CORE,
    SC_BATCH_QUEUE_NAME,
    SC_BATCH_TEXTS = 9,
};

constexpr const char* SC_VERSION = "2.2.3";
constexpr const char* SC_UNSPEC = "<unspec>";

struct SimControlState {
    std::string design = SC_UNSPEC;    // the design buffer
    int error = 0;                     // set to 1 by a step that failed
    SimControlHooks hooks{};

    SystemParameters block;
    std::string sim_time_text;         // integer ns; empty: unspecified
    std::string quality_text = "98";   // percent
    std::string wire_text;             // integer cm; empty: unspecified
    std::array<std::string, SC_BATCH_TEXTS> batch{" <unspec>", " <unspec>", "00  05  00", SC_UNSPEC, SC_UNSPEC,
                                                 SC_UNSPEC, SC_UNSPEC, SC_UNSPEC, SC_UNSPEC};
    // The shown texts of the design field (the name as it was set; a run lower-cases the
    // design buffer only) and of the batch fields (4 to 13 and 22); the other items show
    // texts made from the values above (sc_item_text).
    std::array<std::string, SC_ITEMS> kept_text{};
    int16_t build = 0;                 // "Build simulator", 1 = YES
    int16_t compressed = 0;            // "Compressed result", 1 = YES

    std::string title;                 // program name and version
    std::string terminal;              // terminal type
    std::string instance = "1";
    std::string handover_file = "def1.tmp";
    std::string simulator;             // program of key "B"
    int hand_back = 1;                 // 0 on a windowed terminal: QUIT just ends
    SimControlState();
};

SimControlState& simctl_state();
// Back to the start values (tests).
void simctl_reset();

// Send a text through the hooks.
void simctl_show(const std::string& text);
void simctl_report(const std::string& text);
void simctl_fatal(const std::string& text);
void simctl_begin();
