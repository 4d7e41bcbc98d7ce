// Make stimuli: the stimuli table of the shown signals.
#include "simulation/simresult/resexport.h"

#include <cmath>

#include "base/datetime.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/reswave.h"

namespace {

// 0, 1 and Z keep their own character; X, N and any other value are written as 'X'.
char value_char(uint8_t v) {
    switch (v) {
    case RES_LOW: return '0';
    case RES_HIGH: return '1';
    case RES_Z: return 'Z';
    default: return 'X';
    }
}

// Adding 0.5 before the cast rounds a positive mean time: 12.5 becomes 13, 12.4 stays 12.
long rounded(double time) { return static_cast<long>(time + 0.5); }

void end_line(std::string& out, std::string& line) {
    // A line of blanks only becomes empty, because npos + 1 wraps to 0.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\r\n";
    line.clear();
}

// Where a signal's export stands.
struct Cursor {
    size_t at = 0;          // its cursor transition
    bool used_up = false;   // the cursor stays on the last transition, which is past
};

}  // namespace

// Steps through all transitions in time order, each time taking the earliest cursor. Each step
// rewrites the line of its rounded time with every signal's value after it, so transitions that
// round to the same ns end up in one line.
std::string resexport_table(const std::vector<ResExportSignal>& signals, double stop, const std::string& stamp) {
    for (const ResExportSignal& s : signals)
        for (const ResExportTransition& t : s.transitions)
            if (rounded(t.time) > RES_STI_LONGEST) return std::string();
    std::string out = "/* LAST ACCESS: " + stamp + "       Kelvaroun 1.1\r\nCVT\r\n/*\r\n/*\r\n/*\r\n";
    const size_t n = signals.size();
    std::string tens = "/*         ", units = "/* Time    ";
    for (size_t i = 1; i <= n; ++i) {
        out += text_format("/* %d = %s\r\n", static_cast<int>(i), signals[i - 1].name.c_str());
        // Signal 12 writes '1' on the tens line and '2' on the units line; signal 105 writes '0'
        // and '5'.
        tens += static_cast<char>('0' + (i / 10) % 10);
        units += static_cast<char>('0' + i % 10);
    }
    std::string line = tens;
    end_line(out, line);
    line = units;
    end_line(out, line);
    out += "\r\n";

    std::vector<Cursor> cursor(n);
    std::vector<bool> active(n);
    for (size_t i = 0; i < n; ++i) active[i] = !signals[i].transitions.empty();
    long previous = 0;
    bool open = false;
    for (;;) {
        // The active signal whose cursor transition comes first (the first in display order on a tie).
        size_t taken = n;
        for (size_t i = 0; i < n; ++i) {
            if (!active[i]) continue;
            if (taken == n || signals[i].transitions[cursor[i].at].time < signals[taken].transitions[cursor[taken].at].time)
                taken = i;
        }
        if (taken == n) break;
        double time = signals[taken].transitions[cursor[taken].at].time;
        if (time > stop) break;
        long t = rounded(time);
        // Example: A and B both change at 10 ns. A is taken first, so "       10: " gets A's new
        // value and B's start value. B comes next at the same rounded time; the line is cut back
        // to its 11-character prefix and both new values are written.
        if (!open || t != previous) {
            if (open) end_line(out, line);
            line = text_format("%9ld: ", t);
            open = true;
            previous = t;
        } else {
            line.resize(11);   // back to column 12: the values are written again
        }
        for (size_t i = 0; i < n; ++i) {
            const ResExportSignal& s = signals[i];
            const Cursor& c = cursor[i];
            char v;
            if (s.transitions.empty()) {
                v = value_char(s.start_value);
            } else if (i == taken || c.used_up) {
                v = value_char(s.transitions[c.at].value);
            } else if (c.at == 0) {
                v = value_char(s.start_value);
            } else {
                v = value_char(s.transitions[c.at - 1].value);
            }
            line += v;
        }
        Cursor& c = cursor[taken];
        // After its last transition the cursor stays there, so later lines keep that signal's
        // final value.
        if (c.at + 1 < signals[taken].transitions.size()) {
            ++c.at;
        } else {
            c.used_up = true;
            active[taken] = false;
        }
    }
    if (open) end_line(out, line);
    out += "CVT END\r\n";
    return out;
}

std::vector<ResExportSignal> resexport_signals(const ResDisplay& d) {
    std::vector<ResExportSignal> out;
    ring_for_each<ResTestpoint>(d.testpoints, [&](ResTestpoint* t) {
        if (t->bus) return;
        // Only loaded transitions inside the shown window, both ends included, are kept.
        ResExportSignal s{t->name, reswave_value_before(*t, d.shown[0]), {}};
        for (auto* w = ring_first_as<ResWave>(t->waves); w; w = ring_first_as<ResWave>(w))
            if (w->time >= d.shown[0] && w->time <= d.shown[1]) s.transitions.push_back({w->time, w->new_value});
        out.push_back(std::move(s));
    });
    return out;
}

void res_make_stimuli() {
    std::string name = res_ask("Stimuli file = ");
    // The name is cut at its first '.' and then trimmed, so a name beginning with '.' counts as
    // empty.
    name = name.substr(0, name.find('.'));
    name.erase(name.find_last_not_of(' ') + 1);
    name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
    if (name.empty()) {
        res_show("No action......select new command.\n");
        return;
    }
    text_lower(name.data());
    name += ".sti";
    const ResDisplay& d = res_display();
    char stamp[DATE_TIME_TEXT];
    // The table is built before the existing-file question, so a window with times that are too
    // long is refused without asking.
    std::string table = resexport_table(resexport_signals(d), d.shown[1], date_time_text(stamp));
    if (table.empty()) {
        res_show("\nTimes above 999999999 ns do not fit a stimuli table: choose a shorter window.\n");
        return;
    }
    bool existed = plat_exists(name.c_str());
    if (existed) {
        std::string answer = res_ask(text_format("\n%s already exists, supersede it?", name.c_str()).c_str());
        if (answer.empty() || text_upper_char(answer[0]) != 'Y') return;
    }
    res_showf("\nProducing %s", name.c_str());
    // A nonzero result means nothing was written; the message depends on whether the file was
    // already there.
    if (plat_replace_file(name.c_str(), table.data(), table.size()) != 0) {
        res_showf(existed ? "\nCan't delete %s.Try another file name.\n" : "\nCan't open %s.Try another file name.\n",
                  name.c_str());
        return;
    }
    res_show(" (OK)\n");
}
