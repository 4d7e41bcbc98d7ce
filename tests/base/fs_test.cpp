// Files: existence, copies and moves that never lose the old file or the source.
#include "base/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/mem.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

namespace {

TEST(Files, ExistsCopyAndMove) {
    TempDir dir(true);
    mem_reset_for_tests();
    write_file("source.txt", std::string("line 1\r\nline 2\0\x1A\n", 17));
    EXPECT_EQ(fs_file_exists("SOURCE.TXT"), 1);
    EXPECT_EQ(fs_file_exists(""), 0);
    EXPECT_EQ(fs_file_exists("missing.txt"), 0);

    EXPECT_EQ(fs_copy_file("missing.txt", "copy.txt"), 1);
    EXPECT_FALSE(testutil::file_exists(dir.file("copy.txt")));

    EXPECT_EQ(fs_copy_file("source.txt", "copy.txt"), -1);
    EXPECT_EQ(read_file(dir.file("copy.txt")), read_file(dir.file("source.txt")));
    struct stat st;
    ASSERT_EQ(stat(dir.file("copy.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    EXPECT_EQ(fs_move_file("copy.txt", "moved.txt"), -1);
    EXPECT_FALSE(testutil::file_exists(dir.file("copy.txt")));
    EXPECT_EQ(read_file(dir.file("moved.txt")), read_file(dir.file("source.txt")));
}

TEST(Files, LargeCopyIsExact) {
    TempDir dir(true);
    mem_reset_for_tests();
    std::string big;
    for (int i = 0; i < 50000; ++i) big += static_cast<char>(i * 7 % 256);
    write_file("big.bin", big);
    void* first = mem_alloc(1);  // sets up the reserves
    mem_dispose(first);
    size_t before = mem_bytes_in_use();
    EXPECT_EQ(fs_copy_file("big.bin", "big2.bin"), -1);
    EXPECT_EQ(read_file(dir.file("big2.bin")), big);
    EXPECT_EQ(mem_bytes_in_use(), before);  // the copy buffer went back
}

TEST(Files, FailedCopyKeepsTheOldDestination) {
    TempDir dir(true);
    mkdir("adir", 0755);
    write_file("old.txt", "old contents");
    // A directory cannot be read as a file: the copy fails and old.txt is untouched.
    EXPECT_EQ(fs_copy_file("adir", "old.txt"), 1);
    EXPECT_EQ(read_file(dir.file("old.txt")), "old contents");
}

TEST(Files, FailedMoveKeepsTheSource) {
    TempDir dir(true);
    write_file("keep.txt", "precious");
    mkdir("full", 0755);
    write_file("full/inside.txt", "x");
    // Neither renaming onto a directory nor copying over it can work: the source stays.
    EXPECT_EQ(fs_move_file("keep.txt", "full"), 1);
    EXPECT_EQ(read_file(dir.file("keep.txt")), "precious");
    EXPECT_EQ(read_file(dir.file("full/inside.txt")), "x");
}

// Only a missing or regular file is written beside and renamed; a port, a directory, a named
// pipe or a device is written (or refused) as it is.
TEST(Files, OnlyMissingAndRegularFilesAreReplacedWhole) {
    TempDir dir(true);
    write_file("Old.Rep", "old");
    mkdir("adir", 0755);
    ASSERT_EQ(mkfifo("pipe.rep", 0644), 0);
    const struct {
        const char* name;
        bool whole;
    } cases[] = {
        {"old.rep", true}, {"OLD.REP", true},   {"new.rep", true},  {"adir", false},       {"pipe.rep", false},
        {"/dev/null", false}, {"COM1", false},  {"lpt2:", false},   {"com1x.rep", true},   {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs_replaced_whole(c.name), c.whole);
        FsReplacement r;
        const std::string into = fs_replace_begin(&r, c.name);
        EXPECT_EQ(r.temp.empty(), !c.whole);
        EXPECT_EQ(into, c.whole ? r.temp : r.target);
        fs_replace_end(&r, false);
    }
    EXPECT_EQ(testutil::directory_names(dir.path()), (std::vector<std::string>{"Old.Rep", "adir", "pipe.rep"}));
}

// The new file takes the target's name (under the spelling on the disk) only when written
// whole; otherwise, or when it cannot take that place, it goes and the target stays.
TEST(Files, ANewFileBesideTakesTheNameOnlyWhenWhole) {
    TempDir dir(true);
    const struct {
        const char* name;
        bool whole;
        int result;
        const char* kept;      // the file under the name afterwards ("" none)
    } cases[] = {
        {"Old.Rep", true, 1, "new"},   {"Old.Rep", false, 0, "old"},
        {"fresh.rep", true, 1, "new"}, {"fresh.rep", false, 0, ""},
        {"adir/x", true, 1, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.whole ? " whole" : " cut short"));
        std::filesystem::remove_all(dir.file("adir"));
        std::filesystem::remove(dir.file("fresh.rep"));
        write_file("Old.Rep", "old");
        mkdir("adir", 0755);
        FsReplacement r;
        const std::string into = fs_replace_begin(&r, c.name);
        ASSERT_FALSE(r.temp.empty());
        write_file(into, c.whole ? "new" : "ne");
        EXPECT_EQ(fs_replace_end(&r, c.whole), c.result);
        EXPECT_FALSE(testutil::file_exists(dir.file(into)));
        const std::string on_disk = std::string(c.name) == "Old.Rep" ? "Old.Rep" : c.name;
        if (*c.kept) {
            EXPECT_EQ(read_file(dir.file(on_disk)), c.kept);
        } else {
            EXPECT_FALSE(testutil::file_exists(dir.file(on_disk)));
        }
    }
    // A new file that cannot take the place of the target (a directory holding a file) goes.
    mkdir("busy", 0755);
    write_file("busy/inside.txt", "x");
    FsReplacement r;
    r.target = "busy";
    r.temp = ".busy.tmp";
    write_file(r.temp, "new");
    EXPECT_EQ(fs_replace_end(&r, true), -1);
    EXPECT_FALSE(testutil::file_exists(dir.file(".busy.tmp")));
    EXPECT_EQ(read_file(dir.file("busy/inside.txt")), "x");
    // Writing in place after all drops the new file beside.
    FsReplacement again;
    const std::string beside = fs_replace_begin(&again, "Old.Rep");
    write_file(beside, "partial");
    EXPECT_EQ(fs_replace_in_place(&again), "old.rep");
    EXPECT_TRUE(again.temp.empty());
    EXPECT_FALSE(testutil::file_exists(dir.file(beside)));
}

TEST(Files, MoveAcrossFileSystemsCopiesThenDeletes) {
    struct stat tmp_st, shm_st;
    TempDir dir(true);
    if (stat("/dev/shm", &shm_st) != 0 || stat(dir.path().c_str(), &tmp_st) != 0 ||
        shm_st.st_dev == tmp_st.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    write_file("cross.txt", "across");
    std::string target = "/dev/shm/cae-move-" + std::to_string(getpid()) + ".txt";
    EXPECT_EQ(fs_move_file("cross.txt", target.c_str()), -1);
    EXPECT_FALSE(testutil::file_exists(dir.file("cross.txt")));
    EXPECT_EQ(read_file(target), "across");
    unlink(target.c_str());
}

}  // namespace
