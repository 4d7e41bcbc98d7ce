// The hand-over file: the input is "def1.tmp"; the design it names, written back into a
// hand-over file, must read back the same, but for blanks around it (a design line is
// trimmed before its stars go, so "* name" names " name") and unless it then begins with
// '%' or '*', which a design line cannot hold as such ("**%&" names the design "%&"), or
// holds a control character. A read never leaves the design empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/handover.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("def1.tmp", data, size);
    char design[128] = "<unspec>";
    ho_read_design(design, sizeof design, "def1.tmp");
    char small[4] = "?";
    ho_read_design(small, sizeof small, "def1.tmp");
    // A design is a name: what names none (an empty line, stars alone, a line that a NUL
    // ends at once) leaves the design as it was.
    if (!design[0] || !small[0]) std::abort();
    std::string name = design;
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    bool plain = !name.empty() && name[0] != '%' && name[0] != '*';
    for (unsigned char c : name) plain = plain && c >= 0x20;
    if (plain && ho_write_design(design, "def2.tmp") == 1) {
        char again[128] = "<none>";
        ho_read_design(again, sizeof again, "def2.tmp");
        if (name != again) std::abort();
    }
    return 0;
}
