#!/bin/sh
# Builds the headless runner (`mealcourt sim`, `save`, `check-content`) for WebAssembly into
# build/wasm-runner: run it as `node build/wasm-runner/mealcourt.js sim ...`. It reads content/ and every
# file from the real disk. MC_WASM_OUT and MC_WASM_WORK move the output and the build folder.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${MC_WASM_OUT:-$ROOT/build/wasm-runner}
WORK=${MC_WASM_WORK:-$ROOT/build/wasm-runner-cmake}
mkdir -p "$WORK"
. "$ROOT/scripts/emscripten-env.sh"

mc_em_configure -DMC_RENDER=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$OUT"
cmake --build "$WORK" -j"$(nproc)" --target mealcourt
ls -l "$OUT"/mealcourt.js "$OUT"/mealcourt.wasm
