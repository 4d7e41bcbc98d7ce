/*
 * Provides the StimuliBench fixture and helpers for the stimuli tests. make_network builds a fresh
 * run of settable ICs followed by recorder elements. The recorders' evaluate callback appends each
 * newest signal to a shared list, and run hooks capture console text and count end-of-run calls.
 * SetUp clears these shared lists and counters before every test, and expect_seen later compares
 * the recorded list entry by entry. The SIF helpers build declarations and statement trees and
 * serialize them with SifWriter, so tests can write a .sif without the editor.
 */
#include "stimuli_fixture.h"

#include <cmath>

#include "base/mem.h"

namespace stimtest {

namespace {

std::vector<Seen> g_seen;
std::string g_console;
int g_end_calls = 0;
std::vector<std::string> g_sets;

// Logs each stimuli_set call as "name first second" for the tests to inspect, and always reports
// success.
int record_set(Element* e, int32_t first, int32_t second) {
    g_sets.push_back(std::string(e->instance_name) + " " + std::to_string(first) + " " + std::to_string(second));
    return 1;
}

void record(Element* e) {
    // A -1 pin selects the element's newest signal process. A transition-less signal records -1 as
    // its delay deviation, and expect_seen skips that field when the expected value is negative.
    SignalProcess* s = elem_newest(e, -1);
    ASSERT_NE(s, nullptr);
    g_seen.push_back({sqs_now(), e->instance_name, sig_level(s), std::sqrt(static_cast<double>(s->variance)),
                      s->transition ? s->transition->delay_deviation : -1.0});
}

void capture_console(const char* text) { g_console += text; }
void count_end() { ++g_end_calls; }

}  // namespace

std::vector<Seen>& seen() { return g_seen; }
std::string& console() { return g_console; }
int& end_calls() { return g_end_calls; }
std::vector<std::string>& sets() { return g_sets; }

SifDeclaration signal(const std::string& name, float deviation, int pin) {
    SifDeclaration d;
    d.kind = SIF_DECL_SIGNAL;
    // The image carries the deviation and pin, the initial value is "0" and the procedure field is
    // "#".
    d.image = sif_signal_image(deviation, pin);
    d.name = name;
    d.value = std::string("0");
    d.procedure = std::string("#");
    return d;
}

SifDeclaration variable(int kind, const std::string& name, const std::string& value, int restriction,
                        std::vector<std::string> list) {
    SifDeclaration d;
    d.kind = static_cast<int16_t>(kind);
    // The image is zero-filled to the full declaration size, and only the kind and restriction are
    // stored, as little-endian 16-bit values at their offsets.
    d.image.assign(SIF_DECL_IMAGE_SIZE, 0);
    le_put16(d.image.data() + SIF_DECL_KIND, static_cast<uint16_t>(kind));
    le_put16(d.image.data() + SIF_DECL_RESTRICTION, static_cast<uint16_t>(restriction));
    d.name = name;
    d.value = value;
    for (const std::string& v : list) d.value_list.push_back(v);
    d.procedure = std::string("#");
    return d;
}

SifStatement node(int kind, int line, std::vector<SifText> texts, std::vector<std::vector<SifStatement>> lists) {
    SifStatement s;
    s.kind = static_cast<int16_t>(kind);
    s.image = sif_node_image(kind, kind, line);
    s.texts = std::move(texts);
    s.lists = std::move(lists);
    return s;
}

SifStatement assign(const std::string& name, const std::string& value, const SifText& delay, int line) {
    // The text slots are ordered value, an empty text, name, delay.
    return node(SIF_NODE_ASSIGN, line, {value, SifText(), name, delay});
}

SifStatement wait_for(const std::string& time, int line) {
    SifStatement s = node(SIF_NODE_WAIT, line, {time});
    // The wait-for-time flag byte is what separates a timed wait from wait_until, which leaves it
    // at zero.
    s.image[SIF_WAIT_FOR_TIME] = 1;
    return s;
}

SifStatement wait_until(const std::string& condition, int line) { return node(SIF_NODE_WAIT, line, {condition}); }

SifStatement loop(const std::string& count, std::vector<SifStatement> body, int line) {
    return node(SIF_NODE_LOOP, line, {count}, {std::move(body)});
}

SifStatement procedure(const std::string& name, std::vector<SifStatement> body, int line,
                       std::vector<SifDeclaration> decls) {
    SifStatement s = node(SIF_NODE_PROCEDURE, line, {name, SifText()}, {std::move(body)});
    s.declarations = std::move(decls);
    return s;
}

// Serializes a leading 16-bit 1, the file name, the declaration count and the declarations, then
// the statement list and a closing 16-bit 0.
std::vector<uint8_t> program(const std::vector<SifDeclaration>& decls, const std::vector<SifStatement>& statements) {
    SifWriter w;
    sif_write_u16(&w, 1);
    sif_write_text(&w, std::string("t.sif"));
    sif_write_u16(&w, static_cast<int>(decls.size()));
    for (const SifDeclaration& d : decls) sif_write_declaration(&w, d);
    sif_write_list(&w, statements);
    sif_write_u16(&w, 0);
    return w.bytes;
}

void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    testutil::write_file(name, std::string(bytes.begin(), bytes.end()));
}

