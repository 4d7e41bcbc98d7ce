// Cause chains read back from a result and the probabilities of time differences.
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "simulation/common/probability.h"

namespace {

constexpr int32_t kSourceA = (1 << 23) | 3;   // output 1 of element 3
constexpr int32_t kSourceB = (2 << 23) | 5;

struct Store {
    std::map<int32_t, QueueRecord> records;
    int reads = 0;

    void put(int32_t number, int32_t cause, int32_t source, float variance, float deviation) {
        QueueRecord r{};
        r.cause = cause;
        r.source_word = source;
        r.variance = variance;
        r.delay_deviation = deviation;
        records[number] = r;
    }

    ResRecordReader reader() { return ResRecordReader{this, &Store::read}; }

    static int read(void* context, int32_t number, QueueRecord* out) {
        auto* self = static_cast<Store*>(context);
        self->reads += 1;
        auto it = self->records.find(number);
        if (it == self->records.end()) return 0;
        *out = it->second;
        return 1;
    }
};

// 4 <- 7 <- 10 <- 12; record 7 has no random delay of its own.
Store chain_store() {
    Store s;
    s.put(4, 0, kSourceA, 4.0f, 2.0f);
    s.put(7, 4, kSourceB, 4.0f, 0.0f);
    s.put(10, 7, kSourceB, 5.0f, 1.0f);
    s.put(12, 10, kSourceB, 6.0f, 1.0f);
    s.put(13, 4, kSourceB, 8.0f, 2.0f);
    s.put(20, 0, kSourceB, 3.0f, 1.0f);
    return s;
}

struct Chain {
    RingNode* head;
    explicit Chain(RingNode* h) : head(h) {}
    ~Chain() { res_free_cause_chain(head); }
};

TEST(CauseChain, KeepsOnlyRecordsWithARandomDelayFromTheTransitionBack) {
    Store s = chain_store();
    Chain c(res_cause_chain(s.reader(), 10));
    ASSERT_NE(c.head, nullptr);
    ASSERT_EQ(ring_count(c.head), 2);
    auto* first = ring_first_as<CauseEntry>(c.head);
    auto* last = ring_last_as<CauseEntry>(c.head);
    EXPECT_EQ(first->key, 9);
    EXPECT_EQ(first->variance, 5.0f);
    EXPECT_EQ(first->deviation, 1.0f);
    EXPECT_EQ(first->source, kSourceB);
    EXPECT_EQ(last->key, 3);
    EXPECT_EQ(last->variance, 4.0f);
    EXPECT_EQ(last->source, kSourceA);
}

TEST(CauseChain, ADamagedBackReferenceEndsTheWalk) {
    Store s;
    s.put(5, 5, kSourceA, 1.0f, 1.0f);    // points at itself
    s.put(6, 9, kSourceA, 1.0f, 1.0f);    // points forward
    Chain a(res_cause_chain(s.reader(), 5));
    Chain b(res_cause_chain(s.reader(), 6));
    EXPECT_EQ(ring_count(a.head), 1);
    EXPECT_EQ(ring_count(b.head), 1);
    EXPECT_LE(s.reads, 2);
}

struct DeviationCase {
    const char* what;
    int32_t first;
    int32_t second;
    double sigma;
};

TEST(DifferenceDeviation, CombinesSharedCausesByTheRules) {
    const DeviationCase cases[] = {
        // 10: [9 (5, 1), 3 (4, 2)]; 20: [19 (3, 1)]: nothing shared.
        {"no shared record", 10, 20, std::sqrt(5.0 + 3.0)},
        // The same chain: 1 * 1 for record 10, the earliest cause's variance 4 for record 4.
        {"same chain position", 10, 10, 0.0},
        // 13: [12 (8, 2), 3 (4, 2)] and 10 share only their earliest cause, record 4.
        {"shared earliest cause", 13, 10, std::sqrt(8.0 + 5.0 - 2.0 * 4.0)},
        // 12: [11 (6, 1), 9 (5, 1), 3 (4, 2)] and 10: record 10 is not 12's earliest cause.
        {"shared middle record", 12, 10, std::sqrt(6.0 + 5.0 - 2.0 * (1.0 * 1.0 + 4.0))},
    };
    Store s = chain_store();
    for (const DeviationCase& c : cases) {
        Chain a(res_cause_chain(s.reader(), c.first));
        Chain b(res_cause_chain(s.reader(), c.second));
        EXPECT_NEAR(res_difference_deviation(a.head, b.head), c.sigma, 1e-6) << c.what;
    }
}

// Record numbers 65536 apart must not meet as one record: with 16-bit keys records 65537
// and 1 would share their key and, with the same source, the variance of record 1.
TEST(DifferenceDeviation, RecordNumbersAreKeptInFull) {
    Store s;
    s.put(65537, 0, kSourceA, 9.0f, 3.0f);
    s.put(1, 0, kSourceA, 4.0f, 2.0f);
    Chain a(res_cause_chain(s.reader(), 65537));
    Chain b(res_cause_chain(s.reader(), 1));
    EXPECT_EQ(ring_first_as<CauseEntry>(a.head)->key, 65536);
    EXPECT_NEAR(res_difference_deviation(a.head, b.head), std::sqrt(13.0), 1e-6);
}

TEST(DifferenceDeviation, ChainsWithoutRandomDelayGiveZero) {
    Store s;
    s.put(3, 0, kSourceA, 50.0f, 0.0f);
    Chain a(res_cause_chain(s.reader(), 3));
    EXPECT_EQ(ring_count(a.head), 0);
    EXPECT_EQ(res_difference_deviation(a.head, a.head), 0.0);
}

void append(void* context, const char* text) { *static_cast<std::string*>(context) += text; }

struct ShowCase {
    const char* margin_text;
    double margin;
    double mean;
    double sigma;
    const char* expected;
};

TEST(ShowProbability, PrintsBothSidesAndTheQualityInterval) {
    const ResRunQuality run{98.0, 2.054};
    const ShowCase cases[] = {
        // A margin equal to the mean difference: Phi(0) = 0.5 on each side; 96 % within
        // 3 -+ 2.054.
        {"3", 3.0, 3.0, 1.0,
         "\nProbability for time difference > 3 ns = 50 % ,< 3 ns = 50 %\n"
         "With probability = 96 %  is 0.9 ns < time difference < 5.1 ns\n"},
        // (10 - 5) / (2.49 + 0.01) = 2: Phi(2) = 0.97725 gives 97 %.
        {"5.0", 5.0, 10.0, 2.49,
         "\nProbability for time difference > 5.0 ns = 97 % ,< 5.0 ns = 3 %\n"
         "With probability = 96 %  is 4.9 ns < time difference < 15.1 ns\n"},
        // No random delay: only the 0.01 ns term remains, 0.02 / 0.01 = 2.
        {"0", 0.0, 0.02, 0.0,
         "\nProbability for time difference > 0 ns = 97 % ,< 0 ns = 3 %\n"
         "With probability = 96 %  is 0.0 ns < time difference < 0.0 ns\n"},
        // A deviation that leaves no spread at all decides the answer outright.
        {"1", 1.0, 2.0, -0.01,
         "\nProbability for time difference > 1 ns = 100 % ,< 1 ns = 0 %\n"
         "With probability = 96 %  is 2.0 ns < time difference < 2.0 ns\n"},
    };
    for (const ShowCase& c : cases) {
        std::string out;
        res_show_probability(c.margin_text, c.margin, c.mean, c.sigma, run, append, &out);
        EXPECT_EQ(out, c.expected) << c.margin_text;
    }
}

}  // namespace
