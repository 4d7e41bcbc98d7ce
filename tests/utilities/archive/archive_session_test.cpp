// archive sessions: the installed program run in a scratch directory with its answers on
// stdin, the archive compared byte for byte with hand-worked archives and the retrieved
// files with the files that were stored.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

using testutil::fixture;
using testutil::read_file;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::TempDir;
using testutil::write_file;

namespace {

// These are the opening lines the program prints before it asks for the design name; several tests
// expect the output to begin with them.
const char* const BANNER = "archive 2.2.3\n\n\n";
// CAE_CLOCK fixes the program's clock, so the stamps in archives and listings are these values;
// CLOCK_2 is used for the second version and for later runs.
const char* const CLOCK_1 = testutil::kFixedClock;
const char* const CLOCK_2 = "1991-10-09,08:00:00";
// The prompt for further files, repeated after each one until a blank answer.
const char* const FURTHER =
    "Other files you want to store within this design, if none <CR>:  : ";
const char* const DESIGN_COMMENTS = "Comments for this design (end with '$'):\n";
const char* const VERSION_COMMENTS = "Comments for this version (End with '$'):\n";

// The five bytes of the demo board: words 0xFF00, 0x7E41 and 0x0001 packed as "`9!", "@3""
// and "!!"" (see demo-v1.arc).
const std::string DEMO_PCB("\x00\xff\x41\x7e\x01", 5);

// 37 is odd, so i * 37 % 256 takes every byte value once in each run of 256 bytes, and XOR with i
// / 256 changes the later runs. For count 257 the last byte is 0 ^ 1 = 1.
std::string every_byte(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 37 % 256) ^ (i / 256));
    return bytes;
}

