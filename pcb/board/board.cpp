// The meaning of a board's words: identities, layers, text fields, header, dates, chain.
#include "pcb/board/board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/num.h"
#include "platform/ascii.h"
#include "platform/clock.h"

// Indexed by BoardLayer; each entry fits its 4 bytes with the terminator, and "SNC" fills all
// four.
const char PCB_LAYER_NAMES[PCB_LAYER_COUNT][4] = {"C", "1", "2", "3", "4",
                                                   "5", "6", "NC", "SC", "SNC"};

namespace {
// Indexed by month - 1, and only by pcb_date_text after it has checked that the month lies in
// 1-12.
const char* const MONTH_NAMES[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Bits 8-15 of a word as 0-255 whatever its sign: 0x0E38 gives a high byte of 14 and a low byte of
// 56.
inline int32_t ubyte_high(int32_t w) { return (w >> 8) & 0xFF; }
inline int32_t ubyte_low(int32_t w) { return w & 0xFF; }
}  // namespace

// ---- Identities ---------------------------------------------------------------------------

ElementId pcb_make_id(int type, int32_t number) {
    // Type 1 with number 12 gives 4096 + 12 = 4108. Type 8 is accepted here, although
    // pcb_store_element refuses any type above PCB_VIA.
    if (type < 0 || type > PCB_OUTLINE || number < 1 || number > PCB_MAX_NUMBER) return 0;
    return type * 4096 + number;
}

char pcb_type_letter(int type) {
    return (type >= 0 && type <= PCB_OUTLINE) ? PCB_TYPE_LETTERS[type] : '?';
}

// With cap 0 nothing is written and buf comes back as given. Otherwise snprintf cuts and
// terminates the text, so an erased identity -4096 (type 15, number 0) prints as "?0".
char* pcb_id_text(char* buf, size_t cap, ElementId id) {
    if (cap == 0) return buf;
    std::snprintf(buf, cap, "%c%ld", pcb_type_letter(pcb_id_type(id)),
                  static_cast<long>(pcb_id_number(id)));
    return buf;
}

int pcb_is_pad_type(int type) {
    return (type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_FLAT_PACK ||
            type == PCB_VIA || type == PCB_ANY_PAD)
               ? 1
               : 0;
}

const char* pcb_layer_name(int layer) {
    return (layer >= 0 && layer < PCB_LAYER_COUNT) ? PCB_LAYER_NAMES[layer] : "?";
}

// Bit k of record 1 word 19 becomes flag[k]; each voltage is cut to 16 bits.
void pcb_read_voltage_table(const WordStore* s, VoltageLayerTable* t) {
    int32_t mask = ws_peek(s, 1, 19);
    for (int k = 0; k < 8; ++k) {
        t->flag[k] = static_cast<int16_t>((mask >> k) & 1);
        t->voltage[k] = static_cast<int16_t>(ws_peek(s, 1, 20 + k));
    }
}

// The mask is rebuilt from the non-zero flags; word 19 and the voltages of words 20-27 are written
// one after another from the one seek.
void pcb_write_voltage_table(WordStore* s, const VoltageLayerTable* t) {
    int32_t mask = 0;
    for (int k = 0; k < 8; ++k)
        if (t->flag[k]) mask |= 1 << k;
    ws_seek(s, 1, 19);
    ws_put_word(s, mask);
    for (int k = 0; k < 8; ++k) ws_put_word(s, t->voltage[k]);
}

// ---- Text fields ----------------------------------------------------------------------------

int pcb_element_text_fields(const int32_t* words, PcbTextField out[3]) {
    // The type in word 0 chooses the fields. The member test reads the low 16 bits as signed, so
    // 0xFFFB in word 6 counts as -5 whether sign-extended or not, and that element gets no text
    // fields.
    switch (pcb_id_type(words[0])) {
        case PCB_TEXT:
            out[0] = {28, 8};
            return 1;
        case PCB_TRACK:
        case PCB_PLANE:
            out[0] = {20, 8};
            return 1;
        case PCB_COMPONENT:
        case PCB_EDGE:
        case PCB_PAD_GROUP:
        case PCB_FLAT_PACK:
            // A member's word 6 is its first pad, negated; its words 20 and 29 are pad data.
            if (static_cast<int16_t>(words[6] & 0xFFFF) < 0) return 0;
            out[0] = {6, 6};
            out[1] = {20, 8};
            out[2] = {29, 6};
            return 3;
        default:
            return 0;
    }
}

// The reference takes this word and the next one; pcb_erase_element frees it and the store layout
// translates it.
int pcb_highlight_word(int type) {
    if (type == PCB_TRACK) return 25;
    if (type == PCB_PLANE) return 29;
    return -1;
}

namespace {

// Record 1 gives words 6 and 28, record 2 words 6 and 26; any other header record has no text
// words.
int header_text_words(int32_t record, int out[WS_MAX_TEXT_FIELDS]) {
    const PcbTextField* fields = record == 1 ? PCB_RECORD1_TEXTS : record == 2 ? PCB_RECORD2_TEXTS : nullptr;
    if (!fields) return 0;
    out[0] = fields[0].word;
    out[1] = fields[1].word;
    return 2;
}

// The same fields as pcb_element_text_fields, without their capacities, in the form the store
// layout asks for.
int element_text_words(const int32_t* words, int out[WS_MAX_TEXT_FIELDS]) {
    PcbTextField fields[3];
    int count = pcb_element_text_fields(words, fields);
    for (int i = 0; i < count; ++i) out[i] = fields[i].word;
    return count;
}

int element_highlight_word(const int32_t* words) { return pcb_highlight_word(pcb_id_type(words[0])); }

// It is a static object, so the pointer handed to ws_set_layout stays valid for the whole run.
const WsLayout BOARD_LAYOUT = {header_text_words, element_text_words, element_highlight_word};

}  // namespace

void pcb_install_store_layout() { ws_set_layout(&BOARD_LAYOUT); }

// ---- Header ---------------------------------------------------------------------------------

WorkingDefaults pcb_default_working_defaults() {
    // d{} zeroes every field, unit and connect_on_demand among them, before the non-zero defaults
    // are set.
    WorkingDefaults d{};
    d.snap = 1;
    d.grid_pitch = 100;
    d.displayed_pitch = 1;
    d.pad_hole_diameter = 39;
    d.pad_land_diameter = 56;
    d.track_width = 14;
    d.space_tolerance = 14;
    d.text_size = 117;
    d.outline_clearance = 39;
    return d;
}

// Flags 0x09 give unit 1 and snap 1; bit 5 is not read. Grid pitch is the low 16 bits
// sign-extended, the other values unsigned bytes.
void pcb_defaults_from_words(const int32_t words[5], WorkingDefaults* d) {
    int32_t flags = words[0];
    d->unit = flags & 1;
    d->elongated_pads = (flags >> 1) & 1;
    d->socket_on_dil = (flags >> 2) & 1;
    d->snap = (flags >> 3) & 1;
    d->digitise_by_default = (flags >> 4) & 1;
    d->elongated_nc_only = (flags >> 6) & 1;
    d->draw_pad1_square = (flags >> 7) & 1;
    d->space_tolerance = ubyte_high(words[1]);
    d->track_width = ubyte_low(words[1]);
    d->outline_clearance = ubyte_high(words[2]);
    d->text_size = ubyte_low(words[2]);
    d->grid_pitch = static_cast<int16_t>(words[3] & 0xFFFF);
    d->pad_hole_diameter = ubyte_high(words[4]);
    d->pad_land_diameter = ubyte_low(words[4]);
}

void pcb_defaults_to_words(const WorkingDefaults* d, int32_t words[5]) {
    // byte clamps a value to 0-255. word reads hi * 256 + lo as a signed 16-bit value: hi 200 and
    // lo 10 give 51210, stored as -14326, and ubyte_high of -14326 gives 200 back.
    auto byte = [](int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    auto word = [](int32_t hi, int32_t lo) {
        return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(hi * 256 + lo)));
    };
    words[0] = (d->unit ? 1 : 0) | (d->elongated_pads ? 2 : 0) | (d->socket_on_dil ? 4 : 0) |
               (d->snap ? 8 : 0) | (d->digitise_by_default ? 16 : 0) |
               (d->elongated_nc_only ? 64 : 0) | (d->draw_pad1_square ? 128 : 0);
    words[1] = word(byte(d->space_tolerance), byte(d->track_width));
    words[2] = word(byte(d->outline_clearance), byte(d->text_size));
    // Grid pitch is written unclamped; the reader keeps only its low 16 bits.
    words[3] = d->grid_pitch;
    words[4] = word(byte(d->pad_hole_diameter), byte(d->pad_land_diameter));
}

