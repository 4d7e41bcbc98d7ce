// The source library of the installation: found through the logical names, and every
// entry reads through the codec.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/lgn.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/sdb.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

// Puts the installation's bin directory first on PATH, then resets the logical names and clears
// the database hooks before sdb_init, so the library is looked up under this environment only. The
// end of the test frees the database and resets the names again, so later tests start from
// nothing.
TEST(SourceLibrary, InstalledLibraryRegistersAndEveryEntryDecodes) {
    testutil::TempDir dir(true);
    std::string korvin = testutil::korvin_dir();
    // getenv returns null when PATH is unset, and building a std::string from null is undefined,
    // so an empty string is used instead.
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    testutil::ScopedEnv path("PATH", korvin + "/bin:" + old_path);
    lgn_reset_for_tests();
    sdb_state().hooks = SdbHooks{};
    sdb_init();
    ASSERT_EQ(lib_add_source_library(LIB_FIRST, nullptr, "caestd"), 1);
    Library* lib = sdb_find_source_library("caestd");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->file_names[LIB_LIB], "/korvin/lib/caestd.lib");   // mapped when opened
    LibImage* types = lib_library_image(lib, LIB_LIB);
    ASSERT_NE(types, nullptr);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(*types, head));
    std::vector<std::string> names;
    // Keys are collected in index order. The comparison after the loop checks that all 33 types
    // are present and that the index runs in ascending byte order, with digits before letters and
    // "74F74" before "74LS00".
    for (const LibIndexEntry& ix : head.index) {
        names.push_back(ix.key);
        LibDecoder d;
        ASSERT_TRUE(lib_entry_decoder(*types, ix.record, ix.key, d));
        LibTypeEntry t;
        ASSERT_TRUE(lib_decode_type(d, t)) << ix.key << ": " << d.error;
        EXPECT_EQ(t.library, "caestd");
        // The type's pins and symbol are where its ".lib" entry says.
        LibImage* pins = lib_library_image(lib, LIB_PIN);
        LibImage* syms = lib_library_image(lib, LIB_SYM);
        ASSERT_TRUE(pins && syms);
        LibPinTypeEntry p;
        // The type entry names the record and key of its pin entry and its symbol entry, and each
        // is decoded from its own file image.
        ASSERT_TRUE(lib_entry_decoder(*pins, t.keys[LIB_PIN].record, t.keys[LIB_PIN].key, d)) << ix.key;
        ASSERT_TRUE(lib_decode_pins(d, p)) << ix.key << ": " << d.error;
        EXPECT_FALSE(p.parts.empty());
        LibSymEntry s;
        ASSERT_TRUE(lib_entry_decoder(*syms, t.keys[LIB_SYM].record, t.keys[LIB_SYM].key, d)) << ix.key;
        ASSERT_TRUE(lib_decode_symbols(d, s)) << ix.key << ": " << d.error;
        // Each type in this library has exactly one symbol entry.
        ASSERT_EQ(s.symbols.size(), 1u);
        // Looking the pin key up through the .pin file's own index must give the record the type
        // entry points at, so the index and the cross-reference agree.
        EXPECT_EQ(lib_find_entry(*pins, t.keys[LIB_PIN].key), t.keys[LIB_PIN].record);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"41256",    "7489",       "74F74",     "74LS00",   "74LS04",   "74LS123",
                                                "74LS161",  "74LS245",    "74LS593",   "74LS74",   "74S288",   "82284",
                                                "82288",    "8251A",      "8254",      "8259A",    "AM27S25",  "AM2910",
                                                "AM29520",  "AM29C983",   "AMDPORT",   "CAPACITOR", "CONN4",   "FIFO16X4",
                                                "GAL16V8",  "MUX4X2",     "PAL20R4",   "PAL22V10", "PLA8X4",   "RESISTOR",
                                                "RFIFO512X8", "TGATE",    "TMS44C251"}));
    LibImage* spc = lib_library_image(lib, LIB_SPC);
    ASSERT_NE(spc, nullptr);
    LibDecoder d;
    // Special entries are fetched by key through the index rather than by walking it.
    ASSERT_TRUE(lib_entry_decoder(*spc, lib_find_entry(*spc, "RESISTOR"), "RESISTOR", d));
    LibSpecialEntry sp;
    ASSERT_TRUE(lib_decode_special(d, sp)) << d.error;
    ASSERT_EQ(sp.rows.size(), 2u);
    EXPECT_EQ(sp.rows[0].prompt, "Resistance (ohm, K or M)");
    // The PLA's user values: its content file, which must exist, and the data type.
    ASSERT_TRUE(lib_entry_decoder(*spc, lib_find_entry(*spc, "PLA8X4"), "PLA8X4", d));
    ASSERT_TRUE(lib_decode_special(d, sp)) << d.error;
    ASSERT_EQ(sp.rows.size(), 2u);
    EXPECT_EQ(sp.rows[0].kind, 'F');
    EXPECT_EQ(sp.rows[0].check, 'E');
    EXPECT_EQ(sp.rows[0].prompt, "Content file");
    EXPECT_EQ(sp.rows[1].kind, 'S');
    EXPECT_EQ(sp.rows[1].default_text, "TALVEK");
    sdb_free_all();
    lgn_reset_for_tests();
}
