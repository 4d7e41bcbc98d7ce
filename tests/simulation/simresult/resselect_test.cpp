// Testpoints from names, the testpoint files, the stimuli table and the fault coverage, on
// small networks made for them and on the demo's hand-built text result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/mem.h"
#include "base/text.h"
#include "ressupport.h"
#include "simulation/simresult/rescover.h"
#include "simulation/simresult/resexport.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resselect.h"
#include "simulation/simresult/restpfile.h"
#include "simulation/simresult/reswave.h"

namespace {

using restest::Dialogue;
using restest::Scratch;

// A network of signals only (no components), each with one driver unless said otherwise.
struct Net {
    ResultNetwork net;
    ResDisplay d;
    Dialogue dialogue;
    explicit Net(const std::vector<std::string>& names, const std::vector<std::string>& undriven = {}) {
        net.signal.push_back(nullptr);
        for (const std::string& n : names) {
            auto* s = mem_new<ResSignal>();
            s->name = n;
            s->drivers = 1;
            for (const std::string& u : undriven)
                if (u == n) s->drivers = 0;
            net.signal.push_back(s);
        }
        net.signals = static_cast<int32_t>(names.size());
    }
    ~Net() {
        resdisplay_free(d);
        resnet_free(net);
    }
    int define(const std::string& answer) {
        ResNames names = resnames_of(answer);
        std::string name;
        char end = 0;
        if (!resnames_next(names, &name, &end)) return -1;
        return resselect_define(d, net, name, nullptr, &names, RES_TP_REPORT);
    }
    std::string list() const { return resdisplay_testpoint_lines(d); }
};

// The demo's text result loaded, with an empty display of its span.
struct Demo {
    Scratch s;
    Dialogue d;
    ResDisplay& disp = res_display();
    const ResultNetwork& net = res_analysis().net;
    Demo() {
        EXPECT_EQ(res_load_result("demo"), RES_LOADED) << d.said;
        resdisplay_reset(disp, 1000);
        resindex_reset(res_index());
        d.said.clear();
    }
    ~Demo() {
        resdisplay_free(disp);
        res_unload();
    }
};

TEST(ResNames, AnswersAreUpperCasedAndEndedBySemicolon) {
    struct Case {
        const char* answer;
        std::vector<std::string> names;
        std::string ends;
    };
    const Case cases[] = {
        {"a, b", {"A", "B"}, ",;"},
        {"a,", {"A"}, ";"},
        {"a b;c", {"AB"}, ";"},
        {"", {""}, ";"},
        {"x?", {"X"}, "?"},
    };
    for (const Case& c : cases) {
        ResNames n = resnames_of(c.answer);
        std::vector<std::string> names;
        std::string ends;
        std::string name;
        char end = 0;
        while (resnames_next(n, &name, &end)) {
            names.push_back(name);
            ends += end;
            if (end == '?') break;
        }
        EXPECT_EQ(names, c.names) << c.answer;
        EXPECT_EQ(ends, c.ends) << c.answer;
    }
}

// D(3:0) is the bus D with D(3) its highest bit; D(0:3) has D(0) highest.
TEST(ResSelect, RangesNameBusesBitAFirst) {
    Net t({"D(0)", "D(1)", "D(2)", "D(3)", "CLK"});
    EXPECT_EQ(t.define("D(3:0)"), 1);
    EXPECT_EQ(t.list(), "3 D\nD(3)\nD(2)\nD(1)\nD(0)\n");
    resdisplay_free(t.d);
    EXPECT_EQ(t.define("d(0-3)"), 1);
    EXPECT_EQ(t.list(), "3 D\nD(0)\nD(1)\nD(2)\nD(3)\n");
    // Already shown; a single bit; a bit the network lacks; wider than the network.
    EXPECT_EQ(t.define("D(1:2)"), 0);
    EXPECT_EQ(t.dialogue.said, "D already a testpoint\n");
    resdisplay_free(t.d);
    t.dialogue.said.clear();
    EXPECT_EQ(t.define("D(2:2)"), 0);
    EXPECT_EQ(t.define("D(2:4)"), 0);
    EXPECT_EQ(t.define("D(0:1000000000)"), 0);
    EXPECT_EQ(t.dialogue.said,
              "No one bit busses, define it as an ordinary testpoint\nD(4) not found\nD: a bus has 1 to 5 bits\n");
    EXPECT_EQ(resdisplay_testpoint_count(t.d), 0);
}

TEST(ResSelect, ACountedBusTakesItsBitsFromTheAnswer) {
    Net t({"X", "Y", "Z"});
    EXPECT_EQ(t.define("B(2), X, Y"), 1);
    EXPECT_EQ(t.list(), "1 B\nX\nY\n");
    resdisplay_free(t.d);
    // The answer ends before the last bit; a bit that is no signal; a zero or huge width.
    EXPECT_EQ(t.define("B(2), X"), 0);
    EXPECT_EQ(t.define("B(2), X, Q"), 0);
    EXPECT_EQ(t.define("B(0), X"), 0);
    EXPECT_EQ(t.define("B(4000000000), X"), 0);
    EXPECT_EQ(resdisplay_testpoint_count(t.d), 0);
    // "(*" and digits: the '*' read as 0.
    EXPECT_EQ(t.define("C(*2), Z, X"), 1);
    EXPECT_EQ(t.list(), "1 C\nZ\nX\n");
}

// "*" replaces the signals defined by name with every driven signal but VCC and GND;
// buses stay.
TEST(ResSelect, StarShowsEveryDrivenSignal) {
    Net t({"VCC", "A", "B", "GND", "FREE", "C"}, {"FREE"});
    EXPECT_EQ(t.define("C"), 1);
    EXPECT_EQ(t.define("P(2), A, B"), 1);
    EXPECT_EQ(t.define("*"), 1);
    EXPECT_EQ(t.list(), "1 P\nA\nB\n0 A\n0 B\n0 C\n");
}

TEST(ResSelect, NamesAlreadyShownOrUnknown) {
    Net t({"A"});
    EXPECT_EQ(t.define("A"), 1);
    EXPECT_EQ(t.define("A"), 0);
    EXPECT_EQ(t.define("NOPE"), 0);
    EXPECT_EQ(t.define("U9.Y"), 0);
    EXPECT_EQ(t.dialogue.said, "A is already a testpoint\nNOPE not found\nU9.Y not found\n");
}

// The demo network: U1's output Y as a component-pin testpoint; its input A is none.
TEST(ResSelect, ComponentOutputs) {
    Demo t;
    ResDisplay& disp = t.disp;
    Dialogue& d = t.d;
    EXPECT_EQ(res_define_testpoints("U1.Y", nullptr), 1);
    EXPECT_EQ(res_define_testpoints("U1.Y", nullptr), 0);
    EXPECT_EQ(res_define_testpoints("U1.A", nullptr), 0);
    EXPECT_EQ(d.said, "U1.Y is already a testpoint\nU1.A is not an output\n");
    ResTestpoint* tp = resdisplay_find(disp, "U1.Y");
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->component, 1);
    EXPECT_EQ(tp->pin, 1);
}