// Seeks once to record 1 word 14, then writes the five packed words in order as words 14-18.
void pcb_write_working_defaults(WordStore* s, const WorkingDefaults* d) {
    int32_t words[5];
    pcb_defaults_to_words(d, words);
    ws_seek(s, 1, 14);
    for (int32_t w : words) ws_put_word(s, w);
}

// The reset leaves displayed_pitch and connect_on_demand at zero, because pcb_defaults_from_words
// does not touch them.
void pcb_read_header(const WordStore* s, PcbHeader* h) {
    *h = PcbHeader{};
    h->word0 = ws_peek(s, 1, 0);
    h->first_element_record = ws_peek(s, 1, 1);
    // Masked to unsigned 16 bits, so a date with year - 1980 of 64 or more (bit 15 set) still
    // reads as positive.
    h->created = ws_peek(s, 1, 2) & 0xFFFF;
    h->revised = ws_peek(s, 1, 3) & 0xFFFF;
    h->board_width = ws_peek(s, 1, 4);
    h->board_height = ws_peek(s, 1, 5);
    h->revision = ws_peek(s, 1, 13);
    int32_t defaults[5];
    for (int k = 0; k < 5; ++k) defaults[k] = ws_peek(s, 1, 14 + k);
    pcb_defaults_from_words(defaults, &h->defaults);
    pcb_read_voltage_table(s, &h->voltages);
    h->format_width = ws_peek(s, 2, 4);
    h->format_height = ws_peek(s, 2, 5);
    h->last_outline_point = ws_peek(s, 2, 11);
    h->long_text_count = ws_peek(s, 2, 12);
    h->header_version = ws_peek(s, 2, 13);
    h->grid_origin_x = ws_peek(s, 2, 14);
    h->grid_origin_y = ws_peek(s, 2, 15);
    for (int k = 0; k < 4; ++k) h->routing_area[k] = ws_peek(s, 2, 22 + k);
}

