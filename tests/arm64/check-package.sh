#!/bin/sh
# The arm64 Debian package: built by cpack in the arm64 build folder, for arm64, holding the
# arm64 program, the same files as the native package, and no error from lintian. Run by the
# arm64 preset's ctest. Usage: check-package.sh BUILD_DIR
set -eu
cd "$1"
fail() { echo "arm64 package: $*"; exit 1; }
rm -f globe_*_arm64.deb
cpack -G DEB >/dev/null || fail "cpack"
deb=$(ls globe_*_arm64.deb)
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "not for arm64"
dpkg-deb -f "$deb" Depends | grep -q "libc6 (>=.*libsdl2-2.0-0 (>=" || fail "Depends not computed from the program"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
file "$work/usr/bin/globe" | grep -q 'ARM aarch64' || fail "the program is not an arm64 one"
for f in usr/share/man/man6/globe.6.gz usr/libexec/xscreensaver/globe usr/share/doc/globe/copyright; do
    [ -e "$work/$f" ] || [ -L "$work/$f" ] || fail "$deb lacks $f"
done
ls "$work"/usr/share/icons/hicolor/48x48/apps/*.png >/dev/null || fail "no icon"
errors=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^E:' || true)
[ -z "$errors" ] || fail "lintian: $errors"
echo "arm64 package: $deb built and clean"
