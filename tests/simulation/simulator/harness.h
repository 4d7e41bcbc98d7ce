// A small simulation bench for the core: a fresh run per test, elements built the way the
// model constructors build them, links between pins, an in-memory result file and message
// file, and component types read from parameter groups laid out as
// docs/simulator-parameter-layout.md describes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "simulation/common/queue_record.h"
#include "simulation/simulator/check.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/covariance.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/report.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_reset.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/transition.h"

namespace simtest {

// A test of the running core: its runs start with fresh_run, and whatever the last one
// left (elements, processes, records, scheduler) is freed when the test ends.
class RunTest : public ::testing::Test {
protected:
    void TearDown() override { sim_reset_for_tests(); }
};

// Clears the run and starts a new one: parameters with k = 2 (race calculations and
// correlation on, notes and corrections on), a root record, a scheduler whose control
// process only waits, the hooks, and an element table.
void fresh_run(int element_count, int connection_count);

// Text written to the message file.
std::string& messages();
// Result records as written, by number; the read hook serves them back.
std::map<int32_t, QueueRecord>& results();
// Record numbers the core asked the read hook for.
std::vector<int32_t>& reads();
// Result records of one element's output pin, in the order written.
std::vector<QueueRecord> records_of(int element, int pin);

// Builds element `number` as a model constructor does (IC class or element base), with the
// names given, and registers it in the element table. The evaluate, when given, is
// installed the first time the model is built.
Element* make_element(const char* model, int number, int inputs, int outputs, bool ic,
                      void (*evaluate)(Element*), const char* instance = "U1",
                      const char* type = "T");
// Links pin a of element x with pin b of element y, both ways.
void link(Element* x, int a, Element* y, int b);
// Forgets the process that run_until schedules (for a run whose scheduler was made anew
// without fresh_run).
void forget_stopper();
// Runs the scheduler until every event due before `time` (and those at `time` scheduled
// earlier) has run.
void run_until(double time);
// Schedules a transition of a source element's output at now + delay, without a cause.
void drive(Element* source, int pin, int level, double delay, double variance,
           double deviation = 0.0);

// Reads a parameter group in the documented order. Null when the text does not fit.
ComponentType* read_group(const std::string& text, int temperature = 0, int voltage = 0);
ComponentType* read_group_fixture(const std::string& name, int temperature = 0, int voltage = 0);
// Pin names, inputs first from -inputs, then outputs from 1.
void name_pins(ComponentType* t, const std::vector<std::string>& inputs_last_first,
               const std::vector<std::string>& outputs);

// A signal process set by hand as the newest (and, with previous_level >= 0, its
// predecessor) of a pin; for pin services that need no scheduling.
SignalProcess* put_level(Element* e, int pin, int level, double time, int previous_level = -1);

}  // namespace simtest
