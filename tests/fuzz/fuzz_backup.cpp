// Backup journal replay: the input's first byte chooses the order in which the program
// asks for inputs (locator, line or key, two bits a request); the rest is a journal that
// the user restores. The replay runs until the journal ends; the next live input ends the
// program at the end of the display's script (trapped).
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "graphics/backup.h"
#include "graphics/gk.h"
#include "graphics/tw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::enter_scratch();
    const uint8_t order = data[0];
    fuzz::write_file("saved.bak", data + 1, size - 1);
    auto run = [&] {
        if (!fuzz::open_display("type saved.bak\n")) return;
        if (bk_choose(BK_RESTORE) != BK_RESTORE) return;
        KernelState& k = gk_state();
        for (int i = 0; i < 4096 && k.journal_mode == GK_JOURNAL_REPLAY; ++i) {
            switch ((order >> (2 * (i % 4))) & 3) {
            case 0:
            case 3: {
                int t = i % 2 ? -1 : 0;
                double x = 0.5, y = 0.5;
                gk_request_locator(&t, &x, &y);
                break;
            }
            case 1: {
                char line[81];
                tw_read_line(line, sizeof line, "\nLine = ", TEXT_TRIM_NONE);
                break;
            }
            default:
                tw_read_key();
                break;
            }
        }
    };
    fuzz::run_trapped(run);
    fuzz::close_display();
    return 0;
}
