// Select, Copy, Delete and Rename of the STIMULI menu, and their list of the stimuli.
#include "simulation/stimedit/stimcmds.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "simulation/stimedit/command.h"
#include "graphics/editor/input.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/files.h"
#include "simulation/stimedit/input.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"

namespace {

constexpr double kLeft = 0.14;
constexpr double kTop = 0.66;
constexpr double kCell = 0.01;
constexpr double kLine = 0.025;
constexpr int kRows = 12;
constexpr int kEntryWidth = 12;
constexpr size_t kAnswer = 81;

RingNode* stimuli_list() { return se_editor().list; }

std::vector<Stimuli*> all_stimuli() {
    std::vector<Stimuli*> out;
    if (stimuli_list())
        for (Stimuli* s = ring_first_as<Stimuli>(stimuli_list()); s; s = ring_first_as<Stimuli>(s)) out.push_back(s);
    return out;
}

// The list window of the stimuli, after some entries of the command's own.
class StimuliList {
public:
    explicit StimuliList(std::vector<std::string> extras) : extras_(std::move(extras)) {}
    ~StimuliList() { close(); }

    // Shows the list as the stimuli stand now.
    void show() {
        close();
        texts_ = extras_;
        stimuli_ = all_stimuli();
        for (Stimuli* s : stimuli_) texts_.push_back((s == se_editor().current ? "*" : " ") + s->name);
        pointers_.clear();
        size_t longest = kEntryWidth;
        for (std::string& t : texts_) {
            pointers_.push_back(t.data());
            longest = std::max(longest, t.size());
        }
        int count = static_cast<int>(texts_.size());
        int rows = std::min(kRows, count);
        double units = static_cast<double>(longest) + (count > kRows ? 2.0 : 0.0);
        list_ = list_create(kLeft, kTop - 0.02 - rows * kLine, kLeft + 0.01 + units * kCell, kTop, count, kEntryWidth,
                            kRows, pointers_.data());
        if (!list_) return;
        list_->modal = 0;
        list_select(list_);
    }

    // Takes the list away; the waveforms under it are drawn again.
    void close() {
        if (!list_) return;
        list_delete(list_);
        list_ = nullptr;
        se_draw_waveforms(false);
    }

    // The entry picked, -1 when the pick did not choose one (a scroll of the list rings no
    // bell), -2 when it fell outside the list.
    int chosen(const SePick& p) {
        if (!list_ || !list_->form || p.area != list_->form->transformation) return -2;
        list_->selected = -1;
        form_pick(p.area, p.x, p.y);
        return list_->selected;
    }

    int extras() const { return static_cast<int>(extras_.size()); }
    Stimuli* stimuli_at(int entry) const {
        int i = entry - extras();
        return i >= 0 && i < static_cast<int>(stimuli_.size()) ? stimuli_[i] : nullptr;
    }

private:
    std::vector<std::string> extras_;
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
    std::vector<Stimuli*> stimuli_;
    ListWindow* list_ = nullptr;
};

// A typed stimuli name, lower-cased; empty for an empty answer.
std::string ask_name(const char* prompt) {
    char answer[kAnswer];
    if (editor_read_line(prompt, answer, sizeof answer) <= 0) return "";
    text_lower(answer);
    return answer;
}

// Asks a name for a new stimuli until it is free and allowed; empty when the answer was.
std::string ask_free_name(const char* prompt, const Stimuli* self) {
    for (;;) {
        std::string name = ask_name(prompt);
        if (name.empty()) return name;
        Stimuli* other = se_find_stimuli(stimuli_list(), name.c_str());
        if (other && other != self) {
            se_say(true, "\n%s already exists!", name);
            continue;
        }
        if (se_check_stimuli_name(name)) return name;
    }
}

// A stimuli chosen by a pick in the list, or by name after a pick in the message area.
// Null (after the bell or a message) when the pick chose none.
Stimuli* choose(StimuliList& list, const SePick& p) {
    if (p.line) {
        std::string name = ask_name("\nStimuli = ");
        if (name.empty()) return nullptr;
        Stimuli* s = se_find_stimuli(stimuli_list(), name.c_str());
        if (!s) se_say(true, "\n%s does not exist!", name);
        return s;
    }
    int entry = list.chosen(p);
    if (entry == -2) gk_bell(1);
    return list.stimuli_at(entry);
}

// Renames a stimuli by asking until a name is set (true) or the answer is empty or its own
// name (false).
bool rename(Stimuli* s) {
    for (;;) {
        std::string name = ask_name("\nNew name = ");
        if (name.empty() || name == s->name) return false;
        if (se_find_stimuli(stimuli_list(), name.c_str())) {
            se_say(true, "\n%s already exists!", name);
            continue;
        }
        if (!se_check_stimuli_name(name)) continue;
        s->name = name;
        s->named = true;
        s->modified = true;
        if (s == se_editor().current) se_draw_stimuli_name();
        return true;
    }
}

}  // namespace

void se_select_stimuli() {
    StimuliList list({"<-QUIT->", "BRAND NEW"});
    list.show();
    SePick p;
    while (se_pick("\nSelect stimuli!", &p)) {
        int entry = list.chosen(p);
        if (entry == -2) {
            gk_bell(1);
            continue;
        }
        if (entry == 0) return;
        Stimuli* chosen = list.stimuli_at(entry);
        if (entry == 1) {
            std::string name = ask_free_name("\nStimuli = ", nullptr);
            if (name.empty()) continue;
            SeEditor& e = se_editor();
            chosen = se_stimuli_new(name.c_str(), e.default_deviation, e.default_value);
            if (!chosen) continue;
            chosen->named = true;
            se_append_stimuli(chosen);
        }
        if (!chosen) continue;
        list.close();
        se_make_current(chosen);
        list.show();
    }
}

void se_copy_stimuli() {
    SeEditor& e = se_editor();
    if (!e.current) return;
    std::string name = ask_name("\nNew stimuli identity = ");
    if (name.empty()) return;
    if (se_find_stimuli(stimuli_list(), name.c_str())) {
        se_say(true, "\n%s already exists!", name);
        return;
    }
    if (!se_check_stimuli_name(name)) return;
    Stimuli* copy = se_stimuli_copy(e.current, name.c_str(), e.default_deviation, e.default_value);
    if (!copy) return;
    // The copied window may reach past the new stimuli's maximum time.
    se_adjust_max_time(copy, -1);
    se_append_stimuli(copy);
    se_make_current(copy);
}

void se_delete_stimuli() {
    StimuliList list({});
    list.show();
    SePick p;
    while (se_pick("\nSelect stimuli!", &p)) {
        Stimuli* s = choose(list, p);
        if (!s) continue;
        if (s == se_editor().current) {
            se_say(true, "\n%s is selected. Can't delete it.", s->name);
            continue;
        }
        list.close();
        se_stimuli_free(s);
        list.show();
    }
}

void se_rename_stimuli() {
    if (all_stimuli().size() == 1) {
        rename(all_stimuli().front());
        return;
    }
    StimuliList list({});
    list.show();
    SePick p;
    while (se_pick("\nPick stimuli", &p)) {
        Stimuli* s = choose(list, p);
        if (!s || !rename(s)) continue;
        list.close();
        list.show();
    }
}
