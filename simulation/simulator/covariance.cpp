// The statistics of two transition times: cause chains, covariances, the probability test.
#include "simulation/simulator/covariance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "simulation/common/normal.h"
#include "simulation/common/queue_record.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_run.h"

namespace {

struct ChainEntry {
    TransitionRecord* record;   // null for an entry read from the file
    int32_t number;             // result record number; 0 while not yet written
    int32_t cause;              // record number of its cause
    int32_t element;
    int16_t pin;
    uint8_t level;
    // The entry reads back from the file with these values: always so for one read from
    // it, for one in memory when it was written and found exact (tim_note_written).
    uint8_t exact;
    float deviation;
    float variance;
};

struct CovarianceState {
    bool shared_output;
    bool links_reversed;        // a pin other than an output was driven
    // Set once a long walk was made for two transitions of one output (pair_sum), or a race
    // check held by a small margin only (tim_expect_line_walks): sums of two transitions of
    // an output in a row are then kept as they are written.
    bool running_sums;
    // Scratch chains of the current evaluation: the paths of the last covariance from
    // the two records down to (not including) their latest common transition.
    TransitionRecord* scratch_a;
    TransitionRecord* scratch_b;
    std::vector<ChainEntry> path_a;
    std::vector<ChainEntry> path_b;
    // The pairs a walk steps down before it finds a kept sum (reused between walks).
    std::vector<std::pair<TransitionRecord*, TransitionRecord*>> steps;
    // Path b's entries by element (reused; every entry -1 between walks).
    std::vector<int32_t> first_of;
    std::vector<int32_t> next_of;
    // The sum of the last walk of transitions of two different elements while no line is
    // walked (running_sums clear), as it would be kept on its later record: such a pair is
    // mostly asked for once, and the table of sums by slot, far from the records, would be
    // written for every walk. A pair asked again at once (such as by the two outputs of a
    // gate that merge a race with the same input) is found here.
    TransitionRecord* last_pair_owner;
    KeptSum last_pair;
};

CovarianceState g_cov;

ChainEntry entry_of(TransitionRecord* r) {
    ChainEntry e;
    e.record = r;
    e.number = r->record;
    e.cause = r->cause_record;
    e.element = r->source_element;
    e.pin = r->source_pin;
    e.level = r->level;
    e.exact = r->file_exact;   // set only once written (tim_note_written)
    e.deviation = r->delay_deviation;
    e.variance = r->variance;
    return e;
}

ChainEntry entry_of(int32_t number, const ResultHistory& q) {
    ChainEntry e;
    e.record = nullptr;
    e.number = number;
    e.cause = q.cause;
    e.element = q.element;
    e.pin = q.output_pin;
    e.level = q.level;
    e.exact = 1;
    e.deviation = q.delay_deviation;
    e.variance = q.variance;
    return e;
}

// Walks a cause chain from a record towards the root: in memory while the cause links
// last, then through the result file by the records' back references. The current
// transition is `record` while it is in memory, else the entry read from the file.
struct ChainCursor {
    TransitionRecord* record = nullptr;
    ChainEntry file{};
    bool valid = false;

    explicit ChainCursor(TransitionRecord* start) {
        if (start && start != sim_run().root) {
            record = start;
            valid = true;
        }
    }

    ChainEntry current() const { return record ? entry_of(record) : file; }
    int32_t number() const { return record ? record->record : file.number; }

