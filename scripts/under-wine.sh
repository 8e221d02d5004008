#!/bin/sh
# Runs a Windows program under Wine for ctest and gives back its output and status. Its output
# goes through a file, as Wine's helper processes live on after it and would keep ctest's pipe
# open. Usage: under-wine.sh PROGRAM.exe [ARGS...]
set -u
log=$(mktemp)
/usr/lib/wine/wine64 "$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
rm -f "$log"
exit "$status"
