// Buffered files: line ends, reading, seeking, failures, and port devices with their line settings.
#include "base/bfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/mem.h"
#include "base/port.h"
#include "platform/ports.h"
#include "testutil/testutil.h"

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

namespace {

// Fixture for every buffered-file test. Tests open bare names such as "out.txt" and then check
// them through dir_.file, so relative names land in the temporary directory.
class BfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Memory accounting and port state are reset first, so counts taken with mem_bytes_in_use
        // and port behaviour start the same in every test.
        mem_reset_for_tests();
        plat_ports_reset_for_tests();
        // Every CAE_PORT_ variable is unset, so a mapping taken from the outer environment cannot
        // send a port's output somewhere else during the test.
        for (const char* n : {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "LPT4", "PAR1", "PAR2"})
            env_.unset((std::string("CAE_PORT_") + n).c_str());
        // Some tests shorten the port time limit, so each test starts from PORT_TIMEOUT_MS again.
        port_set_timeout_ms(PORT_TIMEOUT_MS);
    }
    // Ports are reset again here, so devices opened or line settings changed by one test do not
    // carry into the next.
    void TearDown() override {
        plat_ports_reset_for_tests();
        port_set_timeout_ms(PORT_TIMEOUT_MS);
    }
    TempDir dir_{true};
    // Variables changed through env_ are put back when the fixture is destroyed.
    testutil::ScopedEnv env_;
};

// ---- Writing and reading -------------------------------------------------------------------

TEST_F(BfileTest, TextModeWritesCrLfBinaryDoesNot) {
    // The same three bytes are written in each mode; only the expected file contents differ.
    struct {
        uint16_t mode;
        const char* expected;
        size_t expected_len;
    } cases[] = {
        {BF_WRITE, "a\r\nb", 4},
        {BF_WRITE | BF_BINARY, "a\nb", 3},
    };
    for (const auto& c : cases) {
        // A 16-byte buffer holds all three bytes, so nothing reaches the disk until bf_close
        // flushes it.
        BufferedFile* f = bf_open("out.txt", c.mode, 16);
        ASSERT_NE(f, nullptr);
        // bf_write reports success as 1.
        EXPECT_EQ(bf_write(f, "a\nb", 3), 1);
        EXPECT_EQ(bf_close(f), 1);
        EXPECT_EQ(read_file(dir_.file("out.txt")), std::string(c.expected, c.expected_len));
    }
}

TEST_F(BfileTest, OutputLargerThanTheBufferIsWhole) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    // A 7-byte buffer forces many flushes. Each "line N\n" grows by one byte in text mode, so the
    // added CR often falls at a buffer boundary.
    BufferedFile* f = bf_open("big.txt", BF_WRITE, 7);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bf_write_text(f, text.c_str()), 1);
    EXPECT_EQ(bf_close(f), 1);
    std::string expected;
    // The expected text puts a CR before every LF, which is what text mode writes.
    for (char ch : text) {
        if (ch == '\n') expected += '\r';
        expected += ch;
    }
    EXPECT_EQ(read_file(dir_.file("big.txt")), expected);
}

TEST_F(BfileTest, AppendKeepsWhatWasThere) {
    // The existing content already ends in CR LF. Appending must leave it untouched and add the
    // new line after it.
    write_file("log.txt", "old\r\n");
    BufferedFile* f = bf_open("log.txt", BF_WRITE | BF_APPEND, 128);
    ASSERT_NE(f, nullptr);
    bf_write_text(f, "new\n");
    EXPECT_EQ(bf_close(f), 1);
    EXPECT_EQ(read_file(dir_.file("log.txt")), "old\r\nnew\r\n");
}

TEST_F(BfileTest, OpenFailures) {
    EXPECT_EQ(bf_open("missing.txt", BF_READ, 64), nullptr);
    // An access value with both bits set fails at once, and the next check shows that no file is
    // left behind.
    EXPECT_EQ(bf_open("x.txt", BF_ACCESS_MASK, 64), nullptr);  // access 3
    EXPECT_FALSE(testutil::file_exists(dir_.file("x.txt")));
    // A missing directory makes the open fail rather than create anything.
    EXPECT_EQ(bf_open("nodir/x.txt", BF_WRITE, 64), nullptr);
}

