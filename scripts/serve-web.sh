#!/bin/sh
# Serves the page's folder on 127.0.0.1 and says where.
# Usage: serve-web.sh DIR [PORT]   (PORT defaults to GLOBE_WEB_PORT, else 8000)
set -eu
dir=$1
port=${2:-${GLOBE_WEB_PORT:-8000}}
echo "globe: the page is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$dir" "$port"
