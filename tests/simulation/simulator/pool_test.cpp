// The pools of the simulator's records: slots, whole cache lines, and records given back.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/simulator/pool.h"

namespace {

// A record of 56 bytes, as a transition record is: its place is one whole line.
struct Small {
    int64_t words[7];
};
// A record of exactly a line, as a transition record is.
struct Line {
    int64_t words[8];
};
// A record of a line and a half, as a signal process is: its place is two lines.
struct Large {
    int64_t words[12];
};
// A record of two lines and a half, as a process that keeps its record is: three lines, and
// a chunk is not a whole number of its blocks.
struct Wide {
    int64_t words[20];
};

// Takes `records` records (more than one block by default, so that a block's first record
// is checked too).
template <class T>
void expect_records_on_whole_lines(size_t lines, int32_t records = 3 * SimPool<T>::kBlock) {
    SCOPED_TRACE(sizeof(T));
    SimPool<T> pool;
    std::set<uintptr_t> seen;
    for (int32_t expected = 1; expected <= records; ++expected) {
        int32_t slot = -1;
        T* t = pool.take(&slot);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(slot, expected);
        ASSERT_EQ(pool.at(slot), t);
        auto address = reinterpret_cast<uintptr_t>(t);
        ASSERT_EQ(address % 64, 0u) << "slot " << slot;
        for (int64_t w : t->words) ASSERT_EQ(w, 0);   // a new record is zero
        for (int64_t& w : t->words) w = -1;           // and writing it touches no other
        seen.insert(address);
    }
    // Within a block, neighbouring slots lie the rounded size apart.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.at(3)) - reinterpret_cast<uintptr_t>(pool.at(2)), 64 * lines);
    EXPECT_EQ(seen.size(), static_cast<size_t>(records));
    // Every record taken is still where its slot says, with what was written to it.
    for (int32_t slot = 1; slot <= records; ++slot) {
        for (int64_t w : pool.at(slot)->words) ASSERT_EQ(w, -1) << "slot " << slot;
    }
}

TEST(SimPool, RecordsLieOnWholeCacheLines) {
    expect_records_on_whole_lines<Small>(1);
    expect_records_on_whole_lines<Large>(2);
}

// The blocks are cut from chunks: the records of a block that begins a new chunk, and of one
// cut from what a chunk had left, lie on lines and apart from every other.
TEST(SimPool, RecordsGoOnIntoTheNextChunks) {
    auto past_two_chunks = [](size_t stride) {
        size_t blocks = SimPool<Small>::kChunk / (stride * SimPool<Small>::kBlock);
        return static_cast<int32_t>((2 * blocks + 1) * SimPool<Small>::kBlock);
    };
    expect_records_on_whole_lines<Small>(1, past_two_chunks(64));
    expect_records_on_whole_lines<Wide>(3, past_two_chunks(192));
}

TEST(SimPool, ARecordGivenBackComesBackFirstWithItsSlot) {
    SimPool<Small> pool;
    std::vector<Small*> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(pool.take());
    pool.give(taken[1], 2);
    pool.give(taken[3]);   // no slot named
    int32_t slot = -1;
    EXPECT_EQ(pool.take(&slot), taken[3]);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(pool.take(&slot), taken[1]);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(pool.take(&slot), pool.at(5));   // none left to give out again: a new slot
    EXPECT_EQ(slot, 5);
}

TEST(SimPool, AClearedPoolStartsAgainAtTheFirstSlot) {
    SimPool<Large> pool;
    for (int i = 0; i < 300; ++i) pool.take();
    pool.give(pool.at(7), 7);
    pool.clear();
    int32_t slot = -1;
    Large* t = pool.take(&slot);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(pool.at(1), t);
    SimPool<Large> moved(std::move(pool));
    EXPECT_EQ(moved.at(1), t);
    EXPECT_EQ(moved.take(&slot), moved.at(2));
    EXPECT_EQ(slot, 2);
}

// A pool moved goes on cutting blocks where it left off, and the pool it was moved from
// (by construction or by assignment) starts again at the first slot with chunks of its own:
// every record any of them hands out lies apart from every other.
TEST(SimPool, MovedPoolsGoOnAndThePoolsMovedFromStartAgain) {
    constexpr int32_t kTaken = SimPool<Small>::kBlock + 1;   // into the chunk's second block
    SimPool<Small> first;
    for (int32_t i = 0; i < kTaken; ++i) ASSERT_NE(first.take(), nullptr);
    SimPool<Small> second(std::move(first));
    SimPool<Small> third;
    ASSERT_NE(third.take(), nullptr);
    third = std::move(second);
    std::set<uintptr_t> seen;
    for (int32_t slot = 1; slot <= kTaken; ++slot) seen.insert(reinterpret_cast<uintptr_t>(third.at(slot)));
    struct Case {
        SimPool<Small>* pool;
        int32_t next_slot;
    };
    for (Case c : {Case{&third, kTaken + 1}, Case{&first, 1}, Case{&second, 1}}) {
        for (int32_t i = 0; i < 2 * SimPool<Small>::kBlock; ++i) {
            int32_t slot = -1;
            Small* t = c.pool->take(&slot);
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(slot, c.next_slot + i);
            for (int64_t& w : t->words) w = slot;
            ASSERT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(t)).second) << "slot " << slot;
        }
    }
    for (int32_t slot = 1; slot <= kTaken; ++slot) ASSERT_EQ(third.at(slot)->words[0], 0) << slot;
    EXPECT_EQ(third.at(kTaken + 1)->words[6], kTaken + 1);
    EXPECT_EQ(first.at(1)->words[0], 1);
}

