// The parameter pages and the drill-table pages of the artwork program.
#include "manufacturing/artwork/art_pages.h"

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/editor/input.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "manufacturing/artwork/artwork.h"
#include "platform/raster/raster.h"

namespace {

// Parameter row i sits on page i / 16 at position i % 16; position 0 is drawn at y 582 and
// position 15 at y 102.
constexpr int ROWS_PER_PAGE = 16;
// Only 4 x 16 = 64 parameter rows get fields; the loop that adds rows stops at ART_ROWS.
constexpr int PARAMETER_PAGES = 4;
// The drill table uses two rows per drill size, so four pages hold 32 sizes.
constexpr int MAX_DRILL_PAGES = 4;
// In the 1024 by 768 screen window; make_form turns it into the matching viewport.
constexpr float PAGE_BOX[4] = {16, 16, 1007, 648};
constexpr double TEXT_HEIGHT = 16, TEXT_WIDTH = 1.0, TEXT_SPACING = 2;
// x of each row's label and of its value text.
constexpr int LABEL_X = 44, VALUE_X = 780;
// Buttons are BUTTON_WIDTH wide, centred on art_page_button_x, between y 30 and 66.
constexpr int BUTTON_WIDTH = 120, BUTTON_BOTTOM = 30, BUTTON_TOP = 66;
// Colours of the artwork palette.
constexpr int BACKGROUND = 0, TEXT = 1, GREY = 8, BUTTON = 12, NO_BOX = 17;

// Results of the fields' call-backs (2 and 3 would pass the pick on).
enum : int { PICK_BUTTON = 10, PICK_ROW = 100 };

// Indexed by button number, so ART_BTN_NEXT to ART_BTN_RESET must be the indices 0 to 4; all
// labels are five characters wide.
const char* const BUTTON_LABELS[] = {"NEXT ", "PREV ", " GO  ", "QUIT ", "RESET"};

// Hands back the number each field was registered with, so form_pick yields PICK_ROW + row or
// PICK_BUTTON + button.
int callback(FormField*, intptr_t user) { return static_cast<int>(user); }

// One form with its row fields; unit is only set on parameter pages.
struct Page {
    Form* form = nullptr;
    std::vector<FormField*> rows;   // the row fields, in order
    FormField* unit = nullptr;
};

// Scales the page box as set_up_screen does: x by 1/1023, y by 0.75/767, so a top of 648 lands at
// about 0.634. Returns null when the form cannot be made, after which callers remove every page
// made so far.
Form* make_form(const char* heading) {
    float viewport[4] = {PAGE_BOX[0] / 1023.0f, PAGE_BOX[1] * 0.75f / 767.0f, PAGE_BOX[2] / 1023.0f,
                         PAGE_BOX[3] * 0.75f / 767.0f};
    Form* f = form_create(gk_new_segment_number(), PAGE_BOX, viewport);
    if (!f) return nullptr;
    gk_set_text_precision(1);
    gk_select_font(1);
    form_add_label(f, TEXT, TEXT_HEIGHT, TEXT_WIDTH, TEXT_SPACING, LABEL_X, 616, heading);
    return f;
}

// Text 0 is the label and text 1 the value, left empty until a refresh fills it; the pick box runs
// from 14 below to 16 above the row's y.
FormField* add_row(Form* f, int j, const char* label, int user) {
    const float y = static_cast<float>(art_page_row_y(j));
    const float box[4] = {32, y - 14, 992, y + 16};
    FormField* field = form_add_field(f, box, NO_BOX, TEXT, 2, TEXT_HEIGHT, TEXT_WIDTH, TEXT_SPACING,
                                      gk_new_segment_number(), nullptr, callback, user);
    if (!field) return nullptr;
    form_set_field_text(field, LABEL_X, y - 6, 0, label);
    form_set_field_text(field, VALUE_X, y - 6, 1, "");
    return field;
}

// Button 0 is centred at x 100, so its box spans 40 to 160 and its label starts at 70.
FormField* add_button(Form* f, int button, const char* label) {
    const float x = static_cast<float>(art_page_button_x(button) - BUTTON_WIDTH / 2);
    const float box[4] = {x, BUTTON_BOTTOM, x + BUTTON_WIDTH, BUTTON_TOP};
    FormField* field = form_add_field(f, box, BUTTON, TEXT, 1, TEXT_HEIGHT, TEXT_WIDTH, TEXT_SPACING,
                                      gk_new_segment_number(), nullptr, callback, PICK_BUTTON + button);
    if (field) form_set_field_text(field, x + 30, BUTTON_BOTTOM + 12, 0, label);
    return field;
}

// Pages whose form was never made are skipped; the vector is emptied so no page is used after
// deletion.
void remove_pages(std::vector<Page>& pages) {
    for (Page& p : pages) {
        if (!p.form) continue;
        form_hide(p.form);
        form_delete(p.form);
    }
    pages.clear();
}

void show(Page& p) { form_show(p.form, 2, BACKGROUND, TEXT); }

// NEXT and PREV: the page they lead to among count pages (the same one at either end).
int turned_page(int button, int page, int count) {
    // Any other button, or a miss, leaves the page unchanged, so go_to_page does nothing for it.
    if (button == ART_BTN_NEXT) return page + 1 < count ? page + 1 : page;
    if (button == ART_BTN_PREV) return page > 0 ? page - 1 : 0;
    return page;
}

// Hides the page shown and shows the next one, when they differ.
void go_to_page(std::vector<Page>& pages, int* page, int next) {
    // Without this check an unchanged page would be hidden and shown again, flickering.
    if (next == *page) return;
    form_hide(pages[static_cast<size_t>(*page)].form);
    *page = next;
    show(pages[static_cast<size_t>(*page)]);
}

// Both labels are five characters, like the other buttons' labels.
const char* unit_label(bool mm) { return mm ? " mm  " : "inch "; }

// Reads the answer to a row's prompt "\n<label>  : ".
std::string ask(const std::string& label) {
    // The empty second field puts two spaces between label and colon.
    char prompt[160];
    std::snprintf(prompt, sizeof prompt, "\n%s %s : ", label.c_str(), "");
    char buf[81] = "";
    tw_read_line(buf, sizeof buf, prompt, TEXT_TRIM_BOTH);
    return buf;
}

// One pick: the call-back's result, or 0 for a miss; -1 when the input ended or the window
// was closed (also while a row asked for its value), which is QUIT.
int read_pick() {
    // Non-pick input is skipped and the loop waits again; the close request is checked before each
    // read.
    for (;;) {
        if (ras_take_close_request()) return -1;
        ras_note_command_loop();
        const EditorInput in = editor_next_input_from(nullptr, -1, 0, 0);
        if (in.kind == EDITOR_INPUT_CLOSED) return -1;
        if (in.kind != EDITOR_INPUT_PICK) continue;
        const int result = form_pick(in.view, in.x, in.y);
        // A pick outside every field rings the bell and returns 0; callers treat it as button -10,
        // which turns no page and matches no case.
        if (result == 0) gk_bell(1);
        return result;
    }
}

// art_apply_parameters runs first so each row's enabled and offered flags and values are current
// before they are drawn; rows not both enabled and offered are drawn grey.
void refresh_parameters(std::vector<Page>& pages) {
    ArtState& a = art_state();
    art_apply_parameters();
    for (int page = 0; page < PARAMETER_PAGES; ++page) {
        Page& p = pages[static_cast<size_t>(page)];
        for (size_t j = 0; j < p.rows.size(); ++j) {
            // Page 1, position 3 is parameter 19.
            const int i = page * ROWS_PER_PAGE + static_cast<int>(j);
            const ArtworkParameter& r = a.rows[i];
            const bool live = r.enabled && r.offered;
            form_update_field(p.rows[j], 1, art_row_value_text(r, i, a.display_mm).c_str(), nullptr, -1,
                              live ? TEXT : GREY, 1);
        }
        if (p.unit) form_update_field(p.unit, 0, unit_label(a.display_mm), nullptr, -1, -1, 1);
    }
}

// Only rows that are both enabled and offered can change. Yes/no rows toggle without a prompt;
// character rows take the first character typed; lengths are parsed in the unit shown and stored
// in inches. An empty answer keeps the old value.
void edit_parameter(int i) {
    ArtState& a = art_state();
    ArtworkParameter& r = a.rows[i];
    if (!r.enabled || !r.offered) return;
    if (r.kind == ART_YES_NO) {
        // Any non-zero value counts as yes, so it becomes 0.
        r.value = r.value != 0 ? 0 : 1;
        return;
    }
    const std::string answer = ask(r.label);
    if (answer.empty()) return;
    if (r.kind == ART_CHAR) {
        // The unsigned char cast keeps characters above 127 from turning negative.
        r.value = static_cast<unsigned char>(answer[0]);
        return;
    }
    double inches = 0;
    // Text that does not parse leaves the value as it was, after the message.
    if (!art_parse_length(answer.c_str(), a.display_mm, &inches)) {
        art_message("\nIllegal value.");
        return;
    }
    // A length no board house can use is refused; the row keeps its value.
    const std::string why = art_length_refusal(i, inches, a.display_mm);
    if (!why.empty()) {
        art_message("\n%s: %s refused (%s).", r.label, answer.c_str(), why.c_str());
        return;
    }
    r.value = inches + 0.0;   // "-0" is 0
}

}  // namespace

