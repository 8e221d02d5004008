#!/bin/sh
# The source package's build and checks (scripts/debian-package.sh), run by ctest inside
# `make test`; skipped (77) where the run is not root, as a chroot needs.
# Usage: debian-package.sh SOURCE_DIR OUT_DIR
set -eu
[ "$(id -u)" -eq 0 ] || { echo "debian_package: skipped: a chroot needs root"; exit 77; }
exec sh "$1/scripts/debian-package.sh" "$2"
