// The word store: pages of 16-bit words, positioning, text fields, loading and saving.
#include "pcb/board/wordstore.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/elog.h"
#include "base/endian.h"
#include "base/mem.h"
#include "platform/files.h"

namespace {

// Module state shared by every store: layout, message hook, handle counter and the last open
// result. Handles therefore stay distinct across stores until ws_reset_for_tests.
WordStoreModule g_module{};

// A board holds at most 32767 records of 64 bytes; its long texts come on top. Anything
// far larger is not a board file, and reading it whole would only waste memory.
constexpr long long MAX_FILE_BYTES = 64LL * 1024 * 1024;

inline int32_t sign_extend(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

inline int16_t to_word(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// Characters pack two per word, so n = 5 needs 3 words. A count of zero or less gives 0 words,
// which every text caller refuses.
inline int field_words(int n) { return n <= 0 ? 0 : (n + 1) / 2; }

// With current_page null, ws_next_word and ws_put_word do nothing until the next successful
// ws_seek.
void lose_position(WordStore* s) {
    s->current_page = nullptr;
    s->page_index = -1;
    s->word_index = -1;
    s->value = 0;
}

// Pages are kept both in a vector indexed by record - 1 and as a doubly linked list.
// last_page_index stays the vector size - 1. A failed allocation changes nothing.
bool append_page(WordStore* s) {
    StorePage* page = mem_new<StorePage>();
    if (!page) return false;
    page->prev = s->last_page;
    page->next = nullptr;
    if (s->last_page) {
        s->last_page->next = page;
    } else {
        s->first_page = page;
    }
    s->last_page = page;
    s->pages.push_back(page);
    s->last_page_index = static_cast<int32_t>(s->pages.size()) - 1;
    return true;
}

// Grows the store until page index exists. If allocation fails midway, the pages already added
// stay.
bool ensure_page(WordStore* s, int32_t index) {
    while (s->last_page_index < index) {
        if (!append_page(s)) return false;
    }
    return true;
}

void free_pages(WordStore* s) {
    for (StorePage* page : s->pages) mem_delete(page);
    s->pages.clear();
    s->first_page = s->last_page = nullptr;
    s->last_page_index = -1;
    lose_position(s);
}

void free_references(WordStore* s) {
    for (auto& entry : s->references) {
        if (entry.second.text) mem_dispose(entry.second.text);
        if (entry.second.ring) mem_delete(entry.second.ring);
    }
    s->references.clear();
}

// Record r lives in pages[r - 1]. Unlike ws_seek this never grows the store: records past the end
// give null.
int16_t* page_words(const WordStore* s, int32_t record) {
    if (record < 1 || record - 1 > s->last_page_index) return nullptr;
    return s->pages[static_cast<size_t>(record - 1)]->words;
}

// Packs a short-form text of at most n characters into nw words (sign-extended).
void pack_short(int32_t* f, int nw, const char* text, size_t len) {
    // The even character goes in the high byte: text abc in two words gives (a << 8 | b) and (c <<
    // 8). Words past the text stay zero, so the text ends at the first zero byte.
    for (int i = 0; i < nw; ++i) {
        size_t a = static_cast<size_t>(2 * i);
        uint32_t hi = a < len ? static_cast<unsigned char>(text[a]) : 0u;
        uint32_t lo = a + 1 < len ? static_cast<unsigned char>(text[a + 1]) : 0u;
        f[i] = sign_extend(static_cast<int32_t>((hi << 8) | lo));
    }
}

// The text-field update shared by the buffer and the store: f holds the field's nw words.
void set_field(WordStore* s, int32_t* f, int nw, const char* text, int n) {
    // A text longer than n goes to long form if the field has three words. It reuses the old
    // handle through ws_text_set, or else takes a new one. If neither works, or the text fits, any
    // old long text is freed and at most n characters are packed.
    if (!text) text = "";
    size_t len = std::strlen(text);
    // Only a field of three words or more can hold the long form; in a shorter one the
    // words after it belong to something else.
    uint32_t old =
        (nw >= 3 && (f[0] & 0xFFFF) == WS_LONG_MARKER) ? ws_handle_of(f[1], f[2]) : 0;
    if (len > static_cast<size_t>(n) && nw >= 3) {
        uint32_t h = 0;
        if (old && ws_text_set(s, old, text)) {
            h = old;
        } else {
            h = ws_text_new(s, text);
        }
        if (h) {
            f[0] = WS_LONG_MARKER;
            f[1] = sign_extend(static_cast<int32_t>(h >> 16));
            f[2] = sign_extend(static_cast<int32_t>(h & 0xFFFF));
            for (int i = 3; i < nw; ++i) f[i] = 0;
            return;
        }
        // No memory for the long text: keep what fits.
    }
    if (old) ws_reference_free(s, old);
    pack_short(f, nw, text, len < static_cast<size_t>(n) ? len : static_cast<size_t>(n));
}

int32_t read_field(const WordStore* s, const int32_t* f, int n, char* dest, size_t cap) {
    // The long form counts only when field_words(n) >= 3, the same test set_field applies. The
    // full text length is returned even when cap cuts the copy, so callers can size a buffer from
    // it.
    if ((f[0] & 0xFFFF) == WS_LONG_MARKER && field_words(n) >= 3) {
        const char* text = ws_text(s, ws_handle_of(f[1], f[2]));
        if (!text) text = "";
        size_t len = std::strlen(text);
        if (cap > 0) {
            size_t k = len < cap - 1 ? len : cap - 1;
            std::memcpy(dest, text, k);
            dest[k] = '\0';
        }
        return static_cast<int32_t>(len);
    }
    return ws_unpack_text(f, n, dest, cap);
}

// ---- Loading ---------------------------------------------------------------------------

bool read_whole_file(const char* name, std::vector<unsigned char>* bytes, bool* too_large) {
    *too_large = false;
    // Reads in 64 KiB chunks. Passing MAX_FILE_BYTES stops reading with too_large set but still
    // returns true, so callers must test too_large apart from the result. Only a read error
    // returns false.
    int handle = plat_open(name, PLAT_READ);
    if (handle < 0) return false;
    unsigned char chunk[65536];
    bool ok = true;
    for (;;) {
        long got = plat_read(handle, chunk, sizeof chunk);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        bytes->insert(bytes->end(), chunk, chunk + got);
        if (static_cast<long long>(bytes->size()) > MAX_FILE_BYTES) {
            *too_large = true;
            break;
        }
    }
    plat_close(handle);
    return ok;
}

// Replaces the table indexes of the long-form fields at word w of a loaded record by
// handles; an index the table does not have empties the field.
bool resolve_field(WordStore* s, int16_t* words, int w, const std::vector<std::string>& table,
                   bool have_table) {
    // In the file, word w + 1 holds an index into the long-text table. Only a failed ws_text_new
    // returns false; a bad index simply empties the field.
    if ((words[w] & 0xFFFF) != WS_LONG_MARKER) return true;
    int32_t index = words[w + 1];
    if (!have_table || index < 0 || static_cast<size_t>(index) >= table.size()) {
        words[w] = 0;
        return true;
    }
    uint32_t h = ws_text_new(s, table[static_cast<size_t>(index)].c_str());
    if (!h) return false;
    words[w + 1] = to_word(static_cast<int32_t>(h >> 16));
    words[w + 2] = to_word(static_cast<int32_t>(h & 0xFFFF));
    return true;
}

// Reads the long-text table at *pos (count, then length and bytes of each text) and moves
// *pos behind it. False, with the reason in why, when it does not fit the bytes.
bool read_text_table(const std::vector<unsigned char>& bytes, size_t* at, std::vector<std::string>* table,
                     char* why, size_t why_cap) {
    const size_t size = bytes.size();
    size_t pos = *at;
    // Each entry is a 16-bit length that counts a trailing zero, then the bytes. *at moves only on
    // success.
    if (size - pos < 4) {
        std::snprintf(why, why_cap, "long-text table cut short");
        return false;
    }
    int32_t n = static_cast<int32_t>(le_get32(bytes.data() + pos));
    pos += 4;
    // Every entry needs at least its two length bytes. A count above half the remaining bytes
    // therefore cannot fit, and is refused before reserve sizes the table.
    if (n < 0 || static_cast<unsigned long long>(n) * 2 > size - pos) {
        std::snprintf(why, why_cap, "long-text count %d does not fit the file", n);
        return false;
    }
    table->reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        if (size - pos < 2) {
            std::snprintf(why, why_cap, "long text %d does not fit the file", k);
            return false;
        }
        // The length is read signed, so values of 32768 and up turn negative and are refused. The
        // text is cut at its first zero byte.
        int32_t len = static_cast<int16_t>(le_get16(bytes.data() + pos));
        pos += 2;
        if (len < 1 || static_cast<size_t>(len) > size - pos) {
            std::snprintf(why, why_cap, "long text %d does not fit the file", k);
            return false;
        }
        const unsigned char* text = bytes.data() + pos;
        const void* nul = std::memchr(text, 0, static_cast<size_t>(len));
        if (!nul) {
            std::snprintf(why, why_cap, "long text %d does not end inside its length", k);
            return false;
        }
        table->emplace_back(reinterpret_cast<const char*>(text), static_cast<const unsigned char*>(nul) - text);
        pos += static_cast<size_t>(len);
    }
    *at = pos;
    return true;
}

enum LoadStatus { LOAD_OK, LOAD_BAD, LOAD_MEMORY };

// Loads a board file image into the empty store s. On LOAD_BAD, why tells the reason; the
// store then holds partial data and is thrown away by the caller.
LoadStatus load_image(WordStore* s, const std::vector<unsigned char>& bytes, char* why,
                       size_t why_cap) {
    const size_t size = bytes.size();
    // The file was read up to MAX_FILE_BYTES, so the count fits.
    const int32_t blocks = static_cast<int32_t>(size / WS_RECORD_BYTES);
    // c counts the records loaded. t is the next chain record, and word 1 of each chain record
    // names the one after. Record 1 starts the chain, and the records between links belong to the
    // element before. For example, a chain 1, 5, 8, 0 loads records 1-8 and leaves c = 8.
    int32_t c = 0;
    int32_t t = 1;
    int32_t text_count_word = 0;
    int32_t first = 0;
    for (;;) {
        if (c >= blocks || c >= WS_MAX_RECORD) {
            std::snprintf(why, why_cap, "the element chain runs past the end of the file");
            return LOAD_BAD;
        }
        const unsigned char* block = bytes.data() + static_cast<size_t>(c) * WS_RECORD_BYTES;
        ++c;
        if (!append_page(s)) return LOAD_MEMORY;
        int16_t* words = s->last_page->words;
        for (int k = 0; k < WS_RECORD_WORDS; ++k) words[k] = static_cast<int16_t>(le_get16(block + 2 * k));
        if (c == 1) {
            first = words[1];
            if (first < 5) {
                std::snprintf(why, why_cap, "first element record %d below 5", first);
                return LOAD_BAD;
            }
            if (first > blocks) {
                std::snprintf(why, why_cap, "first element record %d past the end of the file",
                              first);
                return LOAD_BAD;
            }
        }
        // Record 2 word 12 is the text count that ws_save writes. Zero means no counted table
        // follows.
        if (c == 2) text_count_word = words[12];
        if (c == t) {
            t = words[1];
            if (t <= 0) break;  // the end record
            if (t <= c) {
                std::snprintf(why, why_cap, "element chain does not rise at record %d", c);
                return LOAD_BAD;
            }
            if (t > blocks) {
                std::snprintf(why, why_cap, "element chain leaves the file at record %d", c);
                return LOAD_BAD;
            }
        }
    }

    // The long-text table follows the end record.
    std::vector<std::string> table;
    bool have_table = false;
    size_t pos = static_cast<size_t>(c) * WS_RECORD_BYTES;
    if (text_count_word != 0 && pos < size) {
        if (!read_text_table(bytes, &pos, &table, why, why_cap)) return LOAD_BAD;
        have_table = true;
    } else if (pos < size) {
        // A table that the header does not count is passed over when it is one.
        std::vector<std::string> uncounted;
        size_t after = pos;
        char ignored[8];
        // If the uncounted bytes do not parse as a table, pos stays put and the check below judges
        // them.
        if (read_text_table(bytes, &after, &uncounted, ignored, sizeof ignored)) pos = after;
    }
    // A whole record's worth of data behind all this means that the chain ended before the
    // file did: loading it would drop the rest of the board. Zero bytes drop nothing.
    bool data_behind = size - pos >= static_cast<size_t>(WS_RECORD_BYTES) &&
                       std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(),
                                   [](unsigned char b) { return b != 0; });
    if (data_behind) {
        std::snprintf(why, why_cap, "element chain ends at record %d before the end of the file", c);
        return LOAD_BAD;
    }

    // Long-form fields get handles; highlight references of the old program are dropped.
    const WsLayout* layout = g_module.layout;
    // Header records 1 and 2 have their fields given by the layout. Without a layout no field is
    // resolved.
    for (int32_t r = 1; layout && r <= 2; ++r) {
        int16_t* words = page_words(s, r);
        if (!words) break;
        int fields[WS_MAX_TEXT_FIELDS];
        int count = layout->header_text_words(r, fields);
        for (int i = 0; i < count; ++i)
            if (!resolve_field(s, words, fields[i], table, have_table)) return LOAD_MEMORY;
    }
    for (int32_t e = first; layout && e > 0;) {
        int16_t* words = page_words(s, e);
        // The walk stops at the end record, whose word 1 is zero or less, so the end record's
        // fields are never resolved. The layout calls take 32-bit copies of the words.
        if (!words || words[1] <= 0) break;
        int32_t w32[WS_RECORD_WORDS];
        for (int k = 0; k < WS_RECORD_WORDS; ++k) w32[k] = words[k];
        int fields[WS_MAX_TEXT_FIELDS];
        int count = layout->element_text_words(w32, fields);
        for (int i = 0; i < count; ++i)
            if (!resolve_field(s, words, fields[i], table, have_table)) return LOAD_MEMORY;
        int hw = layout->highlight_word(w32);
        // Highlight references take two words, and both are zeroed.
        if (hw >= 0) words[hw] = words[hw + 1] = 0;
        e = words[1];
    }
    s->first_element_record = first;
    return LOAD_OK;
}

// ---- Saving ----------------------------------------------------------------------------

// The long-form field at word w of a record copy becomes a table index in the file.
void export_field(const WordStore* s, int32_t* words, int w, std::vector<std::string>* table) {
    // The caller works on a copy, so the store keeps its handle while the file gets the table
    // index in word w + 1 and zero in word w + 2.
    if ((words[w] & 0xFFFF) != WS_LONG_MARKER) return;
    const char* text = ws_text(s, ws_handle_of(words[w + 1], words[w + 2]));
    if (!text) {
        words[w] = 0;  // a text that is gone reads as empty; write it so
        return;
    }
    words[w + 1] = static_cast<int32_t>(table->size());
    words[w + 2] = 0;
    table->emplace_back(text);
}

}  // namespace

