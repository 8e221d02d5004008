#!/bin/sh
# Unpacks Debian's arm64 packages of the libraries the arm64 build links, with everything they
# depend on (the C and C++ runtimes qemu runs the program with among them), into
# build/arm64-sysroot, once. apt gets a private configuration under build/arm64-apt
# (private-apt.sh; arm64 only, an empty package database): the machine's own architectures,
# sources and packages are not touched. glibc's development files are left out: the cross compiler has its own, of the same
# version.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
root=$top/build/arm64-sysroot
apt=$top/build/arm64-apt
[ -f "$root/.done" ] && exit 0

. "$top/scripts/private-apt.sh"
mkdir -p "$root"
private_apt_setup "$apt" \
    "deb [arch=arm64 signed-by=KEY] http://deb.debian.org/debian bookworm main" \
    "deb [arch=arm64 signed-by=KEY] http://deb.debian.org/debian bookworm-updates main" \
    "deb [arch=arm64 signed-by=KEY] http://deb.debian.org/debian-security bookworm-security main"
: > "$apt/status"
arm64_apt() {
    private_apt -o Dir::State::status="$apt/status" -o APT::Architecture=arm64 \
        -o APT::Architectures::=arm64 -o APT::Install-Recommends=0 -o Debug::NoLocking=1 "$@"
}
arm64_apt update >/dev/null
arm64_apt install -y --download-only libsdl2-dev libpng-dev libgif-dev libdeflate-dev libx11-dev \
    libwayland-dev zlib1g-dev libstdc++6 >/dev/null
for deb in "$apt/cache/archives/"*.deb; do
    case $(basename "$deb") in
        libc6-dev_* | libc-dev-bin_* | linux-libc-dev_* | libcrypt-dev_* | libgcc-*-dev_* | \
            libstdc++-*-dev_*) continue ;;
    esac
    dpkg-deb -x "$deb" "$root"
    # The shared libraries each package gives and the Depends a program using them takes, for
    # the arm64 package's own Depends (scripts/deb-depends.sh).
    dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./shlibs 2>/dev/null >> "$root/shlibs" || true
    dpkg-deb --showformat='${Package} ${Version}\n' -W "$deb" >> "$root/versions"
done
# Links that name an absolute path (libz.so -> /lib/aarch64-linux-gnu/libz.so.1) lead into the
# sysroot, not to the machine's own files.
find "$root" -type l | while read -r link; do
    target=$(readlink "$link")
    case $target in /*) ln -sfn "$root$target" "$link" ;; esac
done
touch "$root/.done"
echo "arm64-sysroot: Debian's arm64 libraries in $root"
