#!/bin/sh
# Builds the web version and measures it as a new player meets it (tests/web/firstvisit.mjs): the build's
# size raw, gzipped and in Brotli; the first visit's requests and bytes over the wire; the time to the first
# frame, unthrottled and at 4x CPU throttle on a phone's profile, min/median/max of RUNS fresh visits
# (default 7). Exits non-zero if a goal is missed. It serves the page: run it under the browser tests' lock,
#   flock /tmp/mc-web-ports.lock sh scripts/web-first-visit.sh [RUNS]
# MC_JOBS caps the build's parallel jobs; --no-build measures build/web (MC_WEB_OUT) as it is.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=$ROOT/tests/web
build=1
if [ "${1:-}" = "--no-build" ]; then build=""; shift; fi
if [ ! -d "$TESTS/node_modules/playwright-core" ]; then
  (cd "$TESTS" && npm install --no-audit --no-fund --loglevel=error)
fi
[ -z "$build" ] || sh "$ROOT/scripts/web-build.sh" >/dev/null
CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
[ -x "$CHROMIUM" ] || { echo "web-first-visit: no chromium at $CHROMIUM (apt-get install chromium)" >&2; exit 1; }
export CHROMIUM
cd "$TESTS"
node firstvisit.mjs "${MC_WEB_OUT:-$ROOT/build/web}" "${1:-7}"
