#!/usr/bin/env bash
# The game's balance as the built-in player meets it: plays level 1 from a fresh save, through its exit and
# on through level 2, prints each level's pace (times from the level's start) and fails when a target is
# missed:
#   the first table bought within FIRST_UNLOCK s;
#   level 1's exit bought in L1_MIN..L1_MAX minutes, level 2's in L2_MIN..L2_MAX minutes of its own;
#   no stretch longer than GAP s between two purchases of a level (its start counts as one), up to its exit.
#
#   scripts/balance.sh [--runner build/release/mealcourt] [--dt S] [--report F.html] [--keep DIR]
#
# The release runner plays about 600 game seconds a wall second, so a run takes some seconds; the debug one
# is several times slower. The milestone table (every purchase, its time and price) goes to DIR/trace.txt.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

FIRST_UNLOCK=40
L1_MIN=30 L1_MAX=40
L2_MIN=40 L2_MAX=55
GAP=120

runner=build/release/mealcourt dt="" report="" keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runner) runner="$2"; shift 2 ;;
    --dt) dt="$2"; shift 2 ;;
    --report) report="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "balance.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -x "$runner" ] || { echo "balance.sh: no runner at $runner (cmake --preset release && cmake --build build/release --target mealcourt)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="${keep:-$work}"
mkdir -p "$out"
# Long enough for both levels at their slowest allowed pace, and a little more.
seconds=$(( (L1_MAX + L2_MAX + 5) * 60 ))
args=(sim --scene level-1 --seconds "$seconds" --autoplay --data-dir "$work/data")
[ -n "$dt" ] && args+=(--dt "$dt")   # the runner's own is 1/60
[ -n "$report" ] && args+=(--report "$report")
if ! MC_AUTOPLAY_TRACE=1 "$runner" "${args[@]}" 2> "$out/trace.txt" > /dev/null; then
  tail -5 "$out/trace.txt" >&2
  echo "balance.sh: the autoplayed run failed" >&2
  exit 1
fi
pace="$(sed -n '/^| level | first unlock/,$p' "$out/trace.txt" | grep '^|')"
echo "$pace"
echo

# Checks one level's row: | level | first | t5 | t10 | t15 | (n) last | opened | N s, ... |
echo "$pace" | awk -F'|' -v first="$FIRST_UNLOCK" -v gap="$GAP" \
    -v l1min="$L1_MIN" -v l1max="$L1_MAX" -v l2min="$L2_MIN" -v l2max="$L2_MAX" '
  function secs(s,   p) { gsub(/^ +| +$/, "", s); sub(/^\([0-9]+\) /, "", s); if (s == "-") return -1
                          split(s, p, ":"); return p[1] * 60 + p[2] }
  function check(ok, what) { printf "%s %s\n", ok ? "ok  " : "FAIL", what; if (!ok) bad++ }
  NR > 2 {
    level = $2; gsub(/ /, "", level); seen[level] = 1
    f = secs($3); o = secs($8); g = $9; sub(/^ +/, "", g); split(g, gp, " "); glen = gp[1] + 0
    if (level == "level-1") { lo = l1min; hi = l1max } else if (level == "level-2") { lo = l2min; hi = l2max } else next
    if (level == "level-1") check(f >= 0 && f <= first, sprintf("%s: first unlock within %d s (%s)", level, first, f < 0 ? "none" : f " s"))
    check(o >= lo * 60 && o <= hi * 60, sprintf("%s: opened in %d-%d min (%s)", level, lo, hi, o < 0 ? "not opened" : sprintf("%d:%02d", o / 60, o % 60)))
    check(glen <= gap, sprintf("%s: no gap over %d s (longest %d s)", level, gap, glen))
  }
  END {
    if (!seen["level-1"]) check(0, "level-1 played")
    if (!seen["level-2"]) check(0, "level-2 reached")
    exit bad ? 1 : 0
  }'
