// Runs of designs drawn with parts of caestd (see caestd_run.h).
#include "caestd_run.h"

#include <algorithm>

#include "../simulator/run_fixture.h"
#include "design.h"
#include "simulation/simcontrol/netc.h"
#include "simulation/simcontrol/simctl.h"

namespace caestd_run {

namespace {

// g_fatal collects every fatal text and g_reports every report of the simulation control; compile
// prints both when the network file fails, and SetUp clears them so each test sees only its own
// messages.
std::string g_fatal;
std::vector<std::string> g_reports;
void on_show(const char*) {}
void on_report(const char* t) { g_reports.push_back(t); }
void on_fatal(const char* t) { g_fatal += t; }

}  // namespace

void CaestdRun::SetUp() {
    ndesign::start();
    simctl_reset();
    simctl_state().hooks = SimControlHooks{on_show, on_report, on_fatal, nullptr};
    g_fatal.clear();
    g_reports.clear();
}

void CaestdRun::TearDown() {
    netc_reset();
    simctl_reset();
    ndesign::finish();
}

// Clearing error first means the check after netc_write_network_file fails only on an error set by
// this compile, not one left over.
void CaestdRun::compile(const std::string& design, std::string* xr) {
    simctl_state().design = design;
    simctl_state().error = 0;
    netc_write_network_file();
    ASSERT_EQ(simctl_state().error, 0) << g_fatal << (g_reports.empty() ? "" : g_reports[0]);
    *xr = testutil::read_file(design + ".xr");
}

void CaestdRun::simulate(const std::string& design, const std::vector<SifSignal>& signals, double sim_time) {
    SifWriter w;
    ASSERT_TRUE(sif_compile_stimuli(&w, design + ".sif", signals, 1000.0f));
    testutil::write_file(design + ".sif", std::string(w.bytes.begin(), w.bytes.end()));
    // run_block's connection delay of 1.0 is why the tests expect each stimulus at a part at 551 +
    // its time when the run starts at 550.
    SystemParameters b = simrun::run_block();   // connection delay 1.0
    b.sim_time = sim_time;
    testutil::write_file(design + ".sys", sys_block_encode(b));
    testutil::write_file("cae.lgn", "%PROGRAMS\r\nsimulator B\r\n%&\r\n");
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env["CAE_CLOCK"] = testutil::kFixedClock;
    auto r = testutil::run_program("simulator", {design, "YES"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
}

void CaestdRun::read_result(const std::string& design, int32_t element, double from, RunResult* run) {
    ResultFile f;
    ASSERT_EQ(res_file_open(f, (design + ".sir").c_str()), RES_OPENED);
    ASSERT_TRUE(res_file_header(f, &run->header));
    // Records run from RES_TEXT_FIRST_TRANSITION to header.records inclusive; any record earlier
    // than `from` goes to before whatever its element (e.g. settling X levels at 0.01, element 0),
    // later ones only when they belong to `element`.
    for (int32_t n = RES_TEXT_FIRST_TRANSITION; n <= run->header.records; ++n) {
        QueueRecord q{};
        ASSERT_EQ(res_file_read(f, n, &q), RES_DECODED) << n;
        if (q.time < from) run->before.push_back(q);
        else if (q.element == element) run->changes.push_back(Change{q.output_pin, q.level, q.previous_level, q.time});
    }
    res_file_close(f);
    // Orders by time, then pin, so simultaneous changes such as four at 669 compare in pin order.
    std::sort(run->changes.begin(), run->changes.end());
}

void expect_changes(const std::vector<Change>& got, const std::vector<Change>& expected) {
    // Asserting the size first keeps the loop from indexing past the shorter vector.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].pin, expected[k].pin) << k;
        EXPECT_EQ(got[k].level, expected[k].level) << k;
        EXPECT_EQ(got[k].previous, expected[k].previous) << k;
        EXPECT_NEAR(got[k].time, expected[k].time, 1e-3) << k;
    }
}

}  // namespace caestd_run
