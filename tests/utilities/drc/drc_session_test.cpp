// drc sessions: designs saved by the design library writer, the installed program run on
// them with its answers on stdin, the reports compared line for line with reports worked
// out by hand.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "design.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

using namespace drctest;
using testutil::read_file;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::write_file;

namespace {

const char* const TITLE = "drc 2.2.3\n\n";
const char* const DESIGN_PROMPT = "\nDesign =  : ";
const char* const REPORT_PROMPT = "\nOutput file =  : ";

// A report line with texts at the given columns (1-based), blanks between.
std::string cols(const std::vector<std::pair<int, std::string>>& fields) {
    std::string line;
    for (const auto& [column, text] : fields) {
        line.resize(static_cast<size_t>(column - 1), ' ');
        line += text;
    }
    return line;
}

std::vector<std::string> lines_of(const std::string& bytes) { return text_split_lines(bytes); }

// Every line of a report ends in CR LF.
bool all_crlf(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    return !bytes.empty() && bytes.back() == '\n';
}

// The pins of the types of the tests: number, name, low and high current, output kind,
// requirement.
const std::vector<PinSpec> kOc05 = {{-1, "1", "-0.0004", "0.00002", "#", "A"},
                                    {2, "2", "0.008", "0.0001", "1", "Y"}};
const std::vector<PinSpec> kTs125 = {{-1, "1", "-0.0004", "0.00002", "#", "A"},
                                     {3, "3", "0.024", "-0.0026", "2", "Y"}};
const std::vector<PinSpec> kInv = {{-1, "1", "-0.0016", "0.00004", "#", "A"},
                                   {2, "2", "0.0004", "-0.0004", "0", "Y"}};

std::vector<PinSpec> nand_part(int a, int b, int y) {
    return {{-a, std::to_string(a), "-0.0004", "0.00002", "#", "A"},
            {-b, std::to_string(b), "-0.0004", "0.00002", "#", "B"},
            {y, std::to_string(y), "0.008", "-0.0004", "0", "Y"}};
}

// The design "board":
// - U1 (OC05, open collector) and U2 (TS125, three-state) drive BUSY, read by U3's first
//   NAND gate; their inputs are on UNDRIVEN, which nothing drives;
// - R1 (a resistor) alone drives PULL, U3's other input; R1's second pin is open;
// - U3 (LS00) has its second gate neither placed nor connected;
// - M1 and M2 are instances of the macro CELL (a generated connector J1 and an inverter X1
//   between the macro's pins IN and OUT): A -> M1 -> MID -> M2 -> Y; the inverter's
//   output drives 0.4 mA against the 1.6 mA of the next inverter's input;
// - LONG_IDENTITY_OF_29_CHARACTER, an inverter, reads Y; its output is open.
void build_board() {
    start();
    CompType* oc05 = type("OC05", {kOc05}, "10");
    CompType* ts125 = type("TS125", {kTs125}, "25");
    CompType* ls00 = type("LS00", {nand_part(1, 2, 3), nand_part(4, 5, 6)}, "8");
    CompType* res = type("RES", {{{1, "1", "0", "0", "#", "1"}, {2, "2", "0", "0", "#", "2"}}}, "#", "RESISTOR");
    CompType* inv = type("INV", {kInv}, "12");
    CompType* gec = type("_GEC1_", {{{0, "1", "#", "#", "#", ""}}, {{0, "2", "#", "#", "#", ""}}}, "#");
    CompType* cell = type("CELL", {{{-1, "IN", "#", "#", "#", "IN"}, {1, "OUT", "#", "#", "#", "OUT"}}}, "#");

    Level* inside = level_of(cell);
    Component* j1 = add(inside, gec, "J1");
    Component* x1 = add(inside, inv, "X1");
    Page* cell_page = page(inside, "1");
    place(j1, 1, cell_page, 2, 10);
    place(j1, 2, cell_page, 30, 10);
    place(x1, 1, cell_page, 15, 10);
    net(inside, "IN", {{nullptr, -1}, {j1, 0, 1}, {x1, -1}});
    net(inside, "OUT", {{x1, 2}, {j1, 0, 2}, {nullptr, 1}});

    Level* root = sdb_state().root_level;
    Component* u1 = add(root, oc05, "U1");
    Component* u2 = add(root, ts125, "U2");
    Component* u3 = add(root, ls00, "U3");
    Component* r1 = add(root, res, "R1");
    Component* m1 = add(root, cell, "M1");
    Component* m2 = add(root, cell, "M2");
    Component* lg = add(root, inv, "LONG_IDENTITY_OF_29_CHARACTER");
    Page* p1 = page(root, "1");
    Page* p2 = page(root, "2");
    place(u1, 1, p1, 5, 5);
    place(u2, 1, p1, 5, 15);
    place(u3, 1, p1, 20, 10);
    place(r1, 1, p1, 20, 25);
    place(m1, 1, p2, 5, 5);
    place(m2, 1, p2, 25, 5);
    place(lg, 1, p2, 45, 5);
    net(root, "BUSY", {{u1, 2}, {u2, 3}, {u3, -1}});
    net(root, "PULL", {{r1, 1}, {u3, -2}});
    net(root, "A", {{u3, 3}, {m1, -1}});
    net(root, "MID", {{m1, 1}, {m2, -1}});
    net(root, "Y", {{m2, 1}, {lg, -1}});
    net(root, "UNDRIVEN", {{u2, -1}, {u1, -1}});
    save("board");
    finish();
}

// The report of "board", worked out by hand.
std::vector<std::string> board_report() {
    return {
        "",
        "",
        "Design Rule Check for : board",
        "",
        "",
        "Check 1: Un-connected pins.",
        "---------------------------",
        cols({{1, "IC Identity"}, {30, "Type"}, {50, "Unconnected pin"}}),
        cols({{1, "R1"}, {30, "RES"}, {50, "2"}}),
        "LONG_IDENTITY_OF_29_CHARACTER",
        cols({{30, "INV"}, {50, "2"}}),
        "",
        "Check 2: Un-used func. parts.",
        "-----------------------------",
        cols({{1, "IC Identity"}, {30, "Type"}, {50, "Part"}}),
        cols({{1, "U3"}, {30, "LS00"}, {50, " 2"}}),
        "",
        "Check 3: Power dissipation.",
        "---------------------------",
        "Total estimated power dissipation = 79 mW",
        "Estimation probably too low.",
        " 2 components have unspecified power dissipation",
        "",
        "Check 4: Output connections.",
        "----------------------------",
        "BUSY have mixed outputs :",
        cols({{30, "U1.2 is Open Collector."}}),
        cols({{30, "U2.3 is 3-State."}}),
        "PULL has no driver.",
        "UNDRIVEN has no driver.",
        "",
        "Check 5: Static overload.",
        "-------------------------",
        "M1>J1 of type _GEC1_ has unspecified pin parameters",
        "M1>X1 pin 2 overloaded at low level.",
        "Drive capability =  0.400 mA, Total load =  -1.600 mA.",
        "M2>X1 pin 2 overloaded at low level.",
        "Drive capability =  0.400 mA, Total load =  -1.600 mA.",
        "",
        "",
        "",
        "",
        "Number of components =  8",
        "Number of connections =  6",
    };
}

class DrcSession : public ::testing::Test {
protected:
    testutil::TempDir dir_{true};

