#!/bin/sh
# Builds the Windows libraries the cross-build links statically, from Debian's own source packages
# (the same versions as the Linux build), once: SDL2, libpng, giflib and libdeflate, installed into
# build/windows-deps/prefix.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$top/build/windows-deps
prefix=$deps/prefix
toolchain=$top/cmake/mingw-w64.cmake
[ -f "$prefix/.done" ] && exit 0

. "$top/scripts/debian-sources.sh"
debian_sources "$deps" libsdl2:libsdl2-dev libpng1.6:libpng-dev giflib:libgif-dev \
    libdeflate:libdeflate-dev
mkdir -p "$prefix"
cd "$deps/src"

jobs=$(nproc)
# The build folder's path kept out of the libraries (SDL's assertions name their files), so that
# globe.exe is the same wherever it is built.
map="-ffile-prefix-map=$deps/="
cmake -S libsdl2 -B build-sdl2 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$map" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
cmake --build build-sdl2 -j "$jobs" >/dev/null
cmake --install build-sdl2 >/dev/null

cmake -S libpng1.6 -B build-png -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$map" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF >/dev/null
cmake --build build-png -j "$jobs" >/dev/null
cmake --install build-png >/dev/null

# giflib ships a Makefile only: its library is these files.
(cd giflib && for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    x86_64-w64-mingw32-gcc-posix -O2 $map -c "$f.c" -o "$deps/src/$f.o"; done)
x86_64-w64-mingw32-ar rcs "$prefix/lib/libgif.a" "$deps"/src/*.o
cp giflib/gif_lib.h "$prefix/include/"
# libdeflate without its gzip functions (unused).
mkdir -p obj-deflate
for f in adler32 crc32 deflate_compress deflate_decompress utils zlib_compress x86/cpu_features; do
    x86_64-w64-mingw32-gcc-posix -O2 $map -Ilibdeflate -c "libdeflate/lib/$f.c" \
        -o "obj-deflate/$(basename "$f").o"
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libdeflate.a" obj-deflate/*.o
cp libdeflate/libdeflate.h "$prefix/include/"
touch "$prefix/.done"
echo "windows-deps: SDL2, libpng, giflib and libdeflate for Windows in $prefix"
