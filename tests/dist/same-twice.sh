#!/bin/sh
# `make dist` twice, in two clones of the last commit at paths of different lengths, in
# different time zones, under different umasks and at different times: every artifact and
# SHA256SUMS must be the same; where a file differs, Debian's diffoscope says how. The libraries
# built for the other platforms (build/windows-deps, build/web-deps, build/arm64-sysroot) are
# taken from this tree where it has them: both clones would build the same from Debian's same
# sources. Run by ctest (the release preset). Usage: same-twice.sh SOURCE_DIR
set -eu
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/globe-dist-XXXXXX")
trap 'rm -rf "$work"' EXIT
one=$work/a
two=$work/second/clone/at/a/longer/path
for clone in "$one" "$two"; do
    git clone -q "$src" "$clone"
    mkdir -p "$clone/build"
    for deps in windows-deps web-deps arm64-sysroot arm64-apt; do
        [ -d "$src/build/$deps" ] && ln -s "$src/build/$deps" "$clone/build/$deps"
    done
done
(cd "$one" && TZ=Pacific/Auckland && umask 002 && scripts/dist.sh > "$work/one.log" 2>&1) ||
    { tail -n 30 "$work/one.log"; echo "dist: the first build failed"; exit 1; }
(cd "$two" && TZ=America/Anchorage && umask 077 && scripts/dist.sh > "$work/two.log" 2>&1) ||
    { tail -n 30 "$work/two.log"; echo "dist: the second build failed"; exit 1; }
cat "$one/dist/SHA256SUMS"
[ "$(wc -l < "$one/dist/SHA256SUMS")" -eq 5 ] || { echo "dist: not five artifacts"; exit 1; }
if cmp -s "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS"; then
    echo "dist: the two builds are byte for byte the same"
    exit 0
fi
for f in $(cd "$one/dist" && ls); do
    cmp -s "$one/dist/$f" "$two/dist/$f" && continue
    echo "dist: $f differs:"
    diffoscope --text - --max-text-report-size 20000 "$one/dist/$f" "$two/dist/$f" || true
done
exit 1
