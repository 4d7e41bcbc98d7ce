// The layout program's report files and back-annotation file when the disk fills up, run
// headless from scripts with one chosen file write failing (CAE_WRITE_FAIL_AFTER): a report
// that cannot be written whole leaves the file it was to supersede byte for byte, leaves no
// file under a new name and none beside it, is told in cae.err and on the dialogue line, and
// the editor goes on with the next command; a back-annotation block that cannot be appended
// whole leaves the file as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcblayout_script.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

namespace {

using namespace pcbscript;
using testutil::read_file;
using testutil::write_file;

constexpr int kParts = 200;

// The label of part k (1 .. kParts).
std::string label(int k) {
    char text[8];
    std::snprintf(text, sizeof text, "RES%03d", k);
    return text;
}

class PcblayoutReportFiles : public ::testing::Test {
protected:
    void SetUp() override { write_file(dir_.file("cae.lgn"), local_names()); }

    // A board of 8000 x 6000 with kParts components labelled RES001 .. RES200 on a grid, so
    // that the Label changes report fills several of the report's buffers; no design library.
    void lay_out_parts_board() {
        write_file(dir_.file("def1.tmp"), handover("board"));
        ws_reset_for_tests();
        pcb_install_store_layout();
        WordStore* s = ws_new(dir_.file("board.pcb").c_str());
        pcb_write_fresh_header(s, 0);
        for (int record : {1, 2}) {
            put(s, record, 4, 8000);
            put(s, record, 5, 6000);
        }
        WorkingDefaults d = pcb_default_working_defaults();
        pcb_write_working_defaults(s, &d);
        for (int k = 1; k <= kParts; ++k) {
            const int32_t x = 400 + ((k - 1) % 20) * 380, y = 400 + ((k - 1) / 20) * 500;
            const int32_t r = add(s, {PCB_COMPONENT * 4096 + k, 0, x - 28, y - 28, x + 328, y + 328, 0, 0, 0, 28, 39, 8,
                                      x, y, 0, 0, 0, 0, 100, 300},
                                  std::vector<int32_t>(32, 0));
            ws_put_text(s, r, 6, label(k).c_str(), 6);
        }
        s->modified = 1;
        ASSERT_EQ(ws_save(s, WS_KEEP_PAGES), WS_SAVED);
        ws_free(s);
        board_ = file("board.pcb");
    }

    static void put(WordStore* s, int32_t record, int32_t word, int32_t value) {
        ws_seek(s, record, word);
        ws_put_word(s, value);
    }
    static int32_t add(WordStore* s, const std::vector<int32_t>& words, const std::vector<int32_t>& continuation) {
        for (int k = 1; k <= WS_RECORD_WORDS; ++k) s->record_buffer[k] = 0;
        for (size_t k = 0; k < words.size(); ++k) s->record_buffer[k + 1] = words[k];
        return pcb_store_element(s, 32 + static_cast<int32_t>(continuation.size()), PCB_STORE_AT_END, nullptr,
                                 continuation.data(), static_cast<int32_t>(continuation.size()));
    }

    // Runs the layout program on the script, the n-th file write failing (0: none).
    testutil::RunResult run(const std::string& script, int failing_write) {
        std::map<std::string, std::string> env;
        if (failing_write > 0) env["CAE_WRITE_FAIL_AFTER"] = std::to_string(failing_write);
        return run_pcblayout(dir_, script, {}, env);
    }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }
    bool exists(const std::string& name) const { return testutil::file_exists(dir_.file(name)); }
    std::vector<std::string> names() const { return testutil::directory_names(dir_.path()); }

    testutil::TempDir dir_;
    std::string board_;
};

// CHECKING, Label changes.
const std::string kLabelReport = kChecking + item(1250, 2750);
// The answers that choose the report file: temp.rpt taken and superseded, or a new name typed.
std::string to_file(const std::string& name, bool existing) {
    if (name == "temp.rpt") return existing ? "key Y\nkey Y\n" : "key Y\n";
    return "key N\ntype " + name + "\n";
}

