// Opening a result and reading its header: both forms of the hand-built demo result with
// the values worked out from its records, and the refusals, each shown on a copy changed
// for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/endian.h"
#include "ressupport.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resrun.h"

namespace {

using restest::dialogue;
using restest::Dialogue;
using restest::Scratch;

// Opened holds the result of opening the file together with the header values read into the run.
struct Opened {
    ResRunResult result;
    ResultRun run;
};

// The file is closed before returning, on success or refusal, so tests look only at the header
// values. A successful open must have given a non-negative handle.
Opened open_demo() {
    ResultFile f;
    // The value-initialisation keeps the run's fields defined when the open is refused.
    Opened o{};
    o.result = resrun_open("demo", f, o.run);
    if (o.result == RESRUN_OPENED) {
        EXPECT_GE(f.handle, 0);
    }
    res_file_close(f);
    return o;
}

TEST(ResRun, TheTextResultGivesItsHeaderValues) {
    Scratch s;
    Dialogue d;
    Opened o = open_demo();
    ASSERT_EQ(o.result, RESRUN_OPENED) << d.said;
    EXPECT_EQ(d.said, "");
    const ResultRun& r = o.run;
    EXPECT_EQ(r.form, RES_FORM_TEXT);
    // texts hold the header's first three text lines. resrun_stamp takes the stamp from the end of
    // such a line.
    EXPECT_EQ(r.texts[0], "Simulation done:     1991-10-08,13:53:39");
    EXPECT_EQ(r.texts[1], "Based on: demo.xr  1991-10-08,13:53:39");
    EXPECT_EQ(r.texts[2], "demo.sti 1991-10-08,13:50:00");
    EXPECT_EQ(resrun_stamp(r.texts[1]), "1991-10-08,13:53:39");
    EXPECT_EQ(resrun_stamp(r.texts[2]), "1991-10-08,13:50:00");
    EXPECT_EQ(r.start_time, 0.0);
    EXPECT_EQ(r.end_time, 1000.0);
    EXPECT_EQ(r.span, 1000.0);
    // Record 5 holds the nine values the simulator writes: the first transition record is
    // the one after the five header records.
    EXPECT_EQ(r.first_transition, 6);
    // Records 6 through 21 are transitions: 21 - 6 + 1 = 16.
    EXPECT_EQ(r.last_record, 21);
    EXPECT_EQ(r.transitions, 16);
    EXPECT_EQ(r.to_x, 0);
    EXPECT_EQ(r.connections, 4);
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.quality, 98.0);
    // The expected quantile is the standard normal quantile for the quality 98% (0.98). The binary
    // case pairs 95% with 1.6449 in the same way.
    EXPECT_NEAR(r.quantile, 2.0537, 1e-3);
    EXPECT_FALSE(r.single_driver_resolution);   // its connection-delay flag is 1
    EXPECT_FALSE(r.incomplete);
}

// With demo.sir removed, demo.que is read instead. The binary form has no header texts.
TEST(ResRun, TheBinaryResultIsReadWhenNoTextOneExists) {
    Scratch s;
    s.remove("demo.sir");
    Dialogue d;
    Opened o = open_demo();
    ASSERT_EQ(o.result, RESRUN_OPENED) << d.said;
    const ResultRun& r = o.run;
    EXPECT_EQ(r.form, RES_FORM_BINARY);
    EXPECT_EQ(r.texts[0], "");
    EXPECT_EQ(r.first_transition, 2);
    EXPECT_EQ(r.last_record, 3);
    // Records 2 through 3 give 3 - 2 + 1 = 2 transitions.
    EXPECT_EQ(r.transitions, 2);
    EXPECT_EQ(r.to_x, 1);
    EXPECT_EQ(r.connections, 4);
    EXPECT_EQ(r.errors, 3);
    EXPECT_EQ(r.quality, 95.0);
    EXPECT_EQ(r.span, 500.0);
    EXPECT_NEAR(r.quantile, 1.6449, 1e-3);
    EXPECT_TRUE(r.single_driver_resolution);
}

