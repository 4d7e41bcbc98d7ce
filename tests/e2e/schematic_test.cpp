// The schematic editor run as a user runs it: headless, with a script of picks and keys, the
// clock fixed and a local "cae.lgn".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "design_fixture.h"
#include "libedit.h"
#include "schematic_script.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"
#include "tools/pcl_decode.h"

namespace {

namespace fs = std::filesystem;
using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

using namespace schscript;

const std::string kFreshDefaults = "DEFAULT VALUES 4\r\n1 1 0 1 0 0 0 0 0 0\r\nC\r\nIC\r\nOFF, OFF\r\n";
const std::string kConsole = "Loading formats (OK)\nLoading source libraries (OK)";

class SchematicRun : public ::testing::Test {
protected:
    void SetUp() override { write_file(dir_.file("cae.lgn"), kLocalNames); }

    testutil::RunResult run(const std::string& script, const std::vector<std::string>& args = {},
                            const std::map<std::string, std::string>& env = {}) {
        return run_schematic(dir_, script, args, env);
    }
    bool exists(const std::string& name) const { return file_exists(dir_.file(name)); }
    // The error log with its line ends as plain "\n".
    std::string log() const {
        std::string text = read_file(dir_.file("cae.err"));
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }
    // A new design saved as DEMO, whose save fails (its ".lib" is a directory nobody can
    // replace by a file), then EXIT again answered as `second_exit` says.
    testutil::RunResult run_after_a_failed_save(const std::string& second_exit) {
        fs::create_directory(dir_.file("demo.lib"));
        write_file(dir_.file("demo.lib/keep"), "x");
        return run(kBackupNo + kFormat + format_entry(1) + kExit + "key Y\ntype demo\nkey Y\n" + kExit + second_exit);
    }
    // The root type's entry and pages of a saved design library (lower-case file names).
    void root_pages(const std::string& design, LibTypeEntry* type, LibSchEntry* pages) const {
        LibImage lib, sch;
        ASSERT_EQ(lib_load_image(dir_.file(design + ".lib").c_str(), lib), 1);
        ASSERT_EQ(lib_load_image(dir_.file(design + ".sch").c_str(), sch), 1);
        int32_t at = lib_find_entry(lib, LIB_ROOT_TYPE);
        ASSERT_GT(at, 0);
        LibDecoder d;
        ASSERT_TRUE(lib_entry_decoder(lib, at, LIB_ROOT_TYPE, d));
        ASSERT_TRUE(lib_decode_type(d, *type)) << d.error;
        const LibKeyRecord& key = type->keys[LIB_SCH];
        ASSERT_GT(key.record, 0);
        LibDecoder p;
        ASSERT_TRUE(lib_entry_decoder(sch, key.record, key.key, p));
        ASSERT_TRUE(lib_decode_pages(p, *pages)) << p.error;
    }
    // The design-library files in the directory.
    std::vector<std::string> library_files() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_.path())) {
            std::string ext = e.path().extension().string();
            for (const char* x : lib_extensions)
                if (ext == x) found.push_back(e.path().filename().string());
        }
        return found;
    }

    testutil::TempDir dir_;
};

TEST_F(SchematicRun, StartAndExitWriteTheHandOverAndDefaultsFilesOnly) {
    auto r = run(kBackupNo + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, kConsole);
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\n<unspec>\r\n%&\r\n");
    EXPECT_EQ(file("schematic.nx"), kFreshDefaults);
    EXPECT_TRUE(library_files().empty());
    EXPECT_FALSE(exists("bku1.tmp"));
    EXPECT_FALSE(exists("NXTPRG.BAT"));
    EXPECT_FALSE(exists("velmar.nx"));
}

TEST_F(SchematicRun, TheBackupJournalIsDeletedAtANormalEnd) {
    auto r = run(kBackupYes + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("bku1.tmp"));
    EXPECT_EQ(file("schematic.nx"), kFreshDefaults);
}

TEST_F(SchematicRun, QuitOnTheBackupFormHandsOverWithoutDefaults) {
    auto r = run(kBackupQuit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\n<unspec>\r\n%&\r\n");
    EXPECT_FALSE(exists("schematic.nx"));
}

TEST_F(SchematicRun, TheHandOverFileNamesTheDesignAndTheInstanceNamesTheFiles) {
    write_file(dir_.file("def7.tmp"), "%DESIGN\r\nCOUNTER\r\n%&\r\n");
    auto r = run(kBackupNo + kExit, {"", "7"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("def7.tmp"), "%DESIGN\r\nCOUNTER\r\n%&\r\n");
    EXPECT_EQ(file("counter.nx"), kFreshDefaults);
    EXPECT_FALSE(exists("def1.tmp"));
}

TEST_F(SchematicRun, DefaultsFileRoundTrip) {
    const std::string values = "DEFAULT VALUES 4\r\n0 1 1 0 1 2 1 2 3 4\r\nNET\r\nU\r\n3, 4\r\n";
    write_file(dir_.file("schematic.nx"), values);
    auto r = run(kBackupNo + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("schematic.nx"), values);
}

TEST_F(SchematicRun, RefusedDefaultsFilesAreReplacedByTheValuesInForce) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string written;
    };
    const Case cases[] = {
        {"version 3", "DEFAULT VALUES 3\r\n0 1 1 0 1 2 1 2 3 4\r\nNET\r\nU\r\n3, 4\r\n", kFreshDefaults},
        {"nine values", "DEFAULT VALUES 4\r\n0 1 1 0 1 2 1 2 3\r\nNET\r\nU\r\n3, 4\r\n", kFreshDefaults},
        {"bad values and prefixes", "DEFAULT VALUES 4\r\n5 0 1 0 1 7 1 2 99999 4\r\nN T\r\n\r\nx\r\n",
         "DEFAULT VALUES 4\r\n1 0 1 0 1 0 1 2 0 4\r\nC\r\nIC\r\nOFF, 4\r\n"},
    };
    for (const Case& c : cases) {
        write_file(dir_.file("schematic.nx"), c.bytes);
        auto r = run(kBackupNo + kExit);
        EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
        EXPECT_EQ(file("schematic.nx"), c.written) << c.what;
    }
}

