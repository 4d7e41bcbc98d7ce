// The laser plotter program: start-up, the port and picture questions, one picture printed.

#include "manufacturing/laserplot/laserplot.h"

#include <cstring>

#include "base/lgn.h"
#include "base/port.h"
#include "base/text.h"
#include "manufacturing/laserplot/lp_pcl.h"
#include "manufacturing/laserplot/lp_raster.h"
#include "manufacturing/laserplot/lp_settings.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "utilities/console/text_dialogue.h"

namespace {

const char* const PROGRAM_KEY = "L";
const char* const VERSION = "2.2.3";
const char* const PORT_HELP = "COM1, COM2, LPT1, LPT2, LPT3 or LPT4";
const char* const PICTURE_HELP = "The name of the file, containing the picture in TGKS format";

void say(BufferedFile* out, const std::string& text) { txt_puts(out, text.c_str()); }

// The answer to "Printer port": the port number, or -1 to end the program.
int ask_port(std::string* name, BufferedFile* in, BufferedFile* out) {
    // Repeats until an answer names a port: a failed or empty prompt or QUIT gives -1, which ends
    // the program with exit code 0. Only an accepted answer replaces name, so after a bad answer
    // the previous name stays the offered default.
    for (;;) {
        char answer[TXD_LINE_BUFFER];
        if (!txd_prompt_line(answer, sizeof answer, "Printer port", name->c_str(), PORT_HELP, in, out)) return -1;
        if (txd_match_keyword(answer, "QUIT")) return -1;
        int port = plat_port_number(answer);
        if (port < 0) {
            say(out, std::string("Can't open ") + answer + "\n");
            continue;
        }
        *name = answer;
        return port;
    }
}

// The picture files of a list file, one name a line.
void print_list(const char* list, int port, const std::string& port_name, BufferedFile* in, BufferedFile* out) {
    // A list that cannot be opened shows the message and prints nothing.
    PlatStream* s = plat_stream_open(list, PLAT_STREAM_READ);
    if (!s) {
        say(out, std::string("Can't open ") + list + "\n");
        return;
    }
    std::string line;
    while (plat_stream_getline(s, line)) {
        char name[TXD_LINE_BUFFER];
        // Cut to one less than the buffer so the line and its terminator fit before trimming.
        if (line.size() >= sizeof name) line.resize(sizeof name - 1);
        text_trim(name, sizeof name, line.c_str(), TEXT_TRIM_BOTH, ' ');
        size_t n = std::strlen(name);
        while (n > 0 && (name[n - 1] == '\r' || name[n - 1] == ' ')) name[--n] = '\0';
        // Blank lines are skipped. The result is ignored, so a refused or abandoned picture does
        // not stop the rest of the list. A name starting with '@' inside a list is taken as a
        // picture name, not as another list.
        if (name[0] != '\0') lp_print_picture(name, port, port_name, in, out);
    }
    plat_stream_close(s);
}

}  // namespace

