// Footprints of component types: the lookup of a library entry by name with its kept record
// number and the slow-access warning, the library a type's footprints come from, the circle of
// alternatives, reading one, and the questions of its adjustable dimensions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "base/mem.h"
#include "pcb/commands/plib.h"
#include "pcb/commands/psymbol.h"
#include "pcb/editor/peditor.h"
#include "tests/pcb/editor/editor_test_util.h"
#include "tests/pcb/editor/screen_util.h"
#include "testutil/testutil.h"

using namespace edtest;

namespace {

std::vector<std::string>* g_reports;

class Symbols : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        lgn_reset_for_tests();
        plib_reset();
        std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), dir_.file("fplib.pcs"));
        g_reports = &reports_;
        pcb_netlist().report = [](const char* t) { g_reports->push_back(t); };
        pcb_netlist().show = [](const char*) {};
        library_ = plib_new_library("fplib");
        ASSERT_NE(library_, nullptr);
    }
    void TearDown() override {
        plib_reset();
        pcb_netlist().report = nullptr;
        pcb_netlist().show = nullptr;
        delete screen_;
        EditorTest::TearDown();
    }
    // A type of the library "fplib" naming footprints in its PACKAGE parameters.
    DlibComponentType* type(const std::vector<std::string>& packages, const std::string& library = "fplib") {
        DlibComponentType* t = mem_new<DlibComponentType>();
        t->name = "T";
        t->entry.library = library;
        t->pcb_parameters = ring_new();
        for (const std::string& p : packages) {
            DlibPcbParameter* q = mem_new<DlibPcbParameter>();
            q->name = "PACKAGE";
            q->value = p;
            ring_insert_before(q, t->pcb_parameters);
        }
        DlibPcbParameter* pins = mem_new<DlibPcbParameter>();
        pins->name = "PINS";
        pins->value = "8";
        ring_insert_before(pins, t->pcb_parameters);
        // On the netlist's ring, which frees it.
        ring_insert_before(t, pcb_netlist().component_types);
        return t;
    }
    static std::string first_field(LibDecoder& d) {
        std::string s;
        dec_string(d, s);
        return s;
    }
    testutil::TempDir dir_{true};
    std::vector<std::string> reports_;
    LibraryFiles* library_ = nullptr;
    Screen* screen_ = nullptr;
};

// fplib.pcs (tests/fixtures/pcb/make_fixtures.py): CONN14 at record 10, DIL8 at 16, DIL8W at 23,
// ODD 27, SMDG 30, SO8 35, SOT23 39.
TEST_F(Symbols, EntryFoundThroughTheIndexAndKept) {
    LibDecoder d;
    int32_t kept = 0;
    ASSERT_EQ(plib_seek_library_entry(library_, LIB_PCS, "DIL8", &kept, d), 1);
    EXPECT_EQ(kept, 16);
    EXPECT_EQ(first_field(d), "DIL8");
    // Kept: found again without the index, and without a warning.
    ASSERT_EQ(plib_seek_library_entry(library_, LIB_PCS, "DIL8", &kept, d), 1);
    EXPECT_EQ(first_field(d), "DIL8");
    EXPECT_TRUE(reports_.empty());
}

TEST_F(Symbols, NameMustEndAtABlankOrTheRecordEnd) {
    // DIL8W's record begins "%DIL8W": it is no entry of DIL8. Kept as DIL8's, it is found again
    // through the index, with the slow-access warning, and the right record is kept.
    LibDecoder d;
    int32_t kept = 23;
    ASSERT_EQ(plib_seek_library_entry(library_, LIB_PCS, "DIL8", &kept, d), 1);
    EXPECT_EQ(kept, 16);
    EXPECT_EQ(first_field(d), "DIL8");
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "\nTVK030 Warning, slow access to data in file fplib.pcs");
}

TEST_F(Symbols, MissingEntryIsNotFoundAndNothingKept) {
    LibDecoder d;
    int32_t kept = 5;
    EXPECT_EQ(plib_seek_library_entry(library_, LIB_PCS, "NONE", &kept, d), 0);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(plib_seek_library_entry(nullptr, LIB_PCS, "DIL8", &kept, d), 0);
    // A library without the file.
    LibraryFiles* none = plib_new_library("nofile");
    EXPECT_EQ(plib_seek_library_entry(none, LIB_PCS, "DIL8", &kept, d), 0);
}

TEST_F(Symbols, IndexNamingTheWrongEntryIsNotKept) {
    // An index whose DIL8 line gives DIL8W's record (23).
    std::string text = testutil::read_file(dir_.file("fplib.pcs"));
    const size_t at = text.find("DIL8 16");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "DIL8 23");
    testutil::write_file(dir_.file("broken.pcs"), text);
    LibraryFiles* broken = plib_new_library("broken");
    LibDecoder d;
    int32_t kept = 0;
    EXPECT_EQ(plib_seek_library_entry(broken, LIB_PCS, "DIL8", &kept, d), 0);
    EXPECT_EQ(kept, 0);
    kept = 16;   // the right record kept from before is still taken
    EXPECT_EQ(plib_seek_library_entry(broken, LIB_PCS, "DIL8", &kept, d), 1);
    EXPECT_EQ(kept, 16);
}

