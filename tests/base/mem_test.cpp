// The memory manager: reserves, the staged retreat and the heap limit.
#include "base/mem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/elog.h"
#include "platform/console.h"
#include "testutil/testutil.h"

using testutil::read_file;
using testutil::TempDir;

namespace {

std::vector<std::string> g_shown;
void capture(const char* message) { g_shown.push_back(message); }

const char* const kStamp = testutil::kFixedClock;
const char kWarn0[] = "\nWARNING: Less than 16k memory left.\nPRESS <ENTER> TO CONTINUE";
const char kWarn1[] =
    "\nWARNING: Memory shortage, unsafe to continue! Please EXIT and store design!\nPRESS <ENTER> TO CONTINUE";
const char kPanic[] = "\nPANIC. OUT OF MEMORY. Grabbing VIDEO card ram";

// The log entry of a message as it stands in "cae.err" (text lines end in CR LF).
std::string entry(const std::string& message) {
    std::string out = std::string(kStamp) + "\r\n";
    for (char c : message) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out + "\r\n";
}

// Each test works in a scratch directory with a budget of its own, the clock fixed, the
// messages captured and stdin fed from a pipe.
class MemTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("CAE_CLOCK", kStamp);
        g_shown.clear();
        elog_set_output_hook(capture);
        saved_stdin_ = dup(0);
        plat_console_reset_for_tests();
        env_.unset("CAE_HEAP_LIMIT");
        mem_reset_for_tests();
    }
    void TearDown() override {
        dup2(saved_stdin_, 0);
        close(saved_stdin_);
        plat_console_reset_for_tests();
        elog_set_output_hook(nullptr);
        env_.unset("CAE_HEAP_LIMIT");
        mem_reset_for_tests();
    }
    // Budget of the bytes already in use plus extra.
    void set_budget(size_t extra) {
        env_.set("CAE_HEAP_LIMIT", std::to_string(mem_bytes_in_use() + extra));
        mem_reset_for_tests();
    }
    void feed_stdin(const std::string& text) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        ASSERT_EQ(write(p[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(p[1]);
        dup2(p[0], 0);
        close(p[0]);
        plat_console_reset_for_tests();
    }
    TempDir dir_{true};
    int saved_stdin_ = -1;
    testutil::ScopedEnv env_;
};

TEST_F(MemTest, SizeZeroGivesAOneByteBlock) {
    void* first = mem_alloc(1);  // reserves
    size_t before = mem_bytes_in_use();
    char* p = static_cast<char*>(mem_alloc(0));
    ASSERT_NE(p, nullptr);
    p[0] = 'x';
    EXPECT_EQ(mem_bytes_in_use(), before + 1);
    mem_dispose(p);
    mem_dispose(first);
}

TEST_F(MemTest, FirstAllocationSetsUpTwoReservesOnly) {
    size_t before = mem_bytes_in_use();
    void* z = mem_alloc_zeroed(100);  // no reserves from the zeroed call
    EXPECT_EQ(mem_bytes_in_use(), before + 100);
    EXPECT_EQ(mem_state().reserve[0], nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(static_cast<unsigned char*>(z)[i], 0);
    void* p = mem_alloc(10);
    EXPECT_NE(mem_state().reserve[0], nullptr);
    EXPECT_NE(mem_state().reserve[1], nullptr);
    EXPECT_EQ(mem_bytes_in_use(), before + 100 + 10 + 2 * 8192);
    mem_dispose(p);
    mem_dispose(z);
}

TEST_F(MemTest, DisposeClearsThePointerAndIgnoresNull) {
    char* p = static_cast<char*>(mem_alloc(5));
    size_t with = mem_bytes_in_use();
    mem_dispose(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(mem_bytes_in_use(), with - 5);
    mem_dispose(p);  // nothing happens
    EXPECT_EQ(mem_bytes_in_use(), with - 5);
}

TEST_F(MemTest, RetreatWalksEveryStage) {
    feed_stdin("first\nsecond\n");
    set_budget(20000);
    mem_state().video_paragraphs = 128;  // 2048 bytes of video memory declared
    mem_state().video_start = 0xA000;
    testing::internal::CaptureStdout();

    void* p1 = mem_alloc(3000);  // reserves 16384 + 3000: fits
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(mem_state().stage, 0);
    EXPECT_EQ(mem_free_total(), 20000 - 16384 - 3000);

    void* p2 = mem_alloc(1000);  // does not fit: reserve 0 goes, with the first warning
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(mem_state().stage, 1);
    EXPECT_EQ(mem_state().reserve[0], nullptr);
    EXPECT_NE(mem_state().reserve[1], nullptr);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], kWarn0);

    void* p3 = mem_alloc(7000);  // fits again
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(mem_state().stage, 1);

    void* p4 = mem_alloc(1000);  // reserve 1 goes, with the second warning
    ASSERT_NE(p4, nullptr);
    EXPECT_EQ(mem_state().stage, 2);
    EXPECT_EQ(mem_state().reserve[1], nullptr);
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[1], kWarn1);

    void* p5 = mem_alloc(7900);
    ASSERT_NE(p5, nullptr);
    void* p6 = mem_alloc(1000);  // the video region is taken
    ASSERT_NE(p6, nullptr);
    EXPECT_EQ(mem_state().stage, 3);
    EXPECT_TRUE(mem_state().video_taken);
    EXPECT_EQ(mem_state().total_added, 2048u);
    ASSERT_EQ(g_shown.size(), 3u);
    EXPECT_EQ(g_shown[2], kPanic);

    EXPECT_EQ(mem_alloc(2000), nullptr);  // nothing left: CXE999
    EXPECT_EQ(mem_state().stage, 4);
    EXPECT_EQ(mem_alloc(2000), nullptr);  // and at once from now on
    EXPECT_EQ(mem_state().stage, 5);
    void* small = mem_alloc(100);          // what still fits is still handed out
    EXPECT_NE(small, nullptr);
    std::string out = testing::internal::GetCapturedStdout();

    ASSERT_EQ(g_shown.size(), 5u);
    EXPECT_EQ(g_shown[3], "CXE999 Can't allocate 2000 more bytes");
    EXPECT_EQ(g_shown[4], "CXE999 Can't allocate 2000 more bytes");
    EXPECT_EQ(out, "\a\a\a\a");  // two bells for each warning
    EXPECT_EQ(read_file(dir_.file("cae.err")),
              entry(kWarn0) + entry(kWarn1) + entry(kPanic) + entry("CXE999 Can't allocate 2000 more bytes") +
                  entry("CXE999 Can't allocate 2000 more bytes"));
    // Each warning waited for exactly one line of input.
    EXPECT_EQ(plat_console_key(), PLAT_KEY_EOF);

    for (void* p : {p1, p2, p3, p4, p5, p6, small}) mem_dispose(p);
}

