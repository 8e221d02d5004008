#!/bin/sh
# Installs the Debian packages that a make target needs, and only those that are missing.
# Run before `make run`, `make test`, `make bench` and the others: scripts/deps.sh GROUP...
set -eu

pkgs_for() {
    case "$1" in
        build) echo "cmake g++ ninja-build pkg-config libpng-dev libgif-dev libdeflate-dev libsdl2-dev libx11-dev libxinerama-dev libwayland-dev wayland-protocols swaybg libcli11-dev git" ;;
        test) echo "googletest libgtest-dev libbenchmark-dev libxfixes-dev xvfb xauth xdotool x11-apps clang libclang-rt-14-dev dpkg-dev file desktop-file-utils appstream groff-base lintian chromium libsixel-dev xterm kitty mlterm tmux weston libdecor-0-plugin-1-cairo xfonts-base fonts-dejavu-core python3-pil xscreensaver xsecurelock mate-screensaver-common gir1.2-matemenu-2.0 python3-gi foot konsole rxvt-unicode xserver-xephyr xfce4-terminal alacritty gnome-terminal dbus-daemon sway grim apngdis ffmpeg" ;;
        # npm comes with some builds of nodejs; Debian's own nodejs needs the npm package. The
        # capture module's libraries are built from the sources of the -dev packages' versions.
        web) echo "cmake ninja-build emscripten nodejs terser python3 $(command -v npm >/dev/null 2>&1 || echo npm) dpkg-dev zlib1g-dev libpng-dev libgif-dev libdeflate-dev" ;;
        windows) echo "cmake ninja-build dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev libsdl2-dev libpng-dev libgif-dev libcli11-dev libdeflate-dev googletest wine64 zip" ;;
        bench) echo "libbenchmark-dev xvfb xdotool gifsicle apngasm util-linux" ;;
        package) echo "dpkg-dev file desktop-file-utils appstream lintian" ;;
        # The arm64 build's libraries are Debian's arm64 packages, unpacked into the build folder.
        arm64) echo "cmake ninja-build pkg-config g++-aarch64-linux-gnu qemu-user-static libcli11-dev googletest dpkg-dev lintian" ;;
        dist) echo "git zip diffoscope" ;;
        # The source package's build in a clean chroot and its checks.
        debian) echo "git xz-utils dpkg-dev mmdebstrap debhelper autopkgtest blhc devscripts lintian util-linux" ;;
        *) echo "deps.sh: unknown group '$1'" >&2; exit 2 ;;
    esac
}

wanted=""
for group in "$@"; do wanted="$wanted $(pkgs_for "$group")"; done

missing=""
for pkg in $wanted; do
    case " $missing " in *" $pkg "*) continue ;; esac
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0

echo "Installing missing packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "These Debian packages are missing. Install them as root with:" >&2
    echo "  apt-get update && apt-get install -y$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $missing
