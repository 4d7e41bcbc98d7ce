// Running the layout editor's commands in the tests: a board in the working store, the screen
// open with an input script, the command table installed and the item of a command code made
// the current item (its handler reads its code and prompt from there), and the device pixels of
// board points while the whole board is shown.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/editor/menu.h"
#include "pcb/commands/ptable.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pview.h"
#include "tests/pcb/board_invariants.h"
#include "tests/pcb/editor/editor_test_util.h"
#include "tests/pcb/editor/screen_util.h"

namespace cmdtest {

// The table item of a command code.
inline MenuItem* item_of(int code) {
    MenuItem* items = pcb_menu_items();
    for (int i = 0; i < PCB_MENU_ITEMS; ++i)
        if (items[i].code == code) return &items[i];
    return nullptr;
}

class CommandTest : public edtest::EditorTest {
protected:
    void TearDown() override {
        delete screen_;
        screen_ = nullptr;
        menu_reset_for_tests();
        edtest::EditorTest::TearDown();
    }
    // The board's store becomes the working store.
    void use(WordStore* s) {
        pcb_editor_reset();
        pcb_editor().work_store = s;
        pcb_editor_load_header();
        pcb_editor_count_highest();
    }
    // The screen opens with the script, the whole board shown; the item of code is the current
    // item.
    void start(const std::string& script, int code) {
        delete screen_;
        screen_ = new edtest::Screen(script);
        ASSERT_TRUE(screen_->ok);
        menu_install(pcb_menu_configuration());
        pui_set_whole_board_window();
        menu_state().current_item = item_of(code);
        ASSERT_NE(menu_state().current_item, nullptr) << code;
    }
    // "pick X Y" at a board point while the whole board is shown.
    static std::string at(double x, double y, const char* button = "") {
        const EditorState& e = pcb_editor();
        int px = 0, py = 0;
        edtest::board_pixel(x, y, 0, 0, e.board_width, e.board_height, false, &px, &py);
        return "pick " + std::to_string(px) + " " + std::to_string(py) + (button[0] ? std::string(" ") + button : "") +
               "\n";
    }
    // The cursor moved to a board point (keys then come from there).
    static std::string over(double x, double y) {
        std::string pick = at(x, y);
        return "move" + pick.substr(4);
    }
    // A pick in the menu column, off every item: ends a command's loop.
    static std::string menu_pick() { return "pick 1000 200\n"; }
    edtest::Screen* screen_ = nullptr;
};

}  // namespace cmdtest