// A group file (word 0 = 1) is refused, and so is any first element record below 5.
bool pcb_header_is_legal(const PcbHeader* h) {
    return h->word0 == 0 && h->first_element_record >= 5;
}

// A null store is ignored. Word 1 comes from the store's own first_element_record, and both dates
// are the same value, taken once.
void pcb_write_fresh_header(WordStore* s, int32_t revision) {
    if (!s) return;
    int32_t today = pcb_today_packed();
    ws_seek(s, 1, 0);
    ws_put_word(s, 0);
    ws_put_word(s, s->first_element_record);
    ws_put_word(s, today);
    ws_put_word(s, today);
    for (int w = 4; w <= 12; ++w) ws_put_word(s, 0);
    ws_put_word(s, revision);
    // Record 1 words 14-31 and record 2 words 0-15.
    pcb_put_zero_words(s, 34);
}

// ---- Dates ----------------------------------------------------------------------------------

int32_t pcb_pack_date(int year, int month, int day) {
    // 17 March 2005 packs as 25 x 512 + 3 x 32 + 17 = 12913. A year before 1980 wraps within the
    // 16 bits.
    return static_cast<int32_t>(static_cast<uint32_t>((year - 1980) * 512 + month * 32 + day) & 0xFFFF);
}

int32_t pcb_today_packed() {
    PlatDateTime now = plat_now();
    return pcb_pack_date(now.year, now.month, now.day);
}

