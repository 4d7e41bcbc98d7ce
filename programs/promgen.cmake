cae_program(promgen SOURCES promgen.cpp DEPS cae_promgen cae_console cae_base cae_platform)
