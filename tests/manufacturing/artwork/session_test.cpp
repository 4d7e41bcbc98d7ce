// artwork sessions: the installed program run headless from a script on hand-built boards;
// every output is compared byte for byte with the hand-worked files of the fixtures. The
// drill tapes are also read by an outside reader (gerbv) and a plot printed by laserplot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testutil/testutil.h"
#include "tools/pcl_decode.h"

namespace {

using testutil::file_exists;
using testutil::fixture;
using testutil::read_file;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::TempDir;
using testutil::write_file;

// Page controls in device pixels (README: artwork pages).
const char* const PICK_GO = "pick 420 48\n";
const char* const PICK_QUIT = "pick 580 48\n";
const char* const PICK_NEXT = "pick 100 48\n";
const char* const PICK_UNIT = "pick 900 48\n";
// The lines of a text (LF ends).
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Row j of a page is picked at y = 582 - 32 j.
std::string pick_row(int j) { return "pick 400 " + std::to_string(582 - 32 * j) + "\n"; }

class ArtworkSession : public ::testing::Test {
protected:
    TempDir dir_;

    void SetUp() override { write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\n%&\n"); }

    void board(const std::string& name) {
        write_file(dir_.file(name + ".pcb"), read_file(fixture("artwork/" + name + ".pcb")));
    }
    void parameters(const std::string& design, const std::string& fixture_name) {
        write_file(dir_.file(design + ".pba"), read_file(fixture("artwork/" + fixture_name)));
    }
    std::string file(const std::string& name) { return read_file(dir_.file(name)); }
    bool exists(const std::string& name) { return file_exists(dir_.file(name)); }

    RunResult run(const std::string& script) {
        write_file(dir_.file("input.txt"), script);
        RunOptions options;
        options.cwd = dir_.path();
        options.env = {{"CAE_CLOCK", testutil::kFixedClock},
                       {"FG_DISPLAY", "headless"},
                       {"CAE_INPUT", dir_.file("input.txt")},
                       {"CAE_DIALOGUE_LOG", dir_.file("dialogue.log")}};
        options.timeout_seconds = 60;
        RunResult r = testutil::run_program("artwork", {}, options);
        EXPECT_NE(r.exit_code, 137) << "artwork did not end";
        return r;
    }

    // Every file of an expected folder equals the one written; returns the names compared.
    std::vector<std::string> expect_outputs(const std::string& folder, const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            const std::string want = read_file(fixture("artwork/expected/" + folder + "/" + n));
            EXPECT_FALSE(want.empty()) << "no hand-worked " << n;
            EXPECT_TRUE(exists(n)) << n << " was not written";
            EXPECT_EQ(file(n), want) << n;
        }
        return names;
    }