TEST_F(MemTest, EndOfInputEndsTheWaitOfAWarning) {
    feed_stdin("");
    set_budget(16384 + 100);
    testing::internal::CaptureStdout();
    void* p1 = mem_alloc(100);
    void* p2 = mem_alloc(100);  // first warning; stdin is empty
    testing::internal::GetCapturedStdout();
    EXPECT_NE(p2, nullptr);
    EXPECT_EQ(mem_state().stage, 1);
    mem_dispose(p1);
    mem_dispose(p2);
}

TEST_F(MemTest, WithoutVideoRegionTheThirdStageFails) {
    feed_stdin("\n\n");
    set_budget(16384 + 100);
    testing::internal::CaptureStdout();
    void* p1 = mem_alloc(100);
    void* p2 = mem_alloc(8000);  // reserve 0
    void* p3 = mem_alloc(8100);  // reserve 1
    EXPECT_EQ(mem_alloc(500), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mem_state().stage, 3);
    ASSERT_EQ(g_shown.size(), 3u);
    EXPECT_EQ(g_shown[2], "CXE999 Can't allocate 500 more bytes");
    EXPECT_EQ(mem_grab_video_memory(), 0);
    for (void* p : {p1, p2, p3}) mem_dispose(p);
}

TEST_F(MemTest, WarningsOffRunTheStagesSilently) {
    feed_stdin("untouched\n");
    set_budget(16384 + 100);
    mem_state().video_paragraphs = 16;
    EXPECT_EQ(mem_enable_warnings(0), 0);
    testing::internal::CaptureStdout();
    void* p1 = mem_alloc(100);
    void* p2 = mem_alloc(8000);
    void* p3 = mem_alloc(8100);
    void* p4 = mem_alloc(400);  // video: 256 bytes
    EXPECT_EQ(mem_alloc(500), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(p2, nullptr);
    EXPECT_NE(p3, nullptr);
    EXPECT_NE(p4, nullptr);
    EXPECT_EQ(mem_state().stage, 4);
    // No warning and no CXE999; taking the video memory is always logged.
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], kPanic);
    EXPECT_EQ(read_file(dir_.file("cae.err")), entry(kPanic));
    char line[16];
    ASSERT_TRUE(plat_console_read_line(line, sizeof line));
    EXPECT_STREQ(line, "untouched");
    for (void* p : {p1, p2, p3, p4}) mem_dispose(p);
}