TEST_F(BfileTest, LastLineWithoutLineFeedIsNotReturned) {
    write_file("in.txt", "one\r\ntwo\nthree");
    // With a 4-byte buffer, each line ends in a different buffer fill than it starts.
    BufferedFile* f = bf_open("in.txt", BF_READ, 4);  // lines longer than the buffer
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_EQ(bf_read_line(f, line, sizeof line), 1);
    EXPECT_STREQ(line, "one");
    // The status stays 0 while more data remains.
    EXPECT_EQ(bf_status(f), 0);
    ASSERT_EQ(bf_read_line(f, line, sizeof line), 1);
    EXPECT_STREQ(line, "two");
    // "three" has no line feed, so the call returns 0 and sets the status to -1. The bare LF after
    // "two" still counted as a line end.
    EXPECT_EQ(bf_read_line(f, line, sizeof line), 0);
    EXPECT_EQ(bf_status(f), -1);
    EXPECT_EQ(bf_close(f), 1);
}

TEST_F(BfileTest, BinaryReadKeepsTheCarriageReturn) {
    write_file("in.txt", "one\r\n");
    BufferedFile* f = bf_open("in.txt", BF_READ | BF_BINARY, 64);
    // In binary mode only the LF ends the line, so the CR stays in the text.
    char line[32];
    ASSERT_EQ(bf_read_line(f, line, sizeof line), 1);
    EXPECT_STREQ(line, "one\r");
    bf_close(f);
}

TEST_F(BfileTest, ByteReadsCrossBufferFillsAndStopAtTheEnd) {
    // The file is 7 + 20 = 27 bytes. The CR LF, the NUL and the high byte must all pass unchanged
    // in binary mode.
    std::string bytes("a\r\nb\0c\x8A", 7);
    bytes += std::string(20, 'z');
    write_file("in.bin", bytes);
    // Buffers of 2 and 5 bytes are smaller than the first read, and 512 holds the whole file, so
    // reads are checked across fills and within one fill.
    for (uint16_t buffer : {uint16_t(2), uint16_t(5), uint16_t(512)}) {
        BufferedFile* f = bf_open("in.bin", BF_READ | BF_BINARY, buffer);
        ASSERT_NE(f, nullptr);
        char got[40] = {};
        EXPECT_EQ(bf_read(f, got, 3), 3u) << "buffer " << buffer;
        EXPECT_EQ(std::string(got, 3), "a\r\n");
        EXPECT_EQ(bf_status(f), 0);
        // 27 - 3 = 24 bytes remain. Asking for 40 returns only those 24 and sets the end-of-file
        // status.
        EXPECT_EQ(bf_read(f, got, 40), 24u);   // only what is left
        EXPECT_EQ(std::string(got, 24), bytes.substr(3));
        EXPECT_EQ(bf_status(f), -1);
        // Once at the end, a further read returns 0.
        EXPECT_EQ(bf_read(f, got, 1), 0u);
        bf_close(f);
    }
}

TEST_F(BfileTest, ReadLineNeverWritesPastItsCapacity) {
    // The first line has 10 characters, the third 300, and both are longer than the areas they are
    // read into.
    write_file("in.txt", "abcdefghij\r\nxy\r\n" + std::string(300, 'L') + "\nend\n");
    for (uint16_t buffer : {uint16_t(3), uint16_t(8), uint16_t(512)}) {
        BufferedFile* f = bf_open("in.txt", BF_READ, buffer);
        ASSERT_NE(f, nullptr);
        char line[8];
        char area[16];
        // The area is filled with Z first. With a capacity of 5, area[4] must hold the terminator
        // and area[5] must keep its Z.
        std::memset(area, 'Z', sizeof area);
        ASSERT_EQ(bf_read_line(f, area, 5), 1) << "buffer " << buffer;
        EXPECT_STREQ(area, "abcd");           // cut at capacity - 1, the rest of the line skipped
        EXPECT_EQ(area[5], 'Z');
        ASSERT_EQ(bf_read_line(f, line, sizeof line), 1);
        EXPECT_STREQ(line, "xy");
        ASSERT_EQ(bf_read_line(f, line, sizeof line), 1);
        // Of the 300 L's, 7 fit with the terminator in line[8]. The rest are skipped, so the next
        // read returns "end".
        EXPECT_STREQ(line, "LLLLLLL");
        ASSERT_EQ(bf_read_line(f, line, sizeof line), 1);
        EXPECT_STREQ(line, "end");
        EXPECT_EQ(bf_read_line(f, line, sizeof line), 0);
        bf_close(f);
    }
}

