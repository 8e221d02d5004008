# The portable core and the demo as libraries, defined alike for the desktop, WebAssembly and
# Windows builds. Included by CMakeLists.txt; the source lists are set there.
function(globe_add_core)
  add_library(globe_core STATIC ${GLOBE_CORE_SOURCES})
  target_include_directories(globe_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(globe_core PRIVATE globe_warnings)
endfunction()

# The demo without its entry point, so tests and benchmarks can drive its procedures.
function(globe_add_demo)
  add_library(globe_demo STATIC ${GLOBE_DEMO_SOURCES})
  # Each multiplication and addition of the formulas is rounded on its own: no fused multiply-add.
  target_compile_options(globe_demo PUBLIC -ffp-contract=off)
  target_link_libraries(globe_demo PUBLIC globe_core PRIVATE globe_warnings)
endfunction()
