// Reading PROM files as the simulator's memories read them: a file the PROM generator wrote,
// line ends of every kind, the end record, and long records bounded.
#include <gtest/gtest.h>

#include <string>

#include "testutil/testutil.h"
#include "utilities/promgen/prom_file.h"
#include "utilities/promgen/promgen.h"

namespace {

std::string words_of(const PromWords& w) {
    std::string out;
    for (int32_t k = 0; k < w.count(); ++k) out += std::string(w.word(k), static_cast<size_t>(w.length(k))) + "|";
    return out;
}

// promgen writes a new 4 x 4 file, and three words are typed in: the file reads back as
// those words and the ones it filled.
TEST(PromFile, AFileThePromGeneratorWroteReadsBackAsWords) {
    testutil::TempDir dir;
    testutil::write_file(dir.file("device.ini"), "%TERMINAL\nVGA\n%&\n");
    testutil::write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\npromgen R\n%&\n");
    testutil::RunOptions options;
    options.cwd = dir.path();
    options.env = {{"CAE_CLOCK", testutil::kFixedClock}, {"FG_DISPLAY", "headless"}};
    options.input = "w.prm\n4\nn\nn\n4\n1010\n0110\n0001\nexit\n";
    options.timeout_seconds = 30;
    testutil::RunResult r = testutil::run_program("promgen", {}, options);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    PromWords w;
    ASSERT_TRUE(prom_read_words(dir.file("w.prm").c_str(), &w));
    EXPECT_EQ(words_of(w), "1010|0110|0001|1111|");
    EXPECT_TRUE(w.ended);
}

TEST(PromFile, LineEndsEndRecordAndBounds) {
    struct Case {
        std::string text;
        std::string words;
        bool ended;
    };
    const std::string wide(PROM_MAX_FILE_BITS + 5, '1');
    const Case cases[] = {
        {"01\r\n10\r\n%&\r\n", "01|10|", true},
        {"01\n10\n%&", "01|10|", true},              // LF only, no line end after the end record
        {"01\r\r\n1\r0\n", "01|10|", false},         // every CR dropped
        {"01\n10", "01|10|", false},                 // a last line without its LF counts
        {"01\n\x1a" "10\n", "01|", false},           // Ctrl-Z ends the file
        {"\n%\n%&x\n11\n", "|%|", true},             // an empty record; '%' alone is a character
        {"%&\n", "", true},
        {"", "", false},
        {wide + "\n0\n%&\n", std::string(PROM_MAX_FILE_BITS, '1') + "|0|", true},
    };
    testutil::TempDir dir;
    for (const Case& c : cases) {
        testutil::write_file(dir.file("f.prm"), c.text);
        PromWords w;
        ASSERT_TRUE(prom_read_words(dir.file("f.prm").c_str(), &w));
        EXPECT_EQ(words_of(w), c.words) << c.text.substr(0, 20);
        EXPECT_EQ(w.ended, c.ended) << c.text.substr(0, 20);
    }
    PromWords w;
    testutil::write_file(dir.file("f.prm"), "1\n0\n1\n%&\n");
    ASSERT_TRUE(prom_read_words(dir.file("f.prm").c_str(), &w, 2));
    EXPECT_EQ(words_of(w), "1|0|");
    EXPECT_FALSE(prom_read_words(dir.file("none.prm").c_str(), &w));
    EXPECT_EQ(w.count(), 0);
}

}  // namespace