    bool advance() {
        if (!valid) return false;
        int32_t next = 0;
        int32_t number = 0;
        if (record) {
            if (TransitionRecord* cause = record->cause) {
                if (cause == sim_run().root) return valid = false;
                record = cause;
                return true;
            }
            next = record->cause_record;
            number = record->record;
        } else {
            next = file.cause;
            number = file.number;
        }
        // The rest of the chain lies in the result file (or the chain has ended).
        if (next <= 0 || (number > 0 && next >= number)) return valid = false;
        ResultHistory q{};
        if (!sim_read_result(next, &q)) return valid = false;
        file = entry_of(next, q);
        record = nullptr;
        return true;
    }
};

// Whether two cursors stand on the same transition: the same record in memory, or the
// same written record number.
bool same_transition(const ChainCursor& a, const ChainCursor& b) {
    if (a.record && a.record == b.record) return true;
    int32_t number = a.number();
    return number > 0 && number == b.number();
}

// Order along a chain: unwritten transitions are the latest.
int64_t chain_order(int32_t number) {
    return number > 0 ? number : INT64_MAX;
}

// Finds the latest common transition of two chains; the entries passed on the way go to
// the two paths. Both chains fall strictly in record number, so a merge finds it.
// *paths_exact (may be null) tells whether every entry put on the paths reads back from the
// file as it is.
bool common_history(TransitionRecord* a, TransitionRecord* b, std::vector<ChainEntry>& path_a,
                    std::vector<ChainEntry>& path_b, ChainEntry* common, bool* paths_exact = nullptr) {
    path_a.clear();
    path_b.clear();
    ChainCursor ca(a);
    ChainCursor cb(b);
    bool exact = true;
    auto pass = [&exact](std::vector<ChainEntry>& path, ChainCursor& cursor) {
        path.push_back(cursor.current());
        exact = exact && path.back().exact != 0;
        cursor.advance();
    };
    auto done = [&exact, paths_exact](bool found) {
        if (paths_exact) *paths_exact = exact;
        return found;
    };
    // While both chains run in memory (nearly always) the records are read straight.
    while (ca.valid && cb.valid && ca.record && cb.record) {
        TransitionRecord* ra = ca.record;
        TransitionRecord* rb = cb.record;
        // The next record of each chain is asked for while this step runs: the records of
        // the two chains lie spread over the pool, and both are fetched side by side.
        __builtin_prefetch(ra->cause);
        __builtin_prefetch(rb->cause);
        if (ra == rb || (ra->record > 0 && ra->record == rb->record)) {
            *common = entry_of(ra);
            return done(true);
        }
        if (chain_order(ra->record) >= chain_order(rb->record)) {
            pass(path_a, ca);
        } else {
            pass(path_b, cb);
        }
    }
    while (ca.valid && cb.valid) {
        if (same_transition(ca, cb)) {
            *common = ca.current();
            return done(true);
        }
        if (chain_order(ca.number()) >= chain_order(cb.number())) {
            pass(path_a, ca);
        } else {
            pass(path_b, cb);
        }
    }
    // No common transition: both paths run to their roots.
    while (ca.valid) pass(path_a, ca);
    while (cb.valid) pass(path_b, cb);
    return done(false);
}

double element_timing_value(int32_t number, int row, int column) {
    Element* owner = sim_element(number);
    if (!owner || !owner->cls || !owner->cls->timing_value) return 0.0;
    return owner->cls->timing_value(owner, row, column);
}

// The term of two delays of one element (both deviations greater than 0): the product of
// their deviations, weighted by the element's timing value unless both are of the same pin
// and level. Entries of a walk's paths and records read straight (add_record_term) take it
// here alike, so their sums agree to the bit.
inline void add_term(int32_t element, int pin_a, int level_a, float deviation_a, int pin_b, int level_b,
                     float deviation_b, double* sum) {
    double c = static_cast<double>(deviation_a) * deviation_b;
    if (!(c > SIM_CORRELATION_THRESHOLD)) return;
    if (pin_a == pin_b && level_a == level_b) {
        *sum += c;
    } else {
        *sum += c * element_timing_value(element, level_a, level_b);
    }
}

void add_pair_term(const ChainEntry& a, const ChainEntry& b, double* sum) {
    add_term(a.element, a.pin, a.level, a.deviation, b.pin, b.level, b.deviation, sum);
}

// Paths whose entries make at most this many pairs are paired directly, entry by entry.
constexpr size_t kDirectPairs = 256;

// Delays of the same element on the two paths are correlated. The terms are summed from
// the oldest transition of path a to its newest, each with the entries of path b in path
// order, so that the sum for two transitions of one element outside every loop is the sum
// for their causes plus their own term, to the bit. Short paths are paired directly; longer
// ones find path b's entries of an element through lists kept by element number.
double same_element_terms(const std::vector<ChainEntry>& pa, const std::vector<ChainEntry>& pb) {
    double sum = 0.0;
    // Element numbers beyond the network's (a damaged result file) are paired directly too,
    // so that the lists by element never grow past the network.
    auto outside = [](const ChainEntry& entry) {
        return entry.element < 0 || entry.element > sim_run().element_count + 1;
    };
    if (pa.size() * pb.size() <= kDirectPairs || std::any_of(pb.begin(), pb.end(), outside)) {
        for (auto it_a = pa.rbegin(); it_a != pa.rend(); ++it_a) {
            const ChainEntry& a = *it_a;
            if (!(a.deviation > 0.0f)) continue;
            for (const ChainEntry& b : pb) {
                if (b.element == a.element && b.deviation > 0.0f) add_pair_term(a, b, &sum);
            }
        }
        return sum;
    }
    // Path b's entries with a deviation, listed by element in path order: the first of an
    // element in first_of (by element number), the next of the same after it in next_of.
    std::vector<int32_t>& first_of = g_cov.first_of;
    std::vector<int32_t>& next_of = g_cov.next_of;
    if (next_of.size() < pb.size()) next_of.resize(pb.size());
    for (size_t i = pb.size(); i-- > 0;) {
        if (!(pb[i].deviation > 0.0f)) continue;
        auto element = static_cast<size_t>(static_cast<uint32_t>(pb[i].element));
        if (element >= first_of.size()) first_of.resize(element + 1, -1);   // grows to the network once
        next_of[i] = first_of[element];
        first_of[element] = static_cast<int32_t>(i);
    }
    for (auto it_a = pa.rbegin(); it_a != pa.rend(); ++it_a) {
        const ChainEntry& a = *it_a;
        if (!(a.deviation > 0.0f)) continue;
        auto element = static_cast<size_t>(static_cast<uint32_t>(a.element));
        if (element >= first_of.size()) continue;
        for (int32_t i = first_of[element]; i >= 0; i = next_of[static_cast<size_t>(i)]) {
            add_pair_term(a, pb[static_cast<size_t>(i)], &sum);
        }
    }
    for (const ChainEntry& b : pb) {   // leaves the lists empty for the next walk
        auto element = static_cast<size_t>(static_cast<uint32_t>(b.element));
        if (element < first_of.size()) first_of[element] = -1;
    }
    return sum;
}

// Delays of different chips, correlated through the chip design.
double chip_terms(Element* e, const std::vector<ChainEntry>& pa, const std::vector<ChainEntry>& pb) {
    double sum = 0.0;
    for (const ChainEntry& a : pa) {
        if (!(a.deviation > SIM_CORRELATION_THRESHOLD)) continue;
        for (const ChainEntry& b : pb) {
            if (b.element == a.element || !(b.deviation > SIM_CORRELATION_THRESHOLD)) continue;
            sum += static_cast<double>(a.deviation) * b.deviation *
                   e->cls->timing_value(e, a.level, b.level);
        }
    }
    return sum;
}

// What the covariance walk of two records finds.
struct PairSum {
    double terms = 0.0;           // the same-element terms (0 with correlation off)
    bool found = false;           // a latest common transition exists
    int32_t common_element = 0;
    float common_variance = 0.0f;
};

// Sums may be kept while race calculations are on and chip design is off (its terms pair
// every element with every other, which no step gives).
bool sums_kept() {
    const SimParameters& params = sim_run().params;
    return !params.race_off && !params.chip_design;
}

// An entry from memory reads back from the file with the same values.
bool reads_back(const ChainEntry& entry) { return entry.exact != 0; }

// The term of two delays of the same element, read from their records straight (as
// add_pair_term gives it for their entries).
void add_record_term(const TransitionRecord* a, const TransitionRecord* b, double* sum) {
    add_term(a->source_element, a->source_pin, a->level, a->delay_deviation, b->source_pin, b->level,
             b->delay_deviation, sum);
}

// The records a walk in memory keeps on each path; it pairs them directly, as
// same_element_terms does up to kDirectPairs pairs.
constexpr int kShortPath = 32;

// The walk of (a, b) while both chains run in memory down to their latest common
// transition and their paths are short, as nearly every walk is: the paths are kept as the
// records themselves and their terms read from them straight, in the order of
// common_history and same_element_terms, so the sum is the same to the bit. Only without
// chip design, whose terms (tim_scratch_covariance) read the paths kept in g_cov, which are
// left empty here. False, with nothing found, for any other walk: the whole walk is made.
// *length receives the number of entries on the two paths, *exact whether every record met
// reads back from the file as it is.
bool walk_in_memory(TransitionRecord* a, TransitionRecord* b, PairSum* out, size_t* length, bool* exact) {
    TransitionRecord* root = sim_run().root;
    if (!a || !b || a == root || b == root) return false;
    TransitionRecord* path_a[kShortPath];
    TransitionRecord* path_b[kShortPath];
    int na = 0;
    int nb = 0;
    bool all_exact = true;
    for (;;) {
        // The next record of each chain is asked for while this step runs (common_history).
        __builtin_prefetch(a->cause);
        __builtin_prefetch(b->cause);
        if (a == b || (a->record > 0 && a->record == b->record)) break;
        bool from_a = chain_order(a->record) >= chain_order(b->record);
        TransitionRecord*& r = from_a ? a : b;
        int& n = from_a ? na : nb;
        if (n == kShortPath) return false;
        (from_a ? path_a : path_b)[n++] = r;
        all_exact = all_exact && r->file_exact != 0;
        TransitionRecord* cause = r->cause;
        if (!cause || cause == root) return false;   // it leaves memory, or has no common transition
        r = cause;
    }
    bool correlation = !sim_run().params.correlation_off;
    if (correlation && static_cast<size_t>(na * nb) > kDirectPairs) return false;
    double sum = 0.0;
    if (correlation) {
        for (int i = na; i-- > 0;) {
            const TransitionRecord* x = path_a[i];
            if (!(x->delay_deviation > 0.0f)) continue;
            for (int j = 0; j < nb; ++j) {
                const TransitionRecord* y = path_b[j];
                if (y->source_element == x->source_element && y->delay_deviation > 0.0f) add_record_term(x, y, &sum);
            }
        }
    }
    g_cov.path_a.clear();
    g_cov.path_b.clear();
    out->terms = sum;
    out->found = true;
    out->common_element = a->source_element;
    out->common_variance = a->variance;
    *length = static_cast<size_t>(na + nb);
    *exact = all_exact && a->file_exact != 0;
    return true;
}

// The whole walk of (a, b): paths and common transition in g_cov. True when every record
// it met in memory reads back from the file as it is.
bool walk_pair(TransitionRecord* a, TransitionRecord* b, PairSum* out) {
    ChainEntry common{};
    bool paths_exact = false;
    out->found = common_history(a, b, g_cov.path_a, g_cov.path_b, &common, &paths_exact);
    out->common_element = common.element;
    out->common_variance = common.variance;
    out->terms = sim_run().params.correlation_off ? 0.0 : same_element_terms(g_cov.path_a, g_cov.path_b);
    return paths_exact && (!out->found || reads_back(common));
}

// Whether the walk of (x, y) is the walk of their causes plus their own term: two distinct
// written records of one element outside every loop, whose causes are both in memory. No
// transition of that element is then among the causes of either, so the two paths are
// those of the causes with x and y in front, to the same common transition, and the terms
// of the causes' paths pair with each other alone.
bool steps_down(TransitionRecord* x, TransitionRecord* y) {
    TransitionRecord* root = sim_run().root;
    if (x == y || x->record <= 0 || y->record <= 0 || !x->file_exact || !y->file_exact) return false;
    if (x->source_element != y->source_element) return false;
    if (!x->cause || !y->cause || x->cause == root || y->cause == root) return false;
    Element* owner = sim_element(x->source_element);
    return owner && owner->loop_free;
}

void fill_sum(KeptSum& kept, TransitionRecord* x, TransitionRecord* y, const PairSum& sum) {
    kept.owner = y->record;
    kept.partner = x->record;
    kept.terms = sum.terms;
    kept.common = sum.found ? 1 : 0;
    kept.common_element = sum.common_element;
    kept.common_variance = sum.common_variance;
}

void keep_sum(TransitionRecord* x, TransitionRecord* y, const PairSum& sum) {
    y->has_kept_sum = 1;
    fill_sum(tim_kept_sum(y), x, y, sum);
}

// The sum of a pair that a walk has found: of transitions of one element it is kept by
// slot, where the walks of the transitions they cause step down to it; of two different
// elements only while lines are walked (running_sums), else as the last such pair.
void keep_walked_sum(TransitionRecord* x, TransitionRecord* y, const PairSum& sum) {
    if (x->source_element == y->source_element || g_cov.running_sums) {
        keep_sum(x, y, sum);
    } else {
        g_cov.last_pair_owner = y;
        fill_sum(g_cov.last_pair, x, y, sum);
    }
}

// The sum kept for (x, y), or null.
const KeptSum* kept_sum_of(const TransitionRecord* x, const TransitionRecord* y) {
    if (x->record <= 0 || y->record <= 0) return nullptr;
    // The table of sums is read only for a record that has one kept.
    const KeptSum* sum = y->has_kept_sum ? &tim_kept_sum(y) : nullptr;
    if (sum && sum->owner == y->record && sum->partner == x->record) return sum;
    sum = &g_cov.last_pair;
    if (g_cov.last_pair_owner == y && sum->owner == y->record && sum->partner == x->record) return sum;
    return nullptr;
}

// The entries of a walk past which sums are kept as the transitions are written
// (keep_running_sum).
constexpr size_t kLongWalk = 16;

// The walk of (a, b), through kept sums where it may.
void pair_sum(TransitionRecord* a, TransitionRecord* b, PairSum* out) {
    bool keep = sums_kept() && !tim_links_reversed();
    std::vector<std::pair<TransitionRecord*, TransitionRecord*>>& steps = g_cov.steps;
    steps.clear();
    TransitionRecord* x = a;
    TransitionRecord* y = b;
    bool kept = false;
    if (keep) {
        for (;;) {
            if (const KeptSum* sum = kept_sum_of(x, y)) {
                out->terms = sum->terms;
                out->found = sum->common != 0;
                out->common_element = sum->common_element;
                out->common_variance = sum->common_variance;
                kept = true;
                break;
            }
            if (!steps_down(x, y)) break;
            steps.emplace_back(x, y);
            x = x->cause;
            y = y->cause;
        }
    }
    bool exact = kept;
    if (!kept) {
        // The sum will mostly be kept on y: its entry, far from the records, is asked for
        // while the chains are walked.
        if (keep && x != y && x->record > 0 && y->record > 0 &&
            (x->source_element == y->source_element || g_cov.running_sums)) {
            __builtin_prefetch(&tim_kept_sum(y), 1);
        }
        size_t length = 0;
        if (sim_run().params.chip_design || !walk_in_memory(x, y, out, &length, &exact)) {
            exact = walk_pair(x, y, out);
            length = g_cov.path_a.size() + g_cov.path_b.size();
        }
        if (keep && x->source_element == y->source_element && length > kLongWalk) {
            g_cov.running_sums = true;
        }
        if (keep && exact && x != y && x->record > 0 && y->record > 0) keep_walked_sum(x, y, *out);
    }
    if (!steps.empty()) {
        // The paths in g_cov are those of the pair stepped down to, not of (a, b).
        g_cov.path_a.clear();
        g_cov.path_b.clear();
    }
    bool correlation = !sim_run().params.correlation_off;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        TransitionRecord* p = it->first;
        TransitionRecord* q = it->second;
        if (correlation && p->delay_deviation > 0.0f && q->delay_deviation > 0.0f) {
            add_pair_term(entry_of(p), entry_of(q), &out->terms);
        }
        if (exact) keep_sum(p, q, *out);
    }
}

