// Back annotation, page dumps and testpoints on the demo design: renames through a temporary
// duplicate, missing components and pins, swaps that keep the bus pin lists right, the dump
// files, their sheet record and what they draw, and the testpoint file byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_ops.h"
#include "sch_support.h"
#include "graphics/gk.h"
#include "graphics/pfread.h"
#include "schematic/commands/busops.h"
#include "schematic/commands/netfiles.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "testutil/testutil.h"

namespace {

const std::string kMenuPick = "pick 980 400\n";

class NetFiles : public DemoOps {
protected:
    explicit NetFiles(const std::string& script = "") : DemoOps(script) {}
    void SetUp() override {
        DemoOps::SetUp();
        schtest::set_menu_view();
        schtest::set_answer_view();
    }
    bool said(const std::string& text) { return schtest::dialogue_shows(text, 16); }
    // True when the error log holds a message beginning with the text.
    bool logged(const std::string& text) {
        return testutil::file_exists("cae.err") && testutil::read_file("cae.err").find("\n" + text) != std::string::npos;
    }
    NetBackAnnotation apply(const std::string& irp) { return net_apply_back_annotation(irp_parse(irp), "demo.irp"); }
    static bool listed(const Signal* s, const PinInstance* pin) { return lists(s, pin); }
    void run(int item) {
        menu_state().current_item = &sch_menu_items()[item];
        sch_menu_items()[item].handler();
    }
};

TEST_F(NetFiles, ARenameChainExchangesTwoIdentitiesWithoutAWarning) {
    Component* ic1 = comp("IC1");
    Component* ic2 = comp("IC2");
    // The layout editor exchanged IC1 and IC2: IC1 became IC2 while IC2 still had that name,
    // then the old IC2 (the first of the two in the ring) became IC1. NOSUCH is missing.
    NetBackAnnotation done = apply(".REN_COM\n IC1 IC2\n IC2 IC1\n NOSUCH X9\n");
    EXPECT_EQ(ic1->identity, "IC2");
    EXPECT_EQ(ic2->identity, "IC1");
    EXPECT_EQ(done.renamed, 2);
    EXPECT_EQ(done.skipped, 1);
    EXPECT_TRUE(done.duplicated.empty());
    EXPECT_TRUE(logged("TVK039 Missing component NOSUCH, can't rename."));
    EXPECT_EQ(sch_program().design_state, SCH_DESIGN_MODIFIED);
    // A rename onto a name that stays taken is made, and reported once at the end.
    done = apply(".REN_COM\n R1 J1\n IC1 IC1\n");
    EXPECT_EQ(comp("R1"), nullptr);
    EXPECT_EQ(done.duplicated, std::vector<std::string>{"J1"});
    EXPECT_TRUE(logged("WARNING, J1 is the identity of more than one component."));
}

TEST_F(NetFiles, AMissingComponentSkipsItsPairsInsteadOfTakingThemForParts) {
    Component* ic1 = comp("IC1");
    std::string a = pin_of(ic1->placements[0], -1)->def->texts[0];
    std::string b = pin_of(ic1->placements[0], -2)->def->texts[0];
    Signal* in = signal("IN");
    NetBackAnnotation done = apply(".SWA_GAT\n NOSUCH IC1\n " + a + " " + b + "\n.SWA_PIN NOPE\n " + a + " " + b +
                                   "\n.SWA_PIN IC1\n NOPIN " + b + "\n");
    EXPECT_TRUE(logged("TVK040 Missing component NOSUCH, can't swap gates."));
    EXPECT_TRUE(logged("TVK042 Missing component NOPE, can't swap pins."));
    EXPECT_TRUE(logged("TVK043 No pin NOPIN on IC1."));
    EXPECT_FALSE(logged("TVK040 Missing component " + a));
    EXPECT_FALSE(logged("TVK042 Missing component " + a));
    EXPECT_EQ(done.skipped, 3);
    EXPECT_EQ(done.swapped, 0);
    EXPECT_EQ(pin_of(ic1->placements[0], -1)->signal, in);
}

TEST_F(NetFiles, ARefusedNameSkipsItsPairWithTheLine) {
    NetBackAnnotation done = apply(".REN_COM\n IC1 R%00322\n IC2 \"OPEN\n");
    EXPECT_NE(comp("IC1"), nullptr);
    EXPECT_NE(comp("IC2"), nullptr);
    EXPECT_EQ(done.skipped, 2);
    EXPECT_TRUE(logged("Bad name in line 2 of demo.irp."));
    EXPECT_TRUE(logged("Bad name in line 3 of demo.irp."));
}

// A control character in a name, raw or escaped, makes the name bad: the rename is skipped
// with its line, and no name with a NUL or a line end reaches the drawing.
TEST_F(NetFiles, ControlCharactersRawOrEscapedSkipTheirPairWithTheLine) {
    NetBackAnnotation done = apply(std::string(".REN_COM\n IC1 X") + '\0' + "Y\n IC2 A%0010B\n IC1 C%0127\n");
    EXPECT_NE(comp("IC1"), nullptr);
    EXPECT_NE(comp("IC2"), nullptr);
    EXPECT_EQ(done.skipped, 3);
    EXPECT_TRUE(logged("Bad name in line 2 of demo.irp."));
    EXPECT_TRUE(logged("Bad name in line 3 of demo.irp."));
    EXPECT_TRUE(logged("Bad name in line 4 of demo.irp."));
}

TEST_F(NetFiles, APinSwapMovesTheBusListToThePinThatTookThePlace) {
    Component* j1 = comp("J1");
    PinInstance* p1 = pin_of(j1->placements[0], 1);
    PinInstance* p3 = pin_of(j1->placements[0], 3);
    Signal* d0 = signal("D0");
    Signal* dbus = signal("DBUS");
    ASSERT_TRUE(listed(dbus, p1));
    ASSERT_EQ(p3->signal, nullptr);
    NetBackAnnotation done = apply(".SWA_PIN     J1\n " + p1->def->texts[0] + " " + p3->def->texts[0] + "\n");
    EXPECT_EQ(done.swapped, 1);
    EXPECT_EQ(p1->signal, nullptr);
    EXPECT_EQ(p3->signal, d0);
    EXPECT_TRUE(listed(d0, p3));
    EXPECT_FALSE(listed(d0, p1));
    EXPECT_TRUE(listed(dbus, p3));
    EXPECT_FALSE(listed(dbus, p1));
    EXPECT_EQ(scmd_bus_members(dbus).size(), 2u);
}

TEST_F(NetFiles, TwoPinsOfOneBusExchangeTheirPlaces) {
    Component* j1 = comp("J1");
    PinInstance* p1 = pin_of(j1->placements[0], 1);
    PinInstance* p2 = pin_of(j1->placements[0], 2);
    Signal* dbus = signal("DBUS");
    apply(".SWA_PIN J1\n " + p1->def->texts[0] + " " + p2->def->texts[0] + "\n");
    EXPECT_EQ(p1->signal, signal("D1"));
    EXPECT_EQ(p2->signal, signal("D0"));
    EXPECT_TRUE(listed(dbus, p1));
    EXPECT_TRUE(listed(dbus, p2));
    EXPECT_EQ(ring_count(dbus->pins), 2);
}

TEST_F(NetFiles, AGateSwapExchangesTheSignalsOfEachPair) {
    // IC1's two gates: the inputs -1 of part 1 (IN) and -4 of part 2 (D0).
    Component* ic1 = comp("IC1");
    PinInstance* a = pin_of(ic1->placements[0], -1);
    PinInstance* b = pin_of(ic1->placements[1], -4);
    Signal* in = signal("IN");
    Signal* d0 = signal("D0");
    NetBackAnnotation done = apply(".SWA_GAT\n            IC1                      IC1\n " + a->def->texts[0] + " " +
                                   b->def->texts[0] + "\n");
    EXPECT_EQ(done.swapped, 1);
    EXPECT_EQ(a->signal, d0);
    EXPECT_EQ(b->signal, in);
    EXPECT_TRUE(listed(in, b));
    EXPECT_TRUE(listed(d0, a));
}

// ---- Testpoints --------------------------------------------------------------------------------

TEST_F(NetFiles, TheTestpointTextListsNetsAndBusesWithTheirMembersFromTheHighestBit) {
    Signal* empty = sdb_new_signal("EMPTY");
    empty->flags = 1;
    ring_insert_before(empty, root_->signals);
    std::vector<Signal*> picked = {signal("CLK"), signal("DBUS"), signal("D0"), empty, signal("GND")};
    EXPECT_EQ(net_testpoint_text(picked), "TESTPOINTS\n0 CLK\n1 DBUS\nD1\nD0\n0 GND\n");
}

int g_notices = 0;
std::string g_notice_name;
int g_notice_value = 0;
int notice(const char* name) {
    ++g_notices;
    g_notice_name = name;
    return 1;
}
void notice_value(int value) { g_notice_value = value; }

// CLK picked on its route twice, DBUS on its bus line, D0 through IC1's pin that D0 reaches on
// its own, a miss; then the dialogue area finishes, and a menu pick ends the command.
class TestpointScript : public NetFiles {
protected:
    TestpointScript()
        : NetFiles(schtest::demo_page_pick(11, 25) + schtest::demo_page_pick(11, 25) + schtest::demo_page_pick(11, 64.5) +
                   schtest::demo_page_pick(60, 100) + pick_ndc(0.4, 0.62) + kMenuPick) {}
    static std::string pick_ndc(double x, double y) {
        return "pick " + std::to_string(std::lround(x * 1023.0)) + " " + std::to_string(std::lround(y * 767.0 / 0.75)) + "\n";
    }
};
TEST_F(TestpointScript, PickedSignalsGoToTheDesignsFileOnceEach) {
    text_copy(sch_program().design, sizeof sch_program().design, "DEMO");
    WorkstationOps& ops = gk_state().current->ops;
    ops.design_notice = notice;
    ops.design_notice_value = notice_value;
    run(156);
    ops.design_notice = nullptr;
    ops.design_notice_value = nullptr;
    EXPECT_TRUE(said("You missed!"));
    EXPECT_EQ(testutil::read_file("demo.ntp"), "TESTPOINTS\n0 CLK\n1 DBUS\nD1\nD0\n");
    EXPECT_EQ(g_notices, 1);
    EXPECT_EQ(g_notice_name, "demo.pid");
    EXPECT_EQ(g_notice_value, 16);
}

// ---- Dumps ---------------------------------------------------------------------------------------

TEST(DumpNames, PageNamesStayFilesOfTheDirectoryAndApart) {
    EXPECT_EQ(net_dump_file_names({"1", "2", "MAIN"}), (std::vector<std::string>{"p1.mf", "p2.mf", "pmain.mf"}));
    EXPECT_EQ(net_dump_file_names({"../../ETC", "A\\B", "C:D"}),
              (std::vector<std::string>{"p.._.._etc.mf", "pa_b.mf", "pc_d.mf"}));
    EXPECT_EQ(net_dump_file_names({"ab", "AB", "aB", "ab~2"}),
              (std::vector<std::string>{"pab.mf", "pab~2.mf", "pab~3.mf", "pab~2~2.mf"}));
    EXPECT_EQ(net_dump_file_names({"A/B", "A_B"}), (std::vector<std::string>{"pa_b.mf", "pa_b~2.mf"}));
}

TEST(DumpViewport, ThePageKeepsItsProportions) {
    struct Case {
        double w, h, x, y;
    };
    const Case cases[] = {
        {120, 84, 1.0, 0.7},            // an A-size landscape page: the whole width
        {400, 40, 1.0, 0.1},            // a very wide sheet: the whole width, a low picture
        {100, 100, 0.7071, 0.7071},     // square: the height kept, the width follows
        {84, 120, 0.494970, 0.7071},    // portrait
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        ASSERT_TRUE(net_dump_viewport(c.w, c.h, &x, &y)) << c.w;
        EXPECT_NEAR(x, c.x, 1e-6) << c.w;
        EXPECT_NEAR(y, c.y, 1e-6) << c.w;
    }
    double x = 0, y = 0;
    EXPECT_FALSE(net_dump_viewport(0, 84, &x, &y));
    EXPECT_FALSE(net_dump_viewport(-5, 84, &x, &y));
    EXPECT_FALSE(net_dump_viewport(120, 0, &x, &y));
    EXPECT_EQ(net_sheet_record("A3", 420, 297, 1.0, 0.7071), "GKSM 500 A3 420 297 1.000000 0.707100");
}

TEST(DumpTexts, APageNumberedTextShowsOnlyWithACharacterAtItsNumber) {
    EXPECT_TRUE(net_dump_shows_numbered_text(1, "MAIN SHEET"));
    EXPECT_TRUE(net_dump_shows_numbered_text(0, "X"));
    EXPECT_FALSE(net_dump_shows_numbered_text(1, "X"));
    EXPECT_FALSE(net_dump_shows_numbered_text(-1, "MAIN SHEET"));
    EXPECT_FALSE(net_dump_shows_numbered_text(0, ""));
}

// The picture's texts (item 13) in file order.
std::vector<std::string> picture_texts(const char* name) {
    std::vector<std::string> out;
    PictureReader r;
    if (!pfr_open(&r, name)) return out;
    int32_t item;
    while (pfr_next_item(&r, &item)) {
        if (item != 13) continue;
        double x, y;
        int32_t length;
        char text[PFR_TEXT_MAX + 1];
        if (pfr_real(&r, &x) && pfr_real(&r, &y) && pfr_integer(&r, &length) && pfr_text(&r, length, text, sizeof text))
            out.push_back(text);
    }
    pfr_close(&r);
    return out;
}

bool has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

TEST_F(NetFiles, ADumpWritesTheSheetRecordAndThePageWithoutTouchingTheScreen) {
    Placement* gate = comp("IC1")->placements[0];
    const int16_t segment = gate->segment;
    const int segments = ring_count(gk_state().segments);
    ASSERT_EQ(net_write_dump("page1.mf", true), 1);
    EXPECT_EQ(gate->segment, segment);
    EXPECT_TRUE(gk_segment_exists(segment));
    EXPECT_EQ(ring_count(gk_state().segments), segments);
    EXPECT_EQ(gk_state().current, gk_display_description());

    // The sheet record behind the header and its viewport: the A3 format of the installation, its paper
    // in millimetres, and the page window's shape (the page view's 0.59662 / 0.84375).
    PictureReader r;
    ASSERT_EQ(pfr_open(&r, "page1.mf"), 1);
    int32_t item = -1;
    while (pfr_next_item(&r, &item) && item != 500) {
    }
    ASSERT_EQ(item, 500);
    EXPECT_LE(r.record_number, 10);   // where the laser plotter looks for it
    char word[32];
    ASSERT_EQ(pfr_word(&r, word, sizeof word), 1);
    EXPECT_STREQ(word, "A3");
    int32_t w = 0, h = 0;
    double x = 0, y = 0;
    ASSERT_TRUE(pfr_integer(&r, &w) && pfr_integer(&r, &h) && pfr_real(&r, &x) && pfr_real(&r, &y));
    EXPECT_EQ(w, 420);
    EXPECT_EQ(h, 297);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_NEAR(y, 0.59662 / 0.84375, 1e-6);
    pfr_close(&r);

    std::vector<std::string> texts = picture_texts("page1.mf");
    EXPECT_TRUE(has(texts, "CAE SUITE SCHEMATIC"));   // the heading
    EXPECT_TRUE(has(texts, "IC1/1"));
    EXPECT_TRUE(has(texts, "MAIN SHEET"));            // page 1's page-numbered text
    ASSERT_EQ(net_write_dump("bare.mf", false), 1);
    texts = picture_texts("bare.mf");
    EXPECT_FALSE(has(texts, "CAE SUITE SCHEMATIC"));
    EXPECT_TRUE(has(texts, "IC1/1"));
}

// Dump all pages with the heading; two pages whose names differ only in case and hold a '/'.
class DumpAll : public NetFiles {
protected:
    DumpAll() : NetFiles("key Y\n") {}
};
TEST_F(DumpAll, EveryPageGetsItsOwnFileAndThePageAndMapComeBack) {
    sdb_new_page("x/y", page1_->format, root_);
    sdb_new_page("X/Y", page1_->format, root_);
    testutil::write_file("p2.mf", "old");
    sch_clear_routing_grid();
    sch_build_routing_grid();
    std::vector<int> before;
    for (int row = 1; row <= 80; ++row)
        for (int column = 0; column <= 116; ++column) before.push_back(sch_grid_cell(row, column));
    run(155);
    EXPECT_EQ(sdb_state().current_page, page1_);
    for (const char* name : {"p1.mf", "p2.mf", "px_y.mf", "px_y~2.mf"}) {
        ASSERT_TRUE(testutil::file_exists(name)) << name;
        EXPECT_EQ(testutil::read_file(name).rfind("GKSM", 0), 0u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("px"));
    EXPECT_TRUE(has(picture_texts("p2.mf"), "IC2/1"));
    std::vector<int> after;
    for (int row = 1; row <= 80; ++row)
        for (int column = 0; column <= 116; ++column) after.push_back(sch_grid_cell(row, column));
    EXPECT_EQ(after, before);
}

}  // namespace

namespace {

// Back annotation from the menu: "Rinf file = DEMO.irp" answered YES, the file applied and
// added once to the files read (the next save offers to delete it), also when read twice.
class BackAnnotateMenu : public NetFiles {
protected:
    BackAnnotateMenu() : NetFiles("key Y\nkey Y\n") {}
};
TEST_F(BackAnnotateMenu, TheFileIsAppliedAndJoinsTheFilesReadOnce) {
    text_copy(sch_program().design, sizeof sch_program().design, "DEMO");
    testutil::write_file("demo.irp", ".HEA\n.REN_COM\n             IC1                     IC9\n.END\n");
    Component* ic1 = comp("IC1");
    run(157);
    EXPECT_EQ(ic1->identity, "IC9");
    run(157);   // IC1 is missing now
    EXPECT_TRUE(logged("TVK039 Missing component IC1, can't rename."));
    std::vector<std::string> read;
    ring_for_each<NameCell>(sdb_state().files_read, [&](NameCell* c) { read.push_back(c->text); });
    EXPECT_EQ(read, std::vector<std::string>{"demo.irp"});
}

// Read from the menu, a name holding a raw NUL or an escaped line end skips its rename with its
// line; the good rename after them is made.
TEST_F(BackAnnotateMenu, ControlCharactersInTheFileSkipTheirRenames) {
    text_copy(sch_program().design, sizeof sch_program().design, "DEMO");
    testutil::write_file("demo.irp", std::string(".HEA\n.REN_COM\n IC1 X") + '\0' + "Y\n IC2 A%0010B\n IC1 IC9\n.END\n");
    Component* ic1 = comp("IC1");
    Component* ic2 = comp("IC2");
    run(157);
    EXPECT_TRUE(logged("Bad name in line 3 of demo.irp."));
    EXPECT_TRUE(logged("Bad name in line 4 of demo.irp."));
    EXPECT_EQ(ic1->identity, "IC9");
    EXPECT_EQ(ic2->identity, "IC2");
}

}  // namespace

namespace {

// The route points of a signal's connections that hold the pin.
int route_ends_at(const Signal* s, const PinInstance* pin) {
    int n = 0;
    ring_for_each<Connection>(s->connections, [&](Connection* c) {
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* l) {
            ring_for_each<RoutePoint>(l->points, [&](RoutePoint* q) { n += q->pin == pin; });
        });
    });
    return n;
}