    void SetUp() override {
        write_file("device.ini", "%TERMINAL\nVGA\n%&\n");
        write_file("cae.lgn", "%LOGICAL NAMES\n%PROGRAMS\ndrc DRC\n%&\n");
    }
    RunResult run(const std::string& input, std::vector<std::string> args = {},
                  const std::map<std::string, std::string>& env = {}) {
        RunOptions options;
        options.cwd = dir_.path();
        options.env = {{"CAE_CLOCK", testutil::kFixedClock}, {"FG_DISPLAY", "headless"}};
        for (const auto& [name, value] : env) options.env[name] = value;
        options.input = input;
        options.timeout_seconds = 30;
        RunResult r = testutil::run_program("drc", args, options);
        EXPECT_NE(r.exit_code, 137) << "drc did not end: " << r.out;
        return r;
    }
};

}  // namespace

TEST_F(DrcSession, BoardReportMatchesTheHandWorkedReport) {
    build_board();
    ASSERT_FALSE(testutil::file_exists("board.dim"));   // no program writes one
    RunResult r = run("board\nreport.txt\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(TITLE) + DESIGN_PROMPT + "Loading board (OK)\n" + REPORT_PROMPT);
    std::string report = read_file("report.txt");
    EXPECT_TRUE(all_crlf(report));
    EXPECT_EQ(lines_of(report), board_report());
    // A clean load logs nothing.
    EXPECT_FALSE(testutil::file_exists("cae.err"));
}

// An existing report file: A appends the report to it, S writes it anew, any other answer
// asks for the report file again.
TEST_F(DrcSession, ExistingReportFileIsAppendedOrSuperseded) {
    build_board();
    const std::string old = "an earlier report\r\n";
    const std::string exists = "report.txt already exists. S(upersede) or A(ppend) ? ";
    std::string report;
    for (const std::string& line : board_report()) report += line + "\r\n";
    const struct {
        const char* answers;
        std::string file;      // report.txt afterwards
        std::string out_tail;  // the console after the first report prompt
    } cases[] = {
        {"a\n", old + report, exists},
        {"  Append \n", old + report, exists},
        {"S\n", report, exists},
        {"x\n\n", old, exists + REPORT_PROMPT},
        {"\n\n", old, exists + REPORT_PROMPT},
        {"", old, exists},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        write_file("report.txt", old);
        RunResult r = run(std::string("board\nreport.txt\n") + c.answers);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_file("report.txt"), c.file);
        EXPECT_EQ(r.out, std::string(TITLE) + DESIGN_PROMPT + "Loading board (OK)\n" + REPORT_PROMPT + c.out_tail);
    }
}