TEST_F(BfileTest, CharactersLineFeedsAndEndOfFile) {
    write_file("in.txt", "x\r\ny\n");
    // A 2-byte buffer splits the CR LF pair across fills.
    BufferedFile* f = bf_open("in.txt", BF_READ, 2);
    // Before anything is read, the position is not at a line end.
    EXPECT_FALSE(bf_eoln(f));
    EXPECT_EQ(bf_peek_char(f), 'x');
    EXPECT_EQ(bf_get_char(f), 'x');
    EXPECT_TRUE(bf_eoln(f));                // CR LF is one line end in text mode
    EXPECT_EQ(bf_get_char(f), ' ');         // the line feed reads as a blank
    EXPECT_EQ(bf_get_char(f), 'y');
    // This consumes the final LF, which leaves the file at its end.
    EXPECT_EQ(bf_skip_char(f), 1);
    EXPECT_TRUE(bf_eof(f));
    // At the end, reading and peeking both return 4, and the status becomes -1. Skipping a
    // character or a line then returns 0.
    EXPECT_EQ(bf_get_char(f), 4);
    EXPECT_EQ(bf_status(f), -1);
    EXPECT_EQ(bf_peek_char(f), 4);
    EXPECT_EQ(bf_skip_char(f), 0);
    EXPECT_EQ(bf_skip_line(f), 0);
    bf_close(f);
}

TEST_F(BfileTest, SkipLine) {
    write_file("in.txt", "skip me\r\nkeep\n");
    BufferedFile* f = bf_open("in.txt", BF_READ, 3);
    // The CR LF that ends "skip me" straddles the 3-byte buffer; bf_skip_line consumes it, so the
    // next character is the start of "keep".
    EXPECT_EQ(bf_skip_line(f), 1);
    EXPECT_EQ(bf_get_char(f), 'k');
    bf_close(f);
}

TEST_F(BfileTest, ReadInteger) {
    // Each case gives the value and status expected and the character bf_peek_char sees next.
    // Leading blanks and line ends are skipped, and a lone sign or no digits fails without
    // consuming the non-digit. Both 32-bit limits are accepted, while 11 nines overflow and return
    // 0 with status -1.
    struct {
        const char* text;
        int32_t value;
        int status;
        int next;  // the character after the number (4: end of file)
    } cases[] = {
        {"  \n-42", -42, 0, 4},
        {"+17x", 17, 0, 'x'},
        {"\r\n\t 12\r\n", 12, 0, ' '},
        {"-", 0, -1, 4},
        {"abc", 0, -1, 'a'},
        {"", 0, -1, 4},
        {"-2147483648", INT32_MIN, 0, 4},
        {"2147483647 5", INT32_MAX, 0, ' '},
        {"99999999999", 0, -1, 4},
        {"123456789012", 0, -1, '2'},  // at most 11 characters are collected
    };
    // Each case rewrites n.txt and reopens it with a 4-byte buffer, so numbers cross buffer fills.
    for (const auto& c : cases) {
        write_file("n.txt", c.text);
        BufferedFile* f = bf_open("n.txt", BF_READ, 4);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(bf_read_integer(f), c.value) << "'" << c.text << "'";
        EXPECT_EQ(bf_status(f), c.status) << "'" << c.text << "'";
        EXPECT_EQ(bf_peek_char(f), c.next) << "'" << c.text << "'";
        bf_close(f);
    }
}

