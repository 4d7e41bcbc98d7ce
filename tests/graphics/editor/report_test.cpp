// Report files: choosing and writing, the dialogue window instead of a file, Display report
// and Print report through printer.ini to a printer port.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "base/lgn.h"
#include "editor_screen.h"
#include "graphics/editor/report.h"
#include "graphics/tw.h"
#include "platform/files.h"
#include "platform/ports.h"

namespace {

using namespace edtest;

ReportContext strip_context() {
    ReportContext c;
    c.view = kStripView;
    c.x = 100;
    c.y = 1950;
    return c;
}

// A session whose printer ports are all unmapped (they write lpt<n>.prn in its directory).
struct ReportScreen : EditorScreen {
    explicit ReportScreen(const std::string& script) : EditorScreen(script) {
        for (const char* port : {"CAE_PORT_LPT1", "CAE_PORT_LPT2", "CAE_PORT_LPT3", "CAE_PORT_LPT4"}) env.unset(port);
        plat_ports_reset_for_tests();
    }
    // A port stays open once used: the next session must not write into this directory.
    ~ReportScreen() { plat_ports_reset_for_tests(); }
    std::string file(const std::string& name) const { return testutil::read_file(dir.file(name)); }
    bool exists(const std::string& name) const { return testutil::file_exists(dir.file(name)); }
};

// True when one of the last lines of the dialogue window holds the text.
bool dialogue_shows(const std::string& text) {
    for (int k = 0; k < 6; ++k)
        if (std::string(tw_line_text(k)).find(text) != std::string::npos) return true;
    return false;
}

TEST(Report, DefaultFileWrittenWithLineEnds) {
    ReportScreen screen("key y\n");
    BufferedFile* f = rpt_open(strip_context());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rpt_line(f, "\nSpace violations\n"), 1);
    EXPECT_EQ(rpt_line(f, "  P1 - P2"), 1);
    EXPECT_EQ(rpt_close(f), 1);
    EXPECT_EQ(screen.file("temp.rpt"), "\r\nSpace violations\r\n  P1 - P2\r\n");
}

TEST(Report, ExistingFileIsSupersededOnlyWhenTheUserAgrees) {
    struct Case {
        const char* script;      // temp.rpt? supersede? then a name when asked
        const char* temp_rpt;    // temp.rpt afterwards
        const char* other_rpt;   // other.rpt afterwards ("" when not written)
    };
    const Case cases[] = {
        {"key y\nkey n\ntype other.rpt\n", "old", "new\r\n\r\n"},
        {"key y\nkey y\n", "new\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ReportScreen screen(c.script);
        testutil::write_file(screen.dir.file("temp.rpt"), "old");
        BufferedFile* f = rpt_open(strip_context());
        ASSERT_NE(f, nullptr);
        rpt_line(f, "new\n");
        rpt_close(f);
        EXPECT_EQ(screen.file("temp.rpt"), c.temp_rpt);
        EXPECT_EQ(screen.file("other.rpt"), c.other_rpt);
    }
}

TEST(Report, NoNameSendsTheReportToTheDialogueWindow) {
    // "Report file = temp.rpt" answered no, then an empty name.
    ReportScreen screen("key n\nkey ENTER\n");
    BufferedFile* f = rpt_open(strip_context());
    EXPECT_EQ(f, nullptr);
    rpt_line(f, "\nHidden pads: none");
    EXPECT_STREQ(tw_line_text(0), "Hidden pads: none");
    EXPECT_EQ(rpt_close(f), 1);
    EXPECT_FALSE(screen.exists("temp.rpt"));
}

TEST(Report, RefusedNameIsAskedAgain) {
    ReportScreen screen("key n\ntype nodir/x.rpt\ntype ok.rpt\n");
    BufferedFile* f = rpt_open(strip_context());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(dialogue_shows("Can't open nodir/x.rpt"));
    rpt_close(f);
    EXPECT_EQ(screen.file("ok.rpt"), "\r\n");
}

// Display report: what the window holds while the report is shown.
int g_ring, g_visible, g_used;
std::string g_newest, g_oldest;
int sampling_reader(int* view, double* x, double* y) {
    g_ring = tw_window().ring_size;
    g_visible = tw_window().visible;
    g_used = tw_window().lines_used;
    g_newest = tw_line_text(0);
    g_oldest = tw_line_text(g_used - 1);
    return editor_read_locator(view, x, y);
}
int g_redraws = 0;
void redraw() { ++g_redraws; }

TEST(Report, DisplayKeepsTheLast120LinesThenRestoresTheWindow) {
    // The event that ends the display lies outside the enlarged window (a pick inside it
    // scrolls the window and is not returned).
    ReportScreen screen("key y\npick 1000 20\n");
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    testutil::write_file(screen.dir.file("temp.rpt"), text);
    ReportContext c = strip_context();
    c.box.read_event = sampling_reader;
    c.redraw = redraw;
    g_redraws = 0;
    g_used = 0;
    rpt_display(c);
    EXPECT_EQ(g_ring, 120);
    EXPECT_EQ(g_visible, 30);
    EXPECT_EQ(g_used, 120);
    EXPECT_EQ(g_newest, "line 200");
    EXPECT_EQ(g_oldest, "line 81");
    EXPECT_EQ(tw_window().ring_size, 10);
    EXPECT_EQ(tw_window().visible, 3);
    EXPECT_EQ(g_redraws, 1);
}

TEST(Report, DisplayWithoutANameShowsNothing) {
    ReportScreen screen("key n\nkey ENTER\n");
    ReportContext c = strip_context();
    c.redraw = redraw;
    g_redraws = 0;
    rpt_display(c);
    EXPECT_EQ(g_redraws, 0);
    EXPECT_EQ(tw_window().ring_size, 10);
}

struct PortCase {
    const char* what;
    const char* printer_ini;    // local printer.ini, or null
    const char* installed_ini;  // printer.ini reached through the logical names, or null
    const char* answers;        // after the report file's question
    const char* file;           // where the lines go, or null when nothing is printed
};

TEST(Report, PrintCopiesTheReportToThePort) {
    const PortCase cases[] = {
        {"no printer.ini: LPT1", nullptr, nullptr, "key y\n", "lpt1.prn"},
        {"#PORT of the local file", "; printer\r\n#PORT LPT2\r\n", nullptr, "key y\n", "lpt2.prn"},
        {"printer.ini through the logical names", nullptr, "#PORT   LPT3  \n", "key y\n", "lpt3.prn"},
        {"a local file wins", "#PORT LPT2\n", "#PORT LPT3\n", "key y\n", "lpt2.prn"},
        {"another port typed", nullptr, nullptr, "key n\ntype lpt4\n", "lpt4.prn"},
        {"no port given", nullptr, nullptr, "key n\nkey ENTER\n", nullptr},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.what);
        ReportScreen screen(std::string("key y\n") + c.answers);
        testutil::write_file(screen.dir.file("temp.rpt"), "Components used\r\n\r\n  U1 7400\r\n");
        if (c.printer_ini) testutil::write_file(screen.dir.file("printer.ini"), c.printer_ini);
        if (c.installed_ini) {
            ASSERT_EQ(plat_make_directory(screen.dir.file("cfg").c_str()), 0);
            testutil::write_file(screen.dir.file("cfg/printer.ini"), c.installed_ini);
            testutil::write_file(screen.dir.file("cae.lgn"), "%LOGICAL NAMES\nprinter.ini cfg/printer.ini\n%&\n");
            lgn_reset_for_tests();
        }
        rpt_print(strip_context());
        for (const char* f : {"lpt1.prn", "lpt2.prn", "lpt3.prn", "lpt4.prn"}) {
            if (c.file && std::string(f) == c.file)
                EXPECT_EQ(screen.file(f), "Components used\r\n\r\n  U1 7400\r\n");
            else
                EXPECT_FALSE(screen.exists(f)) << f;
        }
    }
}

