// Pad geometry: pad positions of the pad-like elements and the copper side of each pad.
#include "pcb/board/pads.h"

#include "pcb/board/board.h"

namespace {

// COS and SIN hold the cosine and sine of q quarter turns for q = 0..3. Both pcb_turn_quadrant and
// flat_pack_position index them, so every index must first be masked or bounded to 0..3.
constexpr int COS[4] = {1, 0, -1, 0};
constexpr int SIN[4] = {0, 1, 0, -1};

// Reads word k as a signed 16-bit value whatever the upper bits of the 32-bit slot hold.
// Sign-extended and raw words therefore read alike: 0xFFFF and -1 both give -1.
inline int32_t w16(const int32_t* words, int k) {
    return static_cast<int16_t>(static_cast<uint16_t>(words[k] & 0xFFFF));
}

// Turns the element-relative offset by quadrant q, then adds the origin in words 12 and 13. Every
// pad layout below finishes here, so pads always turn about that origin.
void place(const int32_t* words, int32_t lx, int32_t ly, int q, int32_t* x, int32_t* y) {
    int32_t tx, ty;
    pcb_turn_quadrant(lx, ly, q, &tx, &ty);
    *x = w16(words, 12) + tx;
    *y = w16(words, 13) + ty;
}

// Pad rows of a component (and a via, a component of one pad).
void pad_row_position(const int32_t* words, int32_t i, int32_t* x, int32_t* y) {
    // Word 11 counts the pads, word 18 is the step between pads, word 19 the offset of the second
    // row, and word 25 carries the quadrant in bits 0-1 and the stagger flag in bit 2.
    const int32_t n = w16(words, 11);
    const int32_t p = w16(words, 18);
    const int32_t r = w16(words, 19);
    const int32_t flags = w16(words, 25);
    int32_t lx = 0, ly = 0;
    // A single pad, or a count of zero or less, stays at the origin. With r <= 0 all pads form one
    // row. Otherwise the first row takes the larger half: n = 7 gives h = 4.
    if (n > 1) {
        const int32_t h = r <= 0 ? n : n / 2 + n % 2;
        if (i <= h) {
            lx = (i - 1) * p;
        } else {
            // The second row is numbered back along the first.
            lx = (n - i) * p;
            // Bit 2 staggers the second row by half a step, forward for odd n and back for even n.
            // With n = 7 and p = 100, pad 5 moves from lx 200 to 250.
            if (flags & 4) lx += (n % 2 != 0) ? p / 2 : -(p / 2);
            ly = r;
        }
    }
    place(words, lx, ly, flags & 3, x, y);
}

void edge_contact_position(const int32_t* words, int32_t i, int32_t* x, int32_t* y) {
    const int32_t n = w16(words, 11);
    const int32_t p = w16(words, 9);
    // m is the same connector type that pcb_pad_side reads from word 10. In m 1, pads 2k-1 and 2k
    // share one position and lie on opposite sides. In m 2 the second half is numbered back, in m
    // 3 forward again: with n = 10, pad 7 gets h = 3 and h = 1.
    const int32_t m = w16(words, 10) / 2;
    const int32_t length = w16(words, 28);
    int32_t h = 0;
    switch (m) {
        case 0: h = i - 1; break;
        case 1: h = (i - 1) / 2; break;
        case 2: h = i <= n / 2 ? i - 1 : n - i; break;
        case 3: h = i <= n / 2 ? i - 1 : i - n / 2 - 1; break;
        default: h = 0; break;
    }
    // Every contact lies at the same distance across. For example, word 28 = 200 with p = 156
    // gives 200 - 30 - 10 = 160.
    const int32_t across = length - 30 - (p > 100 ? 10 : 0);
    place(words, h * p, across, w16(words, 25) & 3, x, y);
}

void flat_pack_position(const int32_t* words, int32_t i, int32_t* x, int32_t* y) {
    const int32_t n = w16(words, 11);
    // Bit 0 of word 10 mirrors x. Half of word 10 is the pad count a of rows 0 and 2, and rows 1
    // and 3 take half - a. With n = 20 and a = 6: rows 0-3 hold j0 1-6, 7-10, 11-16 and 17-20.
    const int32_t side_word = w16(words, 10);
    const int32_t orient = w16(words, 25);
    const int q = orient & 3;
    if (n <= 1) {
        *x = w16(words, 12);
        *y = w16(words, 13);
        return;
    }
    // Pin 1 need not be the first pad of row 0: the offset renumbers the pads.
    const int32_t offset = (orient & 0x7FFF) >> 2;
    // Bits 2-14 of word 25 rotate the numbering. With n = 20 and offset 3, pad 1 becomes j0 = 4
    // and pad 18 wraps to j0 = 1.
    const int32_t j0 = (i - 1 + offset) % n + 1;
    // With two pads the step is forced to 0, so both pads sit at the middle of their rows.
    const int32_t p = n == 2 ? 0 : w16(words, 9);
    const int32_t a = side_word / 2;
    const int32_t half = n / 2;
    int row, j, c;
    if (j0 <= a) {
        row = 0, j = j0, c = a;
    } else if (j0 <= half) {
        row = 1, j = j0 - a, c = half - a;
    } else if (j0 <= half + a) {
        row = 2, j = j0 - half, c = a;
    } else {
        row = 3, j = j0 - half - a, c = half - a;
    }
    // Centres the c pads of a row on zero. For c = 4 and p = 50, j = 1 gives -75 and j = 4 gives
    // 75.
    int32_t t = (j - 1) * p - ((c - 1) * p) / 2;
    if (row == 2 && n % 2 != 0) t -= p / 2;
    // The body box in the element's own axes.
    int32_t width = w16(words, 4) - w16(words, 2);
    int32_t depth = w16(words, 5) - w16(words, 3);
    // An odd quadrant turns the element a quarter, so the box from words 2-5 swaps width and depth
    // before the rows are laid out.
    if (q % 2 != 0) {
        int32_t swap = width;
        width = depth;
        depth = swap;
    }
    // Row 0 runs along the bottom edge left to right, row 1 up the right edge, row 2
    // along the top right to left and row 3 down the left edge.
    const int32_t u = (width / 2) * SIN[row] + t * COS[row];
    const int32_t v = -(depth / 2) * COS[row] + t * SIN[row];
    int32_t tx, ty;
    pcb_turn_quadrant(u, v, q, &tx, &ty);
    // The mirror follows the turn, so it acts on the board x axis, not the element's own axis.
    if (side_word & 1) tx = -tx;
    *x = w16(words, 12) + tx;
    *y = w16(words, 13) + ty;
}

// Copies a whole record through ws_peek, which leaves the store's position and record buffer as
// they were.
void read_words(const WordStore* s, int32_t record, int32_t* words) {
    for (int k = 0; k < WS_RECORD_WORDS; ++k) words[k] = ws_peek(s, record, k);
}

int group_pad_position(const WordStore* s, int32_t group_record, int32_t pad, int32_t* x,
                       int32_t* y) {
    // n carries the pad number into the search. The member's own type, read from its word 0, then
    // picks the layout. A member that is itself a pad group yields 0, because
    // pcb_pad_position_words handles no groups.
    int32_t member = 0, member_pad = 0, n = pad;
    if (!ws_locate_pad_record(s, group_record, &member, &member_pad, &n)) return 0;
    int32_t words[WS_RECORD_WORDS];
    read_words(s, member, words);
    return pcb_pad_position_words(words, pcb_id_type(words[0]), member_pad, x, y);
}

}  // namespace

