// The design-library loader: designs read and flattened, checked against lists worked out
// by hand; damaged libraries report in order and load the rest.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/elog.h"
#include "base/mem.h"
#include "pcb/netlist/dlib.h"
#include "libbuild.h"
#include "testutil/testutil.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_reports;
std::string g_shown;
void capture_report(const char* t) { g_reports.push_back(t); }
void capture_show(const char* t) { g_shown += t; }

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("CAE_CLOCK", "1991-10-08,13:53:39", 1);
        g_reports.clear();
        g_shown.clear();
        net.show = capture_show;
        net.report = capture_report;
    }
    void TearDown() override { dlib_free_netlist(net); }
    testutil::TempDir dir{true};
    DesignNetlist net;
};

std::string pcb_of(const DlibComponentType* t) {
    std::string out;
    for (DlibPcbParameter* p = ring_first_as<DlibPcbParameter>(t->pcb_parameters); p;
         p = ring_first_as<DlibPcbParameter>(p))
        out += p->name + "=" + p->value + ";";
    return out;
}

DlibComponentType* type_named(DesignNetlist& net, const std::string& name) {
    auto it = net.types_by_name.find(name);
    return it == net.types_by_name.end() ? nullptr : it->second;
}

LibPinRef pin(int component, int part, int number) { return LibPinRef{component, part, number}; }

}  // namespace

// The library of the writer's golden test: U2 (NAND2), R1 (RES) and M1 (the macro MUX,
// whose U1 is a NAND2 between the macro's pins IN and OUT). CLK reaches IN from outside,
// so M1>U1's input lies on CLK; nothing outside meets OUT, which comes up as M1>OUT. DBUS
// is a bus whose pins have no members: no net.
TEST_F(LoaderTest, WriterGoldenLibraryFlattensToTheHandWorkedList) {
    fs::copy(testutil::fixture("schematic/board"), ".", fs::copy_options::recursive);
    net.parameter_reader = dlib_read_pcb_parameters;
    ASSERT_EQ(dlib_load_design("board", net), DLIB_OK);
    EXPECT_EQ(g_shown, "\nLoading board (OK)\n");
    EXPECT_EQ(g_reports, std::vector<std::string>{"\nTVK801 No PCB parameters for MUX (M1) in library board"});
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"U2 NAND2", "R1 RES", "M1>U1 NAND2"}));
    EXPECT_EQ(signals_of(net.current_level), (std::vector<std::string>{
                                                 "CLK ' ': U2/1/A(-1) M1>U1/1/A(-1)",
                                                 "N1 ' ': U2/1/Y(2) R1/1/1(1)",
                                                 "M1>OUT ' ': M1>U1/1/Y(2)",
                                             }));
    DlibPart* r1 = dlib_find_part("R1", net.parts);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->user_key, "!I]<BH");
    ASSERT_EQ(r1->values.size(), 1u);
    EXPECT_EQ(r1->values[0].values, std::vector<std::string>{"10K"});
    EXPECT_EQ(pcb_of(type_named(net, "NAND2")), "PACKAGE=DIL14;");
    EXPECT_EQ(pcb_of(type_named(net, "RES")), "PACKAGE=AX400;");
    // RES's func part was written with negated counts: its two pins read back, counts 0.
    DlibComponentType* res = type_named(net, "RES");
    ASSERT_EQ(res->parts.size(), 1u);
    EXPECT_EQ(res->parts[0].pins, (std::vector<int32_t>{0, 1}));
    // The design library is the current one; only the root and MUX have levels.
    EXPECT_EQ(net.current_library->name, "board");
    EXPECT_EQ(ring_count(net.levels), 2);
}

