// The scheduler alone: order of notices, activation modes, hold, cancel, passivate, fatal ends.
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/mem.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sqs.h"

namespace {

// Test processes that log their name when they run and then passivate.
std::vector<std::string> g_log;
std::map<const Process*, std::string> g_names;
Process g_procs[8];

void log_and_passivate(Process* p) {
    g_log.push_back(g_names[p]);
    sqs_passivate();
}

Process* proc(int i, const char* name) {
    Process* p = &g_procs[i];
    sqs_init_process(p, log_and_passivate, 2);
    g_names[p] = name;
    return p;
}

// Names of the processes in the SQS, front to back ("C" is the control process).
std::string order() {
    std::string out;
    for (RingNode* n = ring_first(sqs_state().sqs); n; n = ring_first(n)) {
        const Process* p = static_cast<EventNotice*>(n)->process;
        if (!out.empty()) out += " ";
        out += p == sqs_control() ? std::string("C") : g_names[p];
    }
    return out;
}

// Runs the loop until `count` test processes have run.
void run_processes(size_t count) {
    while (g_log.size() < count) sqs_step();
}

// The control process of these tests only waits far in the future.
void wait_far_ahead(Process*) { sqs_hold(1e12); }

// The scheduler alone: no elements, no run state.
class Scheduler : public ::testing::Test {
protected:
    void SetUp() override {
        sqs_reset_for_tests();
        sqs_init(wait_far_ahead);
        g_log.clear();
        g_names.clear();
    }
    void TearDown() override { sqs_reset_for_tests(); }
};

TEST_F(Scheduler, EqualTimesRunFirstInFirstOut) {
    sqs_schedule(proc(0, "P1"), 5.0);
    sqs_schedule(proc(1, "P2"), 3.0);
    sqs_schedule(proc(2, "P3"), 5.0);
    sqs_activate(SQS_ACTIVATE, proc(3, "P4"), SQS_AT, 5.0, nullptr);
    sqs_schedule(proc(4, "P5"), 7.0);
    sqs_activate(SQS_ACTIVATE, proc(5, "P6"), SQS_DELAY, 5.0, nullptr);
    EXPECT_EQ(order(), "C P2 P1 P3 P4 P6 P5");
    run_processes(6);
    EXPECT_EQ(g_log, (std::vector<std::string>{"P2", "P1", "P3", "P4", "P6", "P5"}));
}

// A process scheduled in the past lands at the current time, behind those due now.
Process g_late;
void schedules_in_the_past(Process* p) {
    g_log.push_back(g_names[p]);
    sqs_schedule(&g_late, 2.0);
    EXPECT_EQ(sqs_evtime(&g_late), 10.0);
    sqs_passivate();
}

TEST_F(Scheduler, ATimeInThePastMeansNowAfterEveryoneDueNow) {
    Process* first = proc(0, "P0");
    first->actions = schedules_in_the_past;
    sqs_schedule(first, 10.0);
    sqs_schedule(proc(1, "P1"), 10.0);
    sqs_init_process(&g_late, log_and_passivate, 2);
    g_names[&g_late] = "LATE";
    run_processes(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"P0", "P1", "LATE"}));
}

struct ActivateCase {
    const char* what;
    SqsActivation how;
    bool x_active;          // X holds a notice at 15 before the call
    SqsWhere where;
    double time;
    const char* y;          // "P1", "P2", "C", "X", "idle" or null
    int result;
    const char* order;
    const char* current;
    double now;
};

