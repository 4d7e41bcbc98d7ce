// The stimuli program: loading and checking the .sif file, statements, streaming.
#include "simulation/simulator/stim_program.h"

#include <map>
#include <set>

#include "base/mem.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/stim_expr.h"

namespace {

// The loaded program and the state shared by the loader, the streaming reader and the freeing
// functions; stim_program_reset replaces it as a whole with a fresh value.
struct ProgramState {
    std::vector<StimBlock*> blocks;
    std::vector<StimStatement*> procedures;   // every procedure statement, in load order
    // Set by report_fault and after a failed build or streamed read; a reset clears it again, so
    // the failing paths set it after resetting.
    bool error = false;
    // Kept so that a fault found while streaming, long after the load, can still name the file.
    std::string file_name;
    // The streamed body: the reader stays open while statements are left to read.
    SifReader stream;
    // True from the end of the load until the streamed body has been read in full or a read of it
    // fails.
    bool streaming = false;
    // Statements of the streamed body not read yet; stim_stream_next counts it down to 0 and then
    // closes the file.
    int remaining = 0;
    // The procedure statement that receives the streamed body in lists[0]; stim_free_statement
    // clears it when that statement is freed.
    StimStatement* streamed = nullptr;
    // The scope the streamed statements are converted in: the procedure's own scope, or the
    // block's scope when the procedure declares nothing.
    StimScope* stream_scope = nullptr;
};

// Never destroyed: the records it points to stay reachable until the program has ended.
ProgramState& g = *new ProgramState();

// Marked noreturn, so a caller that finds a null allocation goes no further.
[[noreturn]] void out_of_memory() { sim_error_procedure("Not enough memory. Cannot proceed."); }

// Which texts of a node kind must be present ('r') or may be missing ('o'), for the 'S',
// 'N' and 'P' parts in file order.
constexpr const char* kRequired[SIF_NODE_KINDS] = {
    "", "rrro", "roro", "", "rrr", "r", "rrrr", "ro", "ro", "roro", "rrro",
    "rro", "r", "r", "rrr", "r", "rr", "r", "r", "r", "r"};

// What each text of a node kind is: 'e' an expression, 'l' an expression list, 'v' a
// value text (a level for a signal, else an expression), 'n' the name of a declared item,
// 't' a text taken as it is.
constexpr const char* kTextUse[SIF_NODE_KINDS] = {
    "", "eene", "vene", "", "nne", "e", "eeen", "tn", "tt", "vene", "vnee",
    "ene", "e", "l", "tee", "e", "ne", "e", "e", "e", "e"};

// The flag passed as the last argument of stim_lookup for the names of assignments, assignments
// that stop and procedures.
bool assigns(int kind) {
    return kind == SIF_NODE_ASSIGN || kind == SIF_NODE_ASSIGN_STOP || kind == SIF_NODE_PROCEDURE;
}

// A failed allocation ends the run instead of returning null.
RingNode* new_ring() {
    RingNode* head = ring_new();
    if (!head) out_of_memory();
    return head;
}

// A null head is accepted, so partly built statements can be freed; each statement is freed with
// its own nested lists and scope before the head goes.
void free_list(RingNode* head) {
    if (!head) return;
    ring_for_each<StimStatement>(head, [](StimStatement* s) { stim_free_statement(s); });
    mem_dispose(head);
}

// Reads a program in one of two modes: checking (every byte, nothing kept) or building
// (the blocks, until a streamed procedure).
struct Loader {
    SifReader* r;
    bool checking;
    // Only the first reason is kept; a later refusal passes that same first reason to sif_fail
    // again.
    std::string reason;
    bool stopped = false;                  // building: a streamed procedure ended the loading
    bool past_stream = false;              // checking: behind the first streamed procedure
    std::map<std::string, size_t> defined; // procedure names with their declaration counts
    std::vector<std::pair<std::string, size_t>> calls;   // called procedures, argument counts
    std::vector<std::string> linked;       // procedure names of declarations

    Loader(SifReader* reader, bool check) : r(reader), checking(check) {}

    // Callers return its result as their own, so the first fault travels up through every caller
    // unchanged.
    bool refuse(const std::string& why) {
        if (reason.empty()) reason = why;
        return sif_fail(r, reason.c_str());
    }

