// The commands of the graphic programs read their input through editor_next_input: the
// programs' own readers, and handing a menu pick to the command loop by hand, are called only
// in the files that make up those readers.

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
    "pcb/editor/pstatus.cpp",         // the layer form the reader opens from the status panel
    "pcb/editor/pnav.cpp",            // the navigation forms the reader serves
    "schematic/kernel/editor.cpp",    // the schematic's reader
    "schematic/kernel/engine.cpp",    // the schematic's hand-over
    "simulation/stimedit/input.cpp",  // the stimuli editor's reader and its drags
};

const std::regex kRawRead(
    R"(\b(gk_request_locator|pui_read_event|sch_read_input|sch_read_form_input|se_read_input|)"
    R"(editor_read_event|editor_read_locator|pui_pass_pick_to_main_loop|sch_pass_pick_to_main_loop|)"
    R"(menu_pass_event)\s*\()");

// The calls of a file's lines, with line comments dropped.
std::vector<std::string> raw_reads(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> found;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const size_t comment = line.find("//");
        if (comment != std::string::npos) line.erase(comment);
        std::smatch m;
        if (std::regex_search(line, m, kRawRead)) found.push_back(std::to_string(n) + ": " + m[1].str());
    }
    return found;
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
    const fs::path root = CAE_SOURCE_DIR;
    int scanned = 0;
    std::ostringstream offenders;
    for (const char* folder : kFolders) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
            ++scanned;
            const std::string name = fs::relative(entry.path(), root).generic_string();
            if (kReaderFiles.count(name)) continue;
            for (const std::string& call : raw_reads(entry.path())) offenders << name << ":" << call << "\n";
        }
    }
    EXPECT_GT(scanned, 100) << "the folders were not found under " << root;
    EXPECT_EQ(offenders.str(), "") << "read through editor_next_input (graphics/editor/input.h)";
}