void StimuliBench::SetUp() {
    // The memory and every shared recording are reset here, so results from one test cannot leak
    // into the next.
    mem_reset_for_tests();
    g_seen.clear();
    g_console.clear();
    g_end_calls = 0;
    g_sets.clear();
}

void StimuliBench::TearDown() { sim_reset_for_tests(); }

// ICs take numbers 1 to k and recorders k+1 to k+n. For example, names {"A", "B"} with no ICs give
// recorders 1 and 2, so the next built element is number 3.
void StimuliBench::make_network(const std::vector<std::string>& names, const std::vector<std::string>& ics) {
    int n = static_cast<int>(names.size());
    int k = static_cast<int>(ics.size());
    simtest::fresh_run(k + n, n);
    sim_run().hooks.console = capture_console;
    sim_run().hooks.end_run = count_end;
    for (int i = 0; i < k; ++i) {
        Element* ic = simtest::make_element("SETTABLE", i + 1, 0, 0, false, nullptr, ics[static_cast<size_t>(i)].c_str());
        // The class is shared by all settable ICs, so the hook ends up set once for all of them.
        ic->cls->stimuli_set = record_set;
    }
    for (int i = 0; i < n; ++i) {
        simtest::make_element("RECORDER", k + i + 1, 1, 1, false, record, names[static_cast<size_t>(i)].c_str(),
                              "REC");
    }
}

Element* StimuliBench::make_stimuli(int inputs, int outputs) {
    SimRun& run = sim_run();
    run.build_model = "STIMULI";
    // The new element takes the next free number and is stored there before its parameters are
    // read, with a count of 1 so only this element receives them.
    run.build_number = run.element_count + 1;
    run.build_inputs = static_cast<int16_t>(inputs);
    run.build_outputs = static_cast<int16_t>(outputs);
    Element* e = stim_new_stimuli_element();
    run.elements[run.element_count + 1] = e;
    e->cls->read_model_parameters(e, 1);
    return e;
}

void StimuliBench::start_and_run(Element* stimuli, double at, double until) {
    // The run first advances to the start time, and the stimuli element is then evaluated with
    // current pin 0, which is the start-up path. The transitions it schedules then play out until
    // the end time.
    simtest::run_until(at);
    sim_run().current_pin = 0;
    elem_evaluate(stimuli);
    simtest::run_until(until);
}

void expect_seen(const std::vector<Seen>& expected) {
    const std::vector<Seen>& got = seen();
    // The sizes must match before the entries are indexed. Times are compared to within 1e-9 and
    // deviations to within 1e-6, and each failure names its transition index.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Seen& a = got[i];
        const Seen& b = expected[i];
        EXPECT_NEAR(a.time, b.time, 1e-9) << "transition " << i;
        EXPECT_EQ(a.signal, b.signal) << "transition " << i;
        EXPECT_EQ(a.level, b.level) << "transition " << i;
        EXPECT_NEAR(a.deviation, b.deviation, 1e-6) << "transition " << i;
        if (b.delay_deviation >= 0.0) {
            EXPECT_NEAR(a.delay_deviation, b.delay_deviation, 1e-6) << "transition " << i;
        }
    }
}

}  // namespace stimtest
