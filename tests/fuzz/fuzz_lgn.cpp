// Logical names: the input is the local "cae.lgn" (the installation's is the system file).
// Names are translated, program keys looked up and "%RAM" read.
#include <cstdint>
#include <string>

#include "base/lgn.h"
#include "base/mem.h"
#include "fuzz_support.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("cae.lgn", data, size);
    // Clear the logical-name and memory state so each input starts without names or allocations
    // left by the one before; the same resets run again before returning.
    lgn_reset_for_tests();
    mem_reset_for_tests();
    mem_enable_warnings(0);
    char out[256];
    static const char* const names[] = {"device.ini", "flash", "caestd.lib", "sym.x", "pixfonts", "PROMGEN_doc", "a"};
    // Seven names, each resolved with search 0, 1 and 2: 21 lookups in all.
    for (const char* name : names)
        for (int search = 0; search < 3; ++search) lgn_resolve(out, sizeof out, name, search);
    static const char* const keys[] = {"R", "M", "X", "", " q ", "O"};
    for (const char* k : keys)
        for (int raw = 0; raw < 2; ++raw) {
            char key[8];
            // Each key is copied into a writable 8-byte array; the longest, " q ", takes 4 bytes
            // with its NUL.
            std::snprintf(key, sizeof key, "%s", k);
            lgn_find_program(out, sizeof out, key, raw);
        }
    char raw_out[256];
    for (int mode = 0; mode < 3; ++mode) lgn_lookup_program(out, sizeof out, "cae.lgn", "P", raw_out, sizeof raw_out, mode);
    // Lists 0 and 1 are walked to their end, reading the first character of every entry's value.
    for (int list = 0; list < 2; ++list)
        for (LogicalName* e = lgn_name_lists(list); e; e = e->next) (void)e->value[0];
    std::string opened;
    if (TextStream* s = lgn_open_config("device.ini", &opened)) plat_stream_close(s);
    lgn_reset_for_tests();
    mem_reset_for_tests();
    return 0;
}