// A record written whole with put, in a streamed pool (past the cache) or not, holds every
// word written and leaves its neighbours as they were; taking and giving back in a streamed
// pool hands out the same records with their slots.
TEST(SimPool, ARecordPutWholeHoldsItAndNothingBeside) {
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "cached");
        SimPool<Line> pool;
        pool.streamed = streamed;
        for (int i = 0; i < 3; ++i) pool.take();
        for (int32_t slot : {1, 3}) {
            for (int64_t& w : pool.at(slot)->words) w = -slot;
        }
        pool.give(pool.at(2), 2);
        int32_t slot = -1;
        Line* t = pool.take(&slot);
        ASSERT_EQ(t, pool.at(2));
        ASSERT_EQ(slot, 2);
        Line value{};
        for (int i = 0; i < 8; ++i) value.words[i] = 1000 + i;
        pool.put(t, value);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(t->words[i], 1000 + i) << "word " << i;
            EXPECT_EQ(pool.at(1)->words[i], -1) << "word " << i;
            EXPECT_EQ(pool.at(3)->words[i], -3) << "word " << i;
        }
        pool.give(t, 2);
        EXPECT_EQ(pool.take(&slot), t);
        EXPECT_EQ(pool.in_use(), 3);
    }
}

// In a checked build the sanitizer sees a pool as it sees the heap: a record given back,
// and what lies past the last block cut from a chunk, are out of bounds; a record taken is not.
TEST(SimPool, TheSanitizerSeesPastTheBlocksAndRecordsGivenBack) {
#ifdef SIM_POOL_CHECKED
    SimPool<Line> pool;
    for (int i = 0; i < 3; ++i) pool.take();
    const char* end_of_block = reinterpret_cast<const char*>(pool.at(1)) + 64 * SimPool<Line>::kBlock;
    EXPECT_TRUE(__asan_address_is_poisoned(end_of_block));
    EXPECT_FALSE(__asan_address_is_poisoned(pool.at(3)));
    pool.give(pool.at(2), 2);
    EXPECT_TRUE(__asan_address_is_poisoned(pool.at(2)));
    // The next block is cut once the first is full, and is then within bounds.
    for (int32_t i = 3; i < SimPool<Line>::kBlock; ++i) pool.take();
    pool.take();   // slot 2 again
    Line* first_of_next = pool.take();
    EXPECT_EQ(reinterpret_cast<const char*>(first_of_next), end_of_block);
    EXPECT_FALSE(__asan_address_is_poisoned(first_of_next));
    pool.clear();
#else
    GTEST_SKIP() << "only a checked build marks the bounds";
#endif
}

