// pcldecode FILE.prn OUT.(pbm|png|tif) [page]: the raster rows that the laser plotter sent to a
// printer port, as an image. Prints the page count and the chosen page's size.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/pcl_decode.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: pcldecode FILE.prn OUT.pbm|OUT.png|OUT.tif [page]\n");
        return 2;
    }
    // The whole file is read into memory at once; an empty file reads nothing and decodes to no
    // pages.
    long long size = plat_file_size(argv[1]);
    int h = plat_open(argv[1], PLAT_READ);
    if (size < 0 || h < 0) {
        std::fprintf(stderr, "pcldecode: can't open %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    long got = size > 0 ? plat_read(h, data.data(), data.size()) : 0;
    plat_close(h);
    // A short read counts as failure, because got must equal the full size.
    if (got != size) {
        std::fprintf(stderr, "pcldecode: can't read %s\n", argv[1]);
        return 1;
    }
    std::vector<PclPage> pages;
    std::string error;
    if (!pcl_decode(data.data(), data.size(), &pages, &error)) {
        std::fprintf(stderr, "pcldecode: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Pages are numbered from 1. Text that is not a number parses as 0 and is refused by the range
    // check below, after the page count has been printed.
    long page = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 1;
    std::printf("%zu page(s)\n", pages.size());
    if (page < 1 || static_cast<size_t>(page) > pages.size()) {
        std::fprintf(stderr, "pcldecode: %s has no page %ld\n", argv[1], page);
        return 1;
    }
    const PclPage& p = pages[static_cast<size_t>(page - 1)];
    if (!pcl_write_image(p, argv[2], &error)) {
        std::fprintf(stderr, "pcldecode: %s\n", error.c_str());
        return 1;
    }
    // The width reported is the longest row times 8, the same width the image is written with.
    std::printf("page %ld: %zu x %zu dots at %d dpi -> %s\n", page, p.width_bytes() * 8, p.rows.size(), p.dpi, argv[2]);
    return 0;
}
