#!/bin/sh
# Puts the Wayland protocols the background adapter speaks, as Debian ships them, into
# build/wayland-protocols: wlr-layer-shell from the source of Debian's swaybg (the version
# installed; no binary package of Debian 12 carries it) and xdg-shell, which it refers to, from
# wayland-protocols. Once; the build generates their code with wayland-scanner.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
deps=$top/build/wayland-protocols
[ -f "$deps/.done" ] && exit 0

. "$top/scripts/debian-sources.sh"
debian_sources "$deps" swaybg:swaybg
cp "$deps/src/swaybg/wlr-layer-shell-unstable-v1.xml" "$deps/"
cp /usr/share/wayland-protocols/stable/xdg-shell/xdg-shell.xml "$deps/"
touch "$deps/.done"
