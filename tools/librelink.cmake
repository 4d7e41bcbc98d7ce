# librelink: lays a source library's files out again after entries were added by hand.
add_executable(librelink ${CMAKE_CURRENT_LIST_DIR}/librelink.cpp)
set_target_properties(librelink PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(librelink PRIVATE cae_schematic_library cae_base cae_platform)
