// Memory straight from the system, for the big tables that a long run reaches all over.
#pragma once

#include <cstddef>

// The size of a large page: a mapping is laid out on these.
constexpr size_t kPlatLargePage = size_t{2} << 20;

// `size` bytes (rounded up to whole large pages), zero-filled, beginning on a large page and
// asked to be backed by large pages where the system gives them, so that walking the table
// at random misses few address translations; the pages are taken only as they are first
// written. Null when the system has no room (or size is 0).
void* plat_map_large(size_t size);

// Gives back a mapping of plat_map_large with the size it was asked with.
void plat_unmap_large(void* block, size_t size);

// The size plat_map_large lays out for `size` bytes (0 when it cannot be rounded up).
size_t plat_large_size(size_t size);