TEST_F(BfileTest, TwoIntegersOnCrLfLines) {
    write_file("n.txt", "12\r\n34\r\n");
    BufferedFile* f = bf_open("n.txt", BF_READ, 3);
    // The second read skips the CR LF left after 12 before reading 34.
    EXPECT_EQ(bf_read_integer(f), 12);
    EXPECT_EQ(bf_read_integer(f), 34);
    // Only "\r\n" remains after 34, yet the status is still 0.
    EXPECT_EQ(bf_status(f), 0);
    bf_read_integer(f);
    // The third read finds no digits, which sets the end status.
    EXPECT_EQ(bf_status(f), -1);
    bf_close(f);
}

TEST_F(BfileTest, SeekTellAndReadWrite) {
    write_file("rw.bin", "0123456789");
    // The file is opened for both reading and writing, with a 4-byte buffer that reads ahead of
    // the logical position.
    BufferedFile* f = bf_open("rw.bin", BF_READ_WRITE | BF_BINARY, 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bf_get_char(f), '0');
    EXPECT_EQ(bf_get_char(f), '1');
    // bf_tell reports the logical position 2, not how far the buffer has read.
    EXPECT_EQ(bf_tell(f), 2);
    // The write replaces bytes 2 and 3 ("23"), which yields the "01AB456789" checked after
    // closing.
    EXPECT_EQ(bf_write(f, "AB", 2), 1);  // written where reading stopped
    EXPECT_EQ(bf_tell(f), 4);
    // Reading resumes after the written bytes.
    EXPECT_EQ(bf_get_char(f), '4');
    // bf_seek returns 1 on success.
    EXPECT_EQ(bf_seek(f, 8), 1);
    EXPECT_EQ(bf_get_char(f), '8');
    EXPECT_EQ(bf_close(f), 1);
    EXPECT_EQ(read_file(dir_.file("rw.bin")), "01AB456789");

    // With BF_APPEND, the position starts at the file's end (10 bytes), and the write goes there.
    f = bf_open("rw.bin", BF_READ_WRITE | BF_APPEND | BF_BINARY, 4);
    EXPECT_EQ(bf_tell(f), 10);
    bf_write(f, "Z", 1);
    EXPECT_EQ(bf_close(f), 1);
    EXPECT_EQ(read_file(dir_.file("rw.bin")), "01AB456789Z");
}

TEST_F(BfileTest, HandleOfTheCallerIsClosedOnlyWithoutNoOpen) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With BF_NO_OPEN, bf_close leaves the caller's descriptor open. fcntl returning -1 for
    // F_GETFD is how the test sees that a descriptor is closed.
    BufferedFile* f = bf_open_handle(fds[1], BF_WRITE | BF_BINARY | BF_NO_OPEN, 8);
    ASSERT_NE(f, nullptr);
    bf_write(f, "hello", 5);
    EXPECT_EQ(bf_close(f), 1);
    EXPECT_NE(fcntl(fds[1], F_GETFD), -1);  // still open
    // Without BF_NO_OPEN, the same descriptor is closed by bf_close.
    BufferedFile* g = bf_open_handle(fds[1], BF_WRITE | BF_BINARY, 8);
    bf_write(g, "!", 1);
    EXPECT_EQ(bf_close(g), 1);
    EXPECT_EQ(fcntl(fds[1], F_GETFD), -1);  // closed by bf_close
    char buf[16] = {};
    // Both buffered writes reached the pipe, which makes six bytes in all.
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "hello!");
    close(fds[0]);
}

TEST_F(BfileTest, CloseReportsAFailedFinalWrite) {
    // The file may grow to 10 bytes only; the pending 100 bytes cannot all be written.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 10;
    // SIGXFSZ is ignored, so going past the size limit makes the write fail instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    // The 128-byte buffer holds all 100 bytes, so the only write to disk happens inside bf_close.
    BufferedFile* f = bf_open("limited.bin", BF_WRITE | BF_BINARY, 128);
    ASSERT_NE(f, nullptr);
    std::string data(100, 'd');
    EXPECT_EQ(bf_write(f, data.data(), data.size()), 1);  // still in the buffer
    // Memory in use is noted before closing, to show that the record is freed even though the
    // close fails.
    size_t in_use = mem_bytes_in_use();
    // The limit is lowered only after the open and the buffered write, so only the final flush is
    // affected.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int closed = bf_close(f);
    // The limit and the signal action are restored before any check, so the remaining tests run
    // with normal limits.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(closed, 0);
    EXPECT_LT(mem_bytes_in_use(), in_use);  // the record was freed all the same
    // Ten bytes were written, and this partial write still counts as a failure.
    EXPECT_EQ(read_file(dir_.file("limited.bin")), std::string(10, 'd'));
}