// ---- Module state ------------------------------------------------------------------------

WordStoreModule& ws_state() { return g_module; }

// Resetting also restarts the handle counter, the hook and the layout.
void ws_reset_for_tests() { g_module = WordStoreModule{}; }

void ws_set_message_hook(WsMessageHook hook) { g_module.message_hook = hook; }

void ws_set_layout(const WsLayout* layout) { g_module.layout = layout; }

// Without a hook nothing is even formatted. Longer messages are cut to the 511 characters the
// buffer holds.
void ws_message(const char* format, ...) {
    if (!g_module.message_hook) return;
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    g_module.message_hook(buf);
}

// ---- Store life ----------------------------------------------------------------------------

void ws_touch(WordStore* s) {
    // The counter is shared by all stores, so a larger stamp marks a later change or save in any
    // store.
    static uint64_t last_stamp = 0;
    if (s) s->stamp = ++last_stamp;
}

// A new store has no pages. The first ws_seek or ws_next_word creates them as needed.
WordStore* ws_new(const char* file_name) {
    WordStore* s = mem_new<WordStore>();
    if (!s) return nullptr;
    s->file_name = file_name ? file_name : "";
    s->page_index = -1;
    s->word_index = -1;
    s->last_page_index = -1;
    s->first_element_record = WS_NEW_FIRST_ELEMENT;
    ws_touch(s);
    return s;
}

