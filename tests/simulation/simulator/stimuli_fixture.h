// A bench for the stimuli elements: stimuli programs built from statements, written as
// .sif files, the stimuli element linked to recording elements named after its signals,
// and the list of transitions each recorder saw.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "simulation/common/sif_codec.h"
#include "simulation/simulator/stim_build.h"
#include "simulation/simulator/stim_element.h"
#include "simulation/simulator/stim_exec.h"
#include "simulation/simulator/stim_program.h"
#include "simulation/simulator/stimgen.h"
#include "testutil/testutil.h"

namespace stimtest {

// ---- Program texts ----

// Token bytes as text.
inline std::string tok(uint8_t t) { return std::string(1, static_cast<char>(t)); }
// "( mean , deviation )" in tokens.
inline std::string pair(const std::string& mean, const std::string& deviation) {
    return tok(SIF_TOK_OPEN) + mean + tok(SIF_TOK_COMMA) + deviation + tok(SIF_TOK_CLOSE);
}

// ---- Records ----

SifDeclaration signal(const std::string& name, float deviation, int pin);
// A variable of a kind (2 integer, 3 real, 4 text, 5 boolean) with a value; restriction 1
// limits a number to the two entries of the list.
SifDeclaration variable(int kind, const std::string& name, const std::string& value, int restriction = 0,
                        std::vector<std::string> list = {});
SifStatement node(int kind, int line, std::vector<SifText> texts, std::vector<std::vector<SifStatement>> lists = {});
SifStatement assign(const std::string& name, const std::string& value, const SifText& delay, int line = 0);
SifStatement wait_for(const std::string& time, int line = 0);
SifStatement wait_until(const std::string& condition, int line = 0);
SifStatement loop(const std::string& count, std::vector<SifStatement> body, int line = 0);
SifStatement procedure(const std::string& name, std::vector<SifStatement> body, int line = 1,
                       std::vector<SifDeclaration> decls = {});
// One procedure block named "t.sif" with the declarations and statements.
std::vector<uint8_t> program(const std::vector<SifDeclaration>& decls, const std::vector<SifStatement>& statements);
void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes);

// ---- The bench ----

struct Seen {
    double time;
    std::string signal;
    int level;
    double deviation;        // of the transition time: the root of its variance
    double delay_deviation;  // of the delay that produced it
};

// Every transition the recorders saw, in order.
std::vector<Seen>& seen();
// Console text written by the simulator.
std::string& console();
// How often the run's end hook was called.
int& end_calls();
// The calls of the stimuli_set operation of the bench's ICs: "<ic> <first> <second>".
std::vector<std::string>& sets();

class StimuliBench : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A run with the ICs named (elements 1 .. k, each recording its stimuli_set calls), one
    // recorder per name (the connections after them) and room for the stimuli element.
    void make_network(const std::vector<std::string>& names, const std::vector<std::string>& ics = {});
    // A STIMULI element of the loaded program with the pin counts, linked by its signals.
    Element* make_stimuli(int inputs, int outputs);
    // Calls the stimuli element's evaluate at time `at` as the run control does, then runs
    // to `until`.
    void start_and_run(Element* stimuli, double at, double until);

    testutil::TempDir dir_{true};
};

// Compares two lists of transitions (times and deviations within 1e-9).
void expect_seen(const std::vector<Seen>& expected);

}  // namespace stimtest
