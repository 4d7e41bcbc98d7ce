// Stimuli processes: the statement executors, output driving and run-time errors.
#include "simulation/simulator/stim_exec.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/mem.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/stim_expr.h"
#include "simulation/simulator/stim_program.h"
#include "simulation/simulator/transition.h"

namespace {

// The list a process runs and the state of the statement it is at.
struct StimFrame {
    // The ring of statements this frame runs. current is the statement in hand; it becomes null
    // once past the last statement, and that pops the frame.
    RingNode* list = nullptr;
    StimStatement* current = nullptr;
    // This is false until the frame first runs, at which point current is set to the list's first
    // statement.
    bool started = false;
    bool body = false;          // the body of a called procedure
    // Executors set phase to 1 or 2 so that, on re-entry, they know their list has run or that
    // they were waiting. advance resets it to 0.
    int phase = 0;              // 0 when the statement is entered afresh
    double remaining = 0.0;     // loop passes left
    double wake = 0.0;          // WAIT: the time to go on
    double value = 0.0;         // FOR: the variable, its step and its limit
    double step = 0.0;
    double limit = 0.0;
};

// frames is a stack: the top frame runs, and each frame below it sits at the statement that pushed
// the one above.
struct StimProcess : Process {
    std::vector<StimFrame> frames;
    RingNode* own = nullptr;    // the process's list: one call statement
    // The input pin whose change last woke this process. actions moves it to g.waking and clears
    // it.
    int waking_pin = 0;
};

// DONE moves to the next statement, and PUSHED starts the new top frame. SUSPENDED leaves the
// frame as it is for the next run. FAILED, STOPPED and ENDED finish the process, and RETURNED pops
// frames through the called body.
enum Outcome { DONE, PUSHED, SUSPENDED, FAILED, STOPPED, ENDED, RETURNED };

// Deepest nesting of lists in one process. Lists of the file nest 64 deep at most; only
// procedures that call themselves go further, and would fill the memory.
constexpr size_t kMostFrames = 1000;

// stim_start sets element, and waiting is a subset of processes. assign_signal reads waking to get
// the variance of the input that woke the process.
struct ExecState {
    Element* element = nullptr;
    std::vector<StimProcess*> processes;
    std::vector<StimProcess*> waiting;     // on a condition, woken by input changes
    int waking = 0;                        // waking pin of the running process
};

// Never destroyed: the records it points to stay reachable until the program has ended.
ExecState& g = *new ExecState();

[[noreturn]] void out_of_memory() { sim_error_procedure("Not enough memory. Cannot proceed."); }

// A text that is absent or out of range reads as empty.
std::string text_of(const StimStatement* s, size_t i) {
    return (i < s->texts.size() && s->texts[i]) ? *s->texts[i] : std::string();
}

std::string word(uint8_t token) { return sif_token_text(token); }

// The statement as its tokens read.
std::string print_statement(const StimStatement* s) {
    // after and index print nothing when their text is absent, so optional parts drop out of the
    // printed statement.
    auto p = [s](size_t i) { return stim_print_text(text_of(s, i)); };
    auto after = [&](size_t i) { return s->texts[i] ? " " + word(SIF_TOK_AFTER) + " " + p(i) : std::string(); };
    auto index = [&](size_t i) {
        return s->texts[i] ? word(SIF_TOK_LEFT_BRACKET) + p(i) + word(SIF_TOK_RIGHT_BRACKET) : std::string();
    };
    const std::string set = " " + word(SIF_TOK_ASSIGN) + " ";
    switch (s->code) {
        case SIF_NODE_END:
            return word(SIF_TOK_ABORT);
        case SIF_CODE_RETURN:
            return word(SIF_TOK_RETURN);
        case SIF_NODE_ARRAY_ASSIGN:
            return p(2) + index(1) + set + p(0) + after(3);
        case SIF_NODE_ASSIGN:
        case SIF_NODE_ASSIGN_STOP:
            return p(2) + index(1) + set + p(0) + after(3);
        case SIF_NODE_BLOCK:
            return word(SIF_TOK_BEGIN);
        case SIF_NODE_CHECK:
            return word(SIF_TOK_CHECK) + " " + p(0) + word(SIF_TOK_COMMA) + p(1) + word(SIF_TOK_COMMA) + p(2);
        case SIF_NODE_IF:
            return word(SIF_TOK_IF) + " " + p(0) + " " + word(SIF_TOK_THEN);
        case SIF_NODE_FOR:
            return word(SIF_TOK_FOR) + " " + p(3) + set + p(0) + " " + word(SIF_TOK_STEP) + " " + p(1) + " " +
                   word(SIF_TOK_UNTIL) + " " + p(2) + " " + word(SIF_TOK_DO);
        case SIF_NODE_PROCEDURE:
            return word(SIF_TOK_PROCEDURE) + " " + p(0);
        case SIF_NODE_CALL:
            return (s->option ? word(SIF_TOK_ACTIVATE) + " " : std::string()) + p(0) +
                   (s->texts[1] ? " " + p(1) : std::string());
        case SIF_NODE_BUS_BIT:
            return p(1) + word(SIF_TOK_LEFT_BRACKET) + p(2) + word(SIF_TOK_RIGHT_BRACKET) + set + p(0) + after(3);
        case SIF_NODE_BUS:
            return p(1) + set + p(0) + after(2);
        case SIF_NODE_LOOP:
            return word(SIF_TOK_LOOP) + " " + p(0);
        case SIF_NODE_PRINT:
            return word(SIF_TOK_PRINT) + " " + p(0);
        case SIF_NODE_SET:
            // SET is written out as a literal word rather than taken from a token.
            return "SET " + p(0) + word(SIF_TOK_COMMA) + p(1) + word(SIF_TOK_COMMA) + p(2);
        case SIF_NODE_WAIT:
            return word(SIF_TOK_WAIT) + " " + p(0);
        case SIF_NODE_LET:
            return p(0) + set + p(1);
        case SIF_NODE_WHEN:
            return word(SIF_TOK_WHEN) + " " + p(0) + " " + word(SIF_TOK_DO);
        case SIF_NODE_WHEN_EVER:
            return word(SIF_TOK_WHEN_EVER) + " " + p(0) + " " + word(SIF_TOK_DO);
        case SIF_NODE_WHILE:
            return word(SIF_TOK_WHILE) + " " + p(0) + " " + word(SIF_TOK_DO);
        case SIF_NODE_WHILE_EVER:
            return word(SIF_TOK_WHILE_EVER) + " " + p(0) + " " + word(SIF_TOK_DO);
    }
    return std::string();
}

// Writes a run-time error: the line, the statement and the message.
Outcome report(const StimStatement* s, const std::string& message) {
    // It returns FAILED so that callers can return the report directly.
    sim_console("\nError at line: %d", static_cast<int>(s->line));
    sim_console("\n%s", print_statement(s).c_str());
    sim_console("%s", message.c_str());
    return FAILED;
}

// The text is evaluated in the statement's enclosing scope. On failure the error is reported and
// *failed is set, which is why callers preset their outcome to FAILED and return it.
bool evaluate(const StimStatement* s, size_t i, StimValue* v, Outcome* failed) {
    std::string error;
    if (stim_evaluate(text_of(s, i), s->enclosing, s->line, v, &error)) return true;
    *failed = report(s, error);
    return false;
}

// 3 passes, while 3.5, an infinity or a boolean does not.
bool whole(const StimValue& v) {
    return v.kind == STIM_VALUE_NUMBER && std::isfinite(v.number) && v.number == std::floor(v.number);
}

// A boolean condition; false with the failure set when it is none.
bool condition(const StimStatement* s, bool* result, Outcome* failed) {
    StimValue v;
    if (!evaluate(s, 0, &v, failed)) return false;
    if (v.kind != STIM_VALUE_BOOLEAN) {
        *failed = report(s, " not a boolean expression.\n");
        return false;
    }
    *result = v.boolean;
    return true;
}

// ---- Processes ----

StimProcess* new_process() {
    auto* p = mem_new<StimProcess>();
    if (!p) out_of_memory();
    sqs_init_process(p, nullptr, PROCESS_STIMULI);
    p->own = ring_new();
    if (!p->own) out_of_memory();
    // The process is registered so that the wake, finish and reset code can find it. own holds the
    // call statement that start_procedure builds.
    g.processes.push_back(p);
    return p;
}

// The process is taken off both lists before it is freed, so no later wake schedules it, and any
// pending scheduler notice is cancelled. The statements in own are freed with it.
void free_process(StimProcess* p) {
    std::erase(g.processes, p);
    std::erase(g.waiting, p);
    if (p->notice) sqs_cancel(p);
    ring_for_each<StimStatement>(p->own, [](StimStatement* s) { stim_free_statement(s); });
    mem_dispose(p->own);
    mem_delete(p);
}

void actions(Process* p);

// A new process whose list holds one call of the procedure, scheduled now.
void start_procedure(StimStatement* procedure) {
    StimProcess* p = new_process();
    p->actions = actions;
    auto* call = mem_new<StimStatement>();
    if (!call) out_of_memory();
    call->kind = SIF_NODE_CALL;
    call->code = SIF_NODE_CALL;
    call->line = procedure->line;
    call->enclosing = procedure->enclosing;
    call->texts = {procedure->texts[0], SifText()};
    ring_insert_before(call, p->own);
    StimFrame f;
    f.list = p->own;
    p->frames.push_back(f);
    sqs_schedule(p, sqs_now());
}

// Pushes a list to run inside the current statement; DONE when the list is empty.
Outcome push(StimProcess* p, RingNode* list, bool body = false) {
    // An absent or empty list pushes no frame, and the statement completes at once.
    if (!list || !ring_first(list)) return DONE;
    StimFrame f;
    f.list = list;
    f.body = body;
    p->frames.push_back(f);
    return PUSHED;
}

// Waits for an input change of the stimuli element.
Outcome wait_for_inputs(StimProcess* p, const StimStatement* s) {
    // With no inputs nothing could ever wake the process, so suspending is an error. Otherwise
    // stim_wake_waiting resumes it at the same statement and phase, and it tests its condition
    // again.
    if (!g.element || g.element->inputs == 0) return report(s, "\nMay not suspend stimuli execution\n");
    g.waiting.push_back(p);
    sqs_passivate();
    return SUSPENDED;
}

// ---- Values of items ----

// The messages of a value text that an item's check refused.
Outcome refused(const StimStatement* s, const StimDecl* d, const std::string& value) {
    return report(s, "\n?Result of expression: " + value + "\nout of bounds for variable: " + d->name +
                         (d->range_message ? d->range_message(d, value) : std::string()));
}

// Stores a value text in an item after its check; FAILED with the messages when refused.
Outcome store(const StimStatement* s, StimDecl* d, const std::string& value) {
    // An item without a check, such as a group, takes any text. The change time is set to now, and
    // assign_signal later moves it forward.
    if (d->check && !d->check(d, value)) return refused(s, d, value);
    d->value = value;
    d->last_change = sqs_now();
    return DONE;
}

// The delay of an assignment: a mean of 0 or more and a deviation (negative: none given).
bool delay_of(const StimStatement* s, size_t i, double* mean, double* deviation, Outcome* failed) {
    *mean = 0.0;
    *deviation = -1.0;
    // With no delay text there is no delay, and the signal's default deviation applies.
    if (!s->texts[i]) return true;
    StimValue v;
    if (!evaluate(s, i, &v, failed)) return false;
    // The negated comparison also refuses a NaN.
    if (v.kind != STIM_VALUE_NUMBER || !(v.number >= 0.0) || !std::isfinite(v.number)) {
        *failed = report(s, "\nIllegal result of time expr: " + stim_value_text(v) + "\n");
        return false;
    }
    *mean = v.number;
    *deviation = v.deviation;
    return true;
}

// Assigns a level text to a signal: checked, stored, and its output driven after the
// delay with the deviation (the signal's default when none or a negative one is given).
Outcome assign_signal(const StimStatement* s, StimDecl* d, const std::string& value, double mean,
                      double deviation) {
    // Storing first means a refused level drives nothing.
    Outcome o = store(s, d, value);
    if (o != DONE) return o;
    double dev = deviation < 0.0 ? d->default_deviation : deviation;
    float dev_f = static_cast<float>(dev);
    // The variance adds the square of the deviation, rounded to float, to the variance of the
    // newest signal at the waking input, so uncertainty carries over from the change that woke the
    // process. For example, deviation 0.5 after an input of variance 0.25 gives 0.5.
    double variance = static_cast<double>(dev_f) * dev_f + stim_pin_variance(g.element, g.waking);
    if (g.element) stim_drive_output(g.element, d->pin, stim_level_of(value), mean, variance, dev_f);
    // The change time is when the output actually changes, now plus the mean delay; CHECK compares
    // these times.
    d->last_change = sqs_now() + mean;
    return DONE;
}

// Stores the value (text 0) in the element of the item's value table that the index
// (text 1) names.
Outcome store_element(const StimStatement* s, StimDecl* d) {
    Outcome failed = FAILED;
    StimValue v;
    StimValue index;
    if (!evaluate(s, 0, &v, &failed) || !evaluate(s, 1, &index, &failed)) return failed;
    // With a table of 4 entries, indices 0 to 3 pass, while 2.5, -1 and 4 are refused.
    if (!whole(index)) return report(s, "\nIllegal index: " + stim_value_text(index) + "\n");
    if (index.number < 0.0 || index.number >= static_cast<double>(d->table.size())) {
        return report(s, "\nArray index out of bounds\n");
    }
    std::string value = stim_value_text(v);
    // The value must be a number that the item's kind accepts, checked through its text.
    if (v.kind != STIM_VALUE_NUMBER || (d->check && !d->check(d, value))) return refused(s, d, value);
    d->table[static_cast<size_t>(index.number)] = v.number;
    d->last_change = sqs_now();
    return DONE;
}

// Assignment (codes 2 and 9).
Outcome exec_assign(const StimStatement* s) {
    StimDecl* d = s->items[0];
    Outcome failed = FAILED;
    // A signal takes text 0 as its level text exactly as written, without evaluating it, and its
    // delay is text 3.
    if (d->kind == SIF_DECL_SIGNAL) {
        double mean = 0.0;
        double deviation = -1.0;
        if (!delay_of(s, 3, &mean, &deviation, &failed)) return failed;
        return assign_signal(s, d, text_of(s, 0), mean, deviation);
    }
    // Without an index text the value goes to the item itself; with one, it goes to an element of
    // the item's value table.
    if (!s->texts[1]) {
        StimValue v;
        if (!evaluate(s, 0, &v, &failed)) return failed;
        return store(s, d, stim_value_text(v));
    }
    return store_element(s, d);
}

// Array element assignment (code 1).
Outcome exec_array_assign(const StimStatement* s) { return store_element(s, s->items[0]); }

// Bus assignments (codes 10 and 11): each member is a signal, member k bit k.
Outcome exec_bus(const StimStatement* s) {
    StimDecl* bus = s->items[0];
    Outcome failed = FAILED;
    // For BUS_BIT the delay text follows the bit number, so it is text 3 there and text 2 for BUS.
    size_t delay_text = s->code == SIF_NODE_BUS ? 2 : 3;
    double mean = 0.0;
    double deviation = -1.0;
    if (s->code == SIF_NODE_BUS_BIT) {
        StimValue bit;
        if (!evaluate(s, 2, &bit, &failed)) return failed;
        if (!whole(bit)) {
            return report(s, "\nIllegal bus index: " + stim_value_text(bit) + " for bus: " + bus->name + "\n");
        }
        // With 8 members the bits are 0 to 7, and bit 8 reports "Is 8, but should be between 0 and
        // 7".
        int last = static_cast<int>(bus->members.size()) - 1;
        if (bit.number < 0.0 || bit.number > last) {
            char range[96];
            std::snprintf(range, sizeof range, "\nIs %.0f, but should be between 0 and %d\n", bit.number, last);
            return report(s, std::string("\nIllegal value for bit number in bus \n") + range);
        }
        if (!delay_of(s, delay_text, &mean, &deviation, &failed)) return failed;
        return assign_signal(s, bus->members[static_cast<size_t>(bit.number)], text_of(s, 0), mean, deviation);
    }
    StimValue v;
    if (!evaluate(s, 0, &v, &failed)) return failed;
    if (bus->members.size() > 52) {
        return report(s, "\n" + stim_print_text(text_of(s, 0)) + " Too large or complicated, can't handle" +
                             "\nPlease use Hex, Octal or Binary representation\n");
    }
    // The value must fit the member count, so with 4 members the values 0 to 15 pass.
    if (!whole(v) || v.number < 0.0 || v.number >= std::ldexp(1.0, static_cast<int>(bus->members.size()))) {
        return report(s, "\nIllegal bus value: " + stim_value_text(v) + "\n");
    }
    if (!delay_of(s, delay_text, &mean, &deviation, &failed)) return failed;
    // Members take the bits from the lowest up: 6 on 4 members gives member 0 "0", member 1 "1",
    // member 2 "1" and member 3 "0", all with the same delay. A refused member stops the loop and
    // leaves the earlier members assigned.
    double rest = v.number;
    for (StimDecl* member : bus->members) {
        double half = std::floor(rest / 2.0);
        Outcome o = assign_signal(s, member, rest - 2.0 * half != 0.0 ? "1" : "0", mean, deviation);
        if (o != DONE) return o;
        rest = half;
    }
    return DONE;
}

// LET (code 16): the item takes the expression's value at once.
Outcome exec_let(const StimStatement* s) {
    StimDecl* d = s->items[0];
    Outcome failed = FAILED;
    StimValue v;
    if (!evaluate(s, 1, &v, &failed)) return failed;
    std::string value = stim_value_text(v);
    // A signal assigned by LET changes after no delay, with its default deviation.
    if (d->kind == SIF_DECL_SIGNAL) return assign_signal(s, d, value, 0.0, -1.0);
    return store(s, d, value);
}

Outcome exec_check(const StimStatement* s) {
    Outcome failed = FAILED;
    StimValue v;
    if (!evaluate(s, 2, &v, &failed)) return failed;
    if (v.kind != STIM_VALUE_NUMBER) return report(s, "\nIllegal result of time expr: " + stim_value_text(v) + "\n");
    const StimDecl* a = s->items[0];
    const StimDecl* b = s->items[1];
    // This is an error only when both items have changed at least once and their last changes lie
    // closer together than text 2's value. Changes at 10 and 12 fail against 5 but pass against 2.
    if (a->last_change >= 0.0 && b->last_change >= 0.0 && std::fabs(a->last_change - b->last_change) < v.number) {
        return report(s, "\nToo short time between " + a->name + " and " + b->name + "\n");
    }
    return DONE;
}

Outcome exec_print(const StimStatement* s) {
    std::vector<StimValue> values;
    std::string error;
    if (!stim_evaluate_list(text_of(s, 0), s->enclosing, s->line, &values, &error)) {
        return report(s, "\nError in PRINT-statement:\n" + error);
    }
    std::string line;
    // The values are printed on one line, separated by single spaces.
    for (const StimValue& v : values) {
        if (!line.empty()) line += ' ';
        line += stim_value_text(v);
    }
    sim_console("%s\n", line.c_str());
    return DONE;
}

Outcome exec_set(const StimStatement* s) {
    std::string name = text_of(s, 0);
    SimRun& run = sim_run();
    Element* ic = nullptr;
    // The first IC whose instance name equals text 0 is taken; ICs are numbered from 1 to
    // ic_count.
    for (int32_t i = 1; i <= run.ic_count && !ic; ++i) {
        Element* e = sim_element(i);
        if (e && e->instance_name && name == e->instance_name) ic = e;
    }
    if (!ic) return report(s, "\nStimuli error. Cannot find ic = " + name + "\n");
    Outcome failed = FAILED;
    StimValue a;
    StimValue b;
    if (!evaluate(s, 1, &a, &failed) || !evaluate(s, 2, &b, &failed)) return failed;
    // Both values must be whole with a magnitude of at most 2147483647, so that they convert to
    // int32_t.
    auto fits = [](const StimValue& v) { return whole(v) && std::fabs(v.number) <= 2147483647.0; };
    if (!fits(a) || !fits(b)) return report(s, " => illegal result in SET-statement\n");
    // A class without a stimuli_set operation lets the statement complete without effect.
    if (ic->cls && ic->cls->stimuli_set) {
        ic->cls->stimuli_set(ic, static_cast<int32_t>(a.number), static_cast<int32_t>(b.number));
    }
    return DONE;
}

// ---- Statements with a state kept across suspensions ----

Outcome exec_wait(StimProcess* p, StimFrame& f, const StimStatement* s) {
    Outcome failed = FAILED;
    // Option 1 waits for a time; any other option waits for a condition.
    if (s->option == 1) {
        if (f.phase == 0) {
            StimValue v;
            if (!evaluate(s, 0, &v, &failed)) return failed;
            if (v.kind != STIM_VALUE_NUMBER || !(v.number >= 0.0) || !std::isfinite(v.number)) {
                return report(s, "\nIllegal result of time expr: " + stim_value_text(v) + "\n");
            }
            // The wake time is kept in the frame so that, if the process runs again before that
            // time, the loop below holds for the rest.
            f.wake = sqs_now() + v.number;
            f.phase = 1;
            // SQS_SWITCHED means another process ran, and this statement is entered again in phase
            // 1 when the process resumes.
            if (sqs_hold(v.number) == SQS_SWITCHED) return SUSPENDED;
        }
        while (sqs_now() < f.wake) {
            if (sqs_hold(f.wake - sqs_now()) == SQS_SWITCHED) return SUSPENDED;
        }
        return DONE;
    }
    bool holds = false;
    if (!condition(s, &holds, &failed)) return failed;
    // A false condition suspends the process, and each input change reruns this test.
    return holds ? DONE : wait_for_inputs(p, s);
}

Outcome exec_loop(StimProcess* p, StimFrame& f, const StimStatement* s) {
    if (f.phase == 0) {
        Outcome failed = FAILED;
        StimValue v;
        if (!evaluate(s, 0, &v, &failed)) return failed;
        if (!whole(v) || v.number < 0.0) return report(s, "\nIllegal loop count: " + stim_value_text(v) + "\n");
        // A count of 0 or an empty list completes the statement at once.
        if (v.number == 0.0 || !ring_first(s->lists[0])) return DONE;
        f.remaining = v.number;
        f.phase = 1;
        return push(p, s->lists[0]);
    }
    // Each re-entry follows one pass. A count of 3 pushes the list on entry and again when 2 and 1
    // remain, then completes at 0.
    f.remaining -= 1.0;
    return f.remaining > 0.0 ? push(p, s->lists[0]) : DONE;
}

Outcome exec_for(StimProcess* p, StimFrame& f, const StimStatement* s) {
    StimDecl* d = s->items[0];
    if (f.phase == 0) {
        Outcome failed = FAILED;
        StimValue v[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!evaluate(s, i, &v[i], &failed)) return failed;
            if (v[i].kind != STIM_VALUE_NUMBER || !std::isfinite(v[i].number)) {
                return report(s, " => illegal result in FOR-loop\n");
            }
        }
        // A step of 0 would never pass the limit, so it is refused.
        if (v[1].number == 0.0) return report(s, " => illegal result in FOR-loop\n");
        f.value = v[0].number;
        f.step = v[1].number;
        f.limit = v[2].number;
        f.phase = 1;
    } else {
        f.value += f.step;
    }
    // The loop ends once the variable passes the limit in the step's direction. For 1 step 2 until
    // 6 it runs with 1, 3 and 5, and 7 ends it with the variable left at 5.
    if (f.step > 0.0 ? f.value > f.limit : f.value < f.limit) return DONE;
    if (!ring_first(s->lists[0])) {
        // Nothing to run: the variable ends at the last value within the limit.
        f.value += std::floor((f.limit - f.value) / f.step) * f.step;
        return store(s, d, stim_format_number(f.value));
    }
    // The variable is stored through its kind's check before each pass, so a value outside its
    // range fails the statement.
    Outcome o = store(s, d, stim_format_number(f.value));
    return o == DONE ? push(p, s->lists[0]) : o;
}

