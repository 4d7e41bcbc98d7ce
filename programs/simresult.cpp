// simresult: the result analysis, which loads a simulation result, checks it against the
// design's network and stimuli and shows its statistics (see simulation/simresult/resmain.h).
#include "simulation/simresult/resmain.h"

int main(int argc, char** argv) { return res_main(argc, argv); }
