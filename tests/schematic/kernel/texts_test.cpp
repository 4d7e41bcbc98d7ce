// The texts a placed part shows (hidden ones, identity suffixes), supply net classes and
// generated connection names.
#include <gtest/gtest.h>

#include <string>

#include "sch_support.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

// Builds a type with `parts` function parts numbered from 1, none with pins, and links it into the
// database's type ring so the components made from it can be texted.
CompType* type_of(const char* name, int parts) {
    CompType* t = sdb_new_component_type(name, parts);
    for (int i = 0; i < parts; ++i) t->parts[static_cast<size_t>(i)] = sdb_new_func_part(i + 1, 0, 0);
    ring_insert_before(t, sdb_state().types);
    return t;
}

TEST(PartTexts, HiddenTextsAndIdentitySuffixes) {
    schtest::reset_editor();
    Level* root = sdb_state().root_level;
    // Three components: a four-part type, a one-part type and a type with a generated name.
    Component* gates = sdb_add_component(root, type_of("74LS00", 4), "IC12");
    Component* single = sdb_add_component(root, type_of("RESISTOR", 1), "R1");
    Component* edge = sdb_add_component(root, type_of("_GEC1_", 2), "P1");
    struct Case {
        Placement* part;
        int flags;
        const char* parameter_text;
        bool edited;
        const char* identity;
        const char* type;
        const char* parameter;
    };
    const Case cases[] = {
        {gates->placements[1], 0, "", false, "IC12/2", "74LS00", "<none>"},
        {single->placements[0], 0, "4700,5%", false, "R1", "RESISTOR", "4700,5%"},
        {edge->placements[1], 0, "", false, "P1", "_GEC1_", "<none>"},   // a generated type: no suffix
        {gates->placements[0], 4, "", false, "<none>", "74LS00", "<none>"},
        {gates->placements[0], 2, "", false, "IC12/1", "<none>", "<none>"},
        {single->placements[0], 8, "4700,5%", false, "R1", "RESISTOR", "<none>"},
        {gates->placements[0], 2 | 4, "", true, "IC12/1", "74LS00", "<none>"},   // the part being edited
    };
    // The same placements serve several rows, so each row sets the flags, the parameter text and
    // the edited part before the call.
    for (const Case& c : cases) {
        c.part->flags = static_cast<int16_t>(c.flags);
        c.part->parameter_text = c.parameter_text;
        sch_program().edited_part = c.edited ? c.part : nullptr;
        SchPartTexts t = sch_make_part_texts(c.part);
        EXPECT_EQ(t.identity, c.identity) << c.identity << " " << c.flags;
        EXPECT_EQ(t.type, c.type) << c.identity << " " << c.flags;
        EXPECT_EQ(t.parameter, c.parameter) << c.identity << " " << c.flags;
    }
    // Cleared before clear_editor frees the placement it points at.
    sch_program().edited_part = nullptr;
    // A macro's own pin shows the macro's type name.
    CompType* block = type_of("BLOCK", 1);
    // A level of one placement slot, typed as BLOCK. Its placement of BLOCK's only part is the
    // macro's own pin.
    Level* level = sdb_new_level(1);
    ring_insert_before(level, sdb_state().levels);
    level->type = block;
    Placement* own = sdb_new_placement(level, block->parts[0], 0);
    level->placements[0] = own;
    EXPECT_EQ(sch_make_part_texts(own).identity, "BLOCK");
    schtest::clear_editor();
}

TEST(SupplyNets, ClassesByName) {
    struct Case {
        const char* name;
        char supply;
    };
    // The classes are 'Z', '+', '-', or ' ' for none. "gnd" and "VCC5" show that the match is
    // exact and case-sensitive, and an empty name is not a supply.
    const Case cases[] = {{"GND", 'Z'}, {"ZERO-REF", 'Z'}, {"VSS", 'Z'}, {"0V", 'Z'}, {"VCC", '+'},
                          {"+5", '+'},  {"+5V", '+'},      {"VDD", '+'}, {"-5", '-'}, {"-5V", '-'},
                          {"gnd", ' '}, {"VCC5", ' '},     {"", ' '}};
    for (const Case& c : cases) EXPECT_EQ(sch_is_power_net(c.name), c.supply) << c.name;
}

TEST(GeneratedNames, TheFirstFreeNumberOfTheLevel) {
    schtest::reset_editor();
    Level* root = sdb_state().root_level;
    // With no signals on the root level, the number 1 is free. After _GEC1_ and _GEC3_ are added,
    // the gap at 2 is taken rather than 4.
    EXPECT_EQ(sch_new_gec_name(), "_GEC1_");
    ring_insert_before(sdb_new_signal("_GEC1_"), root->signals);
    ring_insert_before(sdb_new_signal("_GEC3_"), root->signals);
    EXPECT_EQ(sch_new_gec_name(), "_GEC2_");
    EXPECT_TRUE(sch_is_generated_name("_GEC2_"));
    EXPECT_FALSE(sch_is_generated_name("GEC2"));
    schtest::clear_editor();
}

}  // namespace
