// Logical names: the local "cae.lgn" over the system file of the installation, the program
// table and where the system file is found.
#include "base/fs.h"
#include "base/lgn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/mem.h"
#include "platform/files.h"
#include "testutil/testutil.h"

namespace {

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

// A working directory for the local file and an installation "<tmp>/korvin" whose bin
// directory is on PATH, so the system file is "<tmp>/korvin/cae.lgn".
class LgnTest : public ::testing::Test {
protected:
    // Neither cae.lgn exists until a test writes it. Clearing both caches makes each test read its
    // own files rather than entries kept from the previous one.
    void SetUp() override {
        std::filesystem::create_directories(root() + "/bin");
        env_.set("PATH", root() + "/bin:/usr/bin:/bin");
        env_.set("CAE_CLOCK", testutil::kFixedClock);
        mem_reset_for_tests();
        lgn_reset_for_tests();
    }
    // Cleared afterwards as well, since the located system file and the loaded entries would
    // otherwise outlive the test's temporary directories.
    void TearDown() override { lgn_reset_for_tests(); }
    std::string root() const { return install_.path() + "/korvin"; }
    void local_file(const std::string& text) { write_file(cwd_.file("cae.lgn"), text); }
    void system_file(const std::string& text) { write_file(root() + "/cae.lgn", text); }
    // cae.err is compared with its CR characters removed, so expectations are plain \n lines; an
    // expected empty log means nothing was reported.
    std::string log() const {
        std::string s = read_file(cwd_.file("cae.err"));
        std::erase(s, '\r');
        return s;
    }
    // The search argument picks the files: 0 tries the local entries and then the system ones, 1
    // only the local file and 2 only the system file. With 1, pal comes back unchanged.
    std::string resolve(const char* name, int search) {
        char out[128];
        return lgn_resolve(out, sizeof out, name, search);
    }

