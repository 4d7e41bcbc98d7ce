// The STIMGEN element: the stimuli description file, its records and their playback.
#include "simulation/simulator/stimgen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/mem.h"
#include "platform/files.h"
#include "simulation/common/sif_codec.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/stim_connect.h"
#include "simulation/simulator/stim_et.h"
#include "simulation/simulator/stim_exec.h"

namespace {

// Description lines are cut to this many characters before they are parsed.
constexpr int kRecordLength = 66;
// The condition text after the command letter: one less than a record.
constexpr int kConditionLength = 65;
// Deepest nesting of frames in one process: frames that play each other's records would
// otherwise nest without end.
constexpr size_t kMostFrames = 100;
// Least standard deviation of an output's transitions.
constexpr double kLeastDeviation = SIM_CORRELATION_THRESHOLD;

// A test that every input from 'from' to 'to' reads 'level'.
struct EdTest {
    int level;
    int32_t from;   // input numbers p (the element's inputs -p)
    int32_t to;
};

// Tests inside a group must all hold, and any one group may hold; number matches the condition to
// its 'E' records.
struct EdCondition {
    int32_t number = 0;
    std::vector<std::vector<EdTest>> groups;
};

struct EdRecord {
    char command = 0;             // 0: a record without a command
    int32_t a = 0, b = 0, c = 0;  // 'A' a b c; 'B', 'E' n in a
    double value = 0.0;           // 'A' scale, 'T' and '+' time
    int level = 0;                // 'O'
    std::vector<std::pair<int32_t, int32_t>> outputs;
    std::string ic;               // 'S'
    // The two numbers of an 'S' record, given to the named ic's stimuli_set.
    int32_t first = 0, second = 0;
    EdCondition condition;        // 'I', 'U'
};

// A run of records a to b in one pass; current is the next record to play.
struct Frame {
    int32_t a = 0;
    int32_t current = 0;
    int32_t b = 0;
    int32_t remaining = 0;        // passes left after this one
    double scale = 0.0;           // 0: none of its own
    int condition_state = 0;
};

// PARKING parks at the next step, PARKED restarts the home frame when woken, and CONDITION
// re-evaluates its 'U' on every wake.
enum PlaybackState : uint8_t { PLAYING, PARKING, PARKED, CONDITION };

// A scheduled process; the back of frames is the frame being played, and the ones below it resume
// when it ends.
struct Playback : Process {
    std::vector<Frame> frames;
    bool watcher = false;         // 'W': plays its frame each time an input changes
    Frame home;                   // a watcher's frame
    PlaybackState state = PLAYING;
    // The 'U' record whose condition is evaluated again on each wake.
    int32_t condition_record = 0;
    // The input whose change woke the process; its variance is added to the outputs driven, and a
    // 'P' record sets it to 0.
    int waking_pin = 0;
    // Set so that the next ':' ends the step without holding.
    bool skip = false;
};

// The description and the playback state, replaced as a whole by stimgen_reset.
struct StimgenState {
    std::vector<EdRecord> records;        // records[1] is the stamp
    std::string stamp;
    std::string file_name;
    double start_delay = 0.0;
    double default_scale = 0.0;
    // Index 0 is unused so that output o maps to index o.
    std::vector<double> variances;        // by output number
    // The first evaluation with no current pin starts playback; later ones only wake the waiting
    // processes.
    bool started = false;
    Element* element = nullptr;
    std::vector<Playback*> processes;
    // Processes woken by the next input change; stimgen_evaluate empties it before waking them.
    std::vector<Playback*> waiting;       // on the inputs
    // Appended by each condition evaluation; an 'E' record consumes the entries of its number.
    std::vector<std::pair<int32_t, bool>> results;   // of the conditions, in order
};

// Never destroyed: the records it points to stay reachable until the program has ended.
StimgenState& g = *new StimgenState();

// ---- Reading records ----

struct Cursor {
    // Read-only view of the line, with pos as the next character to read.
    const std::string& t;
    size_t pos;
    void blanks() {
        while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
    }
    bool at_end() {
        blanks();
        return pos >= t.size();
    }
    // An optional sign and 1 to 9 digits, so the value always fits in 32 bits: "+12" gives 12,
    // while "-" or 10 digits fail; pos is not restored on failure.
    bool integer(int32_t* v) {
        blanks();
        size_t start = pos;
        if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) ++pos;
        size_t digits = pos;
        while (pos < t.size() && std::isdigit(static_cast<unsigned char>(t[pos]))) ++pos;
        if (pos == digits || pos - digits > 9) return false;
        *v = static_cast<int32_t>(std::stol(t.substr(start, pos - start)));
        return true;
    }
    // sif_parse_number returns the count of characters used; 0, or an infinite or NaN value,
    // fails.
    bool real(double* v) {
        blanks();
        size_t used = sif_parse_number(t.data() + pos, t.size() - pos, v);
        if (used == 0 || !std::isfinite(*v)) return false;
        pos += used;
        return true;
    }
};