// The marks go with the chunks: however a pool lets its chunks go (clear, its end, another
// pool moved onto it), nothing of them is left out of bounds, since the system may map the
// same addresses again for memory that is never marked, where every access would be reported.
TEST(SimPool, ChunksLetGoLeaveNothingOutOfBounds) {
#ifdef SIM_POOL_CHECKED
    using Pool = SimPool<Line>;
    // Two chunks, the second's tail never cut, and a record of each given back.
    constexpr int32_t kTaken = static_cast<int32_t>(Pool::kChunk / (64 * Pool::kBlock)) * Pool::kBlock + 3;
    auto fill = [](Pool& pool) {
        for (int32_t i = 0; i < kTaken; ++i) ASSERT_NE(pool.take(), nullptr);
        pool.give(pool.at(5), 5);
        pool.give(pool.at(kTaken - 1), kTaken - 1);
        ASSERT_EQ(pool.memory.size(), 2u);
    };
    struct Case {
        const char* how;
        void (*let_go)(std::unique_ptr<Pool>&);
    };
    const Case cases[] = {
        {"cleared", [](std::unique_ptr<Pool>& p) { p->clear(); }},
        {"ended", [](std::unique_ptr<Pool>& p) { p.reset(); }},
        {"moved onto", [](std::unique_ptr<Pool>& p) { *p = Pool(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto pool = std::make_unique<Pool>();
        fill(*pool);
        if (HasFatalFailure()) return;
        std::vector<void*> chunks = pool->memory;
        for (void* m : chunks) ASSERT_NE(__asan_region_is_poisoned(m, Pool::kChunk), nullptr) << "marked while held";
        c.let_go(pool);
        for (void* m : chunks) {
            void* marked = __asan_region_is_poisoned(m, Pool::kChunk);
            EXPECT_EQ(marked, nullptr) << "chunk " << m << ", " << (static_cast<char*>(marked) - static_cast<char*>(m))
                                       << " bytes in";
        }
    }
#else
    GTEST_SKIP() << "only a checked build marks the bounds";
#endif
}

// A pool that needs a new chunk when the memory manager has none left hands out nothing and
// changes nothing: the next take, with memory again, goes on at the slot it would have had,
// at the start of a new chunk. Whether the last chunk was cut whole (Line) or has a tail too
// small for a block (Wide).
template <class T>
void expect_no_record_past_the_last_chunk() {
    SCOPED_TRACE(sizeof(T));
    using Pool = SimPool<T>;
    const int32_t in_a_chunk = static_cast<int32_t>(Pool::kChunk / (Pool::kStride * Pool::kBlock)) * Pool::kBlock;
    Pool pool;
    for (int32_t i = 1; i < in_a_chunk; ++i) ASSERT_NE(pool.take(), nullptr);
    ASSERT_EQ(pool.memory.size(), 1u);
    mem_enable_warnings(0);
    mem_fail_after(1);
    int32_t slot = -1;
    EXPECT_EQ(pool.take(&slot), nullptr);
    EXPECT_FALSE(mem_failure_pending()) << "a chunk was asked for";
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(pool.memory.size(), 1u);
    EXPECT_EQ(pool.blocks.size(), static_cast<size_t>(in_a_chunk / Pool::kBlock));
    EXPECT_EQ(pool.in_use(), in_a_chunk - 1);
    EXPECT_EQ(pool.next_slot(), in_a_chunk);
    mem_reset_for_tests();
    T* t = pool.take(&slot);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(slot, in_a_chunk);
    ASSERT_EQ(pool.memory.size(), 2u);
    EXPECT_EQ(static_cast<void*>(t), pool.memory.back());
    EXPECT_EQ(pool.at(slot), t);
    for (int64_t w : t->words) EXPECT_EQ(w, 0);
}

TEST(SimPool, NoChunkLeftHandsOutNothingAndTheNextTakeGoesOn) {
    expect_no_record_past_the_last_chunk<Line>();
    expect_no_record_past_the_last_chunk<Wide>();
}

}  // namespace