// In MANUAL routing a swap routes nothing again: the routes that ran to a swapped pin let go of
// it (none of them may keep a pin that is now on another net), and both signals are left
// highlighted for the user.
TEST_F(NetFiles, ASwappedPinLetsGoOfTheRoutesOfTheNetItLeft) {
    sch_set_routing_mode(SCH_ROUTING_MANUAL);
    Component* ic1 = comp("IC1");
    PinInstance* a = pin_of(ic1->placements[0], -1);
    PinInstance* b = pin_of(ic1->placements[1], -4);
    Signal* in = signal("IN");
    Signal* d0 = signal("D0");
    ASSERT_GT(route_ends_at(in, a), 0);
    ASSERT_GT(route_ends_at(d0, b), 0);
    NetBackAnnotation done = apply(".SWA_GAT\n IC1 IC1\n " + a->def->texts[0] + " " + b->def->texts[0] + "\n");
    EXPECT_EQ(done.swapped, 1);
    ASSERT_EQ(a->signal, d0);
    ASSERT_EQ(b->signal, in);
    EXPECT_EQ(route_ends_at(in, a), 0);
    EXPECT_EQ(route_ends_at(d0, b), 0);
    EXPECT_NE(in->flags & 0x80, 0);
    EXPECT_NE(d0->flags & 0x80, 0);
}

}  // namespace