// Keeps the sum of (x, y), two transitions of one output in a row, as y is written, when
// it follows from a sum already kept: the sum of their causes plus their own term, which
// is what a walk that steps down from (x, y) gives (steps_down), in the same order of
// summation. Two transitions made straight from the root have paths of themselves alone
// and no common transition, wherever their element lies: their sum is their own term. So along a line of elements
// outside every loop the sum of the two newest transitions of each output is ready when a
// pulse check asks for it, and the check reads it instead of walking both chains down to
// their roots. Nothing is walked here: without a sum of the causes nothing is kept. It is
// done only once a long walk of such a pair, or a race check that held by a small margin
// only (tim_expect_line_walks), has shown that a line is asked for (running_sums), so that
// a network whose checks pair different elements, or hold by far, pays nothing.
// Kept out of line: most records written only have their exactness noted.
[[gnu::noinline]] void keep_running_sum(TransitionRecord* x, TransitionRecord* y) {
    TransitionRecord* cy = y->cause;
    if (!cy || x == y || tim_links_reversed()) return;
    TransitionRecord* root = sim_run().root;
    PairSum sum;
    if (cy == root) {
        if (x->cause != root) return;   // one path ends at once, the other not: a walk is needed
    } else {
        // The partner of the causes' sum is x's cause, by the record number that x keeps:
        // the cause itself is not read, and it may already be cut off (the walk would read
        // it from the file, with the same values).
        if (!cy->has_kept_sum || cy->record <= 0 || x->cause_record <= 0 || x->cause == root) return;
        const KeptSum& kept = tim_kept_sum(cy);
        if (kept.owner != cy->record || kept.partner != x->cause_record) return;
        sum.terms = kept.terms;
        sum.found = kept.common != 0;
        sum.common_element = kept.common_element;
        sum.common_variance = kept.common_variance;
    }
    if (x->record <= 0 || !x->file_exact || x->source_element != y->source_element) return;
    Element* owner = sim_element(x->source_element);
    if (cy != root && (!owner || !owner->loop_free)) return;
    // Their own term, as add_pair_term gives it, read from the records straight.
    if (!sim_run().params.correlation_off && x->delay_deviation > 0.0f && y->delay_deviation > 0.0f) {
        double c = static_cast<double>(x->delay_deviation) * y->delay_deviation;
        if (c > SIM_CORRELATION_THRESHOLD) {
            if (x->source_pin == y->source_pin && x->level == y->level) {
                sum.terms += c;
            } else {
                double value = owner && owner->cls && owner->cls->timing_value
                                   ? owner->cls->timing_value(owner, x->level, y->level) : 0.0;
                sum.terms += c * value;
            }
        }
    }
    keep_sum(x, y, sum);
}

}  // namespace

