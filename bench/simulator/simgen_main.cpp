// simgen <chain|fanout|tree> <size> <toggles> <on|off> <design> [inverter types]: writes a generated network
// as the simulator's input files (with the parameter block of a run to the end of the
// waves, race calculations and correlation on or off) and as Verilog, in the current
// directory, and prints the number of gates and the run time after settling. With more
// than one inverter type, the inverters take that many types of real-numbered delays.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim_gen.h"

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: simgen <chain|fanout|tree> <size> <toggles> <on|off> <design> [inverter types]\n");
        return 2;
    }
    SimGenKind kind;
    if (std::strcmp(argv[1], "chain") == 0) {
        kind = SIMGEN_CHAIN;
    } else if (std::strcmp(argv[1], "fanout") == 0) {
        kind = SIMGEN_FANOUT;
    } else if (std::strcmp(argv[1], "tree") == 0) {
        kind = SIMGEN_NAND_NOR;
    } else {
        std::fprintf(stderr, "simgen: no network kind %s\n", argv[1]);
        return 2;
    }
    int size = std::atoi(argv[2]);
    int toggles = std::atoi(argv[3]);
    // A tree's leaves take both inputs from IN, which the simulator's connections carry to
    // at most 8191 receivers: 2^12 leaves at most.
    int most = kind == SIMGEN_CHAIN ? 1000000 : kind == SIMGEN_NAND_NOR ? 12 : 20;
    if (size < 1 || size > most || toggles < 1 || toggles > 100000) {
        std::fprintf(stderr, "simgen: size 1..%d and toggles 1..100000\n", most);
        return 2;
    }
    int types = argc == 7 ? std::atoi(argv[6]) : 1;
    if (types < 1 || types > 600) {
        std::fprintf(stderr, "simgen: inverter types 1..600\n");
        return 2;
    }
    simgen_set_inverter_types(types);
    std::string design = argv[5];
    SimGenDesign d = simgen_write(design, kind, size, toggles);
    simgen_write_verilog(design, kind, size, toggles);
    simgen_write_block(design, d, toggles, std::strcmp(argv[4], "off") == 0);
    std::printf("%d %.1f\n", d.gates, simgen_run_time(d, toggles));
    return 0;
}
