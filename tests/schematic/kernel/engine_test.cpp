// The editing engine: identities proposed and asked for in the three Answer modes, the
// report into the error log, the prompt line's message rule.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_support.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "graphics/tw.h"
#include "sch_support.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"

namespace {

// A type with one part and no pins, current, and components of the given identities.
CompType* type_with(const std::vector<std::string>& identities) {
    CompType* t = sdb_new_component_type("NAND", 1);
    t->parts[0] = sdb_new_func_part(1, 0, 0);
    ring_insert_before(t, sdb_state().types);
    for (const std::string& id : identities) sdb_add_component(sdb_state().root_level, t, id);
    sdb_state().current_type = t;
    return t;
}

TEST(Identity, TheFirstFreeNumberFromTheComponentCount) {
    schtest::reset_editor();
    Level* level = sdb_state().root_level;
    // No component yet: the count is 0, and so is the first number tried.
    EXPECT_EQ(sch_new_component_identity(level, "IC"), "IC0");
    type_with({"IC1", "IC2"});
    EXPECT_EQ(sch_new_component_identity(level, "IC"), "IC3");
    EXPECT_EQ(sch_new_component_identity(level, "U"), "U2");
    schtest::reset_editor();
    type_with({"IC5"});
    EXPECT_EQ(sch_new_component_identity(sdb_state().root_level, "IC"), "IC1");
    schtest::clear_editor();
}

// A display with the answer field (view 3) for the questions, and a script of answers.
class IdentityDialogue : public ::testing::Test {
protected:
    explicit IdentityDialogue(const std::string& script) : screen_(script) {}
    void SetUp() override {
        schtest::reset_editor();
        const float window[4] = {0, 1909.188f, 2700, 2045};
        const float viewport[4] = {0.0f, 0.59662f, 0.84375f, 0.63906f};
        gk_set_window(SCH_VIEW_ANSWER, window);
        gk_set_viewport(SCH_VIEW_ANSWER, viewport);
    }
    void TearDown() override { schtest::clear_editor(); }
    void answer_mode(int mode) {
        sch_status_reset();
        while (sch_status_value(SCH_STATUS_ANSWER) != mode) sch_status_advance(SCH_STATUS_ANSWER);
    }
    dlgtest::Display screen_;
};

class IdentityAskedTwice : public IdentityDialogue {
protected:
    // QUE: no to the proposal; then a name in use, then a new one typed in lower case.
    IdentityAskedTwice() : IdentityDialogue("key N\ntype ic1\ntype u7\n") {}
};

TEST_F(IdentityAskedTwice, AnIdentityInUseIsAskedAgainAndTheAnswerUpperCased) {
    type_with({"IC1"});
    answer_mode(SCH_ANSWER_QUE);
    std::string id;
    ASSERT_EQ(sch_ask_component_identity(&id, false), 1);
    EXPECT_EQ(id, "U7");
}

class IdentityTakenAtOnce : public IdentityDialogue {
protected:
    IdentityTakenAtOnce() : IdentityDialogue("key Y\n") {}
};

TEST_F(IdentityTakenAtOnce, QueTakesTheProposalOnYesAndYesNeverAsks) {
    type_with({"IC1"});
    answer_mode(SCH_ANSWER_QUE);
    std::string id;
    ASSERT_EQ(sch_ask_component_identity(&id, false), 1);
    EXPECT_EQ(id, "IC2");
    // YES: no input is read at all (the script holds none any more).
    answer_mode(SCH_ANSWER_YES);
    sch_defaults().block_prefix = "U";
    ASSERT_EQ(sch_ask_component_identity(&id, false), 1);
    EXPECT_EQ(id, "U1");
    EXPECT_STREQ(tw_line_text(0), "Identity = U1");
}

class IdentityRefused : public IdentityDialogue {
protected:
    IdentityRefused() : IdentityDialogue("type \n") {}
};

TEST_F(IdentityRefused, AnEmptyAnswerDropsATypeWithoutInstances) {
    type_with({});
    answer_mode(SCH_ANSWER_NO);
    std::string id;
    EXPECT_EQ(sch_ask_component_identity(&id, true), 0);
    EXPECT_EQ(sdb_find_component_type("NAND"), nullptr);
    EXPECT_EQ(sdb_state().current_type, nullptr);
}

class IdentityRefusedWithPickList : public IdentityDialogue {
protected:
    IdentityRefusedWithPickList() : IdentityDialogue("type \n") {}
};

// The editor's database hooks keep the macro pick list to the types there are: a type
// dropped by the identity question leaves the list.
TEST_F(IdentityRefusedWithPickList, ADroppedTypeLeavesTheMacroPickList) {
    sch_install_database_hooks();
    type_with({});
    CompType* kept = sdb_new_component_type("COUNTER", 1);
    ring_insert_before(kept, sdb_state().types);
    sdb_state().current_type = sdb_find_component_type("NAND");
    sch_fill_macro_pick_list(0);
    ASSERT_EQ(sch_pick_lists().macro_count, 2);
    answer_mode(SCH_ANSWER_NO);
    std::string id;
    EXPECT_EQ(sch_ask_component_identity(&id, true), 0);
    ASSERT_EQ(sdb_find_component_type("NAND"), nullptr);
    ASSERT_EQ(sch_pick_lists().macro_count, 1);
    EXPECT_EQ(sch_pick_lists().macro_names[0], "COUNTER");
    ASSERT_NE(sch_pick_lists().macros, nullptr);
    EXPECT_EQ(sch_pick_lists().macros->entry_count, 1);
}

TEST(Report, MessagesGoToTheErrorLogAndTheDialogueLine) {
    dlgtest::Display screen;
    sch_report("\nTVK099 Something to note.");
    EXPECT_EQ(testutil::read_file("cae.err"), "1991-10-08,13:53:39\r\n\r\nTVK099 Something to note.\r\n");
    // A message stays for the next command and goes with the one after.
    sch_show_prompt("\nfirst");
    sch_flush_prompt();
    EXPECT_STREQ(tw_line_text(0), "first");
    sch_flush_prompt();
    EXPECT_STREQ(tw_line_text(0), "");
}

}  // namespace

