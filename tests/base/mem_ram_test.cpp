// The %RAM section of the logical names: regions that raise the heap limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/elog.h"
#include "base/lgn.h"
#include "base/mem.h"
#include "testutil/testutil.h"

using testutil::TempDir;
using testutil::write_file;

namespace {

std::vector<std::string> g_shown;
void capture(const char* message) { g_shown.push_back(message); }

class MemRamTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("PATH", "/usr/bin:/bin");  // no installation: only the local file counts
        lgn_reset_for_tests();
        g_shown.clear();
        elog_set_output_hook(capture);
        env_.set("CAE_HEAP_LIMIT", "100000");
        mem_reset_for_tests();
    }
    void TearDown() override {
        elog_set_output_hook(nullptr);
        lgn_reset_for_tests();
        env_.unset("CAE_HEAP_LIMIT");
        mem_reset_for_tests();
    }
    TempDir dir_{true};
    testutil::ScopedEnv env_;
};

TEST_F(MemRamTest, RegionsOfTheRamSection) {
    write_file("cae.lgn",
               "%LOGICAL NAMES\r\n"
               "sym /lib/sym\r\n"
               "%RAM\r\n"
               "N 9000 A000\r\n"     // 4096 paragraphs: chunks of 4095 and 1
               "N 100\r\n"           // two fields: skipped
               "X 1000 2000\r\n"     // other letters are ignored
               "p A000 A800\r\n"     // the video region
               "P B000 B800\r\n"     // a second one is ignored
               "n 0 10\r\n"          // 16 paragraphs more
               "%PROGRAMS\r\n"
               "N 0 1000\r\n");      // past the section
    void* first = mem_alloc(1);  // the reserves are in place before counting
    char resolved[16];           // and the logical names, which the section's reader loads
    lgn_resolve(resolved, sizeof resolved, "cae.lgn", 0);
    int32_t before = mem_free_total();
    EXPECT_EQ(mem_read_ram_section(), 1);
    MemoryReserves& m = mem_state();
    EXPECT_EQ(m.total_added, 65536u + 256u);
    EXPECT_EQ(m.video_start, 0xA000u);
    EXPECT_EQ(m.video_paragraphs, 0x800);
    EXPECT_EQ(mem_free_total(), before + 65536 + 256);
    // The video region joins the budget only when it is grabbed.
    EXPECT_EQ(mem_grab_video_memory(), 1);
    EXPECT_EQ(mem_free_total(), before + 65536 + 256 + 0x800 * 16);
    EXPECT_EQ(mem_grab_video_memory(), 0);
    EXPECT_EQ(g_shown, std::vector<std::string>{"\nPANIC. OUT OF MEMORY. Grabbing VIDEO card ram"});
    mem_dispose(first);
}

TEST_F(MemRamTest, SectionIsReadOnce) {
    write_file("cae.lgn", "%RAM\nN 9000 9001\n");
    EXPECT_EQ(mem_read_ram_section(), 1);
    EXPECT_EQ(mem_state().total_added, 16u);
    write_file("cae.lgn", "%RAM\nN 9000 A000\n");
    EXPECT_EQ(mem_read_ram_section(), 1);
    EXPECT_EQ(mem_state().total_added, 16u);
}

TEST_F(MemRamTest, MissingFileAndMissingSection) {
    EXPECT_EQ(mem_read_ram_section(), 0);
    mem_reset_for_tests();
    lgn_reset_for_tests();
    write_file("cae.lgn", "%LOGICAL NAMES\nsym /lib/sym\n");
    EXPECT_EQ(mem_read_ram_section(), 1);
    EXPECT_EQ(mem_state().total_added, 0u);
    EXPECT_EQ(mem_state().video_paragraphs, 0);
}

}  // namespace