// Two open-collector outputs on one net are no mixed outputs; every pin connected and
// every part placed; 1999 mW is written as 1 W; no output overloaded.
TEST_F(DrcSession, CleanDesignGivesEveryAllClearLine) {
    start();
    CompType* oc05 = type("OC05", {kOc05}, "10");
    CompType* big = type("BIG", {{{-1, "1", "-0.0016", "0.00004", "#", "A"}, {2, "2", "0.016", "-0.0008", "0", "Y"}}},
                         "1979");
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, oc05, "U1");
    Component* u2 = add(root, oc05, "U2");
    Component* u3 = add(root, big, "U3");
    Page* p = page(root, "1");
    place(u1, 1, p, 5, 5);
    place(u2, 1, p, 5, 15);
    place(u3, 1, p, 20, 10);
    net(root, "WIRED", {{u1, 2}, {u2, 2}, {u3, -1}});
    net(root, "IN", {{u3, 2}, {u1, -1}, {u2, -1}});
    save("clean");
    finish();
    RunResult r = run("clean\nclean.rep\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(lines_of(read_file("clean.rep")), (std::vector<std::string>{
                                                    "",
                                                    "",
                                                    "Design Rule Check for : clean",
                                                    "",
                                                    "",
                                                    "Check 1: Un-connected pins.",
                                                    "---------------------------",
                                                    "All pins connected.",
                                                    "",
                                                    "Check 2: Un-used func. parts.",
                                                    "-----------------------------",
                                                    "All func. parts used.",
                                                    "",
                                                    "Check 3: Power dissipation.",
                                                    "---------------------------",
                                                    "Total estimated power dissipation = 1 W",
                                                    "",
                                                    "Check 4: Output connections.",
                                                    "----------------------------",
                                                    "No mixed outputs.",
                                                    "",
                                                    "Check 5: Static overload.",
                                                    "-------------------------",
                                                    "No overloaded outputs",
                                                    "",
                                                    "",
                                                    "",
                                                    "",
                                                    "",
                                                    "Number of components =  3",
                                                    "Number of connections =  2",
                                                }));
}

// Only EXIT and QUIT, or a leading part of at least three letters of them typed alone, end
// the program; other names are designs; the end of the input ends it too, also at the
// report file's question.
TEST_F(DrcSession, DesignAnswersEndOnlyOnExitOrQuit) {
    build_board();
    const std::string again = DESIGN_PROMPT;
    const struct {
        const char* input;
        std::string out;   // after the title
        bool report;
    } cases[] = {
        {"exi\n", again, false},
        {"EXIT\n", again, false},
        {" Quit \n", again, false},
        {"", again, false},
        {"qu\n", again + "\nqu can't be opened.\n" + again, false},
        {"exitboard\n", again + "\nexitboard can't be opened.\n" + again, false},
        {"\n.lib\nquitting\nexi\n",
         again + again + again + "\nquitting can't be opened.\n" + again, false},
        {"?\nqui\n", again + "\nEnter the name of the design that you want to check.\n" + again, false},
        {"  BOARD.LIB \nr.txt\n", again + "Loading board (OK)\n" + REPORT_PROMPT, true},
        // The input ends at the report file's question: no report.
        {"board\n", again + "Loading board (OK)\n" + REPORT_PROMPT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::filesystem::remove("r.txt");
        RunResult r = run(c.input);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, std::string(TITLE) + c.out);
        EXPECT_EQ(testutil::file_exists("r.txt"), c.report);
        if (c.report) {
            EXPECT_EQ(lines_of(read_file("r.txt")), board_report());
        }
    }
}

