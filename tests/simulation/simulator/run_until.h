// Running the scheduler up to a time, for the tests, the benchmarks and the fuzz harness:
// a stopper process scheduled at the time ends the loop. The stopper stays current when it
// has run, so that the clock stands at its time until the next call moves it on.
#pragma once

#include "simulation/simulator/sqs.h"

namespace simstep {

inline Process& stopper() {
    static Process p;
    return p;
}
inline bool& stopped() {
    static bool s = false;
    return s;
}
inline void stop(Process*) { stopped() = true; }

// Forgets the stopper (after the scheduler was made anew).
inline void forget() {
    sqs_init_process(&stopper(), stop, 5);
    stopped() = false;
}

// Runs every event due before `time` (and those at `time` scheduled earlier). With
// max_steps at 0 or more, gives up after that many steps (a run that never stops).
inline void run_until(double time, long max_steps = -1) {
    stopped() = false;
    if (sqs_idle(&stopper())) {
        sqs_init_process(&stopper(), stop, 5);
        sqs_schedule(&stopper(), time);
    } else {
        sqs_activate(SQS_REACTIVATE, &stopper(), SQS_AT, time, nullptr);
    }
    for (long steps = 0; !stopped() && (max_steps < 0 || steps < max_steps); ++steps) sqs_step();
}

}  // namespace simstep
