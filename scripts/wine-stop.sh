#!/bin/sh
# Ends the Wine server of a prefix and every Wine process of that prefix, and waits until they are
# gone (a persistent server never exits while its devices run). Usage: wine-stop.sh PREFIX
set -u
prefix=$1
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null
of_prefix() {
    for dir in /proc/[0-9]*; do
        tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && echo "${dir#/proc/}"
    done
}
tries=0
while [ -n "$(of_prefix)" ] && [ "$tries" -lt 50 ]; do
    sleep 0.2
    tries=$((tries + 1))
done
left=$(of_prefix)
[ -n "$left" ] && kill -9 $left 2>/dev/null
exit 0
