// Rename all: the reading order of the components in bands of 180 mils, and the prefix a label
// is numbered under.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcb/commands/prename.h"

namespace {

TEST(RenameOrder, BandsOfTheChosenDirectionsInTurn) {
    const std::vector<PcbPoint> p = {
        {100, 2900},   // 0: top left
        {3000, 2890},  // 1: top right, 10 mils lower: the same row band from the top
        {100, 100},    // 2: bottom left
        {3000, 100},   // 3: bottom right
    };
    const struct {
        PcbRenameOrder order;
        std::vector<size_t> want;
    } cases[] = {
        {{true, true, true}, {0, 1, 2, 3}},     // rows from the top, left to right
        {{true, false, true}, {2, 3, 0, 1}},    // rows from the bottom
        {{false, true, true}, {1, 0, 3, 2}},    // rows from the top, right to left
        {{true, true, false}, {0, 2, 1, 3}},    // columns from the left, top to bottom
        {{false, false, false}, {3, 1, 2, 0}},  // columns from the right, bottom to top
    };
    for (const auto& k : cases) {
        EXPECT_EQ(pcb_rename_order(p, 4000, 3000, k.order), k.want)
            << k.order.left_to_right << k.order.top_to_bottom << k.order.horizontal;
    }
}

TEST(RenameOrder, ComponentsOfOneBandAreOrderedAcross) {
    // 100 mils apart in y within one 180-mil band: ordered by x, whatever their y.
    const std::vector<PcbPoint> p = {{1500, 910}, {500, 1000}, {1000, 1070}};
    EXPECT_EQ(pcb_rename_order(p, 4000, 3000, {true, false, true}), (std::vector<size_t>{1, 2, 0}));
}

TEST(RenameOrder, LastOfOneBandComesBeforeTheFirstOfTheNext) {
    // Board width 4000: a key x / 180 + (4000 / 180) x (y / 180) gives 22 both to the right end
    // of the top row (x band 22, row 0) and to the left end of the next row (row 1): in chain
    // order the second row's element would come first.
    const std::vector<PcbPoint> p = {{10, 2800}, {3990, 2950}};
    EXPECT_EQ(pcb_rename_order(p, 4000, 3000, {true, true, true}), (std::vector<size_t>{1, 0}));
    // The same in columns: height 3000, the top of column 0 and the bottom of column 1.
    const std::vector<PcbPoint> q = {{200, 10}, {10, 2990}};
    EXPECT_EQ(pcb_rename_order(q, 4000, 3000, {true, false, false}), (std::vector<size_t>{1, 0}));
}

TEST(RenameOrder, EqualBandsKeepTheChainOrder) {
    const std::vector<PcbPoint> p = {{110, 110}, {100, 100}, {170, 170}, {-10, 0}};
    // The last lies left of the board: a band of its own before the others.
    EXPECT_EQ(pcb_rename_order(p, 4000, 3000, {true, false, true}), (std::vector<size_t>{3, 0, 1, 2}));
}

TEST(RenameOrder, PrefixIsTheLeadingLettersUpperCased) {
    const struct {
        const char* label;
        const char* prefix;
    } cases[] = {
        {"IC12", "IC"}, {"ic12", "IC"}, {"R1A", "R"}, {"CONN", "CONN"}, {"U_7", "U"},
        {"1R", ""},     {".C5", ""},    {"", ""},      {"\xe9" "1", ""},
    };
    for (const auto& k : cases) EXPECT_EQ(pcb_label_prefix(k.label), k.prefix) << k.label;
}

}  // namespace
