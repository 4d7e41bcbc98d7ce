// One transition of a simulation result, as the simulator writes it and the result
// analysis reads it back. This is the decoded form; the result-file module turns it into
// the text or binary record of the file and back.
#pragma once

#include <cstdint>

struct QueueRecord {
    int32_t cause;            // record number of the causing transition; 0 for none
    int32_t source_word;      // element number in bits 0-22, output pin in bits 23-31
    int32_t level_word;       // level bits 28-31, trigger pin (negated) 20-27, transition number 0-19
    int32_t record_word;      // delay row 25-31, column 19-24, own record number 0-18
    int16_t trigger_pin;      // negative pin number of the triggering input; 0 for none
    int16_t output_pin;       // output pin of the source element
    uint8_t level;            // new level
    uint8_t previous_level;   // level of the pin before the transition
    int32_t element;          // source element number
    float variance;           // variance of the transition time
    float delay_deviation;    // standard deviation of the delay that produced it
    double time;              // mean time
};
