#!/bin/sh
# Measures the WebAssembly builds against the native one on the same work, and prints the ratios:
#  - a long kitchen-demo run of the headless runner (6000 s of game time with the kitchen loop's scripted
#    input) under node: the run's own time on the wall as `sim --profile` reports it, scene loading
#    included, node's start and the WebAssembly compile not; and the whole process's time;
#  - the frame benchmark's world (bench/standalone/frame_timing.cpp) at a few sizes, under node;
#  - the same kitchen-demo run inside the browser page (its replay hook, in headless Chromium) against the
#    native process, in alternating pairs (tests/web/bench.mjs), where Chromium and playwright-core are.
# Each is the best of several runs, since other work on the machine only ever adds time. Builds what it
# needs: build/release (native, -O2) and the WebAssembly builds (-O3 with LTO, Emscripten's Release).
# Usage: scripts/wasm-vs-native.sh [--seconds T] [--runs N] [--js-exceptions] [--no-build] [--no-browser]
#   --js-exceptions  measures WebAssembly builds with Emscripten's JavaScript exceptions instead
#                    (build/web-jseh, build/wasm-runner-jseh), to see what they cost
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
seconds=6000 runs=5 build=1 browser=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --js-exceptions)
      export MC_WASM_EXCEPTIONS=-fexceptions MC_WEB_WORK=$ROOT/build/web-cmake-jseh MC_WEB_OUT=$ROOT/build/web-jseh \
        MC_WASM_OUT=$ROOT/build/wasm-runner-jseh
      shift ;;
    --no-build) build=""; shift ;;
    --no-browser) browser=""; shift ;;
    *) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
native=$ROOT/build/release
wasmOut=${MC_WASM_OUT:-$ROOT/build/wasm-runner}
webOut=${MC_WEB_OUT:-$ROOT/build/web}
CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
[ -x "$CHROMIUM" ] && [ -d "$ROOT/tests/web/node_modules/playwright-core" ] || browser=""

if [ -n "$build" ]; then
  echo "building (native release, WebAssembly runner${browser:+ and page})..." >&2
  (cd "$ROOT" && cmake --preset release >/dev/null && cmake --build build/release -j"$(nproc)" --target mealcourt mc_frame_timing >/dev/null)
  sh "$ROOT/scripts/wasm-runner-build.sh" mc_frame_timing >/dev/null
  [ -z "$browser" ] || sh "$ROOT/scripts/web-build.sh" >/dev/null
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
now() { date +%s.%N; }
min() { awk 'NR == 1 || $1 < m { m = $1 } END { print m }'; }

# One run of the kitchen demo: prints "RUN_MS PROCESS_S HASH".
kitchen() {
  rm -rf "$tmp/data"
  t0=$(now)
  hash=$(cd "$ROOT" && "$@" sim --scene kitchen-demo --seconds "$seconds" --input tests/game/fixtures/kitchen-loop.jsonl \
    --data-dir "$tmp/data" --hash --profile 2>"$tmp/err")
  t1=$(now)
  ms=$(sed -n 's/^run *\([0-9.]*\) ms.*/\1/p' "$tmp/err")
  echo "$ms $(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }') $hash"
}

echo "kitchen demo, $seconds s of game time, best of $runs:"
: >"$tmp/n"; : >"$tmp/w"
i=0
while [ $i -lt "$runs" ]; do
  kitchen "$native/mealcourt" >>"$tmp/n"
  kitchen node "$wasmOut/mealcourt.js" >>"$tmp/w"
  i=$((i + 1))
done
nms=$(cut -d' ' -f1 "$tmp/n" | min); wms=$(cut -d' ' -f1 "$tmp/w" | min)
nps=$(cut -d' ' -f2 "$tmp/n" | min); wps=$(cut -d' ' -f2 "$tmp/w" | min)
awk -v n="$nms" -v w="$wms" -v np="$nps" -v wp="$wps" 'BEGIN {
  printf "  run:           native %8.1f ms   wasm %8.1f ms   wasm/native %.2f\n", n, w, w / n
  printf "  whole process: native %8.2f s    wasm %8.2f s    wasm/native %.2f\n", np, wp, wp / np }'
if [ "$(cut -d' ' -f3 "$tmp/n" | sort -u)" != "$(cut -d' ' -f3 "$tmp/w" | sort -u)" ]; then
  echo "  the dumps' hashes differ between the builds: $(cut -d' ' -f3 "$tmp/n" | sort -u) against $(cut -d' ' -f3 "$tmp/w" | sort -u)"
fi

echo "frame benchmark's world, microseconds a frame, best of $runs processes of 5 rounds each:"
: >"$tmp/fn"; : >"$tmp/fw"
i=0
while [ $i -lt "$runs" ]; do
  "$native/mc_frame_timing" >>"$tmp/fn"
  node "$wasmOut/mc_frame_timing.js" >>"$tmp/fw"
  i=$((i + 1))
done
for n in $(sed -n 's/^frame \([0-9]*\) objects.*/\1/p' "$tmp/fn" | sort -un); do
  a=$(sed -n "s/^frame $n objects: \([0-9.]*\) us/\1/p" "$tmp/fn" | min)
  b=$(sed -n "s/^frame $n objects: \([0-9.]*\) us/\1/p" "$tmp/fw" | min)
  awk -v n="$n" -v a="$a" -v b="$b" 'BEGIN { printf "  %6d objects:  native %9.2f   wasm %9.2f   wasm/native %.2f\n", n, a, b, b / a }'
done

if [ -n "$browser" ]; then
  echo "kitchen demo in the browser page against the native process, $seconds s of game time:"
  (cd "$ROOT/tests/web" && CHROMIUM=$CHROMIUM node bench.mjs "$webOut" "$native/mealcourt" "$seconds" "$((runs * 3))")
fi