// Counts above 16 bits are kept whole.
TEST(ResRun, CountsAreKeptIn32Bits) {
    Scratch s;
    // f16 right-justifies a value in a 16-column field. Five such fields fill record 5's 80
    // columns.
    auto f16 = [](const std::string& v) { return std::string(16 - v.size(), ' ') + v; };
    std::string sir = s.read("demo.sir");
    // 65537 is one past the 16-bit range. 70000 and 123456 are beyond it too. Only the first three
    // fields are checked here.
    sir = restest::with_record(sir, 5, f16("70000") + f16("123456") + f16("65537") + f16("1") + std::string(16, ' '));
    s.write("demo.sir", sir);
    Dialogue d;
    Opened o = open_demo();
    ASSERT_EQ(o.result, RESRUN_OPENED) << d.said;
    EXPECT_EQ(o.run.to_x, 70000);
    EXPECT_EQ(o.run.connections, 123456);
    EXPECT_EQ(o.run.errors, 65537);
}

TEST(ResRun, TheFirstTransitionRecordMayFollowTheNineValues) {
    Scratch s;
    std::string sir = s.read("demo.sir");
    std::string r5 = restest::text_record(sir, 5);
    // The first four fields are kept and the last field, columns 65 to 80, is set to 6. This gives
    // the same first transition record as the unchanged file.
    s.write("demo.sir", restest::with_record(sir, 5, r5.substr(0, 64) + "               6"));
    Dialogue d;
    Opened o = open_demo();
    ASSERT_EQ(o.result, RESRUN_OPENED) << d.said;
    EXPECT_EQ(o.run.first_transition, 6);
    EXPECT_EQ(o.run.last_record, 21);
}

TEST(ResRun, ARecordCountBeyondTheFileIsCutToIt) {
    Scratch s;
    // The header's record count is raised far past the file.
    s.replace("demo.sir", "              21          98.000", "          999999          98.000");
    Dialogue d;
    Opened o = open_demo();
    ASSERT_EQ(o.result, RESRUN_OPENED);
    // last_record becomes 22, the number of records in the file.
    EXPECT_EQ(o.run.last_record, 22);   // the file's records, the trailer included
}

TEST(ResRun, ASpanBelowOneNanosecondIsShownAsOne) {
    Scratch s;
    // The end time becomes 0.5 with a start of 0, so the span of 0.5 ns is shown as 1.
    s.replace("demo.sir", "        1000.000           0.000", "           0.500           0.000");
    Dialogue d;
    Opened o = open_demo();
    ASSERT_EQ(o.result, RESRUN_OPENED);
    EXPECT_EQ(o.run.span, 1.0);
    EXPECT_EQ(resrun_initial_window(1.0), 1.0);
}

