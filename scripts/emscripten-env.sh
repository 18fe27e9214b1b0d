# Sourced by the WebAssembly builds (web-build.sh, wasm-runner-build.sh): checks for Debian's emscripten,
# sets up its environment and the host's header-only libraries, and defines mc_em_configure.
# Needs ROOT and WORK (the build folder) set.

command -v emcmake >/dev/null || { echo "emscripten is not installed (apt-get install emscripten)" >&2; exit 1; }
# Debian's emscripten needs Debian's node modules (acorn) for its optimiser.
export NODE_PATH=/usr/share/nodejs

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

# Configures the build folder WORK for WebAssembly with any further cmake arguments; the log goes to
# WORK.configure.log and is shown when configuring fails. The exception mode comes from CMakeLists.txt
# (older build folders cached another one in the flags, hence the -U).
mc_em_configure() {
  emcmake cmake -S "$ROOT" -B "$WORK" -DCMAKE_BUILD_TYPE=Release -DMC_TESTS=OFF -DMC_BENCH=OFF \
    -DGLM_INCLUDE_DIR="$SHIM/include" -Dnlohmann_json_DIR="$SHIM/cmake/nlohmann_json" \
    -UCMAKE_CXX_FLAGS -UCMAKE_EXE_LINKER_FLAGS "$@" \
    >"$WORK.configure.log" 2>&1 || { cat "$WORK.configure.log" >&2; exit 1; }
}
