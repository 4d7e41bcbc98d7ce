// The fatal stop of the simulator: the message and the exit.
#include "simulation/simulator/sim_error.h"

#include <string>

#include "platform/console.h"
#include "platform/process.h"

// A null or empty message writes nothing, but the program still exits with code 1, so every caller
// ends the same way.
void sim_error_procedure(const char* message) {
    if (message && message[0]) {
        std::string text = "\nExecution terminated due to call of error procedure\n";
        text += "Message: ";
        text += message;
        text += "\n";
        plat_console_write(text.data(), text.size());
    }
    plat_exit(1);
}

void sim_write_failure(const char* name) {
    // The name is used as given, so callers pass the whole file name, such as <design>.sir or
    // <design>.sta.
    std::string message = std::string("CXE006 - Can't write complete record for ") + name;
    sim_error_procedure(message.c_str());
}
