// Designs for whole runs of the simulator.
#include "run_fixture.h"

#include "testutil/testutil.h"

namespace simrun {

SystemParameters run_block() {
    SystemParameters b;
    b.sim_time = 200.0;
    b.quality = 2.0;
    b.wire_delay = 1.0;
    b.queue_length = 50;
    b.corrections = b.warnings = b.notes = 1;
    return b;
}

// Each signal is its name, its deviation and its events; each event is a level, its time and a
// deviation, so IN rises at 100 and falls at 102, a pulse 2 wide.
const std::vector<SifSignal> kPulse = {{"IN", 0.5f, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}, {0, 102.0f, 0.5f}}}};
const std::vector<SifSignal> kRace = {{"A", 0.5f, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}}},
                                      {"B", 0.5f, {{1, 0.0f, 0.5f}, {0, 102.0f, 0.5f}}}};
const std::vector<SifSignal> kFirst = {{"IN", 0.5f, {{1, 0.0f, 0.5f}}}};

bool write_design(const std::string& dir, const std::string& name, const std::vector<SifSignal>& signals,
                  const SystemParameters& block) {
    using testutil::read_file;
    using testutil::write_file;
    std::string fixtures = testutil::fixture("simulation/simulator/");
    std::string at = dir + "/" + name;
    // The library files .par and .pin come from gates for every name; only .xr and .et are taken
    // per network name.
    write_file(at + ".par", read_file(fixtures + "gates.par"));
    write_file(at + ".pin", read_file(fixtures + "gates.pin"));
    write_file(at + ".xr", read_file(fixtures + name + ".xr"));
    write_file(at + ".et", read_file(fixtures + name + ".et"));
    SifWriter w;
    // A failed compile returns false after the .par, .pin, .xr and .et files are already written
    // into dir.
    if (!sif_compile_stimuli(&w, name + ".sif", signals, 1000.0f)) return false;
    write_file(at + ".sif", std::string(w.bytes.begin(), w.bytes.end()));
    write_file(at + ".sys", sys_block_encode(block));
    // cae.lgn sits at dir itself, not under the name, so each design written into one directory
    // rewrites it.
    write_file(dir + "/cae.lgn", "%PROGRAMS\r\nsimulator B\r\n%&\r\n");
    return true;
}

}  // namespace simrun
