# Where Debian's packages put what the cross-builds and tests take from outside CMake's own
# search: the one place for absolute paths. Included by the top CMakeLists.txt.
set(GLOBE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (googletest)")
set(GLOBE_CLI11_HEADERS /usr/include/CLI CACHE PATH "CLI11's headers (libcli11-dev)")
set(GLOBE_MINGW_ZLIB /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH
    "zlib for Windows (libz-mingw-w64-dev)")
set(GLOBE_WINE /usr/lib/wine/wine64 CACHE FILEPATH "Wine (wine64)")
set(GLOBE_WINESERVER /usr/lib/wine/wineserver CACHE FILEPATH "Wine's server (wine64)")
set(GLOBE_NODE_MODULES /usr/share/nodejs CACHE PATH "Debian's Node.js modules, which terser needs")
