// The layering of the source tree, checked over its #include lines: folders depend only
// downward (platform < base < graphics < the domain folders < programs), a domain folder
// uses another of its tier only where the table below names it, and inside the folders with
// a file order no file includes one above it.
//
// A new folder or file order is one line of the tables. A folder missing from the table
// fails the check, so that its place is decided when it is made.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The order of these values is the direction of the layering: violation allows an include only
// into a folder whose tier compares lower, or into one of equal tier that the table names.
enum Tier { PLATFORM, BASE, GRAPHICS, DOMAIN, PROGRAMS };

// One row per folder, matched by exact path, so a subfolder such as simulation/simulator/models
// needs its own row and takes nothing from its parent.
struct FolderRule {
    const char* folder;
    Tier tier;
    // Read only when both folders share a tier; an empty string permits no folder of that tier.
    // Naming works one way: pcb/netlist may use schematic/library, but not the reverse.
    const char* also;   // folders of the same tier it may use, separated by blanks
};

// Every folder of code. A folder uses every folder of a lower tier and, of its own tier,
// only those named.
const FolderRule kFolders[] = {
    {"platform", PLATFORM, ""},
    {"platform/raster", PLATFORM, "platform"},
    {"base", BASE, ""},
    {"graphics", GRAPHICS, ""},
    {"graphics/editor", GRAPHICS, "graphics"},
    {"utilities/console", DOMAIN, ""},
    {"schematic/library", DOMAIN, ""},
    {"schematic/kernel", DOMAIN, "schematic/library"},
    {"schematic/commands", DOMAIN, "schematic/kernel schematic/library"},
    {"pcb/board", DOMAIN, ""},
    {"pcb/netlist", DOMAIN, "schematic/library"},
    {"pcb/editor", DOMAIN, "pcb/board pcb/netlist"},
    {"pcb/commands", DOMAIN, "pcb/editor pcb/board pcb/netlist schematic/library"},
    {"simulation/common", DOMAIN, ""},
    {"simulation/simcontrol", DOMAIN, "simulation/common pcb/netlist schematic/library"},
    {"simulation/stimedit", DOMAIN, "simulation/common"},
    {"simulation/simulator", DOMAIN, "simulation/common utilities/console schematic/library"},
    {"simulation/simulator/models", DOMAIN, "simulation/simulator simulation/common schematic/library utilities/promgen"},
    {"simulation/simresult", DOMAIN, "simulation/common schematic/library"},
    {"manufacturing/artwork", DOMAIN, "pcb/board"},
    {"manufacturing/laserplot", DOMAIN, "utilities/console"},
    {"utilities/drc", DOMAIN, "utilities/console pcb/netlist schematic/library"},
    {"utilities/promgen", DOMAIN, "utilities/console"},
    {"utilities/archive", DOMAIN, "utilities/console pcb/board schematic/library"},
    {"utilities/askyn", DOMAIN, "utilities/console"},
    {"programs", PROGRAMS, ""},
};

// One row per rank of a folder; a folder may have many rows, and ranks are compared only between
// files of the same folder.
struct FileRule {
    const char* folder;
    // Files of equal rank may include each other; only a higher rank is refused.
    int rank;
    const char* files;  // stems (x stands for x.h and x.cpp); a trailing '*' matches a prefix
};