    // A scope of declarations; null when there are none (the enclosing scope goes on).
    // Signals are pins of the stimuli element: only a procedure block declares them.
    bool make_scope(const std::vector<SifDeclaration>& decls, StimScope* parent, StimScope** out,
                    bool block_level = false) {
        *out = nullptr;
        // With nothing declared, *out stays null and the caller looks names up in the enclosing
        // scope.
        if (decls.empty()) return true;
        StimScope* scope = mem_new<StimScope>();
        if (!scope) out_of_memory();
        scope->parent = parent;
        for (const SifDeclaration& sd : decls) {
            std::string why;
            // Duplicates are looked for only among the earlier declarations of this same scope; a
            // name may shadow one of an outer scope.
            for (StimDecl* d : scope->decls) {
                if (sd.name && d->name == *sd.name) why = "a name declared twice: " + d->name;
            }
            // block() is the only caller that passes block_level as true; every other scope
            // refuses a signal.
            if (sd.kind == SIF_DECL_SIGNAL && !block_level) {
                why = "a signal declared inside a statement: " + sd.name.value_or("");
            }
            // Once a fault is known, stim_new_decl is not called; a null result from it leaves its
            // own reason in why.
            StimDecl* d = why.empty() ? stim_new_decl(sd, scope, &why) : nullptr;
            if (!d) {
                // The partly filled scope is freed with the declarations it already holds, and
                // *out stays null.
                stim_free_scope(scope);
                return refuse(why);
            }
            // Procedure names that declarations link to; the checking run refuses any that no
            // loaded procedure defines.
            if (!d->procedure.empty()) linked.push_back(d->procedure);
            scope->decls.push_back(d);
        }
        *out = scope;
        return true;
    }

    // Absent texts pass here, since fill has already refused missing required ones; 'n' and 't'
    // texts need no check beyond that.
    bool check_text(StimStatement* st, size_t index, char use) {
        const SifText& t = st->texts[index];
        if (!t) return true;
        std::string why;
        switch (use) {
            case 'e':
            case 'l':
                if (!stim_check_expression(*t, st->enclosing, use == 'l', &why)) {
                    return refuse("an expression in error (" + why + ")");
                }
                return true;
            case 'v': {
                // items[0] is filled by fill before the texts are checked, so the target's kind is
                // known here.
                const StimDecl* item = st->items[0];
                // A bus bit, or a target that is a signal, needs a level; stim_level_of gives a
                // negative value when the text names none.
                if (st->kind == SIF_NODE_BUS_BIT || (item && item->kind == SIF_DECL_SIGNAL)) {
                    if (stim_level_of(*t) < 0) return refuse("a value text that gives no level: " + *t);
                    return true;
                }
                if (!stim_check_expression(*t, st->enclosing, false, &why)) {
                    return refuse("an expression in error (" + why + ")");
                }
                return true;
            }
        }
        return true;
    }

    // A signal watched at an input of the stimuli element is not assigned.
    bool driven(const StimDecl* d) {
        if (d->kind == SIF_DECL_SIGNAL && d->pin < 0) return refuse("an assignment to a watched input: " + d->name);
        return true;
    }

    // Rules on the looked-up items by statement kind; items[0] is the statement's first 'N' name.
    bool check_items(StimStatement* st) {
        const StimDecl* a = st->items[0];
        switch (st->kind) {
            case SIF_NODE_ARRAY_ASSIGN:
                if (a->table.empty()) return refuse("an array assignment to an item without a table: " + a->name);
                return true;
            case SIF_NODE_ASSIGN:
            case SIF_NODE_ASSIGN_STOP:
                if (a->kind == SIF_DECL_GROUP) return refuse("an assignment to a group: " + a->name);
                if (!driven(a)) return false;
                if (st->texts[1] && a->table.empty()) {
                    return refuse("an index of an item without a table: " + a->name);
                }
                return true;
            case SIF_NODE_CHECK:
            case SIF_NODE_LET:
                for (const StimDecl* d : st->items) {
                    if (d && d->kind == SIF_DECL_GROUP) return refuse("a group where an item is needed: " + d->name);
                }
                // A CHECK only needs its items not to be groups; a LET also needs its target to be
                // assignable.
                return st->kind == SIF_NODE_CHECK || driven(a);
            case SIF_NODE_FOR:
                if (!stim_is_numeric(a)) return refuse("a loop variable that is not a number: " + a->name);
                return true;
            case SIF_NODE_BUS_BIT:
            case SIF_NODE_BUS:
                if (a->kind != SIF_DECL_GROUP) return refuse("a bus that is not a group: " + a->name);
                for (const StimDecl* m : a->members) {
                    if (m->kind != SIF_DECL_SIGNAL) return refuse("a bus member that is not a signal: " + m->name);
                    if (!driven(m)) return false;
                }
                return true;
        }
        return true;
    }

