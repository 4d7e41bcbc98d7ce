// The parameter block "<design>.sys": the run's parameters that simulation control writes
// and the simulator reads once (and then deletes).
//
// 164 bytes, little-endian: at 0 the simulated time (double, ns), 8 the quality quantile
// (double), 16 the wire delay (double), 24 temperature and 26 supply voltage (int16, -1 low,
// 0 normal, 1 high), 28 the maximum processor time (int32, s), 32 the queue length and 34 the
// limit of undefined transitions (int16), then one byte each: 36 chip design (1 = YES),
// 37 race calculations and 38 correlation (both 1 = NO), 39 corrections, 40 warnings,
// 41 notes (1 = YES); from 82 the name of a checkpoint file, ended by a zero byte (empty:
// none); every other byte is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t SYS_BLOCK_SIZE = 164;
constexpr size_t SYS_CHECKPOINT_OFFSET = 82;
// Longest checkpoint name: its zero byte must lie inside the block.
constexpr size_t SYS_CHECKPOINT_MAX = SYS_BLOCK_SIZE - SYS_CHECKPOINT_OFFSET - 1;

// The block's fields. The defaults are those of simulation control's form before anything
// is chosen; the quality field holds the quality factor in percent there until the block
// is written, and the normal quantile in the file.
struct SystemParameters {
    double sim_time = 0.0;        // ns
    double quality = 98.0;
    double wire_delay = 0.0;      // average wire length in cm x 0.06, when written
    int16_t temperature = 0;      // -1 low, 0 normal, 1 high
    int16_t supply = 0;           // -1 low, 0 normal, 1 high
    int32_t max_cpu = 300;        // seconds; kept in the defaults file only
    int16_t queue_length = 50;
    int16_t x_limit = 0;          // undefined transitions allowed (0: no limit)
    uint8_t chip = 0;             // 1 = YES
    uint8_t race = 0;             // 1 = NO
    uint8_t correlation = 0;      // 1 = NO
    uint8_t corrections = 0;      // 1 = YES
    uint8_t warnings = 0;         // 1 = YES
    uint8_t notes = 0;            // 1 = YES
    std::string checkpoint;       // at most SYS_CHECKPOINT_MAX characters; longer is cut
};

// The block's bytes, field by field.
std::string sys_block_encode(const SystemParameters& block);

// Reads a block from the bytes of a parameter file. False, with what is wrong in why, for
// a file that is not a sound block: fewer than 164 bytes, a checkpoint name without its
// zero byte inside the block, a time, quantile or wire delay that is not a finite number,
// a negative simulated time, or a queue length below 1 (cause chains are cut at the queue
// length, so 0 would never cut them). Bytes after the first 164 are not read.
bool sys_block_decode(const std::string& bytes, SystemParameters* out, std::string* why);