// Handlers that count their calls; one of them releases a block it holds.
int g_calls[6];
void* g_held = nullptr;
int handler_nothing_0() { ++g_calls[0]; return 0; }
int handler_releases_1() {
    ++g_calls[1];
    if (!g_held) return 0;
    mem_dispose(g_held);
    return 1;
}
int handler_2() { ++g_calls[2]; return 1; }
int handler_3() { ++g_calls[3]; return 0; }
int handler_4() { ++g_calls[4]; return 0; }
int handler_5() { ++g_calls[5]; return 1; }

TEST_F(MemTest, LowMemoryHandlersRunFirstAndSixthIsIgnored) {
    std::memset(g_calls, 0, sizeof g_calls);
    set_budget(16384 + 4000);
    mem_add_low_memory_handler(handler_nothing_0);
    mem_add_low_memory_handler(handler_releases_1);
    mem_add_low_memory_handler(handler_2);
    mem_add_low_memory_handler(handler_3);
    mem_add_low_memory_handler(handler_4);
    mem_add_low_memory_handler(handler_5);
    EXPECT_EQ(mem_state().handler_count, 5);

    void* first = mem_alloc(1);  // reserves
    g_held = mem_alloc_zeroed(3000);
    void* p = mem_alloc_zeroed(2000);  // fits only once the second handler released its block
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(g_calls[1], 1);
    EXPECT_EQ(g_calls[2], 0);
    EXPECT_EQ(g_held, nullptr);
    EXPECT_EQ(mem_state().stage, 0);
    EXPECT_TRUE(g_shown.empty());

    // In order; the first one that reports success ends the pass, the sixth never runs.
    std::memset(g_calls, 0, sizeof g_calls);
    EXPECT_EQ(mem_run_low_memory_handlers(), 1);
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(g_calls[1], 1);
    EXPECT_EQ(g_calls[2], 1);
    EXPECT_EQ(g_calls[3], 0);
    EXPECT_EQ(g_calls[5], 0);
    mem_dispose(p);
    mem_dispose(first);
}

int g_idle_calls = 0;
int handler_claims_but_frees_nothing() {
    ++g_idle_calls;
    return 1;
}

TEST_F(MemTest, AHandlerThatFreesNothingDoesNotHoldTheRetreat) {
    g_idle_calls = 0;
    set_budget(16384 + 100);
    mem_enable_warnings(0);
    mem_add_low_memory_handler(handler_claims_but_frees_nothing);
    void* p1 = mem_alloc(100);
    void* p2 = mem_alloc(500);  // no room: the handler is asked, then reserve 0 goes
    EXPECT_NE(p2, nullptr);
    EXPECT_EQ(mem_state().stage, 1);
    EXPECT_EQ(g_idle_calls, 1);
    mem_dispose(p1);
    mem_dispose(p2);
}

TEST_F(MemTest, FailedReallocLeavesTheBlockAsItWas) {
    mem_enable_warnings(0);
    char* p = static_cast<char*>(mem_alloc_zeroed(10));
    std::strcpy(p, "kept");
    set_budget(100);
    mem_enable_warnings(0);
    EXPECT_EQ(mem_realloc(p, 500), nullptr);
    EXPECT_STREQ(p, "kept");
    char* q = static_cast<char*>(mem_realloc(p, 50));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "kept");
    mem_dispose(q);
}

struct Record {
    std::string name;
    int value;
};

TEST_F(MemTest, TypedRecordsFollowTheBudget) {
    set_budget(sizeof(Record) + 10);
    mem_enable_warnings(0);
    Record* r = mem_new<Record>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->value, 0);
    r->name = "a name longer than the small string buffer";
    EXPECT_EQ(mem_new<Record>(), nullptr);
    mem_delete(r);
    EXPECT_EQ(r, nullptr);
}

