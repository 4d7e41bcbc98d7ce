// The layout program's command line and the loading of the source libraries named in the
// logical-names file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "pcb/commands/plib.h"
#include "pcb/commands/pmain.h"
#include "testutil/testutil.h"

namespace {

// argv[1] is the device file and argv[2] is the instance or "-old". The instance defaults to "1",
// and "-old" sets old_board while leaving the instance at "1".
TEST(Arguments, DeviceFileInstanceAndOldBoards) {
    const struct {
        std::vector<const char*> argv;
        PcbArgumentResult result;
        const char* device;
        const char* instance;
        bool old_board;
    } cases[] = {
        {{"pcblayout"}, PCB_ARGUMENTS_OK, "", "1", false},
        {{"pcblayout", "my.ini"}, PCB_ARGUMENTS_OK, "my.ini", "1", false},
        {{"pcblayout", "", "2"}, PCB_ARGUMENTS_OK, "", "2", false},
        {{"pcblayout", "", "-old"}, PCB_ARGUMENTS_OK, "", "1", true},
        {{"pcblayout", "", "ab_3-Z"}, PCB_ARGUMENTS_OK, "", "ab_3-Z", false},
        {{"pcblayout", "", "12345678"}, PCB_ARGUMENTS_OK, "", "12345678", false},
        {{"pcblayout", "dev/x.ini", "7"}, PCB_ARGUMENTS_OK, "dev/x.ini", "7", false},
        // The instance names files: no path, no drive, no dot, and not too long.
        {{"pcblayout", "", "123456789"}, PCB_BAD_INSTANCE, "", "", false},
        {{"pcblayout", "", ""}, PCB_BAD_INSTANCE, "", "", false},
        {{"pcblayout", "", "../x"}, PCB_BAD_INSTANCE, "", "", false},
        {{"pcblayout", "", "a/b"}, PCB_BAD_INSTANCE, "", "", false},
        {{"pcblayout", "", "a\\b"}, PCB_BAD_INSTANCE, "", "", false},
        {{"pcblayout", "", "c:"}, PCB_BAD_INSTANCE, "", "", false},
        {{"pcblayout", "", "1.x"}, PCB_BAD_INSTANCE, "", "", false},
        {{"pcblayout", "", "1 2"}, PCB_BAD_INSTANCE, "", "", false},
        // The device-file name fits the terminal-type buffer or is refused.
        {{"pcblayout", "0123456789012345678901234567890"}, PCB_ARGUMENTS_OK, "0123456789012345678901234567890", "1", false},
        {{"pcblayout", "01234567890123456789012345678901"}, PCB_DEVICE_TOO_LONG, "", "", false},
    };
    // Device, instance and old_board are checked only when parsing succeeds, because refused
    // arguments leave them unspecified.
    for (const auto& k : cases) {
        PcbArguments a{};
        const int argc = static_cast<int>(k.argv.size());
        const PcbArgumentResult r = pcb_parse_arguments(argc, k.argv.data(), &a);
        // The message names the argument under test: argv[2] if there is one, else argv[1].
        const std::string what = argc > 2 ? k.argv[2] : argc > 1 ? k.argv[1] : "(none)";
        EXPECT_EQ(r, k.result) << what;
        if (r != PCB_ARGUMENTS_OK) continue;
        EXPECT_STREQ(a.device, k.device) << what;
        EXPECT_STREQ(a.instance, k.instance) << what;
        EXPECT_EQ(a.old_board, k.old_board) << what;
    }
}

// The show hook's lambda captures nothing, so it appends here instead.
std::string g_shown;

class SourceLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        // The installation's bin directory is put in front of PATH, with a fallback when PATH is
        // unset.
        env_.set("PATH", testutil::korvin_dir() + "/bin:" + (path ? path : "/usr/bin:/bin"));
        // The logical names and the library ring are cleared, so each test starts with no
        // libraries loaded.
        lgn_reset_for_tests();
        plib_reset();
        g_shown.clear();
        pcb_netlist().show = [](const char* t) { g_shown += t; };
    }
    void TearDown() override {
        plib_reset();
        pcb_netlist().show = nullptr;
        lgn_reset_for_tests();
    }
    std::vector<LibraryFiles*> libraries() {
        std::vector<LibraryFiles*> out;
        // The libraries are taken in ring order, which is the order they were loaded in.
        ring_for_each<LibraryFiles>(pcb_netlist().libraries, [&](LibraryFiles* l) { out.push_back(l); });
        return out;
    }
    testutil::ScopedEnv env_;
    testutil::TempDir dir_{true};
};