// 12913 unpacks as 12913 >> 9 = 25 (year 2005), (12913 >> 5) & 15 = 3, and 12913 & 31 = 17.
void pcb_unpack_date(int32_t packed, int* year, int* month, int* day) {
    uint32_t w = static_cast<uint32_t>(packed) & 0xFFFF;
    *year = static_cast<int>(w >> 9) + 1980;
    *month = static_cast<int>((w >> 5) & 15);
    *day = static_cast<int>(w & 31);
}

char* pcb_date_text(char* buf, size_t cap, int32_t packed) {
    if (cap == 0) return buf;
    buf[0] = '\0';
    uint32_t w = static_cast<uint32_t>(packed) & 0xFFFF;
    // A word of 32 or less counts as no date and leaves buf as the empty text.
    if (w <= 32) return buf;
    int year, month, day;
    pcb_unpack_date(static_cast<int32_t>(w), &year, &month, &day);
    // A damaged word can carry month 0 or 13-15; the text then stays empty rather than indexing
    // past MONTH_NAMES.
    if (month < 1 || month > 12) return buf;
    // Two digits of the year: 2005 prints as 05, not as 105.
    std::snprintf(buf, cap, "%02ld-%s-%02ld", static_cast<long>(day), MONTH_NAMES[month - 1],
                  static_cast<long>(year % 100));
    return buf;
}

// ---- Board drawing --------------------------------------------------------------------------

void pcb_read_board_drawing(const WordStore* s, PcbBoardDrawing* d) {
    // A first element record of exactly 5 selects the old pair layout.
    pcb_read_board_drawing_layout(s, d, ws_peek(s, 1, 1) == 5);
}

void pcb_read_board_drawing_layout(const WordStore* s, PcbBoardDrawing* d, bool old_layout) {
    *d = PcbBoardDrawing{};
    int32_t first = ws_peek(s, 1, 1);
    // Below 4 there is no drawing room at all, so the drawing stays empty.
    if (first < 4) return;
    d->old_layout = old_layout;
    // The header's drawing runs from record 3 word 0 up to the first element.
    const int32_t room = (first - 3) * WS_RECORD_WORDS;
    auto word = [&](int32_t i) { return ws_peek(s, 3, i); };
    if (d->old_layout) {
        // The low byte of record 2 word 11 plus one gives the point count, e.g. 9 gives 10 points,
        // 20 words; it is capped at the pairs that fit in room.
        int32_t count = (ws_peek(s, 2, 11) & 0xFF) + 1;
        if (count > room / 2) count = room / 2;
        PcbPolyline line;
        for (int32_t i = 0; i < count; ++i) line.push_back({word(2 * i), word(2 * i + 1)});
        d->outline.push_back(line);
        return;
    }
    // The index i runs on across the three groups, so each group begins after the previous group's
    // closing 0 word.
    std::vector<PcbPolyline>* groups[3] = {&d->outline, &d->inner_artwork, &d->reference_marks};
    int32_t i = 0;
    for (auto* group : groups) {
        for (;;) {
            // Running out of room mid-group keeps the polylines read so far and leaves the later
            // groups empty.
            if (i >= room) return;
            int32_t count = word(i++);
            if (count == 0) break;
            if (count < 0) count = -count;
            // A polyline whose pairs would cross the header's end is dropped, and reading stops
            // there.
            if (i + 2 * count > room) return;
            PcbPolyline line;
            for (int32_t k = 0; k < count; ++k, i += 2) line.push_back({word(i), word(i + 1)});
            group->push_back(line);
        }
    }
}

// ---- The element chain ----------------------------------------------------------------------

namespace {
// An element is a record of the store whose link rises; the end record's does not.
bool is_element(const WordStore* s, int32_t record) {
    // Requiring the link to rise is what makes every walk along the chain end; the end record's
    // link of 0 fails the test.
    return record > 1 && record <= ws_record_count(s) && ws_peek(s, record, 1) > record;
}
}  // namespace

int32_t pcb_first_element(const WordStore* s) {
    int32_t first = ws_peek(s, 1, 1);
    return is_element(s, first) ? first : 0;
}

int32_t pcb_next_element(const WordStore* s, int32_t record) {
    if (!is_element(s, record)) return 0;
    int32_t link = ws_peek(s, record, 1);
    return is_element(s, link) ? link : 0;
}

