// Form manager on the headless display: showing, picking with pass-on, hiding, deleting.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dialogue_support.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "platform/raster/raster.h"

namespace {

// World window 0..10 on both axes, shared by every form here; field boxes, pick points and device
// lookups are all given in these units.
const float kWindow[4] = {0, 0, 10, 10};

// Records the order in which call-backs ran and answers from a table.
struct Calls {
    // Field indices, taken from the user value, in the order their call-backs ran; a pick that
    // hits nothing leaves it empty.
    std::vector<int> order;
    // Table indexed by field index giving each call-back's return value; it must hold an entry for
    // every index that can be called.
    std::vector<int> results;
    // Overwritten on each call-back, so it reflects only the last one that ran.
    bool highlighted_during = false;
};
// Global because a call-back gets only the field and an intptr_t; each test resets it with Calls{}
// before picking.
Calls g_calls;

int recording_callback(FormField* field, intptr_t user) {
    int i = static_cast<int>(user);
    g_calls.order.push_back(i);
    Segment* s = gk_find_segment(field->segment);
    g_calls.highlighted_during = s && (s->flags & SEG_HIGHLIGHTED);
    return g_calls.results[static_cast<size_t>(i)];
}

// Field 0 spans y 7..9, field 1 y 4..6 and field 2 y 1..3 (for i = 2: 7 - 6 = 1, 9 - 6 = 3), all x
// 1..9. This leaves gaps at y 3..4, 6..7 and above 9. The user value i is the index that
// recording_callback logs and looks up.
Form* three_field_form(float x0, float y0) {
    const float viewport[4] = {x0, y0, x0 + 0.3f, y0 + 0.3f};
    Form* f = form_create(gk_new_segment_number(), kWindow, viewport);
    for (int i = 0; i < 3; ++i) {
        const float box[4] = {1, 7.0f - 3 * i, 9, 9.0f - 3 * i};
        form_add_field(f, box, 4, 1, 1, 1, 1, 0, gk_new_segment_number(), nullptr, recording_callback, i);
    }
    return f;
}

// Transformation numbers are handed out from 1000 in creation order, and form_delete removes the
// form's transformation again.
TEST(Forms, TransformationNumbersStartAt1000) {
    dlgtest::Display d;
    const float viewport[4] = {0.1f, 0.1f, 0.2f, 0.2f};
    Form* a = form_create(10, kWindow, viewport);
    Form* b = form_create(11, kWindow, viewport);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transformation, 1000);
    EXPECT_EQ(b->transformation, 1001);
    EXPECT_NE(gk_find_transformation(1000, 0), nullptr);
    form_delete(a);
    EXPECT_EQ(gk_find_transformation(1000, 0), nullptr);
}

