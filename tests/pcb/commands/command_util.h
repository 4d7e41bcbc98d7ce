// Running the layout editor's commands in the tests: a board in the working store, the screen
// open with an input script, the command table installed and the item of a command code made
// the current item (its handler reads its code and prompt from there), and the device pixels of
// board points while the whole board is shown.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>
#include <string>

#include "graphics/editor/menu.h"
#include "pcb/commands/pforms.h"
#include "pcb/commands/plib.h"
#include "pcb/commands/ptable.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pview.h"
#include "tests/pcb/board_invariants.h"
#include "tests/pcb/editor/editor_test_util.h"
#include "tests/pcb/editor/screen_util.h"
#include "tests/pcb/netlist/libbuild.h"
#include "testutil/testutil.h"

namespace cmdtest {

// The table item of a command code.
inline MenuItem* item_of(int code) {
    MenuItem* items = pcb_menu_items();
    for (int i = 0; i < PCB_MENU_ITEMS; ++i)
        if (items[i].code == code) return &items[i];
    return nullptr;
}

// The design "place" in the working directory with the fixture footprint library fplib beside
// it, loaded as the editor's netlist. Its parts, in order: U1 DIPT (footprints DIL8, then
// DIL8W), U2 SOT (SO8), U3 CONN (CONN14), U4 SOTG (SOT23), U5 SMD (SMDG), U6 ODDT (ODD, a kind
// no placement knows), U7 NOFP (no footprint). Every type comes from the source library fplib.
inline bool load_place_design() {
    write_footprint_design("place",
                           {{"DIPT", {"DIL8", "DIL8W"}}, {"SOT", {"SO8"}}, {"CONN", {"CONN14"}}, {"SOTG", {"SOT23"}},
                            {"SMD", {"SMDG"}}, {"ODDT", {"ODD"}}, {"NOFP", {}}},
                           "fplib");
    std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), "fplib.pcs",
                               std::filesystem::copy_options::overwrite_existing);
    DesignNetlist& net = pcb_netlist();
    plib_reset();
    dlib_init(net);
    net.parameter_reader = dlib_read_pcb_parameters;
    net.show = [](const char*) {};
    EditorState& e = pcb_editor();
    e.netlist = &net;
    e.netlist_loaded = dlib_load_design("place", net) == DLIB_OK;
    return e.netlist_loaded;
}

// Words from..to of a record of the store.
inline std::vector<int32_t> record_words(const WordStore* s, int32_t record, int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t k = from; k <= to; ++k) v.push_back(ws_peek(s, record, k));
    return v;
}

// The word of two label characters, the first in the high byte.
inline int32_t chars(char a, char b) { return (static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b); }

// A pick in the middle of a box in NDC.
inline std::string ndc_box_pick(const double box[4]) {
    return "pick " + std::to_string(edtest::ndc_x((box[0] + box[2]) / 2)) + " " +
           std::to_string(edtest::ndc_y((box[1] + box[3]) / 2)) + "\n";
}
// Picks on the field of row `row` of a command's form of `rows` rows, and on its OK button.
inline std::string form_field_pick(int rows, int row) {
    double box[4];
    pcmd_form_field_box(rows, false, row, box);
    return ndc_box_pick(box);
}
inline std::string form_ok_pick() {
    double box[4];
    pcmd_form_button_box(0, box);
    return ndc_box_pick(box);
}

// The ground plane G1 (layer 0, (1000, 1000)-(1400, 1400)) with the hole G2 ((1100, 1100)-(1200,
// 1200)) in its hole chain, both with room for 9 vertices.
inline void plane_with_hole(edtest::Board& b, int32_t* g1, int32_t* g2) {
    using edtest::id;
    *g1 = b.add({id(PCB_PLANE, 1), 0, 1000, 1000, 1400, 1400, 0, 0, 0, 0, 0, 4},
                {1000, 1000, 1400, 1000, 1400, 1400, 1000, 1400, 1000, 1000, 0, 0, 0, 0, 0, 0, 0, 0});
    *g2 = b.add({id(PCB_PLANE, 2), 0, 1100, 1100, 1200, 1200, 0, 0, 0, 0, 0, 3},
                {1100, 1100, 1200, 1100, 1200, 1200, 1100, 1100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.put(*g1, 26, {*g2});
    b.put(*g2, 24, {*g1, id(PCB_PLANE, 1)});
}

// The part of a label in the editor's netlist.
inline DlibPart* part_labelled(const char* label) { return dlib_find_part(label, pcb_netlist().parts); }

class CommandTest : public edtest::EditorTest {
protected:
    void TearDown() override {
        delete screen_;
        screen_ = nullptr;
        pcb_editor().netlist = nullptr;
        plib_reset();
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

// The fixture board allkinds.pcb as the working store.
class AllkindsTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        s_ = edtest::load_allkinds();
        ASSERT_NE(s_, nullptr);
        use(s_);
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        ws_free(s_);
        CommandTest::TearDown();
    }
    int32_t w(int32_t r, int32_t k) const { return ws_peek(s_, r, k); }
    WordStore* s_ = nullptr;
};

// An empty board of 4000 x 3000 mils built here as the working store.
class EmptyBoardTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        use(b_.s);
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        CommandTest::TearDown();
    }
    int32_t w(int32_t r, int32_t k) const { return ws_peek(b_.s, r, k); }
    edtest::Board b_{4000, 3000};
};

}  // namespace cmdtest