// A 4-bit bus is stored as "3" and its name with the bits from bit 3 down; a component
// output goes through the definition from names when read back, so it is kept.
TEST(ResTestpointFile, StoreAndReadBack) {
    Demo t;
    ResDisplay& disp = t.disp;
    Dialogue& d = t.d;
    const ResultNetwork& net = t.net;
    ResNames n = resnames_of("Q(4), Y, N1, B, A");
    std::string name;
    char end = 0;
    ASSERT_TRUE(resnames_next(n, &name, &end));
    ASSERT_EQ(resselect_define(disp, net, name, nullptr, &n, RES_TP_REPORT), 1);
    ASSERT_EQ(res_define_testpoints("A", nullptr), 1);
    ASSERT_EQ(res_define_testpoints("U1.Y", nullptr), 1);
    const std::string file = "TESTPOINTS\n3 Q\nY\nN1\nB\nA\n0 A\n0 U1.Y\n";
    EXPECT_EQ(restp_file_text(disp), file);
    resdisplay_free(disp);

    d.said.clear();
    restp_read_lines(text_split_lines(file), 1, net, disp, RES_TP_REPORT);
    EXPECT_EQ(restp_file_text(disp), file);
    EXPECT_EQ(d.said, "");
    // Read again: every entry is there already and is reported.
    restp_read_lines(text_split_lines(file), 1, net, disp, RES_TP_REPORT);
    EXPECT_EQ(d.said, "Q already a testpoint\nA is already a testpoint\nU1.Y is already a testpoint\n");
    EXPECT_EQ(restp_file_text(disp), file);
}