Outcome exec_if(StimProcess* p, StimFrame& f, const StimStatement* s) {
    // Phase 1 means the chosen list has run.
    if (f.phase == 1) return DONE;
    Outcome failed = FAILED;
    bool holds = false;
    if (!condition(s, &holds, &failed)) return failed;
    f.phase = 1;
    // List 0 runs when the condition holds and list 1 when it does not; an absent list completes
    // the statement.
    return push(p, s->lists[holds ? 0 : 1]);
}

// WHEN, WHEN_EVER, WHILE, WHILE_EVER (codes 17-20). Phase 1: the list has run; phase 2:
// WHEN_EVER waits for an input change before it tests again.
Outcome exec_conditional(StimProcess* p, StimFrame& f, const StimStatement* s) {
    // WHEN waits until its condition holds, then runs the list once. WHILE runs the list while the
    // condition holds and ends when it fails. WHEN_EVER and WHILE_EVER never complete: they wait
    // for an input change whenever the condition fails, and WHEN_EVER also waits after each run.
    bool ever = s->code == SIF_NODE_WHEN_EVER || s->code == SIF_NODE_WHILE_EVER;
    if (f.phase == 1) {
        if (s->code == SIF_NODE_WHEN) return DONE;
        if (s->code == SIF_NODE_WHEN_EVER) {
            f.phase = 2;
            return wait_for_inputs(p, s);
        }
        // WHILE and WHILE_EVER test again at once after a run.
        f.phase = 0;
    }
    if (f.phase == 2) f.phase = 0;
    Outcome failed = FAILED;
    bool holds = false;
    if (!condition(s, &holds, &failed)) return failed;
    if (holds) {
        f.phase = 1;
        Outcome o = push(p, s->lists[0]);
        if (o == PUSHED) return o;
        // An empty list: as if it had run.
        return s->code == SIF_NODE_WHEN ? DONE : (ever ? wait_for_inputs(p, s) : DONE);
    }
    if (s->code == SIF_NODE_WHILE) return DONE;
    return wait_for_inputs(p, s);
}

