// askyn keys [/option]: waits for one of the keys and exits with its position.
#include "platform/process.h"
#include "utilities/askyn/askyn.h"

int main(int argc, char** argv) { plat_exit(askyn_main(argc, argv)); }
