#!/bin/sh
# Measures the WebAssembly builds against the native one on the same work, and prints the ratios:
#  - a long kitchen-demo run of the headless runner (6000 s of game time with the kitchen loop's scripted
#    input) under node: the whole process's time, and the frames' alone (less a run of 0 s: node's start,
#    the WebAssembly compile, loading the scene and the dump);
#  - the frame benchmark's world (bench/standalone/frame_timing.cpp) at a few sizes, under node;
#  - the same kitchen-demo run inside the browser page (its replay hook, in headless Chromium) against the
#    native process, in alternating pairs (tests/web/bench.mjs), where Chromium and playwright-core are;
#  - autoplayed runs (`sim --autoplay`, the built-in player, level-1 and level-2 for 600 s of game time
#    each, a fresh data folder each run) under node against the native process: the whole process, and
#    the frames alone (less an autoplayed run of 0 s); and the same levels idle (`sim` without input), to
#    tell what costs the played levels more.
# The runs alternate native and WebAssembly, so that each pair meets the machine in the same mood: each
# item prints the best time of either side and the ratio of each pair (min/median/max); other work on the
# machine only ever adds time, and its load is printed before and after.
# Both sides at -O3: the native one is CMake's Release (-O3 -DNDEBUG, in build/native-o3: the release
# preset is RelWithDebInfo, -O2, for profiling) and the WebAssembly builds are Emscripten's Release
# (-O3 -DNDEBUG, with LTO). Builds what it needs.
# Usage: scripts/wasm-vs-native.sh [--seconds T] [--runs N] [--only ITEMS] [--autoplay-scene S,...]
#                                  [--autoplay-seconds T] [--js-exceptions] [--no-build] [--no-browser]
#   --autoplay-scene, --autoplay-seconds  the levels and their game time, for the idle item too
#   --only ITEMS     measures only these, comma-separated: kitchen, frame, browser, autoplay, idle (all
#                    by default)
#   --js-exceptions  measures WebAssembly builds with Emscripten's JavaScript exceptions instead
#                    (build/web-jseh, build/wasm-runner-jseh), to see what they cost
#   MC_JOBS          parallel compile jobs for the builds (all the processors by default)
#   MC_NATIVE_OUT    the native build's folder (build/native-o3)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
seconds=6000 runs=5 build=1 browser=1 only=kitchen,frame,browser,autoplay,idle
autoScenes=level-1,level-2 autoSeconds=600
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --autoplay-scene) autoScenes=$2; shift 2 ;;
    --autoplay-seconds) autoSeconds=$2; shift 2 ;;
    --js-exceptions)
      export MC_WASM_EXCEPTIONS=-fexceptions MC_WEB_WORK=$ROOT/build/web-cmake-jseh MC_WEB_OUT=$ROOT/build/web-jseh \
        MC_WASM_OUT=$ROOT/build/wasm-runner-jseh
      shift ;;
    --no-build) build=""; shift ;;
    --no-browser) browser=""; shift ;;
    *) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
# Whether ITEM is one of those to measure.
wants() { case ",$only," in *",$1,"*) return 0 ;; *) return 1 ;; esac; }
for item in $(echo "$only" | tr ',' ' '); do
  case "$item" in kitchen | frame | browser | autoplay | idle) ;; *) echo "--only: no item \"$item\"" >&2; exit 2 ;; esac
done
wants browser || browser=""
native=${MC_NATIVE_OUT:-$ROOT/build/native-o3}
wasmOut=${MC_WASM_OUT:-$ROOT/build/wasm-runner}
webOut=${MC_WEB_OUT:-$ROOT/build/web}
CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
[ -x "$CHROMIUM" ] && [ -d "$ROOT/tests/web/node_modules/playwright-core" ] || browser=""
jobs=${MC_JOBS:-$(nproc)}

if [ -n "$build" ]; then
  timing=""
  wants frame && timing=mc_frame_timing
  echo "building (native -O3, WebAssembly runner${browser:+ and page})..." >&2
  (cd "$ROOT" && cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DMC_TESTS=OFF -DMC_BENCH=OFF >/dev/null &&
    cmake --build "$native" -j"$jobs" --target mealcourt $timing >/dev/null)
  MC_JOBS=$jobs sh "$ROOT/scripts/wasm-runner-build.sh" $timing >/dev/null
  [ -z "$browser" ] || MC_JOBS=$jobs sh "$ROOT/scripts/web-build.sh" >/dev/null