// Binds the argument values of a call to the procedure's first declarations.
Outcome bind_arguments(const StimStatement* s, StimStatement* procedure) {
    // Argument i is evaluated in the caller's scope and stored through the check of the
    // procedure's i-th declaration. More arguments than declarations is an error, and declarations
    // without an argument keep their values. These items live in the procedure's scope, so every
    // call shares them.
    for (size_t i = 0; i < s->values.size(); ++i) {
        if (!procedure->scope || i >= procedure->scope->decls.size()) return report(s, "\nError in argument list\n");
        StimValue v;
        std::string error;
        if (!stim_evaluate(s->values[i], s->enclosing, s->line, &v, &error)) return report(s, error);
        Outcome o = store(s, procedure->scope->decls[i], stim_value_text(v));
        if (o != DONE) return o;
    }
    return DONE;
}

Outcome exec_call(StimProcess* p, StimFrame& f, const StimStatement* s) {
    // Phase 1 means the procedure body has finished or returned.
    if (f.phase == 1) return DONE;
    StimStatement* procedure = stim_find_procedure(text_of(s, 0));
    if (!procedure) return report(s, "\nCannot find stimuli procedure " + text_of(s, 0) + "\n");
    // The depth limit applies only to plain calls; ACTIVATE starts a new process with its own
    // frames.
    if (s->option == 0 && p->frames.size() >= kMostFrames) {
        return report(s, "\nProcedure calls nested too deeply\n");
    }
    Outcome o = bind_arguments(s, procedure);
    if (o != DONE) return o;
    // Option 1 runs the procedure in a new process after binding the arguments, and the caller
    // goes on at once.
    if (s->option == 1) {
        start_procedure(procedure);
        return DONE;
    }
    f.phase = 1;
    // The body frame is marked so that RETURN knows where to stop popping; an empty body completes
    // the call at once.
    return push(p, procedure->lists[0], true);
}

