// The artwork pass on boards built from word tables: board open and title block, the rules
// of the parameter rows, drill sizes, plot extents, and the mended faults (default lands,
// track ends, thermal gaps, boards without outline, too many drill kinds).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/endian.h"
#include "manufacturing/artwork/art_picture.h"
#include "manufacturing/artwork/artwork.h"
#include "testutil/testutil.h"

namespace {

using testutil::fixture;
using testutil::read_file;
using testutil::write_file;

std::string g_said;
void capture(const char* m) { g_said += m; }

// A board file from word tables: records of 32 little-endian words, no long texts.
class BoardImage {
public:
    void put(int record, int word, std::initializer_list<int> values) {
        for (int v : values) {
            const int r = record + word / 32;
            records_[r][static_cast<size_t>(word % 32)] = static_cast<int16_t>(v);
            ++word;
        }
    }
    // Header records 1 and 2 of a board w x h with a rectangular outline in record 3.
    void header(int first, int w, int h, bool outline = true) {
        put(1, 0, {0, first, 5960, 5960, w, h});
        put(1, 14, {0, 14 * 256 + 14, 39 * 256 + 117, 100, 39 * 256 + 56});
        if (outline) put(3, 0, {5, 0, 0, w, 0, w, h, 0, h, 0, 0, 0, 0, 0});
    }
    // A long text of the file's table; its index goes into the field's second word.
    void long_text(const std::string& text) { texts_.push_back(text); }
    void write(const std::string& path, int last_record) {
        std::string bytes;
        for (int r = 1; r <= last_record; ++r) {
            auto it = records_.find(r);
            for (int k = 0; k < 32; ++k)
                le_append16(bytes, it == records_.end() ? 0u : static_cast<uint16_t>(it->second[static_cast<size_t>(k)]));
        }
        le_append32(bytes, static_cast<uint32_t>(texts_.size()));
        for (const std::string& t : texts_) {
            le_append16(bytes, static_cast<uint32_t>(t.size() + 1));
            bytes += t;
            bytes += '\0';
        }
        write_file(path, bytes);
    }

private:
    std::map<int, std::array<int16_t, 32>> records_;
    std::vector<std::string> texts_;
};

// The rows a test answers on the "pages"; the rest keep their defaults.
std::function<void(ArtworkParameter*)> g_answers;
int answer_pages() {
    for (ArtworkParameter& r : art_state().rows) r.value = r.kind == ART_YES_NO ? 0 : r.value;
    if (g_answers) g_answers(art_state().rows);
    return ART_PAGES_GO;
}

class ArtPassTest : public ::testing::Test {
protected:
    testutil::TempDir dir_{true};
    void SetUp() override {
        art_reset_for_tests();
        apf_reset_for_tests();
        ws_reset_for_tests();
        pcb_install_store_layout();
        g_said.clear();
        g_answers = nullptr;
        art_state().message = capture;
        ws_set_message_hook(capture);
        art_state().pages = {answer_pages, nullptr};
    }
    void TearDown() override {
        art_reset_for_tests();
        ws_set_message_hook(nullptr);
    }
    bool load_fixture(const std::string& name) {
        write_file(dir_.file(name + ".pcb"), read_file(fixture("artwork/" + name + ".pcb")));
        art_state().design_name = name;
        return art_load_board(name.c_str());
    }
    bool load(const std::string& name) {
        art_state().design_name = name;
        return art_load_board(name.c_str());
    }
    std::string file(const std::string& name) { return read_file(dir_.file(name)); }
};

TEST_F(ArtPassTest, TheTitleBlockShowsTextsAndDatesWithTwoDigitYears) {
    ASSERT_TRUE(load_fixture("twolayer"));
    EXPECT_EQ(art_title_block(),
              "\nTitle   <TWO LAYER> Sheet No. <SHEET-1>  Rev. No. 2 Drawn by : KORVIN"
              "\n Created 08-Oct-91   Revised 17-Mar-05");
    EXPECT_NE(g_said.find(art_title_block()), std::string::npos);
    EXPECT_EQ(art_state().format_name, "EURO");
}

TEST_F(ArtPassTest, BoardsTheStoreOrTheHeaderCheckRefusesAreIllegal) {
    for (const char* name : {"illegal", "damaged"}) {
        art_reset_for_tests();
        art_state().message = capture;
        g_said.clear();
        EXPECT_FALSE(load_fixture(name)) << name;
        EXPECT_TRUE(art_state().quit) << name;
        EXPECT_NE(g_said.find("\nIllegal board file."), std::string::npos) << name << ": " << g_said;
    }
    // A missing board is no illegal board: the store's own message says so.
    art_reset_for_tests();
    art_state().message = capture;
    g_said.clear();
    EXPECT_FALSE(load("missing"));
    EXPECT_EQ(g_said, "\nCan't open file : missing.pcb");
}

TEST_F(ArtPassTest, PlansAreOfferedOnlyForLayersWithCopperOrVoltage) {
    ASSERT_TRUE(load_fixture("fourlayer"));
    art_scan_board();
    art_default_parameters(art_state().rows);
    for (ArtworkParameter& r : art_state().rows) r.value = r.kind == ART_YES_NO ? 1 : r.value;
    art_apply_parameters();
    const ArtState& a = art_state();
    // Layer 1 is a voltage layer, layer 2 carries the ground plane; 0, 3-7 have nothing.
    for (int k = 0; k < 8; ++k) {
        const bool offered = k == 1 || k == 2;
        EXPECT_EQ(a.rows[art_plan_row(k)].offered, offered) << k;
        EXPECT_EQ(a.set.plan[k], offered) << k;
    }
    // Thermal breaks asked for: the planes are negative whatever row 19 says.
    EXPECT_FALSE(a.rows[ROW_PLANES_NEGATIVE].enabled);
    EXPECT_FALSE(a.set.positive_planes);
    EXPECT_DOUBLE_EQ(a.set.via_land_inner, 39);
}

TEST_F(ArtPassTest, ViaLandsOfZeroTakeTheirFixedDefaults) {
    ASSERT_TRUE(load_fixture("twolayer"));
    art_scan_board();
    art_default_parameters(art_state().rows);
    art_state().rows[ROW_VIA_LAND].value = 0;
    art_apply_parameters();
    EXPECT_DOUBLE_EQ(art_state().set.via_land, 23);
    EXPECT_DOUBLE_EQ(art_state().set.via_land_inner, 29);  // no inner plan: row 47 greyed
    // No drill plan and no hole file: the via drill is the board's pad hole.
    EXPECT_EQ(art_state().set.via_drill, 39);
}

TEST_F(ArtPassTest, TheExtentIsThatOfThePlottedView) {
    ASSERT_TRUE(load_fixture("twolayer"));
    art_state().set.ref_marks = true;
    ArtExtent c = art_plot_extent(0), n = art_plot_extent(7);
    EXPECT_EQ((std::vector<int>{c.width, c.height, c.shift_x, c.shift_y}), (std::vector<int>{4000, 3000, 200, 0}));
    // Seen mirrored the reference mark lies right of the board: no shift, nothing negative.
    EXPECT_EQ((std::vector<int>{n.width, n.height, n.shift_x, n.shift_y}), (std::vector<int>{4000, 3000, 0, 0}));
    art_state().set.ref_marks = false;
    c = art_plot_extent(0);
    EXPECT_EQ((std::vector<int>{c.width, c.height, c.shift_x, c.shift_y}), (std::vector<int>{3800, 3000, 0, 0}));
}

TEST_F(ArtPassTest, DrillSizesAreCountedByHoleAndKindInAscendingOrder) {
    BoardImage b;
    b.header(12, 4000, 3000);
    // Components of 14 and 16 pads with hole 35, a plated and a plain hole of 125, two vias.
    b.put(12, 0, {2 * 4096 + 1, 14, 0, 0, 0, 0, 0, 0, 0, 30, 35, 14, 500, 500, 0, 0, 0, 0, 100, 300});
    b.put(14, 0, {2 * 4096 + 2, 17, 0, 0, 0, 0, 0, 0, 0, 30, 35, 16, 500, 1500, 0, 0, 0, 0, 100, 300});
    b.put(17, 0, {2 * 4096 + 3, 19, 0, 0, 0, 0, 0, 0, 0, 70, 125, 1, 3000, 500});
    b.put(19, 0, {2 * 4096 + 4, 21, 0, 0, 0, 0, 0, 0, 0, -1, 125, 1, 3000, 1500});
    b.put(21, 0, {7 * 4096 + 1, 22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2000, 500});
    b.put(22, 0, {7 * 4096 + 2, 23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2000, 1500});
    b.write(dir_.file("drills.pcb"), 23);
    ASSERT_TRUE(load("drills"));
    ASSERT_TRUE(art_collect_drill_sizes());
    const std::vector<ArtDrillRow>& d = art_state().drills;
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ((std::vector<int>{d[0].size, d[0].count, d[0].plain}), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ((std::vector<int>{d[1].size, d[1].count, d[1].plain}), (std::vector<int>{35, 30, 0}));
    EXPECT_EQ((std::vector<int>{d[2].size, d[2].count, d[2].plain}), (std::vector<int>{125, 1, 0}));
    EXPECT_EQ((std::vector<int>{d[3].size, d[3].count, d[3].plain}), (std::vector<int>{125, 1, 1}));
    art_state().set.via_drill = 39;
    art_state().set.drill_mm = true;
    EXPECT_EQ(art_drill_row_label(d[0]), "Drill size =  1.00 mm  via     2 holes  Cat");
    EXPECT_EQ(art_drill_row_label(d[3]), "Drill size =  3.17 mm plain    1 holes  Cat");
    art_state().set.drill_mm = false;
    EXPECT_EQ(art_drill_row_label(d[1]), "Drill size = 0.035 in         30 holes  Cat");
}

TEST_F(ArtPassTest, MoreDrillKindsThanTheTableHoldsAreRefused) {
    ASSERT_TRUE(load_fixture("manydrills"));
    EXPECT_FALSE(art_collect_drill_sizes());
    EXPECT_NE(g_said.find("\nMore than 21 drill sizes on the board; no output created."), std::string::npos) << g_said;
    art_state().quit = false;
    g_answers = [](ArtworkParameter* rows) { rows[ROW_HOLES_C].value = 1; };
    art_generate();
    EXPECT_TRUE(art_state().quit);
    EXPECT_FALSE(testutil::file_exists(dir_.file("manydrills.hoc")));
    EXPECT_FALSE(testutil::file_exists(dir_.file("manydrills.pba")));
}

TEST_F(ArtPassTest, ABoardWithoutOutlineSkipsItsPicturesButWritesTheDrillingFiles) {
    ASSERT_TRUE(load_fixture("nooutline"));
    g_answers = [](ArtworkParameter* rows) {
        rows[ROW_DRILL_PLAN_C].value = 1;
        rows[ROW_DRILL_TABLE].value = 1;
        rows[ROW_HOLES_C].value = 1;
        rows[ROW_EXCELLON].value = 1;
        rows[ROW_VIA_DRILL].value = 0.040;
    };
    art_generate();
    EXPECT_FALSE(testutil::file_exists(dir_.file("nooutline.dpc")));
    EXPECT_NE(g_said.find("\nThe board has no outline to scale the plots by: no picture file is created."),
              std::string::npos)
        << g_said;
    // Inches, no shift: the via at (300, 400).
    EXPECT_EQ(file("nooutline.hoc"), "%\nG90\nM72\nT01\nX00300Y00400\nM30\n");
    EXPECT_EQ(file("nooutline.doc"), "Drill Table\r\n\r\nT01 = 0.040 Inch, quantity = 1, vias\r\n");
    EXPECT_NE(file("nooutline.drt").find("GKSM 500 Drill_Table "), std::string::npos);
}

TEST_F(ArtPassTest, ABoardWithoutHolesWritesAnEmptyTapeAndDocument) {
    // One track and no pad component or via: no drill kind at all.
    BoardImage b;
    b.header(12, 4000, 3000);
    b.put(12, 0, {4096 + 1, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 7, 14});
    b.put(13, 0, {400, 2000, 800, 2000});
    b.write(dir_.file("bare.pcb"), 14);
    struct Case {
        bool excellon;
        const char* tape;
    } cases[] = {{true, "M30\n"}, {false, "GKSM Hole coordinate\n"}};
    for (const Case& c : cases) {
        art_reset_for_tests();
        art_state().message = capture;
        art_state().pages = {answer_pages, nullptr};
        ASSERT_TRUE(load("bare"));
        g_answers = [&](ArtworkParameter* rows) {
            rows[ROW_HOLES_C].value = 1;
            rows[ROW_EXCELLON].value = c.excellon ? 1 : 0;
        };
        art_generate();
        EXPECT_EQ(file("bare.hoc"), c.tape) << c.excellon;
        EXPECT_TRUE(testutil::file_exists(dir_.file("bare.doc"))) << c.excellon;
        EXPECT_EQ(file("bare.doc"), "") << c.excellon;
    }
}

// A board 4000 x 3000 (scale 1/4000) whose elements the test adds; the component-side
// track plan is written with the rows the test answers.
class ArtPlotTest : public ArtPassTest {
protected:
    BoardImage b;
    void SetUp() override {
        ArtPassTest::SetUp();
        b.header(12, 4000, 3000);
    }
    std::string plan(int last_record, const std::string& extension, std::function<void(ArtworkParameter*)> answers) {
        b.write(dir_.file("plot.pcb"), last_record);
        EXPECT_TRUE(load("plot"));
        g_answers = answers;
        art_generate();
        return file("plot" + extension);
    }
};

TEST_F(ArtPlotTest, ALandOfZeroIsTheBoardsDefaultLandAndAPlainHoleHasNoCopper) {
    // P1: one pad at (1000, 1000) with land word 0; P2: a plain hole (land -1) at (2000, 1000);
    // a track on the component side so that its plan is offered.
    b.put(12, 0, {2 * 4096 + 1, 14, 0, 0, 0, 0, 0, 0, 0, 0, 40, 1, 1000, 1000});
    b.put(14, 0, {2 * 4096 + 2, 16, 0, 0, 0, 0, 0, 0, 0, -1, 40, 1, 2000, 1000});
    b.put(16, 0, {4096 + 1, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 7, 14});
    b.put(17, 0, {400, 2000, 800, 2000});
    const std::string trc = plan(18, ".trc", [](ArtworkParameter* r) { r[ROW_PLAN_C].value = 1; });
    // The board's land is 56: radius 28 = 0.00700.
    EXPECT_NE(trc.find("GKSM 400 0.25000 0.25000 0.00700 0.00000\n"), std::string::npos) << trc;
    EXPECT_EQ(trc.find("GKSM 400 0.50000"), std::string::npos) << trc;
}

TEST_F(ArtPlotTest, ATrackEndIsNeverMovedPastItsNeighbour) {
    // P1: one pad at (1000, 1000) with a hole of 100; T1 (width 20) from it to (1060, 1000).
    // Moving the end back by (100 + 20) / 2 = 60 would reach the far end: a segment gives
    // each of its ends half of it, so the track runs from 1030.
    b.put(12, 0, {2 * 4096 + 1, 14, 0, 0, 0, 0, 0, 0, 0, 60, 100, 1, 1000, 1000});
    b.put(14, 0, {4096 + 1, 16, 0, 0, 0, 0, 12, 0, 2 * 4096 + 1, 0, 0, 1, 1, 0, 0, 0, 10, 20});
    b.put(15, 0, {1000, 1000, 1060, 1000});
    const std::string trc = plan(16, ".trc", [](ArtworkParameter* r) { r[ROW_PLAN_C].value = 1; });
    EXPECT_NE(trc.find("GKSM 11 2 0.25750 0.25000 0.26500 0.25000\n"), std::string::npos) << trc;
}

TEST_F(ArtPlotTest, ThermalGapsOf45DegreesOrMoreWriteNoArcs) {
    // Layer 1 a voltage layer; P1 (land 10, hole 20) tied to it at (1000, 1000), P2 (land 30,
    // hole 40) tied at (2000, 1000). P1: R' = 10 + 7 = 17, asin(15 / 17) = 61.9 degrees: no
    // arcs. P2: R' = 37 keeps its four arcs.
    b.put(1, 19, {0x02, 0, 5});
    b.put(12, 0, {2 * 4096 + 1, 14, 0, 0, 0, 0, 0, 0, 0, 10, 20, 1, 1000, 1000});
    b.put(13, 0, {-11});
    b.put(14, 0, {2 * 4096 + 2, 16, 0, 0, 0, 0, 0, 0, 0, 30, 40, 1, 2000, 1000});
    b.put(15, 0, {-11});
    const std::string tr1 = plan(16, ".tr1", [](ArtworkParameter* r) {
        r[ROW_PLAN_INNER1].value = 1;
        r[ROW_THERMAL].value = 1;
    });
    EXPECT_EQ(tr1.find("GKSM 301 0.25000"), std::string::npos) << tr1;
    EXPECT_NE(tr1.find("GKSM 301 0.50000 0.25000 0.00925 1.20281 1.93876\n"), std::string::npos) << tr1;
    // Tied pads get nothing else on a negative plan: no disc cuts them off the plane.
    EXPECT_EQ(tr1.find("GKSM 400"), std::string::npos) << tr1;
}

TEST_F(ArtPlotTest, FloatingTrackEndsAreWarnedAboutOnce) {
    b.put(12, 0, {4096 + 1, 14, 0, 0, 0, 0, 0, 0, -(2 * 4096 + 1), 0, 0, 1, 0, 0, 0, 0, 7, 14});
    b.put(13, 0, {400, 2000, 800, 2000});
    b.put(14, 0, {4096 + 2, 16, 0, 0, 0, 0, 0, 0, 0, -(2 * 4096 + 1), 7, 1, 0, 0, 0, 0, 7, 14});
    b.put(15, 0, {400, 1000, 800, 1000});
    plan(16, ".trc", [](ArtworkParameter* r) { r[ROW_PLAN_C].value = 1; });
    const std::string warning = "\nWARNING! Floating track ends detected. Plots may be faulty.";
    const size_t at = g_said.find(warning);
    ASSERT_NE(at, std::string::npos) << g_said;
    EXPECT_EQ(g_said.find(warning, at + 1), std::string::npos);
    EXPECT_TRUE(testutil::file_exists(dir_.file("plot.trc")));
}

TEST_F(ArtPlotTest, GluePadGroupsAndOvalPadsOnTheirSide) {
    // J1: a pad group with its outline in the silk screen of the component side (word 10 = 8)
    // and 2 pads, box (1000, 1000)-(1101, 1201): its glue spot is the box middle, rounded
    // (1051, 1101). P1: oval pads (bit 4) of length 100, land 30, at (2000, 2000), quadrant 1:
    // the long side runs along x.
    b.put(12, 0, {4 * 4096 + 1, 13, 1000, 1000, 1101, 1201, 0, 0, 0, 2, 8, 0, 1050, 1100});
    b.put(13, 0, {2 * 4096 + 1, 15, 0, 0, 0, 0, 0, 0, 0, 30, 40, 1, 2000, 2000});
    b.put(13, 25, {16 + 1, 100});
    b.put(15, 0, {6 * 4096 + 1, 17, 2900, 900, 3100, 1100, 0, 0, 0, 100, 4, 4, 3000, 1000, 40, 60});
    b.put(17, 0, {4096 + 1, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 7, 14});
    b.put(18, 0, {400, 2000, 800, 2000});
    const std::string glc = plan(19, ".glc", [](ArtworkParameter* r) {
        r[ROW_GLUE_MASK_C].value = 1;
        r[ROW_PLAN_C].value = 1;
        r[ROW_GLUE_DIAMETER].value = 0.020;
    });
    // The flat pack (not an SOT 89) gets one spot at its origin, the group one at its middle.
    EXPECT_NE(glc.find("GKSM 400 0.26275 0.27525 0.00250 0.00000\n"), std::string::npos) << glc;
    EXPECT_NE(glc.find("GKSM 400 0.75000 0.25000 0.00250 0.00000\n"), std::string::npos) << glc;
    const std::string trc = file("plot.trc");
    EXPECT_NE(trc.find("GKSM 401 0.50000 0.50000 0.02500 0.01500 0.00000\n"), std::string::npos) << trc;
}

TEST_F(ArtPlotTest, AFlatPackMemberOfAPadGroupGetsItsOwnGlueSpot) {
    // J1: a surface-mount pad group (outline in the component side's silk screen, word 10 =
    // 8) of 4 pads, box (1000, 1000)-(1200, 1200): a spot at its middle (1100, 1100). Its
    // member F1 (word 6 = -1, owner J1) is a flat pack of 4 pads with its origin at
    // (2000, 1000): every flat pack of more than one pad gets a spot at its origin as well.
    b.put(12, 0, {4 * 4096 + 1, 13, 1000, 1000, 1200, 1200, 0, 0, 0, 4, 8, 0, 1100, 1100});
    b.put(12, 19, {1, 0, 0, 0, 0, 0, 0, 13, 0, 14});
    b.put(13, 0, {6 * 4096 + 1, 14, 1900, 900, 2100, 1100, -1, 4 * 4096 + 1, 12, 100, 4, 4, 2000, 1000, 40, 60});
    const std::string glc = plan(14, ".glc", [](ArtworkParameter* r) {
        r[ROW_GLUE_MASK_C].value = 1;
        r[ROW_GLUE_DIAMETER].value = 0.020;
    });
    EXPECT_NE(glc.find("GKSM 400 0.27500 0.27500 0.00250 0.00000\n"), std::string::npos) << glc;
    EXPECT_NE(glc.find("GKSM 400 0.50000 0.25000 0.00250 0.00000\n"), std::string::npos) << glc;
}

TEST_F(ArtPlotTest, TitleTextsAreCutTo80Characters) {
    // The title in the long form: 100 characters.
    b.put(1, 6, {128, 0, 0});
    b.put(2, 12, {1, 6});
    b.long_text(std::string(50, 'T') + std::string(50, 'U'));
    b.write(dir_.file("plot.pcb"), 12);   // record 12 is the end record; the table follows
    ASSERT_TRUE(load("plot"));
    EXPECT_EQ(art_title_block(), "\nTitle   <" + std::string(50, 'T') + std::string(30, 'U') +
                                     "> Sheet No. <>  Rev. No. 0 Drawn by : \n Created 08-Oct-91   Revised 08-Oct-91");
}

TEST_F(ArtPlotTest, EdgeConnectorContactsAndTheLineOutsideTheirEdge) {
    // E1: 2 contacts of type 0 on the component side, pitch 100, length 200, on the bottom
    // edge at (1000, 0). Contact i lies at ((i - 1) x 100, 200 - 30) from the origin; each is
    // drawn as a square-cornered pad 60 x 200 from the edge up: middle y 100.
    b.put(12, 0, {3 * 4096 + 1, 14, 970, 0, 1130, 200, 0, 0, 0, 100, 0, 2, 1000, 0});
    b.put(12, 28, {200});
    b.put(14, 0, {4096 + 1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 7, 14});
    b.put(15, 0, {400, 2000, 800, 2000});
    const std::string trc = plan(16, ".trc", [](ArtworkParameter* r) { r[ROW_PLAN_C].value = 1; });
    EXPECT_NE(trc.find("GKSM 401 0.25000 0.02500 -0.01500 -0.05000 0.00000\n"
                       "GKSM 401 0.27500 0.02500 -0.01500 -0.05000 0.00000\n"),
              std::string::npos)
        << trc;
    // 78 below the bottom edge, board-wide, 40 wide.
    EXPECT_NE(trc.find("GKSM 23 0.01000\nGKSM 11 2 0.00000 -0.01950 1.00000 -0.01950\nGKSM 0\n"), std::string::npos)
        << trc;
    EXPECT_EQ(file("plot.trn"), "");   // not asked for
}

TEST_F(ArtPlotTest, MoreThan500PadsTiedToAPlaneAreAllListed) {
    // G1 on the component side; 501 one-pad components tied to it.
    b.put(12, 0, {5 * 4096 + 1, 14, 0, 0, 4000, 3000, 0, 0, 0, 0, 0, 4});
    b.put(13, 0, {100, 100, 3900, 100, 3900, 2900, 100, 2900, 100, 100});
    int r = 14;
    for (int i = 0; i < 501; ++i, r += 2) {
        b.put(r, 0, {2 * 4096 + 1 + i, r + 2, 0, 0, 0, 0, 0, 0, 0, 30, 40, 1, 200 + 7 * i, 1500});
        b.put(r + 1, 0, {12});
    }
    const std::string trc = plan(r, ".trc", [](ArtworkParameter* rows) {
        rows[ROW_PLAN_C].value = 1;
        rows[ROW_PLANE_HOLES_OPEN].value = 1;
    });
    EXPECT_EQ(art_state().plane_pads.size(), 501u);
    EXPECT_EQ(g_said.find(">500"), std::string::npos);
    // Every tied pad is a hole in the plane's group and none is drawn as a pad.
    size_t discs = 0;
    for (size_t at = trc.find("GKSM 402"); at != std::string::npos; at = trc.find("GKSM 402", at + 1)) ++discs;
    EXPECT_EQ(discs, 501u);
    EXPECT_EQ(trc.find("GKSM 400"), std::string::npos);
}

}  // namespace