// Inside these folders a file includes only files of its own rank or below. A file the
// table does not name ranks above all others.
const FileRule kFiles[] = {
    {"base", 0, "datetime endian num port"},
    {"base", 1, "elog"},
    {"base", 2, "mem"},
    {"base", 3, "bfile fs ring text"},
    {"base", 4, "cfg"},
    {"base", 5, "lgn rfile"},
    {"base", 6, "handover mem_ram"},
    {"pcb/commands", 0, "pdigit pelement pforms phandover plib pposition pservice"},
    {"pcb/commands", 1, "perase pfile pgroup pplane pspacerep psymbol ptext ptrack"},
    {"pcb/commands", 2, "pcleanup pcomp pgroupfile pjoin pmovecmd pnet pnewfp ppower prename preports psilk"},
    {"pcb/commands", 3, "pfind pidentify pnetcmd pplace pratsnest preshape pswap"},
    {"pcb/commands", 4, "pcopy plibcmd preshape_extra preshape_plane"},
    {"pcb/commands", 5, "ptable"},
    {"pcb/commands", 6, "pmain"},
    {"manufacturing/laserplot", 0, "lp_bitmap lp_settings"},
    {"manufacturing/laserplot", 1, "lp_geometry"},
    {"manufacturing/laserplot", 2, "lp_raster"},
    {"manufacturing/laserplot", 3, "lp_pcl"},
    {"manufacturing/laserplot", 4, "laserplot"},
    {"utilities/promgen", 0, "prom_file"},
    {"utilities/promgen", 1, "promgen"},
    {"pcb/board", 0, "wordstore"},
    {"pcb/board", 1, "board"},
    {"pcb/board", 2, "pads"},
    {"simulation/simulator", 0, "sim_error pool"},
    {"simulation/simulator", 1, "sqs sim_run"},
    {"simulation/simulator", 2, "component_type signal_process"},
    {"simulation/simulator", 3, "element par_group sim_library sim_result"},
    {"simulation/simulator", 4, "delay covariance report"},
    {"simulation/simulator", 5, "transition"},
    {"simulation/simulator", 6, "race check"},
    {"simulation/simulator", 7, "ic"},
    {"simulation/simulator", 8, "stim_decl stim_et net sim_output"},
    {"simulation/simulator", 9, "stim_expr"},
    {"simulation/simulator", 10, "stim_program"},
    {"simulation/simulator", 11, "stim_exec stim_connect"},
    {"simulation/simulator", 12, "stim_element stimgen"},
    {"simulation/simulator", 13, "stim_build model_factory"},
    {"simulation/simulator", 14, "nbld"},
    {"simulation/simulator", 15, "sim_control"},
    {"simulation/simulator", 16, "sim_main"},
    {"simulation/simulator", 17, "sim_reset"},
    {"simulation/simresult", 0, "resdialog"},
    {"simulation/simresult", 1, "resnet resrun"},
    {"simulation/simresult", 2, "resdisplay respins resstats"},
    {"simulation/simresult", 3, "resgeom resload resscreen"},
    {"simulation/simresult", 4, "resselect resstrip restrace reswave"},
    {"simulation/simresult", 5, "resdiagram resexport"},
    {"simulation/simresult", 6, "resredraw ressave"},
    {"simulation/simresult", 7, "rescover reshelp restpfile"},
    {"simulation/simresult", 8, "resdefaults respick"},
    {"simulation/simresult", 9, "resmeasure resselcmd resview"},
    {"simulation/simresult", 10, "resmenu"},
    {"simulation/simresult", 11, "resmain"},
    {"simulation/stimedit", 0, "stimuli geometry transitions signals generate"},
    {"simulation/stimedit", 1, "stimfiles state"},
    {"simulation/stimedit", 2, "screen dialog stimform"},
    {"simulation/stimedit", 3, "draw"},
    {"simulation/stimedit", 4, "input files defaults"},
    {"simulation/stimedit", 5, "frame command"},
    {"simulation/stimedit", 6, "stimcmds sigcmds trancmds gencmds utilcmds"},
    {"simulation/stimedit", 7, "commands"},
    {"simulation/stimedit", 8, "editor"},
    {"graphics", 0, "gk*"},
    {"schematic/kernel", 0, "sdb"},
    {"schematic/kernel", 1, "sdblib schprog defaults libsource"},
    {"schematic/kernel", 2, "format libwriter geometry"},
    {"schematic/kernel", 3, "gridmap gridtrace gridrecord"},
    {"schematic/kernel", 4, "pageview"},
    {"schematic/kernel", 5, "pagedraw status"},
    {"schematic/kernel", 6, "partdraw conndraw pagetexts"},
    {"schematic/kernel", 7, "engine"},
    {"schematic/kernel", 8, "editor rtr rtrcells router routewalk pinstubs"},
    {"schematic/kernel", 9, "pages libreader group signalroute"},
    {"schematic/kernel", 10, "macroreader pick routebuild"},
    {"schematic/kernel", 11, "fetch"},
};

// The folders whose code the check reads.
const char* const kRoots[] = {"platform", "base", "graphics", "schematic", "pcb", "simulation",
                              "manufacturing", "utilities", "programs"};

// Splits on whitespace; an empty text gives no words.
std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Linear search by exact path; null for any folder not in kFolders, including a top folder such as
// simulation whose subfolders alone are listed.
const FolderRule* folder_rule(const std::string& folder) {
    for (const FolderRule& r : kFolders)
        if (folder == r.folder) return &r;
    return nullptr;
}

// The file name without folder or extension, so board.h and board.cpp share one rank.
std::string stem_of(const std::string& path) { return fs::path(path).stem().string(); }
// The path without its last part: pcb/board/pads.cpp gives pcb/board.
std::string folder_of(const std::string& path) { return fs::path(path).parent_path().string(); }

