// The laser plotter on a full A3 sheet at 300 dots per inch (4961 x 3508 dots) with tens of
// thousands of items: tracks drawn as wide bands, round and oblong pads, discs, texts. The
// fills walk only their outlines' own rows, so the time grows with the items, not with the
// items times the sheet's height.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "manufacturing/laserplot/lp_pcl.h"
#include "manufacturing/laserplot/lp_raster.h"
#include "manufacturing/laserplot/lp_settings.h"
#include "platform/files.h"

namespace {

// A picture of about n items spread over an A3 sheet (extent 1 x 0.7071), as the artwork
// program writes them.
std::string make_picture(int n) {
    std::string s = "GKSM Track plan\r\nGKSM 500 A3 420.00 297.00 1.00000 0.70710\r\nGKSM 23 0.00100\r\n";
    unsigned seed = 1;
    auto next = [&seed](double top) {
        seed = seed * 1103515245u + 12345u;
        return top * ((seed >> 8) % 100000) / 100000.0;
    };
    char line[200];
    for (int i = 0; i < n; ++i) {
        double x = 0.02 + next(0.96), y = 0.02 + next(0.67);
        switch (i % 5) {
        case 0:
            std::snprintf(line, sizeof line, "GKSM 11 3 %.5f %.5f %.5f %.5f %.5f %.5f\r\n", x, y, x + 0.01, y,
                          x + 0.02, y + 0.01);
            break;
        case 1: std::snprintf(line, sizeof line, "GKSM 400 %.5f %.5f 0.00300 0.00100\r\n", x, y); break;
        case 2: std::snprintf(line, sizeof line, "GKSM 401 %.5f %.5f 0.00600 0.00300 0.00080\r\n", x, y); break;
        case 3: std::snprintf(line, sizeof line, "GKSM 402 %.5f %.5f 0.00100\r\nGKSM 82\r\n", x, y); break;
        default: std::snprintf(line, sizeof line, "GKSM 13 %.5f %.5f 4 U%03d\r\n", x, y, i % 1000); break;
        }
        s += line;
        if (i == 0) s += "GKSM 34 0.00000 0.00400 0.00300 0.00000\r\n";
    }
    return s + "GKSM 0\r\n";
}

struct Setup {
    Setup() {
        std::string path = std::string(CAE_BENCH_BIN_DIR) + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
        setenv("PATH", path.c_str(), 1);
        lp_open_fonts();
    }
};

void BM_RasteriseA3(benchmark::State& state) {
    static Setup setup;
    int n = static_cast<int>(state.range(0));
    std::string name = "/tmp/bench_laserplot_" + std::to_string(n) + ".mf";
    std::string picture = make_picture(n);
    plat_replace_file(name.c_str(), picture.data(), picture.size());
    LpPictureHeader header;
    if (lp_read_header(name.c_str(), &header) != LP_HEADER_OK) state.SkipWithError("bad picture");
    LaserSettings s = lp_settings();
    s.dpi = 300;
    s.dot_mm = 25.4 / 300;
    LpScale scale = lp_scale(header, s);
    for (auto _ : state) {
        LpBitmap b;
        if (!lp_bitmap_alloc(&b, 4961, 3508, false)) state.SkipWithError("no memory");
        lp_rasterise(name.c_str(), scale, "", &b, nullptr);
        benchmark::DoNotOptimize(b.set);
        lp_bitmap_free(&b);
    }
    state.counters["items"] = n;
    plat_remove(name.c_str());
}
BENCHMARK(BM_RasteriseA3)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_PackBitsA3Rows(benchmark::State& state) {
    // Rows of an A3 sheet at 300 dpi: 621 bytes, mostly blank with a few marks.
    std::vector<uint8_t> row(621, 0), out(lp_packbits_bound(621));
    for (size_t i = 0; i < row.size(); i += 37) row[i] = 0x3C;
    int64_t rows = state.range(0);
    for (auto _ : state)
        for (int64_t r = 0; r < rows; ++r) benchmark::DoNotOptimize(lp_packbits(row.data(), row.size(), out.data()));
}
BENCHMARK(BM_PackBitsA3Rows)->Arg(3508)->Arg(4 * 3508);

}  // namespace
