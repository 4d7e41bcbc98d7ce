// The stimuli files as bytes: the hand-worked "demo" stimuli written byte for byte, read
// back, and damaged descriptions refused.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/endian.h"
#include "simulation/common/sif_codec.h"
#include "simulation/stimedit/stimfiles.h"
#include "simulation/stimedit/stimuli.h"
#include "testutil/testutil.h"

namespace {

// The saved-time text passed to each encoder and expected back in a decoded header; the fixtures
// hold it byte for byte, so changing it makes every comparison against them fail.
const char* kDate = "1991-10-08,13:53:39";

// Reads a fixture of the stimedit directory whole into a string, so binary fixtures compare
// directly against encoder output.
std::string fixture(const char* name) { return testutil::read_file(testutil::fixture(std::string("simulation/stimedit/") + name)); }

// A signal of a row with its transitions (value, mean, deviation), the first at 0.
void add(Stimuli* s, const char* name, float deviation, float row, std::vector<StimuliTransition> transitions) {
    // The list must not be empty, as its first entry is read unchecked; that entry gives the
    // initial value, while later entries are appended below.
    StimuliSignal* g = se_signal_new(name, deviation, transitions[0].value);
    g->row = row;
    // The new signal's initial transition takes the signal's deviation; this overwrites it with
    // the listed one, so the two may differ.
    se_first_transition(g)->deviation = transitions[0].deviation;
    // Later transitions are appended in the order given, each with its own mean and deviation.
    for (size_t i = 1; i < transitions.size(); ++i)
        se_transition_append(g, transitions[i].value, transitions[i].mean, transitions[i].deviation);
    // Inserting before the ring head puts the signal last, so signals keep the order in which add
    // is called.
    ring_insert_before(g, s->signals);
}

// The other fields start zeroed; the value is narrowed to 16 bits, which holds the 0 to 3 these
// tests use.
StimuliTransition tr(int value, float mean, float deviation) {
    StimuliTransition t{};
    t.value = static_cast<int16_t>(value);
    t.mean = mean;
    t.deviation = deviation;
    return t;
}

// The "demo" stimuli of the fixtures, built in memory.
Stimuli* demo() {
    // A fresh stimuli keeps the defaults not set here (window start 0, rows 0 to 25, maximum time
    // 1000), which the fixture records.
    Stimuli* s = se_stimuli_new("demo", 1.0, 0);
    s->header.time_end = 500.0f;
    s->header.grid_pitch = 50.0f;
    // CLK's last transition has deviation 1.5 against the signal's 1.0; EN uses X (2) and Z (3),
    // and its last transition at 1200 lies past the maximum time of 1000 that the read-back test
    // still finds in the header.
    add(s, "CLK", 1.0f, 2.0f, {tr(0, 0, 1.0f), tr(1, 100, 1.0f), tr(0, 200, 1.0f), tr(1, 300, 1.5f)});
    add(s, "EN", 2.0f, 4.0f, {tr(2, 0, 2.0f), tr(1, 100, 0.5f), tr(3, 250, 2.0f), tr(0, 1200, 2.0f)});
    return s;
}

// Frees the stimuli when the test's scope ends, including when an ASSERT returns early.
struct StimuliOwner {
    Stimuli* s;
    ~StimuliOwner() { se_stimuli_free(s); }
};

// One stimuli in memory is written three ways, as .gsd bytes, .et text and .sif bytes, each
// compared whole with its fixture.
TEST(StimFiles, DemoIsWrittenByteForByte) {
    StimuliOwner d{demo()};
    std::string gsd;
    ASSERT_EQ(se_gsd_encode(d.s, kDate, &gsd), SE_FILE_OK);
    EXPECT_EQ(gsd, fixture("demo.gsd"));
    EXPECT_EQ(se_et_text(d.s, kDate), fixture("demo.et"));
    std::vector<uint8_t> sif;
    // The file name is written into the .sif bytes, as the empty case below shows, so it must
    // match the name the fixture holds.
    ASSERT_EQ(se_sif_encode(d.s, "demo.sif", &sif), SE_FILE_OK);
    std::string expected = fixture("demo.sif");
    EXPECT_EQ(std::string(sif.begin(), sif.end()), expected);
}

// The "ab" stimuli that the session test builds by picks, built in memory.
TEST(StimFiles, TheSessionStimuliAreWrittenByteForByte) {
    // Both signals keep deviation 1.0 throughout and the time window keeps its default end, so
    // this fixture checks the default header fields.
    StimuliOwner d{se_stimuli_new("ab", 1.0, 0)};
    d.s->header.grid_pitch = 50.0f;
    add(d.s, "A", 1.0f, 2.0f, {tr(0, 0, 1.0f), tr(1, 100, 1.0f), tr(0, 200, 1.0f), tr(1, 300, 1.0f)});
    add(d.s, "B", 1.0f, 4.0f, {tr(0, 0, 1.0f), tr(1, 150, 1.0f), tr(2, 250, 1.0f), tr(3, 400, 1.0f)});
    std::string gsd;
    ASSERT_EQ(se_gsd_encode(d.s, kDate, &gsd), SE_FILE_OK);
    EXPECT_EQ(gsd, fixture("ab.gsd"));
    EXPECT_EQ(se_et_text(d.s, kDate), fixture("ab.et"));
    std::vector<uint8_t> sif;
    ASSERT_EQ(se_sif_encode(d.s, "ab.sif", &sif), SE_FILE_OK);
    EXPECT_EQ(std::string(sif.begin(), sif.end()), fixture("ab.sif"));
}

// Decoding and then encoding must give back the input exactly, so the decoder keeps every field
// the encoder writes.
TEST(StimFiles, DemoReadsBackAndWritesTheSameBytes) {
    std::string bytes = fixture("demo.gsd");
    // Decoding fills a stimuli that already exists; the damaged cases below show that a refusal
    // leaves it as it was.
    StimuliOwner d{se_stimuli_new("demo", 1.0, 0)};
    ASSERT_EQ(se_gsd_decode(bytes.data(), bytes.size(), d.s), SE_FILE_OK);
    const StimuliHeader& h = d.s->header;
    EXPECT_STREQ(h.title, "STIMULI DESCRIPTION");
    EXPECT_STREQ(h.saved, kDate);
    EXPECT_EQ(h.signal_count, 2);
    EXPECT_EQ(h.time_start, 0.0f);
    EXPECT_EQ(h.time_end, 500.0f);
    EXPECT_EQ(h.row_last, 25.0f);
    EXPECT_EQ(h.grid_pitch, 50.0f);
    EXPECT_EQ(h.max_time, 1000.0f);
    ASSERT_EQ(se_signal_count(d.s), 2);
    // The second signal in ring order is EN, so decoding keeps the file's signal order.
    StimuliSignal* en = se_next_signal(se_first_signal(d.s));
    EXPECT_EQ(en->name, "EN");
    EXPECT_EQ(en->row, 4.0f);
    EXPECT_EQ(en->deviation, 2.0f);
    ASSERT_EQ(se_transition_count(en), 4);
    // EN's third transition, value 3 in demo, reads back as SE_TRISTATE.
    StimuliTransition* z = se_next_transition(se_next_transition(se_first_transition(en)));
    EXPECT_EQ(z->value, SE_TRISTATE);
    EXPECT_EQ(z->mean, 250.0f);
    std::string again;
    ASSERT_EQ(se_gsd_encode(d.s, kDate, &again), SE_FILE_OK);
    EXPECT_EQ(again, bytes);
}

// With no signals the .et text still has its data line and a connections line of "0 0", and the
// .sif holds the procedure with a body of no statements.
TEST(StimFiles, ZeroSignalsGiveEmptyConnectionsAndAnEmptyBody) {
    StimuliOwner d{se_stimuli_new("empty", 1.0, 0)};
    EXPECT_EQ(se_et_text(d.s, kDate),
              "1991-10-08,13:53:39\n%STIMULI DATA\nSTIMULI STIMULI 0 0 0 100 0.001 1 1\n%STIMULI CONNECTIONS\n0 0\n");
    std::vector<uint8_t> sif;
    ASSERT_EQ(se_sif_encode(d.s, "empty.sif", &sif), SE_FILE_OK);
    // Marker, "empty.sif", no declarations, one statement: the procedure STIMULI without
    // declarations and with a body of 0 statements; no linked item, end of blocks.
    std::vector<uint8_t> expected = {1, 0, 10, 0};
    for (char c : std::string("empty.sif")) expected.push_back(static_cast<uint8_t>(c));
    expected.insert(expected.end(), {0, 0, 0, 1, 0, 7, 0});
    std::vector<uint8_t> image(30, 0);
    image[12] = 7;
    expected.insert(expected.end(), image.begin(), image.end());
    expected.insert(expected.end(), {8, 0, 'S', 'T', 'I', 'M', 'U', 'L', 'I', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(sif, expected);
}

// Near 1e8, single-precision values are 8 apart, so adding 1 leaves the value unchanged; the body
// must still end after the last wait.
TEST(StimFiles, TheBodyEndsBeyondTheIntegersOfSinglePrecision) {
    // A maximum time of 1e8 ns: "maximum time + 1" would be the maximum time itself in
    // single precision, yet the body ends after the last transition.
    StimuliOwner d{se_stimuli_new("x", 1.0, 0)};
    d.s->header.max_time = 1e8f;
    StimuliSignal* a = se_signal_new("A", 1.0, 0);
    se_transition_append(a, 1, 5e7, 1.0);
    se_transition_append(a, 0, 1e8, 1.0);
    ring_insert_before(a, d.s->signals);
    std::vector<uint8_t> sif;
    ASSERT_EQ(se_sif_encode(d.s, "x.sif", &sif), SE_FILE_OK);
    // The body's count: after the marker (2), "x.sif" (8), the declaration count (2), A's
    // declaration (2 + 58 + "A" 4 + "0" 4 + 2 + "#" 4 = 74), the statement count (2), the
    // procedure's kind and image (32), "STIMULI" (10) and its declaration count (2).
    ASSERT_GT(sif.size(), 134u);
    // Reads the body's statement count as a little-endian 16-bit value: three assignments and the
    // two waits between them, with nothing after the last.
    EXPECT_EQ(sif[132] | sif[133] << 8, 5) << "a w a w a";
    EXPECT_EQ(std::vector<uint8_t>(sif.end() - 4, sif.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(StimFiles, CountsBeyondSixteenBitsAreRefused) {
    StimuliOwner d{se_stimuli_new("big", 1.0, 0)};
    StimuliSignal* a = se_signal_new("A", 1.0, 0);
    ring_insert_before(a, d.s->signals);
    // The initial transition plus SE_MAX_COUNT minus 1 appended ones give SE_MAX_COUNT, the 32767
    // of the message below; values alternate 0 and 1 at times 1, 2, and so on, so no neighbour
    // repeats.
    for (int i = 1; i < SE_MAX_COUNT; ++i) se_transition_append(a, i % 2, i, 1.0);
    // The maximum time is raised above every transition time, the largest being 32766.
    d.s->header.max_time = 1e6f;
    std::string gsd;
    EXPECT_EQ(se_gsd_encode(d.s, kDate, &gsd), SE_FILE_OK) << "32767 transitions fit";
    std::vector<uint8_t> sif;
    // 32767 assignments and 32766 waits do not.
    EXPECT_EQ(se_sif_encode(d.s, "big.sif", &sif), SE_FILE_TOO_MANY_STATEMENTS);
    // A refused encode leaves the output empty rather than partly written.
    EXPECT_TRUE(sif.empty());
    // One more transition, at 40000, takes the count past the limit, and .gsd refuses it with its
    // output left empty too.
    se_transition_append(a, 1, 40000, 1.0);
    EXPECT_EQ(se_gsd_encode(d.s, kDate, &gsd), SE_FILE_TOO_MANY_TRANSITIONS);
    EXPECT_TRUE(gsd.empty());
}

// ---- Damaged descriptions --------------------------------------------------------------------

unsigned char* at_byte(std::string& b, size_t at) { return reinterpret_cast<unsigned char*>(&b[at]); }
// Writes little-endian, the byte order the decoder reads, into the string in place.
void put16(std::string& b, size_t at, int v) { le_put16(at_byte(b, at), static_cast<uint32_t>(v)); }
void put32(std::string& b, size_t at, uint32_t v) { le_put32(at_byte(b, at), v); }
void put_real(std::string& b, size_t at, float v) {
    uint32_t u;
    // memcpy moves the float's bit pattern into an integer so it is written like any 32-bit field.
    std::memcpy(&u, &v, 4);
    put32(b, at, u);
}

// Offsets in demo.gsd: CLK's record at 208 (name length, count, "CLK\0", hidden, deviation at
// 217, row at 221, transitions from 225, 10 bytes each: value, mean, deviation); EN's record
// at 265 (name at 269, transitions from 281).
constexpr size_t kClk = 208;
// Each transition record is 10 bytes (value 2, mean 4, deviation 4): from a record start +2 is the
// first mean, +10 the second value, +12 the second mean, +22 the third mean.
constexpr size_t kClkTransitions = 225;
constexpr size_t kEn = 265;
constexpr size_t kEnTransitions = 281;

// Each case damages a fresh copy of the good bytes and decodes into a fresh stimuli; a refusal
// must leave no signals and the header unchanged, which its default end of 1000, not the file's
// 500, reveals.
TEST(StimFiles, DamagedDescriptionsAreRefusedAndLoadNothing) {
    const std::string good = fixture("demo.gsd");
    // The length pins the layout that the offsets below assume.
    ASSERT_EQ(good.size(), 321u);
    struct Case {
        const char* what;
        void (*damage)(std::string&);
        SeFileResult result;
    } cases[] = {
        {"shorter than the header", [](std::string& b) { b.resize(207); }, SE_FILE_SHORT_HEADER},
        {"another title", [](std::string& b) { b[0] = 's'; }, SE_FILE_UNRECOGNIZED},
        {"a title without its NUL", [](std::string& b) { std::memset(&b[19], 'X', 63); }, SE_FILE_UNRECOGNIZED},
        {"the last signal cut short", [](std::string& b) { b.resize(b.size() - 3); }, SE_FILE_PREMATURE_END},
        {"one signal more than the file holds", [](std::string& b) { put32(b, 170, 3); }, SE_FILE_PREMATURE_END},
        {"a name longer than the file", [](std::string& b) { put16(b, kEn, 30000); }, SE_FILE_PREMATURE_END},
        {"a negative signal count", [](std::string& b) { put32(b, 170, 0xFFFFFFFFu); }, SE_FILE_UNRECOGNIZED},
        {"a negative name length", [](std::string& b) { put16(b, kClk, -4); }, SE_FILE_UNRECOGNIZED},
        {"no transitions", [](std::string& b) { put16(b, kClk + 2, 0); }, SE_FILE_UNRECOGNIZED},
        {"a name without its NUL", [](std::string& b) { b[kClk + 7] = 'Z'; }, SE_FILE_UNRECOGNIZED},
        {"a NUL inside a name", [](std::string& b) { b[kClk + 5] = '\0'; }, SE_FILE_UNRECOGNIZED},
        {"a blank inside a name", [](std::string& b) { b[kClk + 5] = ' '; }, SE_FILE_UNRECOGNIZED},
        {"two signals of one name",
         [](std::string& b) {
             // Raising the count to 3 and appending EN's record again gives a third signal also
             // named EN.
             put32(b, 170, 3);
             b += b.substr(kEn);
         },
         SE_FILE_UNRECOGNIZED},
        {"a value of 4", [](std::string& b) { put16(b, kClkTransitions + 10, 4); }, SE_FILE_UNRECOGNIZED},
        {"a negative value", [](std::string& b) { put16(b, kEnTransitions, -1); }, SE_FILE_UNRECOGNIZED},
        {"a first time other than 0", [](std::string& b) { put_real(b, kClkTransitions + 2, 5.0f); }, SE_FILE_UNRECOGNIZED},
        {"times out of order", [](std::string& b) { put_real(b, kClkTransitions + 22, 50.0f); }, SE_FILE_UNRECOGNIZED},
        {"an infinite time", [](std::string& b) { put32(b, kEnTransitions + 12, 0x7F800000u); }, SE_FILE_UNRECOGNIZED},
        {"a deviation that is no number", [](std::string& b) { put32(b, kClk + 9, 0x7FC00000u); }, SE_FILE_UNRECOGNIZED},
        {"a window start after its end", [](std::string& b) { put_real(b, 174, 600.0f); }, SE_FILE_UNRECOGNIZED},
        {"a window of no width", [](std::string& b) { put_real(b, 174, 500.0f); }, SE_FILE_UNRECOGNIZED},
        {"a window before 0", [](std::string& b) { put_real(b, 174, -1.0f); }, SE_FILE_UNRECOGNIZED},
        {"a window beyond the maximum time", [](std::string& b) { put_real(b, 198, 400.0f); }, SE_FILE_UNRECOGNIZED},
        {"a negative first row", [](std::string& b) { put_real(b, 178, -2.0f); }, SE_FILE_UNRECOGNIZED},
        {"rows upside down", [](std::string& b) { put_real(b, 186, 0.0f); }, SE_FILE_UNRECOGNIZED},
        {"a default value of 5", [](std::string& b) { put16(b, 206, 5); }, SE_FILE_UNRECOGNIZED},
        {"a maximum time that is no number", [](std::string& b) { put32(b, 198, 0x7FC00000u); }, SE_FILE_UNRECOGNIZED},
    };
    // Cases run one after another, each on its own damaged copy, so no damage carries over.
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        StimuliOwner d{se_stimuli_new("x", 1.0, 0)};
        EXPECT_EQ(se_gsd_decode(bytes.data(), bytes.size(), d.s), c.result) << c.what;
        EXPECT_EQ(se_signal_count(d.s), 0) << c.what;
        EXPECT_EQ(d.s->header.time_end, 1000.0f) << c.what << ": the header stays as it was";
    }
}

// Decoding accepts two transitions at one time and bytes after the last signal.
TEST(StimFiles, EqualTimesAndTrailingBytesAreAccepted) {
    std::string bytes = fixture("demo.gsd");
    // CLK's second transition moved onto its first: times may stand together.
    put_real(bytes, kClkTransitions + 12, 0.0f);
    bytes += "trailing";
    StimuliOwner d{se_stimuli_new("x", 1.0, 0)};
    EXPECT_EQ(se_gsd_decode(bytes.data(), bytes.size(), d.s), SE_FILE_OK);
    EXPECT_EQ(se_signal_count(d.s), 2);
}

}  // namespace
