// Flattening of the macro hierarchy: macro instances replaced by copies of their levels.
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/mem.h"
#include "pcb/netlist/dlib_internal.h"

namespace {

// A copy of a definition level for one instance (parts and signals only).
DlibLevel* copy_level(const DlibLevel* from) {
    DlibLevel* to = dlib_new_level(from->type);
    if (!to) return nullptr;
    to->version = from->version;
    to->expand = from->expand;
    to->valued = from->valued;
    std::unordered_map<const DlibPart*, DlibPart*> parts;
    for (DlibPart* p = ring_first_as<DlibPart>(from->parts); p; p = ring_first_as<DlibPart>(p)) {
        DlibPart* q = dlib_new_part(p->label, p->type);
        if (!q) continue;
        q->library_name = p->library_name;
        q->number = p->number;
        q->user_key = p->user_key;
        q->values = p->values;
        ring_insert_before(q, to->parts);
        parts[p] = q;
    }
    for (DlibSignal* s = ring_first_as<DlibSignal>(from->signals); s; s = ring_first_as<DlibSignal>(s)) {
        DlibSignal* t = dlib_new_signal(s->name);
        if (!t) continue;
        t->flags = s->flags;
        t->bit = s->bit;
        t->supply = s->supply;
        for (DlibConnection* c = ring_first_as<DlibConnection>(s->connections); c;
             c = ring_first_as<DlibConnection>(c)) {
            DlibPart* part = nullptr;
            if (c->part) {
                auto it = parts.find(c->part);
                if (it == parts.end()) continue;
                part = it->second;
            }
            DlibConnection* d = dlib_new_connection(part, c->func_part, c->pin);
            if (d) ring_insert_before(d, t->connections);
        }
        ring_insert_before(t, to->signals);
    }
    return to;
}

bool in_chain(const DlibChain* chain, const DlibComponentType* type) {
    for (; chain; chain = chain->outer)
        if (chain->type == type) return true;
    return false;
}

// Moves every connection of from to the end of into, then frees from.
void merge_into(DlibSignal* into, DlibSignal*& from) {
    if (!into || !from || into == from) return;
    ring_for_each<DlibConnection>(from->connections,
                                  [&](DlibConnection* c) { ring_insert_before(c, into->connections); });
    into->flags |= from->flags & DLIB_SIGNAL_SUPPLY;
    dlib_free_signal(from);
}

// Removes the connections to part from every signal of a level; signals left without
// connections go.
void detach_part(DlibLevel* level, const DlibPart* part) {
    ring_for_each<DlibSignal>(level->signals, [&](DlibSignal* s) {
        ring_for_each<DlibConnection>(s->connections, [&](DlibConnection* c) {
            if (c->part == part) {
                ring_unlink(c);
                mem_delete(c);
            }
        });
        if (ring_is_empty(s->connections)) dlib_free_signal(s);
    });
}

struct Expansion {
    DesignNetlist& net;
    DlibLevel* parent;
    DlibPart* instance;
    // Parent signals on each pin of the instance: (func part, pin index) -> signals.
    std::unordered_map<uint64_t, std::vector<DlibSignal*>> outer;
    // Signals merged away, and where their connections went.
    std::unordered_map<DlibSignal*, DlibSignal*> forward;
    // Supply nets of the parent by name (the first of each name).
    std::unordered_map<std::string, DlibSignal*> supplies;
};

uint64_t pin_key(int32_t func_part, int32_t pin) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(func_part)) << 32) | static_cast<uint32_t>(pin);
}

DlibSignal* resolve(Expansion& x, DlibSignal* s) {
    for (auto it = x.forward.find(s); it != x.forward.end(); it = x.forward.find(s)) s = it->second;
    return s;
}

void absorb(Expansion& x, DlibSignal* into, DlibSignal* from) {
    if (from == into) return;
    for (auto& [name, s] : x.supplies)
        if (s == from) s = into;
    x.forward[from] = into;
    merge_into(into, from);
}

