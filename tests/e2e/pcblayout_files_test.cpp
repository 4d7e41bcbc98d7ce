// The layout program's design files, run headless from scripts: a new board saved on EXIT, a
// fetched board saved again unchanged, Rename all with its back-annotation block (read back
// by the schematic's rules), FORMAT, the working defaults, the board ident and power planes,
// and the failures that must keep the board: a save or rename that fails, a board file that
// cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pcblayout_script.h"
#include "testutil/testutil.h"

namespace {

using namespace pcbscript;
using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

// Word w of record r (1-based) of a board file's bytes, signed.
int16_t board_word(const std::string& bytes, int record, int word) {
    const size_t at = static_cast<size_t>(record - 1) * 64 + 2 * static_cast<size_t>(word);
    if (at + 1 >= bytes.size()) return 0;
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

class PcblayoutFiles : public ::testing::Test {
protected:
    void SetUp() override { write_file(dir_.file("cae.lgn"), local_names()); }
    testutil::RunResult run(const std::string& script) { return run_pcblayout(dir_, script); }
    std::string dialogue() const { return read_file(dir_.file("dialogue.log")); }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }
    bool exists(const std::string& name) const { return file_exists(dir_.file(name)); }
    // A board fixture under the name "<design>.pcb", the fixture design library "board" as
    // the design's library, and the hand-over file naming the design.
    void design(const std::string& design, const std::string& board_fixture) {
        for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".sch", ".pcs", ".cif", ".spc"})
            std::filesystem::copy_file(testutil::fixture(std::string("schematic/board/board") + ext),
                                       dir_.file(design + ext));
        if (!board_fixture.empty()) write_file(dir_.file(design + ".pcb"), fixture(board_fixture));
        write_file(dir_.file("def1.tmp"), handover(design));
    }
    static std::string fixture(const std::string& name) { return read_file(testutil::fixture("pcb/" + name)); }
    testutil::TempDir dir_;
};

TEST_F(PcblayoutFiles, NewBoardIsSavedOnExit) {
    auto r = run(std::string(kBackupNo) + kExit + "key Y\ntype newboard\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The empty board in the default format EURO, worked out word by word in
    // tests/fixtures/pcb/make_fixtures.py.
    EXPECT_EQ(file("newboard.pcb"), fixture("new_euro.pcb"));
    EXPECT_EQ(file("def1.tmp"), handover("newboard"));
    EXPECT_FALSE(exists("pcb1.tmp"));
    EXPECT_FALSE(exists("newboard.irp"));
    EXPECT_NE(dialogue().find("\nPlease wait while file is being saved. (OK)"), std::string::npos) << dialogue();
}

TEST_F(PcblayoutFiles, FetchedBoardIsSavedUnchanged) {
    design("board", "allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\nLoading board"), std::string::npos) << dialogue();
    EXPECT_EQ(file("board.pcb"), fixture("allkinds.pcb"));
    EXPECT_EQ(file("def1.tmp"), handover("board"));
    EXPECT_FALSE(exists("pcb1.tmp"));
}

TEST_F(PcblayoutFiles, ExitAnsweredNoThenNoSavesAfterAll) {
    design("board", "allkinds.pcb");
    std::filesystem::remove(dir_.file("board.pcb"));
    auto r = run(std::string(kBackupNo) + kExit + "key N\nkey N\nkey Y\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\nNew PCB design"), std::string::npos) << dialogue();
    EXPECT_EQ(file("board.pcb").size(), 772u);
}

TEST_F(PcblayoutFiles, QuitAtTheSaveQuestionAbandonsExit) {
    design("board", "allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kExit + "key Q\n");
    EXPECT_EQ(r.exit_code, 3) << "the editor goes on after the abandoned EXIT: " << r.err;
    EXPECT_EQ(file("def1.tmp"), handover("board"));
    EXPECT_EQ(file("board.pcb"), fixture("allkinds.pcb"));
}

// The schematic's reading of a back-annotation file: fields separated by blanks and tabs over
// the line ends; a leading '.' makes a keyword; "%dddd" is the character of that decimal code;
// a double quote opens a part that the next double quote ends (tabs inside it dropped).
std::vector<std::pair<std::string, bool>> irp_fields(const std::string& text) {
    std::vector<std::pair<std::string, bool>> fields;
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string field;
        bool keyword = false;
        if (text[i] == '.') {
            keyword = true;
            ++i;
        }
        bool quoted = false;
        while (i < text.size()) {
            const char c = text[i];
            if (quoted) {
                ++i;
                if (c == '"') break;
                if (c != '\t') field += c;
                continue;
            }
            if (blank(c)) break;
            if (c == '"') {
                quoted = true;
                ++i;
            } else if (c == '%' && i + 4 < text.size()) {
                field += static_cast<char>(std::stoi(text.substr(i + 1, 4)));
                i += 5;
            } else {
                field += c;
                ++i;
            }
        }
        fields.emplace_back(field, keyword);
    }
    return fields;
}

