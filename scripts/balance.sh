#!/usr/bin/env bash
# The game's balance as the built-in player meets it: plays level 1 from a fresh save, through its exit and
# on through level 2, renovates at its exit and plays the second pass into level 2 again, prints each
# level's pace (times from the level's start) and fails when a target is missed:
#   the first table bought within FIRST_UNLOCK s;
#   level 1's exit bought in L1_MIN..L1_MAX minutes, level 2's in L2_MIN..L2_MAX minutes of its own;
#   no stretch longer than GAP s between two purchases of a level (its start counts as one), up to its exit;
#   the court renovated, level 1's exit bought the second time within SECOND_PASS of the first time's, and
#   level 2 of the second pass reached.
# Runs from a fresh save away an hour at each of AWAY_AT (game seconds of the same play, moments with a bot
# hired and truck lines, the last in the second pass) fail when the card's reward is worth less than
# AWAY_MIN or more than AWAY_MAX minutes of the play before it (what play earned a minute), or is not
# credited in full.
#
#   scripts/balance.sh [--runner build/release/mealcourt] [--dt S] [--report F.html] [--keep DIR]
#
# The release runner plays about 600 game seconds a wall second, so a run takes some seconds; the debug one
# is several times slower. The milestone table (every purchase, its time and price) goes to DIR/trace.txt,
# the away runs' to DIR/away-AT.txt.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

FIRST_UNLOCK=40
L1_MIN=30 L1_MAX=40
L2_MIN=40 L2_MAX=55
GAP=120
SECOND_PASS=0.667
AWAY_AT="720 1800 3600 4500 5700" AWAY_MIN=2 AWAY_MAX=15

runner=build/release/mealcourt dt="" report="" keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runner) runner="$2"; shift 2 ;;
    --dt) dt="$2"; shift 2 ;;
    --report) report="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
 -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "balance.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -x "$runner" ] || { echo "balance.sh: no runner at $runner (cmake --preset release && cmake --build build/release --target mealcourt)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="${keep:-$work}"
mkdir -p "$out"
# Long enough for both levels at their slowest allowed pace, level 1 again at its slowest, and a little more.
seconds=$(( (L1_MAX + L2_MAX + L1_MAX * 2 / 3 + 5) * 60 ))
args=(sim --scene level-1 --seconds "$seconds" --autoplay --data-dir "$work/data")
[ -n "$dt" ] && args+=(--dt "$dt")   # the runner's own is 1/60
[ -n "$report" ] && args+=(--report "$report")
if ! MC_AUTOPLAY_TRACE=1 "$runner" "${args[@]}" 2> "$out/trace.txt" > /dev/null; then
  tail -5 "$out/trace.txt" >&2
  echo "balance.sh: the autoplayed run failed" >&2
  exit 1
fi
pace="$(sed -n '/^| level | first unlock/,/^$/p' "$out/trace.txt" | grep '^|')"
echo "$pace"
echo

renovations=$(grep -c '^| [0-9:]* | [^|]* | renovation |' "$out/trace.txt" || true)

