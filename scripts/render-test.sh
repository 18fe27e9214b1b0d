#!/bin/sh
# The native screenshot test and the renderer's headless tests. `mealcourt shot` draws through
# surfaceless EGL and needs no display; where that is missing it falls back to a hidden window, so
# this runs under Xvfb when there is no DISPLAY. usage: scripts/render-test.sh [BUILD_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-}
if [ -z "$BUILD" ]; then
  for b in "$ROOT/build/debug" "$ROOT/build/release" "$ROOT/build"; do
    if [ -x "$b/mc_tests" ]; then BUILD=$b; break; fi
  done
fi
[ -n "$BUILD" ] && [ -x "$BUILD/mc_tests" ] || { echo "render-test: no mc_tests built (cmake --preset debug && cmake --build build/debug)" >&2; exit 1; }
[ -x "$BUILD/mealcourt" ] || { echo "render-test: $BUILD/mealcourt is missing" >&2; exit 1; }
export MC_CONTENT_DIR=${MC_CONTENT_DIR:-$ROOT/content}
FILTER='Shot.*:FrameBuilder.*:Font.*:Joystick.*'
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$BUILD/mc_tests" --gtest_filter="$FILTER"
fi
exec "$BUILD/mc_tests" --gtest_filter="$FILTER"
