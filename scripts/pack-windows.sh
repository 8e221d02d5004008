#!/bin/sh
# Packs globe.exe and the README into DIR/globe-windows-x86_64.zip; called by `make windows`.
set -eu
dir=$1
top=$(cd "$(dirname "$0")/.." && pwd)
cp "$top/README.md" "$dir/README.md"
rm -f "$dir/globe-windows-x86_64.zip"
(cd "$dir" && zip -q -9 globe-windows-x86_64.zip globe.exe README.md)
echo "pack-windows: $dir/globe-windows-x86_64.zip"