Outcome execute(StimProcess* p, size_t top) {
    StimStatement* s = p->frames[top].current;
    switch (s->code) {
        case SIF_NODE_END:
            return ENDED;
        case SIF_CODE_RETURN:
            return RETURNED;
        case SIF_NODE_ARRAY_ASSIGN:
            return exec_array_assign(s);
        case SIF_NODE_ASSIGN:
            return exec_assign(s);
        case SIF_NODE_ASSIGN_STOP: {
            Outcome o = exec_assign(s);
            // The assignment is made, and then this process alone ends without failing the run.
            return o == DONE ? STOPPED : o;
        }
        case SIF_NODE_BLOCK: {
            StimFrame& f = p->frames[top];
            // Phase 1 means the block's list has run.
            if (f.phase == 1) return DONE;
            f.phase = 1;
            return push(p, s->lists[0]);
        }
        case SIF_NODE_CHECK:
            return exec_check(s);
        case SIF_NODE_IF:
            return exec_if(p, p->frames[top], s);
        case SIF_NODE_FOR:
            return exec_for(p, p->frames[top], s);
        case SIF_NODE_PROCEDURE:
            return DONE;   // a procedure statement only declares the procedure
        case SIF_NODE_CALL:
            return exec_call(p, p->frames[top], s);
        case SIF_NODE_BUS_BIT:
        case SIF_NODE_BUS:
            return exec_bus(s);
        case SIF_NODE_LOOP:
            return exec_loop(p, p->frames[top], s);
        case SIF_NODE_PRINT:
            return exec_print(s);
        case SIF_NODE_SET:
            return exec_set(s);
        case SIF_NODE_WAIT:
            return exec_wait(p, p->frames[top], s);
        case SIF_NODE_LET:
            return exec_let(s);
        default:
            // Every other code goes to exec_conditional, which handles WHEN, WHEN_EVER, WHILE and
            // WHILE_EVER.
            return exec_conditional(p, p->frames[top], s);
    }
}