TEST_F(BfileTest, AShortWriteFailsTheWrite) {
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 10;
    signal(SIGXFSZ, SIG_IGN);
    // A 16-byte buffer cannot hold 100 bytes, so bf_write must flush during the call. The flush
    // hits the limit, so both bf_write and the later flush return 0.
    BufferedFile* f = bf_open("limited.bin", BF_WRITE | BF_BINARY, 16);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string data(100, 'd');
    int wrote = bf_write(f, data.data(), data.size());
    int flushed = bf_flush(f, BF_FLUSH_ALL);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(wrote, 0);
    EXPECT_EQ(flushed, 0);
    bf_close(f);
}

TEST_F(BfileTest, FlushWithoutForceWaitsForAFullBuffer) {
    BufferedFile* f = bf_open("f.bin", BF_WRITE | BF_BINARY, 8);
    bf_write(f, "abc", 3);
    // Three of 8 bytes are buffered, so a flush that waits for a full buffer writes nothing, yet
    // still reports success.
    EXPECT_EQ(bf_flush(f, BF_FLUSH_WHEN_FULL), 1);
    EXPECT_EQ(read_file(dir_.file("f.bin")), "");
    EXPECT_EQ(bf_flush(f, BF_FLUSH_ALL), 1);
    EXPECT_EQ(read_file(dir_.file("f.bin")), "abc");
    bf_close(f);
}

// ---- Port names ------------------------------------------------------------------------------

TEST_F(BfileTest, OnlyWholeNamesArePorts) {
    // Names match regardless of case and may end in a colon, and PARn maps to LPTn. LPT1 to LPT4
    // and COM1 to COM2 are ports. Anything longer, numbered outside those ranges or with an
    // extension becomes an ordinary file.
    struct {
        const char* name;
        int port;  // -1: a file
    } cases[] = {
        {"lpt2", PORT_LPT2}, {"COM1", PORT_COM1}, {"com2:", PORT_COM2}, {"PAR1", PORT_LPT1},
        {"Par3", PORT_LPT3}, {"LPT4", PORT_LPT4}, {"COM1X.pcb", -1},     {"lpt2.txt", -1},
        {"COM3", -1},        {"LPT5", -1},        {"LPT", -1},            {"prn", -1},
    };
    for (const auto& c : cases) {
        BufferedFile* f = bf_open(c.name, BF_WRITE, 16);
        ASSERT_NE(f, nullptr) << c.name;
        if (c.port >= 0) {
            // For a port, the handle field holds the port number.
            EXPECT_TRUE(f->mode & BF_PORT) << c.name;
            EXPECT_EQ(f->handle, c.port) << c.name;
            // Opening a port creates no file of that name.
            EXPECT_FALSE(testutil::file_exists(dir_.file(c.name))) << c.name;
        } else {
            EXPECT_FALSE(f->mode & BF_PORT) << c.name;
            EXPECT_TRUE(testutil::file_exists(dir_.file(c.name))) << c.name;
        }
        bf_close(f);
    }
}

TEST_F(BfileTest, PrinterPortMappedToAFile) {
    // The variable maps LPT1 to a file. Text mode still turns LF into CR LF, and the escape byte
    // passes unchanged.
    env_.set("CAE_PORT_LPT1", dir_.file("printer.out"));
    BufferedFile* f = bf_open("LPT1", BF_WRITE, 64);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bf_write_text(f, "\x1B" "E page\n"), 1);
    EXPECT_EQ(bf_close(f), 1);
    EXPECT_EQ(read_file(dir_.file("printer.out")), "\x1B" "E page\r\n");
    // PAR1 is the same port.
    f = bf_open("par1", BF_WRITE | BF_BINARY, 64);
    bf_write_text(f, "more\n");
    EXPECT_EQ(bf_close(f), 1);
    EXPECT_EQ(read_file(dir_.file("printer.out")), "\x1B" "E page\r\nmore\n");
}