// Record 1 word 1 of 1 or less means there is no chain at all, so 0 is returned.
int32_t pcb_end_record(const WordStore* s) {
    int32_t r = ws_peek(s, 1, 1);
    if (r <= 1) return 0;
    const int32_t hint = s->chain_end_hint;
    // The cached end is taken only while it is in the store, not before the first element and not
    // an element; otherwise the rising links are walked again.
    if (hint >= r && hint <= ws_record_count(s) && !is_element(s, hint)) return hint;
    while (is_element(s, r)) r = ws_peek(s, r, 1);
    // A reading walk remembers what it found: the hint is a cache, not board data.
    s->chain_end_hint = r;
    return r;
}

void pcb_forget_chain_end(WordStore* s) {
    if (!s) return;
    s->chain_end_hint = 0;
    s->erased_counted = false;
}

int pcb_room_at_end(const WordStore* s, int32_t records) {
    int32_t end = pcb_end_record(s);
    // Summed in 64 bits so that a huge request cannot wrap. With the end record at 32000, 800 more
    // records exceed WS_MAX_RECORD and are refused.
    return (end >= 1 && records >= 0 && static_cast<int64_t>(end) + records <= WS_MAX_RECORD) ? 1 : 0;
}

int32_t pcb_element_records(const WordStore* s, int32_t record) {
    int32_t link = ws_peek(s, record, 1);
    // The end record's link of 0 does not rise, which gives 0.
    return link > record ? link - record : 0;
}

namespace {
// Calls fn(record, word 0) for every element of the chain (the end record excluded).
template <class Fn>
void for_each_element(const WordStore* s, Fn fn) {
    for (int32_t r = pcb_first_element(s); r > 0;) {
        int32_t link = ws_peek(s, r, 1);
        // A link that does not rise ends the walk, as at the end record.
        if (link <= r) break;
        fn(r, ws_peek(s, r, 0));
        r = link;
    }
}
}  // namespace

int32_t pcb_highest_number(const WordStore* s, int type) {
    int32_t highest = 0;
    // Erased elements have type 15 and never match a type from 0-8.
    for_each_element(s, [&](int32_t, int32_t id) {
        if (pcb_id_type(id) == type && pcb_id_number(id) > highest) highest = pcb_id_number(id);
    });
    return highest;
}

// Types above PCB_VIA are refused. highest is the caller's counter: a negative value is first
// taken as 0, and from highest 12 a track gets 4096 + 13.
ElementId pcb_new_element_id(const WordStore* s, int type, int32_t* highest) {
    if (type < 0 || type > PCB_VIA) return 0;
    if (*highest < 0) *highest = 0;
    if (*highest < PCB_MAX_NUMBER) {
        ++*highest;
        return pcb_make_id(type, *highest);
    }
    // Every number up to 4095 has been handed out once: take one that is free again.
    std::vector<bool> used(PCB_MAX_NUMBER + 1, false);
    for_each_element(s, [&](int32_t, int32_t id) {
        if (pcb_id_type(id) == type) used[static_cast<size_t>(pcb_id_number(id))] = true;
    });
    for (int32_t n = 1; n <= PCB_MAX_NUMBER; ++n)
        if (!used[static_cast<size_t>(n)]) return pcb_make_id(type, n);
    ws_message("\nBoard full: no %c number left.", pcb_type_letter(type));
    return 0;
}

