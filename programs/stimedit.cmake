cae_program(stimedit SOURCES stimedit.cpp DEPS cae_stimedit)