    // The files of the scratch directory that the program wrote (inputs and scripts left out).
    std::set<std::string> written(const std::set<std::string>& inputs) {
        std::set<std::string> out;
        std::string command = "cd '" + dir_.path() + "' && ls -1 > .ls";
        if (std::system(command.c_str()) != 0) return out;
        std::istringstream in(read_file(dir_.file(".ls")));
        for (std::string line; std::getline(in, line);)
            if (!inputs.count(line) && line != ".ls" && line != "dialogue.log") out.insert(line);
        return out;
    }
};

const std::vector<std::string> TWO_LAYER_OUTPUTS = {
    "twolayer.trc", "twolayer.trn", "twolayer.prc", "twolayer.src", "twolayer.pac",
    "twolayer.glc", "twolayer.gcc", "twolayer.dpc", "twolayer.dpn", "twolayer.drt",
    "twolayer.hoc", "twolayer.hon", "twolayer.doc", "twolayer.brc", "twolayer.pba"};

TEST_F(ArtworkSession, TwoLayerBoardWritesEveryOutputAsHandWorked) {
    board("twolayer");
    parameters("twolayer", "twolayer.pba");
    RunResult r = run(std::string("type twolayer\n") + PICK_GO + PICK_GO);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_outputs("twolayer", TWO_LAYER_OUTPUTS);
    // Nothing else: the outputs not requested (the other side's prints and masks) are absent.
    std::set<std::string> extra = written({"cae.lgn", "input.txt", "twolayer.pcb", "def1.tmp"});
    for (const std::string& n : TWO_LAYER_OUTPUTS) extra.erase(n);
    EXPECT_TRUE(extra.empty()) << *extra.begin();
    // The hand-over file names the design afterwards.
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\ntwolayer\r\n%&\r\n");
}

// The disk refuses a write of the session: every output is its old self or the whole new
// file, no temporary file is left, and an output that kept its old contents is named on the
// screen; the session goes on to its end. A session writes some twenty files and takes
// seconds, so the writes are failed in turn only until three outputs were seen kept.
TEST_F(ArtworkSession, AFailedWriteKeepsTheOldOutputAndIsTold) {
    board("twolayer");
    std::vector<std::string> outputs = TWO_LAYER_OUTPUTS;
    outputs.push_back("def1.tmp");
    auto run_failing = [&](int n) {
        parameters("twolayer", "twolayer.pba");
        for (const std::string& o : TWO_LAYER_OUTPUTS)
            if (o != "twolayer.pba") write_file(dir_.file(o), "old " + o);
        // The hand-over file would name the design at the start: there is none before the run.
        std::filesystem::remove(dir_.file("def1.tmp"));
        std::filesystem::remove(dir_.file("dialogue.log"));
        write_file(dir_.file("input.txt"), std::string("type twolayer\n") + PICK_GO + PICK_GO);
        RunOptions options;
        options.cwd = dir_.path();
        options.env = {{"CAE_CLOCK", testutil::kFixedClock},
                       {"FG_DISPLAY", "headless"},
                       {"CAE_INPUT", dir_.file("input.txt")},
                       {"CAE_DIALOGUE_LOG", dir_.file("dialogue.log")}};
        if (n > 0) options.env["CAE_WRITE_FAIL_AFTER"] = std::to_string(n);
        return testutil::run_program("artwork", {}, options);
    };
    ASSERT_EQ(run_failing(0).exit_code, 0);
    std::map<std::string, std::string> fresh;
    for (const std::string& o : outputs) fresh[o] = file(o);
    const std::set<std::string> names = written({});
    const std::string old_parameters = read_file(fixture("artwork/twolayer.pba"));
    int kept = 0;
    for (int n = 1; n <= 30 && kept < 3; ++n) {
        SCOPED_TRACE("failing write " + std::to_string(n));
        RunResult r = run_failing(n);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find("injected write failure"), std::string::npos) << r.err;
        EXPECT_EQ(written({}), names) << "no temporary file is left";
        const std::string dialogue = file("dialogue.log");
        for (const std::string& o : outputs) {
            const std::string now = file(o);
            if (now == fresh[o]) continue;
            ++kept;
            if (o == "twolayer.pba") {
                // The parameters were written, the drill rows behind them were not.
                const bool parameters_only = fresh[o].rfind(now, 0) == 0 && std::count(now.begin(), now.end(), '\n') == 50;
                EXPECT_TRUE(now == old_parameters || parameters_only) << now;
            } else {
                EXPECT_EQ(now, o == "def1.tmp" ? "" : "old " + o) << o << " is neither old nor new";
            }
            if (o != "def1.tmp") {
                EXPECT_NE(dialogue.find("Can't open " + o), std::string::npos) << o << "\n" << dialogue;
            }
        }
    }
    EXPECT_GE(kept, 3);
}

TEST_F(ArtworkSession, OlderParameterFileKeepsDefaultsOfLaterRowsAndWritesGenericInchTapes) {
    board("twolayer");
    parameters("twolayer", "twolayer_v3.pba");
    RunResult r = run(std::string("type twolayer\n") + PICK_GO + PICK_GO);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_outputs("twolayer_v3", {"twolayer.dpc", "twolayer.hoc", "twolayer.doc", "twolayer.pba"});
    EXPECT_FALSE(exists("twolayer.drt"));
    EXPECT_FALSE(exists("twolayer.hon"));
}

