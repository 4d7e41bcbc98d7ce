// Runs of designs made from the installed library (see family_run.h).
#include "family_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/lgn.h"
#include "base/ring.h"
#include "schematic/kernel/libreader.h"
#include "simulation/simcontrol/netc.h"
#include "simulation/simcontrol/scrun.h"
#include "simulation/simcontrol/scvalues.h"
#include "simulation/simcontrol/simctl.h"
#include "simulation/stimedit/stimfiles.h"
#include "simulation/stimedit/stimuli.h"

namespace family {

namespace {

// Collects the text given to the fatal hook during a run; SetUp clears it and simulate prints it
// when the simulator cannot be started.
std::string g_fatal;
std::vector<std::string> g_reports;
void on_show(const char*) {}
// Each report text is kept in order, and simulate shows only the first one on failure.
void on_report(const char* t) { g_reports.push_back(t); }
void on_fatal(const char* t) { g_fatal += t; }
void on_begin() {}

// The number of the component labelled `label` in the network file: components are numbered
// from 1 in the order of the "%NETWORK DEFINITION" records.
int element_of(const std::string& xr, const std::string& label) {
    // Reads the network text line by line and strips a trailing carriage return, so files with
    // CRLF line ends match too. Lines before the "%NETWORK DEFINITION" header are skipped. The
    // first record carries two leading counts, which are dropped. For example, "2 5 U1 7400"
    // becomes "U1 7400" and counts as component 1. A record with fewer than three fields, or with
    // "CONNECTION" as its second field, ends the component list, so 0 means the label was not
    // found.
    std::istringstream in(xr);
    std::string line;
    bool inside = false;
    int n = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("%NETWORK DEFINITION", 0) == 0) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (n == 0 && f.size() >= 3) f.erase(f.begin(), f.begin() + 2);   // the counts lead the first record
        if (f.size() < 3 || f[1] == "CONNECTION") return 0;
        ++n;
        if (f[0] == label) return n;
    }
    return 0;
}

}  // namespace

// Starts low at time 0. Each of the count periods rises at first+k*period and falls half a period
// later. For example, first=10, period=20, count=2 gives (0,0) (10,1) (20,0) (30,1) (40,0).
Wave clock(const std::string& name, double first, double period, int count) {
    Wave w{name, {{0.0, 0}}};
    for (int k = 0; k < count; ++k) {
        w.steps.push_back({first + k * period, 1});
        w.steps.push_back({first + k * period + period / 2, 0});
    }
    return w;
}

// A single step at time 0, so the signal holds value for the whole run.
Wave level(const std::string& name, int value) { return Wave{name, {{0.0, value}}}; }

// The pairs are (time, level) and are used as given. simulate takes the first level as the initial
// level and ignores its time, so at must not be empty.
Wave steps(const std::string& name, std::vector<std::pair<double, int>> at) { return Wave{name, std::move(at)}; }

// Writes a logical names file into the working directory before the design is started. Its
// %PROGRAMS list holds "simulator", the same name that is set on the simulation control state
// below.
void FamilyRun::SetUp() {
    lgn_reset_for_tests();
    testutil::write_file("cae.lgn", "%LOGICAL NAMES\r\ncad cadmenu\r\n%PROGRAMS\r\nmenu M\r\nsimulator B\r\npromgen R\r\n%&\r\n");
    ndesign::start();
    simctl_reset();
    SimControlState& s = simctl_state();
    s.hooks = SimControlHooks{on_show, on_report, on_fatal, on_begin};
    s.simulator = "simulator";
    g_fatal.clear();
    g_reports.clear();
}

// Resets the same subsystems that SetUp prepared, ending with the logical names.
void FamilyRun::TearDown() {
    netc_reset();
    simctl_reset();
    ndesign::finish();
    lgn_reset_for_tests();
}

CompType* FamilyRun::type(const std::string& name) {
    // A type missing from caestd only fails the check without stopping the test, so callers may
    // receive null.
    CompType* t = lib_read_component(name, "caestd", nullptr);
    EXPECT_NE(t, nullptr) << name << " is not in caestd";
    return t;
}

Component* FamilyRun::part(CompType* t, const std::string& label) {
    return ndesign::add(sdb_state().root_level, t, label);
}

void FamilyRun::net(const std::string& name, const std::vector<std::pair<Component*, int>>& pins) {
    std::vector<ndesign::PinOf> of;
    for (const auto& [c, pin] : pins) {
        // The func part that holds the pin.
        int part = 1;
        // Looks for the 1-based func part whose pin list holds this pin number. If no part holds
        // it, part 1 is used. If several parts hold it, the last one wins.
        for (size_t p = 0; p < c->type->parts.size(); ++p)
            for (const PinDef* d : c->type->parts[p]->pins)
                if (d->number == pin) part = static_cast<int>(p + 1);
        of.push_back({c, part, pin});
    }
    ndesign::net(sdb_state().root_level, name, of);
}

void FamilyRun::values(Component* c, const std::vector<std::string>& answers) {
    lib_special_data_begin_command();
    // Only the first placement gets the answers. A failed ASSERT here leaves only this function,
    // not the calling test.
    ASSERT_EQ(lib_read_special_data(c->placements[0], &answers), LIB_SPECIAL_STORED) << c->identity;
}

void FamilyRun::install_content(const std::string& name) {
    std::string text = testutil::read_file(testutil::korvin_dir() + "/lib/" + name);
    // An empty file is treated as not installed.
    ASSERT_FALSE(text.empty()) << name << " is not installed";
    testutil::write_file(name, text);
}

