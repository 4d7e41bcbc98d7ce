cae_program(simulator SOURCES simulator.cpp DEPS cae_sim_models cae_simulator)