TEST_F(Scheduler, ActivateAndReactivateInEveryMode) {
    const ActivateCase cases[] = {
        {"ACTIVATE passive AT", SQS_ACTIVATE, false, SQS_AT, 12.0, nullptr, 0, "C P1 X P2", "C", 0.0},
        {"ACTIVATE active changes nothing", SQS_ACTIVATE, true, SQS_AT, 30.0, nullptr, 0, "C P1 X P2", "C", 0.0},
        {"REACTIVATE AT moves it", SQS_REACTIVATE, true, SQS_AT, 30.0, nullptr, 0, "C P1 P2 X", "C", 0.0},
        {"REACTIVATE AT an equal time goes last", SQS_REACTIVATE, true, SQS_AT, 20.0, nullptr, 0, "C P1 P2 X", "C", 0.0},
        {"REACTIVATE DELAY", SQS_REACTIVATE, true, SQS_DELAY, 20.0, nullptr, 0, "C P1 P2 X", "C", 0.0},
        {"ACTIVATE DIRECT", SQS_ACTIVATE, false, SQS_DIRECT, 0.0, nullptr, 1, "X C P1 P2", "X", 0.0},
        {"REACTIVATE DIRECT", SQS_REACTIVATE, true, SQS_DIRECT, 0.0, nullptr, 1, "X C P1 P2", "X", 0.0},
        {"REACTIVATE BEFORE", SQS_REACTIVATE, true, SQS_BEFORE, 0.0, "P1", 0, "C X P1 P2", "C", 0.0},
        {"REACTIVATE AFTER", SQS_REACTIVATE, true, SQS_AFTER, 0.0, "P2", 0, "C P1 P2 X", "C", 0.0},
        {"ACTIVATE BEFORE the current process", SQS_ACTIVATE, false, SQS_BEFORE, 0.0, "C", 1, "X C P1 P2", "X", 0.0},
        {"ACTIVATE AFTER the current process", SQS_ACTIVATE, false, SQS_AFTER, 0.0, "C", 0, "C X P1 P2", "C", 0.0},
        {"REACTIVATE AFTER a passive process", SQS_REACTIVATE, true, SQS_AFTER, 0.0, "idle", 0, "C P1 P2", "C", 0.0},
        {"ACTIVATE AFTER a passive process", SQS_ACTIVATE, false, SQS_AFTER, 0.0, "idle", 0, "C P1 P2", "C", 0.0},
        {"REACTIVATE AFTER null", SQS_REACTIVATE, true, SQS_AFTER, 0.0, nullptr, 0, "C P1 P2", "C", 0.0},
        {"REACTIVATE X AFTER X", SQS_REACTIVATE, true, SQS_AFTER, 0.0, "X", 0, "C P1 X P2", "C", 0.0},
    };
    for (const ActivateCase& c : cases) {
        SetUp();
        Process* p1 = proc(0, "P1");
        Process* p2 = proc(1, "P2");
        Process* x = proc(2, "X");
        Process* idle = proc(3, "idle");
        sqs_schedule(p1, 10.0);
        sqs_schedule(p2, 20.0);
        if (c.x_active) sqs_schedule(x, 15.0);
        Process* y = nullptr;
        if (c.y) {
            std::string name = c.y;
            y = name == "P1" ? p1 : name == "P2" ? p2 : name == "C" ? sqs_control() : name == "X" ? x : idle;
        }
        int result = sqs_activate(c.how, x, c.where, c.time, y);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(order(), c.order) << c.what;
        EXPECT_EQ(sqs_current() == sqs_control() ? std::string("C") : g_names[sqs_current()], c.current) << c.what;
        EXPECT_EQ(sqs_now(), c.now) << c.what;
    }
}

TEST_F(Scheduler, ReactivatingTheCurrentProcessHandsOver) {
    sqs_schedule(proc(0, "P1"), 10.0);
    sqs_schedule(proc(1, "P2"), 20.0);
    EXPECT_EQ(sqs_activate(SQS_REACTIVATE, sqs_control(), SQS_AT, 15.0, nullptr), 1);
    EXPECT_EQ(order(), "P1 C P2");
    EXPECT_EQ(g_names[sqs_current()], "P1");
    EXPECT_EQ(sqs_now(), 10.0);
}

// A time that is not a number (a delay computed from a damaged parameter) must not break
// the order of the set: it counts as now, behind everyone due now.
TEST_F(Scheduler, ATimeThatIsNotANumberCountsAsNow) {
    const double nan = std::nan("");
    sqs_schedule(proc(0, "P1"), 10.0);
    sqs_schedule(proc(1, "P2"), 0.0);
    sqs_schedule(proc(2, "N1"), nan);
    sqs_activate(SQS_ACTIVATE, proc(3, "N2"), SQS_AT, nan, nullptr);
    sqs_activate(SQS_ACTIVATE, proc(4, "N3"), SQS_DELAY, nan, nullptr);
    sqs_schedule(proc(5, "P3"), 5.0);
    EXPECT_EQ(order(), "C P2 N1 N2 N3 P3 P1");
    EXPECT_EQ(sqs_evtime(&g_procs[2]), 0.0);
    EXPECT_EQ(sqs_evtime(&g_procs[4]), 0.0);
    EXPECT_EQ(sqs_hold(nan), 1);   // no delay: the processes due now go first
    EXPECT_EQ(order(), "P2 N1 N2 N3 C P3 P1");
    EXPECT_EQ(sqs_now(), 0.0);
}