// Lines that do not fit: a bus wider than the network (its bit lines read as no entries),
// a negative width, a missing bit, a name the network lacks. Quietly for the design's file,
// reported for Read testpoint.
TEST(ResTestpointFile, EntriesThatDoNotFit) {
    Demo t;
    ResDisplay& disp = t.disp;
    Dialogue& d = t.d;
    const ResultNetwork& net = t.net;
    const std::string file = "TESTPOINTS\n1000000000 HUGE\nA\nB\n-1 NEG\n1 HALF\nA\nGONE\n0 GONE\n0 Y\n";
    d.said.clear();
    restp_read_lines(text_split_lines(file), 1, net, disp, RES_TP_QUIET);
    EXPECT_EQ(restp_file_text(disp), "TESTPOINTS\n0 Y\n");
    EXPECT_EQ(d.said, "");
    resdisplay_free(disp);
    restp_read_lines(text_split_lines(file), 1, net, disp, RES_TP_REPORT);
    EXPECT_EQ(d.said, "GONE not found\nGONE not found\n");

    // The design's "demo.ntp", as the schematic writes it, is read at set-up.
    resdisplay_free(disp);
    t.s.write("demo.ntp", "TESTPOINTS\r\n0 B\r\n0 NOPE\r\n1 BA\r\nB\r\nA\r\n");
    d.said.clear();
    res_load_design_testpoints();
    EXPECT_EQ(restp_file_text(disp), "TESTPOINTS\n0 B\n1 BA\nB\nA\n");
    EXPECT_EQ(d.said, "");
}

// ---- The stimuli table --------------------------------------------------------------------

const char* const kStamp = "1991-10-08,13:53:39";

// Two signals with transitions at 10.4 ns and 10.2 ns give one line for 10 ns with both new
// values; a signal without transitions shows the same character on every line.
TEST(ResExport, OneLinePerRoundedTime) {
    std::vector<ResExportSignal> s = {
        {"P", RES_LOW, {{10.4, RES_HIGH}, {30.0, RES_LOW}}},
        {"Q", RES_HIGH, {{10.2, RES_Z}}},
        {"R", RES_X, {}},
    };
    EXPECT_EQ(resexport_table(s, 100, kStamp),
              "/* LAST ACCESS: 1991-10-08,13:53:39       Kelvaroun 1.1\r\nCVT\r\n/*\r\n/*\r\n/*\r\n"
              "/* 1 = P\r\n/* 2 = Q\r\n/* 3 = R\r\n/*         000\r\n/* Time    123\r\n\r\n"
              "       10: 1ZX\r\n"
              "       30: 0ZX\r\n"
              "CVT END\r\n");
}

TEST(ResExport, TwelveSignalsNumberTheirColumns) {
    std::vector<ResExportSignal> s;
    for (int i = 1; i <= 12; ++i) s.push_back({"S" + std::to_string(i), RES_LOW, {}});
    std::string table = resexport_table(s, 100, kStamp);
    EXPECT_NE(table.find("/* 12 = S12\r\n/*         000000000111\r\n/* Time    123456789012\r\n\r\nCVT END\r\n"),
              std::string::npos)
        << table;
}

TEST(ResExport, TimesBeyondNineDigitsAreRefused) {
    std::vector<ResExportSignal> fits = {{"P", RES_LOW, {{999999999.4, RES_HIGH}}}};
    EXPECT_NE(resexport_table(fits, 2e9, kStamp).find("999999999: 1\r\n"), std::string::npos);
    std::vector<ResExportSignal> beyond = {{"P", RES_LOW, {{999999999.5, RES_HIGH}}}};
    EXPECT_EQ(resexport_table(beyond, 2e9, kStamp), "");
}

// The demo's A, Y and B over 0 .. 1000 ns, worked out by hand from the records; the loaded
// transitions stay as they were.
TEST(ResExport, TheDemoResult) {
    Demo t;
    ResDisplay& disp = t.disp;
    for (const char* n : {"A", "Y", "B"}) ASSERT_EQ(res_define_testpoints(n, nullptr), 1);
    // A bus is no exported signal.
    ResNames more = resnames_of("BA(2), B, A");
    std::string name;
    char end = 0;
    ASSERT_TRUE(resnames_next(more, &name, &end));
    ASSERT_EQ(resselect_define(disp, res_analysis().net, name, nullptr, &more, RES_TP_REPORT), 1);
    const double w[2] = {0, 1000};
    ASSERT_TRUE(reswave_load(res_analysis().file, res_analysis().run, disp, w, res_index()));
    const std::string want =
        "/* LAST ACCESS: 1991-10-08,13:53:39       Kelvaroun 1.1\r\nCVT\r\n/*\r\n/*\r\n/*\r\n"
        "/* 1 = A\r\n/* 2 = Y\r\n/* 3 = B\r\n/*         000\r\n/* Time    123\r\n\r\n"
        "        1: 0X0\r\n"
        "       20: 000\r\n"
        "      101: 100\r\n"
        "      151: 101\r\n"
        "      171: 111\r\n"
        "CVT END\r\n";
    EXPECT_EQ(resexport_table(resexport_signals(disp), disp.shown[1], kStamp), want);
    EXPECT_EQ(resexport_table(resexport_signals(disp), disp.shown[1], kStamp), want);
    const ResWave* last = ring_last_as<ResWave>(resdisplay_find(disp, "A")->waves);
    EXPECT_EQ(last->time, 100.5);
}