TEST_F(MemTest, LargeBlocksAndTablesFollowTheBudget) {
    mem_enable_warnings(0);
    // A large block is counted by the size asked for, and given back with it.
    const size_t large = kMemTableLarge + 10;
    set_budget(large + 100);
    mem_enable_warnings(0);
    size_t before = mem_bytes_in_use();
    auto* block = static_cast<unsigned char*>(mem_alloc_large(large));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[large - 1], 0);
    EXPECT_EQ(mem_bytes_in_use(), before + large);
    EXPECT_EQ(mem_alloc_large(200), nullptr) << "beyond the budget";
    mem_dispose_large(block, large);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(mem_bytes_in_use(), before);
    mem_dispose_large(block, large);   // already given back: nothing happens
    EXPECT_EQ(mem_bytes_in_use(), before);
}

TEST_F(MemTest, ATableGrowsFromTheHeapOntoLargePagesAndKeepsItsEntries) {
    mem_enable_warnings(0);
    size_t before = mem_bytes_in_use();
    {
        std::vector<int32_t, MemTableAllocator<int32_t>> table;
        const size_t entries = kMemTableLarge / sizeof(int32_t) * 3;   // past the large size
        for (size_t i = 0; i < entries; ++i) table.push_back(static_cast<int32_t>(i * 7));
        for (size_t i = 0; i < entries; i += 4099) ASSERT_EQ(table[i], static_cast<int32_t>(i * 7)) << i;
        EXPECT_GE(mem_bytes_in_use(), before + entries * sizeof(int32_t));
        // A small table takes its place from the heap, zero-filled as a large one is.
        auto* small = static_cast<unsigned char*>(mem_alloc_table(64));
        ASSERT_NE(small, nullptr);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(small[i], 0) << i;
        mem_dispose_table(small, 64);
    }
    EXPECT_EQ(mem_bytes_in_use(), before) << "every size the table had was given back";
    set_budget(100);
    mem_enable_warnings(0);
    std::vector<char, MemTableAllocator<char>> refused;
    EXPECT_THROW(refused.resize(kMemTableLarge), std::bad_alloc);
}

}  // namespace

namespace {

TEST_F(MemTest, ChosenCallFailsAfterTheWholeRetreatAndLaterCallsAreServed) {
    mem_enable_warnings(0);
    void* first = mem_alloc(10);   // sets up the reserves
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mem_allocation_calls(), 1);
    mem_fail_after(3);
    EXPECT_TRUE(mem_failure_pending());
    void* a = mem_alloc(10);
    void* b = mem_alloc_zeroed(10);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(mem_state().stage, 0);
    EXPECT_EQ(mem_realloc(a, 2000), nullptr) << "the third call fails";
    EXPECT_FALSE(mem_failure_pending());
    // Both reserves were given up and no video region was declared: stage 3.
    EXPECT_EQ(mem_state().stage, 3);
    EXPECT_EQ(mem_state().reserve[0], nullptr);
    EXPECT_EQ(mem_state().reserve[1], nullptr);
    EXPECT_TRUE(g_shown.empty()) << "warnings off: nothing shown";
    void* c = mem_alloc(10);
    EXPECT_NE(c, nullptr) << "the next call is served";
    EXPECT_EQ(mem_allocation_calls(), 5);
    // a is as it was; the blocks are all returned.
    EXPECT_EQ(mem_bytes_in_use(), 40u);
    for (void* p : {first, a, b, c}) mem_dispose(p);
    EXPECT_EQ(mem_bytes_in_use(), 0u);
}

TEST_F(MemTest, FailureCanBeCancelledAndResetForgetsIt) {
    mem_enable_warnings(0);
    mem_fail_after(1);
    mem_fail_after(0);
    EXPECT_FALSE(mem_failure_pending());
    void* p = mem_alloc(1);
    EXPECT_NE(p, nullptr);
    mem_dispose(p);
    mem_fail_after(1);
    mem_reset_for_tests();
    EXPECT_FALSE(mem_failure_pending());
    EXPECT_EQ(mem_allocation_calls(), 0);
    p = mem_alloc_zeroed(1);
    EXPECT_NE(p, nullptr);
    mem_dispose(p);
}

}  // namespace