TEST(Forms, PassOnResultsWalkTheFieldRing) {
    struct Case {
        const char* name;
        std::vector<int> results;
        double x, y;                 // pick in form coordinates
        int expected;
        std::vector<int> order;
    };
    // (5, 8) hits field 0 and (5, 5) hits field 1. (5, 7) also lands on field 0, which shows that
    // its box edge counts. (9, 1) is the bottom-right corner of field 2's box. (5, 9.5) lies above
    // every field.
    Case cases[] = {
        {"2 hands on to the next field", {2, 7, 9}, 5, 8, 7, {0, 1}},
        {"2 on the last field ends with 2", {2, 2, 2}, 5, 8, 2, {0, 1, 2}},
        {"3 hands back to the previous field", {5, 3, 9}, 5, 5, 5, {1, 0}},
        {"3 on the first field ends with 3", {3, 0, 0}, 5, 8, 3, {0}},
        {"any other result is returned at once", {-2, 0, 0}, 5, 7, -2, {0}},
        {"a border belongs to the field", {0, 0, 4}, 9, 1, 4, {2}},
        {"no field hit", {1, 1, 1}, 5, 9.5, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlgtest::Display d;
        Form* f = three_field_form(0.1f, 0.1f);
        // Mode 1 with background colour 0; the frame test below shows mode 1 draws a rounded
        // frame.
        form_show(f, 1, 0, 1);
        g_calls = Calls{};
        g_calls.results = c.results;
        // form_pick takes the form's transformation number and a point in that form's window
        // coordinates.
        EXPECT_EQ(form_pick(f->transformation, c.x, c.y), c.expected);
        EXPECT_EQ(g_calls.order, c.order);
        // Only a hit is checked for the stored pick position.
        if (!c.order.empty()) {
            EXPECT_FLOAT_EQ(f->pick_x, static_cast<float>(c.x));
            EXPECT_FLOAT_EQ(f->pick_y, static_cast<float>(c.y));
        }
        // A hidden form answers no pick.
        form_hide(f);
        // Cleared so that the next check proves the hidden form ran no call-back.
        g_calls.order.clear();
        EXPECT_EQ(form_pick(f->transformation, c.x, c.y), 0);
        EXPECT_TRUE(g_calls.order.empty());
    }
}

TEST(Forms, FieldIsHighlightedWhileItsCallbackRuns) {
    dlgtest::Display d;
    Form* f = three_field_form(0.1f, 0.1f);
    form_show(f, 1, 0, 1);
    g_calls = Calls{};
    g_calls.results = {7, 7, 7};
    EXPECT_EQ(form_pick(f->transformation, 5, 8), 7);
    EXPECT_TRUE(g_calls.highlighted_during);
    // Field 0 is first in the ring, and the pick at (5, 8) reaches it. After its call-back the
    // highlight is off again.
    FormField* first = ring_first_as<FormField>(f->fields);
    EXPECT_FALSE(gk_find_segment(first->segment)->flags & SEG_HIGHLIGHTED);
    // With the field's highlight switch off, the segment is not highlighted during the call-back.
    first->highlight = 0;
    form_pick(f->transformation, 5, 8);
    EXPECT_FALSE(g_calls.highlighted_during);
}

// Device x is NDC x 1023 and device y is NDC x 767 / 0.75. For example, 0.35 x 1023 = 358.05 and
// 0.35 x 1022.67 = 357.93, so both round to 358.
TEST(Forms, ScriptedPickInTheOverlapGoesToTheFormShownLast) {
    // Both forms cover NDC 0.3..0.4; the script picks at NDC (0.35, 0.35) twice.
    int x = static_cast<int>(std::lround(0.35 * 1023)), y = static_cast<int>(std::lround(0.35 * 767 / 0.75));
    char script[128];
    std::snprintf(script, sizeof script, "pick %d %d\nwait 300\npick %d %d\nwait 300\n", x, y, x, y);
    dlgtest::Display d(script);
    const float va[4] = {0.1f, 0.1f, 0.4f, 0.4f}, vb[4] = {0.3f, 0.3f, 0.6f, 0.6f};
    Form* a = form_create(20, kWindow, va);
    Form* b = form_create(21, kWindow, vb);
    const float all[4] = {0, 0, 10, 10};
    g_calls = Calls{};
    g_calls.results = {11, 22};
    // A box over the whole window makes any pick inside form a hit its one field. User 0 answers
    // 11 and user 1 answers 22.
    form_add_field(a, all, 4, 1, 0, 1, 1, 0, 30, nullptr, recording_callback, 0);
    form_add_field(b, all, 5, 1, 0, 1, 1, 0, 31, nullptr, recording_callback, 1);
    form_show(a, 2, 0, 1);
    form_show(b, 2, 0, 1);
    int t = -1;
    double px, py;
    // The locator answers '1' and reports the transformation of the front form at the point: b,
    // because it was shown last.
    EXPECT_EQ(gk_request_locator(&t, &px, &py), '1');
    EXPECT_EQ(t, b->transformation);
    EXPECT_EQ(form_pick(t, px, py), 22);
    // Showing a again only brings it to the front.
    form_show(a, 2, 0, 1);
    t = -1;
    EXPECT_EQ(gk_request_locator(&t, &px, &py), '1');
    EXPECT_EQ(t, a->transformation);
    EXPECT_EQ(form_pick(t, px, py), 11);
}

TEST(Forms, TextEntriesGrowAndUpdate) {
    dlgtest::Display d;
    const float viewport[4] = {0.1f, 0.1f, 0.4f, 0.4f};
    Form* f = form_create(20, kWindow, viewport);
    const float box[4] = {1, 1, 9, 9};
    FormField* field = form_add_field(f, box, 4, 1, 2, 1, 1, 0, 30, nullptr, nullptr, 0);
    // The field starts with 2 entries.
    ASSERT_EQ(field->entry_count, 2);
    form_set_field_text(field, 1, 1, 0, "zero");
    // Setting index 5 grows the array to 6 entries and leaves the slots in between null.
    form_set_field_text(field, 2, 2, 5, "five");
    ASSERT_EQ(field->entry_count, 6);
    EXPECT_STREQ(field->entries[0]->text, "zero");
    for (int i = 1; i < 5; ++i) EXPECT_EQ(field->entries[i], nullptr);
    EXPECT_STREQ(field->entries[5]->text, "five");
    EXPECT_FLOAT_EQ(field->entries[5]->x, 2);
    // Appends at index entry_count, here 6.
    form_add_field_text(field, 3, 3, "six");
    ASSERT_EQ(field->entry_count, 7);
    EXPECT_STREQ(field->entries[6]->text, "six");
    // Colours are packed as (high << 8) | low, and -1 keeps that half. For example, 6, -1 gives (6
    // << 8) | 1, and then -1, 3 gives (6 << 8) | 3.
    form_update_field(field, 0, "nought", nullptr, 6, -1, 0);
    EXPECT_STREQ(field->entries[0]->text, "nought");
    EXPECT_EQ(field->colours, (6 << 8) | 1);
    form_update_field(field, 0, "nought", nullptr, -1, 3, 0);
    EXPECT_EQ(field->colours, (6 << 8) | 3);
}

TEST(Forms, FieldBoxColourAndBackground) {
    dlgtest::Display d;
    const float viewport[4] = {0.1f, 0.1f, 0.4f, 0.4f};
    Form* f = form_create(20, kWindow, viewport);
    const float filled[4] = {1, 1, 4, 4}, open[4] = {6, 1, 9, 4};
    form_add_field(f, filled, 4, 1, 0, 1, 1, 0, 30, nullptr, nullptr, 0);
    form_add_field(f, open, 17, 1, 0, 1, 1, 0, 31, nullptr, nullptr, 0);
    form_show(f, 2, 6, 1);
    int x, y;
    // Converts a world point of the transformation to device pixel coordinates.
    d.device(f->transformation, 2.5, 2.5, &x, &y);
    EXPECT_EQ(d.pixel(x, y), 4);
    d.device(f->transformation, 7.5, 2.5, &x, &y);
    EXPECT_EQ(d.pixel(x, y), 6) << "box colour 17 leaves the form's background";
    // (5, 8) is outside both boxes, so it shows the form background of 6.
    d.device(f->transformation, 5, 8, &x, &y);
    EXPECT_EQ(d.pixel(x, y), 6);
    // Deleting a field of a shown form paints its box in the form's fill colour.
    form_delete_field(ring_first_as<FormField>(f->fields));
    d.device(f->transformation, 2.5, 2.5, &x, &y);
    EXPECT_EQ(d.pixel(x, y), 6);
}

TEST(Forms, RoundedFrameHas21Points) {
    dlgtest::Display d;
    // Window 0..10 on 0.2 NDC: a unit is 0.02 NDC, so the corner radius 0.013403 NDC is
    // 0.67015 units.
    const float viewport[4] = {0.2f, 0.2f, 0.4f, 0.4f};
    Form* f = form_create(20, kWindow, viewport);
    form_show(f, 1, 0, 1);
    Segment* s = gk_find_segment(20);
    ASSERT_TRUE(s && s->lists);
    // count is in floats: 42 values are 21 points. The last point repeats the first, which closes
    // the outline.
    auto* p = ring_first_as<PolylinePrimitive>(s->lists->polylines);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 42);
    // First point (0, 0.67015) and fifth (0.67015, 0), in device units.
    double ux = 1023 * 0.02, uy = 767 / 0.75 * 0.02, x0 = 0.2 * 1023, y0 = 0.2 * 767 / 0.75;
    EXPECT_NEAR(p->points[0], x0, 1e-3);
    EXPECT_NEAR(p->points[1], y0 + 0.67015 * uy, 1e-2);
    EXPECT_NEAR(p->points[8], x0 + 0.67015 * ux, 1e-2);
    EXPECT_NEAR(p->points[9], y0, 1e-3);
    EXPECT_EQ(p->points[40], p->points[0]);
    EXPECT_EQ(p->points[41], p->points[1]);
    form_hide(f);
    form_show(f, 3, 0, 1);
    s = gk_find_segment(20);
    p = ring_first_as<PolylinePrimitive>(s->lists->polylines);
    // 10 floats make 5 points: four corners plus the closing point.
    EXPECT_EQ(p->count, 10) << "any other positive mode: a plain rectangle";
}

