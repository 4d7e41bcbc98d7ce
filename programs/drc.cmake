cae_program(drc SOURCES drc.cpp DEPS cae_drc cae_pcb_netlist cae_schematic_library cae_console cae_base cae_platform)
