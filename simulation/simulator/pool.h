// Pools of the records that every transition takes and gives back (signal processes and
// transition records): blocks cut from chunks that the memory manager lays on large pages
// (a large network's records lie all over its pool, and with small pages nearly every one
// read missed its address translation), numbered slots, and a
// stack of released records that is handed out again first, so that a run asks the heap
// only when it has more records alive than ever before, and a record released a moment ago
// (still in the cache) is the next one used. Records lie on whole cache lines (a block
// begins on a line and a record's place is rounded up to lines), so that reading a record
// never touches more lines than its size needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "base/mem.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIM_POOL_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_POOL_CHECKED 1
#endif
#endif
#ifdef SIM_POOL_CHECKED
#include <sanitizer/asan_interface.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

template <class T>
struct SimPool {
    static constexpr int kBlockShift = 8;
    static constexpr int32_t kBlock = int32_t{1} << kBlockShift;
    static constexpr size_t kLine = 64;
    // The place of a record: its size rounded up to whole lines.
    static constexpr size_t kStride = (sizeof(T) + kLine - 1) / kLine * kLine;
    static_assert(alignof(T) <= kLine, "a pool record is aligned to at most a cache line");

    // The chunks that blocks are cut from, mem_alloc_large of kChunk bytes each.
    static constexpr size_t kChunk = size_t{2} << 20;
    static_assert(kStride * kBlock <= kChunk, "a chunk holds a block");
    std::vector<char*> blocks;  // kBlock records each, on a line; slot 0 of block 0 is never
                                // handed out
    std::vector<void*> memory;  // the chunks
    size_t chunk_left = 0;      // the bytes of the last chunk not yet cut into blocks
    // A record given back, with its slot when the giver named it (0 otherwise).
    struct Released {
        T* record;
        int32_t slot;
    };
    std::vector<Released> released;   // the records given back, the last one on top
    int32_t made = 1;           // slots handed out so far, slot 0 included
    // Set when the records taken are written whole with put before they are read:
    // a record given back and taken again is then not asked into the cache beforehand.
    bool streamed = false;

