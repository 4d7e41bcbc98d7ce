// The definition of testpoints from names.
#include "simulation/simresult/resselect.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "graphics/gk.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"

namespace {

// The cast to unsigned char keeps std::isdigit defined for bytes above 127, which a plain char may
// hold as negative values.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A run of decimal digits as a number, held at a value no bus reaches.
int64_t digits_value(const std::string& s) {
    int64_t v = 0;
    for (char c : s) {
        v = v * 10 + (c - '0');
        // Once the running value passes INT32_MAX it returns INT32_MAX + 1 at once, so a run such
        // as "99999999999" cannot overflow int64_t; width_ok then rejects such a width. The input
        // must hold digits only, and an empty string gives 0.
        if (v > INT32_MAX) return static_cast<int64_t>(INT32_MAX) + 1;
    }
    return v;
}

// Carries the report mode, so the forms below can give messages without passing it on. The bell
// defaults to on.
struct Reporter {
    ResTestpointReport report;
    void say(const std::string& text, bool bell = true) const { resselect_say(report, text, bell); }
};

// A bus width is 1 to the number of signals.
bool width_ok(int64_t width, const ResultNetwork& net, const std::string& name, const Reporter& r) {
    // Example: with 8 signals, "D(8:0)" gives width 9 and the message "D: a bus has 1 to 8 bits".
    if (width >= 1 && width <= net.signals) return true;
    r.say(text_format("%s: a bus has 1 to %d bits", name.c_str(), net.signals));
    return false;
}

// The signal's value when its name is prefix, digits and closing; -1 otherwise.
int64_t numbered(const std::string& name, const std::string& prefix, const std::string& closing) {
    // The name must be strictly longer than prefix and closing together, so the middle has at
    // least one character. Example: prefix "D(" and closing ")" give 12 for "D(12)", and -1 for
    // "D()" or "D(1A)". With an empty prefix and closing, any all-digit name matches.
    if (name.size() <= prefix.size() + closing.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - closing.size(), closing.size(), closing) != 0)
        return -1;
    std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - closing.size());
    for (char c : middle)
        if (!is_digit(c)) return -1;
    return digits_value(middle);
}

int star(ResDisplay& d, const ResultNetwork& net) {
    // Testpoints defined by a signal name are removed first, so the loop below adds each driven
    // signal only once. Bus and output testpoints stay.
    ring_for_each<ResTestpoint>(d.testpoints, [&d](ResTestpoint* t) {
        if (t->by_signal_name) resdisplay_remove(d, t);
    });
    int added = 0;
    for (int32_t k = 1; k <= net.signals; ++k) {
        // The signal table is indexed 1 to net.signals, and signal k has the element number
        // net.components + k, which is what resdisplay_add_signal is given.
        const ResSignal& s = *net.signal[static_cast<size_t>(k)];
        if (s.drivers < 1 || s.name == "VCC" || s.name == "GND") continue;
        if (resdisplay_add_signal(d, net, net.components + k, true)) ++added;
    }
    d.loaded_valid = false;
    // Returns 1 only when at least one signal was added; clearing the list alone returns 0.
    return added > 0 ? 1 : 0;
}

// FORM_NOT lets the caller try the next form. FORM_FAILED means the name had this form but nothing
// was added, and the message is already given.
enum Form { FORM_NOT = -1, FORM_FAILED = 0, FORM_ADDED = 1 };

