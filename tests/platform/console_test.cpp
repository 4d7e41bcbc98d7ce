// The console: line reading, keys and end of input.
#include "platform/console.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/process.h"
#include "testutil/testutil.h"

namespace {

// stdin is replaced for each test and put back afterwards.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = dup(0);
        plat_console_reset_for_tests();
    }
    void TearDown() override {
        plat_console_reset_for_tests();
        dup2(saved_, 0);
        close(saved_);
    }
    // stdin reads text; with keep_open the writing end stays open (nothing more arrives).
    void feed(const std::string& text, bool keep_open = false) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        ASSERT_EQ(write(p[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        if (keep_open) writer_ = p[1];
        else close(p[1]);
        dup2(p[0], 0);
        close(p[0]);
        plat_console_reset_for_tests();
    }
    int saved_ = -1;
    int writer_ = -1;
};

TEST_F(ConsoleTest, KeysUntilEndOfInput) {
    feed("ab\n\xFF");
    EXPECT_FALSE(plat_console_is_terminal());
    EXPECT_EQ(plat_console_key(), 'a');
    EXPECT_EQ(plat_console_key(), 'b');
    EXPECT_EQ(plat_console_key(), '\n');
    EXPECT_EQ(plat_console_key(), 0xFF);
    EXPECT_EQ(plat_console_key(), PLAT_KEY_EOF);
    EXPECT_EQ(plat_console_key(), PLAT_KEY_EOF);  // never waited on again
    EXPECT_EQ(plat_console_poll_key(), PLAT_KEY_EOF);
}

TEST_F(ConsoleTest, PollDoesNotWait) {
    feed("k", true);
    EXPECT_EQ(plat_console_poll_key(), 'k');
    EXPECT_EQ(plat_console_poll_key(), -2);
    close(writer_);
    EXPECT_EQ(plat_console_poll_key(), PLAT_KEY_EOF);
}

TEST_F(ConsoleTest, TimedReadWaitsOnlyItsTime) {
    feed("k", true);
    EXPECT_EQ(plat_console_key_within(20), 'k');
    EXPECT_EQ(plat_console_key_within(20), PLAT_KEY_NONE);
    ASSERT_EQ(write(writer_, "m", 1), 1);
    EXPECT_EQ(plat_console_key_within(1000), 'm');
    close(writer_);
    EXPECT_EQ(plat_console_key_within(20), PLAT_KEY_EOF);
}

TEST_F(ConsoleTest, LinesAreCutAtTheCapacity) {
    feed("short\r\na much longer line\n\nlast");
    char buf[8];
    std::memset(buf, 'Z', sizeof buf);
    ASSERT_TRUE(plat_console_read_line(buf, sizeof buf));
    EXPECT_STREQ(buf, "short");
    std::memset(buf, 'Z', sizeof buf);
    ASSERT_TRUE(plat_console_read_line(buf, 5));
    EXPECT_STREQ(buf, "a mu");         // the rest of the line is discarded
    EXPECT_EQ(buf[5], 'Z');
    ASSERT_TRUE(plat_console_read_line(buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    ASSERT_TRUE(plat_console_read_line(buf, sizeof buf));
    EXPECT_STREQ(buf, "last");
    EXPECT_FALSE(plat_console_read_line(buf, sizeof buf));
}

TEST_F(ConsoleTest, Output) {
    testing::internal::CaptureStdout();
    plat_console_write("ab", 2);
    plat_console_puts("cd");
    plat_console_bell();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "abcd\a");
    testing::internal::CaptureStderr();
    plat_console_error("oops\n", 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "oops\n");
}

// A transient text (a progress line) waits in the screen's buffer while the screen was
// flushed within the interval, and comes out in order with the next write or key wait; with
// the interval 0 each one is flushed at once.
TEST_F(ConsoleTest, TransientTextsWaitForTheNextFlush) {
    testutil::StdoutToFile screen;
    plat_console_set_transient_interval(3600 * 1000);
    plat_console_write("run", 3);
    plat_console_write_transient("\r1.5", 4);
    plat_console_write_transient("\r2.5", 4);
    EXPECT_EQ(screen.shown(), "run");
    plat_console_write("\n", 1);
    EXPECT_EQ(screen.shown(), "run\r1.5\r2.5\n");
    plat_console_write_transient("\r3.5", 4);
    feed("", false);
    plat_console_poll_key();   // waiting for a key shows what is on its way
    EXPECT_EQ(screen.shown(), "run\r1.5\r2.5\n\r3.5");
    plat_console_set_transient_interval(0);
    plat_console_write_transient("\r4.5", 4);
    EXPECT_EQ(screen.shown(), "run\r1.5\r2.5\n\r3.5\r4.5");
}

TEST_F(ConsoleTest, RawKeysOnATerminalAndRestoredAtExit) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    dup2(slave, 0);
    struct termios before;
    tcgetattr(slave, &before);
    ASSERT_TRUE(before.c_lflag & ICANON);

    EXPECT_TRUE(plat_console_is_terminal());
    plat_console_raw();
    struct termios t;
    tcgetattr(slave, &t);
    EXPECT_FALSE(t.c_lflag & ICANON);
    EXPECT_FALSE(t.c_lflag & ECHO);
    ASSERT_EQ(write(master, "q\r", 2), 2);
    EXPECT_EQ(plat_console_key(), 'q');   // no Enter needed
    EXPECT_EQ(plat_console_key(), '\r');
    plat_console_cooked();
    tcgetattr(slave, &t);
    EXPECT_TRUE(t.c_lflag & ICANON);

    // A program that leaves through plat_exit gets its terminal back.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        plat_console_raw();
        plat_exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    tcgetattr(slave, &t);
    EXPECT_TRUE(t.c_lflag & ICANON);
    EXPECT_TRUE(t.c_lflag & ECHO);
    close(master);
    close(slave);
}

}  // namespace
