// The simulator's writer of text results: records gathered and written in batches, each
// printed over the one printed before, must be in the file exactly as each record printed
// on its own, across the batches, the header writes that empty them and a run closed and
// opened again; and records read back from the file between the writes must not move any
// record from its place.
#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "simulation/common/result_codec.h"
#include "simulation/simulator/sim_result.h"
#include "testutil/testutil.h"

namespace {

using namespace simtest;

// The k-th record of a run that comes in waves: the same time, variance and deviation for a
// few records, causes and elements counting up with jumps, and now and then a column too
// wide for its value (a deviation or an element shown as '*').
QueueRecord wave_record(int k, int32_t cause) {
    QueueRecord q{};
    int wave = k / 7;
    int32_t element = k % 11 == 0 ? 123456 : 1 + (k * 37) % 9000;
    q.cause = cause;
    q.source_word = static_cast<int32_t>((static_cast<uint32_t>(1 + k % 3) << 23) | static_cast<uint32_t>(element));
    q.level_word = static_cast<int32_t>((static_cast<uint32_t>(k % 2) << 28) | (1u << 20) | static_cast<uint32_t>(k));
    q.record_word = static_cast<int32_t>((static_cast<uint32_t>(wave % 4) << 25) | static_cast<uint32_t>(k + 6));
    q.trigger_pin = static_cast<int16_t>(k % 13 == 0 ? -1200 : -1);
    q.output_pin = static_cast<int16_t>(1 + k % 3);
    q.level = static_cast<uint8_t>(k % 2);
    q.previous_level = static_cast<uint8_t>(1 - k % 2);
    q.element = element;
    q.variance = 2.25f + 0.001f * static_cast<float>(wave);
    q.delay_deviation = wave % 9 == 4 ? 1e10f : wave % 2 ? 1.5f : 0.0f;
    q.time = 500.0 + 13.0 * wave + (wave % 5 == 0 ? 0.00001 : 0.0);
    return q;
}

// Whether reading the record back gives its cause, element, output, level, variance and
// deviation, worked out from the record printed on its own.
bool reads_back_alone(const QueueRecord& q) {
    char text[RES_TEXT_COLUMNS];
    QueueRecord b{};
    res_encode_text_read_back(q, text, &b);
    return b.cause == q.cause && b.element == q.element && b.output_pin == q.output_pin && b.level == q.level &&
           std::bit_cast<uint32_t>(b.variance) == std::bit_cast<uint32_t>(q.variance) &&
           std::bit_cast<uint32_t>(b.delay_deviation) == std::bit_cast<uint32_t>(q.delay_deviation);
}

class ResultWriter : public RunTest {
protected:
    testutil::TempDir dir_{true};
    testutil::ScopedEnv clock_{"CAE_CLOCK", testutil::kFixedClock};
};

TEST_F(ResultWriter, RecordsPrintedOverTheOneBeforeAreEachAsPrintedAlone) {
    std::vector<QueueRecord> written;
    for (int run = 0; run < 2; ++run) {   // a second run after the first is closed
        SCOPED_TRACE(run);
        fresh_run(3, 2);
        sim_set_design("demo");
        sim_result_create(RES_FORM_TEXT);
        written.clear();
        SimRun& r = sim_run();
        for (int k = 0; k < 3500; ++k) {   // more than two batches of text records
            // The header is written (and the gathered records with it) after the first
            // record, after a batch of one, and in the middle of a batch.
            if (k == 1 || k == 2 || k == 700) elem_write_result_header(RES_STATUS_SETTLED);
            QueueRecord q = wave_record(k + run, written.empty() ? 0 : r.counters.records - (k % 4));
            r.counters.records += 1;
            int said = r.hooks.write_result(r.hooks.result_context, r.counters.records, q);
            ASSERT_EQ(said != 0, reads_back_alone(q)) << k;
            written.push_back(q);
        }
        elem_write_result_header(RES_STATUS_COMPLETE);
        sim_result_close();

        std::string file = testutil::read_file("demo.sir");
        constexpr size_t kStride = RES_TEXT_COLUMNS + 2;
        ASSERT_GE(file.size(), (RES_TEXT_HEADER_RECORDS + written.size()) * kStride);
        int stars = 0;
        for (size_t k = 0; k < written.size(); ++k) {
            const char* at = file.data() + (RES_TEXT_HEADER_RECORDS + k) * kStride;
            char alone[RES_TEXT_COLUMNS];
            res_encode_text(written[k], alone);
            ASSERT_EQ(std::string(at, kStride), std::string(alone, RES_TEXT_COLUMNS) + "\r\n") << "record " << k;
            if (std::string(at, RES_TEXT_COLUMNS).find('*') != std::string::npos) ++stars;
        }
        EXPECT_GT(stars, 100);   // columns shown as '*' came and went
    }
}

// The bytes of record `q` as the file holds them in `form`, written on its own.
std::string alone_in(ResForm form, const QueueRecord& q) {
    if (form == RES_FORM_BINARY) {
        uint8_t bytes[RES_BINARY_BYTES];
        res_encode_binary(q, bytes);
        return std::string(reinterpret_cast<const char*>(bytes), RES_BINARY_BYTES);
    }
    char text[RES_TEXT_COLUMNS];
    res_encode_text(q, text);
    return std::string(text, RES_TEXT_COLUMNS) + "\r\n";
}

// Records read back from the file while the run writes (as the race calculations do) and
// headers written between batches move the file away from where the next batch goes: every
// record must still land in its own place, in both forms, and read back as written.
TEST_F(ResultWriter, RecordsLandInTheirPlacesAroundReadsAndHeaderWrites) {
    struct Case {
        ResForm form;
        size_t stride;
        int32_t header_records;
    };
    const Case cases[] = {
        {RES_FORM_BINARY, RES_BINARY_BYTES, RES_BINARY_HEADER_RECORDS},
        {RES_FORM_TEXT, RES_TEXT_COLUMNS + 2, RES_TEXT_HEADER_RECORDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form == RES_FORM_BINARY ? "binary" : "text");
        fresh_run(3, 2);
        sim_set_design("demo");
        sim_result_create(c.form);
        SimRun& r = sim_run();
        ASSERT_EQ(r.counters.records, c.header_records);
        std::vector<QueueRecord> written;
        // Enough records for a few batches of either form; reads fall at the start, in the
        // middle and at the end of batches, and most batches follow the one before with
        // only reads between them (a header written early and late).
        const int count = c.form == RES_FORM_BINARY ? 9000 : 5000;
        for (int k = 0; k < count; ++k) {
            if (k == 5 || k == count - 100) elem_write_result_header(RES_STATUS_SETTLED);
            if (k % 613 == 17 && k > 0) {
                // An early record (on file by now, after a header write at the latest) and
                // the newest one.
                for (size_t n : {static_cast<size_t>(k) / 3, written.size() - 1}) {
                    QueueRecord back{};
                    ASSERT_TRUE(elem_read_queue_record(c.header_records + 1 + static_cast<int32_t>(n), &back)) << k;
                    QueueRecord want{};
                    std::string bytes = alone_in(c.form, written[n]);
                    if (c.form == RES_FORM_BINARY) {
                        res_decode_binary(reinterpret_cast<const uint8_t*>(bytes.data()), &want);
                    } else {
                        ASSERT_NE(res_decode_text(bytes.data(), RES_TEXT_COLUMNS, &want), RES_NOT_RECORD);
                    }
                    EXPECT_EQ(back.cause, want.cause) << k << " " << n;
                    EXPECT_EQ(back.element, want.element) << k << " " << n;
                    EXPECT_EQ(back.level_word, want.level_word) << k << " " << n;
                    EXPECT_EQ(back.time, want.time) << k << " " << n;
                }
            }
            QueueRecord q = wave_record(k, k == 0 ? 0 : r.counters.records - (k % 4));
            r.counters.records += 1;
            r.hooks.write_result(r.hooks.result_context, r.counters.records, q);
            written.push_back(q);
        }
        EXPECT_GT(sim_result_file_reads(), 0);   // some reads went to the file itself
        elem_write_result_header(RES_STATUS_COMPLETE);
        sim_result_close();

        std::string file = testutil::read_file("demo.sir");
        ASSERT_GE(file.size(), (static_cast<size_t>(c.header_records) + written.size()) * c.stride);
        for (size_t k = 0; k < written.size(); ++k) {
            const char* at = file.data() + (static_cast<size_t>(c.header_records) + k) * c.stride;
            ASSERT_EQ(std::string(at, c.stride), alone_in(c.form, written[k])) << "record " << k;
        }
    }
}

}  // namespace
