// Memory manager with reserves.
//
// Every record of the suite is allocated here. When the heap is exhausted the allocation
// retreats in stages: registered low-memory handlers, then the two 8 KB reserves given up
// one at a time with a warning each, then the video region declared in "%RAM", and only
// then a failure reported as "CXE999 Can't allocate %d more bytes".
//
// The heap is the process heap under a budget: $CAE_HEAP_LIMIT (bytes) caps the bytes
// handed out (unset: no cap). A "%RAM" region adds its size to the budget, so every stage
// of the retreat can be reached in a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

using LowMemoryHandler = int (*)();

// A block of at least size bytes (0 counts as 1), or null after every stage failed. The
// first call of the program sets up the two reserves.
void* mem_alloc(size_t size);
// As mem_alloc, zero-filled; does not set up the reserves.
void* mem_alloc_zeroed(size_t size);
// Resizes a block (null: a plain allocation); same stages; does not set up the reserves.
// On failure the old block is left as it was and null is returned.
void* mem_realloc(void* block, size_t size);
// As mem_alloc_zeroed, straight from the system and laid on large pages where it gives them
// (plat_map_large), for a big table that a long run reaches all over. Same budget and
// stages; given back only with mem_dispose_large and the same size.
void* mem_alloc_large(size_t size);
// Frees *pointer, of mem_alloc_large with `size`, and sets it to null; nothing happens when
// it is already null.
void mem_dispose_large_raw(void** pointer, size_t size);
template <class T>
inline void mem_dispose_large(T*& pointer, size_t size) {
    void* p = const_cast<void*>(static_cast<const void*>(pointer));
    mem_dispose_large_raw(&p, size);
    pointer = nullptr;
}
// Frees *pointer and sets it to null; nothing happens when it is already null.
void mem_dispose_raw(void** pointer);
template <class T>
inline void mem_dispose(T*& pointer) {
    void* p = const_cast<void*>(static_cast<const void*>(pointer));
    mem_dispose_raw(&p);
    pointer = nullptr;
}

// A block for a table that may grow big and is reached all over: from kMemTableLarge bytes
// on of mem_alloc_large, below of mem_alloc_zeroed; zero-filled either way. Given back
// only with mem_dispose_table and the same size.
constexpr size_t kMemTableLarge = size_t{1} << 20;
void* mem_alloc_table(size_t size);
void mem_dispose_table_raw(void** pointer, size_t size);
template <class T>
inline void mem_dispose_table(T*& pointer, size_t size) {
    void* p = const_cast<void*>(static_cast<const void*>(pointer));
    mem_dispose_table_raw(&p, size);
    pointer = nullptr;
}

// The allocator of a std::vector that is such a table. Throws std::bad_alloc when the memory
// manager has none left, as the standard one does.
template <class T>
struct MemTableAllocator {
    using value_type = T;
    MemTableAllocator() = default;
    template <class U>
    MemTableAllocator(const MemTableAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = mem_alloc_table(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { mem_dispose_table(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const MemTableAllocator<U>&) const noexcept { return true; }
};

// Appends a handler (at most 5 are held; more are ignored). A handler returns nonzero when
// it released memory (through mem_dispose); it must not allocate. A pass whose handler
// claims a release that freed nothing goes on to the next stage.
void mem_add_low_memory_handler(LowMemoryHandler handler);
// Calls the handlers in order; 1 as soon as one returns nonzero, else 0.
int mem_run_low_memory_handlers();
// Sets the warnings flag (on: 1) and returns it.
int mem_enable_warnings(int flag);
// Gives up reserve k (0 or 1); with warnings on, rings the bell twice, logs the warning
// and waits for a line feed on stdin (or its end).
void mem_warn_low(int k);
// With warnings on, logs "CXE999 Can't allocate %d more bytes".
void mem_report_failure(size_t size);
// Reads "%RAM" of "cae.lgn" once; 0 when the file cannot be opened, else 1.
int mem_read_ram_section();
// Adds the declared video region to the heap once; 1 when it was added, else 0.
int mem_grab_video_memory();
// Bytes the allocator can still hand out (a large number when there is no cap); the
// reserves count as used.
int32_t mem_free_total();

// Typed helpers: construct a record in a block of mem_alloc_zeroed (so plain fields start
// at zero), and destroy it again. mem_new returns null when the allocation failed.
template <class T, class... Args>
inline T* mem_new(Args&&... args) {
    void* block = mem_alloc_zeroed(sizeof(T));
    if (!block) return nullptr;
    return ::new (block) T(std::forward<Args>(args)...);
}
template <class T>
inline void mem_delete(T*& record) {
    if (!record) return;
    record->~T();
    mem_dispose(record);
}

// The manager's state, one per program; tests reset it between cases.
struct MemoryReserves {
    void* reserve[2];
    int16_t stage;
    int16_t warnings;
    LowMemoryHandler handlers[5];
    int16_t handler_count;
    uint32_t video_start;       // start paragraph of the video region
    uint16_t video_paragraphs;  // its size in paragraphs; 0: none declared
    uint32_t total_added;       // bytes that "%RAM" regions (and the video region) added
    bool ram_read;
    bool video_taken;           // the video region was added to the heap
};
MemoryReserves& mem_state();
// Frees the reserves, clears the stage, the handlers and the "%RAM" state, turns the
// warnings on and re-reads the budget from $CAE_HEAP_LIMIT. Blocks handed out earlier stay
// valid and stay counted.
void mem_reset_for_tests();
// Bytes currently handed out (reserves included).
size_t mem_bytes_in_use();

// Allocation-failure sweeps. mem_fail_after(n) makes the n-th allocation call from now
// (mem_alloc, mem_alloc_zeroed, mem_realloc or mem_alloc_large, and so mem_alloc_table;
// n >= 1) fail as an exhausted heap would: every heap attempt of that call fails, so the
// staged retreat runs in full before it returns null. Later calls are served again. n = 0
// cancels a pending failure.
void mem_fail_after(int64_t n);
// True while a failure set by mem_fail_after has not happened yet.
bool mem_failure_pending();
// Allocation calls made since the last mem_reset_for_tests (so a sweep learns how many an
// operation makes).
int64_t mem_allocation_calls();
