// The symbol editor's tests on the demo design: a script of inputs, the menu view where the
// program has it, the items of the SYMBOL menu run by code, and the part being edited.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "demo_ops.h"
#include "graphics/editor/menu.h"
#include "schematic/commands/drawops.h"
#include "schematic/commands/symedit.h"
#include "schematic/kernel/editor.h"

namespace {

// A pick in the menu view on no item: it ends the running command.
const std::string kMenuPick = "pick 980 400\n";

// The first text of the symbol holding the string, or null.
inline Text* text_named(const Symbol* s, const std::string& name) {
    Text* found = nullptr;
    ring_for_each<Text>(s->texts, [&](Text* t) {
        if (!found && t->string == name) found = t;
    });
    return found;
}

inline Polyline* last_polyline(const Symbol* s) {
    Polyline* last = nullptr;
    ring_for_each<Polyline>(s->polylines, [&](Polyline* p) { last = p; });
    return last;
}

class SymbolScript : public DemoOps {
protected:
    explicit SymbolScript(const std::string& script) : DemoOps(script) {}
    void SetUp() override {
        DemoOps::SetUp();
        schtest::set_menu_view();
        scmd_drawing_reset();
        scmd_symbol_editor_reset();
    }
    void TearDown() override {
        scmd_symbol_unselect();
        scmd_drawing_reset();
        scmd_symbol_editor_reset();
        DemoOps::TearDown();
    }
    // Runs the handler of the menu item with the code (the first that has one).
    void run(int code) {
        for (int i = 0; i < SCH_ITEMS; ++i)
            if (sch_menu_items()[i].code == code && sch_menu_items()[i].handler) {
                menu_state().current_item = &sch_menu_items()[i];
                sch_menu_items()[i].handler();
                return;
            }
        FAIL() << "no item " << code;
    }
    void edit(Placement* p) {
        sch_program().edited_part = p;
        sch_program().symbol_edited = true;
    }
};

// The same with the symbol grid at half a unit both ways.
class HalfGridScript : public SymbolScript {
protected:
    explicit HalfGridScript(const std::string& script) : SymbolScript(script) {}
    void SetUp() override {
        SymbolScript::SetUp();
        sch_program().symbol_snap[0] = 0.5;
        sch_program().symbol_snap[1] = 0.5;
    }
};

}  // namespace
