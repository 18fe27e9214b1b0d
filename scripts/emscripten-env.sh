# Sourced by the WebAssembly builds, web-build.sh (the page) and wasm-runner-build.sh (the runner for
# node), which share one build folder so that the engine and the game are compiled once for both.
# Needs ROOT; checks for Debian's emscripten, sets OUT, RUNNER_OUT and WORK and defines mc_em_configure.
#   MC_WEB_OUT     the page's folder (build/web)         MC_WASM_OUT   the runner's (build/wasm-runner)
#   MC_WEB_WORK    the build folder (build/web-cmake)    MC_WEB_CONTENT  another content folder to pack
#   MC_WASM_EXCEPTIONS=-fexceptions  Emscripten's slower JavaScript exceptions, for measuring

command -v emcmake >/dev/null || { echo "emscripten is not installed (apt-get install emscripten)" >&2; exit 1; }
# Debian's emscripten needs Debian's node modules (acorn) for its optimiser.
export NODE_PATH=/usr/share/nodejs

OUT=${MC_WEB_OUT:-$ROOT/build/web}
RUNNER_OUT=${MC_WASM_OUT:-$ROOT/build/wasm-runner}
WORK=${MC_WEB_WORK:-$ROOT/build/web-cmake}
mkdir -p "$WORK"

# Header-only libraries from the host, without putting /usr/include on the WebAssembly build's path.
SHIM=$WORK/host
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
# Cut once: a font written anew each build would relink the page, and give players a new build to fetch.
# Every letter a text of the game holds must be here: one missing shows as "?" on the page only (dashes and
# arrows included).
UNICODES="U+0020-007E,U+00A0-017F,U+00D7,U+2013-2014,U+2018-201D,U+2022,U+2026,U+20AC,U+2190-2193,U+2605"
if command -v pyftsubset >/dev/null; then
  if [ ! -s "$WORK/DejaVuSans-Bold.ttf" ] || [ "$FONT" -nt "$WORK/DejaVuSans-Bold.ttf" ] ||
     [ "$(cat "$WORK/DejaVuSans-Bold.unicodes" 2>/dev/null)" != "$UNICODES" ]; then
    pyftsubset "$FONT" --unicodes="$UNICODES" \
      --no-hinting --desubroutinize --output-file="$WORK/DejaVuSans-Bold.ttf" 2>/dev/null
    printf '%s' "$UNICODES" > "$WORK/DejaVuSans-Bold.unicodes"
  fi
  FONT=$WORK/DejaVuSans-Bold.ttf
else
  echo "pyftsubset (fonttools) not found; the web build ships the whole font" >&2
fi

# The content as the page packs it (web/webapp.py content): its JSON without whitespace, without README.md.
PAGE_CONTENT=$WORK/page-content
python3 "$ROOT/web/webapp.py" content "${MC_WEB_CONTENT:-$ROOT/content}" "$PAGE_CONTENT"

# Configures WORK; the log goes to WORK.configure.log and is shown when configuring fails. The exception
# form is set each time (older build folders cached -fexceptions in the flags, hence the -U).
mc_em_configure() {
  emcmake cmake -S "$ROOT" -B "$WORK" -DCMAKE_BUILD_TYPE=Release -DMC_TESTS=OFF -DMC_BENCH=OFF \
    -DGLM_INCLUDE_DIR="$SHIM/include" -Dnlohmann_json_DIR="$SHIM/cmake/nlohmann_json" \
    -UCMAKE_CXX_FLAGS -UCMAKE_EXE_LINKER_FLAGS -DMC_WASM_EXCEPTIONS="${MC_WASM_EXCEPTIONS:--fwasm-exceptions}" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$OUT" -DMC_WASM_RUNNER_DIR="$RUNNER_OUT" \
    -DMC_WEB_CONTENT_DIR="$PAGE_CONTENT" -DMC_FONT_FILE="$FONT" \
    >"$WORK.configure.log" 2>&1 || { cat "$WORK.configure.log" >&2; exit 1; }
}