WordStore* ws_open(const char* save_name, const char* load_name, WsOpenMode mode) {
    g_module.last_open_failure = WS_OPEN_OK;
    // The store always saves to save_name, which can differ from the file it was loaded from.
    if (mode == WS_NEW || !load_name) {
        WordStore* s = ws_new(save_name);
        if (!s) g_module.last_open_failure = WS_OPEN_MEMORY;
        return s;
    }
    g_module.last_open_reason.clear();
    std::vector<unsigned char> bytes;
    bool too_large = false;
    if (!plat_exists(load_name) || plat_is_directory(load_name) ||
        !read_whole_file(load_name, &bytes, &too_large)) {
        ws_message("\nCan't open file : %s", load_name);
        g_module.last_open_failure = WS_OPEN_MISSING;
        g_module.last_open_reason = std::string("Can't open file : ") + load_name;
        return nullptr;
    }
    if (too_large) {
        ws_message("\nCan't load %s: the file is too large for a board.", load_name);
        g_module.last_open_failure = WS_OPEN_BAD;
        g_module.last_open_reason = std::string("Can't load ") + load_name + ": the file is too large for a board.";
        return nullptr;
    }
    WordStore* s = ws_new(save_name);
    if (!s) {
        g_module.last_open_failure = WS_OPEN_MEMORY;
        return nullptr;
    }
    char why[128] = "";
    int status = load_image(s, bytes, why, sizeof why);
    if (status == LOAD_BAD) {
        ws_message("\nCan't load %s: %s.", load_name, why);
        g_module.last_open_failure = WS_OPEN_BAD;
        g_module.last_open_reason = std::string("Can't load ") + load_name + ": " + why + ".";
        ws_free(s);
        return nullptr;
    }
    if (status != LOAD_OK) {
        g_module.last_open_failure = WS_OPEN_MEMORY;
        ws_free(s);
        return nullptr;
    }
    // Leaves the store at record 1 word 0 and unmodified, so only later edits cause a save to
    // write.
    ws_seek(s, 1, 0);
    s->modified = 0;
    ws_message(" (OK)");
    return s;
}