// "PREFIX a:b" and "D(a:b)" (':' or '-').
Form range_form(ResDisplay& d, const ResultNetwork& net, const std::string& name, ResTestpoint* place,
                const Reporter& r) {
    // Three characters or fewer cannot hold a prefix and two numbers, so for example "1:2" is not
    // a range.
    if (name.size() <= 3) return FORM_NOT;
    // The last ':' or '-' is taken, so a prefix that itself contains '-' still works, as in
    // "A-B7:0".
    size_t p = name.find_last_of(":-");
    if (p == std::string::npos || p == 0 || p + 1 >= name.size()) return FORM_NOT;
    size_t a_first = p;
    while (a_first > 0 && is_digit(name[a_first - 1])) --a_first;
    size_t b_end = p + 1;
    while (b_end < name.size() && is_digit(name[b_end])) ++b_end;
    // Trace "D(7:0)": p is 3, the digits before it start at 2 and those after it end at 5, rest is
    // ")", prefix is "D(" and the bus is "D".
    if (a_first == p || b_end == p + 1) return FORM_NOT;
    std::string rest = name.substr(b_end);
    // At most one closing character may follow the second number.
    if (rest.size() > 1) return FORM_NOT;
    std::string prefix = name.substr(0, a_first);
    std::string bus = prefix;
    if (rest.size() == 1) {
        if (prefix.empty()) return FORM_NOT;
        // With a closing character, the last character of the prefix is dropped from the bus name,
        // whatever it is. "DATA7:0" has no closing character and keeps "DATA".
        bus.pop_back();
    }
    int64_t a = digits_value(name.substr(a_first, p - a_first));
    int64_t b = digits_value(name.substr(p + 1, b_end - p - 1));
    // A bus that already exists is refused before any signal is searched.
    if (resdisplay_find_bus(d, bus)) {
        r.say(text_format("%s already a testpoint", bus.c_str()));
        return FORM_FAILED;
    }
    if (a == b) {
        r.say("No one bit busses, define it as an ordinary testpoint", false);
        return FORM_FAILED;
    }
    int64_t width = (a > b ? a - b : b - a) + 1;
    if (!width_ok(width, net, bus, r)) return FORM_FAILED;
    // One pass over the signals: the first of each number in the range.
    int64_t low = a < b ? a : b;
    // Indexed by number minus low, with 0 for a number not yet seen. Only the first signal
    // carrying each number is kept.
    std::vector<int32_t> found(static_cast<size_t>(width), 0);
    for (int32_t k = 1; k <= net.signals; ++k) {
        int64_t v = numbered(net.signal[static_cast<size_t>(k)]->name, prefix, rest);
        // numbered returns -1 for a name that does not match, which is below low, since low is
        // never negative.
        if (v < low || v >= low + width) continue;
        int32_t& slot = found[static_cast<size_t>(v - low)];
        if (!slot) slot = net.components + k;
    }
    std::vector<int32_t> bits(static_cast<size_t>(width));
    for (int64_t k = 0; k < width; ++k) {
        // The last index always gets bit a. For "D(7:0)" bits[0] is D(0) and bits[7] is D(7); for
        // "D(0:7)" bits[0] is D(7) and bits[7] is D(0).
        int64_t v = a >= b ? b + k : b - k;
        int32_t e = found[static_cast<size_t>(v - low)];
        if (!e) {
            // The message shows the full name of the missing member, for example "D(3) not found".
            r.say(text_format("%s not found", (prefix + std::to_string(v) + rest).c_str()));
            return FORM_FAILED;
        }
        bits[static_cast<size_t>(k)] = e;
    }
    return resdisplay_add_bus(d, net, bus, bits, place) ? FORM_ADDED : FORM_FAILED;
}

// "NAME(n)" with the n bits from the further names, highest first.
Form counted_form(ResDisplay& d, const ResultNetwork& net, std::string name, ResTestpoint* place, ResNames* more,
                  const Reporter& r) {
    size_t open = name.find('(');
    if (open == std::string::npos) return FORM_NOT;
    size_t close = name.find(')', open + 1);
    if (close == std::string::npos) return FORM_NOT;
    std::string count = name.substr(open + 1, close - open - 1);
    // Only a leading '*' is turned into '0', so "(*8)" reads as "08", which gives 8.
    if (!count.empty() && count[0] == '*') count[0] = '0';
    // "NAME()" is not this form, and the caller goes on to try "LABEL.PIN".
    if (count.empty()) return FORM_NOT;
    for (char c : count)
        if (!is_digit(c)) return FORM_NOT;
    std::string bus = name.substr(0, open);
    if (resdisplay_find_bus(d, bus)) {
        r.say(text_format("%s already a testpoint", bus.c_str()));
        return FORM_FAILED;
    }
    int64_t width = digits_value(count);
    if (!width_ok(width, net, bus, r)) return FORM_FAILED;
    std::vector<int32_t> bits(static_cast<size_t>(width));
    // The loop counts down, so the first name taken from more fills the highest index.
    for (int64_t k = width - 1; k >= 0; --k) {
        std::string bit;
        char end = 0;
        // When more is null, as it is for res_define_testpoints, this form always fails here, at
        // bit width - 1.
        if (!more || !resnames_next(*more, &bit, &end) || bit.empty()) {
            r.say(text_format("%s: no name for bit %lld", name.c_str(), static_cast<long long>(k)));
            return FORM_FAILED;
        }
        int32_t e = resnet_find_signal(net, bit);
        if (!e) {
            r.say(text_format("%s not found", bit.c_str()));
            return FORM_FAILED;
        }
        bits[static_cast<size_t>(k)] = e;
        // Every name except the last must end with ','. Example: "A(3)" followed by "X,Y;" takes X
        // for bit 2 and Y for bit 1, then reports no name for bit 0.
        if (end != ',' && k > 0) {
            // The answer ended before the last bit.
            r.say(text_format("%s: no name for bit %lld", name.c_str(), static_cast<long long>(k - 1)));
            return FORM_FAILED;
        }
    }
    return resdisplay_add_bus(d, net, bus, bits, place) ? FORM_ADDED : FORM_FAILED;
}

