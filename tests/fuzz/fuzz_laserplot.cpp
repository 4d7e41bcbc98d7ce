// The laser plotter: the input holds a printer settings file ("laserjet.ini") and, after a
// line "@@", a picture file. The settings are read; a picture is then printed as the
// program prints it (header, scales, sheet format, rasterised bitmap, PCL page on the port
// "LPT1", which writes lpt1.prn in the scratch directory). The bitmap is held to 512 dots a
// side so that an input is done in milliseconds; every other setting is the file's.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "fuzz_support.h"
#include "manufacturing/laserplot/laserplot.h"
#include "manufacturing/laserplot/lp_raster.h"
#include "manufacturing/laserplot/lp_settings.h"
#include "platform/ports.h"
#include "utilities/console/text_dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    static bool fonts = false;
    if (!fonts) {
        if (!lp_open_fonts()) return 0;
        fonts = true;
    }
    std::string settings, picture;
    fuzz::split(data, size, "\n@@\n", &settings, &picture);
    fuzz::write_file("laserjet.ini", settings);
    fuzz::write_file("pic.plt", picture);
    fuzz::write_file("answers.txt", std::string());
    lp_settings_restore_defaults();
    plat_ports_reset_for_tests();
    txt_reset_for_tests();
    BufferedFile* in = bf_open("answers.txt", BF_READ | BF_BINARY, 128);
    BufferedFile* out = bf_open("console.txt", BF_WRITE | BF_BINARY, 128);
    if (in && out && lp_read_settings_file("laserjet.ini", out) != LP_SETTINGS_BAD) {
        LaserSettings& s = lp_settings();
        if (s.bitmap_x > 512) s.bitmap_x = 512;
        if (s.bitmap_y > 512) s.bitmap_y = 512;
        // Formats by names the file may or may not hold, then the picture's own.
        lp_find_format("A4");
        lp_find_format("");
        lp_print_picture("pic.plt", plat_port_number("LPT1"), "LPT1", in, out);
    }
    if (in) bf_close(in);
    if (out) bf_close(out);
    lp_settings_restore_defaults();
    plat_ports_reset_for_tests();
    txt_reset_for_tests();
    return 0;
}
