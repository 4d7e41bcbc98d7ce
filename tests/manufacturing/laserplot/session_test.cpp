// laserplot sessions: the installed program run in a scratch directory with its answers on
// stdin; what reached the port is compared byte for byte or decoded, also by an outside TIFF
// reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "testutil/testutil.h"
#include "tools/pcl_decode.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::TempDir;
using testutil::write_file;

// ESC is the single escape byte that opens each printer command in the expected output.
const std::string ESC = "\x1b";

// Each test gets its own scratch directory holding a display-device file and the small metafile
// pic.mf. Tests then add a cae.lgn through local_names and run the program there.
class LaserplotSession : public ::testing::Test {
protected:
    TempDir dir_;

    void SetUp() override {
        write_file(dir_.file("device.ini"), "%TERMINAL\nVGA\n%&\n");
        write_file(dir_.file("pic.mf"),
                   "GKSM Track plan\r\nGKSM 500 A4 4.00 2.00 1.00000 0.50000\r\nGKSM 11 2 0.1 0.1 0.9 0.4\r\n"
                   "GKSM 0\r\n");
    }
    // An empty string gives no logical names, so the installation's settings are read.
    // "laserjet.ini nowhere.ini" sends the settings file to a name that is not there, so the
    // built-in values apply.
    void local_names(const std::string& names) {
        write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\n" + names + "%PROGRAMS\nlaserplot L\n%&\n");
    }
    std::string file(const std::string& name) { return read_file(dir_.file(name)); }
    bool exists(const std::string& name) { return file_exists(dir_.file(name)); }

    // The fixed clock and headless display are set first, so a test's own env entries override
    // them. The five port variables are removed, so only a port the test names is sent to a file
    // of its choosing.
    RunResult run(const std::string& input, const std::vector<std::string>& args = {},
                  std::map<std::string, std::string> env = {}) {
        RunOptions options;
        options.cwd = dir_.path();
        options.env = {{"CAE_CLOCK", testutil::kFixedClock}, {"FG_DISPLAY", "headless"}};
        for (auto& [k, v] : env) options.env[k] = v;
        options.unset_env = {"CAE_PORT_LPT1", "CAE_PORT_LPT2", "CAE_PORT_LPT3", "CAE_PORT_COM1", "CAE_PORT_COM2"};
        options.input = input;
        options.timeout_seconds = 60;
        RunResult r = testutil::run_program("laserplot", args, options);
        // Exit code 137 is taken as the run not ending within the 60-second limit. The result is
        // still returned, so the test's own checks report as well.
        EXPECT_NE(r.exit_code, 137) << "laserplot did not end: " << r.out;
        return r;
    }
};

// A decoding failure fails the current test with the decoder's message, but the pages vector is
// returned either way.
std::vector<PclPage> decode(const std::string& bytes) {
    std::vector<PclPage> pages;
    std::string error;
    EXPECT_TRUE(pcl_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pages, &error)) << error;
    return pages;
}