TEST_F(Scheduler, ATerminatedProcessIsNotActivated) {
    Process* x = proc(0, "X");
    x->terminated = 1;
    EXPECT_EQ(sqs_activate(SQS_REACTIVATE, x, SQS_AT, 5.0, nullptr), 0);
    sqs_schedule(x, 5.0);
    EXPECT_EQ(order(), "C");
    EXPECT_EQ(sqs_idle(x), 1);
}

struct HoldCase {
    const char* what;
    double other;      // time of the one other process
    double delay;
    int result;
    const char* order;
    double now;
};

TEST_F(Scheduler, HoldKeepsGoingOrHandsOver) {
    const HoldCase cases[] = {
        {"hold 0 with nothing else due now goes on", 10.0, 0.0, 0, "C P1", 0.0},
        {"hold 0 lets a process due now run first", 0.0, 0.0, 1, "P1 C", 0.0},
        {"hold short of the next process goes on", 10.0, 5.0, 0, "C P1", 5.0},
        {"hold to the next process's time goes behind it", 10.0, 10.0, 1, "P1 C", 10.0},
        {"hold past the next process", 10.0, 15.0, 1, "P1 C", 10.0},
    };
    for (const HoldCase& c : cases) {
        SetUp();
        sqs_schedule(proc(0, "P1"), c.other);
        EXPECT_EQ(sqs_hold(c.delay), c.result) << c.what;
        EXPECT_EQ(order(), c.order) << c.what;
        EXPECT_EQ(sqs_now(), c.now) << c.what;
    }
}

TEST_F(Scheduler, CancelAndPassivate) {
    Process* p1 = proc(0, "P1");
    Process* p2 = proc(1, "P2");
    sqs_schedule(p1, 10.0);
    sqs_schedule(p2, 20.0);
    EXPECT_EQ(sqs_next_process(sqs_control()), p1);
    EXPECT_EQ(sqs_cancel(p1), 0);
    EXPECT_EQ(sqs_idle(p1), 1);
    EXPECT_EQ(order(), "C P2");
    EXPECT_EQ(sqs_cancel(p1), 0);
    EXPECT_EQ(sqs_cancel(sqs_control()), 1);
    EXPECT_EQ(order(), "P2");
    EXPECT_EQ(sqs_current(), p2);
    EXPECT_EQ(sqs_now(), 20.0);
    EXPECT_EQ(sqs_next_process(p2), nullptr);
}

