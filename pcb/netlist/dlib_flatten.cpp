// Flattening of the macro hierarchy: macro instances replaced by copies of their levels.
//
// The walk keeps two indexes of the level being flattened, so that each expansion costs
// only the size of what it brings in: the connections of every part, and the supply nets
// by name. Every connection knows its signal, also after merges.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/mem.h"
#include "pcb/netlist/dlib_internal.h"

namespace {

struct Flattening {
    DesignNetlist& net;
    DlibLevel* level;
    std::unordered_map<const DlibPart*, std::vector<DlibConnection*>> by_part;
    std::unordered_map<std::string, DlibSignal*> supplies;   // the first of each name
    std::unordered_set<const DlibLevel*> expanded;           // definitions brought in once
};

void index_signal(Flattening& f, DlibSignal* s) {
    if (s->supply != ' ') f.supplies.emplace(s->name, s);
}

// A copy of a definition level for one instance (parts and signals only), without the
// parts that keep_part refuses and their connections; the copy's connections go into the
// index at once, since its parts join the level.
DlibLevel* copy_level(Flattening& f, const DlibLevel* from, bool first) {
    DlibLevel* to = dlib_new_level(from->type);
    if (!to) return nullptr;
    to->version = from->version;
    to->expand = from->expand;
    to->valued = from->valued;
    std::unordered_map<const DlibPart*, DlibPart*> parts;
    for (DlibPart* p = ring_first_as<DlibPart>(from->parts); p; p = ring_first_as<DlibPart>(p)) {
        if (f.net.keep_part && !f.net.keep_part(p, first)) continue;
        DlibPart* q = dlib_new_part(p->label, p->type);
        if (!q) continue;
        q->library_name = p->library_name;
        q->number = p->number;
        q->user_key = p->user_key;
        q->values = p->values;
        q->client = p->client;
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
            DlibConnection* d = dlib_add_connection(t, part, c->func_part, c->pin);
            if (d && part) f.by_part[part].push_back(d);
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

// Moves every connection of from to the end of into and frees from.
void absorb(Flattening& f, DlibSignal* into, DlibSignal* from) {
    if (!into || !from || into == from) return;
    ring_for_each<DlibConnection>(from->connections, [&](DlibConnection* c) {
        ring_insert_before(c, into->connections);
        c->signal = into;
    });
    into->flags |= from->flags & DLIB_SIGNAL_SUPPLY;
    for (auto& [name, s] : f.supplies)
        if (s == from) s = into;
    dlib_free_signal(from);
}

// Removes the connections to part from the level's signals; signals left without
// connections go.
void detach_part(Flattening& f, const DlibPart* part) {
    auto it = f.by_part.find(part);
    if (it == f.by_part.end()) return;
    for (DlibConnection* c : it->second) {
        DlibSignal* s = c->signal;
        ring_unlink(c);
        mem_delete(c);
        if (!ring_is_empty(s->connections)) continue;
        auto sup = f.supplies.find(s->name);
        if (sup != f.supplies.end() && sup->second == s) f.supplies.erase(sup);
        dlib_free_signal(s);
    }
    f.by_part.erase(it);
}

uint64_t pin_key(int32_t func_part, int32_t pin) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(func_part)) << 32) | static_cast<uint32_t>(pin);
}