TEST(ResRun, InitialWindowWidths) {
    // Spans up to 10000 are their own window. 10001 and 50000 give a tenth of the span, and 60000
    // gives a twentieth.
    const double cases[][2] = {{1.0, 1.0}, {10000.0, 10000.0}, {10001.0, 1000.1}, {50000.0, 5000.0}, {60000.0, 3000.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(resrun_initial_window(c[0]), c[1]) << c[0];
}

// The refusals of a result file, each on a copy of the demo's files changed for it.
struct Refusal {
    const char* what;
    // change applies the case's edits to the scratch copy before the open.
    void (*change)(const Scratch& s);
    const char* answers;     // typed answers, separated by '|'
    const char* said;
};

// The status is written as a 16-bit value at byte 16 of the binary result. Every other byte of the
// copy stays as it was.
std::string binary_with_status(const std::string& que, int status) {
    std::string out = que;
    le_put16(reinterpret_cast<uint8_t*>(out.data()) + 16, static_cast<uint16_t>(status));
    return out;
}

const Refusal kRefusals[] = {
    {"no result file",
     [](const Scratch& s) {
         // With both forms removed, there is no result file at all.
         s.remove("demo.sir");
         s.remove("demo.que");
     },
     "", "No result file found. (Probably simulation not yet running)\n"},
    {"an empty file", [](const Scratch& s) { s.write("demo.sir", ""); }, "",
     "LOG:TVK301 Simulation result file is empty.\n"},
    // A complete run has column 80 blank; the record is tested as stored, not trimmed.
    {"a first record of 79 columns",
     [](const Scratch& s) {
         std::string sir = s.read("demo.sir");
         // Dropping column 80 of the first record leaves it 79 columns wide. It is refused as
         // blank rather than trimmed and accepted.
         s.write("demo.sir", sir.substr(0, 79) + sir.substr(80));
     },
     "", "LOG:TVK302 Blank line in simulation result file.\n"},
    {"a header without its numbers",
     [](const Scratch& s) {
         s.write("demo.sir", restest::with_record(s.read("demo.sir"), 4, std::string(80, ' ')));
     },
     "", "LOG:TVK302 Blank line in simulation result file.\n"},
    {"status 0 of the text form",
     [](const Scratch& s) {
         std::string sir = s.read("demo.sir");
         // Index 79 is column 80 of the first record, which holds the status. '0' reports a crash
         // before time zero.
         sir[79] = '0';
         s.write("demo.sir", sir);
     },
     "", "LOG:TVK303 No result. Simulator crash in pre-zero initialization phase.\n"},
    {"status 0 of the binary form",
     [](const Scratch& s) {
         s.remove("demo.sir");
         // Binary statuses 0 and 7 both give the same crash message as text status 0.
         s.write("demo.que", binary_with_status(s.read("demo.que"), 0));
     },
     "", "LOG:TVK303 No result. Simulator crash in pre-zero initialization phase.\n"},
    {"status 7 of the binary form",
     [](const Scratch& s) {
         s.remove("demo.sir");
         s.write("demo.que", binary_with_status(s.read("demo.que"), 7));
     },
     "", "LOG:TVK303 No result. Simulator crash in pre-zero initialization phase.\n"},
    {"an improper termination not to be read",
     [](const Scratch& s) {
         std::string sir = s.read("demo.sir");
         // Status '1' is an improper termination. The answer "no" refuses to read it.
         sir[79] = '1';
         s.write("demo.sir", sir);
     },
     "no",
     "LOG:TVK304 Improper termination of simulation result file.\n\n"
     "ASK:Do you want me to try to read it anyhow? /NO/ \n"},
    {"a file that does not open, given up",
     [](const Scratch& s) {
         s.remove("demo.sir");
         // A directory named demo.sir cannot be opened as the result. "yes" asks again, and "No"
         // gives up, so "Not ready" is said twice after the first message.
         std::filesystem::create_directory(s.dir.file("demo.sir"));
     },
     "yes|No",
     "Design is not available (maybe simulation not ready)\nNot ready. ASK:Try again: /Yes/\n"
     "Not ready. ASK:Try again: /Yes/\n"},
};

// Every refusal must also leave the handle at -1.
TEST(ResRun, RefusalsGiveTheirMessageAndCloseTheFile) {
    for (const Refusal& c : kRefusals) {
        Scratch s;
        c.change(s);
        Dialogue d;
        // The answers are split at '|' and queued in order. An empty answers string queues none.
        for (std::string a = c.answers; !a.empty();) {
            size_t bar = a.find('|');
            d.answers.push_back(a.substr(0, bar));
            a = bar == std::string::npos ? "" : a.substr(bar + 1);
        }
        ResultFile f;
        ResultRun run;
        EXPECT_EQ(resrun_open("demo", f, run), RESRUN_REFUSED) << c.what;
        EXPECT_EQ(f.handle, -1) << c.what;
        EXPECT_EQ(d.said, c.said) << c.what;
    }
}

// These are the warnings said after the improper termination is accepted.
const char* const kImproperWarnings =
    "LOG:TVK304 Improper termination of simulation result file.\n\n"
    "ASK:Do you want me to try to read it anyhow? /NO/ \n"
    "OK, I'll do my very best, but I may crash.\n"
    "WARNING! Mean time values may be too high.\n"
    "WARNING! Number of transitions may be incorrect.\n"
    "WARNING! Number of undefined transitions may be incorrect.\n"
    "WARNING! Number of uninitialized connections may be incorrect.\n"
    "WARNING! Number of error messages may be incorrect.\n"
    "Must scan the entire result file. It may take a while. (OK).\n";

// An accepted improper termination: every transition record is counted up to the trailer,
// and the latest time (record 21, Y's rise at 170.8 ns) ends the simulated time.
TEST(ResRun, AnAcceptedImproperTextResultIsScanned) {
    Scratch s;
    std::string sir = s.read("demo.sir");
    // Column 80 of the first record is set to '1', an improper termination.
    sir[79] = '1';
    s.write("demo.sir", sir);
    Dialogue d;
    d.answers = {"yes"};
    Opened o = open_demo();
    ASSERT_EQ(o.result, RESRUN_OPENED) << d.said;
    EXPECT_EQ(d.said, kImproperWarnings);
    EXPECT_TRUE(o.run.incomplete);
    // The scan counts transitions up to the trailer, and the latest time found sets both the end
    // and the span.
    EXPECT_EQ(o.run.last_record, 21);
    EXPECT_NEAR(o.run.end_time, 170.8, 1e-9);
    EXPECT_NEAR(o.run.span, 170.8, 1e-9);
    EXPECT_EQ(o.run.transitions, 16);
}

// The binary header of an improper run stays the header: its counts are kept, and the
// transition records after it are scanned (the record after the header is no header).
TEST(ResRun, AnAcceptedImproperBinaryResultKeepsRecordOneAsItsHeader) {
    Scratch s;
    s.remove("demo.sir");
    // Status 1 marks the binary result as improper. "Y" is accepted as yes.
    s.write("demo.que", binary_with_status(s.read("demo.que"), 1));
    Dialogue d;
    d.answers = {"Y"};
    Opened o = open_demo();
    ASSERT_EQ(o.result, RESRUN_OPENED) << d.said;
    EXPECT_EQ(d.said, kImproperWarnings);
    EXPECT_EQ(o.run.first_transition, 2);
    EXPECT_EQ(o.run.last_record, 3);
    // 15 ns is the latest time in the binary result's two transition records.
    EXPECT_EQ(o.run.end_time, 15.0);
    EXPECT_EQ(o.run.transitions, 2);
    EXPECT_EQ(o.run.to_x, 1);
    EXPECT_EQ(o.run.errors, 3);
    EXPECT_EQ(o.run.quality, 95.0);
}

TEST(ResRun, AFileThatOpensAfterAWaitIsReady) {
    Scratch s;
    s.remove("demo.sir");
    s.remove("demo.que");
    std::filesystem::create_directory(s.dir.file("demo.sir"));
    Dialogue d;
    // The "run" ends while the user is asked: the answer comes after the file was written.
    static Scratch* scratch = &s;
    // The ask hook logs the prompt as the Dialogue does, then replaces the directory with the
    // fixture's demo.sir. It returns an empty answer, which takes the default /Yes/, so the retry
    // finds the file and says "Ready!".
    res_dialogue().ask = [](const char* prompt) {
        dialogue().said += std::string("ASK:") + prompt + "\n";
        std::filesystem::remove(scratch->dir.file("demo.sir"));
        scratch->write("demo.sir", testutil::read_file(testutil::fixture("simresult/demo.sir")));
        return std::string();
    };
    Opened o = open_demo();
    EXPECT_EQ(o.result, RESRUN_OPENED);
    EXPECT_EQ(d.said, "Design is not available (maybe simulation not ready)\nNot ready. ASK:Try again: /Yes/\nReady!\n");
}

}  // namespace