// The look ahead names the next process and the one after it, in the order they will run,
// and none past the end of the set.
TEST_F(Scheduler, LookAheadNamesTheNextTwoProcesses) {
    Process* p1 = proc(0, "P1");
    Process* p2 = proc(1, "P2");
    Process* p3 = proc(2, "P3");
    sqs_schedule(p2, 20.0);
    sqs_schedule(p1, 10.0);
    sqs_schedule(p3, 20.0);
    struct Case {
        Process* from;
        Process* next;
        Process* after;
    };
    const Case cases[] = {
        {sqs_control(), p1, p2},
        {p1, p2, p3},
        {p2, p3, nullptr},
        {p3, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Process* after = p1;   // overwritten, also when there is none
        EXPECT_EQ(sqs_next_process_prefetched(c.from, &after), c.next) << g_names[c.from];
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(sqs_next_process_prefetched(c.from), c.next);
    }
    Process* after = p1;
    EXPECT_EQ(sqs_next_process_prefetched(proc(3, "P4"), &after), nullptr);   // passive
    EXPECT_EQ(after, nullptr);
}

// The current process moved to a time not after now stays at now: the earliest time a
// notice may take is the current notice's, whose time counts even though the notice itself
// leaves for the new place. Taking the next notice's time instead would put C behind P1.
struct ReactivateCurrentCase {
    const char* what;
    bool other_now;     // P0 is due now too, behind C
    SqsWhere where;
    double time;
    int result;
    const char* order;
    const char* current;
};

TEST_F(Scheduler, TheCurrentProcessReactivatedNotAfterNowStaysDueNow) {
    const ReactivateCurrentCase cases[] = {
        {"AT a past time, alone now", false, SQS_AT, -5.0, 0, "C P1", "C"},
        {"DELAY 0, alone now", false, SQS_DELAY, 0.0, 0, "C P1", "C"},
        {"DELAY below 0, alone now", false, SQS_DELAY, -3.0, 0, "C P1", "C"},
        {"AT a past time goes behind those due now", true, SQS_AT, -5.0, 1, "P0 C P1", "P0"},
        {"AT now goes behind those due now", true, SQS_AT, 0.0, 1, "P0 C P1", "P0"},
    };
    for (const ReactivateCurrentCase& c : cases) {
        SetUp();
        if (c.other_now) sqs_schedule(proc(0, "P0"), 0.0);
        sqs_schedule(proc(1, "P1"), 10.0);
        EXPECT_EQ(sqs_activate(SQS_REACTIVATE, sqs_control(), c.where, c.time, nullptr), c.result) << c.what;
        EXPECT_EQ(order(), c.order) << c.what;
        EXPECT_EQ(sqs_current() == sqs_control() ? std::string("C") : g_names[sqs_current()], c.current) << c.what;
        EXPECT_EQ(sqs_now(), 0.0) << c.what;
    }
}

// The set keeps the last notice of each time: a time whose notices have all left and that
// is scheduled at again, or whose last notice left from among others, must still place new
// notices last of their time. A stale entry would link them behind a notice that has left.
TEST_F(Scheduler, NoticesOfATimeStayInOrderAsOthersComeAndGo) {
    Process* a = proc(0, "A");
    Process* b = proc(1, "B");
    Process* d = proc(2, "D");
    Process* e = proc(3, "E");
    Process* f = proc(4, "F");
    sqs_schedule(a, 5.0);
    sqs_cancel(a);   // time 5 has no notice left
    sqs_schedule(b, 5.0);
    sqs_schedule(d, 5.0);
    EXPECT_EQ(order(), "C B D");
    sqs_cancel(d);   // the last of time 5 leaves, B stays
    sqs_schedule(e, 7.0);
    sqs_schedule(a, 5.0);
    EXPECT_EQ(order(), "C B A E");
    sqs_cancel(b);   // the first of time 5 leaves
    sqs_schedule(d, 5.0);
    sqs_schedule(f, 7.0);
    EXPECT_EQ(order(), "C A D E F");
    sqs_cancel(e);
    sqs_cancel(f);   // time 7 has no notice left
    sqs_schedule(b, 7.0);
    sqs_schedule(e, 6.0);
    EXPECT_EQ(order(), "C A D E B");
    EXPECT_EQ(sqs_hold(6.0), 1);   // behind E, the last of time 6
    EXPECT_EQ(order(), "A D E C B");
    sqs_schedule(f, 6.0);
    EXPECT_EQ(order(), "A D E C F B");
    run_processes(4);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A", "D", "E", "F"}));
}

// Many processes at many times, against a plain model of the order: a notice runs after every
// notice of an earlier time and after every notice of its own time that entered before it.
// The set keeps the last notice of each time in a ring buffer that widens past sixteen times,
// moves the times on either side of one entering or leaving, and steps its start as the
// earliest time runs out; each of those must keep the order and the times' last notices.
struct ModelEntry {
    double time;
    long entered;   // insertion counter: the order among equal times
    Process* p;
};

class OrderModel {
public:
    void enter(Process* p, double time) {
        leave(p);
        entries_.push_back(ModelEntry{time, counter_++, p});
    }
    void leave(Process* p) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].p == p) {
                entries_.erase(entries_.begin() + static_cast<long>(i));
                return;
            }
        }
    }
    std::vector<ModelEntry> sorted() const {
        std::vector<ModelEntry> out = entries_;
        std::sort(out.begin(), out.end(), [](const ModelEntry& a, const ModelEntry& b) {
            return a.time != b.time ? a.time < b.time : a.entered < b.entered;
        });
        return out;
    }
    size_t size() const { return entries_.size(); }

private:
    std::vector<ModelEntry> entries_;
    long counter_ = 0;
};

