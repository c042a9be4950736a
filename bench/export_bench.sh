#!/bin/sh
# Clip export of a whole realistic recording (60 s; front 1920x1080 at
# 10 Mbit/s, rear 1280x720 at 5 Mbit/s, road detail, 16 kHz PCM), both
# cameras, against ffmpeg doing the same job in the same run: the pictures
# copied, the sound encoded to AAC. Prints wall and CPU seconds of each run
# and the ratio of the medians.
#   bench/export_bench.sh [BUILD_DIR] [OUT_DIR]
# OUT_DIR (default /tmp/trailview-bench/export) takes ~230 MB per run.
set -eu
build=${1:-build/release}
out=${2:-/tmp/trailview-bench/export}
bin=$build/bin
rec=/tmp/trailview-bench/export-road-60s/REC_20240512_100000_D.AVI
mkdir -p "$(dirname "$rec")" "$out"
if [ ! -f "$rec" ]; then
  echo "making $rec (takes minutes)" >&2
  "$bin/trailview-mkrec" file "$rec" --duration 60 --front 1920x1080 --rear 1280x720 \
    --detail road --bitrate 10000 --rear-bitrate 5000 --sample-rate 16000 --audio-chunk 6400
fi

# Runs a command, prints "wall cpu" in seconds.
timed() {
  /usr/bin/time -f "%e %U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{ print $1, $2 + $3 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$out/ours" && : >"$out/ref"
for run in 1 2 3; do
  ours=$(timed "$bin/trailview-cli" export "$rec" --from 0 --to 60000 --out "$out/clip.mp4")
  ref=$(timed ffmpeg -v error -y -i "$rec" -map 0:v:0 -map 0:a -c:v copy -c:a aac \
    "$out/ref_front.mp4" -map 0:v:1 -map 0:a -c:v copy -c:a aac "$out/ref_rear.mp4")
  echo "run $run: trailview-cli export $ours | ffmpeg $ref  (wall s, cpu s)"
  echo "$ours" | cut -d' ' -f1 >>"$out/ours"
  echo "$ref" | cut -d' ' -f1 >>"$out/ref"
  rm -f "$out"/clip* "$out"/ref_*
done
ours=$(median <"$out/ours")
ref=$(median <"$out/ref")
echo "median wall: export ${ours} s, ffmpeg ${ref} s, ratio $(echo "$ours $ref" | awk '{ printf "%.2f", $1 / $2 }')"
