// The schematic editor as a new user meets it: the steps to a first drawing, each run headless
// through the program's input and judged by its screens, its dialogue and the files it saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "schematic_script.h"
#include "testutil/png_read.h"
#include "testutil/walk.h"

namespace {

using namespace schscript;
using testutil::PixelBox;
using testutil::read_file;
using testutil::read_png_rgb;
using testutil::screen_diff;
using testutil::write_file;

// The page area of the screen, and the dialogue window with the answer field above it.
const PixelBox kPageArea{0, 0, 862, 609};
const PixelBox kDialogueArea{0, 612, 650, 767};
// Where Define shows its pick lists while it waits for a type: the page above row 45.
const PixelBox kBelowTheLists{0, 0, 862, 330};
// The line-up of a new component at the page's right edge (columns 108 to 118, rows 30 to
// 80).
const PixelBox kLineUp{790, 215, 862, 580};

const std::string kDefineTyped = kComponent + kDefine + kAnswerArea;   // then "type NAME"

class SchematicUserRun : public ::testing::Test {
public:
    void SetUp() override { write_file(dir_.file("cae.lgn"), kLocalNames); }
    // A run of its own dialogue transcript.
    testutil::RunResult run(const std::string& script) {
        std::remove(dir_.file("dialogue.log").c_str());
        return run_schematic(dir_, script);
    }
    std::vector<uint8_t> screen(const std::string& name) const { return read_png_rgb(dir_.file(name)); }
    std::string dialogue() const { return read_file(dir_.file("dialogue.log")); }
    testutil::TempDir dir_;
};

// A design saved with one empty page: FORMAT changes the page's sheet and back, EXIT saves it
// as EMPTY. Then the only design of the directory.
void save_empty_design(SchematicUserRun& r) {
    auto saved = r.run(kBackupNo + kFormat + format_entry(1) + kFormat + format_entry(0) + kExit + "key Y\ntype empty\n");
    ASSERT_EQ(saved.exit_code, 0) << saved.err;
}

// COMPONENT Define of 74LS00 (four gates), the proposed identity taken: the gates stand lined
// up at the page's right edge, the first at row 70, column 111; it is picked there and dropped at
// row 20, column 30. The screens before Define, with the line-up, after the drop and after
// Redraw.
std::string define_74ls00(const std::string& type_it, const std::string& lineup_pick) {
    return "snap before.png\n" + type_it + "key Y\nsnap lineup.png\n" + lineup_pick + page(20, 30) +
           "snap dropped.png\n" + kRegenerate + "snap redrawn.png\n";
}

TEST_F(SchematicUserRun, TheLinedUpPartsOfANewComponentAreDrawnAndTakeAPick) {
    struct Case {
        const char* what;
        bool fetched;               // on a fetched design without drawn parts, else a fresh one
        std::string type_it;        // how the type is given
        std::string lineup_pick;    // where the first gate is picked
    };
    const Case cases[] = {
        {"fresh design, the type typed after a pick on the answer field", false, kDefineTyped + "type 74LS00\n",
         page(71, 112)},
        {"fresh design, the type begun with a key", false, kComponent + kDefine + "key 7\ntype 4LS00\n", page(71, 112)},
        {"fetched empty design", true, kDefineTyped + "type 74LS00\n", page(71, 112)},
        {"a pick on the gate's identity text above its body", false, kDefineTyped + "type 74LS00\n", page(73, 112)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string start = kBackupNo;
        if (c.fetched) {
            save_empty_design(*this);
            for (const char* name : {"def1.tmp", "empty.nx"}) std::remove(dir_.file(name).c_str());
            start += kFetch + design_entry(3, 2);
        }
        auto r = run(start + define_74ls00(c.type_it, c.lineup_pick));
        EXPECT_EQ(r.exit_code, 3) << r.err;
        EXPECT_EQ(dialogue().find("You missed the symbol"), std::string::npos) << dialogue();
        EXPECT_EQ(dialogue().find("not in library"), std::string::npos) << dialogue();
        auto before = screen("before.png"), lineup = screen("lineup.png"), dropped = screen("dropped.png"),
             redrawn = screen("redrawn.png");
        ASSERT_FALSE(before.empty());
        // The gates are drawn where they stand lined up.
        EXPECT_GT(screen_diff(before, lineup, kLineUp).count, 0);
        // The gate picked was dropped and drawn: the page shows it as Redraw does, below the pick
        // lists that Define shows again; the line-up has gone from the screen.
        EXPECT_GT(screen_diff(before, dropped, kBelowTheLists).count, 0);
        EXPECT_EQ(screen_diff(dropped, redrawn, kBelowTheLists).count, 0);
    }
}

TEST_F(SchematicUserRun, AKeyOpensDefinesTypePromptButTheMouseButtonsDoNot) {
    struct Case {
        const char* what;
        std::string keys;
        const char* prompt_shown;   // null: no type prompt
    };
    // The cursor rests on an empty place of the page first, where a button is a pick of nothing.
    const Case cases[] = {
        {"a digit", "key 7\ntype 4LS04\n", "Type number = 7"},
        {"a letter", "key R\ntype ESISTOR\n", "Type number = R"},
        {"a lower-case letter, upper-cased with the rest", "key r\ntype esistor\n", "Type number = r"},
        {"the left button's key", "key 1\n", nullptr},
        {"the middle button's key, which centres the page there", "key 2\n", nullptr},
        {"the right button's key", "key 3\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run(kBackupNo + kComponent + kDefine + "move 400 100\n" + c.keys);
        EXPECT_EQ(r.exit_code, 3) << r.err;
        if (c.prompt_shown) {
            EXPECT_NE(dialogue().find(std::string("\n") + c.prompt_shown), std::string::npos) << dialogue();
            // The type was found: its identity is asked in a YES/NO box, and nothing was refused.
            EXPECT_EQ(dialogue().find("not in library"), std::string::npos) << dialogue();
        } else {
            EXPECT_EQ(dialogue().find("Type number"), std::string::npos) << dialogue();
        }
    }
}

TEST_F(SchematicUserRun, APickOnTheAnswerFieldLetsACommandReadATypedLine) {
    struct Case {
        const char* what;
        std::string script;                  // after the backup form's NO
        std::vector<std::string> dialogue;   // what the dialogue shows, in order
        const char* absent;                  // what it must not show (null: nothing)
    };
    const std::string page_rename = menu(1750) + menu(1350);
    const Case cases[] = {
        {"Define: a type of the library is typed", kDefineTyped + "type 74ls00\nkey Y\n", {"\nType number = "},
         "not in library"},
        {"Define: a type no library holds", kDefineTyped + "type NOSUCH\n",
         {"\nType number = ", "\nNOSUCH not in library!"}, nullptr},
        {"Define: a name with a blank is asked again", kDefineTyped + "type 74 LS00\ntype 74LS00\nkey Y\n",
         {"\nType number = ", "\nSpace not allowed here.", "\nType number = "}, "not in library"},
        {"PAGE Rename: a missing page, then page 1 renamed",
         page_rename + kAnswerArea + "type 9\n" + kAnswerArea + "type 1\ntype two\n",
         {"\nOld page identity = ", "\n9 not found!", "\nOld page identity = ", "\nNew page identity = ",
          "\nWARNING! Page references may be incorrect."},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run(kBackupNo + c.script);
        EXPECT_EQ(r.exit_code, 3) << r.err;
        const std::string d = dialogue();
        EXPECT_EQ(testutil::first_missing_in_order(d, c.dialogue), "") << d;
        if (c.absent) {
            EXPECT_EQ(d.find(c.absent), std::string::npos) << d;
        }
    }
}


// The saved connection "C1" of the root's first page.
const LibConnectionRecord* saved_connection(const LibSchEntry& pages, const char* name) {
    if (pages.pages.empty()) return nullptr;
    for (const LibConnectionRecord& c : pages.pages[0].connections)
        if (c.signal == name) return &c;
    return nullptr;
}

TEST_F(SchematicUserRun, ConnIdOfTheWorkingDefaultsDecidesWhetherANewConnectionShowsItsName) {
    // CONNECTION Make: IC1/1's input 2 (its pin end at row 11.5, column 19) and IC1/2's output 6
    // (row 22.5, column 19), the proposal "C1" taken; then EXIT with the design saved.
    const std::string make = kConnection + menu(1325) + page(11.5, 19) + page(22.5, 19) + kAnswerArea + "key Y\n";
    std::vector<uint8_t> shown[2];
    for (int on = 0; on < 2; ++on) {
        SCOPED_TRACE(on ? "Conn. id. ON" : "Conn. id. OFF");
        for (const char* name : {"def1.tmp", "demo.nx"}) std::remove(dir_.file(name).c_str());
        ASSERT_TRUE(write_demo(dir_));
        write_file(dir_.file("schematic.nx"), std::string("DEFAULT VALUES 4\r\n1 1 ") + (on ? "1" : "0") +
                                                  " 1 0 0 0 0 0 0\r\nC\r\nIC\r\nOFF, OFF\r\n");
        auto r = run(kBackupNo + kFetchDemo + make + "snap made.png\n" + kExit + "key Y\nkey Y\nkey Y\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        shown[on] = screen("made.png");
        LibImage lib, sch;
        ASSERT_EQ(lib_load_image(dir_.file("demo.lib").c_str(), lib), 1);
        ASSERT_EQ(lib_load_image(dir_.file("demo.sch").c_str(), sch), 1);
        LibDecoder d;
        LibTypeEntry root;
        ASSERT_TRUE(lib_entry_decoder(lib, lib_find_entry(lib, LIB_ROOT_TYPE), LIB_ROOT_TYPE, d));
        ASSERT_TRUE(lib_decode_type(d, root)) << d.error;
        LibDecoder p;
        LibSchEntry pages;
        ASSERT_TRUE(lib_entry_decoder(sch, root.keys[LIB_SCH].record, root.keys[LIB_SCH].key, p));
        ASSERT_TRUE(lib_decode_pages(p, pages)) << p.error;
        const LibConnectionRecord* c1 = saved_connection(pages, "C1");
        ASSERT_NE(c1, nullptr);
        // Flag 128 is the identity switched off.
        EXPECT_EQ((c1->flags & 128) != 0, on == 0);
    }
    // With Conn. id. ON the name is drawn: the screens after Make differ on the page.
    EXPECT_GT(screen_diff(shown[0], shown[1], kPageArea).count, 0);
}

TEST_F(SchematicUserRun, ARedrawLeavesTheLabelOfTheCommandItEnded) {
    struct Case {
        const char* what;
        std::string opener, item;
        PixelBox label;   // the item's label on the screen, up to the next item of its row
    };
    const Case cases[] = {
        // COMPONENT Define: row 1400, 17 characters.
        {"COMPONENT Define", kComponent, kDefine, {879, 447, 1016, 461}},
        // CONNECTION Make: row 1325, "Make", with Rename beside it from x 967.
        {"CONNECTION Make", kConnection, menu(1325), {879, 423, 960, 437}},
    };
    for (const Case& c : cases)
        for (const std::string& leave : {kRegenerate, kRedraw}) {
            SCOPED_TRACE(std::string(c.what) + (leave == kRedraw ? ", left with REDRAW" : ", left with Redraw"));
            auto r = run(kBackupNo + c.opener + "snap open.png\n" + c.item + "snap running.png\n" + leave +
                         "snap left.png\n");
            EXPECT_EQ(r.exit_code, 3) << r.err;
            auto open = screen("open.png"), running = screen("running.png"), left = screen("left.png");
            ASSERT_FALSE(open.empty());
            // Highlighted while the command ran; its label drawn as before once it was left.
            EXPECT_GT(screen_diff(open, running, c.label).count, 0);
            EXPECT_EQ(screen_diff(open, left, c.label).count, 0);
        }
}

TEST_F(SchematicUserRun, ACommandsMessageGoesWhenTheNextCommandStarts) {
    ASSERT_TRUE(write_demo(dir_));
    // FETCH DESIGN a second time refuses with a message; the next command then shows the
    // dialogue it shows without the refusal before it.
    struct Case {
        const char* what;
        std::string next;
    };
    const Case cases[] = {
        {"COMPONENT Define", kComponent + kDefine},
        {"REDRAW", kRedraw},
        {"Redraw", kRegenerate},
        {"LIBRARY LIST-all", menu(1850) + menu(1350)},
        {"SET XY_Monitor ON", menu(1550) + menu(1400, 3027)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto refused = run(kBackupNo + kFetchDemo + kFetch + "snap message.png\n" + c.next + "snap next.png\n");
        EXPECT_EQ(refused.exit_code, 3) << refused.err;
        EXPECT_NE(dialogue().find("You already are editing a design. Can't supersede it."), std::string::npos)
            << dialogue();
        auto message = screen("message.png"), after = screen("next.png");
        auto plain = run(kBackupNo + kFetchDemo + c.next + "snap next.png\n");
        EXPECT_EQ(plain.exit_code, 3) << plain.err;
        auto expected = screen("next.png");
        ASSERT_FALSE(after.empty());
        EXPECT_GT(screen_diff(message, after, kDialogueArea).count, 0);
        EXPECT_EQ(screen_diff(expected, after, kDialogueArea).count, 0);
    }
}

TEST_F(SchematicUserRun, ThePageNumberedTextStandsClearOfTheArrowPanels) {
    // Page 1's page-numbered text "MAIN SHEET" of the A3 format: its base line at row 82, 1.2
    // rows high (device y 590 to 598). The upper-left arrow panel and its frame cover x 2 to 25
    // there; the text's first letter begins right of it, where the format puts it (column 3:
    // x 36).
    auto r = run(kBackupNo + "snap start.png\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    auto start = screen("start.png");
    ASSERT_FALSE(start.empty());
    const std::vector<int> background = testutil::screen_rgb(start, 430, 300);
    int leftmost = -1;
    for (int x = 27; x < 200 && leftmost < 0; ++x)
        for (int y = 590; y <= 598; ++y)
            if (testutil::screen_rgb(start, x, y) != background) {
                leftmost = x;
                break;
            }
    EXPECT_GE(leftmost, 30);
    EXPECT_LE(leftmost, 40);
}

TEST_F(SchematicUserRun, AMenuPickThatEndsARouteDrawnByHandRunsItsItem) {
    // A route digitised point by point, left with a pick on REDRAW: the pick is not taken as a
    // point of the route but goes to the command loop, which is back at that very pick; the
    // route is kept (the page Redraw then builds is not the page before it).
    ASSERT_TRUE(write_demo(dir_));
    struct Case {
        const char* what;
        std::string route;   // the command and its picks up to the leaving pick
    };
    const Case cases[] = {
        // CONNECTION Route manually on OUT from U1's pin OUT (51, 54).
        {"Route manually", kConnection + menu(925) + page(51, 54) + page(53, 54) + page(53, 58)},
        // BUS Manual on DBUS (its line at (11, 64.5)) from (12.5, 64.5).
        {"BUS Manual", menu(1900) + menu(1200, 3001.8) + page(11, 64.5) + page(12.5, 64.5) + page(20, 64.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = kBackupNo + kFetchDemo + "snap before.png\n" + c.route + kRedraw;
        const long leave = testutil::script_events(script);
        testutil::WalkRun w =
            testutil::run_walk(dir_, "schematic", {}, script + kRegenerate + "snap after.png\n");
        EXPECT_EQ(testutil::walk_failure(w, leave), "");
        EXPECT_NE(std::find(w.marks.begin(), w.marks.end(), leave), w.marks.end())
            << "loop marks: " << ::testing::PrintToString(w.marks);
        EXPECT_GT(screen_diff(screen("before.png"), screen("after.png"), kPageArea).count, 0);
    }
}

// Commands that draw a part again with the wires at its pins over it, next to J1, whose pins
// 1 and 2 the bus DBUS lists for its members D0 and D1: Erase of R1 (GND keeps J1's pin 4),
// Make from J1's free pin 3, and a netlist that joins that pin to a new part. The page each
// leaves must be the page Redraw builds, DBUS's stubs over J1 among it.
TEST_F(SchematicUserRun, PartsDrawnAgainUnderTheirWiresLeaveThePageRedrawBuilds) {
    ASSERT_TRUE(write_demo(dir_));
    write_file(dir_.file("near.tnl"), "TNL FILE\r\n%COMPONENT\r\n#DEFINE\r\nRESISTOR,R5,1,14,75,0,0;\r\n"
                                      "%SIGNAL\r\n#DEFINE\r\nNEAR,J1,3,R5,1;\r\n%&\r\n");
    const std::string j1_pin3 = page(12.5, 61.6);
    struct Case {
        const char* what;
        std::string script;
        const char* told;   // what the dialogue shows when the command did its work ("": nothing)
    };
    const Case cases[] = {
        {"COMPONENT Erase of R1", kComponent + menu(1300) + page(40.4, 31), "R1 removed"},
        {"CONNECTION Make", kConnection + menu(1325) + kAnswerArea + j1_pin3 + page(11.5, 19) + kAnswerArea + "key Y\n",
         ""},
        {"Read netlist", menu(1500) + menu(1200) + "type near.tnl\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run(kBackupNo + kFetchDemo + "snap before.png\n" + c.script + "snap done.png\n" + kRedraw +
                     kRegenerate + "snap redrawn.png\n");
        EXPECT_EQ(r.exit_code, 3) << r.err;
        if (*c.told) {
            EXPECT_NE(dialogue().find(c.told), std::string::npos) << dialogue();
        }
        auto before = screen("before.png"), done = screen("done.png"), redrawn = screen("redrawn.png");
        ASSERT_FALSE(done.empty());
        EXPECT_GT(screen_diff(before, done, kPageArea).count, 0);
        const testutil::ScreenDiff d = screen_diff(done, redrawn, kPageArea);
        EXPECT_EQ(d.count, 0) << "first at (" << d.x << ", " << d.y << ")\n" << dialogue();
    }
}

}  // namespace

// IC1/2's pins on D0 and D1, which the bus DBUS does not list (it lists J1's pins alone), taken
// off by COMPONENT Erase of the part and by CONNECTION Disconnect-1 of its pin 4 (D0, end
// (19, 19.5)), and moved (picked at (22, 18), dropped at (30, 20)) and mirrored by the COMPONENT
// commands: each such pin is resolved to its bus once and so reported once as missing it, and the
// page the command leaves is the page Redraw builds: the stubs at the pins go or move with them,
// and D0's and D1's connections, which keep J1's pins, are still drawn with their names.
TEST_F(SchematicUserRun, ChangingAPartOnPinsNoBusListsReportsEachPinOnceAndLeavesThePageRedrawBuilds) {
    ASSERT_TRUE(write_demo(dir_));
    struct Case {
        const char* what;
        std::string script;
        const char* told;   // what the dialogue shows when the command did its work ("": nothing)
        size_t missing;     // pins reported as missing their bus
    };
    const Case cases[] = {
        {"COMPONENT Erase of IC1/2", kComponent + menu(1300) + page(22, 18), "IC1, part 2 removed", 2},
        {"CONNECTION Disconnect-1 of IC1/2's pin 4", kConnection + menu(1275) + page(19.2, 19.5), "", 1},
        {"COMPONENT Move of IC1/2", kComponent + menu(1250) + page(22, 18) + page(30, 20), "", 2},
        {"COMPONENT Mirror of IC1/2", kComponent + menu(1050) + page(22, 18), "", 2},
    };
    const std::string missing = "TVK036 Missing bus connection.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run(kBackupNo + kFetchDemo + "snap before.png\n" + c.script + "snap done.png\n" + kRedraw +
                     kRegenerate + "snap redrawn.png\n");
        EXPECT_EQ(r.exit_code, 3) << r.err;
        const std::string said = dialogue();
        if (*c.told) {
            EXPECT_NE(said.find(c.told), std::string::npos) << said;
        }
        size_t reported = 0;
        for (size_t at = said.find(missing); at != std::string::npos; at = said.find(missing, at + 1)) ++reported;
        EXPECT_EQ(reported, c.missing) << said;
        auto before = screen("before.png"), done = screen("done.png"), redrawn = screen("redrawn.png");
        ASSERT_FALSE(done.empty());
        EXPECT_GT(screen_diff(before, done, kPageArea).count, 0);
        const testutil::ScreenDiff d = screen_diff(done, redrawn, kPageArea);
        EXPECT_EQ(d.count, 0) << "first at (" << d.x << ", " << d.y << ")\n" << said;
    }
}