// Leaves the process: it is passive and freed.
void finish(StimProcess* p) {
    p->frames.clear();
    // If this is the running process, it is passivated before its record is freed.
    if (sqs_current() == p) sqs_passivate();
    free_process(p);
}

// True when a frame other than self is at the statement: a body run by two processes at
// once, or entered again by a call from inside it.
bool held_elsewhere(const StimStatement* s, const StimFrame* self) {
    // It scans every frame of every process, so the cost grows with the number of open frames.
    for (const StimProcess* p : g.processes) {
        for (const StimFrame& f : p->frames) {
            if (&f != self && f.current == s) return true;
        }
    }
    return false;
}

// Moves a frame on behind a statement that has run; a statement marked to be released
// goes once no other frame is at it, and a completed WAIT of the streamed body reads the
// body on first.
bool advance(StimFrame& f) {
    StimStatement* s = f.current;
    // A finished WAIT whose body part is still to be streamed reads the next part before moving
    // on. This returns false when that read fails, and actions treats that as a failure at this
    // line.
    if (s->kind == SIF_NODE_WAIT && stim_stream_pending(s) && !stim_stream_next()) return false;
    f.current = static_cast<StimStatement*>(ring_first(s));
    f.phase = 0;
    // current has already moved on before the statement is freed, and a statement still held by
    // another frame stays until that frame leaves it.
    if (s->release && !held_elsewhere(s, &f)) stim_free_statement(s);
    return true;
}