TEST_F(BfileTest, UnmappedPrinterPortWritesPrnFile) {
    // An unmapped printer port writes a file named after the port in lower case with a .prn
    // extension. A direct port_write to LPT3 does the same.
    BufferedFile* f = bf_open("LPT2", BF_WRITE | BF_BINARY, 64);
    ASSERT_NE(f, nullptr);
    bf_write_text(f, "to lpt2");
    EXPECT_EQ(bf_close(f), 1);
    EXPECT_EQ(read_file(dir_.file("lpt2.prn")), "to lpt2");
    EXPECT_EQ(port_write(PORT_LPT3, "x", 1), 1);
    EXPECT_EQ(read_file(dir_.file("lpt3.prn")), "x");
}

TEST_F(BfileTest, UnmappedSerialPortWritesNothing) {
    // An unmapped serial port accepts no bytes. The buffered file reports this when bf_close tries
    // to deliver its data.
    EXPECT_EQ(port_write(PORT_COM2, "abc", 3), 0);
    BufferedFile* f = bf_open("COM2", BF_WRITE | BF_BINARY, 64);
    bf_write(f, "abc", 3);
    EXPECT_EQ(bf_close(f), 0);
}

// ---- Line settings -------------------------------------------------------------------------

TEST_F(BfileTest, DivisorTable) {
    struct {
        int32_t rate;
        int divisor;
    } cases[] = {{50, 2304}, {110, 1047}, {1800, 64}, {2000, 58}, {9600, 12}, {38400, 3}, {1000, 0}, {115200, 0}};
    // Rates in the table give their divisor, for example 2000 gives 58. Rates not in it, such as
    // 1000 and 115200, give 0.
    for (const auto& c : cases) EXPECT_EQ(port_divisor(c.rate), c.divisor) << c.rate;
}

TEST_F(BfileTest, LineSettingsWithoutADevice) {
    int32_t baud;
    int pe, ep, sp, stop, data;
    // COM1 starts at 9600 with 8 data bits and 1 stop bit, and getting the settings works without
    // a device.
    ASSERT_EQ(port_get_line(PORT_COM1, &baud, &pe, &ep, &sp, &stop, &data), 1);
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(data, 8);
    // A rejected rate leaves every field as it was, including the parity and stop values passed
    // with it.
    EXPECT_EQ(port_set_line(PORT_COM1, 1000, 1, 1, 1, 2, 7), 0);  // not in the table: nothing changes
    port_get_line(PORT_COM1, &baud, &pe, &ep, &sp, &stop, &data);
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(pe, 0);
    EXPECT_EQ(stop, 1);
    // Printer ports have no line settings, so both setting and getting them return 0.
    EXPECT_EQ(port_set_line(PORT_LPT1, 9600, 0, 0, 0, 1, 8), 0);
    EXPECT_EQ(port_get_line(PORT_LPT1, &baud, &pe, &ep, &sp, &stop, &data), 0);

    // 2400 is in the table, so all six values are stored.
    EXPECT_EQ(port_set_line(PORT_COM1, 2400, 1, 1, 0, 2, 7), 1);
    // Rate 0, negative parity values and zero bits leave the settings.
    EXPECT_EQ(port_set_line(PORT_COM1, 0, -1, -1, -1, 0, 0), 1);
    port_get_line(PORT_COM1, &baud, &pe, &ep, &sp, &stop, &data);
    EXPECT_EQ(baud, 2400);
    EXPECT_EQ(pe, 1);
    EXPECT_EQ(ep, 1);
    EXPECT_EQ(sp, 0);
    EXPECT_EQ(stop, 2);
    EXPECT_EQ(data, 7);
    // COM2 has settings of its own.
    port_get_line(PORT_COM2, &baud, &pe, &ep, &sp, &stop, &data);
    // COM2 still shows its default rate after COM1's changes.
    EXPECT_EQ(baud, 9600);
}

