#!/bin/sh
# Builds the web version and runs the browser test in headless chromium. Exits non-zero on failure.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=$ROOT/tests/web
if [ ! -d "$TESTS/node_modules/playwright-core" ]; then
  (cd "$TESTS" && npm install --no-audit --no-fund --loglevel=error)
fi
sh "$ROOT/scripts/web-build.sh"
CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
[ -x "$CHROMIUM" ] || { echo "web-test: no chromium at $CHROMIUM (apt-get install chromium)" >&2; exit 1; }
export CHROMIUM
cd "$TESTS" && node web.test.mjs "${MC_WEB_OUT:-$ROOT/build/web}"