// A macro used twice with supply nets inside: boundary nets take the parent's name, VCC
// joins the root's VCC, GND (not at the root) comes up under its own name and joins the
// second copy's GND there, and the internal net N is named per instance.
TEST_F(LoaderTest, MacroUsedTwiceJoinsBoundaryAndSupplyNets) {
    LibMacEntry cell;
    cell.components = {test_component("X1", "G"), test_component("X2", "G")};
    cell.signals = {test_signal("IN", {pin(0, 1, -1), pin(1, 1, -1)}), test_signal("VCC", {pin(1, 1, -2)}),
                    test_signal("N", {pin(1, 1, 1), pin(2, 1, -1)}), test_signal("GND", {pin(2, 1, -2)}),
                    test_signal("OUT", {pin(2, 1, 1), pin(0, 1, 1)})};
    LibMacEntry root;
    root.components = {test_component("C1", "CELL"), test_component("C2", "CELL"), test_component("U1", "G")};
    root.signals = {test_signal("A", {pin(1, 1, -1), pin(3, 1, 1)}), test_signal("MID", {pin(1, 1, 1), pin(2, 1, -1)}),
                    test_signal("Y", {pin(2, 1, 1), pin(3, 1, -1)}), test_signal("VCC", {pin(3, 1, -2)})};
    write_test_library("twice", {test_root(root), test_type("G", {{-1, "A"}, {-2, "B"}, {1, "Y"}}),
                                 test_macro("CELL", {{-1, "IN"}, {1, "OUT"}}, cell)});
    ASSERT_EQ(dlib_load_design("twice", net), DLIB_OK);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    EXPECT_EQ(parts_of(net.parts),
              (std::vector<std::string>{"U1 G", "C1>X1 G", "C1>X2 G", "C2>X1 G", "C2>X2 G"}));
    EXPECT_EQ(signals_of(net.current_level), (std::vector<std::string>{
                                                 "A ' ': U1/1/Y(1) C1>X1/1/A(-1)",
                                                 "MID ' ': C1>X2/1/Y(1) C2>X1/1/A(-1)",
                                                 "Y ' ': U1/1/A(-1) C2>X2/1/Y(1)",
                                                 "VCC '+': U1/1/B(-2) C1>X1/1/B(-2) C2>X1/1/B(-2)",
                                                 "C1>N ' ': C1>X1/1/Y(1) C1>X2/1/A(-1)",
                                                 "GND 'Z': C1>X2/1/B(-2) C2>X2/1/B(-2)",
                                                 "C2>N ' ': C2>X1/1/Y(1) C2>X2/1/A(-1)",
                                             }));
    DlibSignal* gnd = dlib_find_signal("GND", net.current_level->signals);
    ASSERT_NE(gnd, nullptr);
    EXPECT_EQ(gnd->flags & DLIB_SIGNAL_SUPPLY, DLIB_SIGNAL_SUPPLY);
    // The definition stays as read, for the next instance.
    EXPECT_EQ(parts_of(type_named(net, "CELL")->definition->parts), (std::vector<std::string>{"X1 G", "X2 G"}));
}

// Two parent nets that one inner net joins become one net under the first parent's name;
// a parent net reaching only an unconnected inner pin goes.
TEST_F(LoaderTest, InnerNetAcrossTwoMacroPinsMergesTheParentNets) {
    LibMacEntry wire;
    wire.components = {test_component("X1", "G")};
    wire.signals = {test_signal("T", {pin(0, 1, -1), pin(0, 1, 1), pin(1, 1, -1)})};
    LibMacEntry root;
    root.components = {test_component("W1", "WIRE"), test_component("U1", "G"), test_component("U2", "G")};
    root.signals = {test_signal("P", {pin(2, 1, 1), pin(1, 1, -1)}), test_signal("Q", {pin(1, 1, 1), pin(3, 1, -1)}),
                    test_signal("R", {pin(1, 1, -2)})};
    write_test_library("merge", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}}),
                                 test_macro("WIRE", {{-1, "I"}, {-2, "J"}, {1, "O"}}, wire)});
    ASSERT_EQ(dlib_load_design("merge", net), DLIB_OK);
    EXPECT_EQ(signals_of(net.current_level),
              std::vector<std::string>{"P ' ': U1/1/Y(1) U2/1/A(-1) W1>X1/1/A(-1)"});
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"U1 G", "U2 G", "W1>X1 G"}));
}

