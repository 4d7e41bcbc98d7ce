// The test scene: opens the display from the device file as the program "scene", draws
// segments under two transformations, a ring with a hole, a highlighted and an XOR segment
// and the dialogue window, then either writes the screen as PNG (--snap FILE) or reads
// locator input, printing each as "key transformation x y", until the key Q.
#include <cstdio>
#include <cstring>

#include "graphics/dialogue.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"

namespace {

void line(double x1, double y1, double x2, double y2) {
    const float p[] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)};
    gk_polyline(2, p);
}

void draw_scene() {
    const float w1[] = {0, 0, 1023, 767}, v1[] = {0, 0, 1, 0.75f};
    const float w2[] = {0, 0, 10, 10}, v2[] = {0.5f, 0.25f, 0.75f, 0.5f};
    gk_set_window(1, w1);
    gk_set_viewport(1, v1);
    gk_set_window(2, w2);
    gk_set_viewport(2, v2);

    gk_select_transformation(1);
    gk_create_segment(1);
    gk_set_line_colour(1);
    const float frame[] = {2, 2, 1021, 2, 1021, 765, 2, 765, 2, 2};
    gk_polyline(5, frame);
    gk_set_line_colour(2);
    const float zigzag[] = {40, 600, 120, 680, 200, 600, 280, 680, 360, 600};
    gk_polyline(5, zigzag);
    gk_set_linetype(2);
    gk_set_line_colour(4);
    line(40, 560, 360, 560);
    gk_set_linetype(1);
    gk_close_segment();

    // The ring is built hidden, so that its hole applies when it is shown.
    gk_create_segment(2);
    gk_set_visibility(2, 0);
    gk_set_fill_colour(5);
    gk_fill_circle(250, 250, 80, 0, 1);
    gk_fill_circle(250, 250, 40, 0, 0);
    gk_close_segment();
    gk_set_visibility(2, 1);

    gk_select_transformation(2);
    gk_create_segment(3);
    gk_set_fill_colour(3);
    gk_fill_box(1, 1, 4, 4);
    gk_set_fill_colour(6);
    const float triangle[] = {5, 1, 9, 1, 7, 8};
    gk_fill_area(3, triangle, 1);
    gk_set_line_colour(1);
    line(-5, 9, 15, 9);   // clipped to the viewport
    gk_close_segment();

    gk_select_transformation(1);
    gk_create_segment(4);
    gk_set_line_colour(2);
    line(450, 100, 900, 100);
    gk_close_segment();
    gk_set_highlighting(4, 1);

    gk_create_segment(5);
    gk_set_segment_mode(5, 0);
    gk_set_fill_colour(4);
    gk_fill_box(100, 520, 300, 620);
    gk_close_segment();

    tw_show(1);
    tw_print("\nScene drawn.", 1);
}

}  // namespace

int main(int argc, char** argv) {
    const char* snap = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--snap") == 0 && i + 1 < argc) snap = argv[++i];
    char terminal[32] = "";
    TerminalSettings settings{};
    settings.window_factor = 1.0;
    // The kernel alone with its dialogue window: no fonts, picture files or journal.
    tw_install_hooks();
    if (!gk_read_device_ini(terminal, sizeof terminal, "scene", &settings)) return 1;
    draw_scene();
    if (snap) {
        ras_present();
        bool ok = ras_write_png(snap);
        std::printf("driver %s\n", ras_driver_name());
        gk_close_workstation(terminal);
        gk_close_kernel();
        return ok ? 0 : 2;
    }
    for (;;) {
        int t = -1;
        double x = 0, y = 0;
        int key = gk_request_locator(&t, &x, &y);
        std::printf("%c %d %.3f %.3f\n", key, t, x, y);
        std::fflush(stdout);
        if (key == 'Q') break;
    }
    gk_deactivate_workstation(terminal);
    gk_close_workstation(terminal);
    gk_close_kernel();
    return 0;
}
