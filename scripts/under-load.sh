#!/bin/sh
# Runs a command beside a busy machine, as a loaded CI runner or a desktop mid-build would be:
# `scripts/under-load.sh CPUS LOOPS COMMAND...` pins COMMAND to CPUS (a taskset list, "all" for
# every processor) and starts LOOPS busy loops pinned there too; the loops end with the command.
set -eu
[ $# -ge 3 ] || { echo "usage: $0 CPUS LOOPS COMMAND..." >&2; exit 2; }
cpus=$1
loops=$2
shift 2
[ "$cpus" = all ] && cpus="0-$(($(nproc) - 1))"

pids=""
stop() {
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill $pids 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM
i=0
while [ "$i" -lt "$loops" ]; do
    taskset -c "$cpus" sh -c 'while :; do :; done' &
    pids="$pids $!"
    i=$((i + 1))
done
echo "under-load: $loops busy loops on processors $cpus" >&2
status=0
taskset -c "$cpus" "$@" || status=$?
exit "$status"