WsSaveResult ws_save(WordStore* s, WsSaveRelease release) {
    if (!s) return WS_SAVED;
    WsSaveResult result = WS_NOT_MODIFIED;
    // Nothing is written unless the store was modified and still holds its pages. For a chain 1,
    // 5, 8, 0, records 1-4 go out as the header, then 5-7, and the loop stops at 8. A zero record
    // is written in the end record's place, and then the table.
    if (s->modified && !s->released) {
        std::vector<unsigned char> image;
        std::vector<std::string> table;
        int32_t record2_written = 0;
        bool broken = false;
        int32_t p = 1;
        int32_t link = ws_peek(s, 1, 1);
        bool header = true;
        while (link > 0) {
            // A link that does not rise, or lies past WS_MAX_RECORD, aborts the save before
            // anything is written. modified stays set, so a later save tries again.
            if (link <= p || link > WS_MAX_RECORD) {
                broken = true;
                break;
            }
            for (int32_t r = p; r < link; ++r) {
                int32_t words[WS_RECORD_WORDS];
                const int16_t* page = page_words(s, r);
                // A record with no page is written as zeros, so the image keeps every record at
                // its offset.
                for (int k = 0; k < WS_RECORD_WORDS; ++k) words[k] = page ? page[k] : 0;
                const WsLayout* layout = g_module.layout;
                int fields[WS_MAX_TEXT_FIELDS];
                if (header && (r == 1 || r == 2)) {
                    int count = layout ? layout->header_text_words(r, fields) : 0;
                    for (int i = 0; i < count; ++i) export_field(s, words, fields[i], &table);
                    if (r == 2) record2_written = 1;
                } else if (!header && r == p && layout) {
                    int count = layout->element_text_words(words, fields);
                    for (int i = 0; i < count; ++i) export_field(s, words, fields[i], &table);
                    int hw = layout->highlight_word(words);
                    if (hw >= 0) words[hw] = words[hw + 1] = 0;
                }
                for (int k = 0; k < WS_RECORD_WORDS; ++k) le_append16(image, static_cast<uint32_t>(words[k]));
            }
            header = false;
            p = link;
            link = ws_peek(s, p, 1);
        }
        if (broken) {
            elog_write("\nws_save: the element chain does not rise; nothing written");
            return WS_SAVE_FAILED;
        }
        if (record2_written) {
            // Record 2 word 12 = number of long texts, word 13 = header version 6.
            size_t at = static_cast<size_t>(WS_RECORD_BYTES) + 2 * 12;
            int32_t n = static_cast<int32_t>(table.size());
            le_put16(&image[at], static_cast<uint32_t>(n));
            le_put16(&image[at + 2], 6);
        }
        image.insert(image.end(), WS_RECORD_BYTES, 0);
        le_append32(image, static_cast<uint32_t>(table.size()));
        for (const std::string& text : table) {
            // The length word is signed 16-bit: a longer text is cut to fit.
            size_t len = text.size() < 32766 ? text.size() : 32766;
            le_append16(image, static_cast<uint32_t>(len + 1));
            image.insert(image.end(), text.begin(), text.begin() + static_cast<long>(len));
            image.push_back(0);
        }
        // A failed write returns before modified is cleared or any page is released.
        if (plat_replace_file(s->file_name.c_str(), image.data(), image.size()) != 0) return WS_SAVE_FAILED;
        // The store's record 2 gets the same count and version just written, so store and file
        // agree.
        if (record2_written) {
            if (int16_t* r2 = page_words(s, 2)) {
                r2[12] = to_word(static_cast<int32_t>(table.size()));
                r2[13] = 6;
            }
        }
        result = WS_SAVED;
    }
    // modified is cleared even when nothing was written. Releasing frees all pages and references,
    // after which seeks fail and saves do nothing.
    s->modified = 0;
    ws_touch(s);
    if (release == WS_RELEASE_PAGES) {
        free_pages(s);
        free_references(s);
        s->released = true;
    } else if (s->last_page_index >= 0) {
        ws_seek(s, 1, 0);
    }
    return result;
}