fi

# Other work on a shared machine only ever adds time: say how busy it was.
machine() { echo "machine $1: nproc $(nproc), load average (1 min) $(cut -d' ' -f1 /proc/loadavg)"; }
machine before

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
now() { date +%s.%N; }
min() { awk 'NR == 1 || $1 < m { m = $1 } END { print m }'; }
# Numbers one a line: "min/median/max".
spread() {
  sort -g | awk '{ v[NR] = $1 } END { if (!NR) { print "-"; exit }
    printf "%.2f/%.2f/%.2f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}
# The ratios of run pairs, wasm over native: from files of times NATIVE WASM NATIVE0 WASM0 (one a line,
# in the order run), the frames alone ("frames") or the whole process ("whole").
pairRatios() {
  paste -d' ' "$2" "$3" "$4" "$5" | awk -v k="$1" '{ n = $1; w = $3; n0 = $5; w0 = $7
    print (k == "frames" ? (w - w0) / (n - n0) : w / n) }' | spread
}
# One run of the kitchen demo for T seconds of game time: prints the process's time on the wall and the
# dump's hash. Untimed phases (no --profile), as the page's replay runs it: a clock read costs about
# 25 ns natively, 90 ns under node and 250 ns in Chromium, and a frame here is about a microsecond.
kitchen() {
  t=$1
  shift
  rm -rf "$tmp/data"
  t0=$(now)
  hash=$(cd "$ROOT" && "$@" sim --scene kitchen-demo --seconds "$t" --input tests/game/fixtures/kitchen-loop.jsonl \
    --data-dir "$tmp/data" --hash)
  t1=$(now)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }') $hash"
}

if wants kitchen; then
echo "kitchen demo, $seconds s of game time, best of $runs (the frames alone: less a run of 0 s, best of $runs):"
: >"$tmp/n"; : >"$tmp/w"; : >"$tmp/n0"; : >"$tmp/w0"
i=0
while [ $i -lt "$runs" ]; do
  kitchen "$seconds" "$native/mealcourt" >>"$tmp/n"
  kitchen "$seconds" node "$wasmOut/mealcourt.js" >>"$tmp/w"
  kitchen 0 "$native/mealcourt" >>"$tmp/n0"
  kitchen 0 node "$wasmOut/mealcourt.js" >>"$tmp/w0"
  i=$((i + 1))
done
np=$(cut -d' ' -f1 "$tmp/n" | min); wp=$(cut -d' ' -f1 "$tmp/w" | min)
n0=$(cut -d' ' -f1 "$tmp/n0" | min); w0=$(cut -d' ' -f1 "$tmp/w0" | min)
rf=$(pairRatios frames "$tmp/n" "$tmp/w" "$tmp/n0" "$tmp/w0"); rw=$(pairRatios whole "$tmp/n" "$tmp/w" "$tmp/n0" "$tmp/w0")
awk -v np="$np" -v wp="$wp" -v n0="$n0" -v w0="$w0" -v rf="$rf" -v rw="$rw" 'BEGIN {
  printf "  frames alone:  native %8.1f ms   wasm %8.1f ms   wasm/native %.2f (pairs min/median/max %s)\n", 1e3 * (np - n0), 1e3 * (wp - w0), (wp - w0) / (np - n0), rf
  printf "  whole process: native %8.1f ms   wasm %8.1f ms   wasm/native %.2f (pairs %s; node starts in %.0f ms)\n", 1e3 * np, 1e3 * wp, wp / np, rw, 1e3 * w0 }'
if [ "$(cut -d' ' -f2 "$tmp/n" | sort -u)" != "$(cut -d' ' -f2 "$tmp/w" | sort -u)" ]; then
  echo "  the dumps' hashes differ between the builds: $(cut -d' ' -f2 "$tmp/n" | sort -u) against $(cut -d' ' -f2 "$tmp/w" | sort -u)"
fi

fi

