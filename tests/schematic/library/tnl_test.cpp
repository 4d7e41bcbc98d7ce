// The TNL reader: the first record, section and sub-command selection (reset when the section
// changes, kept when it repeats), records no handler takes, the end of the file at each place,
// the fields of entries across records and beyond 80 characters, and numeric fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/library/tnl.h"

namespace {

// One line per event: kind, section, sub-command, record number and the fields ("|"-joined,
// each followed by its separator and the number of the record where it ended).
std::vector<std::string> events(const std::string& file) {
    TnlReader r;
    std::vector<std::string> out;
    if (tnl_open(r, file) != TNL_OPEN_OK) return {"not open"};
    TnlEvent e;
    for (int guard = 0; guard < 100; ++guard) {
        const TnlEventKind k = tnl_next(r, e);
        std::string line = std::to_string(k) + " " + std::to_string(e.section) + " " + std::to_string(e.command) + " @" +
                           std::to_string(e.line);
        for (const TnlField& f : e.fields)
            line += " |" + f.text + (f.end ? std::string(1, f.end) : std::string()) + std::to_string(f.line);
        out.push_back(line);
        if (k != TNL_EVENT_ENTRY) break;
    }
    return out;
}

TEST(TnlReader, TheFirstRecordMustBeginTnlFile) {
    const struct {
        const char* file;
        TnlOpen result;
    } cases[] = {
        {"", TNL_OPEN_UNREADABLE},
        {"TNL FIL\r\n%&\r\n", TNL_OPEN_NOT_TNL},
        {"tnl file\n%&\n", TNL_OPEN_NOT_TNL},     // compared as it stands
        {" TNL FILE\n%&\n", TNL_OPEN_NOT_TNL},
        {"TNL FILE 1991\r\n%&\r\n", TNL_OPEN_OK},
        {"TNL FILE", TNL_OPEN_OK},
    };
    for (const auto& c : cases) {
        TnlReader r;
        EXPECT_EQ(tnl_open(r, c.file), c.result) << c.file;
    }
}

TEST(TnlReader, EndsAtTheEndRecordTheEndOfTheFileOrABadRecord) {
    const struct {
        const char* file;
        std::vector<std::string> events;
    } cases[] = {
        // "%&" ends quietly, also right after the header.
        {"TNL FILE\r\n%&\r\n", {"1 0 0 @2"}},
        // The file ends right after the header or a section record: "Can't read".
        {"TNL FILE\n", {"3 0 0 @1"}},
        {"TNL FILE\n%SIGNAL\n\n   \n", {"3 3 0 @4"}},
        // ... but inside a section (a sub-command record read) it is a quiet end.
        {"TNL FILE\n%SIGNAL\n#DEFINE\n", {"2 3 3 @3"}},
        // A '%' record of no section, and "%&" checked before the section names.
        {"TNL FILE\n%SIGNALS\n%NETS\n", {"4 3 0 @3"}},
        {"TNL FILE\n%&SIGNAL\n%SIGNAL\n", {"1 0 0 @2"}},
        // An unknown sub-command: the record number and the section for the message.
        {"TNL FILE\n%MACRO\n#DEFINE\n", {"5 1 0 @3"}},
        {"TNL FILE\n%SHEET\n#NEWS\nA\n", {"0 4 4 @4 |A4", "2 4 4 @4"}},   // a prefix comparison
        // An entry cut off by the end of the file is dropped.
        {"TNL FILE\n%SIGNAL\n#DEFINE\nS1,U1,1,\n", {"2 3 3 @4"}},
    };
    for (const auto& c : cases) EXPECT_EQ(events(c.file), c.events) << c.file;
}

TEST(TnlReader, SubCommandsResetWithAnotherSectionAndStayWithTheSameOne) {
    // Data right after "%SIGNAL" are not a COMPONENT entry: no sub-command is selected, so they
    // are skipped. "%SIGNAL" again keeps "#DEFINE".
    const std::string file =
        "TNL FILE\n"           // 1
        "%COMPONENT\n"         // 2
        "#DEFINE\n"            // 3
        "7400,IC1,1,0,0,0,0;\n"  // 4
        "%SIGNAL\n"            // 5
        "S0,IC1,1;\n"          // 6 skipped
        "#DEFINE\n"            // 7
        "S1,IC1,2;\n"          // 8
        "%SIGNAL\n"            // 9
        "S2,IC1,3;\n"          // 10
        "%&\n";
    EXPECT_EQ(events(file), (std::vector<std::string>{
                                "0 2 3 @4 |7400,4 |IC1,4 |1,4 |0,4 |0,4 |0,4 |0;4",
                                "0 3 3 @8 |S1,8 |IC1,8 |2;8",
                                "0 3 3 @10 |S2,10 |IC1,10 |3;10",
                                "1 3 3 @11",
                            }));
    // Data before any section are skipped too.
    EXPECT_EQ(events("TNL FILE\nS1,IC1,2;\n%FORMAT\n A4 \n%&\n"),
              (std::vector<std::string>{"0 5 0 @4 | A4 4", "1 5 0 @5"}));
}

TEST(TnlReader, EntriesRunAcrossRecordsAndRecordsAreReadWhole) {
    // A pair beyond column 80 is kept; a field ending at a record end runs on with a blank; the
    // rest of an entry's last record is passed over; leading separators are skipped.
    const std::string pad(70, ' ');
    const std::string file = "TNL FILE\r\n%SIGNAL\r\n#DEFINE\r\nNET1,U1,1," + pad + ",U2,7\r\n,U3\r\n,4; rest\r\nNET2,,U4,2;\r\n%&\r\n";
    EXPECT_EQ(events(file), (std::vector<std::string>{
                                "0 3 3 @4 |NET1,4 |U1,4 |1,4 |" + pad + ",4 |U2,4 |7 ,5 |U3 ,6 |4;6",
                                "0 3 3 @7 |NET2,7 |U4,7 |2;7",
                                "1 3 3 @8",
                            }));
}

TEST(TnlReader, FieldsGiveNamesTextsAndNumbers) {
    EXPECT_EQ(tnl_name(TnlField{"  ic1 b ", ',', 1}), "IC1 B");
    EXPECT_EQ(tnl_text(TnlField{"  Sheet 2 ", ',', 1}), "Sheet 2");
    const struct {
        const char* text;
        int32_t value;
    } numbers[] = {
        {"12", 12}, {"  -7", -7}, {"+3x", 3}, {"abc", 0}, {"", 0}, {" 4 5", 4},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"65546", 65546},
    };
    for (const auto& n : numbers) EXPECT_EQ(tnl_number(TnlField{n.text, ',', 1}), n.value) << n.text;
    EXPECT_STREQ(tnl_section_title(TNL_SECTION_COMPONENT), "COMPONENT");
    EXPECT_STREQ(tnl_section_title(TNL_SECTION_FORMAT), "FORMAT");
}

}  // namespace