TEST_F(Symbols, NumberAtTheStartOfTheData) {
    testutil::write_file(dir_.file("nums.pcs"),
                         "LAST ACCESS: 1991-10-08,13:53:39 T\r\n 4 9\r\nA 5\r\nB 7\r\n%A\r\n 12 PACKAGE X\r\n%B\r\nTEXT 3\r\n%&\r\n");
    LibraryFiles* nums = plib_new_library("nums");
    LibDecoder d;
    int32_t n = -1;
    ASSERT_EQ(plib_seek_library_entry(nums, LIB_PCS, "A", nullptr, d, &n), 1);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(first_field(d), "PACKAGE");
    ASSERT_EQ(plib_seek_library_entry(nums, LIB_PCS, "B", nullptr, d, &n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(first_field(d), "TEXT");
}

TEST_F(Symbols, AlternativesFormACircle) {
    DlibComponentType* t = type({"DIL8", "DIL8W"});
    ASSERT_NE(psym_current(t), nullptr);
    EXPECT_EQ(psym_current(t)->name, "DIL8");
    psym_next(t);
    EXPECT_EQ(psym_current(t)->name, "DIL8W");
    psym_next(t);
    EXPECT_EQ(psym_current(t)->name, "DIL8");
    EXPECT_EQ(psym_current(type({})), nullptr);
    psym_next(type({}));
}

TEST_F(Symbols, TypesFindTheirSourceLibrary) {
    // By name without regard to case; a library not yet on the ring is added; "<unspec>" is the
    // type's own library.
    EXPECT_EQ(psym_library(type({}, "FPLIB")), library_);
    LibraryFiles* other = psym_library(type({}, "Other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->name, "other");
    EXPECT_EQ(psym_library(type({}, "other")), other);
    DlibComponentType* own = type({}, "<unspec>");
    own->library = library_;
    EXPECT_EQ(psym_library(own), library_);
}

TEST_F(Symbols, ReadingKeepsTheOutlineForTheChoiceArea) {
    DlibComponentType* t = type({"SO8"});
    Footprint fp;
    ASSERT_EQ(psym_read(t, fp), PSYM_OK);
    EXPECT_EQ(fp.kind, FP_FLAT_PACK);
    const DlibPcbSymbol* s = psym_current(t);
    EXPECT_TRUE(s->outline_read);
    EXPECT_EQ(s->unit, 0);
    ASSERT_EQ(s->outline.size(), 2u);
    EXPECT_EQ(s->outline[0].x, -100);
    EXPECT_EQ(s->outline[1].y, 150);
    EXPECT_EQ(s->record, 35);
    EXPECT_EQ(psym_read(type({}), fp), PSYM_NONE);
    EXPECT_EQ(psym_read(type({"GONE"}), fp), PSYM_MISSING);
}

TEST_F(Symbols, BrokenFootprintIsRefusedWithItsReason) {
    // The screen works in a directory of its own: the library goes there.
    screen_ = new Screen();
    ASSERT_TRUE(screen_->ok);
    testutil::write_file(screen_->dir.file("bad.pcs"),
                         "LAST ACCESS: 1991-10-08,13:53:39 T\r\n 3 6\r\nB 4\r\n%B\r\nB 2 1 1 0 0 0\r\n%&\r\n");
    Footprint fp;
    EXPECT_EQ(psym_read(type({"B"}, "bad"), fp), PSYM_BAD);
    EXPECT_TRUE(dialogue_has("Illegal pcb symbol B: outline of fewer than 2 points"));
}

TEST_F(Symbols, AdjustableDimensionsAreAskedInReadingOrder) {
    const struct {
        int unit;
        const char* answers;
        bool ok;   // always: ended input would end the test program
        int32_t hole;
        const char* message;
    } cases[] = {
        {0, "key ENTER\n", true, 39, ""},
        {0, "type 0.050\n", true, 50, ""},
        {0, "type 0.060\n", true, 60, ""},
        {0, "type 0.020\n", true, 20, ""},
        {0, "type 0.07\ntype 0.05\n", true, 50, "Illegal value, must be < 0.060"},
        {0, "type 0.01\ntype 0.05\n", true, 50, "Illegal value, must be > 0.020"},
        {0, "type big\ntype 0.05\n", true, 50, "Illegal value."},
        {1, "type 1.524\n", true, 60, ""},
        {1, "type 1.6\nkey ENTER\n", true, 39, "Illegal value, must be < 1.52"},
    };
    for (const auto& k : cases) {
        delete screen_;
        screen_ = new Screen(k.answers);
        ASSERT_TRUE(screen_->ok);
        std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), screen_->dir.file("fplib.pcs"));
        pcb_editor().defaults.unit = k.unit;
        pcb_editor().abort = false;
        DlibComponentType* t = type({"DIL8"});
        Footprint fp;
        ASSERT_EQ(psym_read(t, fp), PSYM_OK);
        EXPECT_EQ(psym_ask_dimensions(fp), k.ok) << k.answers;
        const FpDimension& hole = fp.dims[static_cast<size_t>(fp.dim[2])];
        EXPECT_EQ(hole.value, k.hole) << k.answers;
        EXPECT_EQ(hole.library, 39) << k.answers;
        EXPECT_TRUE(dialogue_has(k.unit ? "Hole diameter /0.99/ (mm) = " : "Hole diameter /0.039/ (in) = "))
            << k.answers;
        if (k.message[0]) {
            EXPECT_TRUE(dialogue_has(k.message)) << k.answers;
        }
    }
}

}  // namespace
