#!/bin/sh
# The Debian source package, built as Debian's build daemons build one: dpkg-source from the last
# commit; a clean Debian 12 chroot made by mmdebstrap from Debian's archive (the machine's own
# sources), with the build dependencies; dpkg-buildpackage inside it with no network; then
# lintian --pedantic, blhc on the build log, hardening-check on the program, and the
# autopkgtest in the chroot. Leaves the source and binary packages and the log in OUT.
# Usage (as root): scripts/debian-package.sh [OUT]   (default build/debian)
set -eu
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/debian}")
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
arch=$(dpkg --print-architecture)
root="$out/chroot"
rm -rf "$out"
mkdir -p "$out"
fail() { echo "debian-package: $*" >&2; exit 1; }

# What is committed is what is built: the last commit is the upstream tarball, its debian/ the
# packaging.
git archive --format=tar --prefix="globe-$upstream/" HEAD | xz -6 >"$out/globe_$upstream.orig.tar.xz"
tar -xf "$out/globe_$upstream.orig.tar.xz" -C "$out"
(cd "$out" && dpkg-source -b "globe-$upstream" >/dev/null && rm -rf "globe-$upstream")

# In the chroot, with its own /proc in a mount namespace of its own (gone with the command),
# `inside [--net-off] COMMAND`.
inside() {
    net=""
    if [ "$1" = "--net-off" ]; then net="--net"; shift; fi
    # shellcheck disable=SC2086
    unshare --mount --pid --fork $net chroot "$root" sh -c "mount -t proc proc /proc && $1"
}

sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
mmdebstrap --quiet --variant=buildd --include=debhelper,autopkgtest bookworm "$root" "$sources"
mkdir -p "$root/build"
cp "$out/globe_$version.dsc" "$out/globe_$upstream.orig.tar.xz" "$out/globe_$version.debian.tar.xz" \
    "$root/build/"
inside "cd /build && dpkg-source -x globe_$version.dsc >/dev/null 2>&1 &&
        apt-get -q update >/dev/null &&
        DEBIAN_FRONTEND=noninteractive apt-get -q -y build-dep ./globe-$upstream" \
    >"$out/chroot.log" 2>&1 || { tail -20 "$out/chroot.log"; fail "the build dependencies"; }

inside --net-off "cd /build/globe-$upstream && dpkg-buildpackage -b -us -uc" >"$out/build.log" 2>&1 ||
    { tail -40 "$out/build.log"; fail "the build failed (its log: $out/build.log)"; }
cp "$root/build/globe_${version}_$arch.deb" "$root/build/globe_${version}_$arch.changes" \
    "$root/build/globe_${version}_$arch.buildinfo" "$out/"
cp "$root"/build/globe-dbgsym_* "$out/" 2>/dev/null || true

# Nothing said, not even a hint or a pedantic note.
tags=$(cd "$out" && lintian --pedantic --display-info --tag-display-limit 0 \
    "globe_$version.dsc" "globe_${version}_$arch.deb" 2>/dev/null || true)
[ -z "$tags" ] || fail "lintian: $tags"
# Immediate binding asked for too (hardening=+all); PIE is the compiler's default in Debian 12.
blhc --bindnow "$out/build.log" >"$out/blhc.log" 2>&1 ||
    { tail -5 "$out/blhc.log"; fail "blhc found build flags missing in the log"; }
mkdir "$out/unpacked"
dpkg-deb -x "$out/globe_${version}_$arch.deb" "$out/unpacked"
# Control-flow protection cannot be had on Debian 12 (its C start files lack the mark).
hardening-check --nocfprotection "$out/unpacked/usr/bin/globe" >"$out/hardening.log" ||
    { cat "$out/hardening.log"; fail "hardening-check"; }

inside --net-off "cd /build && autopkgtest --quiet globe_${version}_$arch.deb globe-$upstream/ -- null" \
    >"$out/autopkgtest.log" 2>&1 || { cat "$out/autopkgtest.log"; fail "the autopkgtest failed"; }
# The package `make package` builds (CPack, which also cross-builds the arm64 one against a
# sysroot that dpkg-buildpackage could not use) holds the same files and says the same of
# itself, and is as clean.
deb=$(scripts/package.sh | tail -1)
tags=$(lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>/dev/null || true)
[ -z "$tags" ] || fail "lintian on $deb: $tags"
files() { dpkg-deb -c "$1" | awk '{print $6}' | grep -v '^\./$' | sort; }
files "$out/globe_${version}_$arch.deb" >"$out/files.dh"
files "$deb" >"$out/files.cpack"
diff "$out/files.dh" "$out/files.cpack" >&2 || fail "the two packages hold other files"
for field in Package Version Architecture Maintainer Depends Recommends Section Priority \
    Homepage Description; do
    [ "$(dpkg-deb -f "$out/globe_${version}_$arch.deb" "$field")" = "$(dpkg-deb -f "$deb" "$field")" ] ||
        fail "the two packages' $field differ"
done
rm -rf "$root" "$out/unpacked"
echo "debian-package: built in a clean chroot without network, lintian, blhc and hardening-check" \
     "clean, the autopkgtest passes: $out/globe_${version}_$arch.deb"
