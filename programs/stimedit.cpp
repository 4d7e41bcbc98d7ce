// stimedit [device file] [instance]: the stimuli editor.
#include "base/handover.h"
#include "simulation/stimedit/editor.h"

int main(int argc, char** argv) {
    const char* instance = argc > 2 && argv[2][0] ? argv[2] : "1";
    if (!ho_instance_ok(instance)) {
        ho_refuse_instance(instance);
        return 1;
    }
    return se_main(argc > 1 ? argv[1] : "", instance);
}
