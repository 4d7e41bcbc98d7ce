// The run of the simulation control worked out by hand (see example.h).
#include "example.h"

#include <gtest/gtest.h>

#include "simulation/simcontrol/scvalues.h"

namespace screxample {

const char* const kSysTime = "\x00\x00\x00\x00\x00\x88\xA3\x40";
const char* const kSysWire = "\x33\x33\x33\x33\x33\x33\xE3\x3F";

void set_values() {
    ASSERT_EQ(sc_set_sim_time("2500"), SC_ACCEPTED);
    ASSERT_EQ(sc_set_quality("95"), SC_ACCEPTED);
    ASSERT_EQ(sc_set_queue("120"), SC_ACCEPTED);
    ASSERT_EQ(sc_set_x_limit("-5"), SC_ACCEPTED);
    ASSERT_EQ(sc_set_wire("10"), SC_ACCEPTED);
    sc_toggle(SC_RACE);
    sc_toggle(SC_CHIP);
    sc_toggle(SC_NOTES);
    sc_toggle(SC_COMPRESSED);
    sc_slider_pick(SC_TEMPERATURE, 2150);
    sc_slider_pick(SC_SUPPLY, 1580);
}

std::vector<std::string> ex_lines() {
    std::vector<std::string> ex = {"DEFAULT VALUES 1", "simcontrol 2.2.3", "DEMO", "2500 ns", "95 %", "",
                                   " <unspec>", " <unspec>", "00  05  00"};
    for (int i = 0; i < 6; ++i) ex.push_back("<unspec>");   // Priority .. Batch queue
    // Queuelength .. Compressed result, the two sliders, the wire length.
    for (const char* t : {"120", "NO", "YES", "YES", "YES", "NO", "NO", "-5", "NO", "NO", "YES", "-->", "-->",
                          "10 cm"})
        ex.push_back(t);
    for (int i = 0; i < 8; ++i) ex.push_back("");   // the buttons
    for (const char* t : {"2500", "95", " <unspec>", " <unspec>", "00  05  00"}) ex.push_back(t);
    for (int i = 0; i < 6; ++i) ex.push_back("<unspec>");
    // Wire length text; max cpu, queue, race, chip, correlation, notes, warnings,
    // corrections, X limit, build, compressed, supply, temperature.
    for (const char* t : {"10", "300", "120", "1", "1", "0", "1", "0", "0", "-5", "0", "1", "-1", "1"})
        ex.push_back(t);
    return ex;
}

std::string ex_text() {
    std::string out;
    for (const std::string& l : ex_lines()) out += l + "\n";
    return out;
}

std::string sys_tail() {
    return std::string("\x01\x00\xFF\xFF\x2C\x01\x00\x00\x78\x00\xFB\xFF\x01\x01\x00\x00\x00\x01", 18) +
           std::string(122, '\0');
}

}  // namespace screxample