// A local "cae.lgn" that maps the name "cae.lgn" to itself has its own sections read.
TEST_F(SourceLibraries, SectionLastInTheFileEndsWithIt) {
    // The entry "  MyLib  " is trimmed and lower-cased to "mylib", and the blank line before
    // caestd is skipped.
    testutil::write_file("cae.lgn",
                         "%LOGICAL NAMES\r\ncae.lgn cae.lgn\r\nmylib.lib libs/mylib.lib\r\n"
                         "%LIBRARY INSERT\r\n  MyLib  \r\n\r\ncaestd\r\n");
    std::filesystem::create_directory("libs");
    std::filesystem::copy_file(testutil::fixture("schematic/tlib/tlib.lib"), "libs/mylib.lib");
    plib_load_source_libraries();
    EXPECT_EQ(g_shown, "\nLoading source libraries (OK)");
    const auto libs = libraries();
    ASSERT_EQ(libs.size(), 2u);
    EXPECT_EQ(libs[0]->name, "mylib");
    EXPECT_EQ(libs[1]->name, "caestd");
    // File names go through the logical names: the local file's, then the installation's.
    EXPECT_EQ(libs[0]->file_names[LIB_LIB], "libs/mylib.lib");
    // No logical name covers "mylib.pin", so the bare name is kept.
    EXPECT_EQ(libs[0]->file_names[LIB_PIN], "mylib.pin");
    EXPECT_EQ(libs[1]->file_names[LIB_LIB], "/korvin/lib/caestd.lib");
    EXPECT_EQ(libs[1]->file_names[LIB_PCS], "/korvin/lib/caestd.pcs");
    // The first is the current library, its ".lib" file open.
    EXPECT_EQ(plib_state().current, libs[0]);
    // Only the current library's ".lib" image is loaded, and its open flag reads 1.
    EXPECT_NE(libs[0]->images[LIB_LIB], nullptr);
    EXPECT_EQ(libs[0]->flags & DLIB_OPEN_MASK, 1);
    EXPECT_EQ(libs[1]->images[LIB_LIB], nullptr);
}

TEST_F(SourceLibraries, SectionEndsAtTheNextHeading) {
    // The %PROGRAMS heading ends the section, so "other P" is not taken as a library.
    testutil::write_file("cae.lgn", "%LOGICAL NAMES\ncae.lgn cae.lgn\n%LIBRARY INSERT\nmine\n%PROGRAMS\nother P\n");
    plib_load_source_libraries();
    const auto libs = libraries();
    ASSERT_EQ(libs.size(), 1u);
    EXPECT_EQ(libs[0]->name, "mine");
    EXPECT_EQ(plib_state().current, libs[0]);
    // A missing ".lib" file still leaves the library listed and current.
    EXPECT_EQ(libs[0]->images[LIB_LIB], nullptr) << "there is no mine.lib";
}

// Without a local "cae.lgn" the name leads to the installation's file, which lists caestd.
TEST_F(SourceLibraries, InstallationsSectionWithoutALocalFile) {
    plib_load_source_libraries();
    EXPECT_EQ(g_shown, "\nLoading source libraries (OK)");
    const auto libs = libraries();
    ASSERT_EQ(libs.size(), 1u);
    EXPECT_EQ(libs[0]->name, "caestd");
    EXPECT_EQ(plib_state().current, libs[0]);
    EXPECT_NE(libs[0]->images[LIB_LIB], nullptr) << "the installation's caestd.lib";
}

// The file has logical names but no %LIBRARY INSERT section. The load still reports OK and leaves
// no current library.
TEST_F(SourceLibraries, FileWithoutTheSectionLoadsNone) {
    testutil::write_file("cae.lgn", "%LOGICAL NAMES\r\ncae.lgn cae.lgn\r\nx y\r\n");
    plib_load_source_libraries();
    EXPECT_EQ(g_shown, "\nLoading source libraries (OK)");
    EXPECT_TRUE(libraries().empty());
    EXPECT_EQ(plib_state().current, nullptr);
}

TEST_F(SourceLibraries, FileThatCannotBeOpenedLoadsNothing) {
    // Here the name leads to a file that does not exist. Nothing is shown, not even the loading
    // line.
    testutil::write_file("cae.lgn", "%LOGICAL NAMES\r\ncae.lgn nothere.lgn\r\n");
    plib_load_source_libraries();
    EXPECT_EQ(g_shown, "");
    EXPECT_TRUE(libraries().empty());
    EXPECT_EQ(plib_state().current, nullptr);
}

}  // namespace
