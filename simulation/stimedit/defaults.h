// WORKING DEFAULTS: the transition display mode and the defaults of new signals and
// transitions.
#pragma once

// The form "WORKING DEFAULTS"; OK keeps its values, CANCEL restores those it opened with.
void se_working_defaults();
