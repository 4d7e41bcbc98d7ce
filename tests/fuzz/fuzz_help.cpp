// Help pages: the input is a page, drawn by the help viewer into its segment on the
// headless display.
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/gk.h"
#include "graphics/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    static bool open = false;
    if (!open) {
        if (!fuzz::open_display("")) return 0;
        const float viewport[4] = {0, 0, 0.75f, 0.75f};
        gk_set_viewport(2, viewport);
        open = true;
    }
    fuzz::write_file("page.p1", data, size);
    gk_select_transformation(2);
    help_draw_page("page.p1");
    help_reset_for_tests();
    return 0;
}
