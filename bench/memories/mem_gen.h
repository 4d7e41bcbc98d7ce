// Generators of the simulator's inputs for the memory benchmarks: one memory IC driven by a
// STIMGEN element, with the network file, the design library's parameter and pin files, the
// stimuli files, and for the PROM its content file, written in the current directory. Every
// stimulus step lasts 100 (the stimuli's time scale), longer than any delay of the IC, so
// each step's changes settle before the next.
//
// - PROM: a address inputs, 8 data outputs, no enables; the content a PROM file of 2^a
//   pseudo-random bytes (MSB first, CR LF, the end record). The stimuli count the address
//   from 0 to 2^a - 1 and back to 0, one address a step.
// - STATRAM: a address inputs, 8 bits a word, one enable (held at 0) and the write enable;
//   its output logic gives output k = value k while enabled. The stimuli write every address
//   (address and data in one step, WE 0, WE 1), then read every address.
// - DYNRAM: the 256K x 1 part; every one of the 256 rows written once (RAS, CAS with WE at 0,
//   CAS and RAS back), then `cycles` CAS-before-RAS refresh cycles, which step the refresh
//   counter over the rows and keep every written row's deadline ahead of the clock.
#pragma once

#include <cstdint>
#include <string>

enum MemGenKind { MEMGEN_PROM, MEMGEN_STATRAM, MEMGEN_DYNRAM };

struct MemGenDesign {
    int64_t steps = 0;   // stimulus steps of 100 after the start delay
};

// Writes <design>.xr, .par, .pin, .et, .ed (and for the PROM <design>.dat). `size` is the
// address width a for the PROM and the STATRAM, the count of refresh cycles for the DYNRAM.
MemGenDesign memgen_write(const std::string& design, MemGenKind kind, int size);

// The time (after settling) by which the stimuli and what they start are over.
double memgen_run_time(const MemGenDesign& d);