// Joins one inner signal of the instance's copy with the parent (see the rules in dlib.h).
void join_signal(Expansion& x, DlibSignal* inner) {
    std::vector<DlibSignal*> targets;
    ring_for_each<DlibConnection>(inner->connections, [&](DlibConnection* c) {
        if (c->part) return;
        auto it = x.outer.find(pin_key(c->func_part, c->pin));
        if (it != x.outer.end())
            for (DlibSignal* s : it->second) {
                s = resolve(x, s);
                bool seen = false;
                for (DlibSignal* t : targets) seen = seen || t == s;
                if (!seen) targets.push_back(s);
            }
        ring_unlink(c);
        mem_delete(c);
    });

    // The name of the net: a supply among the parent's signals, else an inner supply, else
    // the parent's first signal, else the instance's own name for it.
    DlibSignal* survivor = nullptr;
    for (DlibSignal* t : targets)
        if (t->supply != ' ') {
            survivor = t;
            break;
        }
    if (!survivor && inner->supply != ' ') {
        auto it = x.supplies.find(inner->name);
        if (it != x.supplies.end()) {
            survivor = it->second;
        } else if (!targets.empty()) {
            survivor = targets.front();
            survivor->name = inner->name;
            survivor->supply = inner->supply;
            survivor->flags |= DLIB_SIGNAL_SUPPLY;
            x.supplies[inner->name] = survivor;
        }
    }
    if (!survivor && !targets.empty()) survivor = targets.front();
    if (survivor) {
        for (DlibSignal* t : targets) absorb(x, survivor, t);
        absorb(x, survivor, inner);
        return;
    }
    if (ring_is_empty(inner->connections)) {
        dlib_free_signal(inner);
        return;
    }
    if (inner->supply == ' ') inner->name = x.instance->label + ">" + inner->name;
    ring_insert_before(inner, x.parent->signals);
    if (inner->supply != ' ') x.supplies.emplace(inner->name, inner);
}

// Replaces an instance by a copy of its type's level. Returns the first part moved into
// the parent (null when none).
DlibPart* expand(DesignNetlist& net, DlibLevel* parent, DlibPart* instance) {
    DlibLevel* copy = copy_level(instance->type->definition);
    if (!copy) return nullptr;
    Expansion x{net, parent, instance, {}, {}, {}};
    for (DlibSignal* s = ring_first_as<DlibSignal>(parent->signals); s; s = ring_first_as<DlibSignal>(s)) {
        if (s->supply != ' ') x.supplies.emplace(s->name, s);
        for (DlibConnection* c = ring_first_as<DlibConnection>(s->connections); c;
             c = ring_first_as<DlibConnection>(c))
            if (c->part == instance) {
                std::vector<DlibSignal*>& list = x.outer[pin_key(c->func_part, c->pin)];
                if (list.empty() || list.back() != s) list.push_back(s);
            }
    }
    ring_for_each<DlibSignal>(copy->signals, [&](DlibSignal* s) {
        ring_unlink(s);
        join_signal(x, s);
    });
    net.chains.push_back(DlibChain{instance->type, instance->chain});
    const DlibChain* chain = &net.chains.back();
    DlibPart* first = nullptr;
    ring_for_each<DlibPart>(copy->parts, [&](DlibPart* p) {
        p->label = instance->label + ">" + p->label;
        p->chain = chain;
        ring_insert_before(p, parent->parts);
        if (!first) first = p;
    });
    dlib_free_level(copy);
    detach_part(parent, instance);
    dlib_free_part(instance);
    return first;
}

}  // namespace

void dlib_flatten(DesignNetlist& net, DlibLevel* level, DlibDecide decide, void* context) {
    if (!level) return;
    DlibPart* p = ring_first_as<DlibPart>(level->parts);
    while (p) {
        DlibPart* next = ring_first_as<DlibPart>(p);
        // Every part is offered to decide (a caller may settle its model there); only one
        // whose type has a level of its own can be expanded.
        if (!p->type || decide(context, p) != DLIB_EXPAND || !p->type->definition ||
            p->type->definition == level) {
            p = next;
            continue;
        }
        if (in_chain(p->chain, p->type)) {
            dlib_report(net, text_format("\nTVK803 Macro %s is used inside itself: %s not expanded.",
                                         p->type->name.c_str(), p->label.c_str()));
            detach_part(level, p);
            dlib_free_part(p);
            p = next;
            continue;
        }
        DlibPart* first = expand(net, level, p);
        // The instance was the last part: the walk goes on with what it brought in.
        p = next ? next : first;
    }
}
