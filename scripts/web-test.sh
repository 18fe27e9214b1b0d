#!/bin/sh
# Builds the web version and runs the browser tests in headless chromium: the game's page, its settings
# card, a new player's first tutorial steps by touch, the welcome-back card after the page was hidden,
# then the installed app (manifest, service worker, offline). All run; exits non-zero if any fails.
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
OUT=${MC_WEB_OUT:-$ROOT/build/web}
cd "$TESTS"
status=0
node web.test.mjs "$OUT" || status=1
node settings.test.mjs "$OUT" || status=1
node tutorial.test.mjs "$OUT" || status=1
node away.test.mjs "$OUT" || status=1
node pwa.test.mjs "$OUT" || status=1
exit $status