# Checks one level's row: | level | first | t5 | t10 | t15 | (n) last | opened | N s, ... |; a level of the
# second pass is "level-1 #2".
paced=0
echo "$pace" | awk -F'|' -v first="$FIRST_UNLOCK" -v gap="$GAP" -v second="$SECOND_PASS" -v renovations="$renovations" \
    -v l1min="$L1_MIN" -v l1max="$L1_MAX" -v l2min="$L2_MIN" -v l2max="$L2_MAX" '
  function secs(s,   p) { gsub(/^ +| +$/, "", s); sub(/^\([0-9]+\) /, "", s); if (s == "-") return -1
                          split(s, p, ":"); return p[1] * 60 + p[2] }
  function check(ok, what) { printf "%s %s\n", ok ? "ok  " : "FAIL", what; if (!ok) bad++ }
  NR > 2 {
    level = $2; gsub(/ /, "", level); if (level in seen) next; seen[level] = 1
    f = secs($3); o = secs($8); g = $9; sub(/^ +/, "", g); split(g, gp, " "); glen = gp[1] + 0
    if (level == "level-1#2") {
      check(o >= 0 && opened1 > 0 && o <= second * opened1,
            sprintf("level-1 again: opened within %.0f%% of the first time (%s, %.0f%%)", 100 * second,
                    o < 0 ? "not opened" : sprintf("%d:%02d", o / 60, o % 60), opened1 > 0 && o >= 0 ? 100 * o / opened1 : 0))
      next
    }
    if (level == "level-1") opened1 = o
    if (level == "level-1") { lo = l1min; hi = l1max } else if (level == "level-2") { lo = l2min; hi = l2max } else next
    if (level == "level-1") check(f >= 0 && f <= first, sprintf("%s: first unlock within %d s (%s)", level, first, f < 0 ? "none" : f " s"))
    check(o >= lo * 60 && o <= hi * 60, sprintf("%s: opened in %d-%d min (%s)", level, lo, hi, o < 0 ? "not opened" : sprintf("%d:%02d", o / 60, o % 60)))
    check(glen <= gap, sprintf("%s: no gap over %d s (longest %d s)", level, gap, glen))
  }
  END {
    if (!seen["level-1"]) check(0, "level-1 played")
    if (!seen["level-2"]) check(0, "level-2 reached")
    check(renovations >= 1, sprintf("the court renovated (renovations: %d)", renovations))
    if (!seen["level-1#2"]) check(0, "level-1 again: played after the renovation")
    check(seen["level-2#2"], "level-2 of the second pass reached")
    exit bad ? 1 : 0
  }' || paced=1

# The reward for an hour away at moments of play, in minutes of the play before it: a run of its own for
# each, so each moment is one of the run above.
pids=()
for at in $AWAY_AT; do
  away_args=(sim --scene level-1 --autoplay --data-dir "$work/away-$at" --away "3600@$at" --seconds $(( at + 120 )))
  [ -n "$dt" ] && away_args+=(--dt "$dt")
  MC_AUTOPLAY_TRACE=1 "$runner" "${away_args[@]}" 2> "$out/away-$at.txt" > /dev/null &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  if ! wait "$pid"; then
    echo "balance.sh: an autoplayed run with time away failed (see $out/away-*.txt)" >&2
    exit 1
  fi
done
cat "$out"/away-*.txt > "$out/away.txt"
echo
grep '^| [0-9:]* | [^|]* | Away |' "$out/away.txt" | sort -u
echo
grep '^| [0-9:]* | [^|]* | Away |' "$out/away.txt" | sort -u | awk -v lo="$AWAY_MIN" -v hi="$AWAY_MAX" -v asked="$(echo $AWAY_AT | wc -w)" '
  function check(ok, what) { printf "%s %s\n", ok ? "ok  " : "FAIL", what; if (!ok) bad++ }
  {
    when = $2; gsub(/ /, "", when); n++
    shown = $0; sub(/.*card showed \$/, "", shown); shown += 0
    credited = $0; sub(/.*, \$/, "", credited); credited += 0
    minutes = $0; if (!sub(/.*: /, "", minutes)) minutes = "0"; minutes += 0
    m[n] = minutes
    check(minutes >= lo && minutes <= hi && credited == shown,
          sprintf("an hour away at %s: $%d, worth %.1f min of play (%g-%g), %s", when, shown, minutes, lo, hi,
                  credited == shown ? "credited" : "credited $" credited))
  }
  END {
    check(n == asked, sprintf("every absence measured (%d of %d)", n, asked))
    if (n) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (m[j] < m[i]) { t = m[i]; m[i] = m[j]; m[j] = t }
      printf "     an hour away is worth %.1f / %.1f / %.1f min of play (min / median / max)\n", m[1],
             n % 2 ? m[(n + 1) / 2] : (m[n / 2] + m[n / 2 + 1]) / 2, m[n]
    }
    exit bad ? 1 : 0
  }' || paced=1
exit $paced