TEST(Forms, HidingRestoresThePictureUnderTheForm) {
    dlgtest::Display d;
    // A picture: stripes of colours 2 and 3 across the middle of the screen.
    gk_select_transformation(0);
    for (int i = 0; i < 10; ++i) {
        gk_set_fill_colour(2 + i % 2);
        gk_fill_box(0.1 + i * 0.03, 0.1, 0.13 + i * 0.03, 0.5);
    }
    // The framebuffer has one byte per pixel on a 1024 by 768 screen.
    std::vector<uint8_t> before(ras_framebuffer(), ras_framebuffer() + 1024 * 768);
    const float viewport[4] = {0.15f, 0.15f, 0.35f, 0.35f};
    Form* f = form_create(20, kWindow, viewport);
    // With save_screen set, hiding puts back the exact pixels that the form covered.
    f->save_screen = 1;
    form_show(f, 1, 0, 1);
    std::vector<uint8_t> shown(ras_framebuffer(), ras_framebuffer() + 1024 * 768);
    EXPECT_NE(shown, before);
    form_hide(f);
    std::vector<uint8_t> after(ras_framebuffer(), ras_framebuffer() + 1024 * 768);
    EXPECT_EQ(after, before);
    // Without the flag the area is simply cleared, and a redraw does not bring it back.
    Form* g = form_create(21, kWindow, viewport);
    form_show(g, 1, 5, 1);
    form_hide(g);
    gk_redraw_segments("FLASH");
    int x, y;
    d.device(g->transformation, 5, 5, &x, &y);
    // Without save_screen, the hidden area reads 0 even after the segments are redrawn.
    EXPECT_EQ(d.pixel(x, y), 0);
}