// Takes the pointer by reference and nulls the caller's copy after freeing pages, references and
// the store.
void ws_free(WordStore*& s) {
    if (!s) return;
    free_pages(s);
    free_references(s);
    mem_delete(s);
    s = nullptr;
}

char* ws_temp_file_name(char* buf, size_t cap, const char* stem, const char* instance) {
    if (cap == 0) return buf;
    // Joins stem, instance and .tmp. snprintf cuts the name to fit cap.
    std::snprintf(buf, cap, "%s%s.tmp", stem ? stem : "", instance ? instance : "");
    return buf;
}

// ---- Positioning and words ----------------------------------------------------------------

int32_t ws_seek(WordStore* s, int32_t record, int32_t offset) {
    if (!s) return 0;
    char msg[96];
    if (s->released) {
        std::snprintf(msg, sizeof msg, "\nSeekf: Current = NIL; B = %ld, I = %ld",
                      static_cast<long>(s->page_index), static_cast<long>(s->word_index));
        elog_write(msg);
        lose_position(s);
        return 0;
    }
    // An offset may run past one record: WS_RECORD_WORDS + 3 from record r lands on word 3 of
    // record r + 1. Pages up to the target are created, so reading far ahead grows the store.
    int64_t page = static_cast<int64_t>(record) - 1 + (offset >= 0 ? offset / WS_RECORD_WORDS : 0);
    if (record < 1 || offset < 0 || page > WS_MAX_RECORD - 1) {
        std::snprintf(msg, sizeof msg, "\nSeekf: Record out of range; R = %ld, I = %ld",
                      static_cast<long>(record), static_cast<long>(offset));
        elog_write(msg);
        lose_position(s);
        return 0;
    }
    if (!ensure_page(s, static_cast<int32_t>(page))) {
        lose_position(s);
        return 0;
    }
    s->page_index = static_cast<int32_t>(page);
    s->word_index = offset % WS_RECORD_WORDS;
    s->current_page = s->pages[static_cast<size_t>(page)];
    // The returned value is the 16-bit word sign-extended. A failed seek also returns 0, so only
    // current_page tells the two apart.
    s->value = s->current_page->words[s->word_index];
    return s->value;
}

