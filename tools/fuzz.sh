#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14) and runs each in turn on its seed
# corpus. Not part of CI.
#   tools/fuzz.sh [SECONDS_PER_TARGET]   (default 180)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_avi_reader trailview-mkrec fuzz_rmc fuzz_profile
bin=build/fuzz/bin
status=0

# Container reader, on a seed corpus of generated recordings.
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
ASAN_OPTIONS=detect_leaks=1 "$bin/fuzz_avi_reader" -max_total_time="$seconds" -max_len=65536 \
  -dict=tools/fuzz/avi.dict -print_final_stats=1 "$corpus" "$seeds" || status=1

# Sensor lines and the profile file, on the text seeds kept beside them.
for pair in fuzz_rmc:sensors/fuzz/seeds/fuzz_rmc fuzz_profile:config/fuzz/seeds/fuzz_profile; do
  target=${pair%%:*}
  corpus=build/fuzz/corpus-${target#fuzz_}
  mkdir -p "$corpus"
  ASAN_OPTIONS=detect_leaks=1 "$bin/$target" -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 "$corpus" "${pair#*:}" || status=1
done
exit $status
