#!/bin/sh
# Builds the browser version into build/web (index.html, mealcourt.js, mealcourt.wasm, mealcourt.data).
# MC_WEB_OUT and MC_WEB_WORK move the output and the build folder; MC_WEB_CONTENT packs another content folder.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${MC_WEB_OUT:-$ROOT/build/web}
WORK=${MC_WEB_WORK:-$ROOT/build/web-cmake}
mkdir -p "$WORK"
. "$ROOT/scripts/emscripten-env.sh"

# The font, cut down to the letters the game can show (Latin, with the Turkish ones): 700 kB become 26 kB.
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
if command -v pyftsubset >/dev/null; then
  pyftsubset "$FONT" --unicodes="U+0020-007E,U+00A0-017F,U+00D7,U+2022,U+2026,U+20AC,U+2191,U+2605" \
    --no-hinting --desubroutinize --output-file="$WORK/DejaVuSans-Bold.ttf" 2>/dev/null
  FONT=$WORK/DejaVuSans-Bold.ttf
else
  echo "web-build: pyftsubset (fonttools) not found; shipping the whole font" >&2
fi

mc_em_configure -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$OUT" -DMC_WEB_CONTENT_DIR="${MC_WEB_CONTENT:-$ROOT/content}" \
  -DMC_FONT_FILE="$FONT"
cmake --build "$WORK" -j"$(nproc)" --target mealcourt
ls -l "$OUT"/index.html "$OUT"/mealcourt.js "$OUT"/mealcourt.wasm "$OUT"/mealcourt.data