TEST_F(ArtworkSession, VoltageLayerPlansNegativeWithThermalsAndPositiveWithClearanceDiscs) {
    board("fourlayer");
    parameters("fourlayer", "fourlayer.pba");
    ASSERT_EQ(run(std::string("type fourlayer\n") + PICK_GO + PICK_GO).exit_code, 0);
    expect_outputs("fourlayer", {"fourlayer.tr1", "fourlayer.tr2", "fourlayer.pba"});

    parameters("fourlayer", "fourlayer_positive.pba");
    std::remove(dir_.file("fourlayer.tr2").c_str());
    ASSERT_EQ(run(std::string("type fourlayer\n") + PICK_GO + PICK_GO).exit_code, 0);
    expect_outputs("fourlayer_positive", {"fourlayer.tr1", "fourlayer.pba"});
    EXPECT_FALSE(exists("fourlayer.tr2"));
}

TEST_F(ArtworkSession, OldLayoutBoardGetsCornerMarksAndAWiderPlot) {
    board("oldboard");
    parameters("oldboard", "oldboard.pba");
    ASSERT_EQ(run(std::string("type oldboard\n") + PICK_GO + PICK_GO).exit_code, 0);
    expect_outputs("oldboard", {"oldboard.trc", "oldboard.pba"});
}

TEST_F(ArtworkSession, QuitOnTheParameterPagesWritesNothing) {
    board("twolayer");
    parameters("twolayer", "twolayer.pba");
    const std::string before = file("twolayer.pba");
    RunResult r = run(std::string("type twolayer\n") + PICK_QUIT);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("twolayer.pba"), before);
    EXPECT_EQ(written({"cae.lgn", "input.txt", "twolayer.pcb", "twolayer.pba"}), std::set<std::string>{"def1.tmp"});
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\ntwolayer\r\n%&\r\n");
}

TEST_F(ArtworkSession, QuitAtTheDesignPromptAndRefusedBoardsWriteNoOutput) {
    board("illegal");
    board("damaged");
    // "quit" at the prompt; then boards the header check and the store refuse.
    struct Case {
        const char* script;
        const char* handover;   // the hand-over file afterwards ("" none)
    } cases[] = {
        {"type quit\n", ""},   // no design chosen: no hand-over file is made up
        {"type illegal\n", "%DESIGN\r\nillegal\r\n%&\r\n"},
        {"type damaged\n", "%DESIGN\r\ndamaged\r\n%&\r\n"},
        {"type nothere\ntype quit\n", ""},
    };
    for (const Case& c : cases) {
        std::remove(dir_.file("def1.tmp").c_str());
        RunResult r = run(c.script);
        EXPECT_EQ(r.exit_code, 0) << c.script << r.err;
        std::set<std::string> want;
        if (c.handover[0]) want.insert("def1.tmp");
        EXPECT_EQ(written({"cae.lgn", "input.txt", "illegal.pcb", "damaged.pcb"}), want) << c.script;
        EXPECT_EQ(file("def1.tmp"), c.handover) << c.script;
    }
}