// The processes of the SQS front to back with their times, as the scheduler's own walk gives
// them.
std::vector<std::pair<Process*, double>> walk() {
    std::vector<std::pair<Process*, double>> out;
    for (Process* p = sqs_current(); p; p = sqs_next_process(p)) out.emplace_back(p, sqs_evtime(p));
    return out;
}

void just_passivate(Process*) { sqs_passivate(); }

TEST_F(Scheduler, ManyTimesComingAndGoingKeepTheOrderOfAModel) {
    constexpr int kProcesses = 120;
    std::vector<Process> procs(kProcesses);
    for (Process& p : procs) sqs_init_process(&p, just_passivate, 2);
    OrderModel model;
    sqs_step();   // the control process goes far ahead, behind every time used here
    model.enter(sqs_control(), 1e12);
    uint32_t seed = 12345;
    auto random = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    size_t most = 0;
    for (int round = 0; round < 4000; ++round) {
        // A phase of growth, then one of draining, so that the set holds up to about a hundred
        // times and empties down to the control process again, the start stepping round.
        bool growing = (round / 500) % 2 == 0;
        Process* p = &procs[random(kProcesses)];
        double time = sqs_now() + 0.25 * random(97);
        uint32_t action = random(10);
        std::string what;
        if (action < (growing ? 6u : 2u)) {
            what = "schedule";
            if (sqs_idle(p)) {
                sqs_schedule(p, time);
                model.enter(p, time);
            }
        } else if (action < 7) {
            what = "reactivate";
            double at = time - 5.0;   // now and then before now: it counts as now
            double now = sqs_now();
            sqs_activate(SQS_REACTIVATE, p, SQS_AT, at, nullptr);
            model.enter(p, std::max(at, now));
        } else if (action < 8) {
            what = "cancel";
            if (!sqs_idle(p)) {
                sqs_cancel(p);
                model.leave(p);
            }
        } else if (sqs_current() != sqs_control()) {
            Process* current = sqs_current();
            if (action == 8) {
                what = "hold";
                double delay = 0.25 * random(9);
                double now = sqs_now();
                sqs_hold(delay);
                model.enter(current, now + delay);
            } else {
                what = "run";
                sqs_step();
                model.leave(current);
            }
        } else {
            // Every process is behind the control process: it goes ahead again, or nothing
            // before it would ever hold or run.
            what = "control";
            double now = sqs_now();
            sqs_step();
            model.enter(sqs_control(), now + 1e12);
        }
        std::vector<ModelEntry> expected = model.sorted();
        std::vector<std::pair<Process*, double>> actual = walk();
        ASSERT_EQ(actual.size(), expected.size()) << "round " << round << " " << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(actual[i].first, expected[i].p) << "round " << round << " " << what << " place " << i;
            ASSERT_EQ(actual[i].second, expected[i].time) << "round " << round << " " << what << " place " << i;
        }
        ASSERT_EQ(sqs_now(), expected.front().time) << "round " << round << " " << what;
        most = std::max(most, model.size());
    }
    EXPECT_GT(most, 60u);   // the index widened several times
    for (Process& p : procs) sqs_cancel(&p);
}

// The SQS as a plain list, front first, kept by the placing rules themselves: by time after
// every notice of a time not after the new one, DIRECT at the front, BEFORE and AFTER next to
// another process's notice and of its time. The front is the current process.
class PlaceModel {
public:
    void remove(Process* p) {
        for (size_t i = 0; i < list_.size(); ++i) {
            if (list_[i].first == p) {
                list_.erase(list_.begin() + static_cast<long>(i));
                return;
            }
        }
    }
    void by_time(Process* p, double time) {
        remove(p);
        size_t i = 0;
        while (i < list_.size() && list_[i].second <= time) ++i;
        list_.insert(list_.begin() + static_cast<long>(i), {p, time});
    }
    void at_front(Process* p, double time) {
        remove(p);
        list_.insert(list_.begin(), {p, time});
    }
    // Next to y (before or after it), of y's time; passive when y is.
    void next_to(Process* p, Process* y, bool before) {
        remove(p);
        for (size_t i = 0; i < list_.size(); ++i) {
            if (list_[i].first == y) {
                list_.insert(list_.begin() + static_cast<long>(before ? i : i + 1), {p, list_[i].second});
                return;
            }
        }
    }
    bool scheduled(Process* p) const {
        for (const auto& e : list_) {
            if (e.first == p) return true;
        }
        return false;
    }
    size_t distinct_times() const {
        size_t n = 0;
        for (size_t i = 0; i < list_.size(); ++i) n += i == 0 || list_[i].second != list_[i - 1].second;
        return n;
    }
    const std::vector<std::pair<Process*, double>>& list() const { return list_; }

private:
    std::vector<std::pair<Process*, double>> list_;
};