// A library without the root entry (a source library) is refused and the design asked
// again; so is a name without files. A report file that cannot be opened is asked again.
TEST_F(DrcSession, RefusedDesignsAndReportFilesAreAskedAgain) {
    build_board();
    std::filesystem::copy_file(testutil::korvin_dir() + "/lib/caestd.lib", "plain.lib");
    RunResult r = run("plain\nnone\nboard\nnodir/x.txt\nout.txt\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(TITLE) + DESIGN_PROMPT + "\nplain is not a design library.\n" + DESIGN_PROMPT +
                         "\nnone can't be opened.\n" + DESIGN_PROMPT + "Loading board (OK)\n" + REPORT_PROMPT +
                         "Can't open nodir/x.txt\n" + REPORT_PROMPT);
    EXPECT_EQ(lines_of(read_file("out.txt")), board_report());
}

// A damaged library: each broken entry is logged on the console and in cae.err, skipped,
// and the rest is checked.
TEST_F(DrcSession, DamagedLibraryGivesTheLoadersMessages) {
    build_board();
    std::string root_mac = key_of("board", "*#*ROOT*#*", LIB_MAC);
    change_macro("board.mac", root_mac, [](LibMacEntry& m) {
        // R1 of a type the library lacks; U3's input on PULL a pin its gate lacks; U1's
        // output on BUSY in a third func part of OC05.
        m.components[3].type_name = "NOPE";
        for (LibMacSignal& s : m.signals) {
            if (s.name == "PULL") s.pins[1].pin = -9;
            if (s.name == "BUSY") s.pins[0].part = 3;
        }
    });
    change_pages("board.sch", key_of("board", "*#*ROOT*#*", LIB_SCH), [](LibSchEntry& s) {
        s.pages[0].placements[1].part = 5;   // U2 has one func part
    });
    RunResult r = run("board\nreport.txt\n");
    EXPECT_EQ(r.exit_code, 0);
    const std::vector<std::string> messages = {
        "TVK025 No PIN parameters for NOPE in library board",
        "TVK001 Missing internal func. part.",
        "\nTVK033 Signal: BUSY. Connection to U1, part = 3 removed",
        "\nTVK033 Signal: PULL. Connection to R1, part = 1 removed",
        "TVK027 Pin mismatch. Component = U3 Part = 1 Index = -9 Con. = PULL",
        "\nTVK033 Signal: PULL. Connection to U3, part = 1 removed",
        "TVK001 Missing internal func. part.",
        "TVK001 Missing internal func. part.",
    };
    std::string shown;
    std::vector<std::string> logged;
    for (const std::string& m : messages) {
        shown += "\n" + m + "\n";
        logged.push_back("<date>");
        for (const std::string& line : text_split_lines(m)) logged.push_back(line);
    }
    EXPECT_EQ(r.out, std::string(TITLE) + DESIGN_PROMPT + "Loading board" + shown + " (OK)\n" + REPORT_PROMPT);
    std::string log = read_file("cae.err");
    EXPECT_TRUE(all_crlf(log));
    std::vector<std::string> masked;
    for (const std::string& line : lines_of(log))
        masked.push_back(std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\d,\d\d:\d\d:\d\d)")) ? "<date>" : line);
    EXPECT_EQ(masked, logged);
    // What could be read is checked: seven components, and PULL is gone.
    std::vector<std::string> report = lines_of(read_file("report.txt"));
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[report.size() - 2], "Number of components =  7");
    EXPECT_EQ(report.back(), "Number of connections =  5");
}

// A report that cannot be written ends the program with the record-file message and a
// non-zero exit code; a device file that cannot be opened ends it at once.
TEST_F(DrcSession, WriteFailureAndMissingDeviceFileEndWithAnError) {
    build_board();
    if (std::filesystem::exists("/dev/full")) {
        // Through a link of the test's own: a report that took the device's place would
        // replace the link, never the machine's /dev/full.
        std::filesystem::create_symlink("/dev/full", "full.txt");
        RunResult r = run("board\nfull.txt\ns\n");
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE(read_file("cae.err").find("CXE006"), std::string::npos) << read_file("cae.err");
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status("full.txt")));
        EXPECT_TRUE(std::filesystem::is_character_file("full.txt"));
        std::filesystem::remove("full.txt");
    }
    RunResult r = run("board\nreport.txt\n", {"nodevice.ini"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("TVK021 Can't open nodevice.ini."), std::string::npos) << r.out;
    EXPECT_FALSE(testutil::file_exists("report.txt"));
}

