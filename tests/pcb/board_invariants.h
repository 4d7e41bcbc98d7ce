// The rules every board must keep after any editing, checked over a whole word store: the
// layout tests run it after each scenario. Each broken rule is one line of the result, so a
// test shows every fault at once:
//
//   EXPECT_EQ(board_faults(store), std::vector<std::string>{});
//
// Rules:
// - identities: every element's type is 0-7 (or 15, erased) and its number 1-4095; no two
//   elements that are not erased share one;
// - track ends: an end naming an element (word 6 or 7 not 0) names the first record of one
//   that is not erased; with a positive identity (word 8 or 9) the identity is that element's,
//   and when it is pad-like the pad (word 12 or 13) exists and one of its connection words
//   names the track;
// - connection words: a positive word of a pad-like element names a track or ground plane; a
//   track so named has an end on this element at this pad;
// - label pairs: a labelled element's word 24, when not 0, names a text whose word 24 names
//   the element back, and a text's word 24, when not 0, names an element naming it back;
// - member chains: a pad group's members follow word 26 from its word 26, each a pad component
//   or flat pack with word 6 minus its first pad, word 7 the group's identity and word 8 its
//   record, the last with word 26 = 0; their number is the group's word 19, their pads add up
//   to its word 9 and are numbered on without gaps, and word 28 is the record behind the last
//   member; every member belongs to such a chain;
// - edge connectors: the key (word 18) and the contact opposite it (word 19, only with a key and
//   for the types 1-3) are pads of the element or 0, and their first four connection words are
//   -1; the two elements of a double-sided type 0 connector (type 0, one point and edge) lie on
//   different sides and agree in pitch, count, key and contact length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"

namespace board_check {

inline std::string at(int32_t record) { return "R" + std::to_string(record) + ": "; }

inline bool pad_like(int type) { return type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_FLAT_PACK || type == PCB_VIA; }

// The connection words of pad `pad` that lie within the element's records.
inline std::vector<int32_t> pad_words(const WordStore* s, int32_t r, int32_t pad) {
    std::vector<int32_t> words;
    int32_t first = 0;
    const int32_t count = pcb_pad_connection_words(pcb_id_type(ws_peek(s, r, 0)), ws_peek(s, r, 6), ws_peek(s, r, 11),
                                                   pad, &first);
    const int32_t span = pcb_element_records(s, r) * WS_RECORD_WORDS;
    for (int32_t i = 0; i < count && first + i < span; ++i) words.push_back(first + i);
    return words;
}

}  // namespace board_check

