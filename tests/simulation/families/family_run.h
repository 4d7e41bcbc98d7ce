// Runs of designs made from the installed library caestd, the way a user's run goes: the
// types read from the library by the schematic's reader, their values entered through their
// special data, the design saved as a design library, the stimuli written by the stimuli
// editor's writers, the network file and parameter block made by RUN SIMULATOR of the
// simulation control, the simulator program started with the command of its batch file, and
// the result and statistics read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../simcontrol/caestd_run.h"
#include "../simcontrol/design.h"
#include "simulation/common/result_file.h"
#include "testutil/testutil.h"

namespace family {

// One transition of an element's output: pin, new and previous level, time (here: after the
// start of the run).
using Change = caestd_run::Change;

// A stimulus: its name and its (time, level) steps; the first is at 0.
struct Wave {
    std::string name;
    std::vector<std::pair<double, int>> steps;
};

// A clock of `period` (high for its first half) from `first` for `count` rising edges; low at
// 0 and before the first edge.
Wave clock(const std::string& name, double first, double period, int count);
// A level held from 0.
Wave level(const std::string& name, int value);
// Steps at the times given.
Wave steps(const std::string& name, std::vector<std::pair<double, int>> at);

// What a run left behind.
struct Outcome {
    ResultHeader header{};
    std::vector<Change> changes;   // of the element asked for, at the start or later, by time
    std::string statistics;        // the .sta text
    std::string messages;          // the .mes text ("" when none was written)
};

class FamilyRun;
// A family's run: builds its design, simulates it and checks what came out.
struct Family {
    const char* name;
    void (*run)(FamilyRun& f);
};

class FamilyRun : public ::testing::TestWithParam<Family> {
public:
    void SetUp() override;
    void TearDown() override;

    // A type of the installed library, read as the schematic reads it; the test fails when
    // the library does not give it.
    CompType* type(const std::string& name);
    // A component of a type in the design's top level.
    Component* part(CompType* t, const std::string& label);
    // Enters the values of a component's special data, as the schematic asks for them.
    void values(Component* c, const std::vector<std::string>& answers);
    // Copies a default content file of the installation into the design's directory.
    void install_content(const std::string& name);

    // Saves the design library, writes the stimuli files of the waves, and runs RUN SIMULATOR
    // (simulated time `sim_time`, no wire delay) and the simulator program that its batch file
    // names. The changes of component `label` are read into run.
    void simulate(const std::string& design, const std::vector<Wave>& waves, double sim_time,
                  const std::string& label, Outcome* run);

    // A net of the top level joining pins (component, pin number) of part 1.
    void net(const std::string& name, const std::vector<std::pair<Component*, int>>& pins);

    testutil::TempDir dir{true};
};

void PrintTo(const Family& f, std::ostream* os);

// Compares transitions with the expected ones, times within 1e-3.
void expect_changes(const std::vector<Change>& got, const std::vector<Change>& expected);
// The changes of one output pin.
std::vector<Change> of_pin(const std::vector<Change>& changes, int pin);

}  // namespace family