// "LABEL.PIN".
Form output_form(ResDisplay& d, const ResultNetwork& net, const std::string& name, ResTestpoint* place,
                 const Reporter& r) {
    size_t dot = name.rfind('.');
    // The dot must have text on both sides, so ".P" and "U1." are not this form.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return FORM_NOT;
    if (resdisplay_find(d, name)) {
        r.say(text_format("%s is already a testpoint", name.c_str()));
        return FORM_FAILED;
    }
    int32_t c = resnet_find_component(net, name.substr(0, dot));
    // An unknown component returns FORM_NOT, so the caller reports the whole name as not found.
    if (!c) return FORM_NOT;
    int32_t pin = resnet_output_pin(*resnet_component(net, c), name.substr(dot + 1));
    if (!pin) {
        r.say(text_format("%s is not an output", name.c_str()));
        return FORM_FAILED;
    }
    return resdisplay_add_output(d, net, name, c, pin, place) ? FORM_ADDED : FORM_FAILED;
}

}  // namespace

void resselect_say(ResTestpointReport report, const std::string& text, bool bell) {
    // The quiet mode returns before the bell, so it gives neither a sound nor any text.
    if (report == RES_TP_QUIET) return;
    if (bell) gk_bell(1);
    res_show((text + "\n").c_str());
}

ResNames resnames_of(const std::string& answer) {
    ResNames n;
    n.text = answer;
    // Upper-casing here makes the later comparisons with signal names ignore case.
    text_upper(n.text.data());
    size_t last = n.text.find_last_not_of(' ');
    // Blanks at the end are ignored. "a, b," becomes "A, B;" and "a b" becomes "A B;".
    if (last != std::string::npos && n.text[last] == ',') n.text[last] = ';';
    last = n.text.find_last_not_of(' ');
    // An empty or all-blank answer becomes ";", so the first resnames_next call gives an empty
    // name ending in ';'.
    if (last == std::string::npos || n.text[last] != ';') n.text += ';';
    return n;
}

bool resnames_next(ResNames& n, std::string* name, char* end) {
    name->clear();
    *end = 0;
    if (n.ended) return false;
    while (n.at < n.text.size()) {
        char c = n.text[n.at++];
        if (c == ',' || c == ';' || c == '?') {
            *end = c;
            if (c == ';') n.ended = true;
            return true;
        }
        // Blanks are dropped even inside a name, so "A B;" yields the single name "AB".
        if (c != ' ') *name += c;
    }
    n.ended = true;
    return false;
}

int resselect_define(ResDisplay& d, const ResultNetwork& net, const std::string& name, ResTestpoint* place,
                     ResNames* more, ResTestpointReport report) {
    Reporter r{report};
    if (name == "*") return star(d, net);
    // A name ending in "(*", digits and ")" is the counted form.
    size_t star_at = name.rfind("(*");
    // The length test makes sure at least one character lies between "(*" and ")", and the loop
    // then checks that these are all digits. "D(*8)" is the counted form, 8 bits wide.
    if (star_at != std::string::npos && name.size() > star_at + 3 && name.back() == ')') {
        bool digits = true;
        for (size_t k = star_at + 2; k + 1 < name.size(); ++k) digits = digits && is_digit(name[k]);
        if (digits) return counted_form(d, net, name, place, more, r) == FORM_ADDED ? 1 : 0;
    }
    // An exact signal name is tried before the range forms, so a signal whose name merely looks
    // like a range is taken as that signal.
    if (int32_t e = resnet_find_signal(net, name)) {
        if (resdisplay_find(d, name)) {
            r.say(text_format("%s is already a testpoint", name.c_str()));
            return 0;
        }
        return resdisplay_add_signal(d, net, e, true, place) ? 1 : 0;
    }
    Form f = range_form(d, net, name, place, r);
    if (f == FORM_NOT) f = counted_form(d, net, name, place, more, r);
    if (f == FORM_NOT) f = output_form(d, net, name, place, r);
    // Only a name that no form recognised gets this message; every failed form has already given
    // its own.
    if (f == FORM_NOT) {
        r.say(text_format("%s not found", name.c_str()));
        return 0;
    }
    return f == FORM_ADDED ? 1 : 0;
}

int res_define_testpoints(const std::string& name, ResTestpoint* place) {
    // No further names are passed, so a counted form given here always reports a missing bit.
    return resselect_define(res_display(), res_analysis().net, name, place, nullptr, RES_TP_REPORT);
}
