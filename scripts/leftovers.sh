#!/bin/sh
# The check that a test run ends every process it starts. `leftovers.sh start STAMP` writes a
# fresh mark for the run into STAMP; the run passes it to its tests as GLOBETEST_RUN, and every
# process they start inherits it (the test harness hands it on to the clean environments it
# makes). `leftovers.sh check STAMP` then fails if any process still carries that mark. Processes
# are told by the mark alone, never by name: other people's Xvfb, tmux or globe are not ours.
set -eu
stamp=$2
case "$1" in
    start)
        mkdir -p "$(dirname "$stamp")"
        echo "$(date +%s%N)-$$-$(od -An -N4 -tx4 /dev/urandom | tr -d ' ')" >"$stamp"
        ;;
    check)
        mark="GLOBETEST_RUN=$(cat "$stamp")"
        marked() {
            for dir in /proc/[0-9]*; do
                { tr "\\0" "\\n" <"$dir/environ"; } 2>/dev/null | grep -qxF "$mark" || continue
                echo "${dir#/proc/}:$(cat "$dir/comm" 2>/dev/null)"
            done
        }
        # A while for processes that are ending on their own (a server told to exit), long enough
        # for a busy machine.
        left=$(marked)
        tries=0
        while [ -n "$left" ] && [ "$tries" -lt 60 ]; do
            sleep 0.5
            left=$(marked)
            tries=$((tries + 1))
        done
        if [ -n "$left" ]; then
            echo "leftovers: processes started by the tests are still running:" $left >&2
            exit 1
        fi
        echo "leftovers: no process started by the tests is still running"
        ;;
    *)
        echo "usage: leftovers.sh start|check STAMP" >&2
        exit 2
        ;;
esac