// The (old, new) pairs of the REN_COM records.
std::vector<std::pair<std::string, std::string>> renames(const std::string& text) {
    const auto fields = irp_fields(text);
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!(fields[i].second && fields[i].first == "REN_COM")) continue;
        for (size_t k = i + 1; k + 1 < fields.size() && !fields[k].second && !fields[k + 1].second; k += 2)
            out.emplace_back(fields[k].first, fields[k + 1].first);
    }
    return out;
}

const std::string kRenameAllByRows = kComponent + kRenameAll + "key Y\nkey Y\nkey Y\nkey Y\n";

const std::string kRenameBlock =
    ".HEA\n"
    ".TIM         1991 10 08 13 53 39\n"
    ".JOB         \"RENAME TEST\"\n"
    ".APP         \"pcblayout\"\n"
    ".TYP         INCREMENTAL\n"
    ".REN_COM\n"
    "             R%00322                 R1\n"
    ".REN_COM\n"
    "             R%00379                 R2\n"
    ".REN_COM\n"
    "             CONNECTOR_WITH_A_LONG_NAME_7 CONNECTOR1\n"
    ".REN_COM\n"
    "             Q%00344                 Q1\n"
    ".REN_COM\n"
    "             ic15                    IC1\n"
    ".END\n";

TEST_F(PcblayoutFiles, RenameAllNumbersInReadingOrderAndAnnotates) {
    design("board", "rename.pcb");
    auto r = run(std::string(kBackupNo) + kRenameAllByRows + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The labels, the label text of ic15 and the labels at placement as worked out by hand.
    EXPECT_EQ(file("board.pcb"), fixture("rename_renamed.pcb"));
    EXPECT_EQ(file("board.irp"), kRenameBlock);
    // The schematic reads the names back, escapes included; X1 kept its label.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"R 2", "R1"}, {"R%9", "R2"}, {"CONNECTOR_WITH_A_LONG_NAME_7", "CONNECTOR1"}, {"Q\"4", "Q1"}, {"ic15", "IC1"}};
    EXPECT_EQ(renames(file("board.irp")), want);

    // A second run appends its own block.
    write_file(dir_.file("board.pcb"), fixture("rename.pcb"));
    r = run(std::string(kBackupNo) + kRenameAllByRows + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("board.irp"), kRenameBlock + kRenameBlock);
}

TEST_F(PcblayoutFiles, RenamesOfABoardNotSavedNeverReachTheSchematic) {
    design("board", "rename.pcb");
    auto r = run(std::string(kBackupNo) + kRenameAllByRows + kExitWithoutSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("board.irp"));
    EXPECT_EQ(file("board.pcb"), fixture("rename.pcb"));
    // Without EXIT the run leaves nothing either.
    r = run(std::string(kBackupNo) + kRenameAllByRows);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(exists("board.irp"));
}

TEST_F(PcblayoutFiles, RenameAllWithoutADesignLibraryWritesNoRecords) {
    write_file(dir_.file("board.pcb"), fixture("rename.pcb"));
    write_file(dir_.file("def1.tmp"), handover("board"));
    auto r = run(std::string(kBackupNo) + kRenameAllByRows + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\nCan't open library"), std::string::npos) << dialogue();
    EXPECT_EQ(file("board.pcb"), fixture("rename_renamed.pcb"));
    EXPECT_FALSE(exists("board.irp"));
}

TEST_F(PcblayoutFiles, BackAnnotationFileThatCannotBeWrittenIsReported) {
    design("board", "rename.pcb");
    std::filesystem::create_directory(dir_.file("board.irp"));
    auto r = run(std::string(kBackupNo) + kRenameAllByRows + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("board.pcb"), fixture("rename_renamed.pcb"));
    EXPECT_NE(file("cae.err").find("Can't write board.irp"), std::string::npos) << file("cae.err");
}

TEST_F(PcblayoutFiles, FailedSaveKeepsTheOldBoard) {
    design("board", "allkinds.pcb");
    // The working copy cannot be written where a directory holds its name.
    std::filesystem::create_directory(dir_.file("pcb1.tmp"));
    write_file(dir_.file("pcb1.tmp/keep"), "x");
    auto r = run(std::string(kBackupNo) + kExitSaving);
    EXPECT_EQ(r.exit_code, 3) << "the editor goes on with its board: " << r.err;
    EXPECT_EQ(file("board.pcb"), fixture("allkinds.pcb"));
    EXPECT_NE(file("cae.err").find("Can't save new design on board.pcb"), std::string::npos) << file("cae.err");
    EXPECT_NE(dialogue().find("Can't save new design on board.pcb"), std::string::npos) << dialogue();
}

TEST_F(PcblayoutFiles, FailedRenameKeepsTheOldFileAndTheSavedCopy) {
    std::filesystem::create_directory(dir_.file("out.pcb"));
    write_file(dir_.file("out.pcb/keep"), "x");
    auto r = run(std::string(kBackupNo) + kExit + "key Y\ntype out\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(file("cae.err").find("Can't rename pcb1.tmp to out.pcb"), std::string::npos) << file("cae.err");
    EXPECT_EQ(file("out.pcb/keep"), "x");
    EXPECT_EQ(file("pcb1.tmp"), fixture("new_euro.pcb"));
}

// A save under a new name that fails leaves the design's name as it was: when the user then
// leaves without saving (the close box runs EXIT), the hand-over file names the board that
// exists, not one that was never written.
TEST_F(PcblayoutFiles, FailedSaveUnderANewNameHandsOverTheOldName) {
    struct Case {
        const char* what;
        const char* blocker;   // the file whose place a directory takes
    };
    design("board", "allkinds.pcb");
    for (const Case& c : {Case{"rename fails", "out.pcb"}, Case{"working copy fails", "pcb1.tmp"}}) {
        SCOPED_TRACE(c.what);
        for (const char* left : {"out.pcb", "pcb1.tmp"}) std::filesystem::remove_all(dir_.file(left));
        write_file(dir_.file("def1.tmp"), handover("board"));
        std::filesystem::create_directory(dir_.file(c.blocker));
        write_file(dir_.file(std::string(c.blocker) + "/keep"), "x");
        auto r = run(std::string(kBackupNo) + kExit + "key Y\nkey N\ntype out\nclose\nkey N\nkey Y\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(dialogue().find("\nLoading board"), std::string::npos) << dialogue();
        EXPECT_EQ(file("def1.tmp"), handover("board"));
        EXPECT_EQ(file("board.pcb"), fixture("allkinds.pcb"));
    }
}

// After a save under a new name that failed, the next EXIT offers the board's own name, not
// the one that failed: taken, it saves the board where it came from. A save under another new
// name that succeeds gives the board that name everywhere: its board file, the run's
// back-annotation block and the hand-over file.
TEST_F(PcblayoutFiles, SaveAfterAFailedSaveUnderANewNameGivesTheBoardTheNameSaved) {
    struct Case {
        const char* answer;   // to "Design = board" of the second EXIT
        const char* saved;    // the design the board is saved as
    };
    design("board", "rename.pcb");
    for (const Case& c : {Case{"key Y\n", "board"}, Case{"key N\ntype out\n", "out"}}) {
        SCOPED_TRACE(c.saved);
        for (const char* left : {"board.irp", "out.pcb", "out.irp", "bad.pcb"})
            std::filesystem::remove_all(dir_.file(left));
        write_file(dir_.file("board.pcb"), fixture("rename.pcb"));
        write_file(dir_.file("def1.tmp"), handover("board"));
        std::filesystem::create_directory(dir_.file("bad.pcb"));
        write_file(dir_.file("bad.pcb/keep"), "x");
        auto r = run(std::string(kBackupNo) + kRenameAllByRows + kExit + "key Y\nkey N\ntype bad\n" + kExit + "key Y\n" +
                     c.answer);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_NE(file("cae.err").find("Can't rename pcb1.tmp to bad.pcb"), std::string::npos) << file("cae.err");
        const std::string saved = c.saved;
        EXPECT_EQ(file(saved + ".pcb"), fixture("rename_renamed.pcb"));
        EXPECT_EQ(file(saved + ".irp"), kRenameBlock);
        EXPECT_EQ(file("def1.tmp"), handover(saved));
        if (saved != "board") {
            EXPECT_EQ(file("board.pcb"), fixture("rename.pcb"));
            EXPECT_FALSE(exists("board.irp"));
        }
        EXPECT_EQ(file("bad.pcb/keep"), "x");
        EXPECT_FALSE(exists("bad.irp"));
        EXPECT_FALSE(exists("pcb1.tmp"));
    }
}

// A board whose save did not reach its board file is still a changed board: FETCH DESIGN of
// another design asks before it loads over it, and the board kept is the one on the screen.
TEST_F(PcblayoutFiles, BoardNotRenamedIntoItsFileStaysModified) {
    design("board", "allkinds.pcb");
    std::filesystem::remove(dir_.file("def1.tmp"));
    std::filesystem::create_directory(dir_.file("out.pcb"));
    // A new title on the fresh board; EXIT saving as "out" fails at the rename; FETCH DESIGN
    // asks for a name (the board is still unnamed: "out" was never written) and is given
    // "board"; its question answered NO.
    auto r = run(std::string(kBackupNo) + kBoardIdent + form_field(6, false, 2) + "type EDITED\n" + form_ok() + kExit +
                 "key Y\ntype out\n" + kFetch + "type board\nkey N\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    ASSERT_NE(file("cae.err").find("Can't rename pcb1.tmp to out.pcb"), std::string::npos) << file("cae.err");
    // Asked (in the yes/no box) and answered NO: board.pcb is not loaded. Not asked, it would
    // have been loaded at once and nothing logged.
    EXPECT_NE(file("cae.err").find("board.pcb is not loaded; the board on the screen is kept."), std::string::npos)
        << file("cae.err");
    EXPECT_EQ(file("board.pcb"), fixture("allkinds.pcb"));
}

// The same when the working copy itself could not be written: the changed board is asked about.
TEST_F(PcblayoutFiles, BoardNotSavedStaysModified) {
    design("board", "allkinds.pcb");
    std::filesystem::remove(dir_.file("def1.tmp"));
    // The working copy cannot be written where a directory holds its name.
    std::filesystem::create_directory(dir_.file("pcb1.tmp"));
    write_file(dir_.file("pcb1.tmp/keep"), "x");
    auto r = run(std::string(kBackupNo) + kBoardIdent + form_field(6, false, 2) + "type EDITED\n" + form_ok() + kExit +
                 "key Y\ntype out\n" + kFetch + "type board\nkey N\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    ASSERT_NE(file("cae.err").find("Can't save new design on out.pcb"), std::string::npos) << file("cae.err");
    EXPECT_NE(file("cae.err").find("board.pcb is not loaded; the board on the screen is kept."), std::string::npos)
        << file("cae.err");
    EXPECT_EQ(file("board.pcb"), fixture("allkinds.pcb"));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out.pcb")));
}

TEST_F(PcblayoutFiles, UnreadableBoardIsKeptAndNotOverwrittenWithoutAsking) {
    design("board", "bad_link_not_rising.pcb");
    const std::string bad = fixture("bad_link_not_rising.pcb");
    // EXIT declined at the overwrite question, then EXIT again, accepted.
    auto r = run(std::string(kBackupNo) + kExitSaving + "key N\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(dialogue().find("board.pcb could not be read; the board on the screen is kept."), std::string::npos)
        << dialogue();
    // The log keeps the reason the screen gave, not only that the board was not read.
    EXPECT_NE(file("cae.err").find("board.pcb could not be read; the board on the screen is kept. Can't load "
                                   "board.pcb: element chain does not rise at record 12."),
              std::string::npos)
        << file("cae.err");
    EXPECT_EQ(file("board.pcb"), bad);
    r = run(std::string(kBackupNo) + kExitSaving + "key Y\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("board.pcb"), fixture("new_euro.pcb"));
}

TEST_F(PcblayoutFiles, UnreadableBoardIsKnownWhateverTheCaseOfItsName) {
    // The hand-over file names "BOARD", whose board file board.pcb cannot be read; at EXIT the
    // name is typed again in lower case: it is the same file, and the question comes.
    design("board", "bad_link_not_rising.pcb");
    write_file(dir_.file("def1.tmp"), handover("BOARD"));
    auto r = run(std::string(kBackupNo) + kExit + "key Y\nkey N\ntype board\nkey N\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(file("board.pcb"), fixture("bad_link_not_rising.pcb"));
}

TEST_F(PcblayoutFiles, FetchAsksBeforeItDiscardsAChangedBoard) {
    write_file(dir_.file("board.pcb"), fixture("allkinds.pcb"));
    // The new board's title changed, then FETCH DESIGN of "board": kept, and EXIT does not
    // write over board.pcb without asking (declined here).
    const std::string edit = std::string(kBackupNo) + kBoardIdent + form_field(6, false, 2) + "type EDITED\n" + form_ok();
    auto r = run(edit + kFetch + "type board\nkey N\n" + kExitSaving + "key N\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(file("cae.err").find("board.pcb is not loaded; the board on the screen is kept."), std::string::npos)
        << file("cae.err");
    EXPECT_EQ(file("board.pcb"), fixture("allkinds.pcb"));
    // Discarded: the board file is loaded, and saved again unchanged.
    std::filesystem::remove(dir_.file("def1.tmp"));
    r = run(edit + kFetch + "type board\nkey Y\n" + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("board.pcb"), fixture("allkinds.pcb"));
}

TEST_F(PcblayoutFiles, FetchDesignRunsOncePerRun) {
    auto r = run(std::string(kBackupNo) + kFetch + "type nothing\n" + kFetch + kExitWithoutSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string d = dialogue();
    EXPECT_NE(d.find("\nDesign = "), std::string::npos) << d;
    EXPECT_NE(d.find("\nCan't open library"), std::string::npos) << d;
    EXPECT_NE(d.find("\nNew PCB design"), std::string::npos) << d;
    EXPECT_NE(d.find("\nYou have already fetched a design."), std::string::npos) << d;
    EXPECT_EQ(file("def1.tmp"), handover("nothing"));
}

// ---- FORMAT --------------------------------------------------------------------------------

// Formats of the record form: EURO as installed; BIG larger in both sizes; SMALL smaller;
// LONG a board of EURO's size whose outline of 150 points takes 301 words.
std::string formats_file() {
    std::string f = "#80\r\n%EURO\r\n 6299 3937 0 0\r\n 5 0 0 6299 0 6299 3937 0 3937 0 0\r\n 0\r\n 0\r\n 0\r\n";
    f += "%BIG\r\n 8000 5000 100 100\r\n 5 0 0 8000 0 8000 5000 0 5000 0 0\r\n 0\r\n 0\r\n 0\r\n";
    f += "%SMALL\r\n 3000 2000 0 0\r\n 5 0 0 3000 0 3000 2000 0 2000 0 0\r\n 0\r\n 0\r\n 0\r\n";
    f += "%LONG\r\n 6299 3937 0 0\r\n 150\r\n";
    for (int i = 0; i < 150; ++i) f += " " + std::to_string(i * 40) + " " + std::to_string(i % 2 ? 3937 : 0) + "\r\n";
    f += " 0\r\n 2 0 98 6299 98\r\n 0\r\n 0\r\n%&\r\n";
    return f;
}

class Format : public PcblayoutFiles {
protected:
    void SetUp() override {
        write_file(dir_.file("cae.lgn"), local_names("pcblayout.frm formats.frm\r\n"));
        write_file(dir_.file("formats.frm"), formats_file());
    }
    static std::string entry(int k) { return format_entry(4, k); }
};

TEST_F(Format, LargerFormatIsAppliedWithoutQuestions) {
    auto r = run(std::string(kBackupNo) + kFormat + entry(1) + kExit + "key Y\ntype big\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string b = file("big.pcb");
    EXPECT_EQ(board_word(b, 1, 4), 8000);
    EXPECT_EQ(board_word(b, 1, 5), 5000);
    EXPECT_EQ(board_word(b, 2, 4), 8000);
    EXPECT_EQ(board_word(b, 2, 14), 100);   // grid origin
    EXPECT_EQ(board_word(b, 2, 24), 8000);  // routing area: the whole board
    EXPECT_EQ(board_word(b, 3, 1), 0);
    EXPECT_EQ(board_word(b, 3, 3), 8000);
    EXPECT_EQ(dialogue().find("Trial format"), std::string::npos);
}

TEST_F(Format, SmallerFormatAsksForATrial) {
    // SMALL refused after its trial, then applied.
    auto r = run(std::string(kBackupNo) + kFormat + entry(2) + "key Y\nkey N\n" + entry(2) + "key N\n" + kExit +
                 "key Y\ntype small\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string b = file("small.pcb");
    EXPECT_EQ(board_word(b, 1, 4), 3000);
    EXPECT_EQ(board_word(b, 1, 5), 2000);
}

TEST_F(Format, RefusedTrialLeavesTheBoard) {
    auto r = run(std::string(kBackupNo) + kFormat + entry(2) + "key Y\nkey N\n" + kExit + "key Y\ntype same\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(board_word(file("same.pcb"), 1, 4), 6299);
}

TEST_F(Format, QAtTheTrialQuestionLeavesTheBoard) {
    // Q abandons what asked: the format is neither tried nor applied.
    auto r = run(std::string(kBackupNo) + kFormat + entry(2) + "key Q\n" + kExit + "key Y\ntype same\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(board_word(file("same.pcb"), 1, 4), 6299);
    EXPECT_EQ(board_word(file("same.pcb"), 1, 5), 3937);
}

TEST_F(Format, DrawingTooLongForABoardWithElementsIsCutShort) {
    design("board", "allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kFormat + entry(3) + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\nNot enough space, part of outline or ref markers may be missing"), std::string::npos)
        << dialogue();
    const std::string b = file("board.pcb");
    // The outline does not fit the 288 words before record 12: a 0 word in its place, the
    // rest of the header cleared, and the elements where they were.
    EXPECT_EQ(board_word(b, 1, 1), 12);
    for (int w = 0; w < 9 * 32; ++w) EXPECT_EQ(board_word(b, 3 + w / 32, w % 32), 0) << "word " << w;
    EXPECT_EQ(b.substr(11 * 64), fixture("allkinds.pcb").substr(11 * 64));
}

// ---- Working defaults, board ident, power planes ----------------------------------------------

// Record 1 words 14-18 of the board saved after the script.
struct SavedDefaults {
    int flags, space, track, outline, text, grid, hole, land;
};

SavedDefaults defaults_of(const std::string& b) {
    auto hi = [&](int w) { return (board_word(b, 1, w) >> 8) & 0xFF; };
    auto lo = [&](int w) { return board_word(b, 1, w) & 0xFF; };
    return {board_word(b, 1, 14), hi(15), lo(15), hi(16), lo(16), board_word(b, 1, 17), hi(18), lo(18)};
}

TEST_F(PcblayoutFiles, WorkingDefaultsTakeValuesInTheDisplayUnitWithinTheirLimits) {
    const int kRows = 15;
    auto field = [&](int row) { return form_field(kRows, false, row); };
    const struct {
        bool millimetre;
        int row;
        std::string answers;          // typed lines
        int SavedDefaults::*value;
        int want;
        std::vector<std::string> messages;
    } cases[] = {
        {false, 4, "type 0.2501\ntype 0.25\n", &SavedDefaults::grid, 250,
         {"\nSorry, must be between 0.009000 and 0.250000"}},
        {true, 4, "type 0.2285\ntype 0.2286\n", &SavedDefaults::grid, 9,
         {"\nSorry, must be between 0.228600 and 6.350000"}},
        {false, 9, "type 0\ntype 0.001\n", &SavedDefaults::track, 1, {"\nSorry, must be between 0.001000 and 0.250000"}},
        {true, 6, "type 3.2258\n", &SavedDefaults::hole, 127, {}},
        {true, 10, "type 6.350000\n", &SavedDefaults::space, 250, {}},
        // Had "nan" or "inf" been taken, the next answers would have gone to the form.
        {false, 11, "type x\ntype nan\ntype inf\ntype 0.1\n", &SavedDefaults::text, 100, {"\nIllegal value."}},
        {false, 7, "type 0\n", &SavedDefaults::land, 0, {}},
        {false, 12, "key ENTER\n", &SavedDefaults::outline, 39, {}},
    };
    for (const auto& k : cases) {
        std::filesystem::remove(dir_.file("def1.tmp"));
        std::string script = std::string(kBackupNo) + kWorkingDefaults;
        if (k.millimetre) script += field(0);
        script += field(k.row) + k.answers + form_ok() + kExit + "key Y\ntype d\n";
        auto r = run(script);
        ASSERT_EQ(r.exit_code, 0) << k.row << ": " << r.err;
        const SavedDefaults d = defaults_of(file("d.pcb"));
        EXPECT_EQ(d.*k.value, k.want) << "row " << k.row << " " << k.answers;
        EXPECT_EQ(d.flags & 1, k.millimetre ? 1 : 0);
        for (const std::string& m : k.messages) EXPECT_NE(dialogue().find(m), std::string::npos) << dialogue();
    }
}

TEST_F(PcblayoutFiles, ElongatedPadsOffTurnsElongatedOnTheOtherSideOffToo) {
    const auto field = [](int row) { return form_field(15, false, row); };
    // Elongated on NC side only does not change while elongated pads are off; then both on,
    // then elongated pads off; pad 1 square and socket on DIL on.
    auto r = run(std::string(kBackupNo) + kWorkingDefaults + field(2) + field(1) + field(2) + field(3) + field(8) +
                 form_ok() + kExit + "key Y\ntype e\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(defaults_of(file("e.pcb")).flags, 2 + 4 + 8 + 64 + 128);
    // A new board again, not the design the hand-over file now names.
    std::filesystem::remove(dir_.file("def1.tmp"));
    r = run(std::string(kBackupNo) + kWorkingDefaults + field(1) + field(2) + field(1) + form_ok() + kExit +
            "key Y\ntype f\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(defaults_of(file("f.pcb")).flags, 8);
}

TEST_F(PcblayoutFiles, BoardIdentWritesTheHeaderAtOnce) {
    const auto field = [](int row) { return form_field(6, false, row); };
    // A board made on 2 January 1990: (1990 - 1980) x 512 + 1 x 32 + 2 = 5154.
    design("board", "");
    std::string board = fixture("allkinds.pcb");
    for (size_t at : {4u, 6u}) {
        board[at] = static_cast<char>(5154 & 0xFF);
        board[at + 1] = static_cast<char>(5154 >> 8);
    }
    write_file(dir_.file("board.pcb"), board);
    auto r = run(std::string(kBackupNo) + kBoardIdent + field(0) + "type ANNA\n" + field(1) + "type S-7\n" + field(2) +
                 "type A TITLE OF TWENTY CHARS\n" + field(5) + "type 4.5\ntype 40000\ntype -5\n" + field(4) +
                 form_ok() + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string b = file("board.pcb");
    EXPECT_EQ(board_word(b, 1, 13), -5);
    EXPECT_EQ(board_word(b, 1, 2), 5960);
    EXPECT_EQ(board_word(b, 1, 3), 5960);
    // Designer "ANNA" in word 28; the title, longer than 14 characters, in the long form.
    EXPECT_EQ(board_word(b, 1, 28), ('A' << 8) | 'N');
    EXPECT_EQ(board_word(b, 1, 29), ('N' << 8) | 'A');
    EXPECT_EQ(board_word(b, 1, 6), 128);
    EXPECT_EQ(board_word(b, 2, 26), ('S' << 8) | '-');
    EXPECT_NE(b.find("A TITLE OF TWENTY CHARS"), std::string::npos);
    const std::string d = dialogue();
    EXPECT_NE(d.find("\nIt must be an integer."), std::string::npos) << d;
    EXPECT_NE(d.find("\nSorry, must be between -32768 and 32767"), std::string::npos) << d;
}

TEST_F(PcblayoutFiles, PowerPlanesAreWrittenOnOkOnly) {
    const auto field = [](int row) { return form_field(8, true, row); };
    // Layer C 5 V, layer 3 -12 V after a voltage that does not fit a word, NC none.
    auto r = run(std::string(kBackupNo) + kPowerPlanes + field(0) + "type 5\n" + field(3) + "type 99999\ntype -12\n" +
                 field(7) + "key ENTER\n" + form_ok() + kPowerPlanes + field(1) + "type 7\n" + form_cancel() + kExit +
                 "key Y\ntype planes\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string b = file("planes.pcb");
    EXPECT_EQ(board_word(b, 1, 19), 1 + 8);
    EXPECT_EQ(board_word(b, 1, 20), 5);
    EXPECT_EQ(board_word(b, 1, 21), 0);
    EXPECT_EQ(board_word(b, 1, 23), -12);
    EXPECT_NE(dialogue().find("\nSorry, must be between -32768 and 32767"), std::string::npos) << dialogue();
}

}  // namespace
