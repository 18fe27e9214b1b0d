#!/usr/bin/env bash
# The long soak: the built-in player plays a fresh save for hours of game time (through the tutorial, the
# first level and on in the second), under the address, leak and undefined-behaviour sanitizers, with every
# check of the run held each frame. Not part of ./test (it takes a while); ./test runs a short one.
# Usage: scripts/soak.sh [--hours H ...] [--out DIR]    (default: 1 and 8 hours, out in build/soak)
# Prints, per run: game hours, wall time, peak memory, and the runner's verdict; writes each run's report page.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
hours=() out=$ROOT/build/soak
while [ $# -gt 0 ]; do
  case "$1" in
    --hours) hours+=("$2"); shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
[ ${#hours[@]} -gt 0 ] || hours=(1 8)
cd "$ROOT"
cmake --preset asan >/dev/null
cmake --build build/asan -j"$(nproc)" --target mealcourt >/dev/null
mkdir -p "$out"
status=0
for h in "${hours[@]}"; do
  data=$(mktemp -d)
  seconds=$(awk -v h="$h" 'BEGIN { printf "%d", h * 3600 }')
  start=$(date +%s)
  # The kernel's peak resident size of the run, read as it ends (getrusage of the child).
  set +e
  python3 - "$out/soak-${h}h" "$data" "$seconds" <<'PY'
import resource, subprocess, sys
out, data, seconds = sys.argv[1:4]
env = {"ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1", "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
       "PATH": "/usr/bin:/bin"}
cmd = ["build/asan/mealcourt", "sim", "--scene", "level-1", "--seconds", seconds, "--autoplay",
       "--data-dir", data, "--report", out + ".html", "--dump", out + ".json"]
with open(out + ".log", "w") as log:
    code = subprocess.call(cmd, stderr=log, env=env)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(f"peak {peak / 1024:.0f} MB")
sys.exit(code)
PY
  code=$?
  set -e
  wall=$(( $(date +%s) - start ))
  echo "soak ${h} h of game time: exit $code, ${wall} s on the wall; $(tail -n 1 "$out/soak-${h}h.log")"
  [ $code -eq 0 ] || status=1
  rm -rf "$data"
done
exit $status