int32_t ws_next_word(WordStore* s) {
    if (!s || !s->current_page) return 0;
    // Stepping past the last word of a page moves to word 0 of the next page, creating it if
    // needed.
    if (++s->word_index == WS_RECORD_WORDS) {
        int32_t page = s->page_index + 1;
        if (page > WS_MAX_RECORD - 1 || !ensure_page(s, page)) {
            lose_position(s);
            return 0;
        }
        s->word_index = 0;
        s->page_index = page;
        s->current_page = s->pages[static_cast<size_t>(page)];
    }
    s->value = s->current_page->words[s->word_index];
    return s->value;
}

void ws_put_word(WordStore* s, int32_t value) {
    if (!s || !s->current_page) return;
    // Keeps the low 16 bits, marks the store modified and stamps it. It then advances, so
    // consecutive puts fill consecutive words.
    s->current_page->words[s->word_index] = to_word(value);
    s->modified = 1;
    ws_touch(s);
    ws_next_word(s);
}

void ws_read_record(WordStore* s, int32_t n) {
    if (!s) return;
    // A negative n means record -n. INT32_MIN maps to 0, which fails the seek and leaves the
    // buffer zeroed.
    int32_t record = n < 0 ? (n == INT32_MIN ? 0 : -n) : n;
    s->buffer_record = record;
    ws_seek(s, record, 0);
    if (!s->current_page) {
        for (int k = 1; k <= WS_RECORD_WORDS; ++k) s->record_buffer[k] = 0;
        return;
    }
    for (int k = 0; k < WS_RECORD_WORDS; ++k) s->record_buffer[k + 1] = s->current_page->words[k];
    // The store ends positioned at word 0 of the following record, which is created if it is
    // missing.
    if (record < WS_MAX_RECORD) {
        ws_seek(s, record + 1, 0);
    } else {
        lose_position(s);
    }
}

int32_t ws_get_long(WordStore* s, int32_t record, int32_t d) {
    // The halves come from words d + 1 and d + 2, not d. Masking stops a sign-extended low word
    // from spilling into the high half: 0x0001 and 0xFFFF give 0x0001FFFF.
    uint32_t hi = static_cast<uint32_t>(ws_seek(s, record, d + 1)) & 0xFFFF;
    uint32_t lo = static_cast<uint32_t>(ws_seek(s, record, d + 2)) & 0xFFFF;
    return static_cast<int32_t>((hi << 16) | lo);
}

void pcb_put_zero_words(WordStore* s, int32_t n) {
    // Writes from the current position. Without a position every put does nothing.
    for (int32_t i = 0; i < n; ++i) ws_put_word(s, 0);
}

