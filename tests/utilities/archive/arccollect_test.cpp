// Collection of the design library files of a version: the design library fixture, and
// small libraries built with the codec for the cases the fixture lacks.
#include "utilities/archive/arccollect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

using testutil::fixture;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;
using Names = std::vector<std::string>;

namespace {

const char* const STAMP = "1991-10-08,13:53:39";

void copy_board_library(const TempDir& dir, const char* spc_fixture) {
    for (const char* ext : {"lib", "pin", "par", "sym", "mac", "sch", "pcs", "cif"})
        write_file(dir.file(std::string("board.") + ext),
                   read_file(fixture(std::string("schematic/board/board.") + ext)));
    write_file(dir.file("board.spc"), read_file(fixture(spc_fixture)));
}

// The fixture's resistor R1 carries the value 10K; the type RES has the alias R before its
// parameter POWER 250 MW, and its special data RESVAL has one row.
TEST(ArcCollect, DesignLibraryFixture) {
    TempDir dir(true);
    copy_board_library(dir, "schematic/board/board.spc");   // the row is a plain value ('R')
    ArcCollection c = arc_collect_library_files("BOARD");
    EXPECT_EQ(c.files, Names{"BOARD.MW"});
    EXPECT_TRUE(c.messages.empty());

    copy_board_library(dir, "archive/board.spc");   // the row is a file ('F')
    c = arc_collect_library_files("BOARD");
    EXPECT_EQ(c.files, (Names{"10K", "BOARD.MW"}));
    EXPECT_TRUE(c.messages.empty());
}

TEST(ArcCollect, MissingFilesEndTheCollection) {
    TempDir dir(true);
    copy_board_library(dir, "archive/board.spc");
    std::remove(dir.file("board.spc").c_str());
    ArcCollection c = arc_collect_library_files("BOARD");
    // The additional files were marked before the special data was needed.
    EXPECT_EQ(c.files, Names{"BOARD.MW"});
    EXPECT_EQ(c.messages, Names{"Can't find BOARD.spc\n"});

    std::remove(dir.file("board.lib").c_str());
    c = arc_collect_library_files("BOARD");
    EXPECT_TRUE(c.files.empty());
    EXPECT_EQ(c.messages, Names{"Can't find BOARD.lib\n"});

    std::remove(dir.file("board.mac").c_str());
    c = arc_collect_library_files("BOARD");
    EXPECT_TRUE(c.files.empty());
    EXPECT_EQ(c.messages, Names{"Can't find BOARD.mac\n"});
}

// ---- Libraries built with the codec ---------------------------------------------------------

struct Entry {
    std::string key;
    std::string rest;
    LibRecords data;
};

template <typename T, typename Encode>
Entry entry(const std::string& key, const std::string& rest, const T& value, Encode encode) {
    LibEncoder e;
    encode(e, value);
    EXPECT_FALSE(e.failed) << e.error;
    return {key, rest, enc_finish(e)};
}

void write_library_file(const std::string& name, const std::vector<Entry>& entries) {
    LibFileBuilder b;
    for (const Entry& x : entries) {
        LibBuiltEntry built;
        built.key = x.key;
        built.records.push_back(lib_entry_first_record(x.key, x.rest));
        built.records.insert(built.records.end(), x.data.begin(), x.data.end());
        b.entries.push_back(built);
    }
    LibImage image;
    std::string error;
    ASSERT_TRUE(lib_build_file(b, std::string("LAST ACCESS: ") + STAMP + " TEST 1.0", image,
                               nullptr, &error))
        << error;
    std::string bytes;
    for (const std::string& r : image.records) bytes += r + "\r\n";
    write_file(name, bytes);
}

LibTypeEntry type(const std::string& special, std::vector<std::string> aliases,
                  std::vector<LibParameter> parameters) {
    LibTypeEntry t;
    t.library = "tlib";
    t.special = special;
    t.aliases = std::move(aliases);
    t.keys[LIB_SPC] = {special, 0};
    t.parameters = std::move(parameters);
    return t;
}

LibSpecialEntry special(const std::string& kinds) {
    LibSpecialEntry s;
    s.source = "tlib";
    s.value = 1;
    for (char k : kinds) s.rows.push_back({k, ',', ' ', "Row", "x"});
    return s;
}

LibComponentValues values(int32_t component, std::vector<std::string> v) {
    return {component, {{1, "FILES", std::move(v), "!!!!!!"}}};
}

// Types named "LAST" (the first word of the files' first record) with aliases, two
// components of one type naming their own files, a sub-macro, a type missing from the index
// and parameter texts.
TEST(ArcCollect, LookupsGoThroughTheIndexWhateverTheNames) {
    TempDir dir(true);
    LibMacEntry root;
    root.components = {{"U1", "LAST", "tlib"}, {"U2", "LAST", "tlib"}, {"U3", "GONE", "tlib"},
                       {"U4", "PLAIN", "tlib"}, {"M1", "SUB", LIB_UNSPEC}};
    root.has_parameters = true;
    root.values = {values(1, {"a.prm", "note", "c.prm", "beyond.prm"}), values(2, {"b.prm"}),
                   values(3, {"gone.prm"}), values(4, {"plain.prm"}), values(9, {"nobody.prm"})};
    LibMacEntry sub;
    sub.components = {{"U1", "LAST", "tlib"}};
    sub.has_parameters = true;
    sub.values = {values(1, {"a.prm", "x", "d.prm"})};
    write_library_file("t.mac", {entry("!!!!!#", "", root, lib_encode_macro),
                                 entry("!!!!!$", "", sub, lib_encode_macro)});

    write_library_file("t.lib",
                       {entry("LAST", STAMP, type("ROM", {"A1", "A2", "A3"}, {{"P", 1, "prm"}}),
                              lib_encode_type),
                        entry("PLAIN", STAMP, type("#", {}, {{"Q", 2, "#"}, {"R", 3, "log"}}),
                              lib_encode_type),
                        entry("SUB", STAMP, type("#", {}, {}), lib_encode_type)});
    write_library_file("t.spc", {entry("ROM", "", special("FSF"), lib_encode_special)});

    ArcCollection c = arc_collect_library_files("T");
    // Rows F S F: the first and third value of each LAST component; "a.prm" once.
    EXPECT_EQ(c.files, (Names{"a.prm", "c.prm", "b.prm", "d.prm", "T.prm", "T.log"}));
    EXPECT_EQ(c.messages, Names{"Can't find GONE in T.lib\n"});
}

TEST(ArcCollect, EntriesThatDoNotReadAreReportedAndSkipped) {
    TempDir dir(true);
    LibMacEntry root;
    root.components = {{"U1", "LAST", "tlib"}};
    root.has_parameters = true;
    root.values = {values(1, {"a.prm"})};
    LibRecords broken = {std::string("#10 0 x") + std::string(73, ' ')};
    write_library_file("t.mac", {entry("!!!!!#", "", root, lib_encode_macro), {"!!!!!$", "", broken}});
    write_library_file("t.lib", {entry("LAST", STAMP, type("ROM", {}, {}), lib_encode_type)});
    write_library_file("t.spc", {entry("ROM", "", special("F"), lib_encode_special)});
    ArcCollection c = arc_collect_library_files("T");
    EXPECT_EQ(c.files, Names{"a.prm"});
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].rfind("T.mac: entry !!!!!$ does not read", 0), 0u) << c.messages[0];
}

}  // namespace
