// The event trace of a transition.
#include "simulation/simresult/restrace.h"

#include "base/text.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"

namespace {

// Where the time column stands: the count starts 24 behind "transition " and grows by the
// place and signal texts; blanks fill it up to this column.
constexpr size_t kTimeColumn = 59;
constexpr size_t kCountStart = 24;

// Builds one trace line from a record: the place comes from the record's element (stimuli or a
// component pin), and the signal is the one on that element's output pin. When the pin has no
// name, its number is shown instead.
std::string trace_line(const ResultNetwork& net, const QueueRecord& q, double start_time, bool first) {
    std::string place, signal;
    int32_t on = resnet_pin_signal(net, q.element, q.output_pin);
    if (resnet_is_stimuli(net, q.element)) {
        place = "from stimuli";
    } else {
        const ResComponent& c = *resnet_component(net, q.element);
        std::string pin = resnet_pin_name(c, q.output_pin);
        if (pin.empty()) pin = std::to_string(q.output_pin);
        place = "at " + c.label + " pin " + pin;
    }
    const ResSignal* s = resnet_signal(net, on);
    signal = s ? " signal " + s->name : " (unconnected)";
    std::string line = first ? "\n      The " : "caused by ";
    line += "transition ";
    line += restrace_value(q.previous_level);
    line += " -> ";
    line += restrace_value(q.level);
    line += "  " + place + signal;
    // The padding is counted from the texts' lengths, not from the line's. For example, "from
    // stimuli" (12) and " (unconnected)" (14) start the count at 50, so 9 blanks are added. When
    // the count is already 59 or more, no blank is added.
    for (size_t count = kCountStart + place.size() + signal.size(); count < kTimeColumn; ++count) line += ' ';
    line += text_format(" Time: %-1.1lf ns\n", q.time - start_time);
    return line;
}

}  // namespace

const char* restrace_value(int value) {
    static const char* const kValues[] = {"0", "1", "X", "Z", "N"};
    // Values outside 0..4 fall back to "0" rather than indexing past the table.
    return value >= 0 && value <= 4 ? kValues[value] : "0";
}

std::string restrace_text(ResultFile& f, const ResultRun& run, const ResultNetwork& net, int32_t record) {
    std::string out;
    // Records outside the run's transition range give an empty text, which res_event_trace takes
    // as nothing to show.
    if (record < run.first_transition || record > run.last_record) return out;
    bool first = true;
    for (int32_t n = record;;) {
        QueueRecord q;
        if (res_file_read(f, n, &q) == RES_NOT_RECORD) break;
        // Records whose element is neither a component nor the stimuli are passed through to reach
        // their cause, but print no line. Only a printed line clears the first-line flag.
        if (resnet_component(net, q.element) || resnet_is_stimuli(net, q.element)) {
            out += trace_line(net, q, run.start_time, first);
            first = false;
        }
        // Each step must go to a strictly earlier record that is still a transition of the run.
        // Because n only decreases, the walk always ends.
        if (q.cause <= 0 || q.cause >= n || q.cause < run.first_transition) break;
        n = q.cause;
    }
    return out;
}

bool res_event_trace(int32_t record) {
    ResultAnalysis& a = res_analysis();
    if (!a.loaded) return false;
    std::string text = restrace_text(a.file, a.run, a.net, record);
    if (text.empty()) return false;
    res_show(text.c_str());
    return true;
}
