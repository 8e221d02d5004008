# Cross-compiling for 64-bit ARM (Raspberry Pi OS, Debian arm64) with Debian's
# g++-aarch64-linux-gnu: its own C and C++ libraries, the other libraries Debian's arm64 packages
# unpacked by scripts/arm64-sysroot.sh, and qemu-user-static to run what is built (tests, the man
# page and icon tools).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
get_filename_component(sysroot "${CMAKE_CURRENT_LIST_DIR}/../build/arm64-sysroot" ABSOLUTE)
set(GLOBE_ARM64_SYSROOT ${sysroot} CACHE PATH
    "Debian's arm64 libraries, unpacked by scripts/arm64-sysroot.sh")
set(CMAKE_FIND_ROOT_PATH ${GLOBE_ARM64_SYSROOT} /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries' headers after the compiler's own (glibc's come from the cross compiler), their
# shared objects and those they need at link time.
set(sysroot_lib ${GLOBE_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu)
set(CMAKE_CXX_FLAGS_INIT
    "-idirafter ${GLOBE_ARM64_SYSROOT}/usr/include -idirafter ${GLOBE_ARM64_SYSROOT}/usr/include/aarch64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-L${sysroot_lib} -Wl,-rpath-link,${sysroot_lib}:${sysroot_lib}/pulseaudio:${GLOBE_ARM64_SYSROOT}/lib/aarch64-linux-gnu")
set(ENV{PKG_CONFIG_LIBDIR} "${sysroot_lib}/pkgconfig:${GLOBE_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${GLOBE_ARM64_SYSROOT})
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -L ${GLOBE_ARM64_SYSROOT})