double tim_transition_covariance(Element* e, int, TransitionRecord* a, TransitionRecord* b) {
    const SimParameters& params = sim_run().params;
    g_cov.shared_output = false;
    g_cov.scratch_a = nullptr;
    g_cov.scratch_b = nullptr;
    if (!a || !b || params.race_off) return 0.0;
    if (a->transition_number != b->transition_number && params.correlation_off) return 0.0;
    PairSum walk;
    pair_sum(a, b, &walk);
    g_cov.scratch_a = a;
    g_cov.scratch_b = b;
    double sum = 0.0;
    if (walk.found) {
        sum += walk.common_variance;
        if (walk.common_element == e->number) g_cov.shared_output = true;
    }
    if (!params.correlation_off) sum += walk.terms;
    return 2.0 * sum;
}

bool tim_same_as_written(const TransitionRecord* r, int32_t cause, int32_t element, int16_t output_pin,
                         uint8_t level, float delay_deviation, float variance) {
    return r->cause_record == cause && r->source_element == element && r->source_pin == output_pin &&
           r->level == level &&
           std::bit_cast<uint32_t>(r->delay_deviation) == std::bit_cast<uint32_t>(delay_deviation) &&
           std::bit_cast<uint32_t>(r->variance) == std::bit_cast<uint32_t>(variance);
}

