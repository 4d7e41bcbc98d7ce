// The checker's report: the five checks and the summary, written as 80-column records with
// the table columns 1, 30 and 50.
#include <cmath>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "utilities/drc/drc.h"

namespace {

// Columns of the second and third table fields, the first field starting at column 1. An identity
// of 29 or more characters ends at column 30 or beyond, so move_to writes that record and the type
// field opens the next one.
constexpr int COLUMN_TYPE = 30;
constexpr int COLUMN_THIRD = 50;

// Relative tolerance of the overload test. The currents are single-precision values of
// data-sheet figures; a load that equals the drive is no overload, whatever the rounding
// of the sum.
constexpr double OVERLOAD_TOLERANCE = 1e-5;

// Writes texts into the records of the report file.
struct ReportWriter {
    // The record file every write goes to. The writer neither opens nor closes it.
    RecordFile* f;

    // A text at the column. One that does not fit in the rest of the record starts the next
    // record when it fits there and this record holds text already; otherwise it fills the
    // record and goes on in the next.
    void text(const std::string& t) {
        // Position in t of the first character not yet written.
        size_t at = 0;
        const size_t length = static_cast<size_t>(f->length);
        for (;;) {
            size_t left = t.size() - at;
            // The column is 1-based, so column 1 of an 80-column record leaves room for 80
            // characters and column 71 leaves 10.
            size_t room = length + 1 - static_cast<size_t>(rf_column(f));
            // Example: at column 71 of 80, a 25-character text does not fit. If columns 1 to 70
            // hold text, the record is written and the next pass measures the room again. A
            // 200-character text is written in pieces of `room` characters.
            if (left <= room) {
                rf_put_string(f, t.c_str() + at);
                return;
            }
            // The holds_text test keeps this from looping. A record holding only blanks, as after
            // move_to on a fresh record, is not written out, and the text is split into it
            // instead.
            if (left <= length && holds_text()) {
                rf_write_record(f);
                continue;
            }
            // Fills the rest of the record with the next `room` characters, then writes the record
            // and carries on with what is left.
            rf_put_string(f, t.substr(at, room).c_str());
            at += room;
            rf_write_record(f);
        }
    }
    // True when any character before the current column is not a blank.
    bool holds_text() {
        const char* b = rf_buffer(f);
        for (int i = 0; i < rf_column(f) - 1; ++i)
            if (b[i] != ' ') return true;
        return false;
    }
    // A table field: when the text written reaches the field's column, the record is
    // written first and the field starts at its column of the next.
    void field(int column, const std::string& t) {
        // Goes to the field's column, writing the record first when the text already reaches it.
        move_to(column);
        text(t);
    }
    void field_number(int column, int32_t value, int width) {
        move_to(column);
        rf_put_integer(f, value, width);
    }
    void move_to(int column) {
        // Column 1 never writes a record. For another column, a record whose text reached it is
        // written out first. Example: a 35-character identity leaves column 36, so field(30, ...)
        // writes that record and starts at column 30 of the next.
        if (column > 1 && rf_column(f) >= column) rf_write_record(f);
        rf_set_column(f, column);
    }
    // " %ld" of a count.
    void count(int64_t value) { text(text_format(" %lld", static_cast<long long>(value))); }
    // A current in milliamperes, free form with three decimals.
    void milliamperes(float amperes) { rf_put_real(f, num_safe_multiply(amperes, 1000.0), 3, -1); }
    // Writes the current record, so on an empty record this writes an empty line.
    void end() { rf_write_record(f); }
    void line(const std::string& t) {
        text(t);
        end();
    }
    void blank() { end(); }
    void title(const std::string& t) {
        line(t);
        // Underlines the title with as many dashes as it has characters.
        line(std::string(t.size(), '-'));
    }
};

// Bus signals are skipped by checks 4 and 5 and are not counted as connections in the summary.
bool is_bus(const DrcSignal& s) { return (s.flags & DLIB_SIGNAL_KIND) == DLIB_SIGNAL_BUS; }

const std::string& pin_name(const DrcPin* p) { return p->def->texts[0]; }

char output_kind(const DrcPin* p) {
    const std::string& kind = p->def->texts[3];
    // An empty kind text gives '\0'. That matches none of the kinds tested in check 5, so such an
    // output is never checked for overload.
    return kind.empty() ? '\0' : kind[0];
}

// How check 4 names the component of a pin.
const std::string& who(const DrcPin* p) {
    // Components of kind DRC_KIND_COMPONENT are named by their identity, others by their type's
    // name.
    return p->component->kind == DRC_KIND_COMPONENT ? p->component->identity : p->component->type->name;
}

// A positive pin number on a non-passive component makes a driver. Check 5 tests only the sign of
// the number, without the passive test.
bool is_driver(const DrcPin* p) { return p->def->number > 0 && !drc_passive(p->component->type); }

void check_unconnected(ReportWriter& w, const DrcDesign& d) {
    // The column header is written once, before the first row; with no rows, a single closing line
    // is written instead.
    w.title("Check 1: Un-connected pins.");
    bool any = false;
    for (const DrcComponent& c : d.components)
        for (const DrcFuncPart& part : c.parts) {
            // Unplaced parts are left to check 2.
            if (!part.placement) continue;
            for (const DrcPin& pin : part.pins) {
                // A pin is reported only when it has no signal and its sixth text is not empty.
                if (pin.signal || pin.def->texts[5].empty()) continue;
                if (!any) {
                    w.field(1, "IC Identity");
                    w.field(COLUMN_TYPE, "Type");
                    w.field(COLUMN_THIRD, "Unconnected pin");
                    w.end();
                    any = true;
                }
                w.field(1, c.identity);
                w.field(COLUMN_TYPE, c.type->name);
                w.field(COLUMN_THIRD, pin_name(&pin));
                w.end();
            }
        }
    if (!any) w.line("All pins connected.");
}

void check_unused(ReportWriter& w, const DrcDesign& d) {
    w.blank();
    w.title("Check 2: Un-used func. parts.");
    bool any = false;
    for (const DrcComponent& c : d.components)
        for (const DrcFuncPart& part : c.parts) {
            // Only unplaced parts are tested. One is unused when none of its pins has a signal.
            if (part.placement) continue;
            bool used = false;
            for (const DrcPin& pin : part.pins) used = used || pin.signal;
            if (used) continue;
            if (!any) {
                w.field(1, "IC Identity");
                w.field(COLUMN_TYPE, "Type");
                w.field(COLUMN_THIRD, "Part");
                w.end();
                any = true;
            }
            w.field(1, c.identity);
            w.field(COLUMN_TYPE, c.type->name);
            // The part number is written with a width of 2.
            w.field_number(COLUMN_THIRD, part.number, 2);
            w.end();
        }
    if (!any) w.line("All func. parts used.");
}

void check_power(ReportWriter& w, const DrcDesign& d) {
    w.blank();
    w.title("Check 3: Power dissipation.");
    int64_t total = 0, unspecified = 0;
    for (const DrcComponent& c : d.components) {
        int64_t milliwatts;
        // A type whose first pin-entry text drc_power cannot read adds nothing to the total and
        // counts as unspecified.
        if (drc_power(c.type->pin_entry.texts[0], &milliwatts))
            total += milliwatts;
        else
            ++unspecified;
    }
    w.text("Total estimated power dissipation =");
    // Below 1000 mW the total is shown in mW; otherwise it is shown in whole watts, truncated, so
    // 2750 mW is shown as " 2 W".
    if (total < 1000) {
        w.count(total);
        w.text(" mW");
    } else {
        w.count(total / 1000);
        w.text(" W");
    }
    w.end();
    if (unspecified == 0) return;
    w.line("Estimation probably too low.");
    w.count(unspecified);
    // Singular only for exactly one component.
    w.text(unspecified == 1 ? " component" : " components");
    w.text(" have unspecified power dissipation");
    w.end();
}

void check_outputs(ReportWriter& w, const DrcDesign& d) {
    w.blank();
    w.title("Check 4: Output connections.");
    bool any_mixed = false;
    for (const DrcSignal& s : d.signals) {
        if (is_bus(s)) continue;
        std::vector<const DrcPin*> drivers;
        // Drivers are collected per non-bus signal. A signal with no driver gets its own line; one
        // driver is never mixed.
        for (const DrcPin* p : s.connections)
            if (is_driver(p)) drivers.push_back(p);
        if (drivers.empty()) {
            w.text(s.name);
            w.text(" has no driver.");
            w.end();
            continue;
        }
        if (drivers.size() < 2) continue;
        char first = output_kind(drivers.front());
        // Kind '0' or '#' on the first driver makes any group of two or more mixed, even '0','0'.
        // Otherwise any kind that differs from the first does, so '1','1' passes and '1','3' is
        // mixed.
        bool mixed = first == '0' || first == '#';
        for (const DrcPin* p : drivers) mixed = mixed || output_kind(p) != first;
        if (!mixed) continue;
        // Only mixed signals set this flag, so "has no driver" lines still end with "No mixed
        // outputs."
        any_mixed = true;
        w.text(s.name);
        w.text(" have mixed outputs :");
        w.end();
        for (const DrcPin* p : drivers) {
            // Each driver goes at column 30 as name.pin, followed by its kind name.
            w.field(COLUMN_TYPE, who(p) + "." + pin_name(p) + " is " + drc_output_kind_name(output_kind(p)));
            w.end();
        }
    }
    if (!any_mixed) w.line("No mixed outputs.");
}

void overload_lines(ReportWriter& w, const DrcPin* p, const char* level, float drive, float load) {
    // Two records: which pin and level, then the drive and the summed load in mA.
    w.text(p->component->identity);
    w.text(" pin ");
    w.text(pin_name(p));
    w.text(level);
    w.end();
    w.text("Drive capability = ");
    w.milliamperes(drive);
    w.text(" mA, Total load = ");
    w.milliamperes(load);
    w.text(" mA.");
    w.end();
}

void check_overload(ReportWriter& w, const DrcDesign& d) {
    w.blank();
    w.title("Check 5: Static overload.");
    for (const DrcComponent& c : d.components) {
        bool unspecified = false;
        // A component is reported once when any pin of any of its parts has '#' as its second or
        // third text.
        for (const DrcFuncPart& part : c.parts)
            for (const DrcPin& pin : part.pins)
                unspecified = unspecified || pin.def->texts[1] == "#" || pin.def->texts[2] == "#";
        if (!unspecified) continue;
        w.text(c.identity);
        w.text(" of type ");
        w.text(c.type->name);
        w.text(" has unspecified pin parameters");
        w.end();
    }
    bool overloaded = false, incomplete = false;
    for (const DrcSignal& s : d.signals) {
        if (is_bus(s)) continue;
        // The loads are pins with a negative number. Pins numbered 0 are neither load nor output.
        float low = 0, high = 0;             // the inputs' sums
        double low_size = 0, high_size = 0;  // the sums of their magnitudes
        for (const DrcPin* p : s.connections) {
            if (p->def->number >= 0) continue;
            float l, h;
            // A load whose currents cannot be read is left out of the sums and marks the check
            // incomplete.
            if (!drc_current(p->def->texts[1], &l) || !drc_current(p->def->texts[2], &h)) {
                incomplete = true;
                continue;
            }
            low += l;
            high += h;
            low_size += std::fabs(l);
            high_size += std::fabs(h);
        }
        for (const DrcPin* p : s.connections) {
            if (p->def->number <= 0) continue;
            float l, h;
            // An unreadable output current marks the check incomplete and skips that signal's
            // remaining outputs.
            if (!drc_current(p->def->texts[1], &l) || !drc_current(p->def->texts[2], &h)) {
                incomplete = true;
                break;
            }
            char kind = output_kind(p);
            // The margin scales with the currents involved: 1e-5 times the sum of their
            // magnitudes.
            double low_margin = OVERLOAD_TOLERANCE * (std::fabs(l) + low_size);
            double high_margin = OVERLOAD_TOLERANCE * (std::fabs(h) + high_size);
            // Low level is checked for kinds '0', '1' and '2'. Example: l = 0.016 and low = -0.016
            // sum to 0, which is not below the negative margin, so there is no overload; low =
            // -0.0176 gives -0.0016 and is overloaded.
            if ((kind == '0' || kind == '1' || kind == '2') && l + low < -low_margin) {
                overloaded = true;
                overload_lines(w, p, " overloaded at low level.", l, low);
            }
            // High level is checked for kinds '0', '2' and '3', and overloads when the drive plus
            // the loads exceeds the margin.
            if ((kind == '0' || kind == '2' || kind == '3') && h + high > high_margin) {
                overloaded = true;
                overload_lines(w, p, " overloaded at high level.", h, high);
            }
        }
    }
    // An incomplete check ends without a closing line even when nothing was overloaded.
    if (!overloaded && !incomplete) {
        // The check's last line ends with a line feed of its own: an empty line follows.
        w.line("No overloaded outputs");
        w.blank();
    }
}

void summary(ReportWriter& w, const DrcDesign& d) {
    // Four empty records separate the checks from the counts.
    for (int i = 0; i < 4; ++i) w.blank();
    int64_t connections = 0;
    // Every component is counted, but only non-bus signals count as connections.
    for (const DrcSignal& s : d.signals) connections += is_bus(s) ? 0 : 1;
    w.text("Number of components = ");
    w.count(static_cast<int64_t>(d.components.size()));
    w.end();
    w.text("Number of connections = ");
    w.count(connections);
    w.end();
}

}  // namespace

void drc_write_report(RecordFile* file, const DrcDesign& design) {
    ReportWriter w{file};
    // Two empty records, the title line, then two more, before the checks run in a fixed order.
    // Each check after the first opens with an empty record of its own.
    w.blank();
    w.blank();
    w.line("Design Rule Check for : " + design.name);
    w.blank();
    w.blank();
    check_unconnected(w, design);
    check_unused(w, design);
    check_power(w, design);
    check_outputs(w, design);
    check_overload(w, design);
    summary(w, design);
}
