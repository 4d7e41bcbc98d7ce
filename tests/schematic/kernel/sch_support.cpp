// Shared set-up of the schematic editor's kernel tests.
#include "sch_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/mem.h"
#include "graphics/editor/menu.h"
#include "graphics/tw.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"

namespace schtest {

// Returns each module to its reset state; the database hooks are emptied only after sdb_free_all,
// so hooks a test set stay in force while its records are freed.
void clear_editor() {
    sch_free_pick_lists();
    sch_page_view_reset();
    sch_status_reset();
    sch_free_formats();
    sdb_free_all();
    sdb_state().hooks = SdbHooks{};
    sch_grid_reset();
    sch_draw_reset();
    sch_defaults_reset();
    sch_set_defaults_hook(nullptr);
    sch_program_reset();
    sch_xy_monitor() = SchXyMonitor{};
    menu_reset_for_tests();
}

// Clears first, then resets memory and initialises the database before installing the format and
// page-text hooks into the fresh state.
void reset_editor() {
    clear_editor();
    mem_reset_for_tests();
    sdb_init();
    sch_install_format_hooks();
    sch_install_page_text_hook();
}

std::string frm_file(const std::vector<std::string>& records) {
    // Every record, the tag and comment records included, ends in CR LF.
    std::string s = std::string(49, ' ') + "FORMAT SPECIFICATION\r\n" + "test formats\r\n";
    for (const std::string& r : records) s += r + "\r\n";
    return s;
}

std::vector<std::string> frm_content(const std::string& name, int rows, int columns, int band, int width,
                                     const std::vector<std::string>& texts,
                                     const std::vector<std::string>& polylines, const std::string& areas) {
    // Only texts are counted: frm_content("F", 2, 3, 5, 80) gives "%F", "#11 0 0 80", "3.00 2.00
    // 2.00", "2 3 4 5", "0", then a literal "0" and the areas "0"; polylines sit uncounted before
    // those last two.
    std::vector<std::string> r = {"%" + name, "#11 0 0 " + std::to_string(width), "3.00 2.00 2.00",
                                  std::to_string(rows) + " " + std::to_string(columns) + " 4 " + std::to_string(band),
                                  std::to_string(texts.size())};
    r.insert(r.end(), texts.begin(), texts.end());
    r.insert(r.end(), polylines.begin(), polylines.end());
    r.push_back("0");
    r.push_back(areas);
    return r;
}

std::string frm_text(double row, double column, const std::string& string, int flags) {
    char head[96];
    // Height, width and spacing are fixed and the string's length comes before it: frm_text(1, 2,
    // "AB") gives "1.00 2.00 1.00 0.80 0.20 0 0 0 2 AB".
    std::snprintf(head, sizeof head, "%.2f %.2f 1.00 0.80 0.20 %d 0 0 %zu ", row, column, flags, string.size());
    return head + string;
}

Console::Console() { testing::internal::CaptureStdout(); }

Console::~Console() { text(); }

// Ends the capture on the first call and caches the text, so later calls and the destructor get
// the same text.
std::string Console::text() {
    if (!done_) {
        text_ = testing::internal::GetCapturedStdout();
        done_ = true;
    }
    return text_;
}

bool dialogue_shows_run(const std::vector<DialogueText>& run, int depth) {
    auto matches = [](const char* line, const DialogueText& t) {
        return line && (t.is == LineIs::EQUAL ? t.text == line : std::string(line).find(t.text) != std::string::npos);
    };
    const int n = static_cast<int>(run.size());
    // Window k puts run[i] on line k + i; with depth 3 and two texts, k tries 0 and 1. An empty
    // run matches whenever depth is at least zero.
    for (int k = 0; k + n <= depth; ++k) {
        bool all = true;
        for (int i = 0; i < n && all; ++i) all = matches(tw_line_text(k + i), run[i]);
        if (all) return true;
    }
    return false;
}

bool dialogue_shows(const std::string& text, int depth, LineIs is) { return dialogue_shows_run({{text, is}}, depth); }

}  // namespace schtest