    // Builds a statement from its record; null after a fault.
    StimStatement* convert(const SifStatement& s, StimScope* enclosing, int depth) {
        // On any fault the partly built statement is freed with its nested lists and scope, so the
        // caller gets null and frees nothing.
        StimStatement* st = mem_new<StimStatement>();
        if (!st) out_of_memory();
        st->kind = s.kind;
        // Line and code are narrowed to 16 bits.
        st->line = static_cast<int16_t>(sif_statement_line(s));
        st->code = static_cast<int16_t>(sif_statement_code(s));
        st->enclosing = enclosing;
        st->texts = s.texts;
        st->values.reserve(s.values.size());
        // Missing values become empty strings, so values keeps one entry per record value.
        for (const SifText& v : s.values) st->values.push_back(v.value_or(""));
        // The option comes from one image field chosen by kind; every other kind keeps option 0.
        if (st->kind == SIF_NODE_ASSIGN || st->kind == SIF_NODE_ASSIGN_STOP) {
            st->option = s.image[SIF_ASSIGN_DELAY_MODE];
        } else if (st->kind == SIF_NODE_WAIT) {
            st->option = s.image[SIF_WAIT_FOR_TIME];
        } else if (st->kind == SIF_NODE_CALL) {
            st->option = s.image[SIF_CALL_FORM];
        }
        if (!fill(st, s, depth)) {
            stim_free_statement(st);
            return nullptr;
        }
        return st;
    }

    // Order matters: options, required texts, own scope, nested lists, looked-up names, then the
    // per-kind checks that use those names.
    bool fill(StimStatement* st, const SifStatement& s, int depth) {
        // An assignment only accepts delay mode 0; a WAIT or CALL accepts forms 0 and 1.
        if ((st->kind == SIF_NODE_ASSIGN || st->kind == SIF_NODE_ASSIGN_STOP) && st->option != 0) {
            return refuse("an unknown delay mode");
        }
        if ((st->kind == SIF_NODE_WAIT || st->kind == SIF_NODE_CALL) && st->option > 1) {
            return refuse("an unknown form of a statement");
        }
        // One letter per text: for kRequired "rrro", texts 0 to 2 must be present and text 3 may
        // be missing.
        const char* required = kRequired[st->kind];
        for (size_t i = 0; i < st->texts.size(); ++i) {
            if (required[i] == 'r' && !st->texts[i]) return refuse("a statement without a text it needs");
        }
        // Declarations first: the lists and the names of a block or procedure are looked
        // up in its own scope.
        if (!make_scope(s.declarations, st->enclosing, &st->scope)) return false;
        // Nested lists are converted in the statement's own scope, so its declarations are visible
        // to its body.
        StimScope* inner = st->scope ? st->scope : st->enclosing;
        // At most two lists are kept, matching lists[2]; each ring is stored before converting, so
        // a fault leaves it where stim_free_statement frees it.
        for (size_t i = 0; i < s.lists.size() && i < 2; ++i) {
            st->lists[i] = new_ring();
            if (!convert_list(s.lists[i], inner, st->lists[i], depth + 1)) return false;
        }
        const char* use = kTextUse[st->kind];
        size_t item = 0;
        // The 'n' texts fill items in order; an absent optional name stores null.
        for (size_t i = 0; i < st->texts.size(); ++i) {
            if (use[i] != 'n') continue;
            const SifText& t = st->texts[i];
            // A procedure looks its names up in its own scope, every other statement in the
            // enclosing one.
            StimDecl* d = t ? stim_lookup(st->kind == SIF_NODE_PROCEDURE ? inner : st->enclosing, *t,
                                          assigns(st->kind))
                            : nullptr;
            if (t && !d) return refuse("a name that is not declared: " + *t);
            st->items[item++] = d;
        }
        // A procedure skips the item, text and call checks; it is only registered.
        if (st->kind == SIF_NODE_PROCEDURE) {
            add_procedure(st);
            return true;
        }
        if (!check_items(st)) return false;
        for (size_t i = 0; i < st->texts.size(); ++i) {
            if (!check_text(st, i, use[i])) return false;
        }
        // Calls are recorded with their argument counts and matched against the defined procedures
        // only after the whole file is read.
        if (st->kind == SIF_NODE_CALL) {
            calls.emplace_back(*st->texts[0], st->values.size());
            for (const std::string& v : st->values) {
                std::string why;
                if (!stim_check_expression(v, st->enclosing, false, &why)) {
                    return refuse("an argument in error (" + why + ")");
                }
            }
        }
        return true;
    }