LpPrintResult lp_print_picture(const char* picture, int port, const std::string& port_name, BufferedFile* in,
                               BufferedFile* out) {
    LpPictureHeader header;
    // Each header failure gets its own message and is refused before any bitmap is allocated.
    switch (lp_read_header(picture, &header)) {
    case LP_HEADER_OK:
        break;
    case LP_HEADER_CANT_OPEN:
        say(out, std::string("Can't open ") + picture + "\n");
        return LP_REFUSED;
    case LP_HEADER_MISSING:
        say(out, "\nIncomplete meta file. Can't find GKSM 500 item.\n");
        return LP_REFUSED;
    case LP_HEADER_BAD:
        say(out, "\nBad GKSM 500 item: the sheet size and the extents must be above 0.\n");
        return LP_REFUSED;
    }
    LaserSettings& s = lp_settings();
    LpScale scale = lp_scale(header, s);
    if (!lp_scale_usable(scale)) {
        say(out, "\nBad GKSM 500 item: the sheet size over the x extent gives no scale.\n");
        return LP_REFUSED;
    }
    // Without a known format the bitmap is landscape and the settings' font is used.
    PlotSheetFormat* format = lp_find_format(header.format.c_str());
    LpBitmap bitmap;
    bool portrait = format && format->orientation == LP_PORTRAIT;
    // On allocation failure the user must press Enter before the picture is refused.
    if (!lp_bitmap_alloc(&bitmap, s.bitmap_x, s.bitmap_y, portrait)) {
        say(out, "Can't allocate sufficiently large memory segment.\nAborting!\n");
        say(out, "Try to set lower resolution in the LASERJET.INI file.\n\n");
        char answer[TXD_LINE_BUFFER];
        txd_read_line(answer, sizeof answer, "\nPress <Enter> to continue", TEXT_TRIM_NONE, in, out);
        return LP_REFUSED;
    }
    say(out, "Creating bit map\n");
    lp_show_ruler(out);
    // The bitmap is freed on this path too; a rasterising failure is reported as a file that
    // cannot be opened.
    if (lp_rasterise(picture, scale, format ? format->font : s.font, &bitmap, out) != LP_RASTER_DONE) {
        lp_bitmap_free(&bitmap);
        say(out, std::string("Can't open ") + picture + "\n");
        return LP_REFUSED;
    }
    LpPrinter printer{port, port_name, in, out};
    // The bitmap is freed whatever the send gave; anything but LP_SEND_DONE counts as abandoned.
    LpSendResult sent = lp_print_page(printer, bitmap, s, format);
    lp_bitmap_free(&bitmap);
    return sent == LP_SEND_DONE ? LP_PRINTED : LP_ABANDONED;
}

int laserplot_main(int argc, char** argv) {
    BufferedFile* in = nullptr;
    BufferedFile* out = nullptr;
    char key[4];
    text_copy(key, sizeof key, PROGRAM_KEY);
    char program[128] = "";
    lgn_find_program(program, sizeof program, key, 1);
    char terminal[128] = "";
    // The terminal type is not needed to print; without a device file the console serves.
    if (!txd_open_terminal(terminal, sizeof terminal, &in, &out)) txt_open_console(&in, &out);
    txt_printf(out, "%s %s\n", program, VERSION);

    // Without the fonts no picture can be drawn, so the program ends with 1 before any question.
    if (!lp_open_fonts()) {
        say(out, "Can't load font description.\n");
        return 1;
    }
    // The defaults are set first and the settings file is read after them; a bad file ends the
    // program with 1.
    lp_settings_restore_defaults();
    if (lp_read_settings(out) == LP_SETTINGS_BAD) return 1;
    LaserSettings& s = lp_settings();

    std::string port_name = s.port;
    int port;
    // -p needs a following argument (argc above 2). Its name replaces the settings' port, and an
    // unknown port ends with 1 instead of asking. Otherwise the settings' port is the offered
    // default.
    if (argc > 2 && std::strcmp(argv[1], "-p") == 0) {
        port_name = argv[2];
        port = plat_port_number(argv[2]);
        if (port < 0) {
            say(out, "Can't open " + port_name + "\n");
            return 1;
        }
    } else {
        port = ask_port(&port_name, in, out);
        if (port < 0) return 0;
    }
    // The line speed is set only when the settings give one above 0.
    if (s.baud > 0) port_set_line(port, s.baud, -1, -1, -1, 0, 0);

    // Pictures are asked for until an empty answer, a failed prompt or QUIT; an answer starting
    // with '@' names a list file.
    for (;;) {
        char answer[TXD_LINE_BUFFER];
        if (!txd_prompt_line(answer, sizeof answer, "Metafile name", "", PICTURE_HELP, in, out)) break;
        if (txd_match_keyword(answer, "QUIT")) break;
        if (answer[0] == '@') print_list(answer + 1, port, port_name, in, out);
        else lp_print_picture(answer, port, port_name, in, out);
    }
    // Always 0 here, whatever the individual pictures gave.
    return 0;
}
