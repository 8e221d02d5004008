#!/bin/sh
# The Depends of a cross-built package, as dpkg-shlibdeps would write them from the shlibs files
# when it cannot (the machine's package database has no arm64 libraries): one entry for each
# library the program needs, from the shlibs lines of the packages unpacked into the sysroot; a
# line that names no version (libstdc++6's) takes the upstream version unpacked, as the program
# was linked against it.
# Usage: deb-depends.sh READELF PROGRAM SYSROOT
set -eu
readelf=$1
program=$2
shlibs=$3/shlibs
versions=$3/versions
entries=""
for soname in $("$readelf" -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    name=${soname%%.so.*}
    version=${soname#*.so.}
    entry=$(awk -v n="$name" -v v="$version" \
        '$1 == n && $2 == v { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' "$shlibs")
    [ -n "$entry" ] || { echo "deb-depends: no package in $shlibs gives $soname" >&2; exit 1; }
    case $entry in
        *"("*) ;;
        *)
            unpacked=$(awk -v p="$entry" '$1 == p { print $2; exit }' "$versions")
            upstream=${unpacked#*:}
            entry="$entry (>= ${upstream%%-*})"
            ;;
    esac
    entries="$entries$entry
"
done
printf '%s' "$entries" | sort -u | paste -sd, - | sed 's/,/, /g'
