# How the tests are declared, for every kind of build.
#
# GLOBE_PORTABLE_TEST_AREAS: the core's areas whose unit tests need no process of their own;
# every kind of binary runs them (the desktop natively, the web build under Node, Windows
# under Wine). Each kind adds its own areas to these.
set(GLOBE_PORTABLE_TEST_AREAS
  platform/core/cp437 platform/core/fit platform/core/key_script
  platform/core/modes platform/core/pacing platform/core/pixels platform/core/printable platform/core/query platform/core/screen_loop
  platform/core/settings)

# globe_test_name(AREA OUT): platform/adapters/terminal/keys -> terminal_keys_test,
# platform/adapters/window/window_keys -> window_keys_test, demo/tilt -> tilt_test.
function(globe_test_name area out)
  string(REGEX REPLACE "^(platform|demo)/" "" name ${area})
  string(REGEX REPLACE "^(adapters|capture|core)/" "" name ${name})
  get_filename_component(dir ${name} DIRECTORY)
  get_filename_component(base ${name} NAME)
  if(dir AND base MATCHES "^${dir}_")
    set(name ${base})
  endif()
  string(REPLACE "/" "_" name ${name})
  set(${out} ${name}_test PARENT_SCOPE)
endfunction()

# globe_add_test(NAME SOURCES... [LABEL unit|e2e] [LIBS ...] [ARGS ...]): one GoogleTest
# executable, registered with ctest under its label (unit by default).
function(globe_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ARGS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${GLOBE_GTEST_MAIN} globe_warnings ${ARG_LIBS})
  if(GLOBE_KIND STREQUAL "desktop")
    # GCC 12 folds the tests' deliberately out-of-range coordinates into PutPixel's
    # bounds-checked store and warns about it (the store is never reached), and takes a vector
    # copied from a pointer range for a free of a non-heap object: its false positives.
    target_compile_options(${name} PRIVATE -Wno-stringop-overflow -Wno-free-nonheap-object)
    target_link_options(${name} PRIVATE -Wno-stringop-overflow -Wno-free-nonheap-object)
  endif()
  if(GLOBE_TEST_RUNNER)
    add_test(NAME ${name} COMMAND ${GLOBE_TEST_RUNNER} $<TARGET_FILE:${name}> ${ARG_ARGS})
  else()  # by target name, so that a cross build's emulator (Node) runs it
    add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# globe_add_unit_test(AREA [LIBS...]): the unit test of an area, linked with the kind's host, the
# test adapter table and the shared fixtures.
function(globe_add_unit_test area)
  globe_test_name(${area} name)
  globe_add_test(${name} SOURCES ${area}_test.cpp
    LIBS ${GLOBE_UNIT_TEST_LIBS_FIRST} ${ARGN} ${GLOBE_UNIT_TEST_LIBS_LAST} ARGS ${GLOBE_UNIT_TEST_ARGS})
  set(GLOBE_LAST_TEST ${name} PARENT_SCOPE)
endfunction()