// ---- Fault coverage -------------------------------------------------------------------------

struct Coverage {
    int32_t total, visible;
    std::vector<ResCoveragePoint> curve;
    std::vector<std::string> invisible;
};

Coverage cover(const Scratch& s) {
    Dialogue d;
    Coverage out{};
    EXPECT_EQ(res_load_result("demo"), RES_LOADED) << d.said;
    ResultAnalysis& a = res_analysis();
    if (!a.loaded) return out;
    ResCoverage c = rescover_compute(a.file, a.run, a.net);
    out.total = c.total;
    out.visible = c.visible;
    out.curve = c.curve;
    for (int32_t e : c.invisible) out.invisible.push_back(resnet_signal(a.net, e)->name);
    res_unload();
    (void)s;
    return out;
}

void expect_curve(const std::vector<ResCoveragePoint>& got, const std::vector<ResCoveragePoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_DOUBLE_EQ(got[k].time, want[k].time) << k;
        EXPECT_DOUBLE_EQ(got[k].percent, want[k].percent) << k;
    }
}

// The clean transitions of the demo: the stimuli's rises of A (100 ns) and B (150 ns), U1's
// fall onto N1 (160.5 ns) and U2's rise onto Y (170.3 ns).
TEST(ResCoverage, TheDemoResult) {
    Scratch s;
    Coverage c = cover(s);
    EXPECT_EQ(c.total, 4);
    EXPECT_EQ(c.visible, 4);
    expect_curve(c.curve, {{100, 25}, {150, 50}, {160.5, 75}, {170.3, 100}});
    EXPECT_TRUE(c.invisible.empty());
}

// Record text with one column changed (columns count from 1).
std::string column(const std::string& sir, int record, size_t col, char c) {
    std::string r = restest::text_record(sir, record);
    r[col - 1] = c;
    return restest::with_record(sir, record, r);
}

// U1's and N1's falls made 1 -> X: U2's rise at 170.3 ns makes N1 visible through its causes
// (records 18 and 17), Y and N1 at once.
TEST(ResCoverage, CausesAreFollowedBack) {
    Scratch s;
    std::string sir = s.read("demo.sir");
    sir = column(sir, 17, 44, '2');
    sir = column(sir, 18, 44, '2');
    s.write("demo.sir", sir);
    Coverage c = cover(s);
    EXPECT_EQ(c.visible, 4);
    expect_curve(c.curve, {{100, 25}, {150, 50}, {170.3, 100}});
}

// A damaged file whose back references loop (17 names itself, 13 names the later 15) or
// point into the header ends each walk; nothing is counted twice.
TEST(ResCoverage, LoopsOfBackReferencesEnd) {
    Scratch s;
    std::string sir = s.read("demo.sir");
    sir = column(sir, 17, 44, '2');
    sir = column(sir, 18, 44, '2');
    sir = column(sir, 17, 7, '7');    // cause 16 -> 17
    sir = column(sir, 13, 6, '1');    // cause 0 -> 10
    sir = column(sir, 13, 7, '5');    // ... -> 15
    sir = column(sir, 14, 7, '3');    // cause 0 -> 3, a header record
    s.write("demo.sir", sir);
    Coverage c = cover(s);
    EXPECT_EQ(c.total, 4);
    EXPECT_EQ(c.visible, 4);
    expect_curve(c.curve, {{100, 25}, {150, 50}, {170.3, 100}});
}

// Without clean transitions of A and B: U1's fall at 160.5 ns makes N1 visible and, through
// its cause (B's record 16 and the stimuli's 14), B; A stays invisible. VCC and GND are not
// counted.
TEST(ResCoverage, InvisibleConnectionsAndSupplies) {
    Scratch s;
    std::string sir = s.read("demo.sir");
    sir = column(sir, 13, 44, '2');
    sir = column(sir, 14, 44, '2');
    sir = column(sir, 15, 45, '2');
    sir = column(sir, 16, 45, '2');
    s.write("demo.sir", sir);
    Coverage c = cover(s);
    EXPECT_EQ(c.visible, 3);
    expect_curve(c.curve, {{160.5, 50}, {170.3, 75}});
    EXPECT_EQ(c.invisible, (std::vector<std::string>{"A"}));
    ResSignal vcc, a;
    vcc.name = "VCC";
    a.name = "A";
    EXPECT_FALSE(rescover_counted(vcc));
    EXPECT_TRUE(rescover_counted(a));
    EXPECT_DOUBLE_EQ(rescover_percent(0, 0), 100.0);
    EXPECT_DOUBLE_EQ(rescover_percent(1, 3), 100.0 / 3);
}

}  // namespace
