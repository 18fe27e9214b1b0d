#!/bin/sh
# Builds the browser version into build/web (index.html, mealcourt.js, mealcourt.wasm, mealcourt.data).
# MC_WEB_OUT and MC_WEB_WORK move the output and the build folder; MC_WEB_CONTENT packs another content folder.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${MC_WEB_OUT:-$ROOT/build/web}
WORK=${MC_WEB_WORK:-$ROOT/build/web-cmake}
# Debian's emscripten needs Debian's node modules (acorn) for its optimiser.
export NODE_PATH=/usr/share/nodejs

command -v emcmake >/dev/null || { echo "web-build: emscripten is not installed (apt-get install emscripten)" >&2; exit 1; }

# Header-only libraries from the host, without putting /usr/include on the browser build's path.
SHIM=$WORK/host
mkdir -p "$WORK"
mkdir -p "$SHIM/include" "$SHIM/cmake/nlohmann_json"
ln -sfn /usr/include/glm "$SHIM/include/glm"
ln -sfn /usr/include/nlohmann "$SHIM/include/nlohmann"
cat > "$SHIM/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<CFG
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$SHIM/include")
endif()
set(nlohmann_json_FOUND TRUE)
CFG
printf 'set(PACKAGE_VERSION 3.11.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n' > "$SHIM/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake"

# The font, cut down to the letters the game can show (Latin, with the Turkish ones): 700 kB become 26 kB.
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
if command -v pyftsubset >/dev/null; then
  pyftsubset "$FONT" --unicodes="U+0020-007E,U+00A0-017F,U+00D7,U+2022,U+2026,U+20AC,U+2191,U+2605" \
    --no-hinting --desubroutinize --output-file="$WORK/DejaVuSans-Bold.ttf" 2>/dev/null
  FONT=$WORK/DejaVuSans-Bold.ttf
else
  echo "web-build: pyftsubset (fonttools) not found; shipping the whole font" >&2
fi

emcmake cmake -S "$ROOT" -B "$WORK" -DCMAKE_BUILD_TYPE=Release -DMC_TESTS=OFF -DMC_BENCH=OFF \
  -DGLM_INCLUDE_DIR="$SHIM/include" -Dnlohmann_json_DIR="$SHIM/cmake/nlohmann_json" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$OUT" -DMC_WEB_CONTENT_DIR="${MC_WEB_CONTENT:-$ROOT/content}" -DMC_FONT_FILE="$FONT" \
  -DCMAKE_CXX_FLAGS="-fexceptions" -DCMAKE_EXE_LINKER_FLAGS="-fexceptions" >"$WORK.configure.log" 2>&1 ||
  { cat "$WORK.configure.log" >&2; exit 1; }
cmake --build "$WORK" -j"$(nproc)" --target mealcourt
ls -l "$OUT"/index.html "$OUT"/mealcourt.js "$OUT"/mealcourt.wasm "$OUT"/mealcourt.data
