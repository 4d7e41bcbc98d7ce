cae_program(simcontrol SOURCES simcontrol.cpp DEPS cae_simcontrol)
