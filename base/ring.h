// Ring lists: circular doubly linked lists with a head node.
//
// A listed record begins with RingNode (derive from it), so a record is its own list node.
// A head has its head flag set and links to itself when the ring is empty; an unlinked
// record has both links null.
#pragma once

#include <cstdint>

struct RingNode {
    RingNode* next;
    RingNode* prev;
    uint8_t head;
};

// A new empty head (from mem_alloc), or null when memory is exhausted.
RingNode* ring_new();
// Links node in front of target (in front of the head = at the end), unlinking it first
// when it is linked elsewhere. Returns node (null, changing nothing, when target is not
// linked).
RingNode* ring_insert_before(RingNode* node, RingNode* target);
// As ring_insert_before, but does nothing and returns null when target is not linked.
RingNode* ring_insert_before_checked(RingNode* node, RingNode* target);
// Links node behind target (behind the head = first). Returns 0 and does nothing when
// target is not linked, nonzero on success.
int ring_insert_after(RingNode* node, RingNode* target);
// Removes a node from its ring and nulls its links; an unlinked node is left alone.
void ring_unlink(RingNode* node);
// What ring_clear does with the nodes it unlinks.
enum RingClear : int {
    RING_UNLINK_ONLY = 0,
    RING_DISPOSE = 1,   // each node is freed through mem_dispose
};
// Unlinks every node of the ring. The head stays.
void ring_clear(RingNode* head, RingClear what);
// The node behind node, or null when that is a head or the link is null: given a head,
// the first element (null for an empty ring); given an element, the next one (null
// behind the last).
RingNode* ring_first(RingNode* node);
// The node in front of node, or null when that is a head or a link is null (given a head:
// the last element).
RingNode* ring_last(RingNode* node);
// The neighbour, or null when the node links to itself (an empty head).
RingNode* ring_next(RingNode* node);
RingNode* ring_prev(RingNode* node);
int ring_count(RingNode* head);
bool ring_is_empty(RingNode* head);

// Typed walking over records derived from RingNode.
template <class T>
inline T* ring_first_as(RingNode* node) { return static_cast<T*>(ring_first(node)); }
template <class T>
inline T* ring_last_as(RingNode* node) { return static_cast<T*>(ring_last(node)); }

// Calls f for every record of a ring (a null head is an empty ring), taking the next record
// before the call so that f may unlink or free the current one.
template <class T, class F>
inline void ring_for_each(RingNode* head, F f) {
    if (!head) return;
    RingNode* n = ring_first(head);
    while (n) {
        RingNode* next = ring_first(n);
        f(static_cast<T*>(n));
        n = next;
    }
}
