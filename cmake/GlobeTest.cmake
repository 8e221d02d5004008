# globe_add_test(NAME SOURCES... [LABEL unit|e2e] [LIBS ...]): one GoogleTest executable per
# area, registered with ctest under its label. globe_add_unit_test(NAME SOURCE [LIBS...]): a
# unit test linked with the POSIX host, the test adapter table and the shared fixtures, run
# twice in shuffled order so no test leans on another's leftovers. Used by tests/CMakeLists.txt.
function(globe_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ARGS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main globe_warnings ${ARG_LIBS})
  # With link-time optimisation GCC 12 folds the tests' deliberately out-of-range coordinates
  # into PutPixel's bounds-checked store and warns about it; the store is never reached.
  target_link_options(${name} PRIVATE -Wno-stringop-overflow -Wno-free-nonheap-object)
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
endfunction()

function(globe_add_unit_test name source)
  globe_add_test(${name} SOURCES ${source}
    LIBS globe_host_posix globe_test_drivers globe_test_support ${ARGN} globe_capture globe_core
    ARGS --gtest_repeat=2 --gtest_shuffle)
endfunction()