// Blanks are removed and letters upper-cased first: "7,1:2-4,0:6o3:1" gives number 7, then group
// one with level 1 on inputs 2 to 4 and level 0 on input 6, then group two with level 3 on input
// 1.
bool parse_condition(const std::string& text, EdCondition* c) {
    std::string t;
    for (char ch : text) {
        if (ch != ' ' && ch != '\t') t += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    Cursor cur{t, 0};
    // The number must be followed by a character, which is skipped as the separator, whatever it
    // is.
    if (!cur.integer(&c->number) || c->number < 0 || cur.pos >= t.size()) return false;
    ++cur.pos;   // the separating character
    c->groups.assign(1, {});
    int level = -1;
    while (cur.pos < t.size() && t[cur.pos] != ';') {
        char ch = t[cur.pos];
        if (ch == ',') {
            ++cur.pos;
            continue;
        }
        if (ch == 'O') {
            ++cur.pos;
            // 'O' starts a new group only after a group with tests, and the new group must state
            // its own level.
            if (c->groups.back().empty()) return false;
            c->groups.emplace_back();
            level = -1;
            continue;
        }
        int32_t p = 0;
        // A sign is refused here because only '-' between two numbers marks a range.
        if (ch == '-' || ch == '+' || !cur.integer(&p)) return false;
        if (cur.pos < t.size() && t[cur.pos] == ':') {
            ++cur.pos;
            // A number followed by ':' sets the level, 0 to 3, for the tests after it.
            if (p < 0 || p > 3) return false;
            level = p;
            continue;
        }
        int32_t q = p;
        if (cur.pos < t.size() && t[cur.pos] == '-') {
            ++cur.pos;
            if (!cur.integer(&q)) return false;
        }
        // A test needs a level before it, inputs from 1 and a range that does not run backwards.
        if (level < 0 || p < 1 || q < p) return false;
        c->groups.back().push_back({level, p, q});
    }
    // An empty condition or a trailing 'O' leaves an empty last group and is refused.
    return !c->groups.back().empty();
}

// One record; false when its operands do not read.
bool parse_record(const std::string& line, EdRecord* r) {
    // An empty line is kept as a record without a command.
    if (line.empty()) return true;
    char command = line[0];
    Cursor cur{line, 1};
    // Operands start after the command letter; ':', 'L', 'P', 'M' and 'W' ignore the rest of the
    // line.
    switch (command) {
        case ':':
        case 'L':
        case 'P':
        case 'M':
        case 'W':
            break;
        case 'A':
            // 'A' a b c scale: passes and scale must not be negative; the frame bounds a and b are
            // checked once the whole file is read.
            if (!cur.integer(&r->a) || !cur.integer(&r->b) || !cur.integer(&r->c) || !cur.real(&r->value)) return false;
            if (r->c < 0 || r->value < 0.0) return false;
            break;
        case 'B':
            if (!cur.integer(&r->a) || r->a < 1) return false;
            break;
        case 'E':
            if (!cur.integer(&r->a) || r->a < 0) return false;
            break;
        case 'T':
        case '+':
            if (!cur.real(&r->value) || r->value < 0.0) return false;
            break;
        // 'O' level then output ranges: "O1 3 5-7" drives outputs 3 and 5 to 7 to level 1.
        case 'O': {
            int32_t level = 0;
            if (!cur.integer(&level) || level < 0 || level > 3) return false;
            r->level = level;
            while (!cur.at_end()) {
                int32_t p = 0;
                if (!cur.integer(&p)) return false;
                int32_t q = p;
                cur.blanks();
                if (cur.pos < line.size() && line[cur.pos] == '-') {
                    ++cur.pos;
                    if (!cur.integer(&q)) return false;
                }
                if (p < 1 || q < p) return false;
                r->outputs.emplace_back(p, q);
            }
            if (r->outputs.empty()) return false;
            break;
        }
        // 'S' takes the ic name up to the first comma, then two integers with one character
        // between them: "SU12,4,9" gives ic "U12" with 4 and 9.
        case 'S': {
            size_t comma = line.find(',', 1);
            if (comma == std::string::npos) return false;
            Cursor name{line, 1};
            name.blanks();
            r->ic = line.substr(name.pos, comma - name.pos);
            while (!r->ic.empty() && r->ic.back() == ' ') r->ic.pop_back();
            if (r->ic.empty()) return false;
            cur.pos = comma + 1;
            if (!cur.integer(&r->first) || cur.pos >= line.size()) return false;
            ++cur.pos;   // the separating character
            if (!cur.integer(&r->second)) return false;
            break;
        }
        case 'I':
        case 'U':
            // At most 65 characters after the letter form the condition.
            if (!parse_condition(line.substr(1, kConditionLength), &r->condition)) return false;
            break;
        default:
            // Unknown commands become records without a command, which end the step during
            // playback.
            r->command = 0;
            return true;
    }
    r->command = command;
    return true;
}

// The record line is added only for a record number above 0.
void refuse_description(const char* name, int32_t record, const char* why) {
    sim_console("\nCan't open/read from file: %s\n", name);
    if (record > 0) sim_console("Record %d: %s\n", static_cast<int>(record), why);
}

// Never returns: sim_error_procedure ends the run after the console lines.
[[noreturn]] void description_error(int32_t record, const char* why) {
    refuse_description(g.file_name.c_str(), record, why);
    char message[200];
    std::snprintf(message, sizeof message, "\nTVK629  Error in stimuli file %s.\n", g.file_name.c_str());
    sim_error_procedure(message);
}

// ---- Conditions ----

bool holds(const EdCondition& c) {
    // With no groups, the result stays false.
    bool result = false;
    for (const std::vector<EdTest>& group : c.groups) {
        result = true;
        for (const EdTest& t : group) {
            for (int32_t p = t.from; p <= t.to && result; ++p) {
                // Input p of the description is pin -p of the element.
                if (elem_pin_level_with_z(g.element, -p) != t.level) result = false;
            }
        }
        if (result) return true;
    }
    return result;
}

// Every evaluation is recorded, even the repeated ones of a parked 'U'.
bool evaluate_condition(const EdCondition& c) {
    bool result = holds(c);
    g.results.emplace_back(c.number, result);
    return result;
}

// ---- Playback ----

void actions(Process* p);

// Each process runs actions when scheduled and is listed so that stimgen_reset can free it.
Playback* new_playback() {
    auto* p = mem_new<Playback>();
    if (!p) sim_error_procedure("Not enough memory. Cannot proceed.");
    sqs_init_process(p, actions, PROCESS_PLAYBACK);
    g.processes.push_back(p);
    return p;
}

// The running process passivates itself; any other one has a pending notice cancelled before it is
// freed.
void end_playback(Playback* p) {
    std::erase(g.processes, p);
    if (sqs_current() == p) {
        sqs_passivate();
    } else if (p->notice) {
        sqs_cancel(p);
    }
    mem_delete(p);
}

// A frame without its own scale takes the default and keeps it from then on.
double scale_of(Frame& f) {
    if (f.scale <= 0.0) f.scale = g.default_scale;
    return f.scale;
}

// Skips the rest of the step: to the step's ':' in the frame, or past the frame's end.
void end_step(Frame& f) {
    while (f.current <= f.b && g.records[static_cast<size_t>(f.current)].command != ':') ++f.current;
}

// The process waits until stimgen_evaluate wakes the list on an input change.
void park(Playback* p) {
    g.waiting.push_back(p);
    sqs_passivate();
}

// A new process for the rest of the frame, activated at once; the parent leaves the pass.
bool fork(Playback* p, Frame& f, bool watcher) {
    Playback* child = new_playback();
    Frame rest = f;
    rest.a = f.current;
    rest.remaining = 0;
    child->watcher = watcher;
    child->home = rest;
    child->frames.push_back(rest);
    child->state = watcher ? PARKING : PLAYING;
    child->waking_pin = p->waking_pin;
    // The parent jumps past the frame's end, leaving this pass; any passes it has left still
    // repeat the whole frame.
    f.current = f.b + 1;
    // True when the scheduler switched to the child, so the parent leaves play and resumes later
    // from its saved frames.
    return sqs_activate(SQS_ACTIVATE, child, SQS_DIRECT, 0.0, nullptr) == SQS_SWITCHED;
}

// Plays records until the process waits or ends (an ended process is freed).
void play(Playback* p) {
    // Every state and frame lives in the process, so a process that returns after a switch resumes
    // here exactly where it stopped.
    for (;;) {
        // Parking is done at the top of the loop, so a woken watcher finds PARKED and starts its
        // home frame again.
        if (p->state == PARKING) {
            p->state = PARKED;
            park(p);
            return;
        }
        if (p->state == PARKED) {
            p->state = PLAYING;
            p->frames.assign(1, p->home);
        }
        // The state stays CONDITION while the condition fails, so each wake evaluates it again.
        if (p->state == CONDITION) {
            if (!evaluate_condition(g.records[static_cast<size_t>(p->condition_record)].condition)) {
                park(p);
                return;
            }
            p->state = PLAYING;
        }
        // A watcher whose frames are done parks again instead of ending.
        if (p->frames.empty()) {
            if (p->watcher) {
                p->state = PARKING;
                continue;
            }
            end_playback(p);
            return;
        }
        Frame& f = p->frames.back();
        // A finished pass repeats from a while passes remain; otherwise the frame is popped and
        // the outer frame resumes after its 'A' record.
        if (f.current > f.b) {
            if (f.remaining > 0) {
                f.remaining -= 1;
                f.current = f.a;
            } else {
                p->frames.pop_back();
            }
            continue;
        }
        // current is advanced first, so 'B' and 'I' count from the record after this one.
        int32_t number = f.current++;
        const EdRecord& r = g.records[static_cast<size_t>(number)];
        switch (r.command) {
            // A ':' ends the step and holds for one scale unit, unless the step was cut short by
            // skip.
            case ':':
                if (p->skip) {
                    p->skip = false;
                    break;
                }
                if (sqs_hold(scale_of(f)) == SQS_SWITCHED) return;
                break;
            case 'T':
                // 'T' counts in the frame's scale units, while '+' holds for its time as it
                // stands.
                if (sqs_hold(r.value * scale_of(f)) == SQS_SWITCHED) return;
                break;
            case '+':
                if (sqs_hold(r.value) == SQS_SWITCHED) return;
                break;
            case 'U':
                if (!evaluate_condition(r.condition)) {
                    p->state = CONDITION;
                    p->condition_record = number;
                    park(p);
                    return;
                }
                break;
            // A false condition skips the next record; a true one lets the next ':' pass without
            // holding, except in a watcher's home frame.
            case 'I':
                if (!evaluate_condition(r.condition)) {
                    ++f.current;
                } else if (!(p->watcher && p->frames.size() == 1)) {
                    f.condition_state = 1;
                    p->skip = true;
                }
                break;
            // Every result recorded under this number is consumed; if any was false, the rest of
            // the step is skipped and its ':' does not hold.
            case 'E': {
                bool any_false = false;
                for (auto it = g.results.begin(); it != g.results.end();) {
                    if (it->first == r.a) {
                        any_false = any_false || !it->second;
                        it = g.results.erase(it);
                    } else {
                        ++it;
                    }
                }
                if (any_false) {
                    end_step(f);
                    p->skip = true;
                }
                break;
            }
            // With c 0 or 1 the frame plays once: "A 10 20 3 0" plays records 10 to 20 three times
            // in the enclosing frame's scale.
            case 'A': {
                if (p->frames.size() >= kMostFrames) {
                    sim_console("\nStimuli error. Frames nested too deeply at record %d\n", static_cast<int>(number));
                    stim_fail_run(number);
                    end_playback(p);
                    return;
                }
                Frame inner;
                inner.a = inner.current = r.a;
                inner.b = r.b;
                inner.remaining = r.c > 1 ? r.c - 1 : 0;
                inner.scale = r.value > 0.0 ? r.value : f.scale;
                p->frames.push_back(inner);
                break;
            }
            // Record number + n is played next: 'B3' at record 10 goes on with record 13, and 'B1'
            // skips nothing.
            case 'B':
                f.current += r.a - 1;
                break;
            // The current pass becomes the last of the frame.
            case 'L':
                f.remaining = 0;
                break;
            case 'P':
                p->waking_pin = 0;
                break;
            // Each output's variance is its own plus the waking input's; the deviation passed is
            // that of the output alone.
            case 'O':
                for (const auto& [from, to] : r.outputs) {
                    for (int32_t o = from; o <= to; ++o) {
                        double variance = g.variances[static_cast<size_t>(o)];
                        stim_drive_output(g.element, o, r.level, 0.0,
                                          variance + stim_pin_variance(g.element, p->waking_pin),
                                          std::sqrt(variance));
                    }
                }
                break;
            case 'S': {
                Element* ic = nullptr;
                // Element numbers 1 to ic_count are searched for the first with the record's
                // instance name.
                for (int32_t i = 1; i <= sim_run().ic_count && !ic; ++i) {
                    Element* e = sim_element(i);
                    if (e && e->instance_name && r.ic == e->instance_name) ic = e;
                }
                if (!ic) {
                    sim_console("\nStimuli error. Cannot find ic = %s\n", r.ic.c_str());
                    stim_fail_run(number);
                    end_playback(p);
                    return;
                }
                // An ic whose class has no stimuli_set ignores the record.
                if (ic->cls && ic->cls->stimuli_set) ic->cls->stimuli_set(ic, r.first, r.second);
                break;
            }
            case 'M':
            case 'W':
                // The parent returns only when the scheduler switched to the child.
                if (fork(p, f, r.command == 'W')) return;
                break;
            // A record without a command ends the step.
            default:
                end_step(f);
                break;
        }
    }
}

void actions(Process* p) { play(static_cast<Playback*>(p)); }

// The highest output named, checked against the element's outputs once they are known.
int32_t max_output(const EdRecord& r) {
    int32_t m = 0;
    for (const auto& range : r.outputs) m = std::max(m, range.second);
    return m;
}

// The highest input a condition tests, checked against the element's inputs.
int32_t max_input(const EdCondition& c) {
    int32_t m = 0;
    for (const auto& group : c.groups) {
        for (const EdTest& t : group) m = std::max(m, t.to);
    }
    return m;
}

}  // namespace

