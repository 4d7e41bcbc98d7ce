// Loading the testpoints' transitions of a time window, and the index of watched values.
#include "simulation/simresult/reswave.h"

#include <algorithm>
#include <cmath>

#include "base/mem.h"
#include "simulation/simresult/resgeom.h"

namespace {

ResIndex g_index;

bool before(const ResWatch& a, const ResWatch& b) { return a.element != b.element ? a.element < b.element : a.pin < b.pin; }
bool same(const ResWatch& a, const ResWatch& b) { return a.element == b.element && a.pin == b.pin; }

// The key of a record's element and pin; -1 when no testpoint watches it.
int32_t key_of(const std::vector<ResWatch>& keys, int32_t element, int32_t pin) {
    ResWatch w{element, pin};
    auto it = std::lower_bound(keys.begin(), keys.end(), w, before);
    return it != keys.end() && same(*it, w) ? static_cast<int32_t>(it - keys.begin()) : -1;
}

// A testpoint and the keys of its bits.
struct Watched {
    ResTestpoint* testpoint;
    std::vector<int32_t> keys;
};

// A bit change of a bus inside the window, kept until the bus's texts are built in time order.
struct BitChange {
    double time;
    int32_t record;
    float variance;
    int32_t key;
    uint8_t value;
};

struct Loading {
    std::vector<ResWatch> keys;
    std::vector<Watched> watched;                  // in display order
    std::vector<std::vector<size_t>> feeds;        // by key: the watched testpoints it feeds
    std::vector<std::vector<BitChange>> changes;   // by watched bus: its bits' changes in file order
};

std::string bus_text(const std::vector<int32_t>& keys, const std::vector<uint8_t>& values) {
    std::vector<uint8_t> bits(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) bits[k] = values[static_cast<size_t>(keys[k])];
    return resgeom_bus_text(bits);
}

// Appends a transition in time order (a record written late goes before the later ones),
// unless the transition before it has the same time and the same new value or text.
bool append(ResTestpoint* t, double time, uint8_t old_value, uint8_t new_value, int32_t record, float variance,
            const std::string& text) {
    auto* last = ring_last_as<ResWave>(t->waves);
    while (last && last->time > time) last = static_cast<ResWave*>(last->prev != t->waves ? last->prev : nullptr);
    if (last && last->time == time && (t->bus ? last->text == text : last->new_value == new_value)) return true;
    auto* w = mem_new<ResWave>();
    if (!w) return false;
    w->time = time;
    w->old_value = old_value;
    w->new_value = new_value;
    w->record = record;
    w->variance = variance;
    w->text = text;
    ring_insert_before(w, last ? last->next : t->waves->next);
    return true;
}

Loading prepare(ResDisplay& d) {
    Loading l;
    ring_for_each<ResTestpoint>(d.testpoints, [&l](ResTestpoint* t) {
        for (const ResWatch& w : t->watch) l.keys.push_back(w);
    });
    std::sort(l.keys.begin(), l.keys.end(), before);
    l.keys.erase(std::unique(l.keys.begin(), l.keys.end(), same), l.keys.end());
    l.feeds.resize(l.keys.size());
    ring_for_each<ResTestpoint>(d.testpoints, [&l](ResTestpoint* t) {
        Watched w{t, {}};
        for (const ResWatch& bit : t->watch) {
            int32_t k = key_of(l.keys, bit.element, bit.pin);
            w.keys.push_back(k);
            std::vector<size_t>& fed = l.feeds[static_cast<size_t>(k)];
            // A bus with two bits on one key is fed once.
            if (fed.empty() || fed.back() != l.watched.size()) fed.push_back(l.watched.size());
        }
        l.watched.push_back(std::move(w));
    });
    l.changes.resize(l.watched.size());
    return l;
}

// Records an index point before record n when one is due there.
void index_point(ResIndex& x, int32_t first, int32_t n, double latest, const std::vector<uint8_t>& values) {
    if (n <= first || (static_cast<int64_t>(n) - first) % x.distance != 0) return;
    if (!x.record.empty() && n <= x.record.back()) return;
    x.record.push_back(n);
    x.latest.push_back(latest);
    x.values.insert(x.values.end(), values.begin(), values.end());
    if (static_cast<int32_t>(x.record.size()) < RES_INDEX_POINTS) return;
    // Full: keep the points at multiples of twice the distance.
    int64_t wider = static_cast<int64_t>(x.distance) * 2;
    size_t kept = 0, width = x.keys.size();
    for (size_t i = 0; i < x.record.size(); ++i) {
        if ((static_cast<int64_t>(x.record[i]) - first) % wider != 0) continue;
        x.record[kept] = x.record[i];
        x.latest[kept] = x.latest[i];
        std::copy(x.values.begin() + static_cast<std::ptrdiff_t>(i * width),
                  x.values.begin() + static_cast<std::ptrdiff_t>((i + 1) * width),
                  x.values.begin() + static_cast<std::ptrdiff_t>(kept * width));
        ++kept;
    }
    x.record.resize(kept);
    x.latest.resize(kept);
    x.values.resize(kept * width);
    x.distance = wider > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wider);
}

}  // namespace