// The rank of a file in its folder, or -1 when the folder keeps no file order.
int file_rank(const std::string& folder, const std::string& stem) {
    // Set as soon as any row names the folder; a folder with no rows keeps no file order.
    bool ordered = false;
    int top = 0;
    for (const FileRule& r : kFiles) {
        if (folder != r.folder) continue;
        ordered = true;
        // Matters only when nothing matches, since a match returns early and otherwise every row
        // is seen; top is then one above the highest rank, 18 in simulation/simulator, so an
        // unnamed newfile ranks above sim_reset at 17.
        top = std::max(top, r.rank + 1);
        for (const std::string& name : words(r.files)) {
            // A trailing '*' makes the name a prefix: gk* matches gk_kernel and gk_display, and
            // rfind at position 0 only tests whether the stem starts with it.
            bool prefix = !name.empty() && name.back() == '*';
            std::string base = prefix ? name.substr(0, name.size() - 1) : name;
            if (prefix ? stem.rfind(base, 0) == 0 : stem == base) return r.rank;
        }
    }
    // In graphics only gk* is named, so fonts and tw rank 1 and gk_kernel, at rank 0, may not
    // include them.
    return ordered ? top : -1;
}

// Why file `from` may not include `to` (both relative to the source root), or "" when it
// may. `to` is an include that names a folder of the tree.
std::string violation(const std::string& from, const std::string& to) {
    // Folders are compared as whole strings, so a file in a subfolder is never in the same folder
    // as its parent's files.
    std::string a = folder_of(from);
    std::string b = folder_of(to);
    const FolderRule* ra = folder_rule(a);
    // The including folder must be known even for a downward include: nowhere/x.cpp including
    // base/mem.h is refused.
    if (!ra) return "folder " + a + " is not in the layering table";
    // Inside one folder only the file order counts, never tiers or the also list.
    if (a == b) {
        int rank_from = file_rank(a, stem_of(from));
        int rank_to = file_rank(a, stem_of(to));
        // rank_from is -1 only in a folder without order, where every include passes; otherwise
        // sqs at rank 1 may include sim_run at 1 but not element at 3.
        if (rank_from >= 0 && rank_to > rank_from) return "includes a file above it in " + a;
        return "";
    }
    const FolderRule* rb = folder_rule(b);
    // An include into a folder missing from the table is reported, not passed.
    if (!rb) return "includes from " + b + ", which is not in the layering table";
    // Any lower tier is allowed without consulting the also list.
    if (rb->tier < ra->tier) return "";
    // Same tier: allowed only when b is named in a's also list, so pcb/board including
    // schematic/library is refused and pcb/netlist is allowed.
    if (rb->tier == ra->tier) {
        for (const std::string& w : words(ra->also))
            if (w == b) return "";
        return a + " does not use " + b + " (same tier, not named in the table)";
    }
    return "includes from " + b + ", a higher tier";
}

// Gathers only double-quoted includes; angle-bracket ones are never checked. Each path is returned
// as written, leaving the caller to resolve a bare name.
std::vector<std::string> quoted_includes(const fs::path& file) {
    // Static, so the pattern is built once for all files; blanks before and after the # are
    // accepted.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::ifstream in(file);
    std::vector<std::string> out;
    std::smatch m;
    // Reads line by line, so a line inside a block comment that fits the pattern still counts.
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, include)) out.push_back(m[1]);
    return out;
}

