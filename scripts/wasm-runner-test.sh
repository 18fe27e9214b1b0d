#!/bin/sh
# Builds the headless runner for WebAssembly and runs the pinned replays (tests/replay/*.pin) under node: each
# hash must be the pinned one, the same as the native runner's. Exits non-zero on failure.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNNER=${MC_WASM_OUT:-$ROOT/build/wasm-runner}/mealcourt.js
sh "$ROOT/scripts/wasm-runner-build.sh" >/dev/null
command -v node >/dev/null || { echo "wasm-runner-test: node is not installed" >&2; exit 1; }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
failed=0

# Paths in the pins are from the repository's root.
cd "$ROOT"
for PIN in "$ROOT"/tests/replay/*.pin; do
  args=$(sed -n 's/^args: //p' "$PIN")
  want=$(sed -n 's/^hash: //p' "$PIN")
  [ -n "$args" ] && [ -n "$want" ] || { echo "wasm-runner-test: $PIN needs an args: and a hash: line" >&2; exit 1; }
  rm -rf "$data" && mkdir -p "$data"
  start=$(date +%s.%N)
  # shellcheck disable=SC2086 # the pin's arguments are words without spaces
  got=$(node "$RUNNER" sim $args --data-dir "$data" --hash) || { echo "not ok - the runner failed on $PIN"; exit 1; }
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" "BEGIN { printf \"%.2f\", b - a }")
  if [ "$got" = "$want" ]; then
    echo "ok - the pinned replay $(basename "$PIN") has its hash under node ($got, ${took}s)"
  else
    echo "not ok - the pinned replay $PIN changed under node: expected hash $want, got $got"
    echo "  The pin is updated only on purpose, with the reason in the commit message (tests/runner/ReplayTest.cpp"
    echo "  says how). If the native test passes, the WebAssembly build computes differently: dump both and diff."
    failed=1
  fi
done

# The exit code is main's: option errors are 2.
set +e
node "$RUNNER" sim --scene kitchen-demo --bogus >/dev/null 2>&1
rc=$?
set -e
if [ "$rc" = 2 ]; then echo "ok - a bad option exits 2 under node"; else echo "not ok - a bad option exited $rc"; failed=1; fi

exit $failed