int32_t ws_peek(const WordStore* s, int32_t record, int32_t word) {
    if (!s || record < 1 || word < 0) return 0;
    // Read-only: it never grows the store, and anything out of range reads 0. As with ws_seek, a
    // word index may run past one record.
    int64_t page = static_cast<int64_t>(record) - 1 + word / WS_RECORD_WORDS;
    if (page > s->last_page_index) return 0;
    return s->pages[static_cast<size_t>(page)]->words[word % WS_RECORD_WORDS];
}

int32_t ws_record_count(const WordStore* s) { return s ? s->last_page_index + 1 : 0; }

// ---- Text fields ----------------------------------------------------------------------------

int32_t ws_unpack_text(const int32_t* words, int n, char* dest, size_t cap) {
    size_t len = 0;
    // Reverses pack_short, stopping at a zero byte or after n characters. The full length is
    // counted even when cap cuts the copy, and cap 0 writes nothing.
    for (int i = 0; i < n; ++i) {
        uint32_t w = static_cast<uint32_t>(words[i / 2]) & 0xFFFF;
        uint32_t b = (i % 2 == 0) ? (w >> 8) : (w & 0xFF);
        if (b == 0) break;
        if (cap > 0 && len < cap - 1) dest[len] = static_cast<char>(b);
        ++len;
    }
    if (cap > 0) dest[len < cap - 1 ? len : cap - 1] = '\0';
    return static_cast<int32_t>(len);
}

int32_t ws_get_buffer_text(WordStore* s, char* dest, size_t cap, int entry, int n) {
    int nw = field_words(n);
    // entry is a 1-based buffer index, and the whole field must end inside the buffer or the
    // result is empty.
    if (!s || entry < 1 || nw == 0 || entry + nw - 1 > WS_RECORD_WORDS) {
        if (cap > 0) dest[0] = '\0';
        return 0;
    }
    return read_field(s, &s->record_buffer[entry], n, dest, cap);
}

void ws_set_buffer_text(WordStore* s, int entry, const char* text, int n) {
    int nw = field_words(n);
    // This edits only the record buffer. ws_put_text is the one that writes into the store.
    if (!s || entry < 1 || nw == 0 || entry + nw - 1 > WS_RECORD_WORDS) return;
    set_field(s, &s->record_buffer[entry], nw, text, n);
}

void ws_put_text(WordStore* s, int32_t record, int32_t word, const char* text, int n) {
    int nw = field_words(n);
    // The field is read, edited as a copy, then written back whole. Every word gets rewritten, so
    // the store is marked modified even when the text is unchanged.
    if (!s || nw == 0 || nw > WS_RECORD_WORDS) return;
    int32_t f[WS_RECORD_WORDS];
    f[0] = ws_seek(s, record, word);
    if (!s->current_page) return;
    for (int i = 1; i < nw; ++i) f[i] = ws_next_word(s);
    set_field(s, f, nw, text, n);
    ws_seek(s, record, word);
    for (int i = 0; i < nw; ++i) ws_put_word(s, f[i]);
}

int32_t ws_get_text(WordStore* s, int32_t record, int32_t word, char* dest, size_t cap, int n) {
    int nw = field_words(n);
    int32_t f[WS_RECORD_WORDS];
    if (!s || nw == 0 || nw > WS_RECORD_WORDS) {
        if (cap > 0) dest[0] = '\0';
        return 0;
    }
    f[0] = ws_seek(s, record, word);
    for (int i = 1; i < nw; ++i) f[i] = ws_next_word(s);
    return read_field(s, f, n, dest, cap);
}

std::string ws_text_field(WordStore* s, int32_t record, int32_t word, int n) {
    char small[64];
    // The returned length is the full text length. For a 100-character text the first try is too
    // small, so the text is read again into 101 bytes and cut to 100.
    const int32_t length = ws_get_text(s, record, word, small, sizeof small, n);
    if (length < static_cast<int32_t>(sizeof small)) return small;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ws_get_text(s, record, word, text.data(), text.size(), n);
    text.resize(static_cast<size_t>(length));
    return text;
}

void ws_clear_text(WordStore* s, int32_t record, int32_t word) {
    if (!s) return;
    // A short-form field needs only its first word zeroed, since unpacking stops at the first zero
    // byte. A long form frees its text and zeroes all three words.
    const bool long_form = (ws_seek(s, record, word) & 0xFFFF) == WS_LONG_MARKER;
    if (long_form) {
        int32_t hi = ws_next_word(s);
        int32_t lo = ws_next_word(s);
        ws_reference_free(s, ws_handle_of(hi, lo));
    }
    ws_seek(s, record, word);
    ws_put_word(s, 0);
    // The handle goes too: a save would write it into the file as a number of no meaning.
    if (long_form) {
        ws_put_word(s, 0);
        ws_put_word(s, 0);
    }
}