void actions(Process* process) {
    auto* p = static_cast<StimProcess*>(process);
    // g.waking serves assign_signal during this run. The process's own pin is cleared, so a later
    // run that no input change caused uses 0.
    g.waking = p->waking_pin;
    p->waking_pin = 0;
    for (;;) {
        if (p->frames.empty()) {
            finish(p);
            return;
        }
        size_t top = p->frames.size() - 1;
        StimFrame& f = p->frames[top];
        if (!f.started) {
            f.started = true;
            f.current = static_cast<StimStatement*>(ring_first(f.list));
            f.phase = 0;
        }
        if (!f.current) {
            p->frames.pop_back();
            continue;   // the statement that pushed the list is entered again
        }
        // The line is read before execute because advance may free the statement.
        int line = f.current->line;
        Outcome o = execute(p, top);
        switch (o) {
            case DONE:
                if (!advance(p->frames[top])) {
                    stim_fail_run(line);
                    finish(p);
                    return;
                }
                break;
            // The next pass of the loop starts the new top frame.
            case PUSHED:
                break;
            case SUSPENDED:
                // The frame keeps its statement and phase, and the scheduler runs actions again
                // later.
                return;
            case FAILED:
                stim_fail_run(line);
                finish(p);
                return;
            case STOPPED:
                finish(p);
                return;
            case ENDED:
                // END ends the whole stimuli run, not only this process.
                sim_run().stimuli_status = SIM_STIMULI_ENDED;
                if (sim_run().hooks.end_run) sim_run().hooks.end_run();
                finish(p);
                return;
            case RETURNED:
                // Leave the lists up to and including the body of the called procedure; the
                // call is then entered again and completes.
                while (!p->frames.empty()) {
                    bool body = p->frames.back().body;
                    p->frames.pop_back();
                    if (body) break;
                }
                break;
        }
    }
}

}  // namespace