TEST(Report, PrintToAPortThatCannotBeOpened) {
    ReportScreen screen("key y\nkey n\ntype nodir/p.prn\n");
    testutil::write_file(screen.dir.file("temp.rpt"), "x\r\n");
    rpt_print(strip_context());
    EXPECT_TRUE(dialogue_shows("Can't open nodir/p.prn"));
}

TEST(Report, PrintStopsAtTheFirstFailedWrite) {
    // The report comes through a pipe, so what print never read stays in it; the printer is a
    // device that takes nothing (/dev/full). 200 lines of 50 bytes: once the printer has
    // refused its first buffer of 1024 bytes, print reads no further and says so once.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string text;
    for (int i = 0; i < 200; ++i) {
        std::string line = "report line " + std::to_string(1000 + i);
        text += line + std::string(48 - line.size(), '.') + "\r\n";
    }
    ASSERT_EQ(text.size(), 10000u);
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    const std::string name = "/proc/self/fd/" + std::to_string(fds[0]);
    ReportScreen screen("key n\ntype " + name + "\nkey y\n");
    screen.env.set("CAE_PORT_LPT1", "/dev/full");
    rpt_print(strip_context());
    screen.env.unset("CAE_PORT_LPT1");
    size_t unread = 0;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) unread += static_cast<size_t>(n);
    close(fds[0]);
    EXPECT_GT(unread, text.size() / 2) << "the copy went on after the printer failed";
    int messages = 0;
    for (int k = 0; k < 6; ++k)
        if (std::string(tw_line_text(k)) == "Can't write LPT1") ++messages;
    EXPECT_EQ(messages, 1);
}

struct PrinterIniCase {
    const char* content;
    const char* port;
};

TEST(Report, PrinterPortFromPrinterIni) {
    const PrinterIniCase cases[] = {
        {nullptr, "LPT1"},
        {"#PORT COM2\n", "COM2"},
        {"#PORT\n", "LPT1"},
        {"PORT LPT2\n#PORT LPT3\n#PORT LPT4\n", "LPT3"},
    };
    for (const PrinterIniCase& c : cases) {
        ReportScreen screen("");
        if (c.content) testutil::write_file(screen.dir.file("printer.ini"), c.content);
        char port[16];
        rpt_printer_port(port, sizeof port);
        EXPECT_STREQ(port, c.port) << (c.content ? c.content : "(none)");
    }
}

}  // namespace