// Position 0 gives 582, position 15 gives 102: 32 units per row, downward.
int art_page_row_y(int row_on_page) { return 582 - 32 * row_on_page; }

// Button 0 is at 100, button 4 at 740.
int art_page_button_x(int button) { return 100 + 160 * button; }

// Makes every page at once, shows page 0, then loops: refresh, read a pick, act on it. GO applies
// and writes the parameters and returns ART_PAGES_GO; QUIT or a closed window sets a.quit and
// returns ART_PAGES_QUIT. A form that cannot be made returns ART_PAGES_QUIT without setting
// a.quit.
int art_parameter_screens() {
    ArtState& a = art_state();
    std::vector<Page> pages(PARAMETER_PAGES);
    for (int page = 0; page < PARAMETER_PAGES; ++page) {
        char heading[64];
        std::snprintf(heading, sizeof heading, "ARTWORK PARAMETERS   page %d of %d", page + 1, PARAMETER_PAGES);
        Page& p = pages[static_cast<size_t>(page)];
        p.form = make_form(heading);
        if (!p.form) {
            remove_pages(pages);
            return ART_PAGES_QUIT;
        }
        for (int j = 0; j < ROWS_PER_PAGE; ++j) {
            const int i = page * ROWS_PER_PAGE + j;
            if (i >= ART_ROWS) break;
            p.rows.push_back(add_row(p.form, j, a.rows[i].label, PICK_ROW + i));
        }
        for (int b = ART_BTN_NEXT; b <= ART_BTN_RESET; ++b) add_button(p.form, b, BUTTON_LABELS[b]);
        // The unit button's label is the unit now shown and is relabelled on every refresh.
        p.unit = add_button(p.form, ART_BTN_UNIT, unit_label(a.display_mm));
    }
    int page = 0;
    show(pages[0]);
    int result = -1;
    while (result < 0) {
        refresh_parameters(pages);
        const int pick = read_pick();
        if (pick < 0) {
            a.quit = true;
            result = ART_PAGES_QUIT;
        } else if (pick >= PICK_ROW && pick < PICK_ROW + ART_ROWS) {
            edit_parameter(pick - PICK_ROW);
        } else {
            const int button = pick - PICK_BUTTON;
            // Runs for every button; only NEXT and PREV change the page.
            go_to_page(pages, &page, turned_page(button, page, PARAMETER_PAGES));
            switch (button) {
                case ART_BTN_GO:
                    // Applied before writing, so what is written matches what the pages last
                    // showed.
                    art_apply_parameters();
                    art_write_parameters();
                    result = ART_PAGES_GO;
                    break;
                case ART_BTN_QUIT:
                    a.quit = true;
                    result = ART_PAGES_QUIT;
                    break;
                case ART_BTN_RESET: art_reset_parameters(); break;
                // The next refresh redraws every length in the new unit.
                case ART_BTN_UNIT: a.display_mm = !a.display_mm; break;
                default: break;
            }
        }
    }
    remove_pages(pages);
    return result;
}