bool stimgen_load_description(const char* name) {
    g.records.clear();
    g.stamp.clear();
    g.file_name = name ? name : "";
    PlatStream* s = plat_stream_open(g.file_name.c_str(), PLAT_STREAM_READ);
    if (!s) {
        refuse_description(g.file_name.c_str(), 0, "");
        return false;
    }
    // Index 0 is a placeholder, so the stamp sits at 1.
    g.records.emplace_back();   // records are numbered from 1
    std::string line;
    bool ok = true;
    int32_t number = 0;
    while (ok && plat_stream_getline(s, line)) {
        ++number;
        // Lines are cut to 66 characters, then trailing blanks and carriage returns are removed.
        if (line.size() > static_cast<size_t>(kRecordLength)) line.resize(kRecordLength);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        EdRecord r;
        if (number == 1) {
            g.stamp = line;
        } else if (!parse_record(line, &r)) {
            refuse_description(g.file_name.c_str(), number, "operands that do not read");
            ok = false;
        }
        // The stamp line is stored as an empty record, so indices stay equal to line numbers.
        g.records.push_back(std::move(r));
    }
    plat_stream_close(s);
    // An empty file has no stamp.
    if (ok && number < 1) {
        refuse_description(g.file_name.c_str(), 1, "no stamp");
        ok = false;
    }
    int32_t last = static_cast<int32_t>(g.records.size()) - 1;
    for (int32_t i = 2; ok && i <= last; ++i) {
        const EdRecord& r = g.records[static_cast<size_t>(i)];
        // Each 'A' frame must lie within records 2 to last, and a frame that holds its own record
        // is refused: an 'A' at 5 over 3 to 8 is.
        if (r.command == 'A' && (r.a < 2 || r.b < r.a || r.b > last)) {
            refuse_description(g.file_name.c_str(), i, "records outside the file");
            ok = false;
        } else if (r.command == 'A' && r.a <= i && i <= r.b) {
            refuse_description(g.file_name.c_str(), i, "a frame that holds its own record");
            ok = false;
        }
    }
    if (!ok) g.records.clear();
    return ok;
}

