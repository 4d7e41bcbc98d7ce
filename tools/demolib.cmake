# demolib: the design library "demo" of the layout demo, made from the source library caestd.
cae_program(demolib SOURCES demolib.cpp DEPS cae_schematic_library cae_base cae_platform)
