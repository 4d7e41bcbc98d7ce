// PROM and RPROM: read-only memories whose words come from a PROM file (the PROM generator's
// format, utilities/promgen/prom_file.h), the second with a clocked output register. The
// group layouts are in docs/simulator-parameter-layout.md ("Memories").
//
// PROM pins: address inputs -1 ... -a (-1 the least significant bit), enables -(a + 1) ...
// -(a + e), data outputs 1 ... d. RPROM pins: address inputs -1 ... -a, the synchronous-enable
// group -(a + 1) ... -(a + e1), the asynchronous-enable group up to -(a + e1 + e2), the clock
// -(a + e1 + e2 + 1), the preset input after it when the preset flag is positive; outputs
// 1 ... d. Word w of the content file is its record w + 1; its first character drives output
// d, its last output 1; '0' and '1' give levels, any other character and a record too short
// for the outputs give X.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "utilities/promgen/prom_file.h"

// The fatal message of a content file that cannot be read.
#define PROM_NO_CONTENT "TVK615  Prom content file can't be found for: %s"

struct Prom : Element {
    int16_t address_bits;        // a
    int16_t data_bits;           // d
    int16_t enables;             // e
    uint8_t disabling;           // level of an enable that disables
    uint8_t mode;                // output mode m
    uint8_t access_rule;         // 1: no data before the access time
    uint8_t enable;              // stored combined enable
    int16_t enable_pin;          // the pin that changed it
    uint8_t* inverted;           // per enable input (run block, shared by the entry)
    double data_valid;           // time from which the addressed word is valid
    char* file_name;             // the content file (run block)
    const PromWords* content;    // while the run has it open
};

struct Rprom : Element {
    int16_t address_bits;        // a
    int16_t data_bits;           // d
    int16_t sync_count;          // e1
    int16_t async_count;         // e2
    uint8_t mode;                // output mode m
    uint8_t preset;              // 0 none, 1 asynchronous preset input, 2 checked at the clock
    uint8_t* sync_inverted;      // per input of the synchronous group (run block)
    uint8_t* async_inverted;     // per input of the asynchronous group
    uint8_t sync_latched;        // the synchronous enable taken at the last clock
    uint8_t async_value;
    int16_t last_sync_pin;       // the input of the synchronous group that changed last
    uint8_t* reg;                // per output (index 0 for output 1): the register bit
    uint8_t* cause;              // per output: 0 none, 1 the clock, 2 the preset loaded it
    uint8_t* marked;             // per output: a failed check made it X
    char* file_name;
    const PromWords* content;
};

// Constructors of the model factory. Fatal when memory is exhausted.
Element* prom_new();
Element* rprom_new();