ResIndex& res_index() { return g_index; }

void resindex_reset(ResIndex& x) { x = ResIndex{}; }

bool reswave_load(ResultFile& f, const ResultRun& run, ResDisplay& d, const double window[2], ResIndex& x) {
    Loading l = prepare(d);
    if (l.keys.size() != x.keys.size() || !std::equal(l.keys.begin(), l.keys.end(), x.keys.begin(), same)) {
        int64_t read = x.records_read;
        resindex_reset(x);
        x.keys = l.keys;
        x.records_read = read;
    }
    ring_for_each<ResTestpoint>(d.testpoints, [](ResTestpoint* t) { resdisplay_clear_waves(t); });
    const double a = window[0], b = window[1];
    const size_t width = l.keys.size();

    std::vector<uint8_t> current(width, RES_N);
    int32_t start = run.first_transition;
    double latest = -HUGE_VAL;
    // The last index point whose records all lie before the window.
    auto it = std::lower_bound(x.latest.begin(), x.latest.end(), a);
    if (it != x.latest.begin()) {
        size_t i = static_cast<size_t>(it - x.latest.begin()) - 1;
        start = x.record[i];
        latest = x.latest[i];
        std::copy(x.values.begin() + static_cast<std::ptrdiff_t>(i * width),
                  x.values.begin() + static_cast<std::ptrdiff_t>((i + 1) * width), current.begin());
    }
    std::vector<uint8_t> at_start = current;

    bool ok = true;
    ResultScan scan;
    res_scan_start(scan, f, start, run.last_record);
    int32_t n = 0;
    QueueRecord q;
    ResDecode how;
    int32_t beyond = 0;
    while (res_scan_next(scan, &n, &q, &how)) {
        ++x.records_read;
        index_point(x, run.first_transition, n, latest, current);
        if (how == RES_NOT_RECORD) continue;
        double t = q.time - run.start_time;
        if (!std::isfinite(t)) continue;
        if (t > latest) latest = t;
        // Records after the stop still count for the values that the index keeps.
        bool after = t > b;
        if (after && ++beyond >= RES_LOOK_AHEAD) break;
        if (!after) beyond = 0;
        int32_t key = width ? key_of(l.keys, q.element, q.output_pin) : -1;
        if (key < 0) continue;
        size_t k = static_cast<size_t>(key);
        uint8_t v = res_value(q.level);
        uint8_t old = current[k];
        current[k] = v;
        if (after) continue;
        if (t < a) {
            at_start[k] = v;
            continue;
        }
        for (size_t fed : l.feeds[k]) {
            const Watched& w = l.watched[fed];
            if (w.testpoint->bus) {
                l.changes[fed].push_back({t, n, q.variance, key, v});
            } else if (!append(w.testpoint, t, old, v, n, q.variance, std::string())) {
                ok = false;
            }
        }
    }
    // A bus's texts come from the bits that hold at each change's time: a record written late
    // must not see the values of records after it in time.
    for (size_t i = 0; i < l.watched.size(); ++i) {
        const Watched& w = l.watched[i];
        if (!w.testpoint->bus) continue;
        std::vector<BitChange>& changes = l.changes[i];
        std::stable_sort(changes.begin(), changes.end(),
                         [](const BitChange& x, const BitChange& y) { return x.time < y.time; });
        std::vector<uint8_t> values = at_start;
        for (const BitChange& c : changes) {
            uint8_t old = values[static_cast<size_t>(c.key)];
            values[static_cast<size_t>(c.key)] = c.value;
            if (!append(w.testpoint, c.time, old, c.value, c.record, c.variance, bus_text(w.keys, values))) ok = false;
        }
    }
    for (const Watched& w : l.watched) {
        if (w.testpoint->bus) {
            w.testpoint->start_text = bus_text(w.keys, at_start);
        } else {
            w.testpoint->start_value = w.keys.empty() ? static_cast<uint8_t>(RES_N) : at_start[static_cast<size_t>(w.keys[0])];
        }
    }
    d.loaded[0] = a;
    d.loaded[1] = b;
    d.loaded_valid = true;
    return ok;
}

uint8_t reswave_value_before(const ResTestpoint& t, double time) {
    uint8_t v = t.start_value;
    for (auto* w = ring_first_as<ResWave>(t.waves); w && w->time < time; w = ring_first_as<ResWave>(w)) v = w->new_value;
    return v;
}

std::string reswave_text_before(const ResTestpoint& t, double time) {
    std::string text = t.start_text;
    for (auto* w = ring_first_as<ResWave>(t.waves); w && w->time < time; w = ring_first_as<ResWave>(w)) text = w->text;
    return text;
}