double stim_pin_variance(Element* e, int pin) {
    // No element, pin 0 (no waking input) or no signal at the pin gives 0.
    if (!e || pin == 0) return 0.0;
    SignalProcess* s = elem_newest(e, pin);
    return s ? s->variance : 0.0;
}

void stim_drive_output(Element* e, int pin, int level, double delay, double variance, double deviation) {
    // Negative pins, which are inputs, and pins the element lacks are ignored.
    if (!e || !elem_has_pin(e, pin) || pin < 0) return;
    double due = sqs_now() + delay;
    // Pending changes due at or after the new one are cancelled newest first, so the new change
    // overrides them; one pending at 50 is cancelled by a new one due at 30.
    for (SignalProcess* n = elem_newest(e, pin); n && tim_is_pending(n) && n->time >= due; n = elem_newest(e, pin)) {
        tim_cancel_output(e, pin);
    }
    SignalProcess* newest = elem_newest(e, pin);
    int current = newest ? sig_level(newest) : LEVEL_X;
    // No change is driven when the newest remaining level already equals the new one; with no
    // signal the level counts as X.
    if (current == level) return;
    int saved = sim_run().current_pin;
    sim_run().current_pin = 0;   // a stimulus has no triggering input
    tim_drive_connection(e, pin, level, variance, deviation, delay, TIM_NO_CORRELATION);
    sim_run().current_pin = saved;
}