// Each drill size takes two rows: an even row for its category letter and an odd row for whether
// it is plotted. The sign of the stored category carries the plot flag, so -'B' shows letter B
// with Plot No.
void art_drill_screen() {
    ArtState& a = art_state();
    const int sizes = static_cast<int>(a.drills.size());
    std::vector<int> category(static_cast<size_t>(sizes));
    std::vector<bool> plot(static_cast<size_t>(sizes));
    auto defaults = [&]() {
        for (int i = 0; i < sizes; ++i) {
            category[static_cast<size_t>(i)] = 'A' + i;
            plot[static_cast<size_t>(i)] = true;
        }
    };
    for (int i = 0; i < sizes; ++i) {
        const int32_t c = a.drills[static_cast<size_t>(i)].category;
        // A zero category reads as letter 0, not plotted.
        category[static_cast<size_t>(i)] = c < 0 ? -c : c;
        plot[static_cast<size_t>(i)] = c > 0;
    }
    // The last page that holds rows.
    int page_count = (2 * sizes + ROWS_PER_PAGE - 1) / ROWS_PER_PAGE;
    // With no drill sizes one empty page still holds the buttons. Five sizes need 10 rows, one
    // page; nine sizes need 18 rows, two pages.
    if (page_count < 1) page_count = 1;
    if (page_count > MAX_DRILL_PAGES) page_count = MAX_DRILL_PAGES;
    std::vector<Page> pages(static_cast<size_t>(page_count));
    for (int page = 0; page < page_count; ++page) {
        char heading[64];
        std::snprintf(heading, sizeof heading, "DRILL TABLE   page %d of %d", page + 1, page_count);
        Page& p = pages[static_cast<size_t>(page)];
        p.form = make_form(heading);
        if (!p.form) {
            remove_pages(pages);
            return;
        }
        for (int j = 0; j < ROWS_PER_PAGE; ++j) {
            const int row = page * ROWS_PER_PAGE + j;
            if (row >= 2 * sizes) break;
            const std::string label = row % 2 == 0 ? art_drill_row_label(a.drills[static_cast<size_t>(row / 2)]) : "Plot ";
            p.rows.push_back(add_row(p.form, j, label.c_str(), PICK_ROW + row));
        }
        // Drill pages have no QUIT or unit button: closing the window is the only way to quit
        // here.
        for (int b : {ART_BTN_NEXT, ART_BTN_PREV, ART_BTN_GO, ART_BTN_RESET}) add_button(p.form, b, BUTTON_LABELS[b]);
    }
    int page = 0;
    show(pages[0]);
    for (bool done = false; !done;) {
        for (int pg = 0; pg < page_count; ++pg) {
            Page& p = pages[static_cast<size_t>(pg)];
            for (size_t j = 0; j < p.rows.size(); ++j) {
                const int row = pg * ROWS_PER_PAGE + static_cast<int>(j);
                const size_t d = static_cast<size_t>(row / 2);
                const std::string value = row % 2 == 0 ? std::string(1, static_cast<char>(category[d]))
                                                       : (plot[d] ? "Yes" : "No");
                form_update_field(p.rows[j], 1, value.c_str(), nullptr, -1, -1, 1);
            }
        }
        // Every pass redraws the values of all pages before waiting for the next pick.
        const int pick = read_pick();
        if (pick < 0) {
            a.quit = true;
            break;
        }
        if (pick >= PICK_ROW && pick < PICK_ROW + 2 * sizes) {
            const int row = pick - PICK_ROW;
            const size_t d = static_cast<size_t>(row / 2);
            if (row % 2 == 1) {
                plot[d] = !plot[d];
            } else {
                const std::string answer = ask(art_drill_row_label(a.drills[d]));
                // Only the first character of the answer becomes the category; an empty answer
                // keeps the old one.
                if (!answer.empty()) category[d] = static_cast<unsigned char>(answer[0]);
            }
        } else {
            const int button = pick - PICK_BUTTON;
            go_to_page(pages, &page, turned_page(button, page, page_count));
            // RESET gives size i the letter 'A' + i and turns plotting on for every size.
            if (button == ART_BTN_RESET) defaults();
            if (button == ART_BTN_GO) done = true;
        }
    }
    remove_pages(pages);
    // On quit the drill table is left as it was and nothing is written.
    if (a.quit) return;
    for (int i = 0; i < sizes; ++i) {
        const int32_t c = category[static_cast<size_t>(i)];
        // Back to the signed form: plotted sizes keep a positive category, the others are negated.
        a.drills[static_cast<size_t>(i)].category = plot[static_cast<size_t>(i)] ? c : -c;
    }
    art_write_drill_rows();
}
