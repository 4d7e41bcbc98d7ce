// The timing diagram of the result analysis on generated results of a million and ten
// million records (binary form) with 20 testpoints: the first diagram, a pan, a zoom inside
// the loaded window and the fault coverage. The index of testpoint values keeps a bounded
// number of points, whatever the size of the result (the counter "index_bytes").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/mem.h"
#include "simulation/common/result_codec.h"
#include "simulation/common/result_file.h"
#include "simulation/simresult/rescover.h"
#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/reswave.h"

namespace {

constexpr int32_t kSignals = 100;
constexpr int kTestpoints = 20;

// A result of n transition records, one per ns, cycling over the signals (elements 1 ..
// kSignals, output pin 1), each caused by the record 37 before it.
struct Generated {
    std::string name;
    ResultFile file;
    ResultRun run;
    ResultNetwork net;
};

Generated* generate(int32_t n) {
    auto* g = new Generated;
    g->name = (std::filesystem::temp_directory_path() / ("bench_simresult_" + std::to_string(n) + ".que")).string();
    if (!std::filesystem::exists(g->name)) {
        std::FILE* f = std::fopen(g->name.c_str(), "wb");
        ResultHeader h;
        h.status = RES_STATUS_COMPLETE;
        h.current_time = n;
        h.records = n + 1;
        h.transitions = n;
        h.connections = kSignals;
        h.first_transition = RES_BINARY_FIRST_TRANSITION;
        uint8_t rec[RES_BINARY_BYTES];
        res_encode_binary_header(h, rec);
        std::fwrite(rec, 1, sizeof rec, f);
        std::vector<uint8_t> buffer;
        for (int32_t k = 0; k < n; ++k) {
            QueueRecord q{};
            q.element = 1 + k % kSignals;
            q.output_pin = 1;
            q.source_word = q.element | (1 << 23);
            q.previous_level = static_cast<uint8_t>((k / kSignals) % 2);
            q.level = static_cast<uint8_t>(1 - q.previous_level);
            q.cause = k >= 37 ? k - 37 + RES_BINARY_FIRST_TRANSITION : 0;
            q.variance = 0.25f;
            q.delay_deviation = 0.5f;
            q.time = k + 0.5;
            res_encode_binary(q, rec);
            buffer.insert(buffer.end(), rec, rec + sizeof rec);
            if (buffer.size() > (1u << 22)) {
                std::fwrite(buffer.data(), 1, buffer.size(), f);
                buffer.clear();
            }
        }
        std::fwrite(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
    }
    res_file_open(g->file, g->name.c_str());
    g->run.form = RES_FORM_BINARY;
    g->run.first_transition = RES_BINARY_FIRST_TRANSITION;
    g->run.last_record = n + 1;
    g->run.end_time = n;
    g->run.span = n;
    g->net.signal.push_back(nullptr);
    for (int32_t k = 1; k <= kSignals; ++k) {
        auto* s = mem_new<ResSignal>();
        s->name = "S" + std::to_string(k);
        s->drivers = 1;
        g->net.signal.push_back(s);
    }
    g->net.signals = kSignals;
    return g;
}

Generated& result(int32_t n) {
    static Generated* small = nullptr;
    static Generated* large = nullptr;
    Generated*& g = n <= 1000000 ? small : large;
    if (!g) g = generate(n);
    return *g;
}

void show_testpoints(ResDisplay& d, const Generated& g) {
    resdisplay_reset(d, g.run.span);
    for (int k = 0; k < kTestpoints; ++k) resdisplay_add_signal(d, g.net, 1 + 5 * k, true);
}

int64_t index_bytes(const ResIndex& x) {
    return static_cast<int64_t>(x.values.size() + (x.record.size() + x.latest.size()) * sizeof(double));
}

// The first diagram: a fresh index, the initial window (a twentieth of the span).
void BM_FirstDiagram(benchmark::State& state) {
    Generated& g = result(static_cast<int32_t>(state.range(0)));
    ResDisplay d;
    show_testpoints(d, g);
    ResIndex x;
    for (auto _ : state) {
        resindex_reset(x);
        const double w[2] = {0, g.run.span / 20};
        reswave_load(g.file, g.run, d, w, x);
    }
    state.counters["index_bytes"] = static_cast<double>(index_bytes(x));
    resdisplay_free(d);
}

// Pans of a window of a twentieth of the span to places all over the result, once the index
// has been built by a first pan to the end.
void BM_Pan(benchmark::State& state) {
    Generated& g = result(static_cast<int32_t>(state.range(0)));
    ResDisplay d;
    show_testpoints(d, g);
    ResIndex x;
    const double width = g.run.span / 20;
    const double last[2] = {g.run.span - width, g.run.span};
    reswave_load(g.file, g.run, d, last, x);
    int step = 0;
    for (auto _ : state) {
        double start = (step++ * 7 % 19) * width;
        const double w[2] = {start, start + width};
        reswave_load(g.file, g.run, d, w, x);
    }
    state.counters["index_bytes"] = static_cast<double>(index_bytes(x));
    resdisplay_free(d);
}

// A zoom by picks in the diagram loads nothing: what is measured is the loading of a typed
// window of a hundredth of the span in the middle.
void BM_Zoom(benchmark::State& state) {
    Generated& g = result(static_cast<int32_t>(state.range(0)));
    ResDisplay d;
    show_testpoints(d, g);
    ResIndex x;
    const double whole[2] = {0, g.run.span};
    reswave_load(g.file, g.run, d, whole, x);
    for (auto _ : state) {
        const double w[2] = {g.run.span / 2, g.run.span / 2 + g.run.span / 100};
        reswave_load(g.file, g.run, d, w, x);
    }
    resdisplay_free(d);
}

void BM_FaultCoverage(benchmark::State& state) {
    Generated& g = result(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        ResCoverage c = rescover_compute(g.file, g.run, g.net);
        benchmark::DoNotOptimize(c.visible);
    }
}

BENCHMARK(BM_FirstDiagram)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pan)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zoom)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaultCoverage)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