void tim_note_written(TransitionRecord* r, bool exact, const SignalProcess* previous) {
    r->file_exact = 0;
    if (!exact || !sums_kept() || r->record <= 0) return;
    r->file_exact = 1;
    // The process before is looked at only when sums are kept as written: it has mostly
    // left the cache by now.
    if (previous && g_cov.running_sums && previous->transition) {
        keep_running_sum(previous->transition, r);
    }
}

double tim_scratch_covariance(Element* e, int, TransitionRecord* r) {
    const SimParameters& params = sim_run().params;
    if (!r || params.race_off || params.correlation_off || !params.chip_design) return 0.0;
    if (g_cov.scratch_a != r) {
        SignalProcess* trigger = elem_newest(e, sim_run().current_pin);
        if (!trigger || !trigger->transition) return 0.0;
        ChainEntry common{};
        common_history(r, trigger->transition, g_cov.path_a, g_cov.path_b, &common);
        g_cov.scratch_a = r;
        g_cov.scratch_b = trigger->transition;
    }
    return 2.0 * chip_terms(e, g_cov.path_a, g_cov.path_b);
}

void tim_expect_line_walks() {
    if (sums_kept()) g_cov.running_sums = true;
}

bool tim_running_sums() { return g_cov.running_sums; }

void tim_clear_scratch() {
    g_cov.scratch_a = nullptr;
    g_cov.scratch_b = nullptr;
    g_cov.path_a.clear();
    g_cov.path_b.clear();
}

