#!/bin/sh
# `make dist`: every artifact of a release in dist/ — the amd64 and arm64 Debian packages, the
# Windows zip, the web folder as a tarball, the source tarball of the last commit — and their
# SHA256SUMS. Byte for byte the same from any clone at any path, at any time, in any time zone
# and under any umask: the last commit's time is SOURCE_DATE_EPOCH for every build and archive,
# build paths are mapped out of the binaries, archive members are sorted with fixed owners,
# modes and times. Usage: scripts/dist.sh [OUT_DIR]  (default: dist)
set -eu
cd "$(dirname "$0")/.."
out=${1:-dist}
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
TZ=UTC
LC_ALL=C
export SOURCE_DATE_EPOCH TZ LC_ALL
umask 022
version=$(sed -n 's/^project(globe VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "dist: the tree has changes that are not committed; the artifacts are of the tree as it is"
rm -rf "$out"
mkdir -p "$out"

# A tarball of FOLDER's files, reproducible: sorted names, root's, fixed modes and times.
tarball() {  # tarball FOLDER PREFIX OUT.tar.gz
    tar --sort=name --owner=0 --group=0 --numeric-owner --mode='u+rw,go+r,go-w' \
        --mtime="@$SOURCE_DATE_EPOCH" --transform="s|^\.|$2|" -C "$1" -cf - . | gzip -9n > "$3"
}

echo "== dist: the amd64 package"
scripts/package.sh >/dev/null
cp build/package/globe_"$version"-1_amd64.deb "$out/"

echo "== dist: the arm64 package"
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 --target globe globe_share
rm -f build/arm64/globe_*.deb
(cd build/arm64 && cpack -G DEB >/dev/null)
cp build/arm64/globe_"$version"-1_arm64.deb "$out/"

echo "== dist: the Windows zip"
cmake --preset windows >/dev/null
cmake --build --preset windows --target globe
scripts/pack-windows.sh build/windows
cp build/windows/globe-windows-x86_64.zip "$out/globe-${version}-windows-x86_64.zip"

echo "== dist: the web page"
rm -rf build/web
cmake --preset web >/dev/null
cmake --build --preset web --target globe globe_page globe_page_capture globe_page_keys globe_one_file
tarball build/web "globe-$version-web" "$out/globe-$version-web.tar.gz"

echo "== dist: the source"
git archive --format=tar --prefix="globe-$version/" HEAD | gzip -9n > "$out/globe-$version.tar.gz"

(cd "$out" && sha256sum -- *.deb *.zip *.tar.gz > SHA256SUMS)
echo "dist: $(ls "$out" | wc -l) files in $out:"
cat "$out/SHA256SUMS"
