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
# One app id (reverse-DNS, from the build's domain) names the entry, the metainfo and the icons.
entry=$(ls "$share/applications/"*.desktop)
id=$(basename "$entry" .desktop)
echo "$id" | grep -Eq '^[a-z0-9_]+(\.[a-z0-9_]+)+$' || fail "app id $id is not reverse-DNS"
desktop-file-validate "$entry" || fail "desktop entry"
grep -qx "Icon=$id" "$entry" || fail "the entry's icon is not the app id"
grep -qx 'StartupWMClass=globe' "$entry" || fail "the entry's window class"
# Pedantically clean: nothing at all said, not even a hint.
out=$(appstreamcli validate --pedantic --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) ||
    fail "metainfo: $out"
echo "$out" | grep -q '^[IWEP]:' && fail "metainfo: $out"
python3 -c "
import sys, xml.etree.ElementTree as t
c = t.parse(sys.argv[1]).getroot()
assert c.find('id').text == sys.argv[2]
assert c.find('launchable').text == sys.argv[2] + '.desktop'
for image in c.iter('image'):
    assert image.text.endswith('.png') and 'localhost' not in image.text, image.text
r = c.find('releases/release')
assert r is not None and r.get('version') == sys.argv[3], 'releases'
" "$share/metainfo/$id.metainfo.xml" "$id" "$("$globe" --version | awk '{print $2}')" ||
    fail "the metainfo's id, screenshots or releases"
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
# mate-screensaver's list: its menu loaded through MATE's menu library as it loads it (which
# passes over a hidden entry, and one whose program is not there: the staged hack stands in).
mkdir -p "$work/mate/applications/screensavers"
sed "s|/usr/libexec/xscreensaver/globe|$hack|" "$share/applications/screensavers/globe.desktop" \
    >"$work/mate/applications/screensavers/globe.desktop"
XDG_DATA_DIRS="$work/mate:/usr/share" /usr/bin/python3 -c "
import gi
gi.require_version('MateMenu', '2.0')
from gi.repository import MateMenu
tree = MateMenu.Tree.new('mate-screensavers.menu', MateMenu.TreeFlags.NONE)
tree.load_sync()
listed, it = [], tree.get_root_directory().iter()
while (kind := it.next()) != MateMenu.TreeItemType.INVALID:
    if kind == MateMenu.TreeItemType.ENTRY:
        listed.append(it.get_entry().get_desktop_file_id())
assert 'screensavers-globe.desktop' in listed, listed
" || fail "mate-screensaver's list leaves the screensaver entry out"
for size in 16 22 24 32 48 64 128 192 256 512; do
    [ -s "$share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}px icon"
done
# The web page's manifest icons are these (the WebAssembly build cannot run the icon maker).
for size in 192 512; do
    cmp -s "$share/icons/hicolor/${size}x${size}/apps/$id.png" \
        "$src/src/platform/adapters/canvas/page/icon-$size.png" ||
        fail "page/icon-$size.png is stale: copy it from the build's share/icons"
done

# Every link in the installed README and pages resolves inside what was installed.
python3 -c "
import pathlib, re, sys
bad = []
for page in pathlib.Path(sys.argv[1]).rglob('*.md'):
    for target in re.findall(r'\]\(([^)\s]+)\)', page.read_text()):
        if re.match(r'[a-z]+:|#', target):
            continue
        if not (page.parent / target.split('#')[0]).exists():
            bad.append(f'{page.name} -> {target}')
assert not bad, bad
" "$share/doc/globe" || fail "installed docs link to what is not installed"

# The source package's changelog and its autopkgtest's reference frames are what this build makes.
cmp -s "$build/share/changelog" "$src/debian/changelog" ||
    fail "debian/changelog is stale: copy it from the build's share/changelog"
"$globe" --video headless --keys 360:esc --snapshots "$work/turn" --frames 0,90,180,270,359
for reference in "$src"/tests/package/frames/frame-*.png; do
    cmp -s "$reference" "$work/turn/$(basename "$reference")" ||
        fail "tests/package/frames/$(basename "$reference") is not the frame drawn"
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

# make install and make uninstall: what was in the prefix before is all that is left after,
# a folder that was there and empty included.
prefix="$work/prefix"
mkdir -p "$prefix/share/applications" "$prefix/share/doc/other"
echo keep >"$prefix/share/doc/other/file"
(cd "$prefix" && find . | sort) >"$work/before"
sh "$src/scripts/install.sh" "$build" "$prefix" >/dev/null
[ -x "$prefix/bin/globe" ] || fail "make install put no program in the prefix"
sh "$src/scripts/install.sh" --uninstall "$build" >/dev/null
(cd "$prefix" && find . | sort) >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "make uninstall left or took more than make install put"

# The package.
cd "$build"
rm -f globe_*.deb
cpack -G DEB >/dev/null || fail "cpack"
deb=$(ls globe_*_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"
for f in ./usr/bin/globe ./usr/share/man/man6/globe.6.gz \
         ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/doc/globe/copyright \
         ./usr/share/doc/globe/README.md ./usr/share/doc/globe/docs/settings.md \
         ./usr/libexec/xscreensaver/globe \
         ./usr/share/xscreensaver/config/globe.xml \
         ./usr/share/applications/screensavers/globe.desktop; do
    grep -qx "$f" "$work/files" || fail "$deb lacks $f"
done
dpkg-deb -f "$deb" Maintainer | grep -q 'example' && fail "an example maintainer"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "dependencies not computed from the binary"
dpkg-deb -f "$deb" Recommends | grep -q 'libdecor-0-plugin-1-cairo' || fail "no title bar plugin recommended"
errors=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^E:' || true)
[ -z "$errors" ] || fail "lintian: $errors"
echo "install: staged, run, validated and packaged ($deb)"