// A pseudo-terminal stands in for the serial line; the test holds the far end.
class SerialLineTest : public BfileTest {
protected:
    // A pseudo-terminal pair is opened, and COM1 is mapped to the slave's name. Raw mode is set
    // through the master, so bytes pass through the terminal unaltered.
    void SetUp() override {
        BfileTest::SetUp();
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        env_.set("CAE_PORT_COM1", ttyname(slave_));
        struct termios t;
        tcgetattr(master_, &t);
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
    }
    // Ports are reset before the pair is closed, so the port layer lets go of the slave before it
    // goes away.
    void TearDown() override {
        plat_ports_reset_for_tests();
        close(master_);
        close(slave_);
        env_.unset("CAE_PORT_COM1");
        BfileTest::TearDown();
    }
    // Collects up to want bytes from the master, waiting at most 2 s in each poll. On a time-out
    // or read error it returns what it has, so a short result fails the comparison instead of
    // hanging the test.
    std::string read_far_end(size_t want) {
        std::string got;
        char buf[256];
        while (got.size() < want) {
            struct pollfd p {master_, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    int master_ = -1;
    int slave_ = -1;
};

TEST_F(SerialLineTest, LineSettingsReachTheTerminal) {
    struct termios t;
    // One stop bit leaves CSTOPB clear, and two stop bits in the next call set it.
    ASSERT_EQ(port_set_line(PORT_COM1, 1200, 0, 0, 0, 1, 8), 1);
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
    EXPECT_FALSE(t.c_cflag & CSTOPB);

    ASSERT_EQ(port_set_line(PORT_COM1, 9600, 0, 0, 0, 2, 7), 1);
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_iflag & IXON);  // flow control is ours, not the terminal's
    EXPECT_FALSE(t.c_lflag & ICANON);

    int32_t baud;
    int pe, ep, sp, stop, data;
    ASSERT_EQ(port_get_line(PORT_COM1, &baud, &pe, &ep, &sp, &stop, &data), 1);
    // The rate read back maps to divisor 12, the same as 9600 in the table.
    EXPECT_EQ(port_divisor(baud), 12);
    EXPECT_EQ(stop, 2);
    EXPECT_EQ(data, 7);
}

TEST_F(SerialLineTest, XoffHoldsWritingUntilTheTimeLimit) {
    // A 200 ms limit keeps the held-back write from waiting long.
    port_set_timeout_ms(200);
    ASSERT_EQ(port_write(PORT_COM1, "hello", 5), 5);
    EXPECT_EQ(read_far_end(5), "hello");

    const char xoff = 0x13;
    // An XOFF (DC3) from the far end stops output, so the next write returns fewer than its 9
    // bytes once the limit passes.
    ASSERT_EQ(write(master_, &xoff, 1), 1);
    EXPECT_LT(port_write(PORT_COM1, "held back", 9), 9);

    const char xon = 0x11;
    // An XON (DC1) lets writing go on.
    ASSERT_EQ(write(master_, &xon, 1), 1);
    EXPECT_EQ(port_write(PORT_COM1, "go on", 5), 5);
    EXPECT_EQ(read_far_end(5), "go on");
}

TEST_F(SerialLineTest, BufferedFileOnTheSerialPort) {
    // Text mode on the serial port sends LF as CR LF, so six bytes arrive.
    BufferedFile* f = bf_open("COM1", BF_WRITE, 32);
    ASSERT_NE(f, nullptr);
    bf_write_text(f, "line\n");
    EXPECT_EQ(bf_close(f), 1);
    EXPECT_EQ(read_far_end(6), "line\r\n");
}

TEST_F(SerialLineTest, ReadWaitsAtMostTheTimeLimit) {
    port_set_timeout_ms(200);
    // Three bytes wait at the far end. Asking for 8 returns those 3 after the 200 ms limit. LPT1
    // cannot be read, which gives -1.
    ASSERT_EQ(write(master_, "abc", 3), 3);
    char buf[8] = {};
    EXPECT_EQ(port_read(PORT_COM1, buf, 8), 3);  // fewer than asked for after the time-out
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(port_read(PORT_LPT1, buf, 8), -1);
}

}  // namespace
