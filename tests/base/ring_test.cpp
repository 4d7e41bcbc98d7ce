// Ring lists: insertion, walking, unlinking and clearing.
#include "base/ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/mem.h"

namespace {

// Test element: walk and walk_back cast each non-head node back to Item to read its name, so every
// node linked onto a ring in these tests must be an Item.
struct Item : RingNode {
    char name;
};

Item* make(char name) {
    // Allocated through mem_new so that mem_bytes_in_use counts it and ring_clear with
    // RING_DISPOSE can give it back, as ClearWithDisposeFreesEveryElement checks.
    Item* it = mem_new<Item>();
    it->name = name;
    return it;
}

// The names along the ring from the first element, checking both links of every node.
std::string walk(RingNode* head) {
    std::string out;
    // On an element, ring_first gives the following element and nullptr past the last one
    // (ring_first(c) is nullptr in AppendAndPrependKeepOrder), so the walk stops at the head
    // without visiting it.
    for (RingNode* n = ring_first(head); n; n = ring_first(n)) {
        EXPECT_EQ(n->next->prev, n);
        EXPECT_EQ(n->prev->next, n);
        out += static_cast<Item*>(n)->name;
    }
    return out;
}

std::string walk_back(RingNode* head) {
    std::string out;
    // The mirror of walk: ring_last on an element gives the one before it and nullptr at the first
    // element.
    for (RingNode* n = ring_last(head); n; n = ring_last(n)) out += static_cast<Item*>(n)->name;
    return out;
}

class RingTest : public ::testing::Test {
protected:
    void SetUp() override { mem_reset_for_tests(); }
};

TEST_F(RingTest, NewHeadIsEmpty) {
    RingNode* head = ring_new();
    ASSERT_NE(head, nullptr);
    // An empty head is flagged by its head field; although its next link points back at itself,
    // all four neighbour calls return nullptr and the count is 0.
    EXPECT_EQ(head->head, 1);
    EXPECT_TRUE(ring_is_empty(head));
    EXPECT_EQ(ring_first(head), nullptr);
    EXPECT_EQ(ring_last(head), nullptr);
    EXPECT_EQ(ring_next(head), nullptr);
    EXPECT_EQ(ring_prev(head), nullptr);
    EXPECT_EQ(ring_count(head), 0);
    mem_dispose(head);
}

TEST_F(RingTest, AppendAndPrependKeepOrder) {
    RingNode* head = ring_new();
    Item* a = make('A');
    Item* b = make('B');
    Item* c = make('C');
    Item* x = make('X');
    // Inserting before the head puts the node at the tail, so A, B, C come out in call order;
    // inserting after the head puts X at the front.
    EXPECT_EQ(ring_insert_before(a, head), a);
    ring_insert_before(b, head);
    ring_insert_before(c, head);
    EXPECT_EQ(walk(head), "ABC");
    EXPECT_EQ(walk_back(head), "CBA");
    EXPECT_NE(ring_insert_after(x, head), 0);
    EXPECT_EQ(walk(head), "XABC");
    EXPECT_EQ(ring_count(head), 4);
    EXPECT_FALSE(ring_is_empty(head));
    // Walking with ring_next from the last element reaches the head.
    EXPECT_EQ(ring_next(c), head);
    // ring_first and ring_last return nullptr at the ends, unlike ring_next, which returns the
    // head.
    EXPECT_EQ(ring_first(c), nullptr);
    EXPECT_EQ(ring_last(x), nullptr);
    // RING_DISPOSE frees the four items but not the head, which is freed on its own.
    ring_clear(head, RING_DISPOSE);
    mem_dispose(head);
}

TEST_F(RingTest, InsertingALinkedNodeMovesIt) {
    RingNode* one = ring_new();
    RingNode* two = ring_new();
    Item* a = make('A');
    Item* b = make('B');
    Item* c = make('C');
    ring_insert_before(a, one);
    ring_insert_before(b, one);
    ring_insert_before(c, two);
    // Inserting a node that is already on a ring takes it off that ring first, so no ring keeps a
    // stale link.
    ring_insert_before(b, c);  // b leaves ring one
    EXPECT_EQ(walk(one), "A");
    EXPECT_EQ(walk(two), "BC");
    ring_insert_after(a, c);   // a leaves ring one too
    EXPECT_TRUE(ring_is_empty(one));
    EXPECT_EQ(walk(two), "BCA");
    ring_clear(two, RING_DISPOSE);
    mem_dispose(one);
    mem_dispose(two);
}

TEST_F(RingTest, UnlinkedTargetChangesNothing) {
    RingNode* head = ring_new();
    Item* a = make('A');
    Item* loose = make('L');
    Item* n = make('N');
    ring_insert_before(a, head);
    // With an unlinked target both insert calls refuse (0 and nullptr) and n keeps its null links.
    EXPECT_EQ(ring_insert_after(n, loose), 0);
    EXPECT_EQ(ring_insert_before_checked(n, loose), nullptr);
    EXPECT_EQ(n->next, nullptr);
    EXPECT_EQ(n->prev, nullptr);
    // A node already on a ring stays where it is when the target is unlinked.
    EXPECT_EQ(ring_insert_after(a, loose), 0);
    // Only A is printed: the refused insert above did not take A off its ring.
    EXPECT_EQ(walk(head), "A");
    // The checked insert returns the inserted node when the target is linked.
    EXPECT_EQ(ring_insert_before_checked(n, a), n);
    EXPECT_EQ(walk(head), "NA");
    ring_clear(head, RING_DISPOSE);
    // loose was never linked, so ring_clear cannot reach it and it is freed directly.
    mem_delete(loose);
    mem_dispose(head);
}

TEST_F(RingTest, UnlinkTwiceIsHarmless) {
    RingNode* head = ring_new();
    Item* a = make('A');
    Item* b = make('B');
    ring_insert_before(a, head);
    ring_insert_before(b, head);
    ring_unlink(a);
    // Unlinking nulls both links; the second ring_unlink then meets a loose node and leaves the
    // ring alone.
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->prev, nullptr);
    ring_unlink(a);
    EXPECT_EQ(walk(head), "B");
    EXPECT_EQ(ring_count(head), 1);
    // a is off the ring, so ring_clear would not free it.
    mem_delete(a);
    ring_clear(head, RING_DISPOSE);
    mem_dispose(head);
}

