#!/bin/sh
# Builds the browser version into build/web (index.html, mealcourt.js, mealcourt.wasm, mealcourt.data).
# MC_WEB_OUT and MC_WEB_WORK move the output and the build folder; MC_WEB_CONTENT packs another content
# folder (scripts/emscripten-env.sh lists the rest); MC_JOBS caps the parallel compile jobs (all the
# processors by default).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/emscripten-env.sh"
mc_em_configure
cmake --build "$WORK" -j"${MC_JOBS:-$(nproc)}" --target mealcourt
ls -l "$OUT"/index.html "$OUT"/mealcourt.js "$OUT"/mealcourt.wasm "$OUT"/mealcourt.data
