#!/bin/sh
# Builds the libraries the page's capture module links (zlib, libpng, giflib, libdeflate) for
# WebAssembly with emscripten, from Debian's own source packages (the same versions as the Linux
# build, so its PNGs and GIFs are byte for byte the native ones), once, into build/web-deps/prefix.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$top/build/web-deps
prefix=$deps/prefix
[ -f "$prefix/.done" ] && exit 0

. "$top/scripts/debian-sources.sh"
debian_sources "$deps" zlib:zlib1g-dev libpng1.6:libpng-dev giflib:libgif-dev \
    libdeflate:libdeflate-dev
mkdir -p "$prefix/include" "$prefix/lib"
cd "$deps/src"

# Each library as its C files compiled alike (zlib without its gz file functions, unused).
build() {
    name=$1 dir=$2 includes=$3
    shift 3
    rm -rf "obj-$name" && mkdir "obj-$name"
    for f in "$@"; do
        emcc -O2 $includes -c "$dir/$f.c" -o "obj-$name/$(basename "$f").o"
    done
    emar rcs "$prefix/lib/lib$name.a" "obj-$name"/*.o
}
build z zlib "-Izlib" adler32 compress crc32 deflate infback inffast inflate inftrees trees \
    uncompr zutil
cp zlib/zlib.h zlib/zconf.h "$prefix/include/"
# libpng's default configuration, as its configure script writes it.
cp libpng1.6/scripts/pnglibconf.h.prebuilt libpng1.6/pnglibconf.h
build png libpng1.6 "-Ilibpng1.6 -Izlib -DPNG_ARM_NEON_OPT=0" png pngerror pngget pngmem \
    pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil
cp libpng1.6/png.h libpng1.6/pngconf.h libpng1.6/pnglibconf.h "$prefix/include/"
build gif giflib "-Igiflib" dgif_lib egif_lib gifalloc gif_err gif_font gif_hash \
    openbsd-reallocarray quantize
cp giflib/gif_lib.h "$prefix/include/"
# libdeflate without its gzip functions (unused).
build deflate libdeflate "-Ilibdeflate" lib/adler32 lib/crc32 lib/deflate_compress \
    lib/deflate_decompress lib/utils lib/zlib_compress
cp libdeflate/libdeflate.h "$prefix/include/"
touch "$prefix/.done"
echo "web-deps: zlib, libpng, giflib and libdeflate for WebAssembly in $prefix"
