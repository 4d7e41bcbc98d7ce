// The PCL raster decoder of tools/: pages, compression modes and damaged streams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/testutil.h"
#include "tools/pcl_decode.h"

namespace {

using namespace std::string_literals;

bool decode(const std::string& bytes, std::vector<PclPage>* pages, std::string* error) {
    return pcl_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pages, error);
}

TEST(PclDecoder, PagesRowsAndModes) {
    // Page 1: resolution 300, a raw row, a PackBits row (a run of three 0x0F, a literal
    // 0xA5) in a combined sequence; a form feed ends it. Page 2 after a reset: one raw row.
    std::string s = "\x1b" "E\x1b*t300R\x1b*r1A\x1b*b2W\x12\x34\x1b*b2m4W\xFE\x0F\x00\xA5\x1b*rB\x0c"s;
    s += "\x1b&l1O\x1b*b0m1W\x80\x1b" "E"s;
    std::vector<PclPage> pages;
    std::string error;
    ASSERT_TRUE(decode(s, &pages, &error)) << error;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].dpi, 300);
    EXPECT_EQ(pages[0].rows, (std::vector<std::vector<uint8_t>>{{0x12, 0x34}, {0x0F, 0x0F, 0x0F, 0xA5}}));
    EXPECT_FALSE(pages[0].all_packbits);
    EXPECT_EQ(pages[0].width_bytes(), 4u);
    EXPECT_EQ(pages[1].rows, (std::vector<std::vector<uint8_t>>{{0x80}}));
}

TEST(PclDecoder, DamagedStreamsAreRefused) {
    const std::string cases[] = {
        "\x1b*b5W\x01\x02"s,                 // the transfer is cut off
        "\x1b*b2m3W\x05\x01\x02"s,           // a literal runs past the row's data
        "\x1b*b3m1W\x00"s,                   // compression mode 3
        "\x1b*b"s,                           // the sequence is cut off
    };
    for (const std::string& c : cases) {
        std::vector<PclPage> pages;
        std::string error;
        EXPECT_FALSE(decode(c, &pages, &error)) << c.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST(PclDecoder, PortableBitmapOfAPage) {
    // Rows of unequal length are widened with clear dots to the longest; a set bit is black.
    testutil::TempDir dir;
    PclPage page;
    page.rows = {{0xC0}, {0x01, 0x80}};
    std::string error;
    ASSERT_TRUE(pcl_write_image(page, dir.file("p.pbm"), &error)) << error;
    EXPECT_EQ(testutil::read_file(dir.file("p.pbm")), "P4\n16 2\n\xC0\x00\x01\x80"s);
    EXPECT_FALSE(pcl_write_image(page, dir.file("p.gif"), &error));
    EXPECT_FALSE(pcl_write_image(PclPage{}, dir.file("e.pbm"), &error));
    EXPECT_FALSE(testutil::file_exists(dir.file("e.pbm")));
}

}  // namespace