void stim_start(Element* e) {
    g.element = e;
    StimStatement* procedure = nullptr;
    for (StimBlock* b : stim_blocks()) {
        for (RingNode* n = ring_first(b->statements); n && !procedure; n = ring_first(n)) {
            auto* s = static_cast<StimStatement*>(n);
            // Blocks are searched in order, and the first procedure statement with the start name
            // is taken.
            if (s->code == SIF_NODE_PROCEDURE && s->texts[0] == std::string(SIF_START_PROCEDURE)) procedure = s;
        }
        if (procedure) break;
    }
    if (!procedure) sim_error_procedure("Cannot find stimuli procedure STIMULI");
    for (RingNode* n = ring_first(procedure->lists[0]); n; n = ring_first(n)) {
        auto* s = static_cast<StimStatement*>(n);
        // The top-level statements of the body, apart from those holding procedures, are marked so
        // that advance frees each one once it has run.
        if (!stim_holds_procedure(s)) s->release = 1;
    }
    start_procedure(procedure);
}

void stim_wake_waiting(int pin) {
    std::vector<StimProcess*> woken;
    // The list is emptied before scheduling. Every waiting process is then scheduled now with the
    // pin, whether or not its condition reads that input.
    woken.swap(g.waiting);
    for (StimProcess* p : woken) {
        p->waking_pin = pin;
        sqs_schedule(p, sqs_now());
    }
}

void stim_fail_run(int line) {
    SimRun& run = sim_run();
    run.stimuli_status = SIM_STIMULI_FAILED;
    run.stimuli_error_line = line;
    // The error time is counted from the start of the run.
    run.stimuli_error_time = sqs_now() - run.start_time;
    if (run.hooks.end_run) run.hooks.end_run();
}

void stim_exec_reset() {
    std::vector<StimProcess*> all;
    all.swap(g.processes);
    g.waiting.clear();
    for (StimProcess* p : all) {
        // Unlike free_process, this erases nothing from the lists, because they were swapped out
        // and cleared first.
        p->notice = nullptr;   // the scheduler's notices go with its own reset
        ring_for_each<StimStatement>(p->own, [](StimStatement* s) { stim_free_statement(s); });
        mem_dispose(p->own);
        mem_delete(p);
    }
    g = ExecState{};
}
