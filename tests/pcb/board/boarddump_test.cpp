// The boarddump tool on the board fixtures.
#include "board_test_util.h"

namespace {

testutil::RunResult dump(const std::vector<std::string>& args) {
    testutil::RunOptions options;
    options.cwd = testutil::fixture("pcb");
    return testutil::run_program("boarddump", args, options);
}

TEST(BoardDump, ShowsHeaderElementsAndWords) {
    testutil::RunResult r = dump({"allkinds.pcb"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const char* expected[] = {
        "file allkinds.pcb: records 30, first element R12, end R30, long texts 4\n",
        "  title \"DEMONSTRATION BOARD\"  sheet \"SHEET-0001-A\"  drawn by \"KORVIN\"  revision 3\n",
        "  created 08-Oct-91  revised 08-Oct-91  board 4000 x 3000  format \"EURO\" 4000 x 3000\n",
        "  voltage layers NC=5V\n",
        "  outline (0,0) (4000,0) (4000,3000) (0,3000) (0,0)\n",
        "element L1 at R12 next R13  text \"IC1\"  silk  side C  size 117  attached to R14\n",
        "element P1 at R14 next R16  label \"IC1\"  type \"74LS00-QUAD\"  pads 4  origin (1000,1000)  quadrant 0\n",
        "  pads 1:(1000,1000) 2:(1100,1000) 3:(1100,1300) 4:(1000,1300)\n",
        "R15     0:     17      0      0      0      0      0      0      0\n",
        "element T1 at R17 next R19  layer C  label \"CLOCK_SIGNAL_A\"  width 14",
        "  pads 1:(2000,245) 2:(2100,245) 3:(2100,245)N 4:(2000,245)N\n",
        "element P3 at R24 next R25  member of R21 from pad 2  pads 1  origin (3050,2000)",
        "element G1 at R25 next R27  layer NC  label \"GND\"  plane  0 V\n",
        "element erased at R29 next R30\n",
        "end R30\n",
    };
    for (const char* line : expected) EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

TEST(BoardDump, RefusesADamagedFileButShowsItRaw) {
    testutil::RunResult r = dump({"bad_link_not_rising.pcb"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err,
              "boarddump: Can't load bad_link_not_rising.pcb: element chain does not rise at record 12.\n");
    r = dump({"-r", "bad_link_not_rising.pcb"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("file bad_link_not_rising.pcb: 836 bytes, 13 whole blocks\n"), std::string::npos);
    EXPECT_NE(r.out.find("B12     0:  28673     12      0"), std::string::npos);
    EXPECT_NE(r.out.find("tail 4 bytes: 00 00 00 00\n"), std::string::npos);
}

TEST(BoardDump, MissingFileAndUsage) {
    testutil::RunResult r = dump({"nothere.pcb"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "boarddump: Can't open file : nothere.pcb\n");
    r = dump({});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "usage: boarddump [-r] FILE\n");
}

}  // namespace
