#!/bin/sh
# Packs globe.exe, globe.scr (the same program, which Windows runs as a screensaver), the README
# and the licence into DIR/globe-windows-x86_64.zip; called by `make windows`.
set -eu
dir=$1
top=$(cd "$(dirname "$0")/.." && pwd)
cp "$top/README.md" "$dir/README.md"
cp "$top/LICENSE" "$dir/LICENSE.txt"
cp "$dir/globe.exe" "$dir/globe.scr"
rm -f "$dir/globe-windows-x86_64.zip"
(cd "$dir" && zip -q -9 globe-windows-x86_64.zip globe.exe globe.scr README.md LICENSE.txt)
echo "pack-windows: $dir/globe-windows-x86_64.zip"