namespace {

// A testpoint command on a design without a name: a typed name with a blank is refused (the
// command ends, nothing is written and the design stays unnamed); the next, "demo.x", becomes
// the design DEMO (extension dropped, upper case) and its file "demo.ntp".
class TestpointDesignName : public NetFiles {
protected:
    TestpointDesignName()
        : NetFiles(schtest::demo_page_pick(11, 25) + pick_answer() + "type my demo\n" + schtest::demo_page_pick(11, 25) +
                   pick_answer() + "type demo.x\n" + kMenuPick) {}
    static std::string pick_answer() {
        return "pick " + std::to_string(std::lround(0.4 * 1023.0)) + " " + std::to_string(std::lround(0.62 * 767.0 / 0.75)) + "\n";
    }
};
TEST_F(TestpointDesignName, ATypedDesignNameIsTakenAsExitTakesIt) {
    text_copy(sch_program().design, sizeof sch_program().design, LIB_UNSPEC);
    run(156);
    EXPECT_TRUE(said("Space not allowed here."));
    EXPECT_STREQ(sch_program().design, LIB_UNSPEC);
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".ntp") << e.path();
    run(156);
    EXPECT_STREQ(sch_program().design, "DEMO");
    EXPECT_EQ(testutil::read_file("demo.ntp"), "TESTPOINTS\n0 CLK\n");
}

}  // namespace

namespace {

// A dump file that cannot be created: "\nCan't open %s" and the questions again; nothing
// claims to be producing it.
class DumpUnopenable : public NetFiles {
protected:
    DumpUnopenable() : NetFiles("key Y\ntype nodir/x.mf\nkey Y\ntype\n") {}
};
TEST_F(DumpUnopenable, SaysOnlyThatItCannotOpenTheFile) {
    run(154);
    EXPECT_TRUE(said("Can't open nodir/x.mf"));
    EXPECT_FALSE(said("Producing: nodir/x.mf"));
    EXPECT_FALSE(testutil::file_exists("nodir/x.mf"));
}

}  // namespace