    TempDir install_;
    TempDir cwd_{true};
    testutil::ScopedEnv env_;
};

// CR LF line ends, a stem entry, an entry with an extension, a mixed-case line with the library
// mark "(lib)", and a program table holding one key.
const char* kLocal =
    "%LOGICAL NAMES\r\n"
    "sym /lib/sym\r\n"
    "font.fnt /local/font.fnt\r\n"
    "Help /Local/Help (lib)\r\n"
    "%PROGRAMS\r\n"
    "mylayout P\r\n";

// LF lines with extra blanks, a one-field line that makes no entry, three keys that stand for
// (none), and the %RAM section and the %& end mark after the programs.
const char* kSystem =
    "%LOGICAL NAMES\n"
    "sym    /sys/sym\n"
    "pal /sys/pal\n"
    "help /sys/help\n"
    "one\n"
    "simtool /opt/sim/simresult\n"
    "%PROGRAMS\n"
    "cadmenu M\n"
    "pcblayout P\n"
    "(none) N\n"
    "simtool T\n"
    "(none) O\n"
    "(none) Q\n"
    "%RAM\n"
    "%&\n";

TEST_F(LgnTest, LocalEntriesOverrideSystemEntriesOneByOne) {
    local_file(kLocal);
    system_file(kSystem);
    struct Case {
        const char* name;
        int search;
        const char* expected;
    };
    // A stem entry takes the extension of the name asked for: "Pal.DAT" is lower-cased to pal.dat,
    // pal gives /sys/pal, and adding ".dat" gives /sys/pal.dat.
    const Case cases[] = {
        {"sym", 0, "/lib/sym"},
        {"sym", 1, "/lib/sym"},
        {"sym", 2, "/sys/sym"},
        {"SYM", 0, "/lib/sym"},                // names are lower-cased before the lookup
        {"sym.lib", 0, "/lib/sym.lib"},        // an entry without '.' stands for the stem
        {"sym.lib", 2, "/sys/sym.lib"},
        {"pal", 0, "/sys/pal"},                // not in the local file
        {"pal", 1, "pal"},
        {"Pal.DAT", 0, "/sys/pal.dat"},
        {"font.fnt", 0, "/local/font.fnt"},    // an entry with '.' matches exactly only
        {"font", 0, "font"},
        {"font.xyz", 0, "font.xyz"},
        {"help", 0, "/local/help"},            // the whole line is lower-cased
        {"help", 2, "/sys/help"},
        {"Unknown.TXT", 0, "unknown.txt"},     // no entry: lower-cased, otherwise as given
        {"one", 0, "one"},                     // a line of one field is no entry
        {"cadmenu", 0, "cadmenu"},             // "%PROGRAMS" ends the names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " search " + std::to_string(c.search));
        EXPECT_EQ(c.expected, resolve(c.name, c.search));
    }
    // Lookups, whether they find an entry or not, write nothing to cae.err.
    EXPECT_EQ("", log());
}

TEST_F(LgnTest, ListsHoldTheEntriesInFileOrderWithTheLibraryFlag) {
    local_file(kLocal);
    system_file(kSystem);
    std::vector<std::string> seen;
    // The local list keeps file order. "(lib)" is kept out of the value and sets the library flag
    // instead, and the value is lower-cased.
    for (LogicalName* e = lgn_name_lists(0); e; e = e->next)
        seen.push_back(std::string(e->name) + "=" + e->value + (e->library ? " lib" : ""));
    EXPECT_EQ((std::vector<std::string>{"sym=/lib/sym", "font.fnt=/local/font.fnt", "help=/local/help lib"}),
              seen);
    int count = 0;
    for (LogicalName* e = lgn_name_lists(1); e; e = e->next) ++count;
    // The system list holds sym, pal, help and simtool: the one-field line is dropped, and
    // %PROGRAMS ends the names.
    EXPECT_EQ(4, count);
}

TEST_F(LgnTest, MissingLocalFileLeavesAPlaceholderAndUsesTheSystemFile) {
    system_file(kSystem);
    // Loading a local file that does not exist answers 0, but it still leaves a list of one
    // placeholder entry named "A".
    EXPECT_EQ(0, lgn_load_names(0, "cae.lgn"));
    LogicalName* head = lgn_name_lists(0);
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ("A", head->name);
    EXPECT_EQ(nullptr, head->next);
    EXPECT_EQ("/sys/sym", resolve("sym", 0));
    // Lookups lower-case the name first, so the upper-case placeholder never matches and "A" comes
    // back as "a".
    EXPECT_EQ("a", resolve("A", 0));   // the placeholder matches no lower-cased name
}

TEST_F(LgnTest, MissingSystemFileGivesTheLowerCasedName) {
    local_file(kLocal);
    EXPECT_EQ("pal.dat", resolve("PAL.DAT", 0));
    EXPECT_EQ("/lib/sym", resolve("sym", 0));
    // The system file is tried again once it exists.
    system_file(kSystem);
    EXPECT_EQ("/sys/pal", resolve("pal", 2));
}

TEST_F(LgnTest, ProgramsByKey) {
    local_file(kLocal);
    system_file(kSystem);
    struct Case {
        const char* key;
        int raw;
        const char* program;
        const char* key_after;
    };
    // The key buffer is rewritten: trimmed, upper-cased, and set to M when its program falls back
    // to the main menu. Without raw, the program is translated through the logical names, and a
    // (none), empty or unknown key gives cadmenu. With raw, the table text comes back, or else the
    // key itself. Q and O yield O and keep their key.
    const Case cases[] = {
        {"p", 0, "mylayout", "P"},                  // the local file first
        {" T ", 0, "/opt/sim/simresult", "T"},      // translated through the logical names
        {"T", 1, "simtool", "T"},                   // raw: as the table gives it
        {"N", 0, "cadmenu", "M"},                   // no program: the main menu program
        {"N", 1, "N", "N"},                         // raw: the key itself
        {"Q", 0, "O", "Q"},
        {"O", 0, "O", "O"},
        {"", 0, "cadmenu", "M"},
        {"z", 0, "cadmenu", "M"},                   // missing from both files
        {"z", 1, "Z", "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key '") + c.key + "' raw " + std::to_string(c.raw));
        // Eight bytes, because lgn_find_program writes the adjusted key back into this buffer.
        char key[8];
        std::snprintf(key, sizeof key, "%s", c.key);
        char out[64];
        EXPECT_STREQ(c.program, lgn_find_program(out, sizeof out, key, c.raw));
        EXPECT_STREQ(c.key_after, key);
    }
    EXPECT_EQ("", log());
}

