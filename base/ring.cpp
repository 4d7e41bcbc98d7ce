// Ring lists: circular doubly linked lists with a head node.
#include "base/ring.h"

#include "base/mem.h"

namespace {

// Both links must be set for a node to count as linked, so a node with one null link is treated as
// unlinked everywhere.
bool linked(const RingNode* n) { return n && n->next && n->prev; }

// Splices node between target->prev and target; node->prev is saved first, so the old predecessor
// is still reachable after target->prev is overwritten.
void link_before(RingNode* node, RingNode* target) {
    node->prev = target->prev;
    node->next = target;
    target->prev = node;
    node->prev->next = node;
}

}  // namespace

RingNode* ring_new() {
    RingNode* head = static_cast<RingNode*>(mem_alloc(sizeof(RingNode)));
    if (!head) return nullptr;
    head->next = head;
    head->prev = head;
    head->head = 1;
    return head;
}

RingNode* ring_insert_before(RingNode* node, RingNode* target) {
    if (!node || node == target) return node;
    if (!linked(target)) return nullptr;
    // Unlinking first lets a node move within its own ring or from another one; an unlinked node
    // passes through ring_unlink untouched.
    ring_unlink(node);
    link_before(node, target);
    return node;
}

RingNode* ring_insert_before_checked(RingNode* node, RingNode* target) {
    if (!node || !linked(target) || node == target) return nullptr;
    return ring_insert_before(node, target);
}

int ring_insert_after(RingNode* node, RingNode* target) {
    if (!node || !linked(target) || node == target) return 0;
    ring_unlink(node);
    // Node's own links are set first, and target->next is read before the last line overwrites it.
    node->next = target->next;
    node->prev = target;
    target->next->prev = node;
    target->next = node;
    return 1;
}

void ring_unlink(RingNode* node) {
    if (!linked(node)) return;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

void ring_clear(RingNode* head, RingClear what) {
    if (!linked(head)) return;
    // Each pass unlinks the current first node, so the loop ends when the head links to itself
    // again; with RING_DISPOSE a node is freed only after it is unlinked.
    while (head->next != head) {
        RingNode* n = head->next;
        ring_unlink(n);
        if (what == RING_DISPOSE) mem_dispose(n);
    }
}

RingNode* ring_first(RingNode* node) {
    // Stopping at a node with the head flag ends a walk behind the last element, which
    // ring_for_each relies on.
    if (!node || !node->next || node->next->head) return nullptr;
    return node->next;
}

RingNode* ring_last(RingNode* node) {
    if (!node || !node->prev || node->prev->head) return nullptr;
    return node->prev;
}

RingNode* ring_next(RingNode* node) {
    // Unlike ring_first, this returns the head when it is the neighbour, so a walk with it keeps
    // going round the ring.
    if (!node || node->next == node) return nullptr;
    return node->next;
}

RingNode* ring_prev(RingNode* node) {
    if (!node || node->prev == node) return nullptr;
    return node->prev;
}

int ring_count(RingNode* head) {
    if (!linked(head)) return 0;
    int n = 0;
    for (RingNode* p = head->next; p != head; p = p->next) ++n;
    return n;
}

// Only the prev link is tested; a null head counts as empty.
bool ring_is_empty(RingNode* head) { return !head || head->prev == head; }
