// Memory manager with reserves: the process heap under a byte budget.
#include "base/mem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/elog.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace {

// Size of each of the two reserves; the first mem_alloc takes both from the heap, so with a
// 100000-byte limit 16384 bytes are in use before its own request is served.
constexpr size_t kReserveSize = 8192;
// Written into every heap block's header; heap_realloc and heap_free abort on a block whose header
// lacks it.
constexpr uint64_t kBlockMagic = 0x43414542'4C4F434BULL;

// Every block carries its size in front, so the bytes handed out can be counted.
struct alignas(16) BlockHeader {
    uint64_t size;
    uint64_t magic;
};
static_assert(sizeof(BlockHeader) == 16);

// read marks that $CAE_HEAP_LIMIT was looked at; capped stays false when it is unset, empty or
// unreadable, and then the budget refuses nothing.
struct HeapBudget {
    bool read = false;
    bool capped = false;
    size_t limit = 0;          // $CAE_HEAP_LIMIT
    size_t in_use = 0;         // bytes handed out, reserves included
    int reporting = 0;         // inside a warning or a failure report
    int64_t calls = 0;         // allocation calls since the last reset
    int64_t fail_countdown = 0;  // mem_fail_after: calls left until the one that fails
};

MemoryReserves g_reserves = {{nullptr, nullptr}, 0, 1, {}, 0, 0, 0, 0, false, false};
HeapBudget g_budget;

void read_budget() {
    g_budget.read = true;
    g_budget.capped = false;
    g_budget.limit = 0;
    const char* text = plat_getenv("CAE_HEAP_LIMIT");
    if (!text || !*text) return;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    // Rejects a leading '-' (strtoull would accept and negate it), trailing characters and
    // out-of-range values, leaving the heap uncapped; "0" caps it at zero bytes.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return;
    g_budget.capped = true;
    g_budget.limit = static_cast<size_t>(v);
}

HeapBudget& budget() {
    if (!g_budget.read) read_budget();
    return g_budget;
}

// The limit plus what "%RAM" and the video region added: limit 100000 with 512 video paragraphs
// grabbed gives 108192.
size_t capacity() { return budget().limit + g_reserves.total_added; }

bool fits(size_t more) {
    HeapBudget& b = budget();
    if (!b.capped) return true;
    size_t cap = capacity();
    // The first test keeps cap - in_use from wrapping when in_use already exceeds a capacity
    // lowered by a reset.
    return b.in_use <= cap && more <= cap - b.in_use;
}

BlockHeader* header_of(void* block) { return static_cast<BlockHeader*>(block) - 1; }

// One plain heap allocation under the budget; null when the heap is "exhausted".
void* heap_alloc(size_t size, bool zero) {
    if (!fits(size)) return nullptr;
    if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    void* raw = zero ? std::calloc(1, sizeof(BlockHeader) + size) : std::malloc(sizeof(BlockHeader) + size);
    if (!raw) return nullptr;
    BlockHeader* h = static_cast<BlockHeader*>(raw);
    h->size = size;
    h->magic = kBlockMagic;
    g_budget.in_use += size;
    return h + 1;
}

void* heap_realloc(void* block, size_t size) {
    if (!block) return heap_alloc(size, false);
    BlockHeader* h = header_of(block);
    if (h->magic != kBlockMagic) std::abort();
    size_t old = static_cast<size_t>(h->size);
    // Only growth is checked against the budget; shrinking always passes this test.
    if (size > old && !fits(size - old)) return nullptr;
    if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    void* raw = std::realloc(h, sizeof(BlockHeader) + size);
    // A failed realloc leaves the old block and in_use untouched.
    if (!raw) return nullptr;
    h = static_cast<BlockHeader*>(raw);
    h->size = size;
    g_budget.in_use = g_budget.in_use - old + size;
    return h + 1;
}

void heap_free(void* block) {
    BlockHeader* h = header_of(block);
    if (h->magic != kBlockMagic) std::abort();
    g_budget.in_use -= static_cast<size_t>(h->size);
    h->magic = 0;
    std::free(h);
}

// A large mapping under the budget (its size as asked is counted); null when the heap is
// "exhausted".
void* large_alloc(size_t size) {
    if (!fits(size)) return nullptr;
    // Mapped blocks carry no header, which is why their size must be passed back to
    // mem_dispose_large_raw.
    void* block = plat_map_large(size);
    if (!block) return nullptr;
    g_budget.in_use += size;
    return block;
}

enum class Op { Alloc, Zeroed, Realloc, Large };

// The staged retreat shared by the allocation calls.
void* allocate(Op op, void* block, size_t size) {
    // A zero-byte request is served and counted as 1 byte.
    if (size == 0) size = 1;
    budget();
    ++g_budget.calls;
    // The call chosen by mem_fail_after finds the heap exhausted at every attempt.
    bool doomed = g_budget.fail_countdown > 0 && --g_budget.fail_countdown == 0;
    // Only mem_alloc sets up the reserves, and only while no retreat has begun; a slot whose
    // allocation failed is tried again on the next such call.
    if (op == Op::Alloc && g_reserves.stage == 0) {
        for (void*& r : g_reserves.reserve)
            if (!r) r = heap_alloc(kReserveSize, false);
    }
    for (;;) {
        void* p = doomed                ? nullptr
                  : op == Op::Realloc ? heap_realloc(block, size)
                  : op == Op::Large   ? large_alloc(size)
                                      : heap_alloc(size, op == Op::Zeroed);
        if (p) return p;
        // A warning or report that runs short itself fails quietly instead of retreating again.
        if (g_budget.reporting > 0) return nullptr;
        // A handler that reports a release without giving anything back would make this
        // loop endless; then the retreat goes on as if none had helped.
        size_t used = g_budget.in_use;
        if (mem_run_low_memory_handlers() && g_budget.in_use < used) continue;
        // Only mem_reset_for_tests lowers the stage: stage 1 gives up reserve 0, stage 2 reserve
        // 1, stage 3 adds the video region, and from stage 4 on every failure is reported at once;
        // the cap keeps the int16_t from overflowing.
        if (g_reserves.stage < INT16_MAX) ++g_reserves.stage;
        int stage = g_reserves.stage;
        // If that reserve was never set up, the call reports failure now without trying the video
        // region; the raised stage carries over to the next failure.
        if (stage < 3 && g_reserves.reserve[stage - 1]) {
            mem_warn_low(stage - 1);
            continue;
        }
        if (stage == 3 && mem_grab_video_memory()) continue;
        mem_report_failure(size);
        return nullptr;
    }
}

}  // namespace