TEST_F(SchematicRun, MissingOrBadFormatFileEndsTheStart) {
    struct Case {
        const char* what;
        std::string frm;   // empty: no file
        std::string out;
    };
    std::string tag = std::string(49, ' ') + "FORMAT SPECIFICATION\r\nx\r\n";
    const Case cases[] = {
        {"missing", "", "Loading formats\nTVK028 Can't open missing.frm\n"},
        {"no tag", "FORMAT SPECIFICATION\r\nx\r\nF 4\r\n%\r\n", "Loading formats\nBad format specification file.\n"},
        {"band width 0",
         tag + "F 5\r\n%\r\n%F\r\n#11 0 0 10\r\n1 2 2\r\n10 20 2 0\r\n0\r\n0\r\n0\r\n",
         "Loading formats\nBad format specification file.\n"},
    };
    for (const Case& c : cases) {
        fs::remove(dir_.file("missing.frm"));
        if (!c.frm.empty()) write_file(dir_.file("missing.frm"), c.frm);
        write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\nschematic.frm missing.frm\n%&\n");
        auto r = run(kBackupNo + kExit);
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_FALSE(exists("def1.tmp")) << c.what;
        EXPECT_FALSE(exists("schematic.nx")) << c.what;
    }
}

TEST_F(SchematicRun, ABadFormatChosenLaterIsRefusedAndThePageKeepsItsFormat) {
    std::string frm = std::string(49, ' ') + "FORMAT SPECIFICATION\r\nx\r\nGOOD 6*\r\nBAD 13\r\n%\r\n";
    for (const char* r : {"%GOOD", "#11 0 0 10", "2 2 2", "40 60 4 8", "0", "0", "0"}) frm += std::string(r) + "\r\n";
    for (const char* r : {"%BAD", "#11 0 0 10", "2 2 2", "40 60 4 0", "0", "0", "0"}) frm += std::string(r) + "\r\n";
    write_file(dir_.file("own.frm"), frm);
    write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\nschematic.frm own.frm\n%&\n");
    auto r = run(kBackupNo + kFormat + format_entry(1) + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, kConsole);
    EXPECT_NE(file("cae.err").find("Bad format specification BAD: band width must be positive"), std::string::npos)
        << file("cae.err");
    // Nothing changed: EXIT left without a question and without a library.
    EXPECT_TRUE(library_files().empty());
    EXPECT_EQ(file("schematic.nx"), kFreshDefaults);
}

TEST_F(SchematicRun, AnOverlongDeviceFileArgumentIsRefused) {
    auto r = run(kBackupNo + kExit, {std::string(300, 'd')});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.out.find("Device file name too long."), std::string::npos) << r.out;
    EXPECT_FALSE(exists("def1.tmp"));
}

TEST_F(SchematicRun, FormatThenExitSavesADesignLibraryTheCodecReads) {
    auto r = run(kBackupNo + kFormat + format_entry(1) + kExit + "key Y\ntype demo.sch\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\nDEMO\r\n%&\r\n");
    EXPECT_EQ(file("demo.nx"), kFreshDefaults);
    EXPECT_FALSE(exists("schematic.nx"));
    std::vector<std::string> files = library_files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"demo.lib", "demo.mac", "demo.sch"}));

    LibTypeEntry type;
    LibSchEntry pages;
    ASSERT_NO_FATAL_FAILURE(root_pages("demo", &type, &pages));
    EXPECT_EQ(type.library, "<unspec>");
    ASSERT_EQ(pages.pages.size(), 1u);
    EXPECT_EQ(pages.pages[0].name, "1");
    EXPECT_EQ(pages.pages[0].format, "A4");
    EXPECT_EQ(file("demo.sch").substr(0, 48), "LAST ACCESS: 1991-10-08,13:53:39 schematic 2.2.3");
}

TEST_F(SchematicRun, ThePixelsTheReadmeGivesPickWhatItSays) {
    // Backup NO, FORMAT, the second format, EXIT, YES to saving, a name; then the next run
    // answers the backup question with QUIT.
    std::string script = "pick 761 454\npick 892 516\n" + format_entry(1) + "pick 892 692\npick 271 630\ntype demo\n";
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(exists("demo.sch"));
    auto quit = run("pick 696 115\n");
    EXPECT_EQ(quit.exit_code, 0) << quit.err;
    EXPECT_FALSE(exists("schematic.nx"));
}