// Lines of a text without their ends and trailing blanks.
std::vector<std::string> trimmed_lines(const std::string& text) {
    std::vector<std::string> lines = text_split_lines(text);
    // find_last_not_of gives npos for a line of blanks only, and npos + 1 wraps to 0, so such a
    // line becomes empty.
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

// Each test runs the program in a fresh temporary directory. use_directory can move the runs into
// a subdirectory, while listing still covers the whole temporary tree.
class ArchiveSession : public ::testing::Test {
protected:
    TempDir dir_;
    std::string work_;   // the working directory of the runs

    void SetUp() override { use_directory(dir_.path()); }

    // Every working directory gets the device file and the logical-names file written here. A run
    // whose device file cannot be opened only prints a message, as
    // MissingDeviceFileHandsOverWithoutDialogue shows.
    void use_directory(const std::string& path) {
        work_ = path;
        std::filesystem::create_directories(work_);
        write_file(in("device.ini"), "%TERMINAL\nVGA\n%&\n");
        write_file(in("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\narchive A\n%&\n");
    }
    std::string in(const std::string& name) const { return work_ + "/" + name; }
    std::string file(const std::string& name) const { return read_file(in(name)); }
    bool exists(const std::string& name) const { return testutil::file_exists(in(name)); }
    // Walks the whole temporary tree, not only work_, so a file written outside the working
    // directory also shows; sorting makes two listings comparable.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path()))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs the installed program with a fixed clock, a headless display and CAE_DRIVE_C unset,
    // feeding input on stdin. An exit code of 137 (128 plus signal 9) is taken as the run having
    // been killed at the 30-second timeout.
    RunResult run(const std::string& input, const char* clock = CLOCK_1,
                  const std::vector<std::string>& args = {}) {
        RunOptions options;
        options.cwd = work_;
        options.env = {{"CAE_CLOCK", clock}, {"FG_DISPLAY", "headless"}};
        options.unset_env = {"CAE_DRIVE_C"};
        options.input = input;
        options.timeout_seconds = 30;
        RunResult r = testutil::run_program("archive", args, options);
        EXPECT_NE(r.exit_code, 137) << "archive did not end: " << r.out;
        return r;
    }

    // Version 1's files: the five-byte board, which is stored packed, and a two-line defaults
    // file.
    void demo_version_1() {
        write_file(in("demo.pcb"), DEMO_PCB);
        write_file(in("demo.nx"), "DEFAULT VALUES\r\n1.0\r\n");
    }
    // The files of version 2: a text file whose line is a record mark, a statistics file
    // with LF ends and a further file with trailing blanks, an empty line and no last end.
    void demo_version_2() {
        write_file(in("demo.sti"), "%%%%%\r\n");
        write_file(in("demo.sta"), "Statistics\n");
        write_file(in("notes.txt"), "line one  \r\n\r\nlast");
    }
    // First run answers: design demo, ARC, the default level, V1, two lines of design comments and
    // one line of version comments, each ended by '$', no further files, then EXI. The second run,
    // at CLOCK_2, keeps the default design DEMO handed over in def1.tmp, takes level A, types v2
    // in lower case, ends its comment on a line of its own and stores notes.txt.
    RunResult store_demo_versions() {
        demo_version_1();
        RunResult r = run("demo\nARC\n\nV1\nFirst design\nof the demo$\nfirst$\n\nEXI\n");
        EXPECT_EQ(r.exit_code, 0);
        demo_version_2();
        RunResult r2 = run("\nARC\nA\nv2\nsecond\n$\nnotes.txt\n\nEXI\n", CLOCK_2);
        EXPECT_EQ(r2.exit_code, 0);
        return r2;
    }
};

// ---- Storing ---------------------------------------------------------------------------------

TEST_F(ArchiveSession, FirstVersionMakesTheHandWorkedArchive) {
    demo_version_1();
    RunResult r = run("demo\nARC\n\nV1\nFirst design\nof the demo$\nfirst$\n\nEXI\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("demo.arc"), read_file(fixture("archive/demo-v1.arc")));
    std::string missing;
    // These are the design files looked for, in the order the store reports the missing ones; only
    // pcb and nx exist here.
    for (const char* ext : {"lib", "pin", "par", "sym", "mac", "sch", "sti", "spc", "cif", "dim", "pcs"})
        missing += std::string("Can't find DEMO.") + ext + "\n";
    // Answers are not echoed, so the text that follows a prompt continues on the same line, as in
    // "Level: /Brief/Version:  : ".
    EXPECT_EQ(r.out, std::string(BANNER) + "Design name =  : New\n" + "A>Level: /Brief/" +
                         "Version:  : " + DESIGN_COMMENTS + VERSION_COMMENTS + missing +
                         "Storing: DEMO.pcb (OK)\nStoring: DEMO.nx (OK)\n" +
                         "Can't find DEMO.mac\n" + FURTHER + "A>");
    // EXI hands the design on.
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\nDEMO\r\n%&\r\n");
    // The temporary copy through which the archive is written is gone after a successful store.
    EXPECT_FALSE(exists("demo.tmp"));
}

// V2 is stored second, yet its section comes first in the fixture. The design prompt shows DEMO in
// brackets as the default from def1.tmp, and "Old" because its archive exists; the store on an
// existing archive prints WAIT! after the last further-file prompt.
TEST_F(ArchiveSession, SecondVersionGoesBeforeTheFirst) {
    RunResult r = store_demo_versions();
    EXPECT_EQ(file("demo.arc"), read_file(fixture("archive/demo-v2.arc")));
    EXPECT_NE(r.out.find("Design name =  (DEMO) : Old\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Storing: NOTES.TXT (OK)\n" + std::string(FURTHER) + "WAIT!\nA>"),
              std::string::npos)
        << r.out;
}

// v1 matches the stored V1 despite its case, so the store is refused right after the version id
// and both versions stay unchanged.
TEST_F(ArchiveSession, DuplicateVersionChangesNothing) {
    store_demo_versions();
    RunResult r = run("\nARC\n\nv1\nEXI\n", CLOCK_2);
    EXPECT_NE(r.out.find("Version:  : This version already exists!\nA>"), std::string::npos) << r.out;
    EXPECT_EQ(file("demo.arc"), read_file(fixture("archive/demo-v2.arc")));
}

// Answers in turn: no version id, "a b" with a blank, 61 characters, "%%%%%A", which begins with a
// record mark, then 60 characters, which is taken. The first message lacks a line end, hence
// "givenVersion".
TEST_F(ArchiveSession, VersionIdsWithBlanksOrTooLongAreAskedAgain) {
    demo_version_1();
    std::string id60(60, 'X');
    RunResult r = run("demo\nARC\n\n\na b\n" + id60 + "Y\n%%%%%A\n" + id60 + "\n$\n$\n\nDIR\nEXI\n");
    EXPECT_NE(r.out.find("Version:  : No version id. givenVersion:  : \nIllegal version id!\n"
                         "Version:  : \nIllegal version id!\nVersion:  : \nIllegal version id!\n"
                         "Version:  : Comments"),
              std::string::npos)
        << r.out;
    // DIR lists the 60-character id with the CLOCK_1 stamp, so the whole id was stored.
    EXPECT_NE(r.out.find(id60 + " stored 1991-10-08,13:53:39\n"), std::string::npos) << r.out;
}

// "&&&&& x", "%%%%%" and "$$$$$$" are each refused with the same message and not kept, and
// "$$$$$$" does not end the comments. "end$" ends them while keeping "end"; "$" leaves the version
// without comments, which INS then reports.
TEST_F(ArchiveSession, CommentLinesThatBeginWithARecordMarkAreRefused) {
    demo_version_1();
    RunResult r = run("demo\nARC\n\nV1\n&&&&& x\nkept\n%%%%%\n$$$$$$\nend$\n$\n\nINS\n\nEXI\n");
    std::string refused = "A line may not begin with $$$$$, %%%%% or &&&&&!\n";
    EXPECT_NE(r.out.find(DESIGN_COMMENTS + refused + refused + refused + VERSION_COMMENTS),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Comments for the entire design: \nkept\nend\n\n\nNo comments for version V1\n"),
              std::string::npos)
        << r.out;
}

// The level answer "x" is rejected with the list of valid words, "?" prints the level help page
// and asks again, and "all" is taken in lower case. At level All, demo.xr is stored; the Brief
// store in FirstVersionMakesTheHandWorkedArchive does not look for an xr file.
TEST_F(ArchiveSession, LevelAnswersAndHelp) {
    demo_version_1();
    write_file(in("demo.xr"), "LAST ACCESS: 1991-10-08,13:53:39\r\n");
    RunResult r = run("demo\nARC\nx\n?\nall\nV1\n\n\n\nEXI\n");
    std::string level = read_file(testutil::korvin_dir() + "/doc/archive/arclev.p1");
    ASSERT_FALSE(level.empty());
    EXPECT_NE(r.out.find("A>Level: /Brief/X is not a valid command\nValid commands are: \nAll     Brief\n"
                         "Level: /Brief/" + level + "Level: /Brief/Version:  : "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Storing: DEMO.xr (OK)\n"), std::string::npos) << r.out;
}

// A store that ends before it is done leaves the archive as it was and no temporary file.
TEST_F(ArchiveSession, EndOfInputDuringAStoreLeavesTheArchive) {
    store_demo_versions();
    // Input ends inside the version comments. The program still exits with 0 and writes the
    // hand-over file, but the archive is unchanged and no temporary file is left.
    RunResult r = run("\nARC\n\nV3\nhalf a comment\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("demo.arc"), read_file(fixture("archive/demo-v2.arc")));
    EXPECT_FALSE(exists("demo.tmp"));
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\nDEMO\r\n%&\r\n");
}

// A file is stored once, however its name is typed: DOS names do not differ by case.
TEST_F(ArchiveSession, AFileIsStoredOnceWhateverTheCaseOfItsName) {
    demo_version_1();
    write_file(in("notes.txt"), "note\r\n");
    // demo.nx is already in the version as a design file, and Notes.Txt names the same file as
    // notes.txt. Both repeats are reported and skipped, and further files get upper-case names in
    // their headers.
    RunResult r = run("demo\nARC\n\nV1\n$\n$\ndemo.nx\nnotes.txt\nNotes.Txt\n\nEXI\n");
    EXPECT_NE(r.out.find(std::string(FURTHER) + "DEMO.NX is already stored\n" + FURTHER +
                         "Storing: NOTES.TXT (OK)\n" + FURTHER + "NOTES.TXT is already stored\n" +
                         FURTHER + "A>"),
              std::string::npos)
        << r.out;
    // The board's five bytes are three packed words, as the comment on DEMO_PCB shows; the length
    // 5 drops the zero high byte of the last word.
    EXPECT_EQ(file("demo.arc"),
              "LAST ACCESS: 1991-10-08,13:53:39\r\nV1 1991-10-08,13:53:39\r\n$$$$$\r\n"
              "%%%%%V1\r\n$$$$$\r\n"
              "&&&&& DEMO.pcb B 80 5\r\n 3 `9!@3\"!!\"\r\n"
              "&&&&& DEMO.nx S 80\r\nDEFAULT VALUES\r\n1.0\r\n"
              "&&&&& NOTES.TXT S 80\r\nnote\r\n");
}

// A leftover DEMO.tmp that is a plain file is deleted, and the store goes on to produce the same
// archive as the hand-worked one.
TEST_F(ArchiveSession, LeftoverTemporaryFileIsRemovedOrStopsTheStore) {
    demo_version_1();
    write_file(in("demo.tmp"), "a failed attempt");
    run("demo\nARC\n\nV1\nFirst design\nof the demo$\nfirst$\n\nEXI\n");
    EXPECT_EQ(file("demo.arc"), read_file(fixture("archive/demo-v1.arc")));
    EXPECT_FALSE(exists("demo.tmp"));

    // A temporary copy that cannot be deleted stops the store before anything is asked.
    std::filesystem::create_directories(in("demo.tmp/keep"));
    RunResult r = run("\nARC\n\nV2\nEXI\n");
    // The refusal follows the version prompt directly, with no comment prompts.
    EXPECT_NE(r.out.find("Version:  : Can't delete DEMO.tmp\nA>"), std::string::npos) << r.out;
    EXPECT_EQ(file("demo.arc"), read_file(fixture("archive/demo-v1.arc")));
}

// A store or delete whose new archive cannot be written (here a file-size limit, as a full
// disk would) says so in a sentence, leaves the archive as it was and no temporary file.
TEST_F(ArchiveSession, AWriteFailureLeavesTheArchiveAndNoTemporaryFile) {
    store_demo_versions();
    const std::string before = file("demo.arc");
    // The old archive is under 4 KB, so only a write larger than that, such as the new archive,
    // can reach the 16 KB limit.
    ASSERT_LT(before.size(), 4096u);
    // 64 KB of text lines: the new archive outgrows a limit of 16 KB that the old one meets.
    std::string big;
    for (int i = 0; i < 1024; ++i) big += "line " + std::to_string(i) + " of a long further file, stored as text\r\n";
    write_file(in("big.txt"), big);
    auto limited = [&](const std::string& input) {
        RunOptions options;
        options.cwd = work_;
        options.env = {{"CAE_CLOCK", CLOCK_2}};
        options.input = input;
        // A write past the limit fails with EFBIG instead of ending the program.
        return testutil::run_program("/bin/bash", {"-c", "trap '' XFSZ; ulimit -f 16; exec archive"}, options);
    };
    // After the failed store, DIR must still list V2 first, which shows that the archive it reads
    // is the old one.
    RunResult r = limited("\nARC\n\nV3\n$\nbig.txt\n\nDIR\nEXI\n");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("WAIT!\nVersion V3 was not stored (can't write DEMO.tmp); DEMO.arc is unchanged.\n"
                         "A>Different versions of this design:\nV2 stored"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("CXE"), std::string::npos) << r.out;
    EXPECT_EQ(file("demo.arc"), before);
    EXPECT_FALSE(exists("demo.tmp"));

    // The big version stored without the limit; deleting the small one cannot be written
    // within the limit.
    ASSERT_EQ(run("\nARC\n\nV3\n$\nbig.txt\n\nEXI\n", CLOCK_2).exit_code, 0);
    const std::string with_big = file("demo.arc");
    ASSERT_GT(with_big.size(), 16u * 1024u);
    r = limited("\nDEL\nV1\nEXI\n");
    EXPECT_NE(r.out.find("WAIT!\nVersion V1 was not deleted (can't write DEMO.tmp); DEMO.arc is unchanged.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(file("demo.arc"), with_big);
    EXPECT_FALSE(exists("demo.tmp"));

    // The first version of a new archive: nothing is made.
    std::filesystem::remove(in("demo.arc"));
    // With no archive the store also asks for design comments, hence the two '$' lines; the failed
    // write must leave neither an archive nor a temporary file.
    r = limited("\nARC\n\nV1\n$\n$\nbig.txt\n\nEXI\n");
    EXPECT_NE(r.out.find("Version V1 was not stored (can't write DEMO.tmp); no archive was made.\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(exists("demo.arc"));
    EXPECT_FALSE(exists("demo.tmp"));
}

// The disk refuses each write of ARC and of DEL in turn: the archive is the old one or the
// whole new one, no temporary file is left, and a version that was not stored or deleted is
// told, so that the program goes on to its next command.
TEST_F(ArchiveSession, EveryFailedWriteOfArcAndDelKeepsTheArchive) {
    store_demo_versions();
    const std::string old_archive = file("demo.arc");
    const std::string old_handover = file("def1.tmp");
    struct Case {
        const char* input;
        const char* refused;   // what the program says when the archive was not replaced
    } cases[] = {
        {"\nARC\n\nV3\n$\nnotes.txt\n\nDIR\nEXI\n", "Version V3 was not stored (can't write DEMO.tmp); DEMO.arc is unchanged.\n"},
        {"\nDEL\nV1\nDIR\nEXI\n", "Version V1 was not deleted (can't write DEMO.tmp); DEMO.arc is unchanged.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each run starts from the same archive and hand-over file. A positive n sets
        // CAE_WRITE_FAIL_AFTER, under which the program reports an injected write failure; 0 runs
        // without it.
        auto run_failing = [&](int n) {
            write_file(in("demo.arc"), old_archive);
            write_file(in("def1.tmp"), old_handover);
            RunOptions options;
            options.cwd = work_;
            options.env = {{"CAE_CLOCK", CLOCK_2}, {"FG_DISPLAY", "headless"}};
            if (n > 0) options.env["CAE_WRITE_FAIL_AFTER"] = std::to_string(n);
            options.unset_env = {"CAE_DRIVE_C"};
            options.input = c.input;
            options.timeout_seconds = 30;
            return testutil::run_program("archive", {}, options);
        };
        // The run without failures gives the reference: the new archive, the new hand-over file
        // and the directory listing that every failing run must match.
        const RunResult clean = run_failing(0);
        ASSERT_EQ(clean.exit_code, 0) << clean.out;
        const std::string new_archive = file("demo.arc");
        ASSERT_NE(new_archive, old_archive);
        const std::string new_handover = file("def1.tmp");
        const std::vector<std::string> names = listing();
        int refused = 0;
        // The sweep calls the lambda with one failure count after another. Each run must either
        // keep the old archive and say so, or end with the whole new archive and no word
        // "unchanged".
        testutil::sweep_program_write_failures([&](int n) {
            RunResult r = run_failing(n);
            EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
            EXPECT_EQ(listing(), names) << "no temporary file is left";
            // The listing after the command shows what the archive holds.
            EXPECT_NE(r.out.find("Different versions of this design:"), std::string::npos) << r.out;
            if (file("demo.arc") == old_archive) {
                ++refused;
                EXPECT_NE(r.out.find(c.refused), std::string::npos) << r.out;
            } else {
                EXPECT_EQ(file("demo.arc"), new_archive);
                EXPECT_EQ(r.out.find("unchanged"), std::string::npos) << r.out;
            }
            EXPECT_TRUE(file("def1.tmp") == old_handover || file("def1.tmp") == new_handover) << file("def1.tmp");
            return r;
        });
        // At least one count must fall on a write of the new archive; otherwise the sweep would
        // have tested no refusal.
        EXPECT_GE(refused, 1);
    }
}

// The count of CAE_WRITE_FAIL_AFTER is taken only as a whole positive number: anything
// else fails no write, and the run is the run without it. A count of 2 shows that DEL
// reaches the writes a lenient reading would fail.
TEST_F(ArchiveSession, AWriteFailureCountThatIsNotAPositiveNumberFailsNoWrite) {
    store_demo_versions();
    const std::string old_archive = file("demo.arc");
    const std::string old_handover = file("def1.tmp");
    auto run_with = [&](const char* count) {
        write_file(in("demo.arc"), old_archive);
        write_file(in("def1.tmp"), old_handover);
        RunOptions options;
        options.cwd = work_;
        options.env = {{"CAE_CLOCK", CLOCK_2}, {"FG_DISPLAY", "headless"}};
        if (count) options.env["CAE_WRITE_FAIL_AFTER"] = count;
        options.unset_env = {"CAE_DRIVE_C"};
        options.input = "\nDEL\nV1\nEXI\n";
        options.timeout_seconds = 30;
        return testutil::run_program("archive", {}, options);
    };
    const RunResult clean = run_with(nullptr);
    ASSERT_EQ(clean.exit_code, 0) << clean.out;
    const std::string new_archive = file("demo.arc");
    ASSERT_NE(new_archive, old_archive);
    const std::string new_handover = file("def1.tmp");
    // A count of 2 does fail a write during DEL, so if any string below were read as 2, the run
    // would report an injected failure and differ from the clean run.
    const RunResult second = run_with("2");
    ASSERT_NE(second.err.find("injected write failure"), std::string::npos) << second.err;
    // Empty, zero, negative, non-numeric, trailing letters, fractional, trailing blank, and too
    // large for any integer type: each must give output and files identical to the run without the
    // variable.
    for (const char* count : {"", "0", "-2", "abc", "2x", "2.5", "2 ", "99999999999999999999999"}) {
        SCOPED_TRACE(std::string("CAE_WRITE_FAIL_AFTER=\"") + count + "\"");
        const RunResult r = run_with(count);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(r.err.find("injected write failure"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, clean.out);
        EXPECT_EQ(file("demo.arc"), new_archive);
        EXPECT_EQ(file("def1.tmp"), new_handover);
    }
}

// An archive cut short after a version's directory record but before its section: every
// command that reads it says which version and record are damaged, and neither a store nor
// a delete carries the damage on.
TEST_F(ArchiveSession, AnArchiveCutBeforeAVersionsSectionIsDamagedForEveryCommand) {
    store_demo_versions();
    std::string whole = file("demo.arc");
    // Records: LAST ACCESS, V2's and V1's directory records, ...; V1's section is the last.
    const size_t cut = whole.find("%%%%%V1\r\n");
    ASSERT_NE(cut, std::string::npos);
    const std::string damaged = whole.substr(0, cut);
    write_file(in("demo.arc"), damaged);
    // Messages count records from 1: V1's directory record is the third line of the archive,
    // though arc_parse stores it as index 2.
    const std::string reason = "DEMO.arc is damaged (record 3: version V1 is listed but its section is missing)\n";
    struct Case {
        const char* input;
        const char* before;   // what comes before the message
    } cases[] = {
        {"\nDIR\nEXI\n", "A>"},
        {"\nINS\n\nEXI\n", "Version (All) : "},
        {"\nRET\nV1\nEXI\n", "Version:  : "},
        {"\nRET\nV2\nEXI\n", "Version:  : "},
        {"\nARC\n\nV3\nEXI\n", "Version:  : "},
        {"\nDEL\nV1\nEXI\n", "Version:  : "},
        {"\nDEL\nV2\nEXI\n", "Version:  : "},
    };
    // Every command, whether it reads, stores or deletes, and whichever version it names (V2
    // included), must stop after its prompt with the same reason. It must retrieve nothing and
    // leave the archive as it was, with no temporary file.
    for (const Case& c : cases) {
        RunResult r = run(c.input, CLOCK_2);
        EXPECT_NE(r.out.find(std::string(c.before) + reason + "A>"), std::string::npos) << c.input << r.out;
        EXPECT_EQ(r.out.find("No version"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Retrieving"), std::string::npos) << r.out;
        EXPECT_EQ(file("demo.arc"), damaged) << c.input;
        EXPECT_FALSE(exists("demo.tmp"));
    }
    // A section that the directory does not list (its directory record cut out).
    std::string unlisted = whole;
    const std::string v1 = "V1 1991-10-08,13:53:39\r\n";
    ASSERT_NE(unlisted.find(v1), std::string::npos);
    // Removing V1's directory line leaves its section unlisted; the record number in the message
    // is not checked here.
    unlisted.erase(unlisted.find(v1), v1.size());
    write_file(in("demo.arc"), unlisted);
    RunResult r = run("\nDEL\nV2\nEXI\n", CLOCK_2);
    EXPECT_NE(r.out.find("DEMO.arc is damaged (record "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": the section of version V1 is not in the directory)\n"), std::string::npos) << r.out;
    EXPECT_EQ(file("demo.arc"), unlisted);
}

// ---- Listing, comments, design ---------------------------------------------------------------

TEST_F(ArchiveSession, ListAndShowComments) {
    store_demo_versions();
    // DIR lists versions newest first. INS with a blank answer shows the design comments and then
    // each version's, "v1" shows only V1's, and V9 is reported as absent.
    RunResult r = run("\nDIR\nINS\n\nINS\nv1\nINS\nV9\nEXI\n");
    EXPECT_EQ(r.out, std::string(BANNER) + "Design name =  (DEMO) : Old\n" +
                         "A>Different versions of this design:\n"
                         "V2 stored 1991-10-09,08:00:00\n"
                         "V1 stored 1991-10-08,13:53:39\n"
                         "A>Version (All) : Comments for the entire design: \n"
                         "First design\nof the demo\n\n\n"
                         "Comments for version: V2\nsecond\n"
                         "Comments for version: V1\nfirst\n"
                         "A>Version (All) : Comments for the entire design: \n"
                         "First design\nof the demo\n\n\n"
                         "Comments for version: V1\nfirst\n"
                         "A>Version (All) : No version: V9 for this design.\n"
                         "A>");
}

TEST_F(ArchiveSession, CommandsWithoutAnArchive) {
    // Without NEW.arc, DIR and INS report that there is no archive, and RET stops before asking
    // for a version. DEL asks for a version, then reports X, the upper-cased answer, as missing.
    RunResult r = run("new\nDIR\nINS\nRET\nDEL\nx\nEXI\n");
    EXPECT_EQ(r.out, std::string(BANNER) + "Design name =  : New\n" +
                         "A>Can't find any archive (NEW.arc)\n"
                         "A>Can't find any archive (NEW.arc)\n"
                         "A>NEW.arc not found!\n"
                         "A>Version:  : Version X does not exist in NEW.arc\n"
                         "A>");
}

TEST_F(ArchiveSession, DesignNamesAtStartAndDes) {
    write_file(in("def1.tmp"), "%DESIGN\r\nboard\r\n%&\r\n");
    // "fifteen_chars_x" is refused and asked again; the blank answer keeps board from def1.tmp,
    // which SHO shows upper-case. DES takes other.sch as OTHER and refuses "/abs", and the next
    // DES keeps OTHER on a blank answer; EXI writes OTHER back.
    RunResult r = run("fifteen_chars_x\n\nSHO\nDES\nother.sch\nSHO\nDES\n/abs\nDES\n\nSHO\nEXI\n");
    EXPECT_EQ(r.out, std::string(BANNER) + "Design name =  (board) : \nIllegal design file name!\n" +
                         "Design name =  (board) : New\n"
                         "A>Current default design is: BOARD\n"
                         "A>New design:  (BOARD) : New\n"
                         "A>Current default design is: OTHER\n"
                         "A>New design:  (OTHER) : \nIllegal design name!\nNew\n"
                         "A>New design:  (OTHER) : New\n"
                         "A>Current default design is: OTHER\n"
                         "A>");
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\nOTHER\r\n%&\r\n");
}

TEST_F(ArchiveSession, InstanceNumberNamesTheHandOverFile) {
    write_file(in("def2.tmp"), "%DESIGN\r\n*demo\r\n%&\r\n");
    // The second argument is the instance number, so def2.tmp is read and written and def1.tmp
    // never appears; the star before demo in the hand-over file is not part of the offered name.
    RunResult r = run("\nSHO\nEXI\n", CLOCK_1, {"", "2"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(BANNER) + "Design name =  (demo) : New\n" +
                         "A>Current default design is: DEMO\nA>");
    EXPECT_EQ(file("def2.tmp"), "%DESIGN\r\nDEMO\r\n%&\r\n");
    EXPECT_FALSE(exists("def1.tmp"));
}

// The instance is the number its argument begins with; an argument that begins with no
// number is instance 1. The design of that hand-over file is offered and written back there.
TEST_F(ArchiveSession, InstanceArgumentReadAsTheNumberItBeginsWith) {
    const struct {
        const char* argument;
        const char* handover;
    } cases[] = {{"2x", "def2.tmp"}, {"002", "def2.tmp"}, {"x2", "def1.tmp"}, {"-", "def1.tmp"}, {"_7", "def1.tmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        for (const char* name : {"def1.tmp", "def2.tmp"}) std::filesystem::remove(in(name));
        write_file(in(c.handover), "%DESIGN\r\n*demo\r\n%&\r\n");
        // Each case starts with only its own hand-over file. Afterwards exactly one of def1.tmp
        // and def2.tmp exists, rewritten with the upper-case name.
        RunResult r = run("\nEXI\n", CLOCK_1, {"", c.argument});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, std::string(BANNER) + "Design name =  (demo) : New\nA>");
        EXPECT_EQ(file(c.handover), "%DESIGN\r\nDEMO\r\n%&\r\n");
        EXPECT_EQ(exists("def1.tmp") + exists("def2.tmp"), 1);
    }
}

TEST_F(ArchiveSession, MissingDeviceFileHandsOverWithoutDialogue) {
    // The first argument names the device file. When it cannot be opened, the program prints only
    // that message, exits with 0, and writes no hand-over file and no NXTPRG.BAT.
    RunResult r = run("demo\nEXI\n", CLOCK_1, {"nothere.ini"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "TVK021 Can't open nothere.ini.\n");
    EXPECT_FALSE(exists("def1.tmp"));
    EXPECT_FALSE(exists("NXTPRG.BAT"));
}

TEST_F(ArchiveSession, CommandWordsAndHelpPages) {
    std::string doc = testutil::korvin_dir() + "/doc/archive/";
    std::string general = read_file(doc + "archlp.p1");
    std::string dir = read_file(doc + "arcdir.p1");
    ASSERT_FALSE(general.empty());
    ASSERT_FALSE(dir.empty());
    // Answers: design x; "di" is not accepted as an abbreviation; "xyz" is illegal and is followed
    // by the general help page; "?" shows that page again and "DIR?" shows the DIR page; full
    // lower-case words are accepted.
    RunResult r = run("x\ndi\nxyz\nSHO\n?\nDIR?\nshow\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    // The answer at a help page is the next command line, without a new prompt.
    EXPECT_EQ(r.out, std::string(BANNER) + "Design name =  : New\n" +
                         "A>DI is not a valid command.\n"
                         "A>Illegal command!\n" + general + "A>Current default design is: X\n" +
                         "A>" + general + "A>" + dir + "A>Current default design is: X\n" + "A>");
}

// The command is the first word of the line, also after blanks.
TEST_F(ArchiveSession, BlanksBeforeTheCommandWord) {
    std::string general = read_file(testutil::korvin_dir() + "/doc/archive/archlp.p1");
    ASSERT_FALSE(general.empty());
    RunResult r = run("x\n  SHO\n ?\n exit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(BANNER) + "Design name =  : New\n" +
                         "A>Current default design is: X\n" + "A>" + general + "A>");
}

// ---- Deleting --------------------------------------------------------------------------------

TEST_F(ArchiveSession, DeleteAVersionThenTheLast) {
    store_demo_versions();
    // The blank answer is refused and asked again, then v1 is deleted; the result must equal the
    // fixture holding V2 alone.
    RunResult r = run("\nDEL\n\nv1\nEXI\n");
    EXPECT_NE(r.out.find("A>Version:  : No version given\nVersion:  : WAIT!\nA>"), std::string::npos)
        << r.out;
    EXPECT_EQ(file("demo.arc"), read_file(fixture("archive/demo-v2-without-v1.arc")));
    // Deleting the only remaining version removes the whole file, so the DIR that follows finds no
    // archive.
    r = run("\nDEL\nV2\nDIR\nEXI\n");
    EXPECT_NE(r.out.find("This was the last version in this archive, so the entire file is deleted\n"
                         "A>Can't find any archive (DEMO.arc)\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(exists("demo.arc"));
}

TEST_F(ArchiveSession, DeleteTheNewestVersion) {
    // Deleting V2, whose section comes first, must leave exactly the fixture holding V1 alone.
    store_demo_versions();
    run("\nDEL\nV2\nEXI\n");
    EXPECT_EQ(file("demo.arc"), read_file(fixture("archive/demo-v2-deleted.arc")));
}

// ---- Retrieving ------------------------------------------------------------------------------

// The design library fixture with special data that marks the resistor's value as a file, a
// board of every byte value (odd length), a defaults file and further files that only packing
// keeps exact.
TEST_F(ArchiveSession, DesignLibraryAndBoardRestoreExactly) {
    // The design library files come from the board fixture, with special data that marks the
    // resistor's value as a file, so 10K and BOARD.MW are collected as well.
    const char* library[] = {"lib", "pin", "par", "sym", "mac", "sch", "cif", "pcs"};
    for (const char* ext : library)
        write_file(in(std::string("board.") + ext),
                   read_file(fixture(std::string("schematic/board/board.") + ext)));
    write_file(in("board.spc"), read_file(fixture("archive/board.spc")));
    const std::string board = every_byte(257);
    const std::string bytes = every_byte(256);
    // The 100-character line exceeds a record, and a line beginning "&&&&&" is a record mark, so
    // both files are packed: their headers give 100 + 2 + 5 + 2 = 109 and 6 + 18 = 24 bytes.
    const std::string wide = std::string(100, 'w') + "\r\nshort\r\n";
    const std::string marks = "text\r\n&&&&& X.TXT S 80\r\n";
    write_file(in("board.pcb"), board);
    write_file(in("board.nx"), "DEFAULT VALUES\r\n2\r\nGRID 100\r\n");
    write_file(in("10k"), "resistor value file\r\n");
    write_file(in("board.mw"), "power rating\r\n");
    write_file(in("bytes.bin"), bytes);
    write_file(in("wide.txt"), wide);
    write_file(in("marks.txt"), marks);
    RunResult r = run("board\nARC\n\nV1\n\n\nbytes.bin\nwide.txt\nmarks.txt\n\nEXI\n");
    std::string stored;
    for (const char* name : {"BOARD.lib", "BOARD.pin", "BOARD.par", "BOARD.sym", "BOARD.mac",
                             "BOARD.sch"})
        stored += std::string("Storing: ") + name + " (OK)\n";
    // BOARD.sti and BOARD.dim are looked for but absent; 10K and BOARD.MW follow the board and the
    // defaults file as collected library files.
    stored += "Can't find BOARD.sti\nStoring: BOARD.spc (OK)\nStoring: BOARD.cif (OK)\n"
              "Can't find BOARD.dim\nStoring: BOARD.pcs (OK)\nStoring: BOARD.pcb (OK)\n"
              "Storing: BOARD.nx (OK)\nStoring: 10K (OK)\nStoring: BOARD.MW (OK)\n";
    EXPECT_NE(r.out.find(stored), std::string::npos) << r.out;
    std::string archive = file("board.arc");
    // The library is stored direct, the cif file as text, and the rest as binary with their byte
    // lengths, 257 for the odd-length board.
    for (const char* header : {"&&&&& BOARD.lib D 80\r\n", "&&&&& BOARD.cif S 80\r\n",
                               "&&&&& BOARD.pcb B 80 257\r\n", "&&&&& BYTES.BIN B 80 256\r\n",
                               "&&&&& WIDE.TXT B 80 109\r\n", "&&&&& MARKS.TXT B 80 24\r\n"})
        EXPECT_NE(archive.find(header), std::string::npos) << header;

    // Retrieving into an empty subdirectory that holds only the archive shows that every file
    // comes from the archive; the files are read back under lower-case names.
    use_directory(dir_.file("fresh"));
    write_file(in("board.arc"), archive);
    r = run("board\nRET\nv1\nEXI\n");
    EXPECT_EQ(r.exit_code, 0);
    for (const char* ext : {"lib", "pin", "par", "sym", "mac", "sch", "pcs"})
        EXPECT_EQ(file(std::string("board.") + ext),
                  read_file(fixture(std::string("schematic/board/board.") + ext)))
            << ext;
    EXPECT_EQ(file("board.spc"), read_file(fixture("archive/board.spc")));
    // The cif file is stored as text, which drops trailing blanks, so only its lines without those
    // blanks are compared.
    EXPECT_EQ(trimmed_lines(file("board.cif")),
              trimmed_lines(read_file(fixture("schematic/board/board.cif"))));
    EXPECT_EQ(file("board.pcb"), board);
    EXPECT_EQ(file("bytes.bin"), bytes);
    EXPECT_EQ(file("wide.txt"), wide);
    EXPECT_EQ(file("marks.txt"), marks);
    EXPECT_EQ(file("board.nx"), "DEFAULT VALUES\r\n2\r\nGRID 100\r\n");
    EXPECT_EQ(file("10k"), "resistor value file\r\n");
    EXPECT_EQ(file("board.mw"), "power rating\r\n");
    EXPECT_NE(r.out.find("Retrieving BOARD.lib (OK)\n"), std::string::npos) << r.out;
}

// A value that names a file outside the working directory is neither read nor stored.
TEST_F(ArchiveSession, CollectedNamesOutsideTheWorkingDirectoryAreNotStored) {
    // up.txt lies one level above the working directory that use_directory sets next.
    write_file(dir_.file("up.txt"), "outside\r\n");
    use_directory(dir_.file("work"));
    for (const char* ext : {"lib", "pin", "par", "sym", "sch", "cif", "pcs"})
        write_file(in(std::string("board.") + ext),
                   read_file(fixture(std::string("schematic/board/board.") + ext)));
    write_file(in("board.spc"), read_file(fixture("archive/board.spc")));
    std::string mac = read_file(fixture("schematic/board/board.mac"));
    const std::string value = "1 10K 10K !I]<BH";
    ASSERT_NE(mac.find(value), std::string::npos);
    // The resistor's value becomes ../up.txt, so collection yields a name outside the working
    // directory.
    mac.replace(mac.find(value), value.size(), "1 10K ../up.txt !I]<BH");
    write_file(in("board.mac"), mac);
    RunResult r = run("board\nARC\n\nV1\n\n\n\nEXI\n");
    // The refused name is reported where 10K would be stored among the collected files, and no
    // up.txt reaches the archive.
    EXPECT_NE(r.out.find("Can't find BOARD.nx\nCan't store ../up.txt\nCan't find BOARD.MW\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(file("board.arc").find("up.txt"), std::string::npos);
}

TEST_F(ArchiveSession, RetrieveAsksBeforeItSupersedes) {
    store_demo_versions();
    std::filesystem::remove(in("notes.txt"));
    std::filesystem::remove(in("demo.sta"));
    write_file(in("demo.nx"), "changed\r\n");
    write_file(in("demo.pcb"), "changed");
    // Answers after V2: a blank takes the default Yes for demo.sti; "x" is neither yes nor no, so
    // the question is asked again; "no" keeps demo.pcb; "yes" supersedes demo.nx. The removed
    // demo.sta and notes.txt are written without asking.
    RunResult r = run("\nRET\nV2\n\nx\nno\nyes\nEXI\n");
    EXPECT_NE(r.out.find("A>Version:  : "
                         "DEMO.sti already exists. Supersede it? /Yes/ Retrieving DEMO.sti (OK)\n"
                         "DEMO.pcb already exists. Supersede it? /Yes/ Yes or No!\n"
                         "DEMO.pcb already exists. Supersede it? /Yes/ "
                         "DEMO.nx already exists. Supersede it? /Yes/ Retrieving DEMO.nx (OK)\n"
                         "Retrieving DEMO.sta (OK)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(file("demo.pcb"), "changed");   // answered no
    EXPECT_EQ(file("demo.nx"), "DEFAULT VALUES\r\n1.0\r\n");
    EXPECT_EQ(file("demo.sti"), "%%%%%\r\n");
    // Text files come back with CR LF ends, a final end and no trailing blanks, so demo.sta and
    // notes.txt differ from what was stored.
    EXPECT_EQ(file("demo.sta"), "Statistics\r\n");
    EXPECT_EQ(file("notes.txt"), "line one\r\n\r\nlast\r\n");
}

TEST_F(ArchiveSession, RetrieveOfAnUnknownVersion) {
    store_demo_versions();
    // The blank answer is refused and asked again, and v9 is reported, upper-cased, as missing.
    RunResult r = run("\nRET\n\nv9\nEXI\n");
    EXPECT_NE(r.out.find("A>Version:  : No version id. is given\nVersion:  : No version V9 for this design\nA>"),
              std::string::npos)
        << r.out;
}

// Builds an archive of one version, V1, with no design or version comments, followed by the given
// file records.
std::string one_version(const std::string& files) {
    return "LAST ACCESS: 1991-10-08,13:53:39\r\nV1 1991-10-08,13:53:39\r\n$$$$$\r\n%%%%%V1\r\n"
           "$$$$$\r\n" + files;
}

// Relative names, record widths below 80 and packed files of archives without a length.
TEST_F(ArchiveSession, RelativeNamesNarrowRecordsAndOldPackedFiles) {
    write_file(in("x.arc"), one_version("&&&&& SUB/DEEP/X.TXT S 80\r\nx\r\n"
                                        "&&&&& NARROW.DAT D 10\r\nab\r\n\r\n"
                                        "&&&&& OLD.BIN B 80\r\n 1 !#\"\r\n"));
    // The header's SUB/DEEP path creates both directories, and the file is written under a
    // lower-case name.
    RunResult r = run("x\nRET\nV1\nEXI\n");
    EXPECT_EQ(file("sub/deep/x.txt"), "x\r\n") << r.out;
    // Direct records are padded with blanks to the width 10, the empty record as well.
    EXPECT_EQ(file("narrow.dat"), "ab        \r\n          \r\n");
    // " 1 !#\"" is one word with parts 0, 2 and 1, that is 0x0041; with no length given, both its
    // bytes are kept, 'A' and 0.
    EXPECT_EQ(file("old.bin"), std::string("A\0", 2));
}

// Damaged archives are refused with the reason, before any file is written, and nothing
// appears outside the working directory.
TEST_F(ArchiveSession, DamagedArchivesAreRefused) {
    // outside.txt sits in the temporary root, outside the working directory; its absolute name is
    // one of the damaged headers.
    std::string outside = dir_.file("outside.txt");
    use_directory(dir_.file("work"));
    const std::string good = "&&&&& GOOD.TXT S 80\r\ngood\r\n";
    struct Case {
        std::string archive;
        const char* reason;
    } cases[] = {
        {one_version(good + "&&&&& " + outside + " S 80\r\nx\r\n"), "outside the working directory"},
        {one_version(good + "&&&&& ../outside.txt S 80\r\nx\r\n"), "outside the working directory"},
        {one_version(good + "&&&&& SUB/../../outside.txt S 80\r\nx\r\n"), "outside the working directory"},
        {one_version(good + "&&&&& ..\\outside.txt S 80\r\nx\r\n"), "outside the working directory"},
        {one_version(good + "&&&&& C:OUT.TXT S 80\r\nx\r\n"), "outside the working directory"},
        {one_version(good + "&&&&& OUT.TXT S 0\r\n"), "width outside 1 .. 80"},
        {one_version(good + "&&&&& OUT.TXT D 81\r\nx\r\n"), "width outside 1 .. 80"},
        {one_version(good + "&&&&& OUT.TXT D 3\r\nxxxx\r\n"), "longer than its file's records"},
        {one_version(good + "&&&&& OUT.BIN B 80\r\n26 !!!\r\n"), "of 26 words"},
        {one_version(good + "&&&&& OUT.BIN B 80\r\n 0 \r\n"), "of 0 words"},
        {one_version(good + "&&&&& OUT.BIN B 80\r\n 2 !!!\r\n"), "not that of its word count"},
        {one_version(good + "&&&&& OUT.BIN B 80\r\n 1 a!!\r\n"), "outside the packing alphabet"},
        {one_version(good + "&&&&& OUT.BIN B 80\r\n 1 !A!\r\n"), "outside the packing alphabet"},
        {one_version(good + "&&&&& OUT.BIN B 80\r\n1 !!!\r\n"), "without its word count"},
        {one_version(good + "&&&&& OUT.BIN B 80 3\r\n 1 !!!\r\n"), "do not hold"},
        {one_version(good + "&&&&& OUT.BIN B 80 0\r\n 1 !!!\r\n"), "do not hold"},
        {one_version(good + "&&&&& OUT.TXT S 80 4\r\nx\r\n"), "a length for a text file"},
        {one_version(good + "&&&&& OUT.TXT X 80\r\n"), "other than S, D or B"},
        {one_version(good + "&&&&& OUT.TXT S\r\n"), "without name, type and width"},
        {one_version(good + std::string(81, 'x') + "\r\n"), "longer than 80 characters"},
        {"V1 1991-10-08,13:53:39\r\n$$$$$\r\n%%%%%V1\r\n$$$$$\r\n" + good, "LAST ACCESS"},
        {"LAST ACCESS: 1991-10-08,13:53:39\r\nV1 1991-10-08,13:53:39\r\n%%%%%V1\r\n", "no \"$$$$$\""},
        {"LAST ACCESS: 1991-10-08,13:53:39\r\nV1 x\r\n$$$$$\r\n%%%%%V1\r\n" + good, "no \"$$$$$\""},
    };
    // Each damaged file record follows GOOD.TXT, so a retrieval that wrote files before checking
    // would leave good.txt behind; the listing of the whole tree must be the same before and after
    // each run.
    const std::vector<std::string> before = listing();
    for (const Case& c : cases) {
        write_file(in("d.arc"), c.archive);
        RunResult r = run("d\nRET\nV1\nEXI\n");
        EXPECT_NE(r.out.find("D.arc is damaged ("), std::string::npos) << c.archive << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.reason << "\n" << r.out;
        EXPECT_EQ(r.out.find("Retrieving"), std::string::npos) << r.out;
        // The hand-over file and the archive are removed so that the next listing can match the
        // one taken before.
        std::filesystem::remove(in("def1.tmp"));
        std::filesystem::remove(in("d.arc"));
        EXPECT_EQ(listing(), before) << c.archive;
    }
}

}  // namespace
