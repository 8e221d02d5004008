# Hardening, where the build is one that ships. The Debian builds (GLOBE_HARDEN: the package and
# arm64 presets) take dpkg-buildflags' own with hardening=+all: the stack protector, fortified
# library calls, format checks, read-only relocations bound at start, a position-independent
# program; and stack clash protection, which Debian's later releases add. Its -g, -O2 and file
# prefix map are left out: the build type sets the optimisation, the package is stripped, and
# the top CMakeLists maps the checkout's path. Control-flow protection is left out too: a
# program is marked as having it only when every object linked in has it, and Debian 12's C
# start files do not, so no program built there is (its own /usr/bin/ls neither). globe.exe gets
# what mingw-w64 has: the stack protector, and address randomisation (high entropy) with a
# stack that runs no code, said in its PE header.
option(GLOBE_HARDEN "Build with Debian's hardening flags (dpkg-buildflags, hardening=+all)" OFF)

if(GLOBE_KIND STREQUAL "windows")
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
elseif(GLOBE_HARDEN AND GLOBE_KIND STREQUAL "desktop")
  set(arch_env "")
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(arch_env DEB_HOST_ARCH=arm64)
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${arch_env}
              dpkg-buildflags --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g$|^-O|^-ffile-prefix-map=")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
  # At the link too: with link-time optimisation the code is made there.
  add_compile_options(-fstack-clash-protection)
  add_link_options(-fstack-clash-protection)
endif()
