// Clearing the whole simulator between tests. It reaches every module of the simulator,
// so it sits above them all and nothing of the simulator includes it.
#pragma once

// Frees every element, descriptor, component type, process, notice and transition record
// of the run and clears the run state and the scheduler. Only for tests.
void sim_reset_for_tests();
