// Device and palette files: the input holds a device file and, after a line "@@", the
// palette file of the terminal types (through a local "cae.lgn"). The display is set up
// from them and the palettes of two programs are loaded.
#include <cstdint>
#include <string>

#include "base/lgn.h"
#include "fuzz_support.h"
#include "graphics/gk.h"
#include "graphics/dialogue.h"
#include "graphics/gk_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    std::string device, palette;
    fuzz::split(data, size, "\n@@\n", &device, &palette);
    fuzz::write_file("device.ini", device);
    fuzz::write_file("fuzz.pal", palette);
    fuzz::write_file("cae.lgn", std::string("%LOGICAL NAMES\nflash fuzz.pal\nflash-qd fuzz.pal\nmo fuzz.pal\n"
                                            "vga fuzz.pal\n%PROGRAMS\n%&\n"));
    fuzz::close_display();
    auto run = [&] {
        if (gk_open_kernel() != 1) return;
        char name[32] = "";
        TerminalSettings settings{};
        settings.window_factor = 1.0;
        if (gk_read_device_ini(name, sizeof name, "scene", &settings) == 1) {
            gk_load_palette(name, "other");
            gk_load_palette(name, "");
        }
    };
    fuzz::run_trapped(run);
    fuzz::close_display();
    return 0;
}
