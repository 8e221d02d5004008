#!/bin/sh
# The installed program, run by ctest inside `make test`: install into a staging folder and run
# it from elsewhere; the desktop entry, metainfo and man page pass their validators and name
# what --help names; the Debian package builds, holds the expected files and lintian finds no
# error in it. Usage: check-install.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install: $*"; exit 1; }

cmake --install "$build" --prefix "$work/stage" >/dev/null
globe="$work/stage/bin/globe"

# It runs from any folder and finds nothing in the build tree.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$globe" --version | grep -q '^globe [0-9.]* (revision ' || fail "--version"
"$globe" --video headless --keys 5:esc --snapshots installed --frames 5 || fail "headless run"
"$build/globe" --video headless --keys 5:esc --snapshots built --frames 5
cmp installed/frame-000005.png built/frame-000005.png || fail "the installed program draws otherwise"

share="$work/stage/share"
desktop-file-validate "$share/applications/local.globe.Globe.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/local.globe.Globe.metainfo.xml" >/dev/null ||
    fail "metainfo"
# The screensaver's hack: the program under xscreensaver's folder, its description (well-formed,
# the command with --root) and the savers' desktop entry.
hack="$work/stage/libexec/xscreensaver/globe"
[ -L "$hack" ] && "$hack" --version >/dev/null || fail "the hack is not the program"
python3 -c "
import sys, xml.etree.ElementTree as t
s = t.parse(sys.argv[1]).getroot()
assert s.tag == 'screensaver' and s.get('name') == 'globe', s.tag
assert s.find('command').get('arg') == '--root'
" "$share/xscreensaver/config/globe.xml" || fail "the hack's description"
desktop-file-validate "$share/applications/screensavers/globe.desktop" || fail "screensaver entry"
grep -qx 'Categories=Screensaver;' "$share/applications/screensavers/globe.desktop" ||
    fail "the screensaver entry's category"
for size in 16 22 24 32 48 64 128 256; do
    [ -s "$share/icons/hicolor/${size}x${size}/apps/globe.png" ] || fail "no ${size}px icon"
done

# The man page names every setting and option that --help names, and groff reads it cleanly.
man="$work/globe.6"
gzip -dc "$share/man/man6/globe.6.gz" > "$man"
warnings=$(groff -man -ww -z "$man" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
"$globe" --help > "$work/help"
for name in $(grep -o '\[GLOBE_[A-Z_]*\]' "$work/help" | tr -d '[]'); do
    grep -q "^\\.B $name=" "$man" || fail "man page lacks $name"
done
for option in $(grep -o '^  --[a-z-]*' "$work/help"); do
    grep -q "$(echo "$option" | sed 's/-/\\\\-/g')" "$man" || fail "man page lacks $option"
done

# The package.
cd "$build"
rm -f globe_*.deb
cpack -G DEB >/dev/null || fail "cpack"
deb=$(ls globe_*_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"
for f in ./usr/bin/globe ./usr/share/man/man6/globe.6.gz \
         ./usr/share/applications/local.globe.Globe.desktop \
         ./usr/share/metainfo/local.globe.Globe.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/globe.png ./usr/share/doc/globe/copyright \
         ./usr/share/doc/globe/README.md ./usr/libexec/xscreensaver/globe \
         ./usr/share/xscreensaver/config/globe.xml \
         ./usr/share/applications/screensavers/globe.desktop; do
    grep -qx "$f" "$work/files" || fail "$deb lacks $f"
done
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "dependencies not computed from the binary"
dpkg-deb -f "$deb" Recommends | grep -q 'libdecor-0-plugin-1-cairo' || fail "no title bar plugin recommended"
errors=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^E:' || true)
[ -z "$errors" ] || fail "lintian: $errors"
echo "install: staged, run, validated and packaged ($deb)"