void* mem_alloc(size_t size) { return allocate(Op::Alloc, nullptr, size); }

void* mem_alloc_zeroed(size_t size) { return allocate(Op::Zeroed, nullptr, size); }

void* mem_realloc(void* block, size_t size) { return allocate(Op::Realloc, block, size); }

void* mem_alloc_large(size_t size) { return allocate(Op::Large, nullptr, size); }

void mem_dispose_large_raw(void** pointer, size_t size) {
    if (!pointer || !*pointer) return;
    // Must match the 0-to-1 rounding in allocate so in_use drops by what was added.
    if (size == 0) size = 1;   // as allocate counted it
    plat_unmap_large(*pointer, size);
    g_budget.in_use -= size;
    *pointer = nullptr;
}

// Routed by size, so the same size must be passed to mem_dispose_table_raw: 1048576 bytes are
// mapped, 1048575 come from the heap zero-filled.
void* mem_alloc_table(size_t size) { return size >= kMemTableLarge ? mem_alloc_large(size) : mem_alloc_zeroed(size); }

void mem_dispose_table_raw(void** pointer, size_t size) {
    if (size >= kMemTableLarge) {
        mem_dispose_large_raw(pointer, size);
    } else {
        mem_dispose_raw(pointer);
    }
}

void mem_dispose_raw(void** pointer) {
    if (!pointer || !*pointer) return;
    heap_free(*pointer);
    *pointer = nullptr;
}

void mem_add_low_memory_handler(LowMemoryHandler handler) {
    if (g_reserves.handler_count >= 5) return;
    g_reserves.handlers[g_reserves.handler_count++] = handler;
}

int mem_run_low_memory_handlers() {
    for (int i = 0; i < g_reserves.handler_count; ++i)
        if (g_reserves.handlers[i] && g_reserves.handlers[i]()) return 1;
    return 0;
}

int mem_enable_warnings(int flag) {
    g_reserves.warnings = static_cast<int16_t>(flag);
    return flag;
}

void mem_warn_low(int k) {
    // The reserve is freed even with warnings off; the reporting count makes any allocation inside
    // the warning fail quietly instead of retreating again.
    if (k < 0 || k > 1) return;
    mem_dispose(g_reserves.reserve[k]);
    if (!g_reserves.warnings) return;
    ++g_budget.reporting;
    plat_console_write("\a\a", 2);
    elog_write(k == 0 ? "\nWARNING: Less than 16k memory left.\nPRESS <ENTER> TO CONTINUE"
                      : "\nWARNING: Memory shortage, unsafe to continue! Please EXIT and store design!\n"
                        "PRESS <ENTER> TO CONTINUE");
    char line[2];
    plat_console_read_line(line, sizeof line);
    --g_budget.reporting;
}

void mem_report_failure(size_t size) {
    if (!g_reserves.warnings) return;
    char message[64];
    std::snprintf(message, sizeof message, "CXE999 Can't allocate %zu more bytes", size);
    ++g_budget.reporting;
    elog_write(message);
    --g_budget.reporting;
}

int mem_grab_video_memory() {
    // Added once per run: 512 paragraphs add 8192 bytes to capacity, and a second call returns 0.
    if (g_reserves.video_paragraphs == 0 || g_reserves.video_taken) return 0;
    g_reserves.video_taken = true;
    g_reserves.total_added += static_cast<uint32_t>(g_reserves.video_paragraphs) * 16u;
    ++g_budget.reporting;
    elog_write("\nPANIC. OUT OF MEMORY. Grabbing VIDEO card ram");
    --g_budget.reporting;
    return 1;
}

int32_t mem_free_total() {
    HeapBudget& b = budget();
    if (!b.capped) return INT32_MAX;
    size_t cap = capacity();
    // Clamped at 0 when in_use exceeds capacity and at INT32_MAX above that.
    size_t left = b.in_use < cap ? cap - b.in_use : 0;
    return left > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(left);
}

MemoryReserves& mem_state() { return g_reserves; }

void mem_reset_for_tests() {
    // The reserves are freed before the state is cleared so their bytes leave in_use; in_use
    // itself is not reset, since other blocks stay counted.
    mem_dispose(g_reserves.reserve[0]);
    mem_dispose(g_reserves.reserve[1]);
    g_reserves = MemoryReserves{{nullptr, nullptr}, 0, 1, {}, 0, 0, 0, 0, false, false};
    g_budget.reporting = 0;
    g_budget.calls = 0;
    g_budget.fail_countdown = 0;
    read_budget();
}

size_t mem_bytes_in_use() { return g_budget.in_use; }

void mem_fail_after(int64_t n) { g_budget.fail_countdown = n > 0 ? n : 0; }

bool mem_failure_pending() { return g_budget.fail_countdown > 0; }

int64_t mem_allocation_calls() { return g_budget.calls; }
