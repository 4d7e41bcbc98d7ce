cae_program(pcblayout SOURCES pcblayout.cpp DEPS cae_pcb_commands)