if wants frame; then
echo "frame benchmark's world, microseconds a frame, best of $runs processes of 5 rounds each (ratio of each pair of processes min/median/max):"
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
  r=$(paste -d' ' "$tmp/fn" "$tmp/fw" | sed -n "s/^frame $n objects: \([0-9.]*\) us frame $n objects: \([0-9.]*\) us$/\1 \2/p" |
    awk '{ print $2 / $1 }' | spread)
  awk -v n="$n" -v a="$a" -v b="$b" -v r="$r" 'BEGIN { printf "  %6d objects:  native %9.2f   wasm %9.2f   wasm/native %.2f (pairs %s)\n", n, a, b, b / a, r }'
done
fi

if [ -n "$browser" ]; then
  echo "kitchen demo in the browser page against the native process, $seconds s of game time:"
  (cd "$ROOT/tests/web" && CHROMIUM=$CHROMIUM node bench.mjs "$webOut" "$native/mealcourt" "$seconds" "$((runs * 3))")
fi

# One run of a level for T seconds of game time from a fresh data folder, autoplayed or idle ($play):
# prints the process's time on the wall and the dump's hash. A broken check of an autoplayed run fails it
# (its exit code), as it fails `sim`.
levelRun() {
  t=$1
  shift
  rm -rf "$tmp/auto"
  t0=$(now)
  # shellcheck disable=SC2086 # $play is one word or none
  hash=$(cd "$ROOT" && "$@" sim --scene "$scene" --seconds "$t" $play --data-dir "$tmp/auto" --hash 2>"$tmp/auto.err") ||
    { echo "level run failed: $*" >&2; cat "$tmp/auto.err" >&2; exit 1; }
  t1=$(now)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }') $hash"
}

for mode in autoplay idle; do
wants "$mode" || continue
if [ "$mode" = autoplay ]; then play=--autoplay what=autoplayed; else play="" what=idle; fi
for scene in $(echo "$autoScenes" | tr ',' ' '); do
  echo "$what $scene, $autoSeconds s of game time, best of $runs (the frames alone: less a run of 0 s):"
  : >"$tmp/an"; : >"$tmp/aw"; : >"$tmp/an0"; : >"$tmp/aw0"
  i=0
  while [ $i -lt "$runs" ]; do
    levelRun "$autoSeconds" "$native/mealcourt" >>"$tmp/an"
    levelRun "$autoSeconds" node "$wasmOut/mealcourt.js" >>"$tmp/aw"
    levelRun 0 "$native/mealcourt" >>"$tmp/an0"
    levelRun 0 node "$wasmOut/mealcourt.js" >>"$tmp/aw0"
    i=$((i + 1))
  done
  np=$(cut -d' ' -f1 "$tmp/an" | min); wp=$(cut -d' ' -f1 "$tmp/aw" | min)
  n0=$(cut -d' ' -f1 "$tmp/an0" | min); w0=$(cut -d' ' -f1 "$tmp/aw0" | min)
  rf=$(pairRatios frames "$tmp/an" "$tmp/aw" "$tmp/an0" "$tmp/aw0"); rw=$(pairRatios whole "$tmp/an" "$tmp/aw" "$tmp/an0" "$tmp/aw0")
  awk -v np="$np" -v wp="$wp" -v n0="$n0" -v w0="$w0" -v s="$autoSeconds" -v rf="$rf" -v rw="$rw" 'BEGIN {
    printf "  frames alone:  native %8.1f ms   wasm %8.1f ms   wasm/native %.2f (pairs min/median/max %s)\n", 1e3 * (np - n0), 1e3 * (wp - w0), (wp - w0) / (np - n0), rf
    printf "  whole process: native %8.1f ms   wasm %8.1f ms   wasm/native %.2f (pairs %s; node starts in %.0f ms)\n", 1e3 * np, 1e3 * wp, wp / np, rw, 1e3 * w0
    printf "  game s per wall s, whole process: native %.0f   wasm %.0f\n", s / np, s / wp }'
  if [ "$(cut -d' ' -f2 "$tmp/an" | sort -u)" != "$(cut -d' ' -f2 "$tmp/aw" | sort -u)" ]; then
    echo "  the dumps' hashes differ between the builds: $(cut -d' ' -f2 "$tmp/an" | sort -u) against $(cut -d' ' -f2 "$tmp/aw" | sort -u)"
  fi
done
done

machine after