// Every kind of damage in one root level, reported in reading order; the rest loads.
TEST_F(LoaderTest, DamagedLibraryReportsInOrderAndLoadsTheRest) {
    LibMacEntry root;
    root.components = {test_component("U1", "G"), test_component("U2", "G"), test_component("U3", "NOPE"),
                       test_component("U4", "G"), test_component("U5", "NOPIN")};
    root.signals = {test_signal("S1", {pin(7, 1, -1), pin(1, 1, -1)}),
                    test_signal("S2", {pin(1, 2, -1), pin(2, 1, -1)}),
                    test_signal("S3", {pin(2, 1, 5), pin(4, 1, 1)}),
                    test_signal("S4", {pin(3, 1, -1)}),
                    test_signal("S5", {pin(0, 1, -1), pin(5, 1, 1)}),
                    test_signal("S6", {pin(1, 1, 1), pin(2, 1, 1)})};
    TestType nopin;
    nopin.name = "NOPIN";
    write_test_library("dmg", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}}), nopin});
    ASSERT_EQ(dlib_load_design("dmg", net), DLIB_OK);
    EXPECT_EQ(g_reports, (std::vector<std::string>{
                             "TVK025 No PIN parameters for NOPE in library dmg",
                             "TVK025 No PIN parameters for NOPIN in library dmg",
                             "TVK037  Bad component index, 7. (0-5), con=S1\n",
                             "\nTVK033 Signal: S1. Connection to 7, part = 1 removed",
                             "TVK038  Illegal func. part reference, 2. Component = U1\n",
                             "\nTVK033 Signal: S2. Connection to U1, part = 2 removed",
                             "\nTVK027 Pin mismatch. Component = U2 Part = 1 Index = 5 Con. = S3",
                             "\nTVK033 Signal: S3. Connection to U2, part = 1 removed",
                             "\nTVK033 Signal: S4. Connection to U3, part = 1 removed",
                             "TVK037  Bad component index, 0. (0-5), con=S5\n",
                             "\nTVK033 Signal: S5. Connection to 0, part = 1 removed",
                             "TVK038  Illegal func. part reference, 1. Component = U5\n",
                             "\nTVK033 Signal: S5. Connection to U5, part = 1 removed",
                         }));
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"U1 G", "U2 G", "U4 G", "U5 NOPIN"}));
    EXPECT_EQ(signals_of(net.current_level), (std::vector<std::string>{
                                                 "S1 ' ': U1/1/A(-1)",
                                                 "S2 ' ': U2/1/A(-1)",
                                                 "S3 ' ': U4/1/Y(1)",
                                                 "S6 ' ': U1/1/Y(1) U2/1/Y(1)",
                                             }));
}

// Macros that contain each other: the inner instance of the cycle is reported and dropped,
// the rest of both levels loads. A type with a level is entered only through its ".mac"
// key: G has none and stays a part.
TEST_F(LoaderTest, MacroCycleIsReportedAndTheRestLoads) {
    LibMacEntry a, b, root;
    a.components = {test_component("G1", "G"), test_component("B1", "B")};
    a.signals = {test_signal("I", {pin(0, 1, -1), pin(1, 1, -1), pin(2, 1, -1)})};
    b.components = {test_component("G2", "G"), test_component("A2", "A")};
    b.signals = {test_signal("I", {pin(0, 1, -1), pin(1, 1, -1), pin(2, 1, -1)})};
    root.components = {test_component("A1", "A")};
    root.signals = {test_signal("IN", {pin(1, 1, -1)})};
    write_test_library("cycle", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}}),
                                 test_macro("A", {{-1, "I"}}, a), test_macro("B", {{-1, "I"}}, b)});
    ASSERT_EQ(dlib_load_design("cycle", net), DLIB_OK);
    EXPECT_EQ(g_reports,
              std::vector<std::string>{"\nTVK803 Macro A is used inside itself: A1>B1>A2 not expanded."});
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"A1>G1 G", "A1>B1>G2 G"}));
    EXPECT_EQ(signals_of(net.current_level),
              std::vector<std::string>{"IN ' ': A1>G1/1/A(-1) A1>B1>G2/1/A(-1)"});
}

// A macro type whose level has no components is a symbol of its own (the writer marks it
// "SYMBOL"): its instance is a part like any other and keeps its pins on their nets.
TEST_F(LoaderTest, SymbolTypeStaysAPart) {
    LibMacEntry empty, root;
    root.components = {test_component("J1", "SYM"), test_component("U1", "G")};
    root.signals = {test_signal("IN", {pin(1, 1, 1), pin(2, 1, -1)}), test_signal("RET", {pin(1, 1, 2)})};
    TestType sym = test_macro("SYM", {{1, "P"}, {2, "Q"}}, empty);
    sym.special = "SYMBOL";
    write_test_library("sym", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}}), sym});
    ASSERT_EQ(dlib_load_design("sym", net), DLIB_OK);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"J1 SYM", "U1 G"}));
    EXPECT_EQ(signals_of(net.current_level),
              (std::vector<std::string>{"IN ' ': J1/1/P(1) U1/1/A(-1)", "RET ' ': J1/1/Q(2)"}));
}

