// Loading a board while memory runs out at each allocation in turn: the load either
// refuses (nothing is kept) or gives the whole board.
#include "board_test_util.h"
#include "testutil/alloc_sweep.h"

using boardtest::fixture_bytes;
using boardtest::messages;
using boardtest::StoreTest;

namespace {

class BoardAllocationSweep : public StoreTest {
protected:
    testutil::TempDir dir{true};
};

std::string text_at(WordStore* s, int32_t record, int32_t word, int n) {
    char buf[64];
    ws_get_text(s, record, word, buf, sizeof buf, n);
    return buf;
}

TEST_F(BoardAllocationSweep, LoadingTheBoardOfEveryKindEndsCleanly) {
    testutil::write_file(dir.file("all.pcb"), fixture_bytes("allkinds.pcb"));
    int refusals = 0;
    int64_t calls = testutil::sweep_allocation_failures([&](int64_t n) {
        messages().clear();
        WordStore* s = ws_open("all.pcb", "all.pcb", WS_LOAD);
        if (!s) {
            ++refusals;
            EXPECT_NE(n, 0) << messages();
            EXPECT_EQ(ws_state().last_open_failure, WS_OPEN_MEMORY);
            return;
        }
        // A board that loads is the whole board: 30 records, the first element at 12, the
        // long texts in place.
        EXPECT_EQ(messages(), " (OK)");
        EXPECT_EQ(ws_record_count(s), 30);
        EXPECT_EQ(pcb_first_element(s), 12);
        EXPECT_EQ(text_at(s, 1, 6, 14), "DEMONSTRATION BOARD");
        EXPECT_EQ(text_at(s, 17, 20, 8), "CLOCK_SIGNAL_A");
        ws_free(s);
    });
    EXPECT_GT(calls, 30);
    EXPECT_EQ(refusals, calls) << "every failing call refuses the load";
}

}  // namespace
