#!/bin/sh
# Measures the engine against Godot 3 (Debian's godot3-server, headless) on the same work, side by side in
# one run, and prints each ratio with its goal:
#  - walkers (bench/walkers_bench.cpp) at N = 100, 1000 and 10000: N walkers with sphere colliders on
#    four-point loops, N / 10 static trigger boxes counting enters. Goal: >= 25x at each N.
#  - frame work (bench/FrameWorld.h) at 100, 1000 and 10000 objects: each circling its home point with a
#    box collider, one in ten a trigger volume. Goal: >= 15x at 1000.
#  - the engine's frame cost per object from 100 to 10000 objects (the frame work's per_object at 10000
#    over that at 100, in the same round). Goal: within 1.1x.
# The engine's side is BM_WalkersUnprofiled and BM_FrameUnprofiled: the frame without its phases' clock
# reads, as the headless runner runs it unless asked (BM_Walkers and BM_Frame time the phases).
# The peer's side is the Godot project bench/peer/: Area + CollisionShape nodes, moved by one manager
# script's _physics_process (its faster way: a script per node measured the same at 100 walkers and a
# fifth slower at 1000), timed from one physics tick to the next over a run of frames at --fixed-fps 60
# (without it Godot waits for real time between ticks). It runs under both of Godot's 3D physics engines
# (Bullet, its default, and GodotPhysics) and the faster of the two in each round counts.
# Rounds interleave the two sides, scenario by scenario, so that the machine's load falls on both alike;
# each ratio is a round's peer time over the engine's, and min/median/max are over the rounds.
# Installs godot3-server with apt when it is missing, and builds the release benchmarks (build/release).
# Usage: scripts/peer-bench.sh [--rounds N] [--no-build] [--only walkers|frame]
#   MC_JOBS   parallel compile jobs for the build (4 by default)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
rounds=5 build=1 only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --no-build) build=""; shift ;;
    --only) only=$2; shift 2 ;;
    *) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
jobs=${MC_JOBS:-4}

if ! command -v godot3-server >/dev/null 2>&1; then
  echo "installing godot3-server..." >&2
  apt-get install -y godot3-server >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get install -y godot3-server >/dev/null; }
fi
if [ -n "$build" ]; then
  echo "building the release benchmarks..." >&2
  (cd "$ROOT" && cmake --preset release >/dev/null && cmake --build build/release -j"$jobs" --target mc_bench >/dev/null)
fi
bench=$ROOT/build/release/mc_bench
[ -x "$bench" ] || { echo "no $bench: build it (without --no-build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One copy of the project per physics engine: the engine is a project setting read at start.
for engine in Bullet GodotPhysics; do
  mkdir -p "$work/$engine"
  cp "$ROOT/bench/peer/project.godot" "$ROOT/bench/peer/Main.tscn" "$ROOT/bench/peer/main.gd" "$work/$engine/"
  sed -i "s|^3d/physics_engine=.*|3d/physics_engine=\"$engine\"|" "$work/$engine/project.godot"
done

# The peer's microseconds per frame and enters per frame: "US ENTERS".
peer() {  # engine scenario n frames
  LC_ALL=C.UTF-8 godot3-server --path "$work/$1" --fixed-fps 60 -- "$2" "$3" "$4" 2>/dev/null |
    sed -n 's/^peer [a-z]* [0-9]*: \([0-9.]*\) us\/frame, \([0-9.]*\) enters\/frame$/\1 \2/p'
}
# The engine's microseconds per frame, nanoseconds per object and enters per frame: "US NS ENTERS".
ours() {  # benchmark
  "$bench" --benchmark_filter="^$1\$" --benchmark_min_time=0.3 --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["real_time"], b.get("per_object", 0) * 1e9, b["enters_per_frame"])'
}

scenarios="walkers:100:3000 walkers:1000:600 walkers:10000:40 frame:100:3000 frame:1000:600 frame:10000:60"
out=$work/rows
: >"$out"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
r=1
while [ "$r" -le "$rounds" ]; do
  echo "round $r of $rounds..." >&2
  for s in $scenarios; do
    kind=${s%%:*} rest=${s#*:}
    n=${rest%%:*} frames=${rest#*:}
    [ -z "$only" ] || [ "$only" = "$kind" ] || continue
    if [ "$kind" = walkers ]; then set -- $(ours "BM_WalkersUnprofiled/$n"); else set -- $(ours "BM_FrameUnprofiled/$n"); fi
    usOurs=$1 perObject=$2 entersOurs=$3
    set -- $(peer Bullet "$kind" "$n" "$frames")
    usBullet=$1 entersPeer=$2
    set -- $(peer GodotPhysics "$kind" "$n" "$frames")
    usGodot=$1
    echo "$r $kind $n $usOurs $perObject $usBullet $usGodot $entersPeer $entersOurs" >>"$out"
  done
  r=$((r + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$out" <<'EOF'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
def mmm(v): return "%8.2f %8.2f %8.2f" % (min(v), statistics.median(v), max(v))
print("times in microseconds per frame, min / median / max over %d rounds" % len({r[0] for r in rows}))
print("%-14s %-26s %-26s %-26s %-9s %s" % ("scenario", "engine", "Godot (faster physics)", "ratio Godot / engine", "goal", ""))
verdicts = []
for kind in ("walkers", "frame"):
    for n in ("100", "1000", "10000"):
        rs = [r for r in rows if r[1] == kind and r[2] == n]
        if not rs: continue
        ours = [float(r[3]) for r in rs]
        peer = [min(float(r[5]), float(r[6])) for r in rs]
        ratio = [p / o for p, o in zip(peer, ours)]
        goal = 25 if kind == "walkers" else (15 if n == "1000" else None)
        met = "" if goal is None else ("met" if statistics.median(ratio) >= goal else "NOT MET")
        if goal is not None: verdicts.append(met == "met")
        print("%-14s %-26s %-26s %-26s %-9s %s" % ("%s %s" % (kind, n), mmm(ours), mmm(peer), mmm(ratio),
              "" if goal is None else ">= %dx" % goal, met))
        bullet = sum(float(r[5]) < float(r[6]) for r in rs)
        detail = "  Bullet faster in %d of %d rounds" % (bullet, len(rs))
        detail += "; enters/frame: engine %.3f, Godot %.3f" % (statistics.median(float(r[8]) for r in rs),
                                                              statistics.median(float(r[7]) for r in rs))
        print(detail)
small = {r[0]: float(r[4]) for r in rows if r[1] == "frame" and r[2] == "100"}
large = {r[0]: float(r[4]) for r in rows if r[1] == "frame" and r[2] == "10000"}
growth = [large[k] / small[k] for k in small if k in large]
if growth:
    met = "met" if statistics.median(growth) <= 1.1 else "NOT MET"
    verdicts.append(met == "met")
    print("%-14s %-26s %-26s %-26s %-9s %s" % ("per object", "ns at 100: %.1f" % statistics.median(small.values()),
          "", mmm(growth), "<= 1.1x", met))
    print("  the engine's frame cost per object at 10000 objects over that at 100")
print("all goals met (on the medians)" if all(verdicts) else "some goals not met (on the medians)")
EOF
