// Command walks of many runs at once: the runs of run_walk (headless, the clock fixed, the
// dialogue transcript and the loop log in the run's directory), started a few at a time as
// processes of their own, so that a walk over a whole menu takes the time of its longest
// runs rather than their sum.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testutil/testutil.h"
#include "testutil/walk.h"

extern char** environ;

namespace walkbatch {

// One run: the program started in dir (which holds its fixture) with the script.
struct Job {
    std::string dir;
    std::string program;
    std::vector<std::string> args;
    std::string script;
};

// Runs every job, at most `parallel` at a time (0: as many as the machine has cores, at
// least 2), each killed after timeout_seconds; the results in the order of the jobs.
inline std::vector<testutil::WalkRun> run_walks(const std::vector<Job>& jobs, int parallel = 0,
                                                int timeout_seconds = 120) {
    if (parallel <= 0) parallel = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<testutil::WalkRun> runs(jobs.size());
    std::map<pid_t, size_t> running;
    // Everything a child needs is made before it is forked: between fork and exec it only
    // changes directory, opens its output files and starts the program.
    auto start = [&](size_t k) {
        const Job& j = jobs[k];
        testutil::write_file(j.dir + "/walk.script", j.script);
        std::remove((j.dir + "/loop.log").c_str());
        std::remove((j.dir + "/dialogue.log").c_str());
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            size_t eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        env["PATH"] = testutil::bin_dir() + ":" + (env.count("PATH") ? env["PATH"] : std::string("/usr/bin:/bin"));
        env["FG_DISPLAY"] = "headless";
        env["CAE_INPUT"] = j.dir + "/walk.script";
        env["CAE_CLOCK"] = testutil::kFixedClock;
        env["CAE_DIALOGUE_LOG"] = j.dir + "/dialogue.log";
        env["CAE_LOOP_LOG"] = j.dir + "/loop.log";
        std::vector<std::string> env_text, arg_text;
        for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
        std::string path = j.program.find('/') != std::string::npos ? j.program : testutil::bin_dir() + "/" + j.program;
        arg_text.push_back(path);
        for (const std::string& a : j.args) arg_text.push_back(a);
        std::vector<char*> envp, argv;
        for (std::string& s : env_text) envp.push_back(s.data());
        envp.push_back(nullptr);
        for (std::string& s : arg_text) argv.push_back(s.data());
        argv.push_back(nullptr);
        std::string out = j.dir + "/walk.out", err = j.dir + "/walk.err";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(j.dir.c_str()) != 0) _exit(126);
            int in = open("/dev/null", O_RDONLY);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || o < 0 || e < 0) _exit(126);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            // The alarm outlives the exec: a run that hangs ends with SIGALRM.
            alarm(static_cast<unsigned>(timeout_seconds));
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (pid < 0) {
            runs[k].run.exit_code = -1;
            return;
        }
        running[pid] = k;
    };
    size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < parallel) start(next++);
        if (running.empty()) continue;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        size_t k = it->second;
        running.erase(it);
        const Job& j = jobs[k];
        testutil::WalkRun& w = runs[k];
        w.run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        w.run.out = testutil::read_file(j.dir + "/walk.out");
        w.run.err = testutil::read_file(j.dir + "/walk.err");
        w.dialogue = testutil::read_file(j.dir + "/dialogue.log");
        w.marks = testutil::loop_marks(testutil::read_file(j.dir + "/loop.log"));
    }
    return runs;
}

}  // namespace walkbatch
