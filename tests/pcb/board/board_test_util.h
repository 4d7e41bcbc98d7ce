// Shared set-up of the board-store tests: a fixed clock, clean module state and the
// messages a store shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/endian.h"
#include "base/mem.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "testutil/testutil.h"

namespace boardtest {

inline std::string& messages() {
    static std::string m;
    return m;
}
inline void collect(const char* message) { messages() += message; }

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws_reset_for_tests();
        pcb_install_store_layout();
        ws_set_message_hook(collect);
        messages().clear();
    }
    void TearDown() override {
        ws_free(store);
        ws_reset_for_tests();
    }
    WordStore* store = nullptr;
    testutil::ScopedEnv clock_{"CAE_CLOCK", testutil::kFixedClock};
};

// Little-endian bytes of 16-bit words.
inline std::string le_words(const std::vector<int32_t>& words) {
    std::string out;
    for (int32_t w : words) le_append16(out, static_cast<uint32_t>(w));
    return out;
}

inline std::string fixture_path(const std::string& name) {
    return testutil::fixture("pcb/" + name);
}
inline std::string fixture_bytes(const std::string& name) {
    return testutil::read_file(fixture_path(name));
}

}  // namespace boardtest
