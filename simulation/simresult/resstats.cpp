// The statistics of a loaded result.
#include "simulation/simresult/resstats.h"

#include <vector>

#include "base/text.h"

namespace {

constexpr size_t kLineLength = 80;

}  // namespace

int32_t resstats_mark_initialised(ResultFile& f, const ResultRun& run, ResultNetwork& net) {
    std::vector<bool> reached(static_cast<size_t>(net.signals) + 1, false);
    QueueRecord q;
    for (int64_t n = run.first_transition; n <= run.last_record; ++n) {
        if (res_file_read(f, static_cast<int32_t>(n), &q) == RES_NOT_RECORD) continue;
        if (resnet_signal(net, q.element)) {
            // The connection's own transition at its pin 1, towards its first receiver.
            if (q.output_pin == 1) reached[static_cast<size_t>(q.element - net.components)] = true;
            continue;
        }
        int32_t e = resnet_pin_signal(net, q.element, q.output_pin);
        const ResSignal* s = resnet_signal(net, e);
        // A net that hands its one driver's transition straight to its receivers.
        if (s && resnet_hands_on_driver(*s)) reached[static_cast<size_t>(e - net.components)] = true;
    }
    int32_t left = 0;
    for (int32_t k = 1; k <= net.signals; ++k) {
        ResSignal& s = *net.signal[static_cast<size_t>(k)];
        s.state = reached[static_cast<size_t>(k)] ? 0 : RES_NOT_INITIALISED;
        if (!reached[static_cast<size_t>(k)]) ++left;
    }
    return left;
}

std::string resstats_text(const ResultRun& run, const ResultNetwork& net) {
    std::string out = " \nSTATISTICS FROM THE SIMULATION RUN\n";
    out += text_format("%s\n%s\n          %s\n", run.texts[0].c_str(), run.texts[1].c_str(), run.texts[2].c_str());
    out += text_format("Simulated time: %1.1lf ns, Quality factor: %1.1lf %c\n", run.span, run.quality, '%');
    out += text_format(net.components == 1 ? "%d component, " : "%d components, ", net.components);
    out += text_format(net.signals == 1 ? "%d connection\n" : "%d connections\n", net.signals);
    int32_t left = 0;
    for (int32_t k = 1; k <= net.signals; ++k)
        if (net.signal[static_cast<size_t>(k)]->state == RES_NOT_INITIALISED) ++left;
    if (left > 0) {
        out += text_format("%d connections not initialized: ", left);
        // The names wrap by their own running length, which starts at 1 (the head of the
        // first line is not counted); a name too long for a line still gets one of its own.
        size_t length = 1;
        for (int32_t k = 1; k <= net.signals; ++k) {
            const ResSignal& s = *net.signal[static_cast<size_t>(k)];
            if (s.state != RES_NOT_INITIALISED) continue;
            if (length > 1 && length + s.name.size() + 1 > kLineLength) {
                out += "\n";
                length = 1;
            }
            out += s.name + " ";
            length += s.name.size() + 1;
        }
        out += "\n";
    }
    out += text_format("Total number of transitions: %ld\n", static_cast<long>(run.transitions));
    if (run.to_x > 0) {
        out += text_format("and of these %d went to an undefined X-state.\n", run.to_x);
    } else {
        out += "No undefined transitions\n";
    }
    if (run.errors > 0) {
        out += text_format("Total number of error messages: %d\n", run.errors);
    } else {
        out += "No error messages\n";
    }
    return out;
}
