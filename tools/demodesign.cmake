# demodesign: the design library "decode", made from the source library caestd (tests/fixtures/designs).
add_executable(demodesign ${CMAKE_CURRENT_LIST_DIR}/demodesign.cpp)
set_target_properties(demodesign PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(demodesign PRIVATE cae_schematic_library cae_sim_common cae_base cae_platform)