void pcb_turn_quadrant(int32_t x, int32_t y, int q, int32_t* out_x, int32_t* out_y) {
    // Masking wraps any q into range: q = 5 acts as 1 and q = -1 as 3. For example, (10, 0) at q =
    // 1 becomes (0, 10).
    q &= 3;
    *out_x = x * COS[q] - y * SIN[q];
    *out_y = x * SIN[q] + y * COS[q];
}

int pcb_pad_position_words(const int32_t* words, int type, int32_t pad, int32_t* x, int32_t* y) {
    // Pads below 1 or above WS_MAX_RECORD are refused before any layout runs, leaving the outputs
    // untouched.
    if (pad < 1 || pad > WS_MAX_RECORD) return 0;
    switch (type) {
        case PCB_COMPONENT:
        case PCB_VIA:
            pad_row_position(words, pad, x, y);
            return 1;
        case PCB_EDGE:
            edge_contact_position(words, pad, x, y);
            return 1;
        case PCB_FLAT_PACK:
            flat_pack_position(words, pad, x, y);
            return 1;
        default:
            return 0;
    }
}

int pcb_pad_position(WordStore* s, int type, int32_t pad, int32_t* x, int32_t* y) {
    if (!s) return 0;
    if (type == PCB_PAD_GROUP) return group_pad_position(s, s->buffer_record, pad, x, y);
    // The record buffer is 1-based (ws_read_record puts word k at index k + 1), so word 0 of the
    // element sits at record_buffer[1].
    return pcb_pad_position_words(&s->record_buffer[1], type, pad, x, y);
}

int pcb_pad_position_at(const WordStore* s, int32_t record, int type, int32_t pad, int32_t* x,
                        int32_t* y) {
    // The element is read through a copy, so neither the record buffer nor the store's current
    // position changes.
    if (!s || record < 1) return 0;
    if (type == PCB_PAD_GROUP) return group_pad_position(s, record, pad, x, y);
    int32_t words[WS_RECORD_WORDS];
    read_words(s, record, words);
    return pcb_pad_position_words(words, type, pad, x, y);
}

int pcb_pad_side(const WordStore* s, int32_t record, int type, int32_t pad) {
    // A null store or an unknown record reads as 0 through ws_peek, so the result is then side 0.
    // Non-edge types ignore the pad number.
    const int32_t d = ws_peek(s, record, 10);
    if (type != PCB_EDGE) return (d & 1) ? 7 : 0;
    const int32_t n = ws_peek(s, record, 11);
    switch (d / 2) {
        case 0: return (d & 1) ? 7 : 0;
        case 1: return (pad % 2 != 0) ? 0 : 7;
        case 2:
        case 3: return pad <= n / 2 ? 0 : 7;
        default: return 0;
    }
}

int ws_locate_pad_record(const WordStore* s, int32_t group_record, int32_t* member_record,
                         int32_t* member_pad, int32_t* pad_number) {
    const int32_t target = *pad_number;
    const int32_t limit = ws_record_count(s);
    // Word 26 links the group to its first member and each member to the next. Word 6 of a member
    // holds its first pad number negated, and word 11 its count. For example, word 6 = -9 and
    // count 4 cover pads 9-12, so pad 11 becomes member pad 3. Members whose word 6 is not
    // negative are passed over.
    int32_t member = ws_peek(s, group_record, 26);
    // Each member is visited at most once even when a broken chain loops.
    for (int32_t steps = 0; target >= 1 && member > 0 && member <= limit && steps < limit; ++steps) {
        const int32_t word6 = ws_peek(s, member, 6);
        const int32_t first = -word6;
        const int32_t count = ws_peek(s, member, 11);
        if (word6 < 0 && count > 0 && target >= first && target < first + count) {
            *member_record = member;
            *member_pad = target - first + 1;
            return 1;
        }
        member = ws_peek(s, member, 26);
    }
    *pad_number = -1;
    return 0;
}