// Every broken rule of the board in the store, one line each; empty for a sound board.
inline std::vector<std::string> board_faults(const WordStore* s) {
    using namespace board_check;
    std::vector<std::string> faults;
    const std::vector<int32_t> starts = pcb_element_starts(s);
    auto is_start = [&](int32_t r) { return r > 0 && std::binary_search(starts.begin(), starts.end(), r); };
    auto type = [&](int32_t r) { return pcb_id_type(ws_peek(s, r, 0)); };
    auto w = [&](int32_t r, int32_t word) { return ws_peek(s, r, word); };
    auto live = [&](int32_t r) { return is_start(r) && type(r) != PCB_ERASED; };
    auto member = [&](int32_t r) { return (type(r) == PCB_COMPONENT || type(r) == PCB_FLAT_PACK) && w(r, 6) < 0; };

    std::map<int32_t, int32_t> ids;
    std::set<int32_t> chained_members;
    for (int32_t r : starts) {
        const int t = type(r);
        if (t == PCB_ERASED) continue;
        const int32_t id = w(r, 0);
        if (t > PCB_VIA || pcb_id_number(id) < 1) faults.push_back(at(r) + "identity " + std::to_string(id) + " is no element's");
        else if (!ids.emplace(id, r).second)
            faults.push_back(at(r) + "identity " + std::to_string(id) + " also at R" + std::to_string(ids[id]));

        if (t == PCB_TRACK) {
            for (int end = 0; end < 2; ++end) {
                const int32_t e = w(r, 6 + end), eid = w(r, 8 + end);
                const std::string name = at(r) + (end ? "end" : "start");
                if (e == 0) continue;
                if (!live(e)) {
                    faults.push_back(name + " names R" + std::to_string(e) + ", no element");
                    continue;
                }
                if (eid <= 0) continue;
                if (w(e, 0) != eid) {
                    faults.push_back(name + " names R" + std::to_string(e) + " with identity " + std::to_string(eid));
                    continue;
                }
                if (!pad_like(type(e))) continue;
                const int32_t pad = w(r, 12 + end);
                const std::vector<int32_t> words = pad_words(s, e, pad);
                const bool named = std::any_of(words.begin(), words.end(), [&](int32_t k) { return w(e, k) == r; });
                if (pad < 1 || pad > w(e, 11) || !named)
                    faults.push_back(name + " on R" + std::to_string(e) + " pad " + std::to_string(pad) +
                                     ", which does not name the track");
            }
        }
        if (pad_like(t)) {
            for (int32_t pad = 1; pad <= w(r, 11); ++pad) {
                for (int32_t k : pad_words(s, r, pad)) {
                    const int32_t v = w(r, k);
                    if (v <= 0) continue;
                    if (!live(v) || (type(v) != PCB_TRACK && type(v) != PCB_PLANE)) {
                        faults.push_back(at(r) + "word " + std::to_string(k) + " names R" + std::to_string(v) +
                                         ", no track or plane");
                        continue;
                    }
                    if (type(v) != PCB_TRACK) continue;
                    bool back = false;
                    for (int end = 0; end < 2; ++end) back = back || (w(v, 6 + end) == r && w(v, 12 + end) == pad);
                    if (!back)
                        faults.push_back(at(r) + "pad " + std::to_string(pad) + " names R" + std::to_string(v) +
                                         ", whose ends do not name this pad");
                }
            }
        }
        const bool labelled = (t == PCB_COMPONENT || t == PCB_EDGE || t == PCB_PAD_GROUP || t == PCB_FLAT_PACK) && !member(r);
        if (labelled && w(r, 24) != 0) {
            const int32_t l = w(r, 24);
            if (!live(l) || type(l) != PCB_TEXT || w(l, 24) != r)
                faults.push_back(at(r) + "label word names R" + std::to_string(l) + ", which does not name it back");
        }
        if (t == PCB_TEXT && w(r, 24) != 0) {
            const int32_t o = w(r, 24);
            if (!live(o) || w(o, 24) != r) faults.push_back(at(r) + "text of R" + std::to_string(o) + ", which does not name it");
        }
        if (t == PCB_EDGE) {
            const int32_t n = w(r, 11), key = w(r, 18), opposite = w(r, 19);
            if (key < 0 || key > n || opposite < 0 || opposite > n)
                faults.push_back(at(r) + "key words " + std::to_string(key) + ", " + std::to_string(opposite) +
                                 " outside 0.." + std::to_string(n));
            else if (opposite != 0 && (key == 0 || w(r, 10) / 2 == 0 || opposite == key))
                faults.push_back(at(r) + "word 19 names pad " + std::to_string(opposite) + " with key " +
                                 std::to_string(key) + " on type " + std::to_string(w(r, 10) / 2));
            for (int32_t pad : {key, opposite}) {
                if (pad < 1 || pad > n) continue;
                const std::vector<int32_t> words = pad_words(s, r, pad);
                for (size_t k = 0; k < words.size() && k < 4; ++k)
                    if (w(r, words[k]) != -1)
                        faults.push_back(at(r) + "key pad " + std::to_string(pad) + " word " + std::to_string(words[k]) +
                                         " is not -1");
            }
            // A double-sided type 0 connector is two elements at one point and edge, one per side,
            // alike in everything else.
            if (w(r, 10) / 2 == 0) {
                for (int32_t o : starts) {
                    if (o <= r || type(o) != PCB_EDGE || w(o, 10) / 2 != 0 || w(o, 12) != w(r, 12) ||
                        w(o, 13) != w(r, 13) || (w(o, 25) & 3) != (w(r, 25) & 3))
                        continue;
                    if (w(o, 10) == w(r, 10))
                        faults.push_back(at(r) + "edge connector on the same side as R" + std::to_string(o));
                    for (int k : {9, 11, 18, 28})
                        if (w(o, k) != w(r, k))
                            faults.push_back(at(r) + "partner R" + std::to_string(o) + " differs in word " +
                                             std::to_string(k));
                }
            }
        }
        if (t == PCB_PAD_GROUP) {
            int32_t count = 0, pads = 0, last = r;
            std::set<int32_t> seen;
            for (int32_t m = w(r, 26); m != 0; m = w(m, 26)) {
                if (!live(m) || !member(m) || w(m, 7) != id || w(m, 8) != r || !seen.insert(m).second) {
                    faults.push_back(at(r) + "member chain reaches R" + std::to_string(m) + ", no member of the group");
                    break;
                }
                if (-w(m, 6) != pads + 1)
                    faults.push_back(at(m) + "first pad " + std::to_string(-w(m, 6)) + ", " + std::to_string(pads + 1) +
                                     " expected");
                chained_members.insert(m);
                ++count;
                pads += w(m, 11);
                last = m;
            }
            if (count != w(r, 19))
                faults.push_back(at(r) + std::to_string(count) + " members, word 19 says " + std::to_string(w(r, 19)));
            if (pads != w(r, 9)) faults.push_back(at(r) + std::to_string(pads) + " pads, word 9 says " + std::to_string(w(r, 9)));
            const int32_t behind = last + pcb_element_records(s, last);
            if (w(r, 28) != behind)
                faults.push_back(at(r) + "word 28 is " + std::to_string(w(r, 28)) + ", the last member ends at " +
                                 std::to_string(behind));
        }
    }
    for (int32_t r : starts)
        if (type(r) != PCB_ERASED && member(r) && !chained_members.count(r))
            faults.push_back(at(r) + "member of no group's chain");
    return faults;
}
