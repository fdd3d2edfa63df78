# Small helpers shared by every subsystem folder.

# tavelo_library(<name> SOURCES ... [DEPS ...])
# A static library target `tavelo_<name>`; its headers are included as
# "<name>/<file>.h" from the src folder.
function(tavelo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(tavelo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tavelo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tavelo_${name} PUBLIC ${ARG_DEPS})
endfunction()

# tavelo_gtest(<name> SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest binary registered as one ctest test.
function(tavelo_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test helpers are included as "support/<file>.h".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TAVELO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVELO_VECTORS_DIR="${TAVELO_VECTORS_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "cpp;${ARG_LABELS}")
endfunction()
