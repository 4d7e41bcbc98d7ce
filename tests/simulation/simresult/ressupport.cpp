// Support of the result analysis's tests.
#include "ressupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "simulation/simresult/resdialog.h"

namespace restest {

// Copies the demo fixture files into a scratch directory, edits them in place, runs the program
// headless there, and captures the result analysis's dialogue. Dialogue installs three callbacks
// that all write through the file-level pointer g_dialogue. A second live Dialogue therefore takes
// over the capture, and destroying either one clears it. Text records are addressed by a fixed
// stride of 82 bytes.
const char* const kFixtureFiles[] = {"demo.xr", "demo.et", "demo.pin", "demo.lib", "demo.sir", "demo.que", nullptr};

const char* const kDemoStatistics =
    "STATISTICS FROM THE SIMULATION RUN\n"
    "Simulation done:     1991-10-08,13:53:39\n"
    "Based on: demo.xr  1991-10-08,13:53:39\n"
    "          demo.sti 1991-10-08,13:50:00\n"
    "Simulated time: 1000.0 ns, Quality factor: 98.0 %\n"
    "2 components, 4 connections\n"
    "Total number of transitions: 16\n"
    "No undefined transitions\n"
    "No error messages\n";

namespace {

Dialogue* g_dialogue = nullptr;

void show(const char* text) { g_dialogue->said += text; }
void log(const char* message) { g_dialogue->said += std::string("LOG:") + message + "\n"; }
std::string ask(const char* prompt) {
    g_dialogue->said += std::string("ASK:") + prompt + "\n";
    // With no answers left the prompt gets an empty string, so a test that scripts too few answers
    // still goes on.
    if (g_dialogue->answers.empty()) return "";
    std::string a = g_dialogue->answers.front();
    g_dialogue->answers.pop_front();
    return a;
}

}  // namespace

Scratch::Scratch() {
    // The list ends at its nullptr entry, which stops this loop.
    for (int i = 0; kFixtureFiles[i]; ++i)
        testutil::write_file(dir.file(kFixtureFiles[i]), testutil::read_file(testutil::fixture(std::string("simresult/") + kFixtureFiles[i])));
}

Scratch::~Scratch() = default;

testutil::RunResult run_headless(const Scratch& s, const std::string& script, const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& env) {
    s.write("script.txt", script);
    testutil::RunOptions o;
    o.cwd = s.dir.path();
    o.env = {{"FG_DISPLAY", "headless"},
             {"CAE_INPUT", s.dir.file("script.txt")},
             {"CAE_CLOCK", testutil::kFixedClock},
             {"CAE_DIALOGUE_LOG", s.dir.file("dialogue.log")}};
    // Entries given by the caller overwrite these defaults of the same name.
    for (const auto& [name, value] : env) o.env[name] = value;
    return testutil::run_program("simresult", args, o);
}

std::string Scratch::read(const std::string& name) const { return testutil::read_file(dir.file(name)); }
void Scratch::write(const std::string& name, const std::string& bytes) const { testutil::write_file(dir.file(name), bytes); }
void Scratch::remove(const std::string& name) const { std::filesystem::remove(dir.file(name)); }

void Scratch::replace(const std::string& name, const std::string& from, const std::string& to) const {
    std::string bytes = read(name);
    size_t at = bytes.find(from);
    // On failure ASSERT_NE returns from this helper only, leaving the file unchanged, while the
    // calling test keeps running.
    ASSERT_NE(at, std::string::npos) << from << " not in " << name;
    write(name, bytes.replace(at, from.size(), to));
}

Dialogue::Dialogue() {
    g_dialogue = this;
    res_dialogue() = ResDialogue{show, log, ask};
}

Dialogue::~Dialogue() {
    // The callbacks go back to their defaults before the pointer is cleared.
    res_dialogue_reset();
    g_dialogue = nullptr;
}

Dialogue& dialogue() { return *g_dialogue; }

// Record n starts at (n - 1) x 82: 80 columns plus CR LF, so record 4 starts at byte 246. The line
// end is left out.
std::string text_record(const std::string& file, int n) { return file.substr(static_cast<size_t>(n - 1) * 82, 80); }

std::string with_record(const std::string& file, int n, const std::string& record) {
    std::string out = file;
    return out.replace(static_cast<size_t>(n - 1) * 82, 80, record);
}

}  // namespace restest