TEST_F(SchematicRun, ExitWithoutSavingAModifiedDesign) {
    auto r = run(kBackupNo + kFormat + format_entry(1) + kExit + "key N\nkey Y\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(library_files().empty());
    EXPECT_FALSE(exists("schematic.nx")) << "No update done: no defaults file";
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\n<unspec>\r\n%&\r\n");
}

TEST_F(SchematicRun, ChoosingTheFormatInForceChangesNothing) {
    auto r = run(kBackupNo + kFormat + format_entry(0) + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(library_files().empty());
    EXPECT_EQ(file("schematic.nx"), kFreshDefaults);
}

TEST_F(SchematicRun, AFailedSaveKeepsTheOldFilesAndTheJournalAndGoesBackToTheEditor) {
    // The old library's ".lib" is a directory nobody can replace by a file.
    fs::create_directory(dir_.file("demo.lib"));
    write_file(dir_.file("demo.lib/keep"), "x");
    write_file(dir_.file("demo.sch"), "OLD PAGES\r\n");
    auto r = run(kBackupYes + kFormat + format_entry(1) + kExit + "key Y\ntype demo\nkey Y\n");
    // Back in the editor, the script runs out.
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find("input script ended"), std::string::npos);
    EXPECT_EQ(file("demo.sch"), "OLD PAGES\r\n");
    EXPECT_TRUE(fs::is_directory(dir_.file("demo.lib")));
    EXPECT_TRUE(exists("bku1.tmp"));
    EXPECT_NE(file("cae.err").find("Sorry, can not rename"), std::string::npos) << file("cae.err");
    EXPECT_FALSE(exists("demo.nx"));
}

// A save that failed leaves the design's name as it was: leaving without saving then hands
// over the design that exists (none here), not the name of a library never written.
TEST_F(SchematicRun, LeavingAfterAFailedSaveHandsOverTheDesignAsItWas) {
    auto r = run_after_a_failed_save("key N\nkey Y\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(file("cae.err").find("Sorry, can not rename"), std::string::npos) << file("cae.err");
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\n<unspec>\r\n%&\r\n");
    EXPECT_FALSE(exists("demo.sch"));
}

TEST_F(SchematicRun, ASaveThatFailedCanBeMadeAgain) {
    // The second save goes to another name (asked for at once: the design is still unnamed,
    // DEMO was never written).
    auto r = run_after_a_failed_save("key Y\ntype other\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(exists("other.lib"));
    EXPECT_TRUE(exists("other.sch"));
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\nOTHER\r\n%&\r\n");
}

TEST_F(SchematicRun, RedrawLeavesTheScreenAsItWas) {
    // REDRAW draws the stored segments again; Redraw builds the page again from the design.
    auto r = run(kBackupNo + "snap before.png\n" + kRedraw + "snap after.png\n" + kRegenerate +
                 "snap regenerated.png\n" + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(exists("before.png"));
    EXPECT_EQ(file("after.png"), file("before.png"));
    EXPECT_EQ(file("regenerated.png"), file("before.png"));
    EXPECT_TRUE(library_files().empty()) << "neither changes the design";
}

TEST_F(SchematicRun, WorkingDefaultsFormEditsTheDefaultsThatExitWrites) {
    std::string script = kBackupNo + kWorkingDefaults + defaults_row(0)   // Comp. id. OFF
                         + defaults_row(5) + defaults_row(5)               // Merge YES, QUE
                         + defaults_row(7) + "type I C\ntype U\n"          // Block prefix: a blank, then U
                         + defaults_row(8) + "type 5\ntype 0 5\n"          // Snap grid: one number, then two
                         + kDefaultsOk + kStatusGrid + kExit;
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("schematic.nx"), "DEFAULT VALUES 4\r\n0 1 0 1 0 2 1 0 0 5\r\nC\r\nU\r\nOFF, 5\r\n");
}

// A snap grid beyond 32 bits is asked again, not cut into range (4294967297 once came back
// as a grid of 1).
TEST_F(SchematicRun, SnapGridBeyondThirtyTwoBitsIsAskedAgain) {
    auto r = run(kBackupNo + kWorkingDefaults + defaults_row(8) + "type 4294967297 5\ntype 0 4294967300\ntype 3 4\n" +
                 kDefaultsOk + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("schematic.nx"), "DEFAULT VALUES 4\r\n1 1 0 1 0 0 0 0 3 4\r\nC\r\nIC\r\n3, 4\r\n");
}

TEST_F(SchematicRun, CancelledWorkingDefaultsChangeNothing) {
    auto r = run(kBackupNo + kWorkingDefaults + defaults_row(0) + defaults_row(2) + kDefaultsCancel + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("schematic.nx"), kFreshDefaults);
}

TEST_F(SchematicRun, HelpStripShowsTheInstallationsPage) {
    // The strip beside EXIT, then "<- QUIT ->" of the page list in the help view's corner.
    const double quit_box[4] = {0.84375 - 0.12, 0.59662 - 0.09, 0.84375, 0.59662};
    std::string script = kBackupNo + "snap before.png\n" + pick_in(kMenuWindow, kMenuViewport, 2720, 2165) +
                         "snap help.png\n" + list_entry(quit_box, 10, 2, 12, 0) + "snap after.png\n" + kExit;
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("cae.err")) << file("cae.err");
    EXPECT_EQ(file("schematic.nx"), kFreshDefaults);
    // The page showed while the strip was picked, and the page came back after it: the pick
    // ran no command (EXIT would have ended the run before the QUIT pick).
    ASSERT_TRUE(exists("help.png"));
    EXPECT_NE(file("help.png"), file("before.png"));
    EXPECT_EQ(file("after.png"), file("before.png"));
}

// ---- Fetching a saved design ----------------------------------------------------------------

class SchematicFetchRun : public SchematicRun {
protected:
    void SetUp() override {
        SchematicRun::SetUp();
        ASSERT_TRUE(write_demo(dir_));
        for (int k = 0; k < LIB_FILES; ++k) saved_[k] = file(schtest::design_file("DEMO", k));
    }
    // Every file of the design library is as saved; no temporary file is left.
    void expect_library_unchanged() {
        for (int k = 0; k < LIB_FILES; ++k)
            EXPECT_EQ(file(schtest::design_file("DEMO", k)), saved_[k]) << lib_extensions[k];
        for (const auto& e : fs::directory_iterator(dir_.path()))
            EXPECT_NE(e.path().filename().string().rfind("~", 0), 0u) << e.path();
    }
    // FETCH DESIGN, the design picked from the list, its first page chosen.
    const std::string fetch_demo = kFetchDemo;
    std::string saved_[LIB_FILES];
};

TEST_F(SchematicFetchRun, FetchThenExitWithoutChangesWritesNoLibraryFile) {
    std::vector<std::pair<std::string, fs::file_time_type>> times;
    for (int k = 0; k < LIB_FILES; ++k) {
        std::string name = dir_.file(schtest::design_file("DEMO", k));
        if (fs::exists(name)) times.push_back({name, fs::last_write_time(name)});
    }
    ASSERT_EQ(times.size(), 8u);   // every file but the ".cif" (caestd gives no such entries)
    auto r = run(kBackupNo + fetch_demo + "snap fetched.png\n" + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    expect_library_unchanged();
    for (auto& [name, time] : times) EXPECT_EQ(fs::last_write_time(name), time) << name;
    EXPECT_FALSE(exists("cae.err")) << file("cae.err");
    // The session took the design's name.
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
    EXPECT_EQ(file("demo.nx"), kFreshDefaults);
    // The page was drawn: the fetched screen differs from an empty page's.
    auto empty = run(kBackupNo + "snap empty.png\n" + kExit);
    ASSERT_TRUE(exists("fetched.png"));
    EXPECT_NE(file("fetched.png"), file("empty.png"));
}

TEST_F(SchematicFetchRun, TheDesignOfTheHandOverFileIsOfferedFirst) {
    write_file(dir_.file("def1.tmp"), "%DESIGN\r\nDEMO\r\n%&\r\n");
    auto r = run(kBackupNo + kFetch + "key Y\n" + page_entry(3, 1) + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    expect_library_unchanged();
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
}

TEST_F(SchematicFetchRun, LockedFetchThenSaveGivesTheSameFiles) {
    // The files are dated back, so that the save shows in their times.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    std::vector<std::string> names;
    for (int k = 0; k < LIB_FILES; ++k) {
        std::string name = dir_.file(schtest::design_file("DEMO", k));
        if (!fs::exists(name)) continue;
        fs::last_write_time(name, old_time);
        names.push_back(name);
    }
    ASSERT_EQ(names.size(), 8u);
    // LOCK marks the fetched design modified: EXIT asks to save, under its own name.
    const std::string script = kBackupNo + kStatusLibraries + fetch_demo + kExit + "key Y\nkey Y\nkey Y\n";
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Showing the first page routes the connections saved unrouted there (D0, D1 and IN): its
    // page entry changes and so do the record numbers in the ".lib" that lie behind it; every
    // other file is as saved.
    std::string first[LIB_FILES];
    for (int k = 0; k < LIB_FILES; ++k) {
        first[k] = file(schtest::design_file("DEMO", k));
        if (k != LIB_LIB && k != LIB_SCH) {
            EXPECT_EQ(first[k], saved_[k]) << lib_extensions[k];
        }
    }
    EXPECT_NE(first[LIB_SCH], saved_[LIB_SCH]);
    LibTypeEntry type;
    LibSchEntry pages;
    ASSERT_NO_FATAL_FAILURE(root_pages("demo", &type, &pages));
    ASSERT_FALSE(pages.pages.empty());
    for (const LibConnectionRecord& c : pages.pages[0].connections) {
        if (c.signal == "IN") {
            // Solid wires.
            EXPECT_EQ(c.flags & 7, 0);
            ASSERT_FALSE(c.legs.empty());
            EXPECT_EQ(c.legs[0].byte & 15, 1);
        } else if (c.signal == "D0" || c.signal == "D1") {
            // Bus members: a stub to the pin no breakout of the bus reaches.
            EXPECT_EQ(c.flags & 7, 0) << c.signal;
            ASSERT_EQ(c.legs.size(), 1u) << c.signal;
            EXPECT_EQ(c.legs[0].state & 7, 5) << c.signal;
            EXPECT_TRUE(c.legs[0].has_pin) << c.signal;
        }
    }
    // Fetched and saved again, locked, from a fresh start (no hand-over or defaults file of the
    // first run), the design is written as it was read.
    for (int k = 0; k < LIB_FILES; ++k) saved_[k] = first[k];
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        std::string ext = e.path().extension().string();
        if (ext == ".tmp" || ext == ".nx") fs::remove(e.path());
    }
    r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Every file was written anew, with the same bytes.
    for (const std::string& name : names) EXPECT_NE(fs::last_write_time(name), old_time) << name;
    expect_library_unchanged();
    // The design's own macro comes from the (locked) design library.
    EXPECT_NE(log().find("\nTVK015 WARNING BLOCK taken from design library\n"), std::string::npos) << log();
}

// A fetched design saved under a new name takes it only once its library is written: after a
// save that failed, leaving without saving hands over the fetched design and writes no
// defaults; a save that succeeds hands over the new name and writes its defaults file.
TEST_F(SchematicFetchRun, ADesignSavedUnderANewNameTakesItOnlyOnceItsLibraryIsWritten) {
    // LOCK marks the fetched design modified; EXIT declines DEMO and types OTHER.
    const std::string save_as_other = kBackupNo + kStatusLibraries + fetch_demo + kExit + "key Y\nkey N\ntype other\n";
    fs::create_directory(dir_.file("other.lib"));
    write_file(dir_.file("other.lib/keep"), "x");
    // The supersede question answered YES, the save fails; the close box runs EXIT, answered
    // NO, then YES to "Are you sure?".
    auto r = run(save_as_other + "key Y\nclose\nkey N\nkey Y\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_NE(log().find("Sorry, can not rename"), std::string::npos) << log();
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
    for (const char* unwritten : {"other.sch", "other.nx", "demo.nx"}) EXPECT_FALSE(exists(unwritten)) << unwritten;
    // DEMO's files are as saved (the save's temporary files stay where the rename failed).
    for (int k = 0; k < LIB_FILES; ++k)
        EXPECT_EQ(file(schtest::design_file("DEMO", k)), saved_[k]) << lib_extensions[k];

    fs::remove_all(dir_.file("other.lib"));
    fs::remove(dir_.file("def1.tmp"));
    fs::remove(dir_.file("cae.err"));
    r = run(save_as_other);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\nOTHER\r\n%&\r\n");
    for (const char* written : {"other.lib", "other.sch", "other.nx"}) EXPECT_TRUE(exists(written)) << written;
    EXPECT_FALSE(exists("demo.nx"));
    for (int k = 0; k < LIB_FILES; ++k)
        EXPECT_EQ(file(schtest::design_file("DEMO", k)), saved_[k]) << lib_extensions[k];
}

TEST_F(SchematicFetchRun, ABrokenLibraryGivesItsMessagesInOrder) {
    {
        std::string cwd = fs::current_path().string();
        fs::current_path(dir_.path());
        schtest::rewrite_library_file("DEMO", LIB_MAC, [](const std::string&, LibRecords& records) {
            schtest::change_entry<LibMacEntry>(records, lib_decode_macro, lib_encode_macro, [](LibMacEntry& m) {
                if (!m.components.empty() && m.components[0].identity == "IC1") m.components[3].type_name = "NOSUCH";
            });
            return true;
        });
        fs::current_path(cwd);
    }
    auto r = run(kBackupNo + fetch_demo + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string text = log();
    const char* expected[] = {
        "\nTVK032 No match for: J1, type = NOSUCH, Source = caestd\n",
        "\nTVK033 Signal: DBUS. Connection to J1, part = 1 removed\n",
        "\nTVK033 Signal: D0. Connection to J1, part = 1 removed\n",
        "\nTVK033 Signal: D1. Connection to J1, part = 1 removed\n",
        "\nTVK033 Signal: GND. Connection to J1, part = 1 removed\n",
    };
    size_t at = 0;
    for (const char* m : expected) {
        size_t found = text.find(m, at);
        ASSERT_NE(found, std::string::npos) << m << " in\n" << text;
        at = found + 1;
    }
}

TEST_F(SchematicFetchRun, ADirectoryWithoutDesignsAsksForTheName) {
    for (int k = 0; k < LIB_FILES; ++k) fs::remove(dir_.file(schtest::design_file("DEMO", k)));
    auto r = run(kBackupNo + kFetch + "type nothing\n" + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(log().find("\nnothing.lib not found.\n"), std::string::npos) << log();
    // Nothing was fetched: the session stays unnamed.
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\n<unspec>\r\n%&\r\n");
}

}  // namespace

namespace {

// The grid positions (row, column) of a decoded page's placements, sorted.
std::vector<std::pair<int, int>> placed(const LibPageRecord& page) {
    std::vector<std::pair<int, int>> out;
    for (const LibPlacementRecord& p : page.placements) out.push_back({p.grid_x, p.grid_y});
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(SchematicFetchRun, EraseAPartAndAddAPageThenSave) {
    // COMPONENT Erase on R1 (RESISTOR at row 40, column 30), then PAGE New "3", then EXIT with
    // the design saved under its own name.
    const std::string script = kBackupNo + fetch_demo + menu(2000) + menu(1300) + schtest::demo_page_pick(40.4, 31) +
                               menu(1750) + menu(1400) + "type 3\n" + kExit + "key Y\nkey Y\nkey Y\n";
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    LibTypeEntry type;
    LibSchEntry pages;
    ASSERT_NO_FATAL_FAILURE(root_pages("demo", &type, &pages));
    ASSERT_EQ(pages.pages.size(), 3u);
    EXPECT_EQ(pages.pages[0].name, "1");
    EXPECT_EQ(pages.pages[1].name, "2");
    EXPECT_EQ(pages.pages[2].name, "3");
    // Page 1 keeps IC1's two parts at (10, 20) and (20, 20), J1 at (10, 60) and U1 at
    // (50, 50); R1 at (40, 30) is gone. Page 3 is empty.
    EXPECT_EQ(placed(pages.pages[0]), (std::vector<std::pair<int, int>>{{10, 20}, {10, 60}, {20, 20}, {50, 50}}));
    EXPECT_TRUE(pages.pages[2].placements.empty());
    EXPECT_TRUE(pages.pages[2].connections.empty());
    // OUT keeps U1's pin, GND J1's: one pin each, so their page-1 connections stay without a
    // route to R1; RESISTOR, used by R1 alone, leaves the library.
    LibImage lib;
    ASSERT_EQ(lib_load_image(dir_.file("demo.lib").c_str(), lib), 1);
    EXPECT_LT(lib_find_entry(lib, "RESISTOR"), 1);
    EXPECT_GT(lib_find_entry(lib, "74LS00"), 0);
}

namespace {


// A pin of a saved signal as "IDENTITY/part pin".
std::string pin_name(const LibMacEntry& m, const LibPinRef& p) {
    std::string owner = p.component > 0 && p.component <= static_cast<int>(m.components.size())
                            ? m.components[p.component - 1].identity
                            : "?";
    return owner + "/" + std::to_string(p.part) + " " + std::to_string(p.pin);
}

// The pins of each saved signal of the root level, sorted, by signal name.
std::map<std::string, std::vector<std::string>> saved_signals(const std::string& dir, const LibTypeEntry& type) {
    std::map<std::string, std::vector<std::string>> out;
    LibImage mac;
    EXPECT_EQ(lib_load_image((dir + "/demo.mac").c_str(), mac), 1);
    const LibKeyRecord& key = type.keys[LIB_MAC];
    LibDecoder d;
    LibMacEntry m;
    EXPECT_TRUE(lib_entry_decoder(mac, key.record, key.key, d));
    EXPECT_TRUE(lib_decode_macro(d, m)) << d.error;
    for (const LibMacSignal& s : m.signals) {
        std::vector<std::string>& pins = out[s.name];
        for (const LibPinRef& p : s.pins) pins.push_back(pin_name(m, p));
        std::sort(pins.begin(), pins.end());
    }
    return out;
}

const LibConnectionRecord* connection_of(const LibPageRecord& page, const std::string& name) {
    for (const LibConnectionRecord& c : page.connections)
        if (c.signal == name) return &c;
    return nullptr;
}

// True when some leg of the connection has a point at (row, column).
bool touches(const LibConnectionRecord& c, double row, double column) {
    for (const LibRouteLegRecord& leg : c.legs)
        for (size_t i = 0; i + 1 < leg.xy.size(); i += 2)
            if (std::fabs(leg.xy[i] - row) < 0.01 && std::fabs(leg.xy[i + 1] - column) < 0.01) return true;
    return false;
}

}  // namespace

TEST_F(SchematicFetchRun, MakeDisconnectAndMergeThenSave) {
    // CONNECTION Make: IC1/1's input 2 (its pin line from (11.5, 20) to (11.5, 19)) and IC1/2's
    // output 6 (turned by 90 degrees: from (22, 19) to (23, 19)), the proposal "C1" taken.
    // Disconnect-1: IC1/1's input 1 (line (10.5, 20) - (10.5, 19)) leaves IN. Merge: C1
    // (typed) into OUT (typed). Then EXIT with the design saved.
    const std::string script = kBackupNo + fetch_demo + kConnection + menu(1325) + schtest::demo_page_pick(11.5, 19) +
                               schtest::demo_page_pick(22.5, 19) + kAnswerArea + "key Y\n" + menu(1275) +
                               schtest::demo_page_pick(10.5, 19) + menu(1325, 2875) + kAnswerArea + "type OUT\n" +
                               kAnswerArea + "type C1\n" + kExit + "key Y\nkey Y\nkey Y\n";
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    LibTypeEntry type;
    LibSchEntry pages;
    ASSERT_NO_FATAL_FAILURE(root_pages("demo", &type, &pages));
    auto signals = saved_signals(dir_.path(), type);
    EXPECT_EQ(signals.count("C1"), 0u);
    // OUT: U1's OUT, R1's two ends of pin 1, and the two gate pins C1 brought.
    EXPECT_EQ(signals["OUT"], (std::vector<std::string>{"IC1/1 -2", "IC1/2 6", "R1/1 -1", "R1/1 1", "U1/1 1"}));
    EXPECT_EQ(signals["IN"], (std::vector<std::string>{"U1/1 -1"}));
    ASSERT_FALSE(pages.pages.empty());
    const LibPageRecord& page1 = pages.pages[0];
    EXPECT_EQ(connection_of(page1, "C1"), nullptr);
    const LibConnectionRecord* out = connection_of(page1, "OUT");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->flags & 7, 0);
    // The route reaches every pin end of OUT: U1 (51, 54), R1 (40.5, 29), the gates (11.5, 19)
    // and (23, 19).
    for (auto [row, column] : {std::pair{51.0, 54.0}, {40.5, 29.0}, {11.5, 19.0}, {23.0, 19.0}})
        EXPECT_TRUE(touches(*out, row, column)) << row << " " << column;
    const LibConnectionRecord* in = connection_of(page1, "IN");
    EXPECT_TRUE(!in || !touches(*in, 10.5, 19));
}

TEST_F(SchematicFetchRun, MakeABusThenSaveFetchAndSaveTheSameFiles) {
    // BUS Make: IN picked at U1's input (51, 49), OUT at U1's output (51, 54); the answer area
    // ends the picks, the "Bus signals: " line is left empty and the bus named ABUS.
    const std::string kBus = menu(1900);
    const std::string script = kBackupNo + fetch_demo + kBus + menu(1400) + schtest::demo_page_pick(51, 49) +
                               schtest::demo_page_pick(51, 54) + kAnswerArea + "key ENTER\n" + "type ABUS\n" + kExit +
                               "key Y\nkey Y\nkey Y\n";
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    LibTypeEntry type;
    LibSchEntry pages;
    ASSERT_NO_FATAL_FAILURE(root_pages("demo", &type, &pages));
    auto signals = saved_signals(dir_.path(), type);
    // The bus lists the members' pins: IN's two and OUT's three.
    EXPECT_EQ(signals["ABUS"].size(), 5u);
    ASSERT_FALSE(pages.pages.empty());
    const LibConnectionRecord* bus = connection_of(pages.pages[0], "ABUS");
    ASSERT_NE(bus, nullptr);
    int breakouts = 0;
    for (const LibRouteLegRecord& leg : bus->legs) {
        if ((leg.state & 7) != 4 && (leg.state & 7) != 5) continue;
        ++breakouts;
        // A stub's shape: 0x440 (0x460 toward smaller columns) with or without the slant bit.
        const int shape = leg.state & ~0x2000 & ~7;
        EXPECT_EQ(shape, (leg.state & 7) == 4 ? 0x460 : 0x440) << std::hex << leg.state;
        EXPECT_TRUE(leg.has_pin);
    }
    EXPECT_EQ(breakouts, 5);
    for (const char* member : {"IN", "OUT"}) {
        const LibConnectionRecord* own = connection_of(pages.pages[0], member);
        EXPECT_TRUE(!own || own->legs.empty()) << member;
    }
    // Fetched again and saved (LOCK marks it modified): every file written anew, with the same
    // bytes. The files are dated back so that the save shows in their times.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    std::vector<std::string> names;
    for (int k = 0; k < LIB_FILES; ++k) {
        saved_[k] = file(schtest::design_file("DEMO", k));
        std::string name = dir_.file(schtest::design_file("DEMO", k));
        if (!fs::exists(name)) continue;
        fs::last_write_time(name, old_time);
        names.push_back(name);
    }
    ASSERT_EQ(names.size(), 8u);
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        std::string ext = e.path().extension().string();
        if (ext == ".tmp" || ext == ".nx") fs::remove(e.path());
    }
    r = run(kBackupNo + kStatusLibraries + fetch_demo + kExit + "key Y\nkey Y\nkey Y\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& name : names) EXPECT_NE(fs::last_write_time(name), old_time) << name;
    expect_library_unchanged();
}

TEST_F(SchematicFetchRun, MoveAPartThenSave) {
    // COMPONENT Move: R1 (at row 40, column 30) to row 60, column 80; then EXIT with the design
    // saved.
    const std::string script = kBackupNo + fetch_demo + menu(2000) + menu(1250) + schtest::demo_page_pick(40.4, 31) +
                               schtest::demo_page_pick(60, 80) + kExit +
                               "key Y\nkey Y\nkey Y\n";
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    LibTypeEntry type;
    LibSchEntry pages;
    ASSERT_NO_FATAL_FAILURE(root_pages("demo", &type, &pages));
    ASSERT_FALSE(pages.pages.empty());
    const LibPageRecord& page1 = pages.pages[0];
    EXPECT_EQ(placed(page1), (std::vector<std::pair<int, int>>{{10, 20}, {10, 60}, {20, 20}, {50, 50}, {60, 80}}));
    // R1's pin 1 ends half a row below and a column left of its position: (60.5, 79). OUT is
    // routed anew from U1's OUT (51, 54) to it; nothing is left at the old end (40.5, 29).
    const LibConnectionRecord* out = connection_of(page1, "OUT");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->flags & 7, 0);
    EXPECT_TRUE(touches(*out, 60.5, 79));
    EXPECT_TRUE(touches(*out, 51, 54));
    EXPECT_FALSE(touches(*out, 40.5, 29));
    // The signals keep their pins.
    auto signals = saved_signals(dir_.path(), type);
    EXPECT_EQ(signals["OUT"], (std::vector<std::string>{"R1/1 -1", "R1/1 1", "U1/1 1"}));
}

namespace {

// True when every pair of neighbouring points of the connection's legs lies on one row or one
// column: the router draws only horizontal and vertical lines, apart from the half-cell step
// from a pin end on a cell corner to the cell's centre.
bool orthogonal(const LibConnectionRecord& c) {
    for (const LibRouteLegRecord& leg : c.legs)
        for (size_t i = 0; i + 3 < leg.xy.size(); i += 2)
            if (std::fabs(leg.xy[i] - leg.xy[i + 2]) > 0.01 && std::fabs(leg.xy[i + 1] - leg.xy[i + 3]) > 0.01 &&
                (std::fabs(leg.xy[i] - leg.xy[i + 2]) > 0.51 || std::fabs(leg.xy[i + 1] - leg.xy[i + 3]) > 0.51))
                return false;
    return true;
}

}  // namespace

TEST_F(SchematicFetchRun, MoveAPartThenReRouteAllThenSave) {
    // COMPONENT Move of R1 to row 60, column 80 as above, then CONNECTION -ALL answered yes:
    // OUT is routed anew between the same two pin ends, U1's OUT (51, 54) and R1's pin 1
    // (60.5, 79), with horizontal and vertical lines only, and nothing at the old end.
    const std::string script = kBackupNo + fetch_demo + menu(2000) + menu(1250) + schtest::demo_page_pick(40.4, 31) +
                               schtest::demo_page_pick(60, 80) + kConnection + menu(1200, 3075) + "key Y\n" + kExit +
                               "key Y\nkey Y\nkey Y\n";
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    LibTypeEntry type;
    LibSchEntry pages;
    ASSERT_NO_FATAL_FAILURE(root_pages("demo", &type, &pages));
    ASSERT_FALSE(pages.pages.empty());
    const LibPageRecord& page1 = pages.pages[0];
    EXPECT_EQ(placed(page1), (std::vector<std::pair<int, int>>{{10, 20}, {10, 60}, {20, 20}, {50, 50}, {60, 80}}));
    const LibConnectionRecord* out = connection_of(page1, "OUT");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->flags & 7, 0);
    EXPECT_TRUE(touches(*out, 60.5, 79));
    EXPECT_TRUE(touches(*out, 51, 54));
    EXPECT_FALSE(touches(*out, 40.5, 29));
    EXPECT_TRUE(orthogonal(*out));
    for (const LibRouteLegRecord& leg : out->legs) EXPECT_NE(leg.byte & 15, 3) << "a dotted leg";
    // Every connection of the page keeps horizontal and vertical lines; the bus members D0 and
    // D1 are drawn through DBUS and have no wires of their own (stubs only).
    for (const LibConnectionRecord& c : page1.connections) EXPECT_TRUE(orthogonal(c)) << c.signal;
    for (const char* member : {"D0", "D1"}) {
        const LibConnectionRecord* c = connection_of(page1, member);
        if (!c) continue;
        for (const LibRouteLegRecord& leg : c->legs) EXPECT_TRUE((leg.state & 7) == 4 || (leg.state & 7) == 5) << member;
    }
    auto signals = saved_signals(dir_.path(), type);
    EXPECT_EQ(signals["OUT"], (std::vector<std::string>{"R1/1 -1", "R1/1 1", "U1/1 1"}));
}

// ---- The macro hierarchy -------------------------------------------------------------------

namespace {

const std::string kMacro = menu(1800);
const std::string kMacroCreate = menu(1400);
const std::string kMacroDefineEverything = menu(1300);
const std::string kMacroInspect = menu(1200);
const std::string kMacroUp = menu(1200, 3027);
const std::string kMacroTop = menu(1200, 2750 + 14 * 25.181816);

// COMPONENT Define of a typed type with the proposed identity, dropped at a page point. A type
// of several func parts lines them up at the right edge of the A3 page (80 rows, 116 columns):
// the first stands at row 70, column 111, where it is picked before it is dropped.
std::string define_typed(const std::string& type, double row, double column, bool lined_up = false) {
    return kComponent + kDefine + kAnswerArea + "type " + type + "\nkey Y\n" +
           (lined_up ? schtest::demo_page_pick(71, 112) : std::string()) + schtest::demo_page_pick(row, column);
}

// The names of the types in a saved ".lib", sorted.
std::vector<std::string> saved_types(const std::string& dir) {
    LibImage lib;
    EXPECT_EQ(lib_load_image((dir + "/demo.lib").c_str(), lib), 1);
    std::vector<std::string> out;
    for (const char* n : {"74LS00", "74LS04", "74LS74", "BLOCK", "CONN4", "MAC1", "RESISTOR", "TOPMAC"})
        if (lib_find_entry(lib, n) > 0) out.push_back(n);
    return out;
}

}  // namespace

TEST_F(SchematicFetchRun, UpAtTheRootSaysSoAndTheDesignStaysAsItWas) {
    auto r = run(kBackupNo + fetch_demo + kMacro + kMacroUp + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Nothing changed: EXIT does not save.
    expect_library_unchanged();
}

TEST_F(SchematicFetchRun, MacrosAreMadeInspectedFilledAndTheRootDefinedThenSavedAndReadBackAsTheyWere) {
    // MACRO Create new MAC1, Inspect it by name, Define a 74LS04 inside, Top, place MAC1 on the
    // root page, Define everything as TOPMAC, EXIT with the design saved.
    const std::string script = kBackupNo + kStatusLibraries + fetch_demo + kMacro + kMacroCreate + "type MAC1\n" +
                               kMacro + kMacroInspect + kAnswerArea + "type MAC1\n" + define_typed("74LS04", 30, 40, true) +
                               kMacro + kMacroTop + define_typed("MAC1", 60, 80) + kMacro + kMacroDefineEverything +
                               "type TOPMAC\n" + kExit + "key Y\nkey Y\nkey Y\n";
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(saved_types(dir_.path()),
              (std::vector<std::string>{"74LS00", "74LS04", "74LS74", "BLOCK", "CONN4", "MAC1", "RESISTOR", "TOPMAC"}));
    // The root holds one instance of TOPMAC on its one page.
    LibTypeEntry type;
    LibSchEntry pages;
    ASSERT_NO_FATAL_FAILURE(root_pages("demo", &type, &pages));
    ASSERT_EQ(pages.pages.size(), 1u);
    ASSERT_EQ(pages.pages[0].placements.size(), 1u);
    EXPECT_EQ(pages.pages[0].placements[0].grid_x, 40);
    EXPECT_EQ(pages.pages[0].placements[0].grid_y, 58);
    // MAC1 holds the 74LS04 defined inside it.
    LibImage lib, mac;
    ASSERT_EQ(lib_load_image(dir_.file("demo.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image(dir_.file("demo.mac").c_str(), mac), 1);
    LibDecoder d;
    LibTypeEntry mac1;
    ASSERT_TRUE(lib_entry_decoder(lib, lib_find_entry(lib, "MAC1"), "MAC1", d));
    ASSERT_TRUE(lib_decode_type(d, mac1)) << d.error;
    LibDecoder m;
    LibMacEntry inside;
    ASSERT_TRUE(lib_entry_decoder(mac, mac1.keys[LIB_MAC].record, mac1.keys[LIB_MAC].key, m));
    ASSERT_TRUE(lib_decode_macro(m, inside)) << m.error;
    ASSERT_EQ(inside.components.size(), 1u);
    EXPECT_EQ(inside.components[0].type_name, "74LS04");

    // Fetched (locked) and saved again from a fresh start: the same bytes.
    for (int k = 0; k < LIB_FILES; ++k) saved_[k] = file(schtest::design_file("DEMO", k));
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        std::string ext = e.path().extension().string();
        if (ext == ".tmp" || ext == ".nx") fs::remove(e.path());
    }
    r = run(kBackupNo + kStatusLibraries + kFetch + design_entry(3, 2) + kExit + "key Y\nkey Y\nkey Y\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    expect_library_unchanged();
}

// A connector's special-data name (CONN4's EDGE) only names its model: COMPONENT Define asks
// it for no values, so it is placed without a warning about special data it does not have.
TEST_F(SchematicFetchRun, ATypeWithoutSpecialDataIsDefinedWithoutAWarning) {
    auto r = run(kBackupNo + fetch_demo + define_typed("CONN4", 60, 80) + kExit + "key Y\nkey Y\nkey Y\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("cae.err")) << file("cae.err");
    LibImage lib, mac;
    ASSERT_EQ(lib_load_image(dir_.file("demo.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image(dir_.file("demo.mac").c_str(), mac), 1);
    LibDecoder d;
    LibTypeEntry root;
    ASSERT_TRUE(lib_entry_decoder(lib, lib_find_entry(lib, LIB_ROOT_TYPE), LIB_ROOT_TYPE, d) && lib_decode_type(d, root));
    LibMacEntry level;
    ASSERT_TRUE(lib_entry_decoder(mac, root.keys[LIB_MAC].record, root.keys[LIB_MAC].key, d) && lib_decode_macro(d, level))
        << d.error;
    int connectors = 0;
    for (const auto& c : level.components) connectors += c.type_name == "CONN4";
    EXPECT_EQ(connectors, 2);   // the demo's J1 and the one defined
}

namespace {

// A record of a dumped page that the disk refuses no longer ends the editor: the page not
// written is told on the screen, its record-file message is logged, the next page is dumped
// and EXIT ends the program as usual. (Nothing before the dump writes a file, so the
// third write is a record of the first page.)
TEST_F(SchematicFetchRun, APageDumpThatCannotBeWrittenIsToldAndTheEditorGoesOn) {
    const std::string kInputOutput = menu(1500);
    const std::string kDumpAll = menu(1350);
    auto r = run(kBackupNo + fetch_demo + kInputOutput + kDumpAll + "key Y\n" + kExit, {},
                 {{"CAE_WRITE_FAIL_AFTER", "3"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("injected write failure"), std::string::npos) << r.err;
    const std::string dialogue = file("dialogue.log");
    EXPECT_NE(dialogue.find("\nCan't write p1.mf"), std::string::npos) << dialogue;
    EXPECT_NE(log().find("CXE006 - Can't write complete record for p1.mf"), std::string::npos) << log();
    // The second page was dumped whole after the first failed: its last record ends the picture.
    const std::string p2 = file("p2.mf");
    ASSERT_FALSE(p2.empty());
    EXPECT_EQ(p2.substr(0, 4), "GKSM");
    EXPECT_EQ(p2.substr(p2.size() - 8), "GKSM 0\r\n");
}

// Dump all pages of the fetched design, then the laser plotter prints page 1: the picture is
// found whole (its sheet record), and scaled to the A3 paper of 420 mm over the page window's
// 120 columns (-2 to 118): the leftmost ink, the sheet's dotted frame at column 0, lies
// 2 / 120 x 420 = 7 mm from the picture's left edge.
TEST_F(SchematicFetchRun, DumpAllPagesThenTheLaserPlotterPrintsThePage) {
    const std::string kInputOutput = menu(1500);
    const std::string kDumpAll = menu(1350);
    auto r = run(kBackupNo + fetch_demo + kInputOutput + kDumpAll + "key Y\n" + kExit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(exists("p1.mf"));
    ASSERT_TRUE(exists("p2.mf"));
    // The printer port's file "lpt1.prn" receives the page.
    testutil::RunOptions plotter;
    plotter.input = "\np1.mf\nquit\n";
    plotter.unset_env = {"CAE_PORT_LPT1"};
    plotter.env = {{"CAE_CLOCK", testutil::kFixedClock}};
    plotter.cwd = dir_.path();
    auto plot = testutil::run_program("laserplot", {}, plotter);
    ASSERT_EQ(plot.exit_code, 0) << plot.out;
    EXPECT_EQ(plot.out.find("GKSM 500"), std::string::npos) << plot.out;
    std::vector<PclPage> pages;
    std::string why;
    const std::string printed = file("lpt1.prn");
    ASSERT_TRUE(pcl_decode(reinterpret_cast<const uint8_t*>(printed.data()), printed.size(), &pages, &why)) << why;
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_GT(pages[0].dpi, 0);
    const PclPage& p = pages[0];
    long left = -1;
    for (size_t row = 0; row < p.rows.size(); ++row)
        for (size_t x = 0; x < p.width_bytes() * 8; ++x)
            if (p.bit(row, x) && (left < 0 || static_cast<long>(x) < left)) left = static_cast<long>(x);
    ASSERT_GE(left, 0);
    EXPECT_NEAR(left * 25.4 / p.dpi, 7.0, 0.5);
}

}  // namespace