    // A record (its plain fields zero when it is new, as they were left when it was given
    // back otherwise), or null when memory is exhausted. Its slot goes to *slot (when
    // given): a new record's, or the one named when it was given back (0 when none was), so
    // that the record need not be read to learn it.
    T* take(int32_t* slot_out = nullptr) {
        if (!released.empty()) {
            Released top = released.back();
            T* t = top.record;
            released.pop_back();
            if (slot_out) *slot_out = top.slot;
            // The next record handed out is asked for now, so that it is in the cache when
            // it is written: a record given back without being read may have left it.
            if (!streamed && !released.empty()) __builtin_prefetch(released.back().record, 1);
#ifdef SIM_POOL_CHECKED
            ASAN_UNPOISON_MEMORY_REGION(t, sizeof(T));
#endif
            return t;
        }
        if (((made & (kBlock - 1)) == 0 || blocks.empty()) && !add_block()) return nullptr;
        int32_t slot = made++;
        if (slot_out) *slot_out = slot;
        return ::new (blocks.back() + kStride * static_cast<size_t>(slot & (kBlock - 1))) T();
    }
    // Cuts the next block from the last chunk, or from a new one when it has no room left;
    // false when memory is exhausted. Kept out of line: a pool mostly hands out records
    // given back, and the taking is inlined where records are made.
    [[gnu::noinline]] bool add_block() {
        if (blocks.empty()) made = 1;
        // Chunks begin on a large page and blocks are whole lines: every block begins on a
        // line.
        if (chunk_left < kStride * kBlock) {
            void* chunk = mem_alloc_large(kChunk);
            if (!chunk) return false;
#ifdef SIM_POOL_CHECKED
            // What is not yet cut into blocks is out of bounds, as past a heap block.
            ASAN_POISON_MEMORY_REGION(chunk, kChunk);
#endif
            memory.push_back(chunk);
            chunk_left = kChunk;
        }
        blocks.push_back(static_cast<char*>(memory.back()) + (kChunk - chunk_left));
#ifdef SIM_POOL_CHECKED
        ASAN_UNPOISON_MEMORY_REGION(blocks.back(), kStride * kBlock);
#endif
        chunk_left -= kStride * kBlock;
        return true;
    }
    // A record given back is out of bounds for the address sanitizer until it is taken
    // again, so that a use after it was given back is caught as a use after free would be.
    void give(T* t, int32_t slot = 0) {
        released.push_back(Released{t, slot});
        if (!streamed) __builtin_prefetch(t, 1);   // the next take hands it out, mostly soon
#ifdef SIM_POOL_CHECKED
        ASAN_POISON_MEMORY_REGION(t, sizeof(T));
#endif
    }
    // Writes a whole record taken from the pool; in a streamed pool past the cache, a line at
    // a time: a record taken again has mostly left the cache since it was given back, and it
    // is read next only when its transition runs, so reading its old lines first is wasted.
    // The sanitizer does not see the stores past the cache: a checked build writes a place
    // that is out of bounds (a record not taken) plainly, so that the write is reported.
    void put(T* to, const T& value) const {
#if defined(__SSE2__)
        if constexpr (sizeof(T) == kStride && kStride % 16 == 0) {
            if (streamed) {
#ifdef SIM_POOL_CHECKED
                if (__asan_region_is_poisoned(to, sizeof(T))) {
                    *to = value;
                    return;
                }
#endif
                auto* d = reinterpret_cast<__m128i*>(to);
                const auto* from = reinterpret_cast<const __m128i*>(&value);
                for (size_t i = 0; i < kStride / 16; ++i) _mm_stream_si128(d + i, _mm_loadu_si128(from + i));
                return;
            }
        }
#endif
        *to = value;
    }
    // The slot of the record that the next take hands out (0 when it was given back without
    // one), so that what goes with it can be asked into the cache ahead.
    int32_t next_slot() const {
        if (!released.empty()) return released.back().slot;
        return blocks.empty() ? 1 : made;
    }
    // The records handed out and not given back.
    int32_t in_use() const { return made - 1 - static_cast<int32_t>(released.size()); }
    // The record of a slot (1 .. made - 1).
    T* at(int32_t slot) const {
        return reinterpret_cast<T*>(blocks[static_cast<size_t>(slot >> kBlockShift)] +
                                    kStride * static_cast<size_t>(slot & (kBlock - 1)));
    }
    SimPool() = default;
    SimPool(const SimPool&) = delete;
    SimPool& operator=(const SimPool&) = delete;
    SimPool(SimPool&& o) noexcept
        : blocks(std::move(o.blocks)), memory(std::move(o.memory)), chunk_left(o.chunk_left),
          released(std::move(o.released)), made(o.made), streamed(o.streamed) {
        o.blocks.clear();
        o.memory.clear();
        o.chunk_left = 0;
        o.released.clear();
        o.made = 1;
    }
    SimPool& operator=(SimPool&& o) noexcept {
        if (this != &o) {
            clear();
            blocks.swap(o.blocks);
            memory.swap(o.memory);
            std::swap(chunk_left, o.chunk_left);
            released.swap(o.released);
            std::swap(made, o.made);
            std::swap(streamed, o.streamed);
        }
        return *this;
    }
    // The blocks go with the pool (the pools of a run live until the program ends): only the
    // pool's list reaches a block whose records were all given back.
    ~SimPool() { clear(); }
    // Frees every block: every record of the pool is gone.
    void clear() {
#ifdef SIM_POOL_CHECKED
        for (void* m : memory) ASAN_UNPOISON_MEMORY_REGION(m, kChunk);
#endif
        for (void* m : memory) mem_dispose_large(m, kChunk);
        blocks.clear();
        blocks.shrink_to_fit();
        memory.clear();
        memory.shrink_to_fit();
        chunk_left = 0;
        released.clear();
        released.shrink_to_fit();
        made = 1;
        streamed = false;
    }
};