TEST_F(RingTest, ClearWithDisposeFreesEveryElement) {
    RingNode* head = ring_new();
    size_t before = mem_bytes_in_use();
    for (char c : std::string("ABCDE")) ring_insert_before(make(c), head);
    // Each make adds exactly sizeof(Item) to the bytes in use: five items give before + 5 *
    // sizeof(Item).
    EXPECT_EQ(mem_bytes_in_use(), before + 5 * sizeof(Item));
    ring_clear(head, RING_DISPOSE);
    EXPECT_EQ(mem_bytes_in_use(), before);
    EXPECT_TRUE(ring_is_empty(head));
    // A cleared head links back to itself, as a new one does.
    EXPECT_EQ(head->next, head);
    mem_dispose(head);
}

TEST_F(RingTest, ClearWithoutDisposeUnlinksOnly) {
    RingNode* head = ring_new();
    std::vector<Item*> items;
    for (char c : std::string("ABC")) {
        items.push_back(make(c));
        ring_insert_before(items.back(), head);
    }
    // RING_UNLINK_ONLY nulls the items' links but leaves them allocated, so the loop below frees
    // each one.
    ring_clear(head, RING_UNLINK_ONLY);
    EXPECT_TRUE(ring_is_empty(head));
    for (Item* it : items) {
        EXPECT_EQ(it->next, nullptr);
        EXPECT_EQ(it->prev, nullptr);
        mem_delete(it);
    }
    mem_dispose(head);
}

}  // namespace
