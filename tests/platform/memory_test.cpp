// Large mappings: aligned to a large page, zero-filled over their whole size, and given back.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(LargeMapping, SizesRoundUpToWholeLargePages) {
    struct Case {
        size_t asked;
        size_t laid_out;
    };
    const Case cases[] = {
        {0, 0},
        {1, kPlatLargePage},
        {kPlatLargePage, kPlatLargePage},
        {kPlatLargePage + 1, 2 * kPlatLargePage},
        {SIZE_MAX, 0},   // cannot be rounded up
    };
    for (const Case& c : cases) EXPECT_EQ(plat_large_size(c.asked), c.laid_out) << c.asked;
}

TEST(LargeMapping, BeginsOnALargePageZeroFilledAndWritableToItsEnd) {
    for (size_t size : {size_t{100}, kPlatLargePage + 4096}) {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(plat_map_large(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kPlatLargePage, 0u);
        size_t whole = plat_large_size(size);
        // Every page of the laid-out size reads zero and takes a write.
        for (size_t at = 0; at < whole; at += 4096) {
            ASSERT_EQ(block[at], 0) << at;
            block[at] = 0x5A;
        }
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[whole - 1], 0);
        plat_unmap_large(block, size);
    }
}

TEST(LargeMapping, NothingIsMappedForNoSizeOrOneTooLarge) {
    EXPECT_EQ(plat_map_large(0), nullptr);
    EXPECT_EQ(plat_map_large(SIZE_MAX), nullptr);
    EXPECT_EQ(plat_map_large(SIZE_MAX - kPlatLargePage), nullptr);
    plat_unmap_large(nullptr, 100);   // nothing to give back
}

}  // namespace
