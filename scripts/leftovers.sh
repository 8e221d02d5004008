#!/bin/sh
# The check that a test run ends every process it starts. `leftovers.sh start STAMP` notes the
# moment a run begins; `leftovers.sh check STAMP` then lists the servers and helpers the tests
# start (Xvfb, Wine, tmux, terminals, chromium, weston, the program itself) that began after it
# and are still alive, and fails if there is any. Called by `make test`.
set -eu
stamp=$2
ticks_now() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%d\n", $1 * hz }' /proc/uptime
}
case "$1" in
    start)
        mkdir -p "$(dirname "$stamp")"
        ticks_now >"$stamp"
        ;;
    check)
        since=$(cat "$stamp")
        # A moment for processes that are ending on their own (a server told to exit).
        sleep 2
        left=""
        for dir in /proc/[0-9]*; do
            pid=${dir#/proc/}
            comm=$(cat "$dir/comm" 2>/dev/null) || continue
            case "$comm" in
                Xvfb|Xorg|wineserver*|winedevice.exe|services.exe|explorer.exe|plugplay.exe|\
                rpcss.exe|svchost.exe|wine*|tmux*|xterm|kitty|mlterm|chrom*|weston|node|globe|\
                globe.exe|xdotool) ;;
                *) continue ;;
            esac
            # Field 22 of stat is the start time; the name in field 2 may hold spaces.
            start=$(sed -E 's/^.*\) //' "$dir/stat" 2>/dev/null | awk '{ print $20 }') || continue
            [ -n "$start" ] && [ "$start" -gt "$since" ] && left="$left $pid:$comm"
        done
        if [ -n "$left" ]; then
            echo "leftovers: processes started by the tests are still running:$left" >&2
            exit 1
        fi
        echo "leftovers: no process started by the tests is still running"
        ;;
    *)
        echo "usage: leftovers.sh start|check STAMP" >&2
        exit 2
        ;;
esac
