cae_program(askyn SOURCES askyn.cpp DEPS cae_askyn cae_platform)