TEST_F(ArtworkSession, PagesToggleRowsTakeTypedValuesInTheDisplayUnitAndSwitchPages) {
    board("twolayer");
    // No parameter file: the defaults. Page 2 row 21 (screen print of the non-component
    // side) toggled on and row 23 (resist of the component side) on; the unit switched to
    // millimetres and the resist clearance (row 26) typed as 0.1 mm; GO on both pages.
    std::string script = "type twolayer\n";
    script += PICK_NEXT + pick_row(21 - 16) + pick_row(23 - 16) + PICK_UNIT + pick_row(26 - 16) + "type 0.1\n";
    script += std::string(PICK_GO) + PICK_GO;
    RunResult r = run(script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream pba(file("twolayer.pba"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(pba, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + 49u + 3u * 2u) << file("twolayer.pba");
    EXPECT_EQ(lines[0], "#5");
    EXPECT_EQ(lines[1 + 21], "Y");
    EXPECT_EQ(lines[1 + 23], "Y");
    EXPECT_EQ(lines[1 + 26], "0.004");  // 0.1 mm = 0.003937 inch
    // The drill rows with their default letters: the vias, then the holes of 36.
    EXPECT_EQ(lines[50], "0");
    EXPECT_EQ(lines[51], "65");
    EXPECT_EQ(lines[53], "36");
    EXPECT_EQ(lines[54], "66");
    EXPECT_TRUE(exists("twolayer.prn"));
    EXPECT_TRUE(exists("twolayer.src"));
    EXPECT_FALSE(exists("twolayer.trc"));
}

TEST_F(ArtworkSession, TheHandOverDesignIsConfirmedInTheQuestionBox) {
    board("twolayer");
    parameters("twolayer", "twolayer.pba");
    write_file(dir_.file("def1.tmp"), "%DESIGN\r\ntwolayer\r\n%&\r\n");
    RunResult r = run(std::string("key Y\n") + PICK_GO + PICK_GO);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("twolayer.trc"), read_file(fixture("artwork/expected/twolayer/twolayer.trc")));
}

TEST_F(ArtworkSession, DrillTablePagesSetTheCategoryAndLeaveUnplottedSizesOut) {
    board("twolayer");
    parameters("twolayer", "twolayer.pba");
    // Drill page rows: 0 the via size (category), 1 its Plot, 2 the holes of 36, 3 their Plot.
    // The vias get the letter X and are plotted; the 36 holes are not plotted.
    std::string script = std::string("type twolayer\n") + PICK_GO + pick_row(0) + "type X\n" + pick_row(1) +
                         pick_row(3) + PICK_GO;
    ASSERT_EQ(run(script).exit_code, 0);
    const std::string pba = file("twolayer.pba");
    EXPECT_NE(pba.find("0.059\n0\n88\n0\n36\n-68\n0\n"), std::string::npos) << pba;
    // The drill table shows X for the vias and no letter for the holes of 36.
    const std::string drt = file("twolayer.drt");
    EXPECT_NE(drt.find("GKSM 13 0.02306 0.09222 1 X\n"), std::string::npos) << drt;
    EXPECT_EQ(drt.find(" 1 D\n"), std::string::npos) << drt;
}

// Lengths no board house can use are refused on the pages with a message naming the row;
// the row keeps its value, so the drill documents never show a negative or absurd drill.
TEST_F(ArtworkSession, LengthsTypedOutsideWhatABoardCanUseAreRefusedOnThePages) {
    board("twolayer");
    parameters("twolayer", "twolayer.pba");
    // Page 3 row 13 is row 45 (the via hole, 0.040 in the file); page 2 row 10 is row 26
    // (the resist clearance, 0.004): zero clearance is taken, a negative one is not.
    std::string script = "type twolayer\n";
    script += std::string(PICK_NEXT) + PICK_NEXT;
    for (const char* typed : {"-1I", "0", "1e30", "nan", "inf"}) script += pick_row(13) + "type " + typed + "\n";
    script += std::string("pick 260 48\n") + pick_row(10) + "type 0\n" + pick_row(10) + "type -0.1I\n";
    script += std::string(PICK_GO) + PICK_GO;
    RunResult r = run(script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string log = file("dialogue.log");
    size_t refused = 0;
    for (size_t at = log.find("\nDiameter of standard hole for vias: "); at != std::string::npos;
         at = log.find("\nDiameter of standard hole for vias: ", at + 1)) {
        EXPECT_NE(log.find(" refused (a diameter must be at least ", at), std::string::npos) << log;
        ++refused;
    }
    EXPECT_EQ(refused, 5u) << log;
    EXPECT_NE(log.find("\nDiameter of standard hole for vias: -1I refused ("), std::string::npos) << log;
    EXPECT_NE(log.find("\nSolder resist clearance: -0.1I refused (a clearance may not be negative"),
              std::string::npos)
        << log;
    // The via hole kept 0.040 inch: the drill documents are the hand-worked ones.
    EXPECT_EQ(file("twolayer.doc"), read_file(fixture("artwork/expected/twolayer/twolayer.doc")));
    EXPECT_EQ(file("twolayer.hoc"), read_file(fixture("artwork/expected/twolayer/twolayer.hoc")));
    const std::vector<std::string> lines = lines_of(file("twolayer.pba"));
    ASSERT_GT(lines.size(), 47u);
    EXPECT_EQ(lines[1 + 45], "0.040");
    EXPECT_EQ(lines[1 + 26], "0.000");
}

// From the parameter file a refused length is named with its line and row and the row keeps
// its default; the file is read on and used.
TEST_F(ArtworkSession, LengthsInTheParameterFileOutsideWhatABoardCanUseKeepTheirDefaults) {
    board("twolayer");
    std::vector<std::string> lines = lines_of(read_file(fixture("artwork/twolayer.pba")));
    ASSERT_EQ(lines[1 + 45], "0.040");
    lines[1 + 45] = "-5";
    lines[1 + 34] = "inf";
    lines[1 + 48] = "0.100";   // read after the refused rows
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    write_file(dir_.file("twolayer.pba"), text);
    RunResult r = run(std::string("type twolayer\n") + PICK_GO + PICK_GO);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string log = file("dialogue.log");
    EXPECT_NE(log.find("\ntwolayer.pba line 47: Diameter of standard hole for vias -5 refused (a diameter must be "
                       "at least 0.001 inch and at most 32.767 inch); the default 0.039 is kept."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\ntwolayer.pba line 36: Diameter of glue spot inf refused ("), std::string::npos) << log;
    // The default via hole of 0.039 inch is 1.00 mm in the drill table, as 0.040 was.
    EXPECT_EQ(file("twolayer.doc"), read_file(fixture("artwork/expected/twolayer/twolayer.doc")));
    const std::vector<std::string> written = lines_of(file("twolayer.pba"));
    ASSERT_GT(written.size(), 49u);
    EXPECT_EQ(written[1 + 45], "0.039");
    EXPECT_EQ(written[1 + 34], "0.020");
    EXPECT_EQ(written[1 + 48], "0.100");
}

// ---- Outside readers --------------------------------------------------------------------

// Holes read back from gerbv's own Excellon export (inches, 4 decimals), by tool.
std::vector<std::pair<double, double>> gerbv_holes(const std::string& dir, const std::string& tape, bool mm) {
    const std::string project = dir + "/" + tape + ".gvp";
    // The tape has no header: the project states units, leading zeros kept and decimals.
    write_file(project, "(gerbv-file-version! \"2.0A\")\n(define-layer! 0 (cons 'filename \"" + tape +
                            "\")(cons 'visible #t)(cons 'attribs (list (list 'autodetect 'Boolean 0) "
                            "(list 'zero_suppression 'Enum 1) (list 'units 'Enum " + (mm ? "1" : "0") +
                            ") (list 'digits 'Integer " + (mm ? "2" : "3") + "))))\n");
    const std::string out = tape + ".gerbv";
    std::string command = "cd '" + dir + "' && gerbv -p '" + project + "' -x drill -o '" + out + "' >gerbv.log 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::vector<std::pair<double, double>> holes;
    std::istringstream in(read_file(dir + "/" + out));
    for (std::string line; std::getline(in, line);) {
        long x = 0, y = 0;
        if (std::sscanf(line.c_str(), "X%ldY%ld", &x, &y) == 2) holes.push_back({x / 10000.0, y / 10000.0});
    }
    return holes;
}

TEST_F(ArtworkSession, GerbvReadsTheDrillTapesToTheBoardsHoles) {
    if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gerbv is not installed; tools/setup.sh installs it";
    board("twolayer");
    // Millimetre tapes of the first run, then inch tapes (row 42 answered no).
    parameters("twolayer", "twolayer.pba");
    ASSERT_EQ(run(std::string("type twolayer\n") + PICK_GO + PICK_GO).exit_code, 0);
    ASSERT_TRUE(exists("twolayer.hoc"));
    write_file(dir_.file("mm.hoc"), file("twolayer.hoc"));
    write_file(dir_.file("mm.hon"), file("twolayer.hon"));
    std::string pba = read_file(fixture("artwork/twolayer.pba"));
    // Row 42 is line 44 of the file.
    size_t at = 0;
    for (int line = 0; line < 43; ++line) at = pba.find('\n', at) + 1;
    ASSERT_EQ(pba.substr(at, 2), "Y\n");
    pba[at] = 'N';
    write_file(dir_.file("twolayer.pba"), pba);
    ASSERT_EQ(run(std::string("type twolayer\n") + PICK_GO + PICK_GO).exit_code, 0);

    // The holes of the board (P1's four pads, then the vias), in board units, and the
    // origin shift of the component-side view (a reference mark 200 left of the board).
    const std::vector<std::pair<int, int>> pads = {{2000, 1000}, {2000, 2000}, {1000, 1000},
                                                   {1100, 1000}, {1100, 1300}, {1000, 1300}};
    struct Case {
        std::string tape;
        bool mm;
        bool mirrored;
    } cases[] = {{"mm.hoc", true, false}, {"mm.hon", true, true}, {"twolayer.hoc", false, false},
                 {"twolayer.hon", false, true}};
    for (const Case& c : cases) {
        std::vector<std::pair<double, double>> holes = gerbv_holes(dir_.path(), c.tape, c.mm);
        ASSERT_EQ(holes.size(), pads.size()) << c.tape << ": " << file("gerbv.log");
        for (size_t i = 0; i < pads.size(); ++i) {
            // Board units are mils; the plotted view adds the shift or mirrors x (board 3800 wide).
            const double x = c.mirrored ? 3800 - pads[i].first : pads[i].first + 200;
            const double y = pads[i].second;
            // A millimetre tape keeps hundredths (truncated): within 0.4 mil after gerbv's
            // conversion to inches of four decimals.
            const double tolerance = c.mm ? 0.5 : 0.05;
            EXPECT_NEAR(holes[i].first * 1000, x, tolerance) << c.tape << " hole " << i;
            EXPECT_NEAR(holes[i].second * 1000, y, tolerance) << c.tape << " hole " << i;
        }
    }
}

TEST_F(ArtworkSession, TheLaserPlotterPrintsATrackPlan) {
    board("twolayer");
    parameters("twolayer", "twolayer.pba");
    ASSERT_EQ(run(std::string("type twolayer\n") + PICK_GO + PICK_GO).exit_code, 0);
    RunOptions options;
    options.cwd = dir_.path();
    options.env = {{"CAE_CLOCK", testutil::kFixedClock}};
    options.unset_env = {"CAE_PORT_LPT1"};
    options.input = "\ntwolayer.trc\nquit\n";
    RunResult r = testutil::run_program("laserplot", {}, options);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::vector<PclPage> pages;
    std::string error;
    const std::string prn = file("lpt1.prn");
    ASSERT_TRUE(pcl_decode(reinterpret_cast<const uint8_t*>(prn.data()), prn.size(), &pages, &error)) << error;
    ASSERT_EQ(pages.size(), 1u);
    const PclPage& p = pages[0];
    ASSERT_GT(p.dpi, 0);
    auto bit = [&](size_t row, size_t x) {
        const std::vector<uint8_t>& r = p.rows[row];
        return x / 8 < r.size() && (r[x / 8] & (0x80 >> (x % 8))) != 0;
    };
    // The lowest row with ink (the rows run top first) holds the board outline's bottom edge,
    // which ends at the plot's right edge (x 1.0), and the foot of the reference mark at its
    // left edge (x 0): they lie the plot's width, 101.6 mm, apart.
    const size_t width = p.width_bytes() * 8;
    size_t bottom = 0;
    bool found = false;
    for (size_t row = p.rows.size(); row-- > 0 && !found;)
        for (size_t x = 0; x < width && !found; ++x)
            if (bit(row, x)) bottom = row, found = true;
    ASSERT_TRUE(found);
    long left = -1, right = -1;
    for (size_t x = 0; x < width; ++x)
        if (bit(bottom, x)) {
            if (left < 0) left = static_cast<long>(x);
            right = static_cast<long>(x);
        }
    EXPECT_NEAR((right - left) * 25.4 / p.dpi, 101.6, 0.5);
}

}  // namespace
