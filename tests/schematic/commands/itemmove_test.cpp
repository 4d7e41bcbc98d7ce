// Moving and copying page texts and lines from scripts on the demo design: a move by the
// offset of the picks, a copy with the same string and attributes, copies freed when the drag
// is cancelled, and a page-numbered text kept on its page.
#include <gtest/gtest.h>

#include <string>

#include "demo_ops.h"
#include "schematic/commands/drawcmds.h"
#include "schematic/kernel/format.h"

namespace {

// The menu pick that ends each script: after the other picks it closes the command, and during a
// drag it cancels it, as CancelCopy shows.
const std::string kMenuPick = "pick 980 400\n";
// A pick in no view of the session: it asks for another page.
const std::string kElsewhere = "pick 300 740\n";

// A free text "NOTE" at row 40, column 60 (rows 40..41, columns 60..64.99) on page 1.
class ItemScript : public DemoOps {
protected:
    explicit ItemScript(const std::string& script) : DemoOps(script) {}
    // The note is put into page 1's text ring before the count is taken, so texts_before_ includes
    // it and the tests compare against it to see copies made or freed.
    void SetUp() override {
        DemoOps::SetUp();
        schtest::set_menu_view();
        note_ = sdb_new_text(40, 60, 1, 1);
        ASSERT_NE(note_, nullptr);
        note_->string = "NOTE";
        ring_insert_before(note_, page1_->texts);
        texts_before_ = ring_count(page1_->texts);
    }
    // The handler is called only after the menu state names its item, since the handler reads its
    // item from there; the number is a position in sch_menu_items().
    void run(int item) {
        menu_state().current_item = &sch_menu_items()[item];
        sch_menu_items()[item].handler();
    }
    // Texts are collected in ring order; the copy test expects the original note_ first and its
    // copy after it.
    std::vector<Text*> texts_named(const char* s) {
        std::vector<Text*> out;
        ring_for_each<Text>(page1_->texts, [&](Text* t) {
            if (t->string == s) out.push_back(t);
        });
        return out;
    }
    Text* note_ = nullptr;
    int texts_before_ = 0;
};

class MoveText : public ItemScript {
protected:
    // The first pick falls inside the note and the second is 10 rows and 10 columns further on, so
    // the text at (40, 60) should land near (50, 70).
    MoveText() : ItemScript(schtest::demo_page_pick(40.5, 62) + schtest::demo_page_pick(50.5, 72) + kMenuPick) {}
};
TEST_F(MoveText, TheTextMovesByTheOffsetOfThePicks) {
    run(189);
    EXPECT_EQ(ring_count(page1_->texts), texts_before_);
    EXPECT_NEAR(note_->x, 50, 0.3);
    EXPECT_NEAR(note_->y, 70, 0.3);
    EXPECT_EQ(sch_program().design_state, SCH_DESIGN_MODIFIED);
}

class CopyTextPlain : public ItemScript {
protected:
    // The second pick is 10 rows before the first, so the copy should stand near (30, 60) and the
    // original should stay at (40, 60).
    CopyTextPlain() : ItemScript(schtest::demo_page_pick(40.5, 62) + schtest::demo_page_pick(30.5, 62) + kMenuPick) {}
};
TEST_F(CopyTextPlain, ACopyHasTheSameStringAndAttributesAndTheOriginalStays) {
    note_->spacing = 0.5f;
    run(190);
    std::vector<Text*> notes = texts_named("NOTE");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(ring_count(page1_->texts), texts_before_ + 1);
    EXPECT_EQ(notes[0], note_);
    EXPECT_EQ(note_->x, 40);
    EXPECT_EQ(note_->y, 60);
    EXPECT_NEAR(notes[1]->x, 30, 0.3);
    EXPECT_NEAR(notes[1]->y, 60, 0.3);
    EXPECT_EQ(notes[1]->height, 1);
    EXPECT_EQ(notes[1]->spacing, 0.5f);
}

class CancelCopy : public ItemScript {
protected:
    // There is only one pick before the menu pick, so the drag never gets its destination.
    CancelCopy() : ItemScript(schtest::demo_page_pick(40.5, 62) + kMenuPick) {}
};
TEST_F(CancelCopy, AMenuPickDuringTheDragLeavesNoCopy) {
    run(190);
    EXPECT_EQ(texts_named("NOTE").size(), 1u);
    EXPECT_EQ(ring_count(page1_->texts), texts_before_);
    EXPECT_EQ(note_->x, 40);
    EXPECT_EQ(note_->y, 60);
}

class CancelGroupCopy : public ItemScript {
protected:
    // Two corner picks box both the note and the line from (39, 59) to (39, 65), a third grabs the
    // group, and then the menu pick cancels.
    CancelGroupCopy()
        : ItemScript(schtest::demo_page_pick(38.5, 58.5) + schtest::demo_page_pick(42.5, 66.5) +
                     schtest::demo_page_pick(40.5, 62) + kMenuPick) {}
};
TEST_F(CancelGroupCopy, AMenuPickDuringTheGroupDragLeavesNoCopies) {
    const float line[4] = {39, 59, 39, 65};
    Polyline* p = sdb_new_polyline(1, 1, line, 4);
    ring_insert_before(p, page1_->polylines);
    const int lines_before = ring_count(page1_->polylines);
    run(192);
    EXPECT_EQ(texts_named("NOTE").size(), 1u);
    EXPECT_EQ(ring_count(page1_->texts), texts_before_);
    EXPECT_EQ(ring_count(page1_->polylines), lines_before);
    // points[1] is the line's first y, 59, which must be unchanged after the cancel.
    EXPECT_EQ(p->points[1], 59);
}

class GroupWithNumberedText : public ItemScript {
protected:
    // This box covers the page-numbered text as well as the note; kElsewhere then asks for another
    // page, which must be refused.
    GroupWithNumberedText()
        : ItemScript(schtest::demo_page_pick(35, -1.5) + schtest::demo_page_pick(83.6, 100) +
                     schtest::demo_page_pick(40.5, 62) + kElsewhere + kMenuPick) {}
};
TEST_F(GroupWithNumberedText, APageNumberedTextNeverGoesToAnotherPage) {
    Text* numbered = nullptr;
    ring_for_each<Text>(page1_->texts, [&](Text* t) {
        if (t->flags & SCH_TEXT_PAGE_NUMBERED) numbered = t;
    });
    ASSERT_NE(numbered, nullptr);
    // The text's place is kept so the test can show that the refused move left it there.
    const float x = numbered->x, y = numbered->y;
    run(191);
    EXPECT_EQ(last_line(), "A page-numbered text stays on its page.");
    EXPECT_EQ(sdb_state().current_page, page1_);
    EXPECT_EQ(ring_count(page1_->texts), texts_before_);
    EXPECT_EQ(numbered->x, x);
    EXPECT_EQ(numbered->y, y);
    EXPECT_EQ(note_->x, 40);
}

}  // namespace
