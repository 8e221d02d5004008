#!/bin/sh
# The layering check, run by ctest inside `make test`: the portable core (src/platform/core) and
# the demo include only standard C++ headers and core headers (the demo only graphics.h and
# console.h of the platform); hosts include only the core; adapters only the core, their own
# folder and capture/ (the window and the saver also platform/x11, the X11 room they share);
# only src/apps names hosts and adapters; tools/ is never linked into globe; and no core test
# binary links SDL.
# Usage: check-layers.sh SOURCE_DIR BUILD_DIR [CORE_TEST_BINARY...]
set -u
top=$1
build=$2
shift 2
failed=0

std_headers=" algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono
cinttypes climits clocale cmath compare complex concepts condition_variable csetjmp csignal
cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution filesystem format forward_list fstream functional future initializer_list iomanip ios
iosfwd iostream istream iterator limits list locale map memory memory_resource mutex new numbers
numeric optional ostream queue random ranges ratio regex scoped_allocator set shared_mutex
source_location span sstream stack stdexcept stop_token streambuf string string_view syncstream
system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility
valarray variant vector version "
std_headers=$(echo "$std_headers" | tr '\n' ' ')

fail() {
    echo "layering: $1"
    failed=1
}

# check FILE ALLOWED_PROJECT_HEADERS: each #include is a standard header or one of the allowed.
check() {
    file=$1
    allowed=$2
    grep -E '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
        name=$(echo "$line" | sed -E 's/^[^<"]*[<"]([^>"]*)[>"].*$/\1/')
        case "$line" in
            *'<'*) case "$std_headers" in
                       *" $name "*) ;;
                       *) echo "$file: <$name> is not a standard C++ header" ;;
                   esac ;;
            *) case " $allowed " in
                   *" $name "*) ;;
                   *) echo "$file: \"$name\" is outside its layer" ;;
               esac ;;
        esac
    done
}

core_headers=""
for h in "$top"/src/platform/core/*.h; do core_headers="$core_headers $(basename "$h") platform/core/$(basename "$h")"; done
demo_headers="platform/core/graphics.h platform/core/console.h"
for h in "$top"/src/demo/*.h; do demo_headers="$demo_headers $(basename "$h")"; done

# check_room FILE PREFIX...: each quoted #include is a core header or starts with a PREFIX
# (system and third-party headers in <> are free outside the core: these rooms touch the OS).
check_room() {
    file=$1
    shift
    grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | while IFS= read -r line; do
        name=$(echo "$line" | sed -E 's/^[^"]*"([^"]*)".*$/\1/')
        case " $core_headers " in *" $name "*) continue ;; esac
        ok=0
        for prefix in "$@"; do
            case "$name" in "$prefix"*) ok=1 ;; esac
        done
        [ "$ok" -eq 1 ] || echo "$file: \"$name\" is outside its room"
    done
}

problems=$(
    for f in "$top"/src/platform/core/*.h "$top"/src/platform/core/*.cpp; do check "$f" "$core_headers"; done
    for f in "$top"/src/demo/*.h "$top"/src/demo/*.cpp; do check "$f" "$demo_headers"; done
    # A host includes the core only (the desktop hosts also their shared command line).
    for f in "$top"/src/platform/hosts/*/*; do
        room=$(basename "$(dirname "$f")")
        check_room "$f" "platform/hosts/$room/" "platform/hosts/cli/"
    done
    # An adapter includes the core, its own folder, and the capture folder it hands work to; the
    # window and the screensaver also the X11 room they both draw with, which includes only the
    # core and itself.
    for f in "$top"/src/platform/adapters/*/*.h "$top"/src/platform/adapters/*/*.cpp; do
        room=$(basename "$(dirname "$f")")
        case "$room" in
            window|saver) check_room "$f" "platform/adapters/$room/" "platform/capture/" "platform/x11/" ;;
            *) check_room "$f" "platform/adapters/$room/" "platform/capture/" ;;
        esac
    done
    for f in "$top"/src/platform/x11/*.h "$top"/src/platform/x11/*.cpp; do
        check_room "$f" "platform/x11/"
    done
    for f in "$top"/src/platform/capture/*.h "$top"/src/platform/capture/*.cpp; do
        check_room "$f" "platform/capture/"
    done
)
[ -n "$problems" ] && fail "$problems"

# Only a binary's composition (src/apps) names hosts and adapters; tests and benchmarks may.
named=$(grep -rlE '#[[:space:]]*include[[:space:]]*"platform/(hosts|adapters)/' "$top/src" |
        grep -v "^$top/src/apps/" | while IFS= read -r f; do
            grep -hoE '"platform/(hosts|adapters)/[a-z]+/' "$f" | sort -u | while IFS= read -r inc; do
                case "$f" in
                    "$top/src/${inc#\"}"*) ;;  # its own folder
                    "$top/src/platform/hosts/"*) [ "$inc" = '"platform/hosts/cli/' ] || echo "$f includes $inc" ;;
                    *) echo "$f includes $inc" ;;
                esac
            done
        done)
[ -n "$named" ] && fail "outside src/apps: $named"

# The X11 room is the window's and the saver's alone.
x11=$(grep -rlE '#[[:space:]]*include[[:space:]]*"platform/x11/' "$top/src" |
      grep -vE "^$top/src/platform/(x11|adapters/window|adapters/saver)/")
[ -n "$x11" ] && fail "only the window and the saver include the X11 room: $x11"

# What only the tests call is not in the program.
if [ -x "$build/globe" ]; then
    test_only=$(nm -C "$build/globe" | grep -E ' (ResetGraphicsForTest|ResetConsoleForTest|CurrentScreen|FramesBegun)\(' )
    [ -n "$test_only" ] && fail "globe carries what only the tests call: $test_only"
fi

# Build-time programs are never part of a binary: no object of tools/ on globe's link line.
globe_link=$(awk 'index($0, "build globe:") == 1 { print }' "$build/build.ninja")
case "$globe_link" in *tools/*) fail "globe links a build-time program from tools/" ;; esac

# Both what the binary loads and what its link line names (the linker drops unused libraries).
for binary in "$@"; do
    rel=${binary#"$build"/}
    links=$(awk -v t="build $rel:" 'index($0, t) == 1 { f = 1; next } f && /^build / { f = 0 }
                                    f && /LINK_LIBRARIES/ { print }' "$build/build.ninja")
    if readelf -d "$binary" | grep -q 'NEEDED.*libSDL2' || echo "$links" | grep -q 'SDL2'; then
        fail "$(basename "$binary") is a core test but links SDL2"
    fi
done

[ "$failed" -eq 0 ] && echo "layering: core, demo, hosts, adapters, the X11 room and capture stay in their rooms; $# core test binaries without SDL"
exit "$failed"
