cae_program(simresult SOURCES simresult.cpp DEPS cae_simresult)
