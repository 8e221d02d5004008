#!/bin/sh
# Builds the Windows libraries the cross-build links statically, from Debian's own source
# packages (the same versions as the Linux build), once: SDL2, libpng and giflib, installed into
# build/windows-deps/prefix. apt gets a private sources list with the source entries; the
# system's apt configuration is not touched. Called by `make windows`.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$top/build/windows-deps
prefix=$deps/prefix
toolchain=$top/cmake/mingw-w64.cmake
[ -f "$prefix/.done" ] && exit 0

mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/src" "$prefix"
key=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$deps/apt/sources.list" <<LIST
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm-updates main
LIST
apt_private() {
    apt-get -q -o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null \
        -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache" "$@"
}
apt_private update >/dev/null
cd "$deps/src"
for pkg in libsdl2 libpng1.6 giflib; do
    # The source package of the version installed for Linux.
    case $pkg in
        libsdl2) version=$(dpkg-query -W -f='${source:Version}' libsdl2-dev) ;;
        libpng1.6) version=$(dpkg-query -W -f='${source:Version}' libpng-dev) ;;
        giflib) version=$(dpkg-query -W -f='${source:Version}' libgif-dev) ;;
    esac
    [ -d "$pkg" ] || {
        # A security update may have replaced the installed version in the archive since.
        if ! apt_private source --download-only "$pkg=$version" >/dev/null 2>&1; then
            echo "windows-deps: $pkg $version is no longer in the archive; taking its newest source"
            apt_private source --download-only "$pkg" >/dev/null
        fi
        dpkg-source --no-check -x "$(ls -t "${pkg}"_*.dsc | head -n 1)" "$pkg" >/dev/null
    }
done

jobs=$(nproc)
cmake -S libsdl2 -B build-sdl2 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
cmake --build build-sdl2 -j "$jobs" >/dev/null
cmake --install build-sdl2 >/dev/null

cmake -S libpng1.6 -B build-png -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF >/dev/null
cmake --build build-png -j "$jobs" >/dev/null
cmake --install build-png >/dev/null

# giflib ships a Makefile only: its library is these files.
(cd giflib && for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    x86_64-w64-mingw32-gcc-posix -O2 -c "$f.c" -o "$deps/src/$f.o"; done)
x86_64-w64-mingw32-ar rcs "$prefix/lib/libgif.a" "$deps"/src/*.o
cp giflib/gif_lib.h "$prefix/include/"
touch "$prefix/.done"
echo "windows-deps: SDL2, libpng and giflib for Windows in $prefix"
