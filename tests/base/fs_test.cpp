// Files: existence, copies and moves that never lose the old file or the source.
#include "base/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/mem.h"
#include "testutil/testutil.h"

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
