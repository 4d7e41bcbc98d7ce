// One run of the simulation control worked out by hand, shared by the tests of the defaults
// file, the run and the program: the values set, and the files they give.
#pragma once

#include <string>
#include <vector>

namespace screxample {

// Sets the example's values on the form's state (the design is set by the caller):
// simulated time 2500, quality factor 95, queue length 120, X limit -5, wire length 10;
// race calculations NO, chip design YES, notes YES, compressed result YES; temperature
// high, supply voltage low.
void set_values();

// The 62 lines of "demo.ex" for the example with the design field showing "DEMO".
std::vector<std::string> ex_lines();
// The lines as the file holds them (each ended by a line feed).
std::string ex_text();

// Bytes 24 to 163 of "demo.sys": temperature 1, supply -1, 300 s, queue 120, limit -5,
// chip 1, race 1 (= NO), correlation 0 (= YES), corrections 0, warnings 0, notes 1, zeros.
std::string sys_tail();
// Bytes 0 to 7 (2500.0) and 16 to 23 (10 cm x 0.06 = 0.6); the quantile of 0.95 at 8 is
// 1.6448536 within 2e-5.
extern const char* const kSysTime;
extern const char* const kSysWire;
constexpr double kQuantile = 1.6448536;

}  // namespace screxample
