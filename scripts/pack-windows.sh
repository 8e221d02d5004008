#!/bin/sh
# Packs globe.exe, globe.scr (the same program, which Windows runs as a screensaver), the zip's
# own short README for its users and the licence into DIR/globe-windows-x86_64.zip.
# The same files give the same zip: fixed modes, times from SOURCE_DATE_EPOCH (else the last
# commit's), no extra fields, UTC.
set -eu
dir=$1
top=$(cd "$(dirname "$0")/.." && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct)}
cp "$top/data/windows/README.txt" "$dir/README.txt"
cp "$top/LICENSE" "$dir/LICENSE.txt"
cp "$dir/globe.exe" "$dir/globe.scr"
files="globe.exe globe.scr README.txt LICENSE.txt"
rm -f "$dir/globe-windows-x86_64.zip"
(
    cd "$dir"
    chmod 644 $files
    touch -d "@$epoch" $files
    TZ=UTC zip -q -X -9 globe-windows-x86_64.zip $files
)
echo "pack-windows: $dir/globe-windows-x86_64.zip"