int32_t pcb_store_element(WordStore* s, int32_t size_words, PcbStorePlace place, const char* text,
                          const int32_t* continuation, int32_t continuation_count) {
    if (!s) return 0;
    // Buffer entry 1 holds the identity and entries 3 onwards hold words 2 onwards; entry 2 (the
    // link) is never copied.
    int32_t id = s->record_buffer[1];
    int type = pcb_id_type(id);
    // This also refuses erased type 15 and a number of 0.
    if (type > PCB_VIA || pcb_id_number(id) < 1) {
        ws_message("\nIllegal element identity.");
        return 0;
    }
    // Counted wide: a size near the top of the range must come out as "too big", not wrap.
    const int64_t wide = size_words <= WS_RECORD_WORDS
                             ? 1
                             : (static_cast<int64_t>(size_words) + WS_RECORD_WORDS - 1) / WS_RECORD_WORDS;
    const int32_t records = wide > WS_MAX_RECORD ? WS_MAX_RECORD : static_cast<int32_t>(wide);
    int32_t record = 0;
    // Erased elements are looked for only while the board may hold one.
    if (place == PCB_STORE_REUSE && !(s->erased_counted && s->erased_count == 0)) {
        int32_t erased = 0;
        for_each_element(s, [&](int32_t r, int32_t word0) {
            if (pcb_id_type(word0) != PCB_ERASED) return;
            ++erased;
            // The first erased element of exactly the needed record count is taken; the count
            // stored below leaves out that reused one.
            if (record == 0 && pcb_element_records(s, r) == records) record = r;
        });
        s->erased_count = record ? erased - 1 : erased;
        s->erased_counted = true;
    }
    // Appending turns the old end record into the element: its link becomes record + records. The
    // new end record is zeroed, so its link 0 makes it a non-element, and the cache is set to it.
    if (record == 0) {
        if (!pcb_room_at_end(s, records)) {
            ws_message("\nBoard full.");
            return 0;
        }
        record = pcb_end_record(s);
        ws_seek(s, record, 1);
        ws_put_word(s, record + records);
        ws_seek(s, record + records, 0);
        pcb_put_zero_words(s, WS_RECORD_WORDS);
        s->chain_end_hint = record + records;
    }
    ws_seek(s, record, 0);
    ws_put_word(s, id);
    ws_seek(s, record, 2);
    // Words 2 onwards of the first record come from the buffer; word 1 is skipped, so the chain
    // link written above or found in reuse stays.
    for (int w = 2; w < WS_RECORD_WORDS; ++w) ws_put_word(s, s->record_buffer[w + 1]);
    if (text) {
        // The text gets its own field; a long text the buffer held stays with its owner.
        ws_seek(s, record, 28);
        pcb_put_zero_words(s, 4);
        ws_put_text(s, record, 28, text, 8);
    }
    // The continuation words start at word WS_RECORD_WORDS; any word beyond continuation_count is
    // written as 0.
    int32_t rest = (records - 1) * WS_RECORD_WORDS;
    if (rest > 0) {
        ws_seek(s, record, WS_RECORD_WORDS);
        for (int32_t i = 0; i < rest; ++i)
            ws_put_word(s, (continuation && i < continuation_count) ? continuation[i] : 0);
    }
    // Reading back leaves the buffer holding the element as stored, its long-text form included.
    ws_read_record(s, record);
    return record;
}

// Long texts are found by WS_LONG_MARKER in the low 16 bits of a field's first word; the chain
// link in word 1 is left untouched, so the records stay in the chain.
void pcb_erase_element(WordStore* s, int32_t record) {
    if (!s || record < 1) return;
    int32_t words[WS_RECORD_WORDS];
    for (int k = 0; k < WS_RECORD_WORDS; ++k) words[k] = ws_peek(s, record, k);
    PcbTextField fields[3];
    int count = pcb_element_text_fields(words, fields);
    for (int i = 0; i < count; ++i)
        if ((words[fields[i].word] & 0xFFFF) == WS_LONG_MARKER) ws_clear_text(s, record, fields[i].word);
    int hw = pcb_highlight_word(pcb_id_type(words[0]));
    // The reference is freed when either word is non-zero, and both words are then zeroed so that
    // a second erase frees nothing.
    if (hw >= 0 && (words[hw] != 0 || words[hw + 1] != 0)) {
        ws_reference_free(s, ws_handle_of(words[hw], words[hw + 1]));
        ws_seek(s, record, hw);
        ws_put_word(s, 0);
        ws_put_word(s, 0);
    }
    ws_seek(s, record, 0);
    // The count grows only while it is valid and the element was not already erased, which keeps
    // it equal to what a fresh scan in pcb_store_element would find.
    if (pcb_id_type(words[0]) != PCB_ERASED && s->erased_counted) ++s->erased_count;
    ws_put_word(s, PCB_ERASED_ID);
}

// ---- Pad connection words ---------------------------------------------------------------------