// Joins one inner signal of an instance's copy with the level (see the rules in dlib.h).
// outer: the instance's connections in the level by pin.
void join_signal(Flattening& f, const DlibPart* instance,
                 const std::unordered_map<uint64_t, std::vector<DlibConnection*>>& outer, DlibSignal* inner) {
    std::vector<DlibSignal*> targets;
    ring_for_each<DlibConnection>(inner->connections, [&](DlibConnection* c) {
        if (c->part) return;
        auto it = outer.find(pin_key(c->func_part, c->pin));
        if (it != outer.end())
            for (DlibConnection* o : it->second) {
                bool seen = false;
                for (DlibSignal* t : targets) seen = seen || t == o->signal;
                if (!seen) targets.push_back(o->signal);
            }
        ring_unlink(c);
        mem_delete(c);
    });

    // The name of the net: a supply among the level's signals, else an inner supply, else
    // the level's first signal, else the instance's own name for it.
    DlibSignal* survivor = nullptr;
    for (DlibSignal* t : targets)
        if (t->supply != ' ') {
            survivor = t;
            break;
        }
    if (!survivor && inner->supply != ' ') {
        auto it = f.supplies.find(inner->name);
        if (it != f.supplies.end()) {
            survivor = it->second;
        } else if (!targets.empty()) {
            survivor = targets.front();
            survivor->name = inner->name;
            survivor->supply = inner->supply;
            survivor->flags |= DLIB_SIGNAL_SUPPLY;
            f.supplies[inner->name] = survivor;
        }
    }
    if (!survivor && !targets.empty()) survivor = targets.front();
    if (survivor) {
        for (DlibSignal* t : targets) absorb(f, survivor, t);
        absorb(f, survivor, inner);
        return;
    }
    if (ring_is_empty(inner->connections)) {
        dlib_free_signal(inner);
        return;
    }
    if (inner->supply == ' ') inner->name = instance->label + ">" + inner->name;
    ring_insert_before(inner, f.level->signals);
    index_signal(f, inner);
}

// Replaces an instance by a copy of its type's level. Returns the first part moved into
// the level (null when none).
DlibPart* expand(Flattening& f, DlibPart* instance) {
    const DlibLevel* definition = instance->type->definition;
    DlibLevel* copy = copy_level(f, definition, f.expanded.insert(definition).second);
    if (!copy) return nullptr;
    std::unordered_map<uint64_t, std::vector<DlibConnection*>> outer;
    auto mine = f.by_part.find(instance);
    if (mine != f.by_part.end())
        for (DlibConnection* c : mine->second) outer[pin_key(c->func_part, c->pin)].push_back(c);
    ring_for_each<DlibSignal>(copy->signals, [&](DlibSignal* s) {
        ring_unlink(s);
        join_signal(f, instance, outer, s);
    });
    f.net.chains.push_back(DlibChain{instance->type, instance->chain});
    const DlibChain* chain = &f.net.chains.back();
    DlibPart* first = nullptr;
    ring_for_each<DlibPart>(copy->parts, [&](DlibPart* p) {
        p->label = instance->label + ">" + p->label;
        p->chain = chain;
        ring_insert_before(p, f.level->parts);
        if (!first) first = p;
    });
    dlib_free_level(copy);
    detach_part(f, instance);
    return first;
}

}  // namespace

void dlib_flatten(DesignNetlist& net, DlibLevel* level, DlibDecide decide, void* context) {
    if (!level) return;
    Flattening f{net, level, {}, {}, {}};
    for (DlibSignal* s = ring_first_as<DlibSignal>(level->signals); s; s = ring_first_as<DlibSignal>(s)) {
        index_signal(f, s);
        for (DlibConnection* c = ring_first_as<DlibConnection>(s->connections); c;
             c = ring_first_as<DlibConnection>(c))
            if (c->part) f.by_part[c->part].push_back(c);
    }
    DlibPart* p = ring_first_as<DlibPart>(level->parts);
    while (p) {
        DlibPart* next = ring_first_as<DlibPart>(p);
        // Every part is offered to decide (a caller may settle its model there); only one
        // whose type has a level of its own can be expanded.
        if (!p->type || decide(context, p) != DLIB_EXPAND || !p->type->definition) {
            p = next;
            continue;
        }
        DlibPart* first = nullptr;
        // The level being flattened is the outermost of every chain.
        if (in_chain(p->chain, p->type) || p->type->definition == level) {
            dlib_report(net, text_format("\nTVK803 Macro %s is used inside itself: %s not expanded.",
                                         p->type->name.c_str(), p->label.c_str()));
            detach_part(f, p);
        } else {
            first = expand(f, p);
        }
        dlib_free_part(p);
        // The instance was the last part: the walk goes on with what it brought in.
        p = next ? next : first;
    }
}