// The design itself placed inside one of its macros is a cycle like any other: reported
// and dropped, not kept as a part of the root type.
TEST_F(LoaderTest, RootPlacedInsideAMacroIsACycle) {
    LibMacEntry m, root;
    m.components = {test_component("G1", "G"), test_component("R", LIB_ROOT_TYPE)};
    m.signals = {test_signal("I", {pin(0, 1, -1), pin(1, 1, -1)})};
    root.components = {test_component("M1", "M")};
    root.signals = {test_signal("IN", {pin(1, 1, -1)})};
    write_test_library("self", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}}),
                                test_macro("M", {{-1, "I"}}, m)});
    ASSERT_EQ(dlib_load_design("self", net), DLIB_OK);
    EXPECT_EQ(g_reports, std::vector<std::string>{
                             "\nTVK803 Macro *#*ROOT*#* is used inside itself: M1>R not expanded."});
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"M1>G1 G"}));
    EXPECT_EQ(signals_of(net.current_level), std::vector<std::string>{"IN ' ': M1>G1/1/A(-1)"});
}

TEST_F(LoaderTest, MissingOrForeignLibraryIsRefusedAndForgotten) {
    EXPECT_EQ(dlib_load_design("none", net), DLIB_FAILED);
    EXPECT_EQ(g_shown, "\nCan't open library");
    EXPECT_TRUE(ring_is_empty(net.libraries));

    g_shown.clear();
    write_test_library("plain", {test_type("G", {{-1, "A"}, {1, "Y"}})});
    EXPECT_EQ(dlib_load_design("plain", net), DLIB_FAILED);
    EXPECT_EQ(g_shown, "\nplain is not a design library.");
    EXPECT_TRUE(ring_is_empty(net.libraries));
    EXPECT_TRUE(g_reports.empty());
}

// The seventh file is a setting: the checker's ".dim" in place of ".pcs".
TEST_F(LoaderTest, SeventhFileFollowsTheSetting) {
    net.seventh = ".dim";
    dlib_init(net);
    LibraryFiles* l = dlib_new_library(net, "board");
    EXPECT_EQ(l->file_names[LIB_PCS], "board.dim");
    EXPECT_EQ(l->file_names[LIB_SPC], "board.spc");
}

TEST_F(LoaderTest, PhasingErrorIsReportedWhenTheOpenCountIsOff) {
    dlib_init(net);
    LibraryFiles* l = dlib_new_library(net, "x");
    l->flags = 0xC2;   // two files counted, none open
    dlib_close_library_files(net, l);
    EXPECT_EQ(g_reports, std::vector<std::string>{"TVK003 Phasing error in library x"});
    EXPECT_EQ(l->flags, 0xC0);   // the upper bits are kept
}

TEST(LoaderNames, SupplyClassesOfSignalNames) {
    const struct {
        const char* name;
        char expected;
    } cases[] = {{"GND", 'Z'}, {"ZERO-REF", 'Z'}, {"VSS", 'Z'}, {"VCC", '+'}, {"+5", '+'}, {"+5V", '+'},
                 {"VDD", '+'}, {"-5", '-'},       {"-5V", '-'}, {"CLK", ' '}, {"gnd", ' '}, {"0V", ' '}};
    for (const auto& c : cases) EXPECT_EQ(dlib_supply_class(c.name), c.expected) << c.name;
}

TEST(LoaderNames, DateTextOfPackedDates) {
    // 1991-10-08: (11 << 9) | (10 << 5) | 8.
    EXPECT_EQ(dlib_date_text(5960), "08-Oct-91");
    EXPECT_EQ(dlib_date_text(33), "01-Jan-80");
    EXPECT_EQ(dlib_date_text(32), "");
    EXPECT_EQ(dlib_date_text(0), "");
}

TEST(LoaderNames, FindFirstByNameWithAbsentText) {
    DesignNetlist net;
    dlib_init(net);
    RingNode* signals = ring_new();
    for (const char* n : {"A", "", "A"}) {
        DlibSignal* s = mem_new<DlibSignal>();
        s->name = n;
        s->connections = ring_new();
        ring_insert_before(s, signals);
    }
    EXPECT_EQ(dlib_find_signal("A", signals), ring_first_as<DlibSignal>(signals));
    EXPECT_EQ(dlib_find_signal(nullptr, signals), ring_first_as<DlibSignal>(ring_first(signals)));
    EXPECT_EQ(dlib_find_signal("B", signals), nullptr);
    ring_for_each<DlibSignal>(signals, [](DlibSignal* s) {
        ring_unlink(s);
        mem_dispose(s->connections);
        mem_delete(s);
    });
    mem_dispose(signals);
    dlib_free_netlist(net);
}