    // Registers a procedure (its name, its parameter count) and links the item it names.
    void add_procedure(StimStatement* st) {
        // The first procedure to name an item links it; a later one leaves an existing link as it
        // is.
        StimDecl* linked_item = st->items[0];
        if (linked_item && linked_item->procedure.empty()) linked_item->procedure = *st->texts[0];
        // The parameter count is the number of declarations in the procedure's scope, 0 when it
        // has none.
        size_t params = st->scope ? st->scope->decls.size() : 0;
        // Procedures behind the first streamed one are not registered, so checking refuses calls
        // of them as the built program, which stops there, could not find them; emplace keeps the
        // first count of a repeated name.
        if (!past_stream) defined.emplace(*st->texts[0], params);
        // While checking, the statements are freed after the check, so only the building run keeps
        // them.
        if (!checking) g.procedures.push_back(st);
    }

    // Statements are added in record order, each inserted before the ring's head.
    bool convert_list(const std::vector<SifStatement>& list, StimScope* scope, RingNode* ring, int depth) {
        for (const SifStatement& s : list) {
            StimStatement* st = convert(s, scope, depth);
            if (!st) return false;
            ring_insert_before(st, ring);
        }
        return true;
    }

    // A streamed procedure: its name and declarations, the count of its body, and (when
    // checking) the whole body read statement by statement and its linked item.
    bool streamed_procedure(StimBlock* block, StimStatement** out) {
        // While building, only the head is read and the reader stays at the start of the body for
        // stim_stream_next; while checking, the whole body and the trailing item name are read.
        SifText name;
        if (!sif_read_text(r, &name)) return false;
        if (!name) return refuse("a statement without a text it needs");
        std::vector<SifDeclaration> decls;
        if (!sif_read_declarations(r, &decls, 1)) return false;
        int count = 0;
        if (!sif_read_count(r, &count)) return false;
        StimStatement* st = mem_new<StimStatement>();
        if (!st) out_of_memory();
        st->kind = SIF_NODE_PROCEDURE;
        st->code = SIF_NODE_PROCEDURE;
        st->enclosing = block->scope;
        st->texts = {name, SifText()};
        *out = st;
        if (!make_scope(decls, block->scope, &st->scope)) return false;
        st->lists[0] = new_ring();
        StimScope* inner = st->scope ? st->scope : block->scope;
        // items[0] is still null here, so no item is linked; the trailing item text is read only
        // while checking.
        add_procedure(st);
        if (!checking) {
            // The body is left unread: stim_load_program starts stim_stream_next once the build
            // has stopped.
            g.streamed = st;
            g.stream_scope = inner;
            g.remaining = count;
            return true;
        }
        // Each body statement is converted to check it and freed at once, so checking a long body
        // keeps at most one of them.
        for (int i = 0; i < count; ++i) {
            SifStatement body;
            if (!sif_read_statement(r, &body, 1)) return false;
            StimStatement* b = convert(body, inner, 1);
            if (!b) return false;
            stim_free_statement(b);
        }
        SifText item;
        if (!sif_read_text(r, &item)) return false;
        if (item) {
            StimDecl* d = stim_lookup(inner, *item, true);
            if (!d) return refuse("a name that is not declared: " + *item);
            if (d->procedure.empty()) d->procedure = *name;
        }
        // From here on, procedures are no longer registered as defined.
        past_stream = true;
        return true;
    }