void ws_buffer_set_long_ref(WordStore* s, uint32_t handle, int entry) {
    // The field needs three words inside the buffer, the same bound ws_buffer_long_ref checks.
    if (!s || entry < 1 || entry + 2 > WS_RECORD_WORDS) return;
    s->record_buffer[entry] = WS_LONG_MARKER;
    s->record_buffer[entry + 1] = sign_extend(static_cast<int32_t>(handle >> 16));
    s->record_buffer[entry + 2] = sign_extend(static_cast<int32_t>(handle & 0xFFFF));
}

uint32_t ws_buffer_long_ref(WordStore* s, int entry) {
    if (!s || entry < 1 || entry + 2 > WS_RECORD_WORDS) return 0;
    if ((s->record_buffer[entry] & 0xFFFF) != WS_LONG_MARKER) return 0;
    return ws_handle_of(s->record_buffer[entry + 1], s->record_buffer[entry + 2]);
}

void ws_write_long_ref(WordStore* s, uint32_t handle, int32_t record, int32_t word) {
    if (!s) return;
    ws_seek(s, record, word);
    // Three puts write the marker and both halves, marking the store modified.
    ws_put_word(s, WS_LONG_MARKER);
    ws_put_word(s, static_cast<int32_t>(handle >> 16));
    ws_put_word(s, static_cast<int32_t>(handle & 0xFFFF));
}

void ws_buffer_release_text(WordStore* s, int entry) {
    // Only the first word is cleared. The handle is freed only when a long form fits three words
    // from entry.
    if (!s || entry < 1 || entry > WS_RECORD_WORDS) return;
    if (entry + 2 <= WS_RECORD_WORDS && (s->record_buffer[entry] & 0xFFFF) == WS_LONG_MARKER)
        ws_reference_free(s, ws_handle_of(s->record_buffer[entry + 1], s->record_buffer[entry + 2]));
    s->record_buffer[entry] = 0;
}

// ---- Reference table --------------------------------------------------------------------------

namespace {
uint32_t take_handle() {
    // Zero is skipped, so 0 stays the value every failing call returns. After 2^32 - 1 handles the
    // counter wraps back to 1.
    if (g_module.next_handle == 0) g_module.next_handle = 1;
    return g_module.next_handle++;
}
}  // namespace

uint32_t ws_text_new(WordStore* s, const char* text) {
    if (!s) return 0;
    if (!text) text = "";
    size_t len = std::strlen(text);
    // The store owns the copy until ws_reference_free or free_references disposes of it.
    char* copy = static_cast<char*>(mem_alloc(len + 1));
    if (!copy) return 0;
    std::memcpy(copy, text, len + 1);
    uint32_t h = take_handle();
    s->references[h] = WsReference{copy, nullptr};
    return h;
}

bool ws_text_set(WordStore* s, uint32_t handle, const char* text) {
    if (!s) return false;
    auto it = s->references.find(handle);
    // Works only on an existing text reference. If realloc fails, the old text stays in place.
    if (it == s->references.end() || !it->second.text) return false;
    if (!text) text = "";
    size_t len = std::strlen(text);
    char* copy = static_cast<char*>(mem_realloc(it->second.text, len + 1));
    if (!copy) return false;
    std::memcpy(copy, text, len + 1);
    it->second.text = copy;
    return true;
}

const char* ws_text(const WordStore* s, uint32_t handle) {
    if (!s) return nullptr;
    auto it = s->references.find(handle);
    // The pointer lasts only until the reference is freed or reset, since ws_text_set may move the
    // text.
    return it == s->references.end() ? nullptr : it->second.text;
}

uint32_t ws_ring_new(WordStore* s) {
    if (!s) return 0;
    WsHighlightRing* ring = mem_new<WsHighlightRing>();
    if (!ring) return 0;
    uint32_t h = take_handle();
    s->references[h] = WsReference{nullptr, ring};
    return h;
}

WsHighlightRing* ws_ring(const WordStore* s, uint32_t handle) {
    if (!s) return nullptr;
    auto it = s->references.find(handle);
    return it == s->references.end() ? nullptr : it->second.ring;
}

void ws_reference_free(WordStore* s, uint32_t handle) {
    if (!s) return;
    auto it = s->references.find(handle);
    // An unknown handle is ignored, so freeing the same handle twice does nothing the second time.
    if (it == s->references.end()) return;
    if (it->second.text) mem_dispose(it->second.text);
    if (it->second.ring) mem_delete(it->second.ring);
    s->references.erase(it);
}
