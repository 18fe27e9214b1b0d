#!/bin/sh
# Builds the headless runner (`mealcourt sim`, `save`, `check-content`) for WebAssembly into
# build/wasm-runner: run it as `node build/wasm-runner/mealcourt.js sim ...`. It reads content/ and every
# file from the real disk. It shares its build folder with the page (scripts/emscripten-env.sh).
# Usage: scripts/wasm-runner-build.sh [mc_frame_timing]   (the frame benchmark's world besides)
#   MC_JOBS  parallel compile jobs (all the processors by default)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/emscripten-env.sh"
mc_em_configure
cmake --build "$WORK" -j"${MC_JOBS:-$(nproc)}" --target mc_wasm_runner "$@"
ls -l "$RUNNER_OUT"/mealcourt.js "$RUNNER_OUT"/mealcourt.wasm
for t in "$@"; do ls -l "$RUNNER_OUT/$t.js" "$RUNNER_OUT/$t.wasm"; done
