// The word store behind board, group and working files.
//
// A WordStore holds signed 16-bit words addressed by record (1-based) and word (0-31),
// kept in memory as 32-word pages and saved to a file of 64-byte blocks:
//
//   offset 64 x (r - 1)   record r: 32 signed 16-bit little-endian words
//   after the records     4-byte little-endian count N of long texts
//   then, N times         2-byte length L (bytes with the closing NUL), then L bytes
//
// Record 1 word 1 is the record of the first element; from there word 1 of each
// element's first record links the next element; a link of 0 or less marks the end
// record, written to the file as an all-zero block after the last element. Record 2
// word 12 holds N and a save sets record 2 word 13 to 6.
//
// Text fields of n characters take ceil(n/2) words, first character in the high byte.
// A longer text takes the long form: the marker word 128, then a 32-bit handle (high
// word first) into the store's reference table. In the file the handle becomes the
// text's index in the long-text table; in memory it never is a pointer. The same table
// holds the highlight rings that tracks (words 25-26) and ground planes (words 29-30)
// refer to; those references never reach a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr int WS_RECORD_WORDS = 32;
constexpr int WS_RECORD_BYTES = 64;
// Records are linked through signed 16-bit words, so no record lies past this one.
constexpr int32_t WS_MAX_RECORD = 32767;
// The first word of a text field in the long form.
constexpr int32_t WS_LONG_MARKER = 128;
// The first element record of a new store (header records 1-11).
constexpr int32_t WS_NEW_FIRST_ELEMENT = 12;

struct StorePage {
    StorePage* prev;
    StorePage* next;
    int16_t words[WS_RECORD_WORDS];
};

// The segment numbers of a track or ground plane drawn highlighted.
struct WsHighlightRing {
    std::vector<int32_t> segments;
};

// One entry of a store's reference table.
struct WsReference {
    char* text;             // a long text (mem_alloc), or null
    WsHighlightRing* ring;  // a highlight ring (mem_new), or null
};

struct WordStore {
    int32_t value;            // the word at the current position, sign-extended
    int32_t page_index;       // 0-based current page (record - 1); -1 with no position
    int32_t word_index;       // 0-31
    int32_t last_page_index;  // -1 while empty
    std::string file_name;    // the name a save writes
    int16_t modified;         // set by every word write, cleared by a successful save
    StorePage* first_page;
    StorePage* last_page;
    StorePage* current_page;  // null: no valid position (writes are ignored)
    // Entries 1-32 are words 0-31 of one record, sign-extended; entry 0 is not used.
    int32_t record_buffer[WS_RECORD_WORDS + 1];
    int32_t buffer_record;         // the record last read into the buffer
    int32_t first_element_record;  // 12 for a new store; word 1 of record 1 at load

    // Page k holds record k + 1; positioning looks pages up here instead of walking.
    std::vector<StorePage*> pages;
    // Set once a save released the pages: positioning then fails.
    bool released;
    std::unordered_map<uint32_t, WsReference> references;

    // Kept by the board's element store (pcb/board/board.h) so that adding an element does
    // not walk the whole chain: the end record last found (0: not known) and the number of
    // erased elements (valid while erased_counted).
    mutable int32_t chain_end_hint;
    int32_t erased_count;
    bool erased_counted;
    // Changes with every word written, with a save and when the store is made; no two stores
    // share a value, so a cache of what the store holds (the editor's clearance index) knows
    // it is still true while the store and its stamp are the ones it was built from.
    uint64_t stamp;
};

// Entry k of the record buffer holds word k - 1.
inline int32_t& ws_buffer_word(WordStore* s, int word) { return s->record_buffer[word + 1]; }

// ---- Module state ----------------------------------------------------------------------

// Shows a message on the program's dialogue line; null drops messages.
using WsMessageHook = void (*)(const char* message);

enum WsOpenFailure : int {
    WS_OPEN_OK = 0,
    WS_OPEN_MISSING = 1,  // the file does not exist or cannot be read
    WS_OPEN_BAD = 2,      // the file is not a sound word store; nothing was loaded
    WS_OPEN_MEMORY = 3,   // memory ran out while loading
};

