#!/bin/sh
# Installs the browser tests' npm packages (puppeteer-core at the lockfile's versions; it
# downloads no browser) into DIR/node_modules, once. Called by the web preset's browser_tools
# test and by `make bench`. Usage: browser-tools.sh DIR
set -eu
dir=$1
src=$(cd "$(dirname "$0")/../tests/web" && pwd)
mkdir -p "$dir"
if [ -d "$dir/node_modules" ] && cmp -s "$src/package-lock.json" "$dir/package-lock.json"; then
    exit 0
fi
cp "$src/package.json" "$src/package-lock.json" "$dir/"
cd "$dir"
PUPPETEER_SKIP_DOWNLOAD=1 exec npm ci --no-audit --no-fund --loglevel=error