// The Label changes report chosen twice, into a file that holds an earlier report or under a
// new name, then into another new name, and EXIT; every file write of the session fails once
// in turn. Each report file is either the whole report or as it was before (the earlier report
// byte for byte, no file under a new name), and then the failure is logged and shown under the
// report's name; nothing is left beside the files; the command ends and the editor goes on to
// the next report and EXIT. Every write of each report (the first, the second, the middle, the
// last) is failed once, and a session without a failure supersedes the earlier report.
TEST_F(PcblayoutReportFiles, AReportNotWrittenWholeLeavesTheOldFileAsItWas) {
    lay_out_parts_board();
    const std::string old = "an earlier report\r\n";
    const std::string script_end = kLabelReport + to_file("next.rpt", false) + kExitWithoutSaving;
    // The report written whole: one line for each part under its heading.
    write_file(dir_.file("temp.rpt"), old);
    auto clean = run(std::string(kBackupNo) + kLabelReport + to_file("temp.rpt", true) + script_end, 0);
    ASSERT_EQ(clean.exit_code, 0) << clean.err;
    const std::string report = file("temp.rpt");
    for (int k = 1; k <= kParts; ++k)
        ASSERT_NE(report.find("<" + label(k) + ">\r\n"), std::string::npos) << label(k) << "\n" << report;
    const std::string last = "<" + label(kParts) + ">\r\n";
    ASSERT_EQ(report.compare(report.size() - last.size(), last.size(), last), 0) << report;
    ASSERT_TRUE(file("next.rpt") == report) << file("next.rpt");
    EXPECT_FALSE(exists("cae.err")) << file("cae.err");
    // The report goes out a buffer of 1024 bytes at a time.
    const int report_writes = static_cast<int>((report.size() + 1023) / 1024);
    ASSERT_GE(report_writes, 4) << report.size();

    for (const auto& [name, existing] : {std::pair<std::string, bool>{"temp.rpt", true}, {"fresh.rpt", false}}) {
        SCOPED_TRACE(name);
        std::map<std::string, std::vector<int>> failed;   // report file: the failing writes that hit it
        auto one_run = [&, name = name, existing = existing](int n) {
            for (const char* f : {"temp.rpt", "fresh.rpt", "next.rpt", "cae.err", "dialogue.log"})
                std::filesystem::remove(dir_.file(f));
            if (existing) write_file(dir_.file(name), old);
            write_file(dir_.file("board.pcb"), board_);
            write_file(dir_.file("def1.tmp"), handover("board"));
            const std::vector<std::string> before = names();
            auto r = run(std::string(kBackupNo) + kLabelReport + to_file(name, existing) + script_end, n);
            bool any = false;
            for (const std::string& f : {name, std::string("next.rpt")}) {
                const bool before_run = f == name && existing ? file(f) == old : !exists(f);
                const std::string told = "CXE006 - Can't write complete record for " + f;
                if (before_run) {
                    any = true;
                    failed[f].push_back(n);
                    EXPECT_NE(file("cae.err").find(told), std::string::npos) << f << "\n" << file("cae.err");
                    EXPECT_NE(file("dialogue.log").find(told), std::string::npos) << f << "\n" << file("dialogue.log");
                } else {
                    EXPECT_TRUE(file(f) == report) << f << ": " << file(f).size() << " bytes, not the report's " << report.size();
                    EXPECT_EQ(file("cae.err").find(told), std::string::npos) << f << "\n" << file("cae.err");
                }
            }
            if (any) {
                EXPECT_EQ(r.exit_code, 0) << "the editor goes on to EXIT\n" << r.err;
            }
            if (n == 0) {
                EXPECT_FALSE(any) << "a session without a failure writes both reports";
            }
            EXPECT_EQ(file("board.pcb"), board_);
            std::vector<std::string> after = names();
            for (const std::string& made : {std::string("next.rpt"), std::string("cae.err"), std::string("dialogue.log"), name})
                if (made != name || !existing) after.erase(std::remove(after.begin(), after.end(), made), after.end());
            EXPECT_EQ(after, before) << "nothing is left beside the files";
            return r;
        };
        one_run(0);
        testutil::sweep_program_write_failures(one_run, 40);
        // Each report met its failing writes one after the other, every write of it once.
        for (const std::string& f : {name, std::string("next.rpt")}) {
            const std::vector<int>& hit = failed[f];
            ASSERT_EQ(hit.size(), static_cast<size_t>(report_writes)) << f;
            for (size_t k = 1; k < hit.size(); ++k) EXPECT_EQ(hit[k], hit[0] + static_cast<int>(k)) << f;
        }
    }
}