// When the system refuses an open, the files of the other libraries are closed and the
// open is tried again; with nothing left to close the loader gives up with its message.
TEST_F(LoaderTest, TooManyFilesClosesOtherLibrariesThenGivesUp) {
    write_test_library("one", {test_type("G", {{-1, "A"}, {1, "Y"}})});
    write_test_library("two", {test_type("G", {{-1, "A"}, {1, "Y"}})});
    dlib_init(net);
    LibraryFiles* one = dlib_new_library(net, "one");
    LibraryFiles* two = dlib_new_library(net, "two");
    ASSERT_EQ(dlib_open_library_file(net, one, LIB_LIB), DLIB_OK);
    ASSERT_EQ(one->flags & DLIB_OPEN_MASK, 1);
    // No descriptor is free below the limit.
    int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    struct rlimit old_limit;
    getrlimit(RLIMIT_NOFILE, &old_limit);
    struct rlimit low = old_limit;
    low.rlim_cur = static_cast<rlim_t>(lowest);
    setrlimit(RLIMIT_NOFILE, &low);
    int r = dlib_open_library_file(net, two, LIB_LIB);
    setrlimit(RLIMIT_NOFILE, &old_limit);
    EXPECT_EQ(r, DLIB_FAILED);
    EXPECT_EQ(one->images[LIB_LIB], nullptr);
    EXPECT_EQ(one->flags & DLIB_OPEN_MASK, 0);
    EXPECT_EQ(g_reports, std::vector<std::string>{"\nToo many files. Can't open two.lib."});
    // With descriptors again the open succeeds.
    EXPECT_EQ(dlib_open_library_file(net, two, LIB_LIB), DLIB_OK);
}

// A file that is no record file (a line longer than 80 columns) is reported by name; the
// levels it should hold are missing and the design loads empty.
TEST_F(LoaderTest, FileWithOverlongRecordIsReported) {
    LibMacEntry root;
    root.components = {test_component("U1", "G")};
    write_test_library("long", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}})});
    std::string mac = testutil::read_file("long.mac");
    testutil::write_file("long.mac", mac.substr(0, 82) + std::string(81, 'X') + "\r\n" + mac.substr(82));
    ASSERT_EQ(dlib_load_design("long", net), DLIB_OK);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"\nlong.mac: record 2 is longer than 80",
                                                   "\nTVK031  Missing netlist for macro *#*ROOT*#* in long"}));
    EXPECT_TRUE(ring_is_empty(net.parts));
}

// The network compiler's wording of the same faults: a type missing from the ".lib"
// (TVK019, naming the file), an entry that does not read (TVK026), a type without pins
// (TVK224) and a pin mismatch without the kind word.
TEST_F(LoaderTest, NetworkStyleWordsTheLoadMessagesItsOwnWay) {
    LibMacEntry root;
    root.components = {test_component("U1", "G"), test_component("U2", "NOPE"), test_component("U3", "NOPIN"),
                       test_component("U4", "BAD")};
    root.signals = {test_signal("S", {pin(1, 1, 5), pin(1, 1, 1)})};
    TestType nopin, bad;
    nopin.name = "NOPIN";
    bad.name = "BAD";
    write_test_library("net", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}}), nopin, bad});
    // The data record of BAD's ".lib" entry loses its alias count.
    std::string lib = testutil::read_file("net.lib");
    size_t at = lib.find("%BAD ");
    ASSERT_NE(at, std::string::npos);
    size_t data = lib.find("\r\n", at) + 2;
    std::string broken = "<unspec> # # X";
    broken.resize(80, ' ');
    lib.replace(data, 80, broken);
    testutil::write_file("net.lib", lib);
    net.style = DLIB_NETWORK;
    ASSERT_EQ(dlib_load_design("net", net), DLIB_OK);
    EXPECT_EQ(g_reports, (std::vector<std::string>{
                             "TVK019 WARNING, can't find any match for NOPE in library file net.lib",
                             "TVK224 No PIN parameters for NOPIN in library net",
                             "TVK026 WARNING, can't find BAD",
                             "TVK027 Pin mismatch. Component = U1 Part = 1 Index = 5 Con. = S",
                             "\nTVK033 Signal: S. Connection to U1, part = 1 removed",
                         }));
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"U1 G", "U3 NOPIN"}));
}

