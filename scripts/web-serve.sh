#!/bin/sh
# Builds the web version, then serves build/web on localhost (PORT, default 8080) and prints the URL.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT
echo "Building the web version..."
if ! sh "$ROOT/scripts/web-build.sh" >"$LOG" 2>&1; then
  cat "$LOG" >&2
  exit 1
fi
node "$ROOT/tests/web/server.mjs" "${MC_WEB_OUT:-$ROOT/build/web}" "${PORT:-8080}"
