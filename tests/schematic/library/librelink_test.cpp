// librelink: a source library's files laid out again after entries were added by hand, and
// damaged libraries refused with every file left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

namespace {

const char* const kExtensions[] = {".lib", ".pin", ".spc"};

std::string records(const std::vector<std::string>& lines) {
    std::string out;
    for (std::string l : lines) {
        l.resize(80, ' ');
        out += l + "\r\n";
    }
    return out;
}

const std::string kStamp = "LAST ACCESS: 1991-10-08,13:53:39 T 1.0";

// The pin file after "%!!!!!#" and its data were appended by hand before "%&": the count
// record and the index still show the file as it was.
std::string pin_file() {
    return records({kStamp, " 3 6", "!!!!!\" 4", "%!!!!!\"", " 1", "%!!!!!#", " 2", "%&"});
}
std::string spc_file() { return records({kStamp, " 3 6", "S1 4", "%S1", "t  1 1 0", "%&"}); }

// Type A has the first pin entry (its record number 4 is out of date); type B, added by
// hand, the second (record not known yet) and the special data S1 (given with record 7).
std::string lib_file(const std::string& a_data, const std::string& b_data) {
    return records({kStamp, " 4 9", "A 5", "B 7", "%A 1991-10-08,13:53:39", a_data,
                    "%B 1991-10-08,13:53:39", b_data, "%&"});
}
const std::string kA = "t # GATE  0 !!!!!\"  4 #  0 #  0 #  0 #  0 #  0 #  0 #  0 0";
const std::string kB = "t S1 GATE  0 !!!!!#  0 #  0 S1  7 #  0 #  0 #  0 #  0 #  0 0";

testutil::RunResult relink(const std::string& base) {
    return testutil::run_program(LIBRELINK_PROGRAM, {base});
}

LibTypeEntry read_type(const std::string& name, const std::string& type) {
    LibImage image;
    LibTypeEntry t;
    EXPECT_EQ(lib_load_image(name.c_str(), image), 1);
    int32_t at = lib_find_entry(image, type);
    EXPECT_GT(at, 0) << type;
    LibDecoder d;
    if (at > 0 && lib_entry_decoder(image, at, type, d)) {
        EXPECT_TRUE(lib_decode_type(d, t)) << d.error;
    }
    return t;
}

TEST(Librelink, RebuildsTheIndexesAndTheTypesRecordNumbers) {
    testutil::TempDir dir;
    std::string base = dir.file("t");
    testutil::write_file(base + ".pin", pin_file());
    testutil::write_file(base + ".spc", spc_file());
    testutil::write_file(base + ".lib", lib_file(kA, kB));
    auto r = relink(base);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(testutil::read_file(base + ".pin"),
              records({kStamp, " 4 9", "!!!!!\" 5", "!!!!!# 7", "%!!!!!\"", " 1", "%!!!!!#", " 2", "%&"}));
    EXPECT_EQ(testutil::read_file(base + ".spc"), spc_file());
    LibTypeEntry a = read_type(base + ".lib", "A");
    LibTypeEntry b = read_type(base + ".lib", "B");
    EXPECT_EQ(a.keys[LIB_PIN].key, "!!!!!\"");
    EXPECT_EQ(a.keys[LIB_PIN].record, 5);
    EXPECT_EQ(b.keys[LIB_PIN].key, "!!!!!#");
    EXPECT_EQ(b.keys[LIB_PIN].record, 7);
    // The special-data key is written with record 0.
    EXPECT_EQ(b.keys[LIB_SPC].key, "S1");
    EXPECT_EQ(b.keys[LIB_SPC].record, 0);
    // A second run finds everything in agreement.
    std::string lib = testutil::read_file(base + ".lib");
    r = relink(base);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(testutil::read_file(base + ".lib"), lib);
}

TEST(Librelink, TheInstalledLibraryComesOutUnchanged) {
    testutil::TempDir dir;
    std::vector<std::string> names = {".lib", ".pin", ".par", ".sym", ".pcs", ".spc"};
    for (const std::string& e : names)
        testutil::write_file(dir.file("caestd" + e), testutil::read_file(testutil::korvin_dir() + "/lib/caestd" + e));
    auto r = relink(dir.file("caestd"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& e : names)
        EXPECT_EQ(testutil::read_file(dir.file("caestd" + e)),
                  testutil::read_file(testutil::korvin_dir() + "/lib/caestd" + e)) << e;
}

struct Damage {
    const char* what;
    std::string a, b;
    std::string pin;
};

TEST(Librelink, ADamagedLibraryIsRefusedAndNoFileChanges) {
    const std::vector<Damage> cases = {
        {"a pin key without an entry", kA, "t S1 GATE  0 !!!!!$  0 #  0 S1  0 #  0 #  0 #  0 #  0 #  0 0", pin_file()},
        {"a special-data key without an entry", kA, "t S2 GATE  0 !!!!!#  0 #  0 S2  0 #  0 #  0 #  0 #  0 #  0 0", pin_file()},
        {"fields after the type's parameters", kA + " X", kB, pin_file()},
        {"a parameter count larger than its parameters", "t # GATE  0 !!!!!\"  4 #  0 #  0 #  0 #  0 #  0 #  0 #  0 1", kB, pin_file()},
        {"data before the first pin entry", kA, kB,
         records({kStamp, " 3 6", "!!!!!\" 4", " 9", "%!!!!!\"", " 1", "%&"})},
    };
    for (const Damage& c : cases) {
        testutil::TempDir dir;
        std::string base = dir.file("t");
        const std::string files[] = {lib_file(c.a, c.b), c.pin, spc_file()};
        for (int k = 0; k < 3; ++k) testutil::write_file(base + kExtensions[k], files[k]);
        auto r = relink(base);
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_NE(r.err.find("librelink: "), std::string::npos) << c.what;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(testutil::read_file(base + kExtensions[k]), files[k]) << c.what << " " << kExtensions[k];
    }
}

}  // namespace
