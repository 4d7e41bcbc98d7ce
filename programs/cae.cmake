cae_program(cae SOURCES cae.cpp DEPS cae_base)