// Every way of placing a notice, with few and with many distinct times pending: the time index
// keeps its times in one form while they are few and in another beyond some tens, and changes
// between them as the times grow many and few again; the order must not notice.
TEST_F(Scheduler, EveryWayOfPlacingKeepsTheOrderWithFewAndWithManyTimes) {
    struct Case {
        const char* what;
        int processes;
        uint32_t spread;        // a new time is now + 0.375 * (0 .. spread - 1)
        size_t most_at_least;   // distinct times pending at the fullest, at least
        int swings_at_least;    // times the distinct times grew beyond 100 and fell below 8
    };
    const Case cases[] = {
        {"few times", 40, 6, 5, 0},
        {"many times", 300, 100000, 120, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<Process> procs(static_cast<size_t>(c.processes));
        for (Process& p : procs) sqs_init_process(&p, just_passivate, 2);
        PlaceModel model;
        sqs_step();   // the control process goes far ahead, behind every time used here
        model.by_time(sqs_control(), 1e12);
        uint32_t seed = 777;
        auto random = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return ((seed >> 8) & 0xffffffu) % n;
        };
        size_t most = 0;
        int swings = 0;
        bool grown = false;
        for (int round = 0; round < 6000; ++round) {
            bool growing = (round / 500) % 2 == 0;
            Process* p = &procs[random(static_cast<uint32_t>(c.processes))];
            Process* y = random(50) == 0 ? sqs_control() : &procs[random(static_cast<uint32_t>(c.processes))];
            double now = sqs_now();
            double time = now + 0.375 * random(c.spread);
            uint32_t action = random(16);
            if (!growing && action < 13) action = action < 2 ? 11 : 15;   // draining: runs and cancels
            std::string what;
            if (action < 4) {
                what = "schedule";
                if (sqs_idle(p)) {
                    sqs_schedule(p, time);
                    model.by_time(p, time);
                }
            } else if (action < 6) {
                what = "reactivate at";
                double at = time - 3.0;   // now and then before now: it counts as now
                sqs_activate(SQS_REACTIVATE, p, SQS_AT, at, nullptr);
                model.by_time(p, std::max(at, now));
            } else if (action < 7) {
                what = "activate delay";
                bool idle = sqs_idle(p);
                double delay = time - now;
                sqs_activate(SQS_ACTIVATE, p, SQS_DELAY, delay, nullptr);
                if (idle) model.by_time(p, delay + now);
            } else if (action < 8) {
                what = "reactivate direct";
                sqs_activate(SQS_REACTIVATE, p, SQS_DIRECT, 0.0, nullptr);
                model.at_front(p, now);
            } else if (action < 10) {
                what = action == 8 ? "reactivate before" : "reactivate after";
                if (p != y || !model.scheduled(y)) {
                    sqs_activate(SQS_REACTIVATE, p, action == 8 ? SQS_BEFORE : SQS_AFTER, 0.0, y);
                    model.next_to(p, y, action == 8);
                }
            } else if (action < 12) {
                what = "cancel";
                sqs_cancel(p);
                model.remove(p);
            } else if (sqs_current() != sqs_control()) {
                Process* current = sqs_current();
                if (action < 14) {
                    what = "hold";
                    double delay = 0.375 * random(action == 12 ? 3 : c.spread);
                    sqs_hold(delay);
                    model.by_time(current, now + delay);
                } else {
                    what = "run";
                    sqs_step();
                    model.remove(current);
                }
            } else if (action >= 14) {
                what = "control";   // the set ran out down to the control process: it goes ahead
                sqs_step();
                model.by_time(sqs_control(), now + 1e12);
            }
            const auto& expected = model.list();
            std::vector<std::pair<Process*, double>> actual = walk();
            ASSERT_EQ(actual.size(), expected.size()) << c.what << " round " << round << " " << what;
            for (size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(actual[i].first, expected[i].first) << c.what << " round " << round << " " << what << " place " << i;
                ASSERT_EQ(actual[i].second, expected[i].second) << c.what << " round " << round << " " << what << " place " << i;
            }
            ASSERT_EQ(sqs_now(), expected.front().second) << c.what << " round " << round << " " << what;
            size_t times = model.distinct_times();
            most = std::max(most, times);
            if (times > 100) grown = true;
            if (grown && times < 8) {
                grown = false;
                ++swings;
            }
        }
        EXPECT_GE(most, c.most_at_least) << c.what;
        EXPECT_GE(swings, c.swings_at_least) << c.what;
        for (Process& p : procs) sqs_cancel(&p);
    }
}

