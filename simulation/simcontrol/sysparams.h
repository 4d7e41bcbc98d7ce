// The parameter block "<design>.sys": the run's parameters as the simulator reads them once
// (and then deletes the file).
//
// 164 bytes, little-endian: at 0 the simulated time (double, ns), 8 the quality quantile
// (double), 16 the wire delay (double), 24 temperature and 26 supply voltage (int16, -1 low,
// 0 normal, 1 high), 28 the maximum processor time (int32, s), 32 the queue length and 34 the
// limit of undefined transitions (int16), then one byte each: 36 chip design (1 = YES),
// 37 race calculations and 38 correlation (both 1 = NO), 39 corrections, 40 warnings,
// 41 notes (1 = YES); bytes 42 to 163 are zero.
#pragma once

#include <cstddef>
#include <string>

#include "simulation/simcontrol/simctl.h"

constexpr size_t SC_SYS_SIZE = 164;

// The block's bytes, field by field.
std::string sc_encode_system_parameters(const SystemParameters& block);

// Computes the derived fields of simctl_state().block from the texts (the normal quantile
// of the quality factor / 100, an empty factor counting as 98; the wire delay 0.06 x the
// average wire length, none when it is empty) and writes the block to the file (name
// lower-cased), replacing an old one only when the new one is complete; then shows
// "Producing <file>" and " (OK)". On failure only "TVK215 Can't write" is shown, with the
// bell, and the error flag set; the old file stays.
void sc_write_system_parameters(const std::string& file_name);
