// The commands of the graphic programs read their input through editor_next_input: the
// programs' own readers, and handing a menu pick to the command loop by hand, are called only
// in the files that make up those readers; and no command tests the view of an input against
// its program's answer view to learn that the user will type a line (EDITOR_INPUT_LINE says so).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders of the graphic programs' commands and the files that hold their readers.
const char* const kFolders[] = {"pcb", "schematic", "simulation/stimedit", "simulation/simcontrol",
                                "manufacturing/artwork"};
const std::set<std::string> kReaderFiles = {
    "pcb/editor/pevent.cpp",          // the layout editor's reader and its hand-over
    "pcb/editor/pstatus.cpp",         // the layout editor's form reader
    "schematic/kernel/editor.cpp",    // the schematic's reader
    "schematic/kernel/engine.cpp",    // the schematic's hand-over
    "simulation/stimedit/input.cpp",  // the stimuli editor's reader and its drags
};

const std::regex kRawRead(
    R"(\b(gk_request_locator|pui_read_event|sch_read_input|sch_read_form_input|se_read_input|)"
    R"(editor_read_event|editor_read_locator|pui_pass_pick_to_main_loop|sch_pass_pick_to_main_loop|)"
    R"(menu_pass_event)\s*\()");

// A view or area compared with a program's answer view.
const std::regex kAnswerViewCheck(
    R"(\b(view|area)\s*[!=]=\s*(SCH_VIEW_ANSWER|PCB_VIEW_MESSAGE|SE_AREA_DIALOGUE)\b|)"
    R"(\b(SCH_VIEW_ANSWER|PCB_VIEW_MESSAGE|SE_AREA_DIALOGUE)\s*[!=]=)");
// The files that hold the readers, and those that test the answer view for another reason.
const std::set<std::string> kAnswerViewFiles = {
    "pcb/editor/pevent.cpp",   // the reader's own views
    "pcb/commands/pdigit.cpp", // the RIP-UP and VIA buttons drawn in the message strip
};

// The matches of pattern in a file's lines, with line comments dropped.
std::vector<std::string> matches(const fs::path& file, const std::regex& pattern) {
    std::ifstream in(file);
    std::vector<std::string> found;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const size_t comment = line.find("//");
        if (comment != std::string::npos) line.erase(comment);
        std::smatch m;
        if (std::regex_search(line, m, pattern)) found.push_back(std::to_string(n) + ": " + m[0].str());
    }
    return found;
}

// The reader calls of a file's lines, by name.
std::vector<std::string> raw_reads(const fs::path& file) {
    std::vector<std::string> found = matches(file, kRawRead);
    for (std::string& f : found) f.erase(f.find_last_not_of(" (") + 1);
    return found;
}

// The findings of find in the sources of the graphic programs' folders outside the files
// skipped, one "file:line: text" a line; *scanned counts the files read.
template <typename Find>
std::string offenders(Find find, const std::set<std::string>& skipped, int* scanned) {
    const fs::path root = CAE_SOURCE_DIR;
    std::ostringstream out;
    for (const char* folder : kFolders) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
            ++*scanned;
            const std::string name = fs::relative(entry.path(), root).generic_string();
            if (skipped.count(name)) continue;
            for (const std::string& f : find(entry.path())) out << name << ":" << f << "\n";
        }
    }
    return out.str();
}

}  // namespace

TEST(InputReaders, ThePatternFindsEachReaderCall) {
    const fs::path dir = fs::temp_directory_path() / "cae_input_readers_test";
    fs::create_directories(dir);
    const fs::path file = dir / "sample.cpp";
    std::ofstream(file) << "int a = pui_read_event(&v, &x, &y);\n"
                           "// sch_read_input(&v, &x, &y) in a comment\n"
                           "c.read_event = se_read_input;\n"
                           "if (k) sch_pass_pick_to_main_loop ();\n"
                           "int b = my_gk_request_locator(t);\n";
    EXPECT_EQ(raw_reads(file), (std::vector<std::string>{"1: pui_read_event", "4: sch_pass_pick_to_main_loop"}));
    fs::remove_all(dir);
}

TEST(InputReaders, CommandsReadThroughTheEditorsInputCall) {
    int scanned = 0;
    const std::string found = offenders(raw_reads, kReaderFiles, &scanned);
    EXPECT_GT(scanned, 100) << "the folders were not found under " << CAE_SOURCE_DIR;
    EXPECT_EQ(found, "") << "read through editor_next_input (graphics/editor/input.h)";
}

TEST(InputReaders, ThePatternFindsEachAnswerViewCheck) {
    const fs::path dir = fs::temp_directory_path() / "cae_answer_view_test";
    fs::create_directories(dir);
    const fs::path file = dir / "sample.cpp";
    std::ofstream(file) << "if (in.view == SCH_VIEW_ANSWER) return INPUT_TYPED;\n"
                           "if (view != PCB_VIEW_MESSAGE) continue;\n"
                           "} else if (p.area == SE_AREA_DIALOGUE) {\n"
                           "if (SCH_VIEW_ANSWER == v) x();\n"
                           "// view == SCH_VIEW_ANSWER in a comment\n"
                           "sch_ask_yes_no(SCH_VIEW_ANSWER, question);\n"
                           "if (in.kind == EDITOR_INPUT_LINE) return INPUT_TYPED;\n";
    const std::vector<std::string> found = matches(file, kAnswerViewCheck);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], "1: view == SCH_VIEW_ANSWER");
    EXPECT_EQ(found[1], "2: view != PCB_VIEW_MESSAGE");
    EXPECT_EQ(found[2], "3: area == SE_AREA_DIALOGUE");
    EXPECT_EQ(found[3], "4: SCH_VIEW_ANSWER ==");
    fs::remove_all(dir);
}

TEST(InputReaders, CommandsAskTheInputsKindForATypedLine) {
    int scanned = 0;
    const std::string found = offenders([](const fs::path& f) { return matches(f, kAnswerViewCheck); }, kAnswerViewFiles, &scanned);
    EXPECT_GT(scanned, 100) << "the folders were not found under " << CAE_SOURCE_DIR;
    EXPECT_EQ(found, "") << "ask in.kind == EDITOR_INPUT_LINE (graphics/editor/input.h)";
}