const std::string& stimgen_stamp() { return g.stamp; }

// The evaluate and parameter hooks are set only when the class descriptor has no evaluate yet.
Element* stim_new_stimgen_element() {
    auto* e = mem_new<Element>();
    if (!e) sim_error_procedure("Not enough memory. Cannot proceed.");
    elem_init_base(e);
    ClassDescriptor* c = e->cls;
    if (!c->evaluate) {
        c->evaluate = stimgen_evaluate;
        c->read_model_parameters = stimgen_read_parameters;
    }
    return e;
}

// Data value 0 is the start delay, 1 the default scale, 2 is read and not used, and from 3 on one
// deviation per output.
void stimgen_read_parameters(Element* e, int) {
    StimConnectionFile* f = stim_connection_file();
    char message[200];
    std::string et = f ? f->name : std::string("stimuli connection file");
    std::snprintf(message, sizeof message, "TVK624  Mismatch between parameters in %s.", et.c_str());
    double unused = 0.0;
    if (!f || !et_value(f->data, 0, &g.start_delay) || !et_value(f->data, 1, &g.default_scale) ||
        !et_value(f->data, 2, &unused)) {
        sim_error_procedure(message);
    }
    g.variances.assign(static_cast<size_t>(e->outputs) + 1, 0.0);
    for (int o = 1; o <= e->outputs; ++o) {
        double deviation = 0.0;
        if (!et_value(f->data, static_cast<size_t>(o) + 2, &deviation)) sim_error_procedure(message);
        // A deviation is raised to the least allowed value and squared: 0.5 gives a variance of
        // 0.25.
        if (deviation < kLeastDeviation) deviation = kLeastDeviation;
        g.variances[static_cast<size_t>(o)] = deviation * deviation;
    }
    EtConnections x;
    EtFault fault = et_decode_connection_counts(f->file, ET_AFTER_DATA, &x);
    if (fault == ET_NO_CONNECTIONS) {
        char missing[200];
        std::snprintf(missing, sizeof missing, "TVK613  %s incomplete. Missing: STIMULI CONNECTIONS", et.c_str());
        sim_error_procedure(missing);
    }
    size_t pins = static_cast<size_t>(e->inputs) + static_cast<size_t>(e->outputs);
    // The file's connection counts must equal the element's inputs and outputs.
    if (fault != ET_OK || x.inputs != e->inputs || x.outputs != e->outputs) sim_error_procedure(message);
    // The entries before a bad one are linked first, as they come in the file.
    EtFault entries = et_decode_connections(f->file, ET_AFTER_DATA, pins, &x);
    // Indexed by elem_pin_index; a pin named twice is refused through stim_cannot_connect.
    std::vector<bool> used(static_cast<size_t>(e->inputs) + e->outputs + 1, false);
    int linked = 0;
    for (const EtEntry& entry : x.entries) {
        int32_t pin = entry.number;
        const std::string& name = entry.middle;
        if (!elem_has_pin(e, pin) || used[static_cast<size_t>(elem_pin_index(e, pin))]) stim_cannot_connect(name);
        used[static_cast<size_t>(elem_pin_index(e, pin))] = true;
        // Counts the entries with a positive pin number that link.
        if (stim_link_pin(e, pin, name) && pin > 0) ++linked;
    }
    // A bad entry is reported only after the entries before it are linked.
    if (entries != ET_OK) sim_error_procedure(message);
    stim_check_outputs_linked(e, linked);
    // Only now are the pin counts known, so every 'O', 'I' and 'U' record is checked against them
    // here.
    for (size_t i = 2; i < g.records.size(); ++i) {
        const EdRecord& r = g.records[i];
        if (r.command == 'O' && max_output(r) > e->outputs) description_error(static_cast<int32_t>(i), "an output the element does not have");
        if ((r.command == 'I' || r.command == 'U') && max_input(r.condition) > e->inputs) {
            description_error(static_cast<int32_t>(i), "an input the element does not have");
        }
    }
}

