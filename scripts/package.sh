#!/bin/sh
# `make package`: build/package/globe_VERSION-1_ARCH.deb, byte for byte the same from any clone
# at any path, at any time, in any time zone and under any umask: the last commit's time (else
# the changelog's) is SOURCE_DATE_EPOCH, the checkout's path is mapped out of the program, and
# CPack writes members with fixed times and modes.
set -eu
cd "$(dirname "$0")/.."
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null ||
        dpkg-parsechangelog -l debian/changelog -S Timestamp)
fi
TZ=UTC
LC_ALL=C
export SOURCE_DATE_EPOCH TZ LC_ALL
umask 022
cmake --preset package >/dev/null
cmake --build --preset package
rm -f build/package/globe_*.deb
(cd build/package && cpack -G DEB >/dev/null)
ls build/package/globe_*.deb
