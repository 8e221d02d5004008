# The Windows cross-build (the windows preset, `make windows`): globe.exe linked statically
# against SDL2, libpng and giflib built from Debian's sources (scripts/windows-deps.sh) and
# mingw's zlib, with the Windows host; and the core's unit tests, run under Wine by ctest.
# Included by CMakeLists.txt when the target system is Windows.
set(GLOBE_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/build/windows CACHE PATH "Where globe.exe is put")
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "")
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(Threads REQUIRED)
# CLI11 is header-only: its folder alone, not the build machine's whole /usr/include.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
file(CREATE_LINK /usr/include/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)

globe_add_core()
globe_add_demo()

add_library(globe_host_windows OBJECT src/platform/windows/host.cpp src/platform/posix/command_line.cpp)
target_include_directories(globe_host_windows SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/cli11)
target_link_libraries(globe_host_windows PRIVATE globe_core globe_warnings)
target_compile_definitions(globe_host_windows PRIVATE GLOBE_VERSION="${PROJECT_VERSION}"
                                                      GLOBE_REVISION="windows")

add_library(globe_capture STATIC
  src/platform/capture/gif_recorder.cpp src/platform/capture/png_writer.cpp
  src/platform/capture/recording.cpp src/platform/capture/snapshots.cpp)
target_link_libraries(globe_capture PUBLIC globe_core Threads::Threads
                                    PRIVATE PNG::PNG GIF::GIF globe_warnings)

add_library(globe_sdl STATIC src/platform/sdl/window.cpp src/platform/sdl/window_keys.cpp
                             src/platform/sdl/x11_none.cpp)
target_link_libraries(globe_sdl PUBLIC globe_capture globe_core PRIVATE SDL2::SDL2-static globe_warnings)

add_library(globe_drivers_windows OBJECT src/platform/windows/drivers.cpp)
target_link_libraries(globe_drivers_windows PRIVATE globe_core globe_warnings)

# Linked statically, no DLL beside it; a GUI program, so double-clicking opens no console.
add_executable(globe WIN32 src/demo/driver.cpp)
target_link_libraries(globe PRIVATE globe_demo globe_host_windows globe_drivers_windows globe_sdl
                                    globe_capture globe_core globe_warnings)
target_link_options(globe PRIVATE -static -static-libgcc -static-libstdc++ -s)
set_target_properties(globe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GLOBE_WINDOWS_DIR})

if(GLOBE_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources, built for Windows here.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(globe_windows_test_support OBJECT tests/support/drivers.cpp tests/support/fixtures.cpp)
  target_include_directories(globe_windows_test_support PUBLIC tests src)
  target_link_libraries(globe_windows_test_support PUBLIC gtest globe_capture globe_core PRIVATE globe_warnings)
  # Under Wine, in a prefix of this build folder that the first test makes; its server is kept
  # running through the run, or each test would pay for starting one.
  set(wine_prefix ${CMAKE_BINARY_DIR}/wine)
  set(wine_env WINEPREFIX=${wine_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
  add_test(NAME wine_prefix COMMAND sh -c "/usr/lib/wine/wineserver -k 2>/dev/null; /usr/lib/wine/wineserver -p 60 >/dev/null 2>&1 </dev/null; /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 </dev/null")
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${wine_env}" LABELS unit)
  foreach(area cp437 key_script settings modes fit pacing printable framebuffer sdl/window_keys)
    string(REPLACE "/" "_" name ${area})
    add_executable(${name}_test tests/platform/${area}_test.cpp)
    target_link_libraries(${name}_test PRIVATE gtest_main globe_host_windows globe_windows_test_support
                          globe_sdl globe_warnings)
    if(area STREQUAL "sdl/window_keys")
      target_link_libraries(${name}_test PRIVATE SDL2::SDL2-static)
    endif()
    target_link_options(${name}_test PRIVATE -static -static-libgcc -static-libstdc++)
    # Wine's helper processes outlive the test: they must not hold ctest's output pipe.
    add_test(NAME ${name}_test COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/under-wine.sh
             $<TARGET_FILE:${name}_test>)
    set_tests_properties(${name}_test PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${wine_env}"
                         LABELS unit)
  endforeach()
endif()
