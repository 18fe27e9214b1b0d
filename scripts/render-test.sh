#!/bin/sh
# The native screenshot test. `mealcourt shot` draws through surfaceless EGL and needs no display; where
# that is missing it falls back to a hidden window, so run it under Xvfb when there is no DISPLAY.
set -eu
BUILD=${1:-build}
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$BUILD/mc_tests" --gtest_filter='Shot*:Render*:Frame*:Font*:Mesh*:Joystick*'
fi
exec "$BUILD/mc_tests" --gtest_filter='Shot*:Render*:Frame*:Font*:Mesh*:Joystick*'
