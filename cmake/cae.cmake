# Helpers shared by every folder's CMakeLists.txt.

# cae_library(<target> [DEPS <targets...>])
# One static library from every .cpp file of the calling folder.
function(cae_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# cae_program(<name> SOURCES <files...> DEPS <targets...>)
# A program of the suite, placed in korvin/bin of the build tree.
function(cae_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  add_dependencies(${name} cae_korvin)
endfunction()

# cae_test(<target> [DEPS <targets...>])
# One GoogleTest executable from every .cpp file of the calling tests/ folder.
# The tests find the installed programs, the installation and the fixtures through
# tests/testutil, which has the build's paths compiled in.
function(cae_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} cae_testutil GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} cae_korvin)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
endfunction()