TEST_F(LaserplotSession, WithoutSettingsItPrintsAt150DotsOnCom2) {
    local_names("laserjet.ini nowhere.ini\n");
    // An empty line keeps the offered port COM2, pic.mf is plotted, and an empty metafile name
    // ends the session. CAE_PORT_COM2 makes the port's bytes land in com2.out.
    RunResult r = run("\npic.mf\n\n", {}, {{"CAE_PORT_COM2", "com2.out"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string dialogue = "laserplot 2.2.3\nPrinter port (COM2) : Metafile name : Creating bit map\n";
    EXPECT_EQ(r.out.substr(0, dialogue.size()), dialogue);
    std::string bytes = file("com2.out");
    const std::string init = ESC + "E" + ESC + "&l4D" + ESC + "&l56P" + ESC + "&l55F" + ESC + "&a346H" + ESC +
                             "*t150R" + ESC + "*r1A";
    ASSERT_EQ(bytes.substr(0, init.size()), init);
    // 1550 dots make rows of 194 bytes, sent as they are: ESC "*b194W" and the bytes.
    const std::string row = ESC + "*b194W";
    size_t rows = 0;
    // Counts rows while the next 7 bytes match the row header, stepping 7 + 194 = 201 bytes a row.
    // The loop stops at the finish sequence.
    for (size_t at = init.size(); bytes.compare(at, row.size(), row) == 0; at += row.size() + 194) ++rows;
    EXPECT_EQ(rows, 1096u);
    const std::string finish = ESC + "*rB" + ESC + "&a1R" + "\x0c";
    // Start, 1096 rows of 201 bytes and the finish make up every byte sent.
    EXPECT_EQ(bytes.size(), init.size() + 1096 * (row.size() + 194) + finish.size());
    EXPECT_EQ(bytes.substr(bytes.size() - finish.size()), finish);
}

TEST_F(LaserplotSession, InstallationSettingsListFileAndQuit) {
    local_names("");
    // The list holds pic.mf twice, once padded with spaces, plus a blank line and a missing file.
    // Two pages come out, so the blank line is passed over and the spaces do not keep the name
    // from opening.
    write_file(dir_.file("pictures.lst"), "pic.mf\r\n\r\n  pic.mf  \r\nmissing.mf\r\n");
    // The empty port answer takes LPT1, which the installation settings name. "@" reads names from
    // a list file, and a missing list is reported by its name without the "@".
    RunResult r = run("\n@pictures.lst\n@nolist\nquit\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Printer port (LPT1) : "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Can't open missing.mf\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Can't open nolist\n"), std::string::npos) << r.out;
    // Two pages on the first printer port, compressed. The picture is 4 mm wide over 1 unit:
    // 23.6 dots a unit at 150 dpi, so the line runs from dot (2, 2) to dot (21, 9), 19 steps
    // along x, y rising 7: dots (2, 2) and (3, 2) begin it, (20, 9) and (21, 9) end it.
    std::vector<PclPage> pages = decode(file("lpt1.prn"));
    ASSERT_EQ(pages.size(), 2u);
    for (const PclPage& p : pages) {
        EXPECT_EQ(p.dpi, 150);
        EXPECT_TRUE(p.all_packbits);
        ASSERT_EQ(p.rows.size(), 1096u);
        EXPECT_EQ(p.width_bytes(), 194u);
        // y = 2 is row 1093, y = 9 row 1086.
        EXPECT_EQ(p.rows[1093][0], 0x30);
        // Byte 2 holds dots 16 to 23, so dots 20 and 21 are its bits 0x08 and 0x04.
        EXPECT_EQ(p.rows[1086][2], 0x0C);
    }
}

TEST_F(LaserplotSession, PortQuestion) {
    local_names("");
    // "PRN" is not one of the ports, so the question is asked again. "q" then ends the session
    // with no output file made.
    RunResult r = run("PRN\nq\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "laserplot 2.2.3\nPrinter port (LPT1) : Can't open PRN\nPrinter port (LPT1) : ");
    EXPECT_FALSE(exists("lpt1.prn"));

    // "?" lists the ports on a line of its own and repeats the question. The next empty line takes
    // LPT1, and an empty metafile name ends the session.
    r = run("?\n\n\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "laserplot 2.2.3\nPrinter port (LPT1) : \nCOM1, COM2, LPT1, LPT2, LPT3 or LPT4\n"
                     "Printer port (LPT1) : Metafile name : ");

    // -p chooses the port without a question.
    r = run("pic.mf\n", {"-p", "lpt3"});
    EXPECT_EQ(r.exit_code, 0);
    // The 31 characters are the version line (16) and "Metafile name :" (15), so no port question
    // came first.
    EXPECT_EQ(r.out.substr(0, 31), "laserplot 2.2.3\nMetafile name :");
    EXPECT_TRUE(exists("lpt3.prn"));
    EXPECT_FALSE(exists("lpt1.prn"));

    // A port outside the list given with -p ends the program with exit code 1 before any question
    // is asked.
    r = run("", {"-p", "LPT9"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "laserplot 2.2.3\nCan't open LPT9\n");
}

TEST_F(LaserplotSession, BadSettingsEndTheProgramBeforeAnythingIsSent) {
    local_names("");
    write_file(dir_.file("laserjet.ini"), "LASERJET PLOT PARAMETERS\n#DPI 0\n");
    // The settings are read before the port question. The echoed line and the error are all that
    // is printed, and no port file is made.
    RunResult r = run("\npic.mf\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "laserplot 2.2.3\n#DPI 0\nSyntax error in laserjet.ini\n");
    EXPECT_FALSE(exists("lpt1.prn"));
}

TEST_F(LaserplotSession, IncompletePictureIsRefused) {
    local_names("");
    write_file(dir_.file("bare.mf"), "GKSM 11 2 0.1 0.1 0.9 0.4\r\nGKSM 0\r\n");
    // After refusing the metafile the program asks for another name. End of input then ends the
    // session with exit code 0 and nothing sent.
    RunResult r = run("\nbare.mf\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "laserplot 2.2.3\nPrinter port (LPT1) : Metafile name : "
                     "\nIncomplete meta file. Can't find GKSM 500 item.\nMetafile name : ");
    EXPECT_FALSE(exists("lpt1.prn"));
}

// The PackBits rows as sent, put in a TIFF by our decoder, read by libtiff's tiffinfo.
TEST_F(LaserplotSession, AnOutsideTiffReaderDecodesThePackBitsRows) {
    // tiffinfo is looked up through the shell; without it the test is skipped rather than failed.
    if (std::system("command -v tiffinfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tiffinfo (libtiff-tools) is not installed; tools/setup.sh installs it";
    local_names("");
    // 40 dots across at one bit a dot make 5 bytes a row, so 24 rows give the 120-byte strip
    // checked below. #PORT LPT2 sends the output to lpt2.prn.
    write_file(dir_.file("laserjet.ini"),
               "LASERJET PLOT PARAMETERS\n#PORT LPT2\n#DPI 100\n#BITMAP_X 40\n#BITMAP_Y 24\n#COMPACT\n");
    write_file(dir_.file("art.mf"), "GKSM 500 A4 10.16 10.16 1 1\r\nGKSM 23 0.1\r\nGKSM 11 3 0.1 0.1 0.9 0.5 0.2 0.8\r\n"
                                    "GKSM 402 0.5 0.3 0.1\r\nGKSM 82\r\nGKSM 0\r\n");
    RunResult r = run("\nart.mf\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::vector<PclPage> pages = decode(file("lpt2.prn"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(pages[0].all_packbits);
    std::string error;
    ASSERT_TRUE(pcl_write_image(pages[0], dir_.file("art.tif"), &error)) << error;
    // tiffinfo runs in the scratch directory with -d to dump the strip data, sending both its
    // output and its errors to art.txt.
    std::string command = "cd '" + dir_.path() + "' && tiffinfo -d art.tif > art.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << file("art.txt");
    std::string info = file("art.txt");
    EXPECT_NE(info.find("Compression Scheme: PackBits"), std::string::npos) << info;
    // The strip's bytes as the outside reader decoded them, in hexadecimal.
    size_t at = info.find("Strip 0:");
    ASSERT_NE(at, std::string::npos) << info;
    std::vector<uint8_t> strip;
    unsigned v;
    int used;
    // The 8 skipped characters are "Strip 0:". Each sscanf reads one two-digit hexadecimal byte,
    // %n gives how far to step, and reading stops at the first text that is not hexadecimal.
    const char* p = info.c_str() + at + 8;
    while (std::sscanf(p, " %2x%n", &v, &used) == 1) {
        strip.push_back(static_cast<uint8_t>(v));
        p += used;
    }
    std::vector<uint8_t> ours;
    for (const auto& row : pages[0].rows) ours.insert(ours.end(), row.begin(), row.end());
    EXPECT_EQ(strip.size(), 5u * 24u);
    EXPECT_EQ(strip, ours);
    // Counting set bits shows ink reached the page, so two equal strips cannot just be two blank
    // ones.
    size_t ink = 0;
    for (uint8_t b : ours) ink += static_cast<size_t>(__builtin_popcount(b));
    EXPECT_GT(ink, 100u);
}

}  // namespace
