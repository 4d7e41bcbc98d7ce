// The simulator's result file: gathered writes, the header and the cached read-back.
#include "simulation/simulator/sim_result.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "base/datetime.h"
#include "base/mem.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

// The records gathered before they are written together fill up to 64 KiB (1560 binary or
// 799 text records a write): few system calls a run, and the gathered records stay in the
// cache until the system copies them.
constexpr size_t kGatheredBytes = 64 * 1024;

struct ResultState {
    int handle = -1;
    long long position = -1;         // the file's offset as the last read or write left it; -1: not known
    ResForm form = RES_FORM_TEXT;
    int stride = RES_TEXT_COLUMNS + 2;
    int32_t gathered = 1;            // records a write takes (kGatheredBytes of them)
    std::string name;
    std::vector<char> pending;       // consecutive records from pending_first on
    int32_t pending_first = 0;
    int32_t pending_count = 0;
    ResTextRepeat last_text;         // the text record printed last, which the next is printed over
    // The history of the records written last, by record number: a ring of history_size
    // records (a power of two), zero-filled memory from the system. It begins small, so
    // that a run whose walks stay near the newest records keeps it in the cache and never
    // touches fresh pages for it; a walk that reaches further widens it, up to
    // history_limit, refilling the older part from the file in one pass.
    ResultHistory* history = nullptr;
    size_t history_size = 0;
    size_t history_limit = 0;
    size_t history_limit_asked = 0;  // a limit set for the next file (0: the run's own)
    int32_t newest = 0;              // the last record written
    int64_t file_reads = 0;
    int64_t history_refills = 0;
    bool exit_flush = false;
};

ResultState g_res;

[[noreturn]] void write_failed() {
    g_res.pending_count = 0;
    sim_write_failure(g_res.name.c_str());
}

// Moves the file to `offset` unless it stands there already (the records are mostly
// written one batch after the other); false when it cannot be moved there.
bool seek_to(long long offset) {
    if (g_res.position == offset) return true;
    g_res.position = -1;
    if (plat_seek(g_res.handle, offset, 0) != offset) return false;
    g_res.position = offset;
    return true;
}

void write_at(int32_t first, const char* bytes, size_t count) {
    long long offset = static_cast<long long>(first - 1) * g_res.stride;
    if (!seek_to(offset)) write_failed();
    g_res.position = -1;   // where a failed or short write leaves it is not known
    if (plat_write(g_res.handle, bytes, count) != static_cast<long>(count)) write_failed();
    g_res.position = offset + static_cast<long long>(count);
}

