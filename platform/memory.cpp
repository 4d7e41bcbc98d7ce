// Large mappings: anonymous memory aligned to a large page and hinted for large pages.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

size_t plat_large_size(size_t size) {
    if (size == 0 || size > SIZE_MAX - kPlatLargePage) return 0;
    return (size + kPlatLargePage - 1) / kPlatLargePage * kPlatLargePage;
}

void* plat_map_large(size_t size) {
    size_t whole = plat_large_size(size);
    if (whole == 0 || whole > SIZE_MAX - kPlatLargePage) return nullptr;
    // One large page more than needed, so that a large-page boundary lies within it; the
    // ends outside the aligned part go back at once.
    size_t span = whole + kPlatLargePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + kPlatLargePage - 1) & ~(uintptr_t{kPlatLargePage} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    uintptr_t end = start + span;
    if (end > aligned + whole) munmap(reinterpret_cast<void*>(aligned + whole), end - (aligned + whole));
    auto* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only a hint: without large pages the mapping works with small ones.
    madvise(block, whole, MADV_HUGEPAGE);
#endif
    return block;
}

void plat_unmap_large(void* block, size_t size) {
    if (!block) return;
    size_t whole = plat_large_size(size);
    if (whole != 0) munmap(block, whole);
}
