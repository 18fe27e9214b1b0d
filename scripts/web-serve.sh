#!/bin/sh
# Builds the web version, then serves build/web on localhost (PORT, default 8080) and prints the URL.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
sh "$ROOT/scripts/web-build.sh" >/dev/null
exec node "$ROOT/tests/web/server.mjs" "${MC_WEB_OUT:-$ROOT/build/web}" "${PORT:-8080}"