int g_delete_result = 0;
// The call-back hides and deletes the form that owns the field, so form_pick must not use the form
// after the call returns.
int deleting_callback(FormField* field, intptr_t) {
    Form* form = field->form;
    form_hide(form);
    form_delete(form);
    return g_delete_result;
}

TEST(Forms, CallbackMayDeleteItsOwnForm) {
    dlgtest::Display d;
    const float viewport[4] = {0.1f, 0.1f, 0.4f, 0.4f};
    // Result 2 would otherwise hand on to the second field. Once the form is gone, the pick still
    // ends with 2.
    for (int result : {9, 2}) {
        Form* f = form_create(20, kWindow, viewport);
        const float box[4] = {1, 1, 9, 9};
        form_add_field(f, box, 4, 1, 0, 1, 1, 0, 30, nullptr, deleting_callback, 0);
        form_add_field(f, box, 4, 1, 0, 1, 1, 0, 31, nullptr, deleting_callback, 0);
        form_show(f, 1, 0, 1);
        // The transformation number is copied before the pick because f is freed during it.
        int t = f->transformation;
        g_delete_result = result;
        EXPECT_EQ(form_pick(t, 5, 5), result);
        EXPECT_TRUE(ring_is_empty(form_state().forms));
    }
}

}  // namespace
