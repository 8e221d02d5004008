#!/bin/sh
# The arm64 program draws the native program's frames: headless runs of both, on each card and
# a custom size, give the same snapshot files byte for byte and the same status. Run by the arm64
# preset's ctest. Usage: same-frames.sh NATIVE_GLOBE "QEMU... ARM64_GLOBE"
set -eu
native=$1
arm64=$2
[ -x "$native" ] || { echo "arm64_frames: $native is not built (the release preset): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for case in vga:640x480 ega:640x350 vga:97x61; do
    card=${case%%:*}
    size=${case#*:}
    set -- GLOBE_VIDEO=headless GLOBE_CARD="$card" GLOBE_KEYS=40:esc GLOBE_SNAPSHOT_FRAMES=0-40
    [ "$size" = 97x61 ] && set -- "$@" GLOBE_SIZE="$size"
    mkdir "$work/native" "$work/arm64"
    a=0
    env "$@" GLOBE_SNAPSHOT_DIR="$work/native" "$native" || a=$?
    # shellcheck disable=SC2086  # the emulator's words, then the program
    b=0
    env "$@" GLOBE_SNAPSHOT_DIR="$work/arm64" $arm64 || b=$?
    [ "$a" = "$b" ] || { echo "arm64_frames: $case: status $b, native $a"; exit 1; }
    diff -r "$work/native" "$work/arm64" >/dev/null || {
        echo "arm64_frames: $case: the frames differ"; diff -rq "$work/native" "$work/arm64" | head; exit 1; }
    echo "arm64_frames: $case: $(ls "$work/arm64" | wc -l) frames the same"
    rm -rf "$work/native" "$work/arm64"
done