// An actions procedure resumes at the state it stored before each hold.
void coroutine(Process* p) {
    switch (p->state) {
    case 0:
        g_log.push_back("a");
        p->state = 1;
        if (sqs_hold(5.0)) return;
        [[fallthrough]];
    case 1:
        g_log.push_back("b");
        p->state = 2;
        if (sqs_hold(0.0)) return;
        [[fallthrough]];
    default:
        g_log.push_back("c");
        sqs_passivate();
    }
}

TEST_F(Scheduler, ProcessesResumeWhereTheyHeld) {
    Process* co = proc(0, "CO");
    co->actions = coroutine;
    sqs_schedule(co, 0.0);
    sqs_schedule(proc(1, "q"), 5.0);
    run_processes(4);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "q", "b", "c"}));
}

// ---- Fatal endings ---------------------------------------------------------------------

// The message goes to standard output; the death test reads standard error.
void stdout_to_stderr() { dup2(2, 1); }

void illegal_code() {
    stdout_to_stderr();
    sqs_activate(SQS_ACTIVATE, proc(0, "X"), static_cast<SqsWhere>(99), 0.0, nullptr);   // no such place
}
void empty_sqs() {
    stdout_to_stderr();
    sqs_activate(SQS_REACTIVATE, sqs_control(), SQS_AFTER, 0.0, proc(0, "idle"));
}
void passivate_last() {
    stdout_to_stderr();
    sqs_passivate();
}
void evtime_of_idle() {
    stdout_to_stderr();
    sqs_evtime(proc(0, "idle"));
}
void terminated_current() {
    stdout_to_stderr();
    sqs_control()->terminated = 1;
    sqs_step();
}
// Sixteen distinct times fill the time index's first ring buffer; the seventeenth widens it,
// and with the heap exhausted then the run stops with the system's message.
void index_cannot_widen() {
    stdout_to_stderr();
    static Process procs[16];
    for (Process& p : procs) sqs_init_process(&p, log_and_passivate, 2);
    for (int i = 0; i < 15; ++i) sqs_schedule(&procs[i], 1.0 + i);   // with the control's 0
    mem_enable_warnings(0);   // no low-memory warnings logged in the working directory
    mem_fail_after(1);
    sqs_schedule(&procs[15], 100.0);
}

struct FatalCase {
    void (*provoke)();
    const char* message;
};

TEST_F(Scheduler, FatalConditionsStopWithTheirMessageAndAFailureCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FatalCase cases[] = {
        {illegal_code, "Illegal action code to ACTIVATE"},
        {empty_sqs, "SQS Empty"},
        {passivate_last, "Passivating last Process in SQS"},
        {evtime_of_idle, "Evtime of Idle Process"},
        {terminated_current, "Activation of Terminated Process"},
        {index_cannot_widen, "Not enough memory. Cannot proceed."},
    };
    for (const FatalCase& c : cases) {
        std::string expected =
            std::string("\nExecution terminated due to call of error procedure\nMessage: ") + c.message + "\n";
        EXPECT_EXIT(c.provoke(), ::testing::ExitedWithCode(1), expected) << c.message;
    }
}

TEST(SimErrorProcedure, AnEmptyMessageStillEndsWithAFailureCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((stdout_to_stderr(), sim_error_procedure("")), ::testing::ExitedWithCode(1),
                ::testing::Not(::testing::HasSubstr("Execution terminated")));
    EXPECT_EXIT((stdout_to_stderr(), sim_error_procedure("TVK607 No model for: GATEX")),
                ::testing::ExitedWithCode(1), "Message: TVK607 No model for: GATEX\n$");
}

}  // namespace