bool tim_shared_output() { return g_cov.shared_output; }

void tim_set_links_reversed() { g_cov.links_reversed = true; }
bool tim_links_reversed() { return g_cov.links_reversed; }

double tim_confidence_squared() {
    const SimParameters& p = sim_run().params;
    return p.confidence > 0.0 ? p.confidence_squared : 0.0;
}

float tim_probability(double difference, double variance) {
    if (std::isnan(difference) || std::isnan(variance)) return 0.5f;
    if (variance > 0.0001) return prob_normal_cdf(difference / std::sqrt(variance));
    if (variance > 0.0) return prob_normal_cdf(difference / variance);
    return difference > 0.0 ? 1.0f : 0.0f;
}

TimOrder tim_order_test(double difference, double variance, float* probability) {
    float p = tim_probability(difference, variance);
    if (probability) *probability = p;
    TimOrder certain = difference > 0.0 ? TIM_ORDER_HOLDS : TIM_ORDER_FAILS;
    if (!(variance > 0.0)) return certain;
    if (difference * difference > tim_confidence_squared() * variance) return certain;
    return TIM_ORDER_UNCERTAIN;
}

int tim_is_cause(Element* e, SignalProcess* input, int pin) {
    SignalProcess* n = elem_newest(e, pin);
    if (!n || !input || !n->transition || !input->transition) return 0;
    TransitionRecord* r = n->transition;
    if (r->cause) return r->cause == input->transition ? 1 : 0;
    return (r->cause_record > 0 && r->cause_record == input->transition->record) ? 1 : 0;
}

int elem_is_cause_of(SignalProcess* a, SignalProcess* b) {
    if (!a || !b || !a->transition || !b->transition) return 0;
    ChainCursor target(nullptr);
    target.record = a->transition;
    target.valid = true;
    ChainCursor cursor(b->transition);
    while (cursor.advance()) {
        if (same_transition(cursor, target)) return 1;
        int32_t number = target.number();
        if (number > 0 && cursor.number() > 0 && cursor.number() < number) return 0;
    }
    return 0;
}

void tim_covariance_reset_for_tests() { g_cov = CovarianceState{}; }
