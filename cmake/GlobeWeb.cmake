# The WebAssembly build with emscripten (the web preset, `make web`): the core and the demo as
# they are, the browser host and the canvas adapter, linked into build/web/globe.js and
# globe.wasm beside the page; and the unit tests of the core, run under Node by ctest.
# Included by CMakeLists.txt when the toolchain is emscripten.
set(GLOBE_WEB_DIR ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "Where the page is put together")

globe_add_core()
globe_add_demo()

# The browser host, in place of the POSIX one.
add_library(globe_host_browser OBJECT src/platform/browser/host.cpp)
target_link_libraries(globe_host_browser PRIVATE globe_core globe_warnings)

# The canvas adapter and its key mapping.
add_library(globe_web STATIC src/platform/web/canvas.cpp src/platform/web/dom_keys.cpp)
target_link_libraries(globe_web PUBLIC globe_core PRIVATE globe_warnings)

add_library(globe_drivers_browser OBJECT src/platform/browser/drivers.cpp)
target_link_libraries(globe_drivers_browser PRIVATE globe_core globe_warnings)

# The demo's blocking loop stays as it is: Asyncify suspends it at each wait and resumes it
# from the browser's event loop. The static screen memory (16 MB) needs the larger memory.
set(GLOBE_WEB_LINK_OPTIONS
  -sASYNCIFY=1 -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH=0 -sTOTAL_STACK=1048576
  -sEXPORTED_FUNCTIONS=_main,_globe_break -sEXPORTED_RUNTIME_METHODS=ccall)

add_executable(globe src/demo/driver.cpp)
target_link_libraries(globe PRIVATE globe_demo globe_host_browser globe_drivers_browser globe_web
                                    globe_core globe_warnings)
target_link_options(globe PRIVATE ${GLOBE_WEB_LINK_OPTIONS} -sENVIRONMENT=web -sEXIT_RUNTIME=0)
set_target_properties(globe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GLOBE_WEB_DIR} SUFFIX ".js")

# The page: copied beside the loader, so the folder is self-contained.
set(page_files)
foreach(file index.html page.js page.css)
  add_custom_command(OUTPUT ${GLOBE_WEB_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/src/platform/web/page/${file} ${GLOBE_WEB_DIR}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/page/${file})
  list(APPEND page_files ${GLOBE_WEB_DIR}/${file})
endforeach()
add_custom_target(globe_page ALL DEPENDS ${page_files})

if(GLOBE_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources (the googletest package), built for WebAssembly here.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(globe_web_test_drivers OBJECT tests/support/drivers.cpp)
  target_include_directories(globe_web_test_drivers PRIVATE tests)
  target_link_libraries(globe_web_test_drivers PRIVATE globe_core globe_warnings)
  # The core areas whose tests need no process of their own, and the page's key table.
  foreach(area cp437 key_script settings modes fit pacing printable framebuffer web/dom_keys)
    string(REPLACE "/" "_" name ${area})
    add_executable(${name}_test tests/platform/${area}_test.cpp)
    target_include_directories(${name}_test PRIVATE tests)
    target_link_libraries(${name}_test PRIVATE gtest gtest_main globe_host_browser
                          globe_web_test_drivers globe_web globe_core globe_warnings)
    target_link_options(${name}_test PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1
                        -sINITIAL_MEMORY=33554432 -sASYNCIFY=1)
    add_test(NAME ${name}_test COMMAND ${name}_test)
    set_tests_properties(${name}_test PROPERTIES LABELS unit)
  endforeach()

  # The page in Debian's chromium, driven by puppeteer-core at the version the lockfile pins
  # (it downloads no browser); compared with the native build's frames.
  set(GLOBE_NATIVE_BINARY ${PROJECT_SOURCE_DIR}/build/release/globe CACHE FILEPATH
      "The native globe whose headless frames the page must match")
  set(npm_dir ${CMAKE_BINARY_DIR}/npm)
  add_test(NAME browser_tools COMMAND sh -c
    "mkdir -p ${npm_dir} && cp ${PROJECT_SOURCE_DIR}/tests/web/package.json ${PROJECT_SOURCE_DIR}/tests/web/package-lock.json ${npm_dir}/ && cd ${npm_dir} && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error")
  set_tests_properties(browser_tools PROPERTIES FIXTURES_SETUP browser LABELS e2e)
  add_test(NAME browser_test COMMAND node ${PROJECT_SOURCE_DIR}/tests/web/page_test.cjs
           ${GLOBE_WEB_DIR} ${GLOBE_NATIVE_BINARY} ${npm_dir}/node_modules)
  set_tests_properties(browser_test PROPERTIES FIXTURES_REQUIRED browser LABELS e2e RUN_SERIAL ON
                       ENVIRONMENT GLOBE_WEB_SCREENSHOT=${CMAKE_BINARY_DIR}/page.png)
endif()