// A report written as on a full disk: the file it was to supersede stays byte for byte, a
// new name is left without a file, and no half-written file stays beside them; the failure is
// logged under the report's name and the exit code says so. A good run replaces the old
// report whole.
TEST_F(DrcSession, FailedReportLeavesTheOldFileWhole) {
    build_board();
    const std::string old = "an earlier report\r\n";
    std::string report;
    for (const std::string& line : board_report()) report += line + "\r\n";
    const int records = static_cast<int>(board_report().size());
    const struct {
        int failing_write;    // 0: none
        const char* name;     // the report file answered
        bool existing;        // the name holds the old report before the run
    } cases[] = {
        {1, "report.txt", true},   {2, "report.txt", true},       {3, "report.txt", true},
        {records / 2, "report.txt", true}, {records, "report.txt", true}, {1, "fresh.txt", false},
        {records, "fresh.txt", false},     {0, "report.txt", true},       {0, "fresh.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", failing write " + std::to_string(c.failing_write));
        std::filesystem::remove("cae.err");
        std::filesystem::remove("fresh.txt");
        write_file("report.txt", old);
        const std::vector<std::string> before = testutil::directory_names(dir_.path());
        std::map<std::string, std::string> env;
        if (c.failing_write > 0) env["CAE_WRITE_FAIL_AFTER"] = std::to_string(c.failing_write);
        RunResult r = run(std::string("board\n") + c.name + "\n" + (c.existing ? "s\n" : ""), {}, env);
        if (c.failing_write > 0) {
            EXPECT_NE(r.err.find("injected write failure"), std::string::npos) << r.err;
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_NE(read_file("cae.err").find(std::string("CXE006 - Can't write complete record for ") + c.name),
                      std::string::npos)
                << read_file("cae.err");
            EXPECT_EQ(read_file("report.txt"), old);
            EXPECT_EQ(testutil::file_exists("fresh.txt"), false);
            std::vector<std::string> after = testutil::directory_names(dir_.path());
            after.erase(std::remove(after.begin(), after.end(), "cae.err"), after.end());
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_EQ(read_file(c.name), report);
            if (!c.existing) {
                EXPECT_EQ(read_file("report.txt"), old);
            }
            std::vector<std::string> after = testutil::directory_names(dir_.path());
            if (!c.existing) {
                after.erase(std::remove(after.begin(), after.end(), "fresh.txt"), after.end());
            }
            EXPECT_EQ(after, before);
        }
    }
}

// A report appended to an earlier one that cannot be written whole leaves the earlier report
// as it was, without a partial tail, and says so: the record not written, exit status 1.
TEST_F(DrcSession, FailedAppendLeavesTheOldFileAsItWas) {
    build_board();
    const std::string old = "an earlier report\r\n";
    std::string report;
    for (const std::string& line : board_report()) report += line + "\r\n";
    const int records = static_cast<int>(board_report().size());
    for (int failing : {1, 2, records / 2, records, 0}) {
        SCOPED_TRACE("failing write " + std::to_string(failing));
        std::filesystem::remove("cae.err");
        write_file("report.txt", old);
        const std::vector<std::string> before = testutil::directory_names(dir_.path());
        std::map<std::string, std::string> env;
        if (failing > 0) env["CAE_WRITE_FAIL_AFTER"] = std::to_string(failing);
        RunResult r = run("board\nreport.txt\na\n", {}, env);
        if (failing > 0) {
            EXPECT_NE(r.err.find("injected write failure"), std::string::npos) << r.err;
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_NE(read_file("cae.err").find("CXE006 - Can't write complete record for report.txt"),
                      std::string::npos)
                << read_file("cae.err");
            EXPECT_EQ(read_file("report.txt"), old);
            std::vector<std::string> after = testutil::directory_names(dir_.path());
            after.erase(std::remove(after.begin(), after.end(), "cae.err"), after.end());
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_EQ(read_file("report.txt"), old + report);
            EXPECT_EQ(testutil::directory_names(dir_.path()), before);
        }
    }
}

// A report superseding a file of another case takes that file's place under its own spelling,
// with no second file beside it.
TEST_F(DrcSession, SupersededReportKeepsTheExistingSpelling) {
    build_board();
    write_file("Old.Rep", "an earlier report\r\n");
    const std::vector<std::string> before = testutil::directory_names(dir_.path());
    RunResult r = run("board\nOLD.REP\ns\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(testutil::directory_names(dir_.path()), before);
    EXPECT_EQ(lines_of(read_file("Old.Rep")), board_report());
}

// A report superseding a named pipe goes into the pipe, to whoever reads it, and the pipe
// stays a pipe: only a regular file is replaced by a new one. The test holds both ends open
// so that the program neither waits for a reader nor leaves one waiting (the report fits the
// pipe's buffer).
TEST_F(DrcSession, ReportIntoANamedPipeReachesItsReader) {
    build_board();
    RunResult r;
    const std::string received = testutil::through_named_pipe("pipe.rep", [&] { r = run("board\npipe.rep\ns\n"); });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(lines_of(received), board_report());
    struct stat st {};
    ASSERT_EQ(::lstat("pipe.rep", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The demo's design, made of the installation's library caestd: its pin data read as
// currents and output kinds (the report worked out from caestd's ".pin" entries).
TEST_F(DrcSession, DemoDesignOfTheInstalledLibrary) {
    const std::string design = testutil::fixtures_dir() + "/designs";
    for (const auto& e : std::filesystem::directory_iterator(design))
        std::filesystem::copy_file(e.path(), e.path().filename());
    // The entries it takes from caestd are caestd's as installed (tools/demodesign makes
    // the design again when the library changes); its ".par" also holds U4's user values.
    for (const char* ext : {".pin", ".sym", ".pcs", ".spc"})
        EXPECT_EQ(read_file(std::string("decode") + ext), read_file(testutil::korvin_dir() + "/lib/caestd" + ext))
            << ext;
    EXPECT_NE(read_file("decode.par").find(" 1 1 COUNT.JED JEDEC"), std::string::npos);
    RunResult r = run("decode\ndecode.rep\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(TITLE) + DESIGN_PROMPT + "Loading decode (OK)\n" + REPORT_PROMPT);
    auto unused = [](const char* id, const char* type, const char* part) {
        return cols({{1, id}, {30, type}, {50, part}});
    };
    EXPECT_EQ(lines_of(read_file("decode.rep")), (std::vector<std::string>{
                                                     "",
                                                     "",
                                                     "Design Rule Check for : decode",
                                                     "",
                                                     "",
                                                     "Check 1: Un-connected pins.",
                                                     "---------------------------",
                                                     cols({{1, "IC Identity"}, {30, "Type"}, {50, "Unconnected pin"}}),
                                                     cols({{1, "U3"}, {30, "74LS74"}, {50, "6"}}),
                                                     // U4's inputs I3 .. I16, in the order of its pin entry.
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "4"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "5"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "6"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "7"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "8"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "9"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "10"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "11"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "14"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "15"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "20"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "21"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "22"}}),
                                                     cols({{1, "U4"}, {30, "PAL20R4"}, {50, "23"}}),
                                                     "",
                                                     "Check 2: Un-used func. parts.",
                                                     "-----------------------------",
                                                     cols({{1, "IC Identity"}, {30, "Type"}, {50, "Part"}}),
                                                     unused("U1", "74LS04", " 2"),
                                                     unused("U1", "74LS04", " 3"),
                                                     unused("U1", "74LS04", " 4"),
                                                     unused("U1", "74LS04", " 5"),
                                                     unused("U1", "74LS04", " 6"),
                                                     unused("U2", "74LS00", " 3"),
                                                     unused("U2", "74LS00", " 4"),
                                                     unused("U3", "74LS74", " 2"),
                                                     "",
                                                     "Check 3: Power dissipation.",
                                                     "---------------------------",
                                                     // U1 12 mW, U2 8 mW, U3 20 mW, U4 90 mW; J1 and R1 "#".
                                                     "Total estimated power dissipation = 130 mW",
                                                     "Estimation probably too low.",
                                                     " 2 components have unspecified power dissipation",
                                                     "",
                                                     "Check 4: Output connections.",
                                                     "----------------------------",
                                                     // J1, the connector, and R1 drive nothing.
                                                     "CLK has no driver.",
                                                     "A0 has no driver.",
                                                     "A1 has no driver.",
                                                     "PULL has no driver.",
                                                     "VCC has no driver.",
                                                     "GND has no driver.",
                                                     "No mixed outputs.",
                                                     "",
                                                     "Check 5: Static overload.",
                                                     "-------------------------",
                                                     "J1 of type CONN4 has unspecified pin parameters",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "Number of components =  6",
                                                     "Number of connections =  14",
                                                 }));
}