void stimgen_evaluate(Element* e) {
    // A nonzero current pin is an input change: every waiting process is woken at once with that
    // pin, and the list is emptied first so that processes parking again join a fresh one.
    if (sim_run().current_pin != 0) {
        std::vector<Playback*> woken;
        woken.swap(g.waiting);
        for (Playback* p : woken) {
            p->waking_pin = sim_run().current_pin;
            sqs_schedule(p, sqs_now());
        }
        return;
    }
    if (g.started) return;
    g.started = true;
    g.element = e;
    // With a start delay, every output is driven low until playback starts.
    if (g.start_delay > 0.0) {
        for (int o = 1; o <= e->outputs; ++o) stim_drive_output(e, o, LEVEL_LOW, 0.0, 0.001, kLeastDeviation);
    }
    Playback* p = new_playback();
    Frame whole;
    whole.a = whole.current = 2;
    // A file holding only the stamp gives b = 1 below a = 2, so the process ends at its first
    // step.
    whole.b = static_cast<int32_t>(g.records.size()) - 1;
    p->frames.push_back(whole);
    sqs_schedule(p, sqs_now() + g.start_delay);
}

// Processes are freed without calls into the scheduler, and then the whole state is replaced.
void stimgen_reset() {
    std::vector<Playback*> all;
    all.swap(g.processes);
    for (Playback* p : all) {
        p->notice = nullptr;   // the scheduler's notices go with its own reset
        mem_delete(p);
    }
    g = StimgenState{};
}
