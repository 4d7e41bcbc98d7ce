// The error log: entries of two lines, the output hook, and logging when memory runs out.
#include "base/elog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "testutil/testutil.h"

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

namespace {

// Each message given to the output hook is recorded here, in order.
std::vector<std::string> g_shown;
void capture(const char* message) { g_shown.push_back(message); }

class ElogTest : public ::testing::Test {
protected:
    // A fixed clock makes the time stamps in the log predictable. The heap limit is removed, so
    // memory starts unlimited.
    void SetUp() override {
        env_.set("CAE_CLOCK", testutil::kFixedClock);
        g_shown.clear();
        elog_set_output_hook(capture);
        env_.unset("CAE_HEAP_LIMIT");
        mem_reset_for_tests();
    }
    void TearDown() override {
        elog_set_output_hook(nullptr);
        env_.unset("CAE_HEAP_LIMIT");
        mem_reset_for_tests();
    }
    TempDir dir_{true};
    testutil::ScopedEnv env_;
};

TEST_F(ElogTest, EntriesAreAppendedAsTwoLinesEach) {
    write_file("cae.err", "older entry\r\n");
    elog_write("first message");
    env_.set("CAE_CLOCK", "1991-10-09,08:00:01");
    elog_write("\nCXE011 - Can't read record from");
    // Each entry is a time stamp line and a message line, both ending in CR LF, appended after
    // what the log already held. A message that starts with a line feed adds an empty line. The
    // hook receives each message unchanged.
    EXPECT_EQ(read_file(dir_.file("cae.err")),
              "older entry\r\n"
              "1991-10-08,13:53:39\r\nfirst message\r\n"
              "1991-10-09,08:00:01\r\n\r\nCXE011 - Can't read record from\r\n");
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[0], "first message");
    EXPECT_EQ(g_shown[1], "\nCXE011 - Can't read record from");
}

TEST_F(ElogTest, DefaultOutputIsStderr) {
    // With no hook set, the message goes to stderr with a newline added.
    elog_set_output_hook(nullptr);
    testing::internal::CaptureStderr();
    elog_write("shown on stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown on stderr\n");
}

TEST_F(ElogTest, ALogThatCannotBeOpenedIsSkipped) {
    // A directory in the log's place makes the log unusable. The entry is skipped, yet the hook
    // still receives the message.
    mkdir("cae.err", 0755);  // a directory cannot be appended to
    elog_write("still shown");
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], "still shown");
}

TEST_F(ElogTest, LogIsWrittenWhenMemoryIsExhausted) {
    // A limit equal to the memory already in use makes every allocation fail, and the log must
    // still be written.
    env_.set("CAE_HEAP_LIMIT", std::to_string(mem_bytes_in_use()));
    mem_reset_for_tests();
    mem_enable_warnings(0);
    ASSERT_EQ(mem_alloc(16), nullptr);
    elog_write("CXE999 Can't allocate 16 more bytes");
    EXPECT_EQ(read_file(dir_.file("cae.err")), "1991-10-08,13:53:39\r\nCXE999 Can't allocate 16 more bytes\r\n");
}

TEST_F(ElogTest, MemoryFailureReportReachesTheLog) {
    env_.set("CAE_HEAP_LIMIT", std::to_string(mem_bytes_in_use() + 16384 + 10));
    mem_reset_for_tests();
    mem_enable_warnings(0);
    void* p1 = mem_alloc(1);     // the reserves take the rest
    void* p2 = mem_alloc(9000);  // both reserves given up, silently
    void* p3 = mem_alloc(7300);  // 93 bytes left: too few for the log's buffered file
    ASSERT_NE(p2, nullptr);
    ASSERT_NE(p3, nullptr);
    // After these three allocations the memory state is at stage 2.
    EXPECT_EQ(mem_state().stage, 2);
    mem_enable_warnings(1);
    // The failed 1000-byte allocation writes one CXE999 entry with the size and calls the hook
    // once.
    EXPECT_EQ(mem_alloc(1000), nullptr);
    EXPECT_EQ(read_file(dir_.file("cae.err")), "1991-10-08,13:53:39\r\nCXE999 Can't allocate 1000 more bytes\r\n");
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(mem_state().stage, 3);  // the log's own shortage did not walk the stages on
    for (void* p : {p1, p2, p3}) mem_dispose(p);
}

}  // namespace