namespace {
std::vector<std::string> g_levels;
int g_tag = 0;
void tag_level(DesignNetlist&, DlibLevel* level) {
    g_levels.push_back(level->type->name);
    for (DlibPart* p = ring_first_as<DlibPart>(level->parts); p; p = ring_first_as<DlibPart>(p)) p->client = &g_tag;
}
}  // namespace

// The level hook sees every level once as read; what it hangs on the parts reaches every
// flattened copy.
TEST_F(LoaderTest, LevelReaderSeesEachLevelAndItsDataReachesTheCopies) {
    LibMacEntry cell, root;
    cell.components = {test_component("X1", "G")};
    cell.signals = {test_signal("IN", {pin(0, 1, -1), pin(1, 1, -1)})};
    root.components = {test_component("C1", "CELL"), test_component("C2", "CELL")};
    root.signals = {test_signal("A", {pin(1, 1, -1), pin(2, 1, -1)})};
    write_test_library("hook", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}}),
                                test_macro("CELL", {{-1, "IN"}}, cell)});
    g_levels.clear();
    net.level_reader = tag_level;
    ASSERT_EQ(dlib_load_design("hook", net), DLIB_OK);
    EXPECT_EQ(g_levels, (std::vector<std::string>{LIB_ROOT_TYPE, "CELL"}));
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"C1>X1 G", "C2>X1 G"}));
    for (DlibPart* p = ring_first_as<DlibPart>(net.parts); p; p = ring_first_as<DlibPart>(p))
        EXPECT_EQ(p->client, &g_tag) << p->label;
}

// The checker's style: its load texts stand on lines of their own, and a connection to a
// func part the type lacks is a missing internal func. part.
TEST_F(LoaderTest, CheckerStyleWordsTheLoadTextsItsOwnWay) {
    net.style = DLIB_CHECKER;
    EXPECT_EQ(dlib_load_design("none", net), DLIB_FAILED);
    write_test_library("plain", {test_type("G", {{-1, "A"}, {1, "Y"}})});
    EXPECT_EQ(dlib_load_design("plain", net), DLIB_FAILED);
    LibMacEntry root;
    root.components = {test_component("U1", "G")};
    root.signals = {test_signal("S", {pin(1, 2, -1), pin(1, 1, 1)})};
    write_test_library("chk", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}})});
    ASSERT_EQ(dlib_load_design("chk", net), DLIB_OK);
    EXPECT_EQ(g_shown, "\nnone can't be opened.\n\nplain is not a design library.\nLoading chk (OK)\n");
    EXPECT_EQ(g_reports, (std::vector<std::string>{"TVK001 Missing internal func. part.",
                                                   "\nTVK033 Signal: S. Connection to U1, part = 2 removed"}));
}

namespace {
// Leaves the parts of type "_X" out of every instance but the first.
bool first_keeps_x(const DlibPart* part, bool first) { return first || part->type->name != "_X"; }
}  // namespace

// A part filter decides what each instance brings in; the first instance of a macro type
// is told so, and connections of parts left out go with them.
TEST_F(LoaderTest, PartFilterLeavesPartsOutOfFurtherInstances) {
    LibMacEntry cell, root;
    cell.components = {test_component("X1", "_X"), test_component("G1", "G")};
    cell.signals = {test_signal("IN", {pin(0, 1, -1), pin(1, 1, -1), pin(2, 1, -1)}),
                    test_signal("LOOSE", {pin(1, 1, 1)})};
    root.components = {test_component("C1", "CELL"), test_component("C2", "CELL"), test_component("C3", "CELL")};
    root.signals = {test_signal("A", {pin(1, 1, -1), pin(2, 1, -1), pin(3, 1, -1)})};
    write_test_library("keep", {test_root(root), test_type("G", {{-1, "A"}, {1, "Y"}}),
                                test_type("_X", {{-1, "A"}, {1, "Y"}}), test_macro("CELL", {{-1, "IN"}}, cell)});
    net.keep_part = first_keeps_x;
    ASSERT_EQ(dlib_load_design("keep", net), DLIB_OK);
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"C1>X1 _X", "C1>G1 G", "C2>G1 G", "C3>G1 G"}));
    EXPECT_EQ(signals_of(net.current_level), (std::vector<std::string>{
                                                 "A ' ': C1>X1/1/A(-1) C1>G1/1/A(-1) C2>G1/1/A(-1) C3>G1/1/A(-1)",
                                                 "C1>LOOSE ' ': C1>X1/1/Y(1)",
                                             }));
}
