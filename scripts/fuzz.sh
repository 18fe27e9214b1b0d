#!/usr/bin/env bash
# Builds the fuzzers and runs each for a bounded time: the save reader on seeds made by the writer, and the
# scene loader on the game's own scenes, templates and model files.
# Exits non-zero when a fuzzer finds a crash, a leak, a timeout or a runaway allocation.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${MC_FUZZ_SECONDS:-20}"
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build "$build" -j"$(nproc)" --target save_reader_fuzz save_fuzz_corpus scene_loader_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/save_fuzz_corpus" "$work/seeds"
mkdir -p "$work/corpus" "$build/artifacts"

# The two fuzzers side by side, one a core, each for its own time: a fuzzer's work is bounded by its clock.
# Each one's output is shown once it is done.
"$build/save_reader_fuzz" "$work/corpus" "$work/seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 \
    -dict=fuzz/nrbf.dict -artifact_prefix="$build/artifacts/" -print_final_stats=1 >"$work/save.log" 2>&1 &
save_pid=$!

# Scene seeds: every content file as it ships (a template is also tried as a scene and a model, and so on),
# and small scenes of the engine components the game's scenes do not use yet.
mkdir -p "$work/scene-seeds" "$work/scene-corpus"
for f in content/scenes/*.json content/templates/*.json content/models/*.json fuzz/scene-seeds/*.json; do
  cp "$f" "$work/scene-seeds/$(basename "$(dirname "$f")")-$(basename "$f")"
done
# A 4 MiB scene with 20,000 objects takes a while under the sanitizers; -timeout flags only real hangs.
"$build/scene_loader_fuzz" "$work/scene-corpus" "$work/scene-seeds" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536 \
    -dict=fuzz/scene.dict -artifact_prefix="$build/artifacts/scene-" -print_final_stats=1 >"$work/scene.log" 2>&1 &
scene_pid=$!

status=0
if wait "$save_pid"; then save_ok=1; else save_ok=0; status=1; fi
if wait "$scene_pid"; then scene_ok=1; else scene_ok=0; status=1; fi
cat "$work/save.log"
if [ "$save_ok" = 1 ]; then echo "fuzz: save reader, no findings in ${seconds}s"; else echo "fuzz: the save reader's fuzzer failed (above)"; fi
cat "$work/scene.log"
if [ "$scene_ok" = 1 ]; then echo "fuzz: scene loader, no findings in ${seconds}s"; else echo "fuzz: the scene loader's fuzzer failed (above)"; fi
exit $status
