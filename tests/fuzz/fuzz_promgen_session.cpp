// A scripted PROM generator session: the input is what the user types (standard input),
// in a directory holding the device file, a local "cae.lgn" and a PROM file "count.prm".
// The program runs to its end (trapped). Inputs that name files outside the directory
// (a '/', '\' or drive ':') are passed over, so that a run writes nothing elsewhere.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/lgn.h"
#include "base/mem.h"
#include "fuzz_support.h"
#include "platform/console.h"
#include "utilities/console/text_dialogue.h"
#include "utilities/promgen/promgen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (std::memchr(data, '/', size) || std::memchr(data, '\\', size) || std::memchr(data, ':', size)) return 0;
    fuzz::enter_scratch();
    fuzz::write_file("device.ini", std::string("%TERMINAL\nVGA\n%&\n"));
    fuzz::write_file("cae.lgn", std::string("%LOGICAL NAMES\n%PROGRAMS\nmenu M\npromgen R\n%&\n"));
    std::string count;
    for (int a = 0; a < 16; ++a) {
        for (int b = 7; b >= 0; --b) count += (a >> b) & 1 ? '1' : '0';
        count += "\r\n";
    }
    count += "%&      \r\n";
    fuzz::write_file("count.prm", count);
    fuzz::write_file("stdin.txt", data, size);

    // The program's console is standard input and output.
    std::fflush(stdout);
    int saved_in = dup(0), saved_out = dup(1);
    int in = open("stdin.txt", O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    close(in);
    close(out);
    promgen_reset_for_tests();
    txt_reset_for_tests();
    plat_console_reset_for_tests();
    lgn_reset_for_tests();
    mem_reset_for_tests();
    mem_enable_warnings(0);
    auto run = [] {
        char program[] = "promgen";
        char* argv[] = {program, nullptr};
        promgen_main(1, argv);
    };
    fuzz::run_trapped(run);
    std::fflush(stdout);
    promgen_reset_for_tests();
    txt_reset_for_tests();
    plat_console_reset_for_tests();
    lgn_reset_for_tests();
    dup2(saved_in, 0);
    dup2(saved_out, 1);
    close(saved_in);
    close(saved_out);
    return 0;
}
