cae_program(archive SOURCES archive.cpp DEPS cae_archive cae_schematic_library cae_console cae_base cae_platform)
