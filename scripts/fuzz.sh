#!/usr/bin/env bash
# Builds the save reader's fuzzer and runs it for a bounded time on seeds made by the writer.
# Exits non-zero when the fuzzer finds a crash, a leak, a timeout or a runaway allocation.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${MC_FUZZ_SECONDS:-20}"
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build "$build" -j"$(nproc)" --target save_reader_fuzz save_fuzz_corpus

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/save_fuzz_corpus" "$work/seeds"
mkdir -p "$work/corpus" "$build/artifacts"

"$build/save_reader_fuzz" "$work/corpus" "$work/seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 \
    -dict=fuzz/nrbf.dict -artifact_prefix="$build/artifacts/" -print_final_stats=1
echo "fuzz: no findings in ${seconds}s"
