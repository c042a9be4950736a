#!/usr/bin/env bash
# Builds the container reader's fuzz target (clang-14, libFuzzer) and runs it
# on a seed corpus of generated recordings. Not part of CI.
#   tools/fuzz.sh [SECONDS]   (default 180)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_avi_reader trailview-mkrec
bin=build/fuzz/bin
seeds=build/fuzz/seeds-avi
corpus=build/fuzz/corpus-avi
if [ ! -d "$seeds" ]; then
  mkdir -p "$seeds"
  small=(--front 96x64 --rear 64x48 --duration 0.4)
  "$bin/trailview-mkrec" file "$seeds/full.avi" "${small[@]}"
  "$bin/trailview-mkrec" file "$seeds/front-only.avi" --front 96x64 --duration 0.4
  "$bin/trailview-mkrec" file "$seeds/no-index.avi" "${small[@]}" --index missing --zero-sizes
  "$bin/trailview-mkrec" file "$seeds/partial.avi" "${small[@]}" --index partial
  "$bin/trailview-mkrec" file "$seeds/cut.avi" "${small[@]}" --index cut --keep 0.7
  "$bin/trailview-mkrec" file "$seeds/foreign.avi" "${small[@]}" --foreign --rate 30000 --scale 1001
  "$bin/trailview-mkrec" file "$seeds/non-key.avi" --front 96x64 --duration 0.5 --non-key-first --no-audio
fi
mkdir -p "$corpus"
ASAN_OPTIONS=detect_leaks=1 exec "$bin/fuzz_avi_reader" -max_total_time="$seconds" -max_len=65536 \
  -dict=tools/fuzz/avi.dict -print_final_stats=1 "$corpus" "$seeds"