// The store does not know what its records mean. The layer that does (the board) tells it
// where the text fields of the header records and of an element's first record lie and
// which two words of an element hold a highlight-ring reference: a load turns the long
// texts of those fields from table indexes into handles and drops the highlight
// references, a save does the reverse. Without a layout no word is translated.
constexpr int WS_MAX_TEXT_FIELDS = 3;
struct WsLayout {
    // The first words of the text fields of header record 1 or 2; returns the count.
    int (*header_text_words)(int32_t record, int out[WS_MAX_TEXT_FIELDS]);
    // The first words of the text fields of an element's first record (words 0-31,
    // sign-extended or not); returns the count.
    int (*element_text_words)(const int32_t* words, int out[WS_MAX_TEXT_FIELDS]);
    // The first of the two words of the element's highlight-ring reference, or -1.
    int (*highlight_word)(const int32_t* words);
};

struct WordStoreModule {
    WsMessageHook message_hook;
    const WsLayout* layout;
    int last_open_failure;  // WsOpenFailure of the last ws_open
    std::string last_open_reason;  // why the last ws_open failed, as it was shown without the
                                   // leading line feed (empty after a good open)
    // The next reference handle. Handles are unique over all stores of the program, so
    // words copied from one store into another (group files, the board) never name a
    // text or ring of the other store; there they read as no reference.
    uint32_t next_handle;
};
WordStoreModule& ws_state();
// Clears the module state, hooks and layout included (for tests).
void ws_reset_for_tests();
// Sets the hook that shows the store's messages (null: dropped).
void ws_set_message_hook(WsMessageHook hook);
// Sets the record layout that loads and saves use (null: none). The board sets it through
// pcb_install_store_layout.
void ws_set_layout(const WsLayout* layout);
// Shows a message through the hook (formatted as printf does).
void ws_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Store life -----------------------------------------------------------------------

// An empty store that saves to file_name; first_element_record 12, no pages. The first
// positioning creates the pages it needs. Null when memory is exhausted.
WordStore* ws_new(const char* file_name);
// Gives the store a new stamp (WordStore::stamp); every word write does so.
void ws_touch(WordStore* s);

// Whether ws_open loads a file or starts an empty store.
enum WsOpenMode : int {
    WS_LOAD = 0,
    WS_NEW = 1,
};
// A store saving to save_name. With WS_LOAD and a load_name, the file is loaded:
// a missing file shows "\nCan't open file : %s" and returns null; a damaged file (first
// element record below 5 or past the file, links not rising or past the file, a long-text
// table that does not fit the bytes left or a text without its NUL, a chain that ends while
// a whole record of data follows the end record and the table) shows why and returns
// null; a good one shows " (OK)". ws_state().last_open_failure tells which, and
// last_open_reason keeps the reason for a log. The store is
// positioned at record 1 word 0 when it has pages.
WordStore* ws_open(const char* save_name, const char* load_name, WsOpenMode mode);

// The results of ws_save.
enum WsSaveResult : int {
    WS_SAVE_FAILED = 0,    // the file could not be written or the chain is broken
    WS_SAVED = 1,          // written (or no store)
    WS_NOT_MODIFIED = -1,  // nothing to write
};
// What ws_save does with the pages once the store is written.
enum WsSaveRelease : int {
    WS_KEEP_PAGES = 0,     // modified is cleared and the store stands at record 1 word 0
    WS_RELEASE_PAGES = 1,  // every page and long text is freed (the descriptor stays)
};
// Writes the store to its file: the records of the chain, an all-zero block and the
// long-text table, into a new file that then replaces the old one. After a failure the
// store and any old file are as before.
WsSaveResult ws_save(WordStore* s, WsSaveRelease release);

// Frees the store with its pages and references; sets s to null.
void ws_free(WordStore*& s);

// The working-store name: "%s%s.tmp" of the stem and the program's instance text, so
// every instance has its own. Returns buf.
char* ws_temp_file_name(char* buf, size_t cap, const char* stem, const char* instance);

// ---- Positioning and words ------------------------------------------------------------

