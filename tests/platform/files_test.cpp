// DOS names on POSIX: drive letters, case-insensitive lookup, the installation root, safe replaces.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "testutil/testutil.h"

using testutil::file_exists;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

namespace {

// ScopedEnv without arguments collects several settings and restores them all at its end.
// CAE_DRIVE_x maps a drive letter to a directory, with or without a trailing slash. A drive letter
// with no variable is simply stripped, leaving an absolute or relative path. The installation root
// comes from the first PATH entry ending in korvin/bin (any case), so a leading /korvin in a DOS
// name becomes /opt/cae/Korvin here.
TEST(DosNames, TranslationWithoutTheDisk) {
    testutil::ScopedEnv env;
    env.set("CAE_DRIVE_D", "/data");
    env.set("CAE_DRIVE_E", "/media/e/");
    env.set("CAE_DRIVE_C", nullptr);
    env.set("PATH", "/usr/bin:/opt/cae/Korvin/bin:/other/korvin/bin");
    struct {
        const char* dos;
        const char* posix;
    } cases[] = {
        {"sub\\f.txt", "sub/f.txt"},
        {"D:\\designs\\x.pcb", "/data/designs/x.pcb"},
        {"d:x.pcb", "/data/x.pcb"},
        {"E:\\y.sch", "/media/e/y.sch"},
        {"e:z", "/media/e/z"},
        {"C:\\a\\b.txt", "/a/b.txt"},            // unmapped drive: dropped
        {"c:rel.txt", "rel.txt"},
        {"/KORVIN/cae.lgn", "/opt/cae/Korvin/cae.lgn"},
        {"\\korvin\\fonts\\softfonts", "/opt/cae/Korvin/fonts/softfonts"},
        {"C:/korvin/cae.lgn", "/opt/cae/Korvin/cae.lgn"},
        {"/korvin", "/opt/cae/Korvin"},
        {"/korvinx/a", "/korvinx/a"},
        {"korvin/a", "korvin/a"},
        {"1:x", "1:x"},
    };
    // Only a whole leading korvin component after the root slash is replaced, so /korvinx/a and
    // the relative korvin/a pass through unchanged. 1:x keeps its colon because 1 is no drive
    // letter.
    for (const auto& c : cases) EXPECT_EQ(plat_posix_name(c.dos), c.posix) << c.dos;
}

// The root is the first PATH entry whose last two components are korvin, in any case, and bin. It
// is kept as written, relative or not. A component that merely starts with korvin does not count,
// and with no match the root is the empty string.
TEST(DosNames, InstallationRootFromPath) {
    testutil::ScopedEnv env;
    struct {
        const char* path;
        const char* root;
    } cases[] = {
        {"/usr/bin:/home/u/build/korvin/bin:/x/korvin/bin", "/home/u/build/korvin"},
        {"/usr/bin:/bin", ""},
        {"relative/KORVIN/bin:/usr/bin", "relative/KORVIN"},
        {"/opt/korvinx/bin", ""},
    };
    for (const auto& c : cases) {
        env.set("PATH", c.path);
        EXPECT_EQ(plat_install_root(), c.root) << c.path;
    }
    env.set("PATH", "/usr/bin");
    // With no root found, a /korvin name keeps its absolute form rather than being rewritten.
    EXPECT_EQ(plat_posix_name("/korvin/cae.lgn"), "/korvin/cae.lgn");  // no installation: unchanged
}

TEST(DosNames, CaseInsensitiveLookup) {
    // TempDir(true) makes the directory the working one for the test, so the relative names below
    // land in it, as the later dir.file checks confirm.
    TempDir dir(true);
    mkdir("Sub", 0755);
    write_file("Sub/File.TXT", "found");
    write_file("a.txt", "lower");
    write_file("A.TXT", "upper");
    // Each component is matched without case and returned as spelled on disk, with backslashes
    // turned into slashes. Names that are already exact come back unchanged.
    EXPECT_EQ(plat_resolve("sub\\file.txt"), "Sub/File.TXT");
    EXPECT_EQ(plat_resolve((dir.path() + "\\SUB\\FILE.txt").c_str()), dir.path() + "/Sub/File.TXT");
    EXPECT_EQ(plat_resolve("Sub/File.TXT"), "Sub/File.TXT");
    // An exact match wins; among case variants the choice does not depend on the disk order.
    EXPECT_EQ(plat_resolve("a.txt"), "a.txt");
    EXPECT_EQ(plat_resolve("A.TXT"), "A.TXT");
    // a.Txt matches both a.txt and A.TXT. The one returned is A.TXT, the first of the two in byte
    // order.
    EXPECT_EQ(plat_resolve("a.Txt"), "A.TXT");
    // What is found nowhere keeps the rest as given.
    EXPECT_EQ(plat_resolve("SUB/missing/x.txt"), "Sub/missing/x.txt");
    // When the first directory is missing, the whole name comes back exactly as given.
    EXPECT_EQ(plat_resolve("nodir/x.txt"), "nodir/x.txt");

    // The query helpers resolve names the same way. plat_file_size gives -1 for a file that cannot
    // be found.
    EXPECT_TRUE(plat_exists("SUB\\FILE.TXT"));
    EXPECT_TRUE(plat_is_directory("sub"));
    EXPECT_FALSE(plat_is_directory("sub\\file.txt"));
    EXPECT_EQ(plat_file_size("sub\\file.txt"), 5);
    EXPECT_EQ(plat_file_size("missing"), -1);

    // plat_open returns a non-negative handle on success. Here the read asks for 8 bytes and gets
    // the 5 the file holds.
    int h = plat_open("SUB\\FILE.TXT", PLAT_READ);
    ASSERT_GE(h, 0);
    char buf[8] = {};
    EXPECT_EQ(plat_read(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "found");
    EXPECT_EQ(plat_close(h), 0);
}

TEST(DosNames, CreatedFilesReuseAnExistingVariant) {
    TempDir dir(true);
    write_file("Data.PCB", "old");
    mkdir("Lib", 0755);
    // The file already exists as Data.PCB, so creating DATA.pcb writes into it instead of adding a
    // second file. The listing still shows only Data.PCB and Lib.
    int h = plat_open("DATA.pcb", PLAT_WRITE | PLAT_CREATE | PLAT_TRUNCATE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat_write(h, "new", 3), 3);
    plat_close(h);
    EXPECT_EQ(read_file(dir.file("Data.PCB")), "new");
    EXPECT_EQ(plat_find_files("*"), (std::vector<std::string>{"Data.PCB", "Lib"}));

    // The new file goes into the existing Lib directory, while its own last component keeps the
    // case it was given, part.lib.
    h = plat_open("LIB\\part.lib", PLAT_WRITE | PLAT_CREATE);
    ASSERT_GE(h, 0);
    plat_close(h);
    EXPECT_TRUE(file_exists(dir.file("Lib/part.lib")));
    EXPECT_EQ(plat_make_directory("lib2"), 0);
    EXPECT_TRUE(plat_is_directory("LIB2"));

    // rename and remove resolve their source names without case. The new name DATA.BAK has no
    // variant on disk, so it is created as spelled. A second remove finds nothing and returns -1.
    EXPECT_EQ(plat_rename("data.pcb", "DATA.BAK"), 0);
    EXPECT_TRUE(file_exists(dir.file("DATA.BAK")));
    EXPECT_EQ(plat_remove("data.bak"), 0);
    EXPECT_FALSE(plat_exists("DATA.BAK"));
    EXPECT_EQ(plat_remove("data.bak"), -1);
}

TEST(DosNames, OpenFlags) {
    TempDir dir(true);
    EXPECT_EQ(plat_open("none.txt", PLAT_READ), -1);
    int h = plat_open("x.txt", PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
    ASSERT_GE(h, 0);
    plat_write(h, "0123456789", 10);
    plat_close(h);
    // EXCLUSIVE refuses a file that exists under any case variant of the name. The file created
    // above has permission bits 0644.
    EXPECT_EQ(plat_open("X.TXT", PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE), -1);
    struct stat st;
    ASSERT_EQ(stat(dir.file("x.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    h = plat_open("x.txt", PLAT_READ | PLAT_WRITE);
    // The third argument of plat_seek selects start, current position or end (0, 1, 2), and the
    // call returns the new offset. For the 10-byte file, -1 from the end gives 9.
    EXPECT_EQ(plat_seek(h, 4, 0), 4);
    plat_write(h, "AB", 2);
    EXPECT_EQ(plat_seek(h, -1, 2), 9);
    EXPECT_EQ(plat_seek(h, 0, 1), 9);
    EXPECT_FALSE(plat_is_char_device(h));
    EXPECT_EQ(plat_sync(h), 0);
    plat_close(h);
    // An APPEND handle writes at the end, so the final content shows the AB written at offset 4
    // followed by the appended !.
    h = plat_open("x.txt", PLAT_WRITE | PLAT_APPEND);
    plat_write(h, "!", 1);
    plat_close(h);
    EXPECT_EQ(read_file(dir.file("x.txt")), "0123AB6789!");

    // /dev/null is a character device, unlike the regular file tested above.
    h = plat_open("/dev/null", PLAT_WRITE);
    EXPECT_TRUE(plat_is_char_device(h));
    plat_close(h);
}

// In the cases shown, only COM1, COM2, LPT1 to LPT4 and PAR1 to PAR4 count as ports, in any case,
// with at most one trailing colon. An extension, a prefix, two colons or a bare COM make an
// ordinary file name.
TEST(DosNames, PortNamesAreWholeNames) {
    struct {
        const char* name;
        bool port;
    } cases[] = {
        {"COM1", true},  {"com2", true},   {"LPT1", true},  {"lpt4:", true},     {"PAR2", true},
        {"COM3", false}, {"LPT0", false},  {"LPT5", false}, {"COM1X.pcb", false}, {"lpt2.txt", false},
        {"COM", false},  {"COM1::", false}, {"", false},     {"xCOM1", false},    {"PAR4", true},
    };
    for (const auto& c : cases) EXPECT_EQ(plat_is_port_name(c.name), c.port) << c.name;
}

TEST(DosNames, WildcardSearch) {
    TempDir dir(true);
    for (const char* f : {"a.pcb", "B.PCB", "c.txt", "def1.tmp", "DEF22.TMP", "noext"}) write_file(f, "");
    mkdir("Sub", 0755);
    write_file("Sub/inner.TXT", "");
    using V = std::vector<std::string>;
    // The last component is matched without case. ? stands for exactly one character, so DEF22.TMP
    // fails DEF?.TMP, and * stands for any run. Results are sorted in byte order, capitals first,
    // and include directories. As on DOS, *.* also matches names with no dot, such as noext. A
    // missing directory gives an empty list rather than an error.
    EXPECT_EQ(plat_find_files("*.pcb"), (V{"B.PCB", "a.pcb"}));
    EXPECT_EQ(plat_find_files("DEF?.TMP"), (V{"def1.tmp"}));
    EXPECT_EQ(plat_find_files("def*.tmp"), (V{"DEF22.TMP", "def1.tmp"}));
    EXPECT_EQ(plat_find_files("*.*"), (V{"B.PCB", "DEF22.TMP", "Sub", "a.pcb", "c.txt", "def1.tmp", "noext"}));
    EXPECT_EQ(plat_find_files("sub\\*.txt"), (V{"inner.TXT"}));
    EXPECT_EQ(plat_find_files("*.xyz"), V{});
    EXPECT_EQ(plat_find_files("nodir\\*.*"), V{});
}

TEST(DosNames, ModificationStampInDosForm) {
    TempDir dir(true);
    write_file("s.txt", "x");
    // mktime counts years from 1900 (91) and months from 0 (9 is October). tm_isdst -1 lets it
    // decide on daylight time itself, so the local time round-trips.
    std::tm tm{};
    tm.tm_year = 91;
    tm.tm_mon = 9;
    tm.tm_mday = 8;
    tm.tm_hour = 13;
    tm.tm_min = 53;
    tm.tm_sec = 39;
    tm.tm_isdst = -1;
    struct utimbuf times;
    times.actime = times.modtime = std::mktime(&tm);
    ASSERT_EQ(utime("s.txt", &times), 0);
    // The DOS date fills the high 16 bits: years since 1980 from bit 9, the month from bit 5, the
    // day below. The time packs the hour from bit 11 and the minute from bit 5, with seconds
    // halved, so 39 becomes 19. A missing file gives 0.
    uint32_t date = (11u << 9) | (10u << 5) | 8u;     // 1991 - 1980, October, 8
    uint32_t time = (13u << 11) | (53u << 5) | 19u;   // seconds halved
    EXPECT_EQ(plat_file_dos_stamp("S.TXT"), (date << 16) | time);
    EXPECT_EQ(plat_file_dos_stamp("missing"), 0u);
}

TEST(DosNames, ReadOnlyIsAFileTheOwnerMayNotWrite) {
    TempDir dir(true);
    write_file("r.txt", "x");
    // Read-only means the owner's write bit is clear. Mode 0444 counts, but 0244 does not, even
    // though nobody else may write. Missing and empty names are not read-only.
    EXPECT_FALSE(plat_is_read_only("R.TXT"));
    ASSERT_EQ(chmod("r.txt", 0444), 0);
    EXPECT_TRUE(plat_is_read_only("R.TXT"));
    ASSERT_EQ(chmod("r.txt", 0244), 0);   // writable by its owner only
    EXPECT_FALSE(plat_is_read_only("r.txt"));
    EXPECT_FALSE(plat_is_read_only("missing"));
    EXPECT_FALSE(plat_is_read_only(""));
}

TEST(ReplaceFile, ReplacesWholeOrNotAtAll) {
    TempDir dir(true);
    write_file("Design.sch", "old design");
    // The new content replaces the old under the file's existing spelling, Design.sch, even though
    // the call names design.sch.
    EXPECT_EQ(plat_replace_file("design.sch", "new design", 10), 0);
    EXPECT_EQ(read_file(dir.file("Design.sch")), "new design");
    EXPECT_EQ(plat_find_files("*"), std::vector<std::string>{"Design.sch"});  // no temporary left

    // Zero bytes create an empty file where none existed.
    EXPECT_EQ(plat_replace_file("fresh.txt", "", 0), 0);
    EXPECT_TRUE(file_exists(dir.file("fresh.txt")));

    mkdir("busy", 0755);
    write_file("busy/keep", "k");
    // A directory target returns -1 and keeps its contents. A path whose parent directory is
    // missing also fails.
    EXPECT_EQ(plat_replace_file("busy", "x", 1), -1);  // a directory is not replaced
    EXPECT_EQ(read_file(dir.file("busy/keep")), "k");
    EXPECT_EQ(plat_find_files("*"), (std::vector<std::string>{"Design.sch", "busy", "fresh.txt"}));
    EXPECT_EQ(plat_replace_file("nodir/x.txt", "x", 1), -1);

    // Successive calls give different names, and the name alone is returned: nothing is created on
    // disk.
    std::string t1 = plat_temp_name_beside("Design.sch");
    std::string t2 = plat_temp_name_beside("Design.sch");
    EXPECT_NE(t1, t2);
    EXPECT_FALSE(file_exists(t1));
}

// The n-th write from the call fails as on a full disk: half of its bytes go out and the
// short count comes back (-1 when nothing went out); the writes before and after it are served.
TEST(WriteFailures, TheChosenWriteFailsAndNoOther) {
    TempDir dir(true);
    struct Case {
        int64_t fail;            // plat_write_fail_after
        const char* pieces[3];   // written one call each
        long results[3];         // what each call returns
        const char* file;        // what the file holds after
        bool pending;            // the failure is still to come
    } cases[] = {
        {0, {"abcd", "ef", "g"}, {4, 2, 1}, "abcdefg", false},
        {1, {"abcd", "ef", "g"}, {2, 2, 1}, "abefg", false},
        {3, {"abcd", "ef", "g"}, {4, 2, -1}, "abcdef", false},
        {4, {"abcd", "ef", "g"}, {4, 2, 1}, "abcdefg", true},
    };
    // Traced through the cases: fail 1 hits the first write, so only ab (half of abcd) goes out
    // and the call returns 2 with ENOSPC. Fail 3 hits the one-byte g, whose half is zero bytes, so
    // the call returns -1. Fail 4 lies beyond the three writes and stays pending. Fail 0 means no
    // failure at all.
    for (const Case& c : cases) {
        SCOPED_TRACE("failing write " + std::to_string(c.fail));
        plat_write_fail_after(c.fail);
        int h = plat_open("out.bin", PLAT_WRITE | PLAT_CREATE | PLAT_TRUNCATE);
        ASSERT_GE(h, 0);
        for (int i = 0; i < 3; ++i) {
            errno = 0;
            long n = plat_write(h, c.pieces[i], std::strlen(c.pieces[i]));
            EXPECT_EQ(n, c.results[i]) << "call " << i + 1;
            if (n != static_cast<long>(std::strlen(c.pieces[i]))) {
                EXPECT_EQ(errno, ENOSPC);
            }
        }
        EXPECT_EQ(plat_close(h), 0);
        EXPECT_EQ(read_file(dir.file("out.bin")), c.file);
        // The count is three after each case's three writes, so it starts over whenever a case
        // arms its failure.
        EXPECT_EQ(plat_write_calls(), 3);
        EXPECT_EQ(plat_write_failure_pending(), c.pending);
    }
    // Setting 0 clears any pending failure, so later tests write normally.
    plat_write_fail_after(0);
    EXPECT_FALSE(plat_write_failure_pending());
}

// Streams and whole-file replacement write through plat_write too, so a sweep reaches them:
// a replacement whose write fails leaves the old file and no temporary; a stream reports the
// failure at its close.
TEST(WriteFailures, ReplacementAndStreamsMeetTheFailure) {
    TempDir dir(true);
    write_file("keep.txt", "old contents");
    // The replacement's only write is the first one, so it fails. The unchanged old content and
    // the single-entry listing show that the temporary was removed.
    plat_write_fail_after(1);
    EXPECT_EQ(plat_replace_file("keep.txt", "new contents", 12), -1);
    EXPECT_EQ(read_file(dir.file("keep.txt")), "old contents");
    EXPECT_EQ(plat_find_files("*"), std::vector<std::string>{"keep.txt"});

    plat_write_fail_after(1);
    PlatStream* s = plat_stream_open("s.txt", PLAT_STREAM_WRITE);
    ASSERT_NE(s, nullptr);
    // The stream holds its 8 bytes until the close. The write is refused there, close returns -1,
    // and that consumes the pending failure.
    EXPECT_TRUE(plat_stream_write(s, "buffered", 8));   // nothing written before the close
    EXPECT_EQ(plat_stream_close(s), -1);
    EXPECT_FALSE(plat_write_failure_pending());
    plat_write_fail_after(0);
}

TEST(ReadFile, WholeFileByDosNameOrFailure) {
    TempDir dir(true);
    std::string bytes(70000, '\0');   // more than one read's chunk, every byte value
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    write_file("Big.BIN", bytes);
    std::string got = "stale";
    // The whole content replaces what got held before; it is not appended.
    EXPECT_EQ(plat_read_file("big.bin", got), 0);
    EXPECT_EQ(got, bytes);
    write_file("empty", "");
    EXPECT_EQ(plat_read_file("EMPTY", got), 0);
    EXPECT_EQ(got, "");
    got = "stale";
    // On failure, got is emptied rather than left with its earlier content.
    EXPECT_EQ(plat_read_file("missing", got), -1);
    EXPECT_EQ(got, "");
    mkdir("adir", 0755);
    EXPECT_EQ(plat_read_file("adir", got), -1);   // a directory is no file
}

TEST(TextStreams, TextAndBinaryReading) {
    TempDir dir(true);
    write_file("t.txt", "one\r\ntwo\nlast\r");
    PlatStream* s = plat_stream_open("T.TXT", PLAT_STREAM_READ);
    ASSERT_NE(s, nullptr);
    char buf[16];
    ASSERT_TRUE(plat_stream_gets(buf, sizeof buf, s));
    // In text mode CR LF reads as LF. plat_stream_tell counts raw file bytes, so it is 5 after
    // one\r\n, not 4.
    EXPECT_STREQ(buf, "one\n");
    EXPECT_EQ(plat_stream_tell(s), 5);
    ASSERT_TRUE(plat_stream_gets(buf, 3, s));  // pieces of cap - 1
    EXPECT_STREQ(buf, "tw");
    ASSERT_TRUE(plat_stream_gets(buf, sizeof buf, s));
    EXPECT_STREQ(buf, "o\n");
    ASSERT_TRUE(plat_stream_gets(buf, sizeof buf, s));
    EXPECT_STREQ(buf, "last\r");  // a stray CR stays
    EXPECT_FALSE(plat_stream_gets(buf, sizeof buf, s));
    EXPECT_EQ(plat_stream_getc(s), -1);
    // Seeking to the offset that tell reported returns to the start of the second line.
    ASSERT_TRUE(plat_stream_seek(s, 5));
    EXPECT_EQ(plat_stream_getc(s), 't');
    EXPECT_EQ(plat_stream_close(s), 0);

    // Byte mode keeps the CR LF exactly as stored.
    s = plat_stream_open("t.txt", PLAT_STREAM_READ_BYTES);
    ASSERT_TRUE(plat_stream_gets(buf, sizeof buf, s));
    EXPECT_STREQ(buf, "one\r\n");
    plat_stream_close(s);
    EXPECT_EQ(plat_stream_open("missing", PLAT_STREAM_READ), nullptr);
    // A mode value outside the enum gives nullptr rather than a stream.
    EXPECT_EQ(plat_stream_open("t.txt", static_cast<PlatStreamMode>(99)), nullptr);
}

TEST(TextStreams, WholeLinesEndAtLfCrLfOrALoneCr) {
    TempDir dir(true);
    // Unlike gets, getline in both modes ends a line at LF, CR LF or a lone CR and drops the
    // ending. A final line without an ending still counts, and a trailing ending adds no empty
    // line. In the long_line cases, deciding whether an LF follows the CR requires looking into
    // the next read, and CR LF split across reads must still be one ending.
    const std::string long_line(4095, 'x');   // its CR is the last byte of the first read
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb\n\nc", {"a", "", "b", "", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"\r", {""}},
        {"", {}},
        {long_line + "\r\nnext", {long_line, "next"}},
        {long_line + "\rnext", {long_line, "next"}},
    };
    for (PlatStreamMode mode : {PLAT_STREAM_READ, PLAT_STREAM_READ_BYTES}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 16)) + (mode == PLAT_STREAM_READ ? " text" : " bytes"));
            write_file("l.txt", c.bytes);
            PlatStream* s = plat_stream_open("l.txt", mode);
            ASSERT_NE(s, nullptr);
            std::vector<std::string> lines;
            std::string line;
            while (plat_stream_getline(s, line)) lines.push_back(line);
            EXPECT_TRUE(lines == c.lines) << lines.size() << " lines read, " << c.lines.size() << " expected";
            // Tell equal to the file size shows that a trailing lone CR is consumed even though no
            // LF follows it.
            EXPECT_EQ(plat_stream_tell(s), static_cast<long long>(c.bytes.size())) << "every byte is taken";
            plat_stream_close(s);
        }
    }
}

TEST(TextStreams, Writing) {
    TempDir dir(true);
    PlatStream* s = plat_stream_open("w.txt", PLAT_STREAM_WRITE);
    ASSERT_NE(s, nullptr);
    std::string big(10000, 'b');
    EXPECT_TRUE(plat_stream_write(s, "head\n", 5));
    EXPECT_TRUE(plat_stream_write(s, big.data(), big.size()));
    // Tell counts the buffered bytes as well, giving 10005 before anything is closed.
    EXPECT_EQ(plat_stream_tell(s), 10005);
    EXPECT_EQ(plat_stream_close(s), 0);
    EXPECT_EQ(read_file(dir.file("w.txt")), "head\n" + big);
    s = plat_stream_open("W.TXT", PLAT_STREAM_APPEND);
    // An APPEND stream starts at the end of the file, so tell already reports 10005.
    EXPECT_EQ(plat_stream_tell(s), 10005);
    plat_stream_write(s, "tail", 4);
    EXPECT_EQ(plat_stream_close(s), 0);
    EXPECT_EQ(read_file(dir.file("w.txt")), "head\n" + big + "tail");
    // On Linux, /dev/full opens fine but fails every write with ENOSPC. The buffered byte only
    // goes out at close, which is why the close reports the failure.
    s = plat_stream_open("/dev/full", PLAT_STREAM_WRITE);
    ASSERT_NE(s, nullptr);
    plat_stream_write(s, "x", 1);
    EXPECT_EQ(plat_stream_close(s), -1);  // the final write failed
}

}  // namespace
