// Questions and digitising shared by the TEXT & LINES commands of the page and of the symbol.
#include "schematic/commands/drawask.h"

#include <algorithm>
#include <cstdio>

#include "schematic/commands/drawops.h"
#include "schematic/kernel/geometry.h"

namespace scmd {

bool ask_rotation_increment(int orientation, int* n) {
    char prompt[80], answer[32];
    std::snprintf(prompt, sizeof prompt, "\nCurrent orientation = %d degrees, Increment = ", orientation);
    for (;;) {
        if (sch_read_line(prompt, answer, sizeof answer) == 0) return false;
        int v;
        char extra;
        if (std::sscanf(answer, "%d %c", &v, &extra) == 1 && v > -360 && v < 360) {
            *n = v;
            return true;
        }
        sch_show_prompt("\n-359 to +359 degrees, please");
    }
}

bool ask_text_size(double mm[3]) {
    char answer[128];
    sch_read_line("\nEnter Height Width and Spacing (unit = mm):", answer, sizeof answer);
    ScmdSizeResult r = scmd_parse_text_size(answer, mm);
    if (r != SCMD_SIZE_OK) {
        sch_show_prompt(scmd_size_message(r));
        return false;
    }
    std::copy(mm, mm + 3, scmd_drawing_state().text_mm);
    return true;
}

void show_text_attributes(const Text* t) {
    char message[120];
    std::snprintf(message, sizeof message, "\nHeight: %lf mm, Width: %lf mm, Spacing: %lf mm",
                  t->height * SCMD_MM_PER_UNIT, t->width * SCMD_MM_PER_UNIT, t->spacing * SCMD_MM_PER_UNIT);
    sch_show_prompt(message);
}

bool arc_points(PointReader read, double p[6]) {
    static const char* const prompts[3] = {"\nDigitize the start point!", "\nDigitize the middle point!",
                                           "\nDigitize the end point!"};
    for (int k = 0; k < 3;) {
        Input in = read(prompts[k], &p[2 * k], &p[2 * k + 1]);
        if (in == INPUT_END) return false;
        if (in != INPUT_PAGE) continue;
        if (k > 0 && sch_point_distance_squared(p[2 * k], p[2 * k + 1], p[2 * k - 2], p[2 * k - 1], SCH_FAR) < 0.3) {
            sch_show_prompt("\nPoints too close.");
            continue;
        }
        ++k;
    }
    return true;
}

}  // namespace scmd