    // A block always gets a scope, an empty one when it declares nothing, so its statements and a
    // streamed body have a scope to look names up in.
    bool block(StimBlock* b) {
        SifText name;
        if (!sif_read_text(r, &name)) return false;
        b->name = name.value_or("");
        std::vector<SifDeclaration> decls;
        if (!sif_read_declarations(r, &decls, 0)) return false;
        if (!make_scope(decls, nullptr, &b->scope, true)) return false;
        if (!b->scope) {
            b->scope = mem_new<StimScope>();
            if (!b->scope) out_of_memory();
        }
        int count = 0;
        if (!sif_read_count(r, &count)) return false;
        for (int i = 0; i < count; ++i) {
            SifStatement head;
            if (!sif_read_statement_head(r, &head)) return false;
            StimStatement* st = nullptr;
            // A procedure whose line number is 0 is streamed; only the head is read first to tell
            // the two apart.
            if (head.kind == SIF_NODE_PROCEDURE && sif_statement_line(head) == 0) {
                bool ok = streamed_procedure(b, &st);
                // The statement is linked even when it failed, so freeing the block also frees it.
                if (st) ring_insert_before(st, b->statements);
                if (!ok) return false;
                // Building stops at the first streamed procedure and leaves the rest of the file
                // unread in g.stream.
                if (!checking) {
                    stopped = true;
                    return true;
                }
                continue;
            }
            SifStatement s = head;
            // SIF_NODE_PARTS gives the kind's parts in file order, one letter each; read_part
            // reads one part per letter.
            for (const char* part = SIF_NODE_PARTS[s.kind]; *part; ++part) {
                if (!read_part(*part, &s)) return false;
            }
            st = convert(s, b->scope, 0);
            if (!st) return false;
            ring_insert_before(st, b->statements);
        }
        return true;
    }

    // Any letter other than 'D', 'L' and 'V' is a text part ('S', 'N' or 'P') and appends one
    // optional text.
    bool read_part(char part, SifStatement* s) {
        switch (part) {
            case 'D':
                return sif_read_declarations(r, &s->declarations, 1);
            case 'L':
                s->lists.emplace_back();
                return sif_read_list(r, &s->lists.back(), 1);
            case 'V':
                return sif_read_value_list(r, &s->values);
            default: {
                SifText t;
                if (!sif_read_text(r, &t)) return false;
                s->texts.push_back(std::move(t));
                return true;
            }
        }
    }

    // Reads the blocks into out; in checking mode they are freed by the caller.
    bool run(std::vector<StimBlock*>* out) {
        // A marker of 0 ends the blocks; each block is added to out before it is read, so a fault
        // still leaves it for the caller to free.
        for (;;) {
            uint16_t marker;
            if (!sif_read_u16(r, &marker)) return false;
            if (marker == 0) break;
            StimBlock* b = mem_new<StimBlock>();
            if (!b) out_of_memory();
            b->statements = new_ring();
            out->push_back(b);
            if (!block(b)) return false;
            if (stopped) return true;
        }
        // Building ends here; only checking also requires the end of the file and matches the
        // calls and links against the procedures.
        if (!checking) return true;
        if (!sif_at_end(r)) return refuse("data after the end of the program");
        // A call may give fewer arguments than the procedure has parameters, but not more: with 2
        // parameters, 3 arguments are refused and 1 is accepted.
        for (const auto& [name, args] : calls) {
            auto it = defined.find(name);
            if (it == defined.end()) return refuse("a call of a procedure that is not loaded: " + name);
            if (args > it->second) return refuse("more arguments than parameters: " + name);
        }
        for (const std::string& name : linked) {
            if (!defined.count(name)) return refuse("a link to a procedure that is not loaded: " + name);
        }
        return true;
    }
};

// Frees the block's statements, its scope and the block itself.
void free_block(StimBlock* b) {
    free_list(b->statements);
    stim_free_scope(b->scope);
    mem_delete(b);
}

void free_blocks(std::vector<StimBlock*>* blocks) {
    for (StimBlock* b : *blocks) free_block(b);
    blocks->clear();
}

// The fault line is added only when the file opened and the reader recorded a fault.
void report_fault(const char* name, const SifReader& r, bool opened) {
    sim_console("\nCan't open/read from file: %s\n", name);
    if (opened && r.failed) sim_console("%s at byte %zu\n", r.reason.c_str(), r.fault_offset);
    g.error = true;
}

}  // namespace