// Reads count bytes at record `first` of the file; false when the file gives fewer.
bool read_at(int32_t first, char* bytes, size_t count) {
    long long offset = static_cast<long long>(first - 1) * g_res.stride;
    if (!seek_to(offset)) return false;
    g_res.position = -1;
    size_t got = 0;
    while (got < count) {
        long n = plat_read(g_res.handle, bytes + got, count - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    g_res.position = offset + static_cast<long long>(count);
    return true;
}

[[gnu::noinline]] void flush_pending() {
    if (g_res.handle < 0 || g_res.pending_count == 0) return;
    int32_t count = g_res.pending_count;
    g_res.pending_count = 0;
    write_at(g_res.pending_first, g_res.pending.data(), static_cast<size_t>(count) * g_res.stride);
}

void flush_at_exit() { flush_pending(); }

ResDecode decode(const char* bytes, QueueRecord* out) {
    if (g_res.form == RES_FORM_TEXT) return res_decode_text(bytes, RES_TEXT_COLUMNS, out);
    res_decode_binary(reinterpret_cast<const uint8_t*>(bytes), out);
    return RES_DECODED;
}

ResultHistory history_of(const QueueRecord& q) {
    return ResultHistory{q.cause, q.element, q.variance, q.delay_deviation, q.output_pin, q.level};
}

int32_t first_transition() {
    return g_res.form == RES_FORM_TEXT ? RES_TEXT_FIRST_TRANSITION : RES_BINARY_FIRST_TRANSITION;
}

#if defined(__SSE2__)
// Writes the history of a record to its place in the ring past the cache, a word at a time.
[[gnu::noinline]] void stream_history(ResultHistory* to, const ResultHistory& h) {
    static_assert(sizeof(ResultHistory) % 4 == 0 && alignof(ResultHistory) >= 4, "written a word at a time");
    int32_t words[sizeof(ResultHistory) / 4];
    std::memcpy(words, &h, sizeof words);
    for (size_t i = 0; i < sizeof words / 4; ++i) _mm_stream_si32(reinterpret_cast<int*>(to) + i, words[i]);
}
#endif

// Keeps the history of record n, the newest; the ring keeps the last history_size records.
// No ring is kept before a chain is first cut or a record first read (start_history): most
// runs never read one back.
// A ring larger than that of a run with race calculations off is written past the cache: it
// is read back only by a walk that has left the records in memory, mostly long after it was
// written, and 1.25 MiB or more written record after record would push the run's own records
// and processes out of the cache. The small ring stays in the cache and is written plainly.
void keep(int32_t n, const QueueRecord& back) {
    g_res.newest = n;
    if (!g_res.history) return;
    size_t place = static_cast<size_t>(n) & (g_res.history_size - 1);
#if defined(__SSE2__)
    if (g_res.history_size > SIM_HISTORY_RECORDS_RACES_OFF) [[unlikely]] {
        stream_history(&g_res.history[place], history_of(back));
        return;
    }
#endif
    g_res.history[place] = history_of(back);
}

// A ring of `size` records, zero-filled; null when there is no room. A big one is laid on
// large pages: a long chain's walks read it all over.
ResultHistory* new_ring(size_t size) {
    size_t bytes = size * sizeof(ResultHistory);
    if (bytes >= kMemTableLarge) return static_cast<ResultHistory*>(plat_map_large(bytes));
    return static_cast<ResultHistory*>(std::calloc(size, sizeof(ResultHistory)));
}

void free_ring(ResultHistory* ring, size_t size) {
    size_t bytes = size * sizeof(ResultHistory);
    if (bytes >= kMemTableLarge) {
        plat_unmap_large(ring, bytes);
    } else {
        std::free(ring);
    }
}

void drop_history() {
    free_ring(g_res.history, g_res.history_size);
    g_res.history = nullptr;
    g_res.history_size = 0;
}

bool kept(int32_t n) {
    size_t size = g_res.history_size;
    return size > 0 && n <= g_res.newest && static_cast<int64_t>(n) > static_cast<int64_t>(g_res.newest) - static_cast<int64_t>(size);
}

// Reads records first .. last back from the file into the ring (the records not yet written
// out are flushed first); false, with the ring as it may be, when one cannot be read as a
// transition record.
bool refill(int32_t first, int32_t last) {
    flush_pending();
    constexpr int32_t kChunk = 1024;
    std::vector<char> bytes(static_cast<size_t>(kChunk) * g_res.stride);
    for (int32_t from = first; from <= last; from += kChunk) {
        int32_t count = std::min(kChunk, last - from + 1);
        if (!read_at(from, bytes.data(), static_cast<size_t>(count) * g_res.stride)) return false;
        for (int32_t k = 0; k < count; ++k) {
            QueueRecord q{};
            if (decode(bytes.data() + static_cast<size_t>(k) * g_res.stride, &q) == RES_NOT_RECORD) return false;
            g_res.history[static_cast<size_t>(from + k) & (g_res.history_size - 1)] = history_of(q);
        }
    }
    return true;
}

// Begins the ring when a cause chain is first cut (begin_history) or a record is first read,
// whichever comes first: it is filled from the file with the records it would hold had it
// been kept from the start (it keeps each record as the file gives it back), and kept from
// then on. A file that fails to give them leaves the run without a ring: every read goes to
// the file.
void start_history() {
    if (g_res.history_limit == 0) return;
    size_t size = std::min(g_res.history_limit, SIM_HISTORY_FIRST_RECORDS);
    g_res.history = new_ring(size);
    if (!g_res.history) sim_error_procedure("Not enough memory. Cannot proceed.");
    g_res.history_size = size;
    int64_t from = std::max<int64_t>(first_transition(), static_cast<int64_t>(g_res.newest) - static_cast<int64_t>(size) + 1);
    if (from <= g_res.newest && !refill(static_cast<int32_t>(from), g_res.newest)) {
        drop_history();
        g_res.history_limit = 0;
    }
}

// Widens the ring so that it holds record `number` (at least four times its size, at most
// its limit): the records it kept move over, the older ones now in reach are read back from
// the file at once. False when `number` is beyond the limit or the file fails to give them
// (the ring is then as it was).
bool widen_history(int32_t number) {
    int64_t reach = static_cast<int64_t>(g_res.newest) - number + 1;
    if (!g_res.history || reach <= 0 || static_cast<uint64_t>(reach) > g_res.history_limit) return false;
    size_t size = std::min(g_res.history_limit,
                           std::max(g_res.history_size * 4, std::bit_ceil(static_cast<size_t>(reach))));
    ResultHistory* wider = new_ring(size);
    if (!wider) return false;
    int64_t first = first_transition();
    int64_t kept_from = std::max<int64_t>(first, static_cast<int64_t>(g_res.newest) - static_cast<int64_t>(g_res.history_size) + 1);
    int64_t wide_from = std::max<int64_t>(first, static_cast<int64_t>(g_res.newest) - static_cast<int64_t>(size) + 1);
    for (int64_t n = kept_from; n <= g_res.newest; ++n) {
        wider[static_cast<size_t>(n) & (size - 1)] = g_res.history[static_cast<size_t>(n) & (g_res.history_size - 1)];
    }
    ResultHistory* narrow = g_res.history;
    size_t narrow_size = g_res.history_size;
    g_res.history = wider;
    g_res.history_size = size;
    if (!refill(static_cast<int32_t>(wide_from), static_cast<int32_t>(kept_from - 1))) {
        free_ring(wider, size);
        g_res.history = narrow;
        g_res.history_size = narrow_size;
        return false;
    }
    free_ring(narrow, narrow_size);
    g_res.history_refills += 1;
    return true;
}

int write_result(void*, int32_t record, const QueueRecord& r) {
    if (g_res.handle < 0 || record < 1) return 0;
    bool follows = g_res.pending_count > 0 && record == g_res.pending_first + g_res.pending_count &&
                   g_res.pending_count < g_res.gathered;
    if (!follows) {
        flush_pending();
        g_res.pending_first = record;
    }
    char* slot = g_res.pending.data() + static_cast<size_t>(g_res.pending_count) * g_res.stride;
    g_res.pending_count += 1;
    if (g_res.form == RES_FORM_BINARY) {
        res_encode_binary(r, reinterpret_cast<uint8_t*>(slot));
        keep(record, r);   // a binary record reads back exactly
        return 1;
    }
    // The history keeps the record as reading it back from the file would give it.
    QueueRecord back;
    res_encode_text_read_back(r, slot, &back, &g_res.last_text);
    slot[RES_TEXT_COLUMNS] = '\r';
    slot[RES_TEXT_COLUMNS + 1] = '\n';
    keep(record, back);
    return back.cause == r.cause && back.element == r.element && back.output_pin == r.output_pin &&
           back.level == r.level && std::bit_cast<uint32_t>(back.variance) == std::bit_cast<uint32_t>(r.variance) &&
           std::bit_cast<uint32_t>(back.delay_deviation) == std::bit_cast<uint32_t>(r.delay_deviation);
}

int read_result(void*, int32_t record, ResultHistory* out) { return sim_result_history(record, out) ? 1 : 0; }

void begin_history(void*) {
    if (g_res.handle >= 0 && !g_res.history) start_history();
}

void write_header_records(const ResultHeader& h) {
    if (g_res.form == RES_FORM_TEXT) {
        std::string records[RES_TEXT_HEADER_RECORDS];
        res_encode_text_header(h, records);
        std::string bytes;
        for (const std::string& r : records) bytes += r + "\r\n";
        write_at(1, bytes.data(), bytes.size());
    } else {
        uint8_t bytes[RES_BINARY_BYTES];
        res_encode_binary_header(h, bytes);
        write_at(1, reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
}

ResultHeader run_header(ResStatus status) {
    SimRun& run = sim_run();
    ResultHeader h;
    h.status = status;
    char stamp[DATE_TIME_TEXT];
    h.date_time = date_time_text(stamp);
    h.stamped_network = run.network_stamped != 0;
    h.design = run.design;
    h.network_stamp = run.network_stamp;
    h.stimuli_stamp = run.stimuli_stamp;
    h.current_time = sqs_now();
    h.start_time = run.start_time;
    h.records = run.counters.records;
    h.confidence_percent = run.params.confidence_percent;
    h.transitions = run.counters.transitions;
    h.to_x = run.counters.to_x;
    h.connections = run.connection_count;
    h.errors = run.counters.errors;
    h.connection_delay = run.params.connection_delay != 0.0 ? 1 : 0;
    h.first_transition = g_res.form == RES_FORM_TEXT ? RES_TEXT_FIRST_TRANSITION : RES_BINARY_FIRST_TRANSITION;
    return h;
}

}  // namespace

void sim_result_create(ResForm form) {
    sim_result_close();
    SimRun& run = sim_run();
    g_res.form = form;
    g_res.stride = form == RES_FORM_TEXT ? RES_TEXT_COLUMNS + 2 : RES_BINARY_BYTES;
    g_res.name = std::string(run.design) + ".sir";
    g_res.handle = plat_open(g_res.name.c_str(), PLAT_READ | PLAT_WRITE | PLAT_CREATE | PLAT_TRUNCATE);
    g_res.position = -1;
    if (g_res.handle < 0) {
        std::string message = text_format("\nTVK614  Can not create %s", g_res.name.c_str());
        sim_error_procedure(message.c_str());
    }
    g_res.gathered = static_cast<int32_t>(kGatheredBytes / static_cast<size_t>(g_res.stride));
    g_res.pending.assign(static_cast<size_t>(g_res.gathered) * g_res.stride, ' ');
    g_res.pending_count = 0;
    g_res.last_text = ResTextRepeat{};
    drop_history();
    g_res.history_limit = g_res.history_limit_asked ? g_res.history_limit_asked
                          : run.params.race_off ? SIM_HISTORY_RECORDS_RACES_OFF
                                                : SIM_HISTORY_RECORDS;
    g_res.history_limit_asked = 0;
    g_res.newest = 0;
    g_res.file_reads = 0;
    g_res.history_refills = 0;
    if (!g_res.exit_flush) {
        plat_at_exit(flush_at_exit);
        g_res.exit_flush = true;
    }

    int32_t blank = form == RES_FORM_TEXT ? RES_TEXT_HEADER_RECORDS : RES_BINARY_HEADER_RECORDS;
    std::string bytes;
    for (int32_t k = 0; k < blank; ++k) {
        if (form == RES_FORM_TEXT) {
            bytes += std::string(RES_TEXT_COLUMNS, ' ') + "\r\n";
        } else {
            bytes += std::string(RES_BINARY_BYTES, '\0');
        }
    }
    write_at(1, bytes.data(), bytes.size());
    run.counters.records = blank;
    run.hooks.write_result = write_result;
    run.hooks.read_result = read_result;
    run.hooks.begin_history = begin_history;
    run.hooks.result_context = nullptr;
}

ResForm sim_result_form() { return g_res.form; }

void elem_write_result_header(ResStatus status) {
    if (g_res.handle < 0) return;
    flush_pending();
    SimRun& run = sim_run();
    if (g_res.form == RES_FORM_TEXT && status != RES_STATUS_INITIAL) {
        int32_t trailer = res_trailer_records(run.connection_count);
        std::string bytes;
        char record[RES_TEXT_COLUMNS];
        for (int32_t k = 0; k < trailer; ++k) {
            res_encode_trailer(run.connection_count, k, record);
            bytes.append(record, RES_TEXT_COLUMNS);
            bytes += "\r\n";
        }
        if (!bytes.empty()) write_at(run.counters.records + 1, bytes.data(), bytes.size());
    }
    write_header_records(run_header(status));
}

bool elem_read_queue_record(int32_t number, QueueRecord* out) {
    if (g_res.handle < 0 || number < first_transition() || number > sim_run().counters.records) return false;
    if (g_res.pending_count > 0 && number >= g_res.pending_first &&
        number < g_res.pending_first + g_res.pending_count) {
        const char* bytes = g_res.pending.data() + static_cast<size_t>(number - g_res.pending_first) * g_res.stride;
        return decode(bytes, out) != RES_NOT_RECORD;
    }
    char bytes[RES_TEXT_COLUMNS + 2];
    if (!read_at(number, bytes, g_res.form == RES_FORM_TEXT ? RES_TEXT_COLUMNS : RES_BINARY_BYTES)) return false;
    g_res.file_reads += 1;
    return decode(bytes, out) != RES_NOT_RECORD;
}

bool sim_result_history(int32_t number, ResultHistory* out) {
    if (g_res.handle < 0 || number < first_transition() || number > sim_run().counters.records) return false;
    if (!g_res.history) start_history();
    if (kept(number) || widen_history(number)) {
        *out = g_res.history[static_cast<size_t>(number) & (g_res.history_size - 1)];
        return true;
    }
    QueueRecord q{};
    if (!elem_read_queue_record(number, &q)) return false;
    *out = history_of(q);
    return true;
}

void sim_result_limit_history(size_t records) { g_res.history_limit_asked = std::bit_ceil(std::max<size_t>(records, 1)); }

void sim_result_close() {
    if (g_res.handle >= 0) {
        flush_pending();
        plat_close(g_res.handle);
    }
    g_res.handle = -1;
    g_res.position = -1;
    g_res.pending_count = 0;
    g_res.pending.clear();
    g_res.pending.shrink_to_fit();
    g_res.last_text = ResTextRepeat{};   // it pointed into the records gathered
    drop_history();
    g_res.newest = 0;
    SimHooks& h = sim_run().hooks;
    if (h.write_result == write_result) h.write_result = nullptr;
    if (h.read_result == read_result) h.read_result = nullptr;
    if (h.begin_history == begin_history) h.begin_history = nullptr;
}

int64_t sim_result_file_reads() { return g_res.file_reads; }
int64_t sim_result_history_refills() { return g_res.history_refills; }
size_t sim_result_history_size() { return g_res.history_size; }
