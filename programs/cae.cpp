// cae: starts a program of the suite the way the installation's batch files do.
//
//   cae <program> [arguments...]
//
// Runs the program (found on PATH, never through a shell) and waits for it. Then, when the
// working directory holds "NXTPRG.BAT" (written by a hand-over) or "NXTPRG2.BAT" (written by
// the simulation control to start the simulator), it reads the command line of the batch
// file, deletes the file and runs that program with its arguments directly; after a batch
// file was run it starts the program of the logical name "CAD" when one exists. The exit
// code is that of the first of the program and the programs of the batch files that failed,
// in the order they ran (127 when one cannot be started), and 0 when all ended with 0: a
// simulator that fails after `cae simcontrol` fails the whole command. The program of "CAD"
// is where the user goes next; its ending is not the command's. A termination signal sent to
// the launcher ends the program it runs as well, and then the launcher, before anything
// further runs.
#include <string>
#include <vector>

#include "base/elog.h"
#include "base/lgn.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

struct Command {
    std::string program;
    std::vector<std::string> args;
};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The command of a batch file: its first line that is not an ECHO, REM or IF line.
bool read_command(const char* batch, Command& cmd) {
    PlatStream* s = plat_stream_open(batch, PLAT_STREAM_READ);
    if (!s) return false;
    char piece[512];
    std::string line;
    bool found = false;
    while (!found && plat_stream_gets(piece, sizeof piece, s)) {
        line += piece;
        if (line.back() != '\n') continue;   // the rest of a long line follows
        std::vector<std::string> w = words(line);
        line.clear();
        if (w.empty()) continue;
        std::string first = ascii_upper_copy(w[0]);
        if (first == "ECHO" || first == "@ECHO" || first == "REM" || first == "IF") continue;
        cmd.program = w[0];
        cmd.args.assign(w.begin() + 1, w.end());
        found = true;
    }
    if (!found && !line.empty()) {
        std::vector<std::string> w = words(line);
        if (!w.empty()) {
            cmd.program = w[0];
            cmd.args.assign(w.begin() + 1, w.end());
            found = true;
        }
    }
    plat_stream_close(s);
    return found;
}

bool has_directory(const std::string& name) {
    return name.find_first_of("/\\:") != std::string::npos;
}

// The file to execute for a program name of a batch file or "cae.lgn": a DOS path is
// translated (separators, drive, "/korvin/"); a bare name is looked for on PATH.
std::string locate(const std::string& name) {
    if (name.empty()) return {};
    if (has_directory(name)) {
        if (!plat_exists(name.c_str()) || plat_is_directory(name.c_str())) return {};
        return plat_resolve(name.c_str());
    }
    const char* path = plat_getenv("PATH");
    std::string rest = path ? path : "";
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        std::string dir = end > start ? rest.substr(start, end - start) : std::string(".");
        std::string candidate = dir + "/" + name;
        if (plat_exists(candidate.c_str()) && !plat_is_directory(candidate.c_str())) return candidate;
        start = end + 1;
    }
    return {};
}

int run(const std::string& program, const std::vector<std::string>& args) {
    std::string file = has_directory(program) ? plat_resolve(program.c_str()) : program;
    int code = plat_run(file, args);
    if (code < 0) {
        std::string msg = "\ncae: can't start " + program;
        elog_write(msg.c_str());
    }
    return code;
}

// The exit code of a program as the launcher reports it: 127 when it could not be started.
int reported(int code) { return code < 0 ? 127 : code; }

// Runs what a batch file names and returns its exit code (0 when it names nothing). The file
// is deleted first, so that a program it starts (another cae, for instance) does not find it
// again.
int run_batch(const char* batch) {
    Command cmd;
    bool found = read_command(batch, cmd);
    if (plat_remove(batch) != 0) {
        std::string msg = std::string("\ncae: can't delete ") + batch;
        elog_write(msg.c_str());
        return 0;
    }
    return found ? reported(run(cmd.program, cmd.args)) : 0;
}

void run_cad() {
    char cad[512];
    lgn_resolve(cad, sizeof cad, "CAD", 0);
    if (std::string(cad) == "cad") return;   // no logical name "CAD"
    std::string file = locate(cad);
    if (!file.empty()) plat_run(file, {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        plat_console_puts("usage: cae <program> [arguments...]\n");
        return 2;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    int code = reported(run(argv[1], args));
    // The first failure is the one reported; what runs after it does not hide it.
    auto keep_first_failure = [&code](int next) {
        if (code == 0) code = next;
    };
    bool chained = false;
    if (plat_exists("NXTPRG.BAT")) {
        keep_first_failure(run_batch("NXTPRG.BAT"));
        chained = true;
    }
    if (plat_exists("NXTPRG2.BAT")) {
        keep_first_failure(run_batch("NXTPRG2.BAT"));
        chained = true;
    }
    if (chained) run_cad();
    return code;
}
