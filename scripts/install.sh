#!/bin/sh
# `make install` and `make uninstall`: cmake --install into PREFIX, noting the folders it makes
# (those that were not there), so that uninstalling removes the files cmake listed, then those
# folders once empty, and nothing else.
# Usage: scripts/install.sh BUILD PREFIX   |   scripts/install.sh --uninstall BUILD
set -eu
if [ "$1" = "--uninstall" ]; then
    build=$2
    [ -f "$build/install_manifest.txt" ] || { echo "nothing installed from this tree"; exit 1; }
    xargs -d '\n' rm -fv <"$build/install_manifest.txt"
    if [ -f "$build/install_folders.txt" ]; then
        while IFS= read -r folder; do
            rmdir -v "$folder" 2>/dev/null || true  # not empty: something else put files there
        done <"$build/install_folders.txt"
    fi
    rm -f "$build/install_manifest.txt" "$build/install_folders.txt"
    exit 0
fi
build=$1
prefix=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
# Every folder the install puts something in that is not there yet, deepest first.
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\.||' | LC_ALL=C sort -r) |
    while IFS= read -r folder; do
        [ -d "$folder" ] || echo "$folder"
    done >"$build/install_folders.txt"
cmake --install "$build" --prefix "$prefix"