TEST_F(LgnTest, LookupInOneFile) {
    write_file(cwd_.file("p.lgn"), "%PROGRAMS\n(none) Q\n(none) N\n/opt/x/prog  X  \n%RAM\nlate L\n");
    write_file(cwd_.file("none.lgn"), "%LOGICAL NAMES\nsym /a\n");
    // The heading as the last line, with and without its line end: an empty section.
    write_file(cwd_.file("last.lgn"), "%LOGICAL NAMES\nsym /a\n%PROGRAMS");
    write_file(cwd_.file("last2.lgn"), "%LOGICAL NAMES\r\nsym /a\r\n%PROGRAMS  \r\n");
    struct Case {
        const char* file;
        const char* key;
        int mode;
        int result;
        const char* program;
        const char* raw;
        const char* logged;
    };
    // The result 1 means the %PROGRAMS section was found, even when it is empty or lacks the key;
    // 0 means there was no file or no heading. Mode 2 also copies the program into raw, and mode 0
    // does not log a missing heading. A key under %RAM lies outside the section, and the blanks
    // after X are dropped.
    const Case cases[] = {
        {"p.lgn", "Q", 1, 1, "O", "", ""},
        {"p.lgn", "N", 1, 1, "", "", ""},
        {"p.lgn", "X", 2, 1, "/opt/x/prog", "/opt/x/prog", ""},
        {"p.lgn", "L", 1, 1, "", "", ""},   // behind the section
        {"none.lgn", "Q", 1, 0, "", "", "1991-10-08,13:53:39\n\nCan't find the heading: %PROGRAMS\n"},
        {"last.lgn", "Q", 1, 1, "", "", ""},
        {"last2.lgn", "Q", 1, 1, "", "", ""},
        {"last.lgn", "Q", 2, 1, "", "", ""},
        {"none.lgn", "Q", 0, 0, "", "", ""},
        {"gone.lgn", "Q", 1, 0, "", "", "1991-10-08,13:53:39\n\nCan't open the lgn file.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.key);
        // Emptied before each case so that log() holds only that case's messages.
        write_file(cwd_.file("cae.err"), "");
        // out starts as "junk", so an expected "" shows the function cleared it even when nothing
        // was found.
        char out[64] = "junk", raw[64] = "";
        EXPECT_EQ(c.result, lgn_lookup_program(out, sizeof out, c.file, c.key, raw, sizeof raw, c.mode));
        EXPECT_STREQ(c.program, out);
        EXPECT_STREQ(c.raw, raw);
        EXPECT_EQ(c.logged, log());
    }
}

TEST_F(LgnTest, MissingSystemFileIsReportedForProgramLookups) {
    char key[4] = "P";
    char out[64];
    // Without any system file, the answer is empty and two entries are logged: the failed open and
    // the advice to consult an expert.
    EXPECT_STREQ("", lgn_find_program(out, sizeof out, key, 0));
    EXPECT_EQ(
        "1991-10-08,13:53:39\n\nCan't open the lgn file.\n"
        "1991-10-08,13:53:39\n\nConsult your local CAE system expert.\n\n",
        log());
}

TEST_F(LgnTest, MissingMainProgramIsReported) {
    system_file("%PROGRAMS\npcblayout P\n");
    // X is not in the table, so the key becomes M. M is missing as well, so the answer is empty
    // and the failure is logged.
    char key[4] = "X";
    char out[64];
    EXPECT_STREQ("", lgn_find_program(out, sizeof out, key, 0));
    EXPECT_STREQ("M", key);
    EXPECT_EQ(
        "1991-10-08,13:53:39\n\nCan't find entry for main program.\n"
        "1991-10-08,13:53:39\n\nConsult your local CAE system expert.\n\n",
        log());
}

TEST_F(LgnTest, EmptyProgramSectionAtTheEndMeansTheKeyIsAbsent) {
    system_file("%LOGICAL NAMES\nsym /sys/sym\n%PROGRAMS\n");
    char key[4] = "X";
    char out[64];
    // A raw lookup answers with the key itself.
    EXPECT_STREQ("X", lgn_find_program(out, sizeof out, key, 1));
    EXPECT_EQ("", log());
    // Otherwise the main program is looked for, which is absent too.
    EXPECT_STREQ("", lgn_find_program(out, sizeof out, key, 0));
    EXPECT_EQ(
        "1991-10-08,13:53:39\n\nCan't find entry for main program.\n"
        "1991-10-08,13:53:39\n\nConsult your local CAE system expert.\n\n",
        log());
}

TEST_F(LgnTest, SystemFileComesFromThePathEntryHoldingKorvin) {
    struct Case {
        const char* path;
        const char* file;
    };
    // The first PATH entry that contains korvin, in any case, is cut after that component and
    // cae.lgn is added: /opt/e/korvin/exe gives /opt/e/korvin/cae.lgn, and /x/bin is passed over.
    const Case cases[] = {
        {"/x/bin:/opt/e/korvin/exe", "/opt/e/korvin/cae.lgn"},
        {"/opt/KORVIN/bin:/usr/korvin/bin", "/opt/KORVIN/cae.lgn"},
        {"/korvin/bin", "/korvin/cae.lgn"},
        {"/usr/bin:/bin", "/korvin/cae.lgn"},    // no installation on PATH: the name as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        lgn_reset_for_tests();
        env_.set("PATH", c.path);
        EXPECT_STREQ(c.file, lgn_locate_system_file());
    }
    // Formed once per run.
    lgn_reset_for_tests();
    env_.set("PATH", "/a/korvin/bin");
    EXPECT_STREQ("/a/korvin/cae.lgn", lgn_locate_system_file());
    env_.set("PATH", "/b/korvin/bin");
    // The changed PATH is ignored: the name formed on the first call is kept until the reset.
    EXPECT_STREQ("/a/korvin/cae.lgn", lgn_locate_system_file());
}

TEST_F(LgnTest, KorvinValuesNameFilesOfTheInstallation) {
    system_file("%LOGICAL NAMES\nsym /korvin/lib/sym\n");
    std::filesystem::create_directories(root() + "/lib");
    write_file(root() + "/lib/sym.lib", "library\n");
    // The value /korvin/lib/sym plus the extension asked for gives a name under /korvin.
    // plat_posix_name places it under the installation root found on PATH, so fs_file_exists finds
    // the file written there.
    std::string name = resolve("sym.lib", 0);
    EXPECT_EQ("/korvin/lib/sym.lib", name);
    EXPECT_EQ(root() + "/lib/sym.lib", plat_posix_name(name.c_str()));
    EXPECT_EQ(1, fs_file_exists(name.c_str()));
}

TEST_F(LgnTest, FirstProgramLookupReadsRamAndLeavesHandles3And4Alone) {
    system_file(kSystem);
    write_file(cwd_.file("h.txt"), "x");
    int fd = ::open(cwd_.file("h.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    bool placed[2] = {false, false};
    // fd is duplicated onto whichever of handles 3 and 4 is free, so both are open. placed records
    // which ones the test opened, so only those are closed at the end.
    for (int h = 3; h <= 4; ++h) {
        if (fd != h && ::fcntl(h, F_GETFD) == -1) {
            ASSERT_EQ(h, ::dup2(fd, h));
            placed[h - 3] = true;
        }
    }
    EXPECT_FALSE(mem_state().ram_read);
    char key[4] = "P";
    char out[64];
    EXPECT_STREQ("pcblayout", lgn_find_program(out, sizeof out, key, 1));
    // The first program lookup reads the %RAM section, and both handles must still be open
    // afterwards.
    EXPECT_TRUE(mem_state().ram_read);
    EXPECT_NE(-1, ::fcntl(3, F_GETFD));
    EXPECT_NE(-1, ::fcntl(4, F_GETFD));
    for (int h = 3; h <= 4; ++h)
        if (placed[h - 3]) ::close(h);
    if (fd > 4) ::close(fd);
}

TEST_F(LgnTest, NewEntryCopiesItsStrings) {
    char name[] = "abc";
    LogicalName* e = lgn_new_entry(name, "/x", 1);
    ASSERT_NE(e, nullptr);
    // Changing the caller's array after the call leaves the entry's name as it was, because the
    // entry holds its own copy.
    name[0] = 'z';
    EXPECT_STREQ("abc", e->name);
    EXPECT_STREQ("/x", e->value);
    EXPECT_EQ(1, e->library);
    EXPECT_EQ(nullptr, e->next);
    // The entry and its two strings are separate blocks, and each is given back with mem_dispose.
    mem_dispose(e->name);
    mem_dispose(e->value);
    mem_dispose(e);
}

}  // namespace