// Positions at record + offset / 32, word offset mod 32, and returns the word there
// (also kept in value). Past the last page, zero pages are appended. A record below 1, a
// negative offset, a target past WS_MAX_RECORD or a released store logs the reason,
// leaves no valid position (writes are ignored until the next good positioning) and
// returns 0.
int32_t ws_seek(WordStore* s, int32_t record, int32_t offset);
inline int32_t Seekf(WordStore* s, int32_t record, int32_t offset) {
    return ws_seek(s, record, offset);
}
// Moves one word on (across record ends, appending a zero page past the end) and
// returns the new current word.
int32_t ws_next_word(WordStore* s);
// Writes the low 16 bits of value at the current position, sets modified, moves on.
// A null store, or one with no valid position, is left alone.
void ws_put_word(WordStore* s, int32_t value);
// Reads record |n| into the record buffer and sets buffer_record; the store then stands
// at word 0 of the next record.
void ws_read_record(WordStore* s, int32_t n);
// The 32-bit value of the two words after (record, word d), first word high.
int32_t ws_get_long(WordStore* s, int32_t record, int32_t d);
// Writes n zero words from the current position (continuation space).
void pcb_put_zero_words(WordStore* s, int32_t n);

// The word at (record, word) without moving or growing the store; 0 outside it.
int32_t ws_peek(const WordStore* s, int32_t record, int32_t word);
// The number of records held (the last page's record number).
int32_t ws_record_count(const WordStore* s);

// ---- Text fields ----------------------------------------------------------------------
// n is the field's capacity in characters. Reading copies at most cap - 1 bytes and a
// NUL into dest and returns the full length of the text.

int32_t ws_get_buffer_text(WordStore* s, char* dest, size_t cap, int entry, int n);
// Packs text into the buffer field at entry. A text longer than n takes the long form
// (reusing the field's own long text when it has one); a text that fits frees it.
void ws_set_buffer_text(WordStore* s, int entry, const char* text, int n);
void ws_put_text(WordStore* s, int32_t record, int32_t word, const char* text, int n);
// A long form without a live text reads as an empty text.
int32_t ws_get_text(WordStore* s, int32_t record, int32_t word, char* dest, size_t cap,
                    int n);
// The whole text of a field, whatever its length.
std::string ws_text_field(WordStore* s, int32_t record, int32_t word, int n);
// Writes 0 at the field's first word; a field in the long form also gets 0 in its two
// reference words, and the long text it referred to is freed.
void ws_clear_text(WordStore* s, int32_t record, int32_t word);
// Entries k, k+1, k+2 = 128, high half, low half of the handle.
void ws_buffer_set_long_ref(WordStore* s, uint32_t handle, int entry);
// The handle of a long-form buffer field (0 when the field is short).
uint32_t ws_buffer_long_ref(WordStore* s, int entry);
void ws_write_long_ref(WordStore* s, uint32_t handle, int32_t record, int32_t word);
// Sets the entry to 0; a long text it referred to is freed.
void ws_buffer_release_text(WordStore* s, int entry);

// Unpacks a short-form field from words (sign-extended or not); bytes are unsigned and
// only the marker word 128 means the long form. Returns the text length.
int32_t ws_unpack_text(const int32_t* words, int n, char* dest, size_t cap);

// ---- Reference table ------------------------------------------------------------------

// A new long text (a copy of text); 0 when memory is exhausted.
uint32_t ws_text_new(WordStore* s, const char* text);
// Replaces a long text's content; false when the handle is not a live text.
bool ws_text_set(WordStore* s, uint32_t handle, const char* text);
// The text of a handle, or null when it is not a live text.
const char* ws_text(const WordStore* s, uint32_t handle);
// A new empty highlight ring; 0 when memory is exhausted.
uint32_t ws_ring_new(WordStore* s);
// The ring of a handle, or null when it is not a live ring.
WsHighlightRing* ws_ring(const WordStore* s, uint32_t handle);
// Frees a text or ring; unknown handles are ignored. Handles are never reused, and no two
// stores share one.
void ws_reference_free(WordStore* s, uint32_t handle);
// The handle held by two words (high word first).
inline uint32_t ws_handle_of(int32_t high, int32_t low) {
    return (static_cast<uint32_t>(high & 0xFFFF) << 16) | static_cast<uint32_t>(low & 0xFFFF);
}
