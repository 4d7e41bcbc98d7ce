// Result files as the result analysis reads them: the input is a result file (text or
// binary form); its header is read, every record decoded (up to a bound), and the cause
// chains of the last records walked through the file.
#include <cstdint>

#include "fuzz_support.h"
#include "simulation/common/probability.h"
#include "simulation/common/result_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("design.sir", data, size);
    ResultFile f;
    if (res_file_open(f, "design.sir") != RES_OPENED) return 0;
    ResultHeader h;
    res_file_header(f, &h);
    int32_t last = f.records > 5000 ? 5000 : static_cast<int32_t>(f.records);
    QueueRecord q{};
    for (int32_t n = 1; n <= last; ++n) res_file_read(f, n, &q);
    for (int32_t n = last; n > 0 && n > last - 3; --n) {
        RingNode* chain = res_cause_chain(res_file_reader(f), n);
        RingNode* other = res_cause_chain(res_file_reader(f), n > 1 ? n - 1 : n);
        res_difference_deviation(chain, other);
        res_free_cause_chain(chain);
        res_free_cause_chain(other);
    }
    res_file_close(f);
    return 0;
}