// A report superseding a named pipe goes into the pipe, to whoever reads it, and the pipe stays
// a pipe; one into a device that takes no byte (/dev/full) is told as not written and the
// device stays. Only a regular file is replaced by a new one. The test holds both ends of the
// pipe open, so that the program neither waits for a reader nor leaves one waiting (the report
// fits the pipe's buffer).
TEST_F(PcblayoutReportFiles, AReportIntoAPipeOrADeviceGoesThereAndLeavesItInPlace) {
    lay_out_parts_board();
    auto clean = run(std::string(kBackupNo) + kLabelReport + to_file("whole.rpt", false) + kExitWithoutSaving, 0);
    ASSERT_EQ(clean.exit_code, 0) << clean.err;
    const std::string report = file("whole.rpt");
    ASSERT_GT(report.size(), 4096u);

    std::filesystem::remove(dir_.file("dialogue.log"));
    std::vector<std::string> before;
    testutil::RunResult r;
    const std::string received = testutil::through_named_pipe(dir_.file("pipe.rpt"), [&] {
        before = names();
        r = run(std::string(kBackupNo) + kLabelReport + "key N\ntype pipe.rpt\nkey Y\n" + kExitWithoutSaving, 0);
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(received == report) << received;
    struct stat st {};
    ASSERT_EQ(::lstat(dir_.file("pipe.rpt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::vector<std::string> after = names();
    after.erase(std::remove(after.begin(), after.end(), "dialogue.log"), after.end());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(exists("cae.err")) << file("cae.err");

    // The device is reached through a link in the session's directory: a report that wrongly
    // took the device's place would replace the link, never the machine's /dev/full.
    if (!std::filesystem::exists("/dev/full")) return;
    std::filesystem::create_symlink("/dev/full", dir_.file("full.rpt"));
    r = run(std::string(kBackupNo) + kLabelReport + "key N\ntype full.rpt\nkey Y\n" + kLabelReport +
                to_file("next.rpt", false) + kExitWithoutSaving,
            0);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(file("cae.err").find("CXE006 - Can't write complete record for full.rpt"), std::string::npos)
        << file("cae.err");
    EXPECT_NE(file("dialogue.log").find("CXE006 - Can't write complete record for full.rpt"), std::string::npos)
        << file("dialogue.log");
    EXPECT_TRUE(file("next.rpt") == report) << "the editor goes on";
    ASSERT_EQ(::lstat(dir_.file("full.rpt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(dir_.file("full.rpt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A report superseding a file whose name is spelt in other letters takes that file's place under
// its spelling, with no second file beside it.
TEST_F(PcblayoutReportFiles, ASupersededReportKeepsTheExistingSpelling) {
    lay_out_parts_board();
    write_file(dir_.file("Temp.Rpt"), "an earlier report\r\n");
    const std::vector<std::string> before = names();
    auto r = run(std::string(kBackupNo) + kLabelReport + to_file("temp.rpt", true) + kExitWithoutSaving, 0);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> after = names();
    for (const char* made : {"dialogue.log", "script"})
        after.erase(std::remove(after.begin(), after.end(), made), after.end());
    EXPECT_EQ(after, before);
    const std::string report = file("Temp.Rpt");
    EXPECT_NE(report.find("Component Label Report"), std::string::npos) << report;
    EXPECT_NE(report.find("<" + label(kParts) + ">\r\n"), std::string::npos) << report;
}

// The block of the renames of rename.pcb as Rename all makes them.
const std::string kRenames[][2] = {{"R%00322", "R1"}, {"R%00379", "R2"}, {"CONNECTOR_WITH_A_LONG_NAME_7", "CONNECTOR1"},
                                   {"Q%00344", "Q1"}, {"ic15", "IC1"}};

// Rename all, then EXIT saving the board, appending the block to the back-annotation file of
// an earlier run or to none; every file write of the session fails once in turn. The file is
// either what it was (no file when there was none), and then "Can't write board.irp" is logged
// and shown, or the earlier blocks and the new block whole, never a part of it.
TEST_F(PcblayoutReportFiles, ABackAnnotationBlockNotAppendedWholeLeavesTheFileAsItWas) {
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".sch", ".pcs", ".cif", ".spc"})
        std::filesystem::copy_file(testutil::fixture(std::string("schematic/board/board") + ext),
                                   dir_.file(std::string("board") + ext));
    const std::string board = read_file(testutil::fixture("pcb/rename.pcb"));
    const std::string script = std::string(kBackupNo) + kComponent + kRenameAll + "key Y\nkey Y\nkey Y\nkey Y\n" + kExitSaving;
    const std::string earlier = ".HEA\n.TIM         1991 10 07 10 00 00\n.JOB         \"EARLIER\"\n"
                                ".APP         \"pcblayout\"\n.TYP         INCREMENTAL\n.REN_COM\n"
                                "             A1                      A2\n.END\n";
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "an earlier file" : "no file before");
        const std::string old = existing ? earlier : "";
        int told = 0;
        auto one_run = [&](int n) {
            for (const char* f : {"board.irp", "cae.err", "dialogue.log"}) std::filesystem::remove(dir_.file(f));
            if (existing) write_file(dir_.file("board.irp"), earlier);
            write_file(dir_.file("board.pcb"), board);
            write_file(dir_.file("def1.tmp"), handover("board"));
            auto r = run(script, n);
            const std::string irp = file("board.irp");
            const bool as_before = existing ? irp == old : !exists("board.irp");
            if (file("cae.err").find("Can't write board.irp") != std::string::npos) {
                ++told;
                EXPECT_TRUE(as_before) << irp;
                EXPECT_NE(file("dialogue.log").find("Can't write board.irp"), std::string::npos) << file("dialogue.log");
                EXPECT_EQ(r.exit_code, 0) << "the board is saved and the editor leaves\n" << r.err;
            } else if (!as_before) {
                // The whole block after the earlier one.
                EXPECT_EQ(irp.compare(0, old.size(), old), 0) << irp;
                const std::string block = irp.substr(std::min(old.size(), irp.size()));
                EXPECT_EQ(block.rfind(".HEA\n.TIM", 0), 0u) << block;
                std::string renames;
                for (const auto& rename : kRenames) {
                    std::string line = std::string(13, ' ') + rename[0];
                    line.append(line.size() < 37 ? 37 - line.size() : 1, ' ');
                    renames += ".REN_COM\n" + line + rename[1] + "\n";
                }
                EXPECT_NE(block.find("INCREMENTAL\n" + renames + ".END\n"), std::string::npos) << block;
                EXPECT_EQ(block.size(), block.find("INCREMENTAL\n") + 12 + renames.size() + 5) << block;
            }
            if (n == 0) {
                EXPECT_FALSE(as_before) << "a session without a failure appends its block";
            }
            std::vector<std::string> after = names();
            EXPECT_EQ(std::count_if(after.begin(), after.end(),
                                    [](const std::string& f) { return f.find("irp") != std::string::npos; }),
                      exists("board.irp") ? 1 : 0)
                << "nothing is left beside the file";
            return r;
        };
        one_run(0);
        testutil::sweep_program_write_failures(one_run, 200);
        EXPECT_GE(told, 1) << "the block's own write was failed";
    }
}

}  // namespace