void FamilyRun::simulate(const std::string& design, const std::vector<Wave>& waves, double sim_time,
                         const std::string& label, Outcome* run) {
    // The design must be saved first, because the simulation control later reads it by name.
    ASSERT_EQ(ndesign::save(design), 1);

    // The stimuli as the stimuli editor saves them.
    Stimuli* st = se_stimuli_new(design.c_str(), 0.0, SE_UNDEFINED);
    ASSERT_NE(st, nullptr);
    // The stimuli header stores the run length as a float.
    st->header.max_time = static_cast<float>(sim_time);
    for (const Wave& w : waves) {
        // The first step gives the initial level, and every later step becomes a transition at its
        // own time.
        StimuliSignal* s = se_signal_new(w.name.c_str(), 0.0, w.steps.front().second);
        ASSERT_NE(s, nullptr);
        for (size_t k = 1; k < w.steps.size(); ++k) se_transition_append(s, w.steps[k].second, w.steps[k].first, 0.0);
        ring_insert_before(s, st->signals);
    }
    // The timestamp is fixed, so the .et text does not depend on when the test runs.
    testutil::write_file(design + ".et", se_et_text(st, "1991-10-08,13:50:00"));
    std::vector<uint8_t> sif;
    ASSERT_EQ(se_sif_encode(st, design + ".sif", &sif), SE_FILE_OK);
    testutil::write_file(design + ".sif", std::string(sif.begin(), sif.end()));
    se_stimuli_free(st);

    // RUN SIMULATOR of the simulation control.
    ASSERT_EQ(sc_set_design(design), SC_ACCEPTED);
    // The run time is cut to a whole number, so 1500.7 is passed as "1500".
    ASSERT_EQ(sc_set_sim_time(std::to_string(static_cast<long>(sim_time))), SC_ACCEPTED);
    ASSERT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STARTED) << g_fatal << (g_reports.empty() ? "" : g_reports[0]);
    std::string xr = testutil::read_file(design + ".xr");
    // The network file only exists after the run has started, so the element is looked up here.
    int element = element_of(xr, label);
    ASSERT_GT(element, 0) << label << " not in the network file\n" << xr;

    // The simulator, started with the command line of the batch file.
    std::istringstream batch(testutil::read_file("NXTPRG2.BAT"));
    std::string line;
    // The first line of the batch file is skipped. The second must hold exactly three words: the
    // program and two arguments. argv[1] is also the base name of the .sir, .sta and .mes files.
    std::getline(batch, line);
    std::getline(batch, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> argv;
    for (std::string w; words >> w;) argv.push_back(w);
    ASSERT_EQ(argv.size(), 3u) << line;
    EXPECT_EQ(argv[0], "simulator");
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env["CAE_CLOCK"] = testutil::kFixedClock;
    auto r = testutil::run_program(argv[0], {argv[1], argv[2]}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    ResultFile f;
    ASSERT_EQ(res_file_open(f, (argv[1] + ".sir").c_str()), RES_OPENED);
    ASSERT_TRUE(res_file_header(f, &run->header));
    // Reads records from first_transition through records inclusive. Only records of the labelled
    // element at or after start_time are kept, with their times made relative to start_time.
    for (int32_t n = run->header.first_transition; n <= run->header.records; ++n) {
        QueueRecord q{};
        ASSERT_EQ(res_file_read(f, n, &q), RES_DECODED) << n;
        if (q.element == element && q.time >= run->header.start_time)
            run->changes.push_back(Change{q.output_pin, q.level, q.previous_level, q.time - run->header.start_time});
    }
    res_file_close(f);
    // Orders the changes by Change's own ordering, so tests do not depend on the record order in
    // the result file.
    std::sort(run->changes.begin(), run->changes.end());
    run->statistics = testutil::read_file(argv[1] + ".sta");
    // A run that writes no .mes file leaves messages empty.
    run->messages = testutil::file_exists(argv[1] + ".mes") ? testutil::read_file(argv[1] + ".mes") : "";

    // The statistics count every part of the design and no error.
    int parts = 0;
    // Counts the components at the root level of the design.
    ring_for_each<Component>(sdb_state().root_level->components, [&](Component*) { ++parts; });
    const std::string count = "Number of IC = " + std::to_string(parts);
    size_t at = run->statistics.find(count);
    // The count must be followed by a line end, so "Number of IC = 1" does not match a statistics
    // line showing 12.
    EXPECT_TRUE(at != std::string::npos && (run->statistics[at + count.size()] == '\r' ||
                                            run->statistics[at + count.size()] == '\n'))
        << run->statistics;
    EXPECT_NE(run->statistics.find("No error messages."), std::string::npos) << run->statistics << run->messages;
}

void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

void expect_changes(const std::vector<Change>& got, const std::vector<Change>& expected) {
    // Compares the changes in order. Pin and levels must be equal, and times may differ by at most
    // 1e-3. On a mismatch, both lists are printed as (pin level<-previous @time).
    bool same = got.size() == expected.size();
    for (size_t k = 0; same && k < got.size(); ++k) {
        same = got[k].pin == expected[k].pin && got[k].level == expected[k].level &&
               got[k].previous == expected[k].previous && std::fabs(got[k].time - expected[k].time) <= 1e-3;
    }
    if (same) return;
    auto list = [](const std::vector<Change>& v) {
        std::ostringstream out;
        for (const Change& c : v) out << " (" << c.pin << " " << c.level << "<-" << c.previous << " @" << c.time << ")";
        return out.str();
    };
    ADD_FAILURE() << "changes (pin level<-previous @time)\n got:     " << list(got) << "\n expected:" << list(expected);
}

// Keeps only the changes of one output pin, in their existing order.
std::vector<Change> of_pin(const std::vector<Change>& changes, int pin) {
    std::vector<Change> out;
    for (const Change& c : changes)
        if (c.pin == pin) out.push_back(c);
    return out;
}

}  // namespace family
