#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, the fuzz preset) and runs each in
# turn on its seeds, keeping what it finds in build/fuzz/corpus-*. Not part of
# CI: ctest replays the seeds and regressions/ in the ordinary builds.
#   fuzz/run.sh [SECONDS_PER_TARGET]   (default 180)
# An input that makes a target fail is left as crash-* in the current folder;
# copy it to fuzz/regressions/<target>/ when the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_avi_reader trailview-mkrec fuzz_rmc fuzz_profile
bin=build/fuzz/bin
status=0

# Container reader, on a seed corpus of generated recordings.
seeds=build/fuzz/seeds-avi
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

# Each target: its corpus name, the longest input, its seed folder.
for spec in "fuzz_avi_reader avi 65536 $seeds" "fuzz_rmc rmc 4096 fuzz/seeds/fuzz_rmc" \
            "fuzz_profile profile 4096 fuzz/seeds/fuzz_profile"; do
  read -r target name maxlen seedDir <<<"$spec"
  options=(-max_total_time="$seconds" -max_len="$maxlen" -print_final_stats=1)
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  corpus=build/fuzz/corpus-$name
  mkdir -p "$corpus"
  ASAN_OPTIONS=detect_leaks=1 "$bin/$target" "${options[@]}" "$corpus" "$seedDir" || status=1
done
exit $status
