// Report files of the graphic programs: choosing and writing a report, showing it in the
// enlarged dialogue window, and printing it on a printer port.
//
// Questions go through the yes/no box at the caller's point; typed names through the
// dialogue window. With no file chosen, report lines go to the dialogue window instead.
#pragma once

#include "base/bfile.h"
#include "graphics/editor/yesno.h"

struct ReportContext {
    YesNoStyle box;                  // how the questions are drawn
    int view = 1;                    // where they are asked (the last pick)
    double x = 0, y = 0;
    const char* prompt = "\nReport file = ";   // the caller's prompt for a name
    void (*redraw)() = nullptr;      // after Display report: redraw what the window covered
    void (*busy)(int on) = nullptr;  // hides (0) and shows (1) "BUSY" around typed input
};

// Buffer size of report files.
constexpr uint16_t REPORT_BUFFER = 1024;
// The dialogue window while a report is displayed.
constexpr int REPORT_DISPLAY_LINES = 120;
constexpr int REPORT_DISPLAY_VISIBLE = 30;

// Chooses and opens the report file for writing: "Report file = temp.rpt" (yes takes it),
// else the caller's prompt; an existing file is superseded only when the user agrees; a file
// that cannot be opened shows "\nCan't open %s" and the name is asked again. Null when the
// user gave an empty name: the report then goes to the dialogue window. A regular file (or a
// new one) is written into a new file beside it that takes its name only at a close that
// found the report whole; a port, a device or a named pipe is written directly.
BufferedFile* rpt_open(const ReportContext& context);

// Writes text unchanged (the texts carry their own line feeds) to the report, or prints it in
// the dialogue window when there is no report file. 0 when a write failed; after a failed
// write nothing more goes into the report.
int rpt_line(BufferedFile* report, const char* text);

// Writes the final line feed and closes the report; nothing without one. 0 when a write or
// the close failed: the file the report was to supersede stays as it was, a new name gets no
// file, and "CXE006 - Can't write complete record for <name>" is logged and shown.
int rpt_close(BufferedFile* report);

// Display report: chooses a report file to read as rpt_open does (without the supersede
// question), shows it in the dialogue window enlarged to 120 lines with 30 visible (the last
// 120 lines of a longer file stay), waits for one event, gives the window back its former
// size and calls the redraw hook.
void rpt_display(const ReportContext& context);

// Print report: chooses a report file to read, takes the port from the "#PORT" line of
// "printer.ini" (working directory, else the logical names; "LPT1" without one), asks
// "Printer port = %s" (no: "\nPrinter port = "; an empty answer prints nothing), and copies the
// report to the port line by line. A port that cannot be opened shows "\nCan't open %s".
void rpt_print(const ReportContext& context);

// The port named by "printer.ini" ("LPT1" when there is none), into out (cap bytes).
void rpt_printer_port(char* out, size_t cap);