// A failed check keeps nothing; a failed build frees all that was built.
int stim_load_program(const char* name) {
    stim_program_reset();
    g.file_name = name ? name : "";
    SifReader r;
    // The checking reader is local and is closed before the build opens the file again.
    if (!sif_reader_open(&r, g.file_name.c_str())) {
        report_fault(g.file_name.c_str(), r, false);
        return 0;
    }
    std::vector<StimBlock*> checked;
    Loader check(&r, true);
    bool ok = check.run(&checked);
    free_blocks(&checked);
    sif_reader_close(&r);
    if (!ok) {
        report_fault(g.file_name.c_str(), r, true);
        return 0;
    }
    // The building pass reads through g.stream, which stays open while a streamed body is left.
    if (!sif_reader_open(&g.stream, g.file_name.c_str())) {
        report_fault(g.file_name.c_str(), g.stream, false);
        return 0;
    }
    Loader build(&g.stream, false);
    if (!build.run(&g.blocks)) {
        report_fault(g.file_name.c_str(), g.stream, true);
        // The reset frees the partly built program, and g.error is set again after it because the
        // reset clears it.
        stim_program_reset();
        g.error = true;
        return 0;
    }
    // With no streamed procedure the whole program is built and the file is closed at once.
    if (!g.streamed) {
        sif_reader_close(&g.stream);
        return 1;
    }
    g.streaming = true;
    // Reads the streamed body up to and including its first WAIT before the run starts.
    if (!stim_stream_next()) {
        stim_program_reset();
        g.error = true;
        return 0;
    }
    return 1;
}

bool stim_program_error() { return g.error; }

const std::vector<StimBlock*>& stim_blocks() { return g.blocks; }

// The blocks' top-level statements are searched first; g.procedures also holds procedures nested
// inside other statements, including the streamed body's.
StimStatement* stim_find_procedure(const std::string& name) {
    for (StimBlock* b : g.blocks) {
        for (RingNode* n = ring_first(b->statements); n; n = ring_first(n)) {
            auto* s = static_cast<StimStatement*>(n);
            if (s->code == SIF_NODE_PROCEDURE && s->texts[0] == name) return s;
        }
    }
    for (StimStatement* s : g.procedures) {
        if (s->texts[0] == name) return s;
    }
    return nullptr;
}

bool stim_stream_pending(const StimStatement* s) {
    // False for a null statement, for a statement that was not streamed, and once the body has
    // been read in full.
    return s && s->streamed && g.streaming && g.remaining > 0;
}

bool stim_stream_next() {
    // Nothing is left to read when no procedure is streamed or the body is complete.
    if (!g.streaming || !g.streamed) return true;
    // A building Loader converts the statements; what it records about calls and links is thrown
    // away with it.
    Loader reader(&g.stream, false);
    while (g.remaining > 0) {
        SifStatement s;
        StimStatement* st = nullptr;
        // A read fault and a refused statement end the stream in the same way.
        if (sif_read_statement(&g.stream, &s, 1)) st = reader.convert(s, g.stream_scope, 1);
        if (!st) {
            report_fault(g.file_name.c_str(), g.stream, true);
            sif_reader_close(&g.stream);
            g.streaming = false;
            g.remaining = 0;
            return false;
        }
        st->streamed = 1;
        // A streamed statement is released after it has run unless it holds a procedure, which
        // must stay callable.
        st->release = stim_holds_procedure(st) ? 0 : 1;
        ring_insert_before(st, g.streamed->lists[0]);
        g.remaining -= 1;
        // Reading stops after a WAIT: a body of 5 with WAITs at statements 2 and 4 is read as 2,
        // then 2, then 1.
        if (st->kind == SIF_NODE_WAIT) break;
    }
    // The file is closed as soon as the last body statement has been read.
    if (g.remaining == 0) {
        sif_reader_close(&g.stream);
        g.streaming = false;
    }
    return true;
}

// Searches the statement's lists in depth, through every nested statement.
bool stim_holds_procedure(const StimStatement* s) {
    if (s->kind == SIF_NODE_PROCEDURE) return true;
    for (RingNode* list : s->lists) {
        if (!list) continue;
        for (RingNode* n = ring_first(list); n; n = ring_first(n)) {
            if (stim_holds_procedure(static_cast<StimStatement*>(n))) return true;
        }
    }
    return false;
}

void stim_free_statement(StimStatement* s) {
    if (!s) return;
    // A statement still linked in a ring is unlinked first, so freeing it never leaves a dangling
    // neighbour.
    if (s->next) ring_unlink(s);
    // Nested statements go through this same function, so nested procedures also leave
    // g.procedures.
    for (RingNode*& list : s->lists) free_list(list);
    stim_free_scope(s->scope);
    if (g.streamed == s) g.streamed = nullptr;
    for (auto it = g.procedures.begin(); it != g.procedures.end(); ++it) {
        if (*it == s) {
            g.procedures.erase(it);
            break;
        }
    }
    mem_delete(s);
}

// The blocks are freed before the state is replaced, so every statement, including those in
// g.procedures, is freed once.
void stim_program_reset() {
    sif_reader_close(&g.stream);
    free_blocks(&g.blocks);
    g = ProgramState{};
}