namespace {

// Two placed NAND parts on page "1", each pin joined to a signal of its own name.
struct TwoParts {
    Page* page;
    Placement* a;
    Placement* b;
    Signal* net;
};

TwoParts two_parts() {
    CompType* t = sdb_new_component_type("GATE", 1);
    FuncPart* f = sdb_new_func_part(1, 0, 1);
    f->pins[0] = sdb_new_pin_def(1, 0);
    f->pins[0]->texts[0] = "Y";
    t->parts[0] = f;
    ring_insert_before(t, sdb_state().types);
    Level* root = sdb_state().root_level;
    TwoParts s;
    s.page = sdb_new_page("1", nullptr, root);
    sdb_state().current_page = s.page;
    s.a = sdb_add_component(root, t, "IC1")->placements[0];
    s.b = sdb_add_component(root, t, "IC2")->placements[0];
    sdb_place(s.a, s.page, 2, 2, 0, 0);
    sdb_place(s.b, s.page, 2, 10, 0, 0);
    s.net = sdb_new_signal("CLK");
    ring_insert_before(s.net, root->signals);
    sdb_connect_pin(s.net, s.a->pins[0]);
    sdb_connect_pin(s.net, s.b->pins[0]);
    return s;
}

class DatabaseUpkeep : public ::testing::Test {
protected:
    void SetUp() override { schtest::reset_editor(); }
    void TearDown() override { schtest::clear_editor(); }
};

TEST_F(DatabaseUpkeep, UnroutingDropsTheLegsAndMarksTheConnectionUnrouted) {
    TwoParts s = two_parts();
    Connection* c = sdb_new_connection(s.page, s.net, true, 0x10 | 3);
    RingNode* points = ring_new();
    ring_insert_before(sdb_new_route_point(nullptr), points);
    ring_insert_before(sdb_new_route_leg(points, 0, 1), c->legs);
    sdb_unroute_connection(c);
    EXPECT_TRUE(ring_is_empty(c->legs));
    EXPECT_EQ(c->flags, 0x10 | 1);
}

TEST_F(DatabaseUpkeep, PinsComeOffSignalsAndEmptyConnectionsGo) {
    TwoParts s = two_parts();
    Page* other = sdb_new_page("2", nullptr, sdb_state().root_level);
    sdb_new_connection(s.page, s.net, true, 1);
    sdb_new_connection(other, s.net, true, 1);
    // No pin of CLK lies on page 2: its connection there goes.
    sdb_drop_empty_connections(s.net);
    ASSERT_EQ(ring_count(s.net->connections), 1);
    EXPECT_EQ(ring_first_as<Connection>(s.net->connections)->page, s.page);
    EXPECT_TRUE(ring_is_empty(other->connections));
    sdb_remove_pin_from_signal(s.net, s.a->pins[0]);
    EXPECT_EQ(ring_count(s.net->pins), 1);
    EXPECT_EQ(s.a->pins[0]->signal, nullptr);
    EXPECT_EQ(s.b->pins[0]->signal, s.net);
    sdb_remove_page_connection_ref(s.page, s.net);
    EXPECT_TRUE(ring_is_empty(s.page->connections));
    EXPECT_EQ(ring_count(s.net->connections), 1) << "the connection itself stays with its signal";
}

TEST_F(DatabaseUpkeep, SignalsOfPartsAreCollectedOnceAndVisibilityFollowsTheDefaults) {
    TwoParts s = two_parts();
    Placement* parts[2] = {s.a, s.b};
    RingNode* list = sch_collect_part_signals(parts, 2);
    ASSERT_EQ(ring_count(list), 1);
    EXPECT_EQ(ring_first_as<ReferenceCell>(list)->target, s.net);
    sdb_free_ref_list(list);
    sch_defaults().component_identity = 0;
    sch_defaults().component_type = 1;
    s.a->flags = 1 | 2;
    sch_apply_text_visibility(s.a);
    EXPECT_EQ(s.a->flags, 1 | 4) << "identity hidden, type shown, the mirror bit kept";
}

}  // namespace