// Each case states whether violation should return the empty string; on failure the reason it gave
// is printed.
TEST(Layering, TheRulesRefuseUpwardAndSidewaysIncludes) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"base/text.cpp", "platform/files.h", true},
        {"platform/files.cpp", "base/text.h", false},
        {"graphics/gk_kernel.cpp", "base/mem.h", true},
        {"base/elog.cpp", "graphics/gk.h", false},
        {"pcb/board/board.cpp", "schematic/library/libcodec.h", false},
        {"pcb/netlist/loader.cpp", "schematic/library/libcodec.h", true},
        {"pcb/board/board.cpp", "pcb/editor/editor.h", false},
        {"pcb/editor/editor.cpp", "pcb/board/board.h", true},
        {"simulation/common/normal.cpp", "simulation/simulator/sqs.h", false},
        {"simulation/simulator/sqs.cpp", "simulation/common/normal.h", true},
        {"programs/pcblayout.cpp", "pcb/editor/editor.h", true},
        {"utilities/promgen/promgen.cpp", "programs/promgen.h", false},
        {"nowhere/x.cpp", "base/mem.h", false},
        // File order inside a folder.
        {"pcb/board/wordstore.cpp", "pcb/board/board.h", false},
        {"pcb/board/board.cpp", "pcb/board/wordstore.h", true},
        {"pcb/board/pads.cpp", "pcb/board/board.h", true},
        {"simulation/simulator/sqs.cpp", "simulation/simulator/sim_run.h", true},
        {"simulation/simulator/sqs.cpp", "simulation/simulator/element.h", false},
        {"simulation/simulator/element.cpp", "simulation/simulator/transition.h", false},
        {"simulation/simulator/transition.cpp", "simulation/simulator/race.h", false},
        {"simulation/simulator/race.cpp", "simulation/simulator/transition.h", true},
        {"simulation/simulator/sim_run.cpp", "simulation/simulator/sim_reset.h", false},
        {"simulation/simulator/newfile.cpp", "simulation/simulator/sim_reset.h", true},
        {"simulation/simulator/sim_reset.cpp", "simulation/simulator/newfile.h", false},
        {"simulation/simulator/ic.cpp", "simulation/simulator/newfile.h", false},
        {"graphics/gk_kernel.cpp", "graphics/fonts.h", false},
        {"graphics/gk_display.cpp", "graphics/tw.h", false},
        {"graphics/gk_display.cpp", "graphics/gk_device.h", true},
        {"graphics/tw.cpp", "graphics/gk_display.h", true},
        {"schematic/kernel/sdb.cpp", "schematic/kernel/libwriter.h", false},
        {"schematic/kernel/libwriter.cpp", "schematic/kernel/sdb.h", true},
        {"schematic/kernel/engine.cpp", "schematic/kernel/pageview.h", true},
        {"schematic/kernel/pageview.cpp", "schematic/kernel/engine.h", false},
        {"simulation/simresult/resstrip.cpp", "simulation/simresult/resmenu.h", false},
        {"simulation/simresult/resredraw.cpp", "simulation/simresult/resstrip.h", true},
        {"simulation/simresult/resscreen.cpp", "simulation/simresult/resredraw.h", false},
        {"simulation/simresult/respick.cpp", "simulation/simresult/resmain.h", false},
        // The error log is written without the memory manager, which logs through it.
        {"base/elog.cpp", "base/bfile.h", false},
        {"base/elog.cpp", "base/mem.h", false},
        {"base/mem.cpp", "base/elog.h", true},
        {"base/bfile.cpp", "base/mem.h", true},
        {"base/rfile.cpp", "base/bfile.h", true},
        {"pcb/commands/pgroup.cpp", "pcb/commands/pplace.h", false},
        {"pcb/commands/pplace.cpp", "pcb/commands/pgroup.h", true},
        {"pcb/commands/pfile.cpp", "pcb/commands/pmain.h", false},
        {"pcb/commands/pmain.cpp", "pcb/commands/pfile.h", true},
        {"manufacturing/laserplot/lp_geometry.h", "manufacturing/laserplot/lp_raster.h", false},
        {"manufacturing/laserplot/lp_raster.cpp", "manufacturing/laserplot/lp_geometry.h", true},
        {"utilities/promgen/prom_file.cpp", "utilities/promgen/promgen.h", false},
        {"utilities/promgen/promgen.cpp", "utilities/promgen/prom_file.h", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(violation(c.from, c.to).empty(), c.allowed) << c.from << " -> " << c.to << ": "
                                                              << violation(c.from, c.to);
    }
}

// Reads every .h and .cpp file under each root and checks each quoted include against both tables,
// collecting every problem into one report.
TEST(Layering, TheSourceTreeDependsOnlyDownward) {
    const fs::path root = CAE_SOURCE_DIR;
    std::vector<std::string> problems;
    int files = 0;
    for (const char* top : kRoots) {
        // A missing root is skipped silently; the file count below catches a tree that was not
        // found at all.
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
            ++files;
            // generic_string gives forward slashes on every platform, so paths match the tables'
            // spelling.
            std::string from = fs::relative(p, root).generic_string();
            for (const std::string& name : quoted_includes(p)) {
                // A bare name is a file of the same folder.
                std::string to = name.find('/') == std::string::npos ? folder_of(from) + "/" + name : name;
                // A name with a slash is taken from the source root, such as base/mem.h, whatever
                // folder the including file is in.
                std::string why = violation(from, to);
                if (!why.empty()) problems.push_back(from + " includes \"" + name + "\": " + why);
            }
        }
    }
    EXPECT_GT(files, 50);   // the tree was found and read
    std::string report;
    for (const std::string& p : problems) report += p + "\n";
    // All problems are printed together, one per line, so a single run shows every offending
    // include.
    EXPECT_TRUE(problems.empty()) << report;
}

}  // namespace