int32_t pcb_pad_connection_words(int type, int32_t word6, int32_t word11, int32_t pad,
                                 int32_t* first_word) {
    // Via pad 3 starts at 28 + 8 = 36 with 4 words; a one-pad component (word 11 = 1), pad 1,
    // starts at 32 with 32 words. A pad below 1 is taken as 1.
    bool member = static_cast<int16_t>(word6 & 0xFFFF) < 0;
    bool short_form = type == PCB_VIA || member;
    int32_t p = pad < 1 ? 1 : pad;
    *first_word = (short_form ? 28 : 32) + 4 * (p - 1);
    return (!short_form && word11 == 1) ? 32 : 4;
}

// ---- Group chains (word 26) ----------------------------------------------------------------

int pcb_has_group_link(const int32_t* words) {
    const int type = pcb_id_type(words[0]);
    if (type == PCB_PAD_GROUP || type == PCB_PLANE) return 1;
    const int32_t word6 = static_cast<int16_t>(words[6] & 0xFFFF);
    // Components and flat packs carry the link only as pad-group members, that is with word 6
    // negative.
    return (type == PCB_COMPONENT || type == PCB_FLAT_PACK) && word6 < 0 ? 1 : 0;
}

std::vector<int32_t> pcb_element_starts(const WordStore* s) {
    std::vector<int32_t> starts;
    for_each_element(s, [&](int32_t r, int32_t) { starts.push_back(r); });
    return starts;
}

// Starts come out ascending because the links rise, which binary_search in pcb_group_walk_next
// needs.
void pcb_group_walk_begin(PcbGroupWalk* walk, const WordStore* s, int32_t record) {
    walk->store = s;
    walk->starts = pcb_element_starts(s);
    walk->visited.assign(1, record);
}

void pcb_group_walk_restart(PcbGroupWalk* walk, int32_t record) { walk->visited.assign(1, record); }

int32_t pcb_group_walk_next(PcbGroupWalk* walk, int32_t record) {
    const WordStore* s = walk->store;
    int32_t words[WS_RECORD_WORDS];
    for (int k = 0; k < WS_RECORD_WORDS; ++k) words[k] = ws_peek(s, record, k);
    if (!pcb_has_group_link(words)) return 0;
    const int32_t next = words[26];
    // The link must be the first record of a chain element; visited is searched linearly, so a
    // cycle ends at the first repeat.
    if (next <= 0 || !std::binary_search(walk->starts.begin(), walk->starts.end(), next)) return 0;
    if (std::find(walk->visited.begin(), walk->visited.end(), next) != walk->visited.end()) return 0;
    walk->visited.push_back(next);
    return next;
}

// For width 100, q = round(3.45) = 3 and r = round(100 / 6) = 17, giving 768 + 17 = 785.
int32_t pcb_width_code(int32_t width) {
    const int32_t q = num_round_to_long(width / 29.0);
    const int32_t r = q == 0 ? num_round_to_long(width / 2.0) : num_round_to_long(width / (2.0 * q));
    return 256 * q + r;
}

namespace {

// The supply a label spells, as "<N>V", or "" when it spells none.
std::string supply_of(const char* label) {
    // After upper-casing, "p12v" gives "12V": one optional leading '+' or 'P', at least one digit,
    // then a final 'V'. "+05V" gives "05V", which does not equal "5V", and "PV" gives "".
    const std::string t = ascii_upper_copy(label);
    if (t == "VCC") return "5V";
    if (t == "GND") return "0V";
    size_t i = (!t.empty() && (t[0] == '+' || t[0] == 'P')) ? 1 : 0;
    const size_t digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == digits || i + 1 != t.size() || t[i] != 'V') return "";
    return t.substr(digits);
}

}  // namespace

// Null is taken as empty, and the exact comparison keeps case. Otherwise both must spell one
// non-empty supply, so "VCC" and "+5V" match through "5V".
int pcb_net_labels_match(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    if (std::strcmp(a, b) == 0) return 1;
    const std::string sa = supply_of(a);
    return !sa.empty() && sa == supply_of(b) ? 1 : 0;
}
