#!/bin/sh
# `make test`: builds the six presets (the native and Windows binaries first, as the browser
# and Wine suites compare with them), runs every preset's tests even when an earlier one
# failed, then checks that nothing the tests started is still running. Prints what failed and
# exits non-zero if anything did. Each ctest run carries the run's mark (GLOBETEST_RUN), which
# every process the tests start inherits; the leftover check looks for that mark alone.
set -u
cd "$(dirname "$0")/.."
stamp=build/test-run
scripts/leftovers.sh start "$stamp"
mark=$(cat "$stamp")
failed=""
built=""

run() {  # run NAME COMMAND...: a step whose failure is noted and passed over
    name=$1
    shift
    echo "== $name"
    if "$@"; then return 0; fi
    echo "== $name FAILED"
    failed="$failed $name"
    return 1
}

build() {  # build PRESET [COMMAND...]: configure, build, then any packing step
    preset=$1
    shift
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" && { [ $# -eq 0 ] || "$@"; }
}

run "build release" build release && built="$built release"
# Its first configure builds the Windows libraries (scripts/windows-deps.sh).
run "build windows" build windows scripts/pack-windows.sh build/windows && built="$built windows"
for preset in asan fuzz web arm64; do
    run "build $preset" build "$preset" && built="$built $preset"
done
for preset in release asan fuzz web windows arm64; do
    case " $built " in
        *" $preset "*) run "tests $preset" env GLOBETEST_RUN="$mark" ctest --preset "$preset" ;;
        *) echo "== tests $preset not run: its build failed" ;;
    esac
done
run "leftovers" scripts/leftovers.sh check "$stamp"

if [ -n "$failed" ]; then
    echo "make test: FAILED:$failed"
    exit 1
fi
echo "make test: every preset's tests passed and nothing they started is still running"
