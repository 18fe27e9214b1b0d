#!/usr/bin/env bash
# The idle soak: a fresh save left standing in the first level for hours of game time while customers keep
# paying onto the piles and nobody collects. Passes when the scene's objects stay within a bound (full piles
# count their bills rather than growing) and the money on the piles comes back from piles.json after the
# run. Not part of ./test (a few minutes); ctest runs a shorter one (MoneyPile tests).
# Usage: scripts/idle-soak.sh [--hours H] [--max-objects N]    (default: 4 hours, 2500 objects)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
hours=4 max=2500
while [ $# -gt 0 ]; do
  case "$1" in
    --hours) hours=$2; shift 2 ;;
    --max-objects) max=$2; shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
cd "$ROOT"
cmake --preset debug >/dev/null
cmake --build build/debug -j6 --target mealcourt >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
build/debug/mealcourt sim --scene level-1 --seconds "$seconds" --data-dir "$data" --dump "$data/end.json"
build/debug/mealcourt sim --scene level-1 --seconds 0.1 --data-dir "$data" --dump "$data/again.json"
python3 - "$data" "$max" <<'PY'
import json, sys
data, bound = sys.argv[1], int(sys.argv[2])
end = json.load(open(data + "/end.json"))
again = json.load(open(data + "/again.json"))
objects = len(end["objects"])
on_piles = end["money"]["billsOnPiles"]
back = again["money"]["billsOnPiles"]
print(f"objects at the end: {objects} (bound {bound}); bills on piles: {on_piles}; after a restart: {back}")
sys.exit(0 if objects <= bound and back >= on_piles else 1)
PY
