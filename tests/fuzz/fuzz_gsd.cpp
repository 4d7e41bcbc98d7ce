// Stimuli descriptions of the stimuli editor: the input is "<stimuli>.gsd", decoded as Load
// decodes it. A description that decodes is encoded as Save writes it, decoded and encoded
// again: the two encodings must be the same bytes. Its stimuli connection file and compiled
// program are made as a save makes them, and the simulator must load that program.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/mem.h"
#include "fuzz_support.h"
#include "simulation/simulator/sim_reset.h"
#include "simulation/simulator/stim_program.h"
#include "simulation/stimedit/stimfiles.h"
#include "simulation/stimedit/stimuli.h"

namespace {

const char* const SAVED = "1991-10-08,13:53:39";

// The encoding of a description that decodes; false when it does not.
bool encoded(const std::string& bytes, std::string* out, Stimuli** kept) {
    Stimuli* s = se_stimuli_new("fuzz", 1.0, 0);
    if (!s) return false;
    bool ok = se_gsd_decode(bytes.data(), bytes.size(), s) == SE_FILE_OK &&
              se_gsd_encode(s, SAVED, out) == SE_FILE_OK;
    if (ok && kept) *kept = s;
    else se_stimuli_free(s);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    mem_reset_for_tests();
    mem_enable_warnings(0);
    std::string first;
    if (!encoded(std::string(reinterpret_cast<const char*>(data), size), &first, nullptr)) return 0;
    std::string second;
    Stimuli* s = nullptr;
    if (!encoded(first, &second, &s) || second != first) std::abort();
    (void)se_et_text(s, SAVED);
    std::vector<uint8_t> program;
    if (se_sif_encode(s, "fuzz.sif", &program) == SE_FILE_OK) {
        fuzz::write_file("fuzz.sif", program.data(), program.size());
        sim_reset_for_tests();
        auto body = [] {
            if (!stim_load_program("fuzz.sif")) std::abort();
        };
        fuzz::run_trapped(body);
        sim_reset_for_tests();
    }
    se_stimuli_free(s);
    mem_reset_for_tests();
    return 0;
}
